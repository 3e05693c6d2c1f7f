#pragma once
// Scene building for the rig node tests: meshes made through MFnMesh, nodes through
// MDGModifier, values through plugs.
#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <string>
#include <vector>

namespace rigscene {

struct Mesh
{
    MObject transform;
    MObject shape;
    std::string name;       // the transform's name
    std::string shapeName;
};

inline Mesh finish(MObject transform)
{
    Mesh m;
    m.transform = transform;
    MFnDagNode dag(transform);
    m.name = dag.name().asChar();
    MDagPath path;
    MDagPath::getAPathTo(transform, path);
    path.extendToShapeDirectlyBelow(0);
    m.shape = path.node();
    m.shapeName = MFnDependencyNode(m.shape).name().asChar();
    return m;
}

// A mesh transform with one shape; with uvs (one (u, v) per vertex) a UV set "map1" that gives
// each face-vertex the UV of its vertex.
inline Mesh makeMesh(const MPointArray& points, const std::vector<int>& counts, const std::vector<int>& connects,
                     const std::vector<float>& uvs = {})
{
    MIntArray c, v;
    for (int x : counts) c.append(x);
    for (int x : connects) v.append(x);
    MFnMesh fn;
    MStatus st;
    MObject transform = fn.create(int(points.length()), int(counts.size()), points, c, v, MObject::kNullObj, &st);
    if (!uvs.empty())
    {
        MFloatArray u, w;
        for (size_t i = 0; i + 1 < uvs.size(); i += 2)
        {
            u.append(uvs[i]);
            w.append(uvs[i + 1]);
        }
        fn.setUVs(u, w);
        fn.assignUVs(c, v);
    }
    return finish(transform);
}

// An nx x nz quad grid in the XZ plane at height y, spanning [x0, x0 + size] x [z0, z0 + size];
// UVs (x - x0, z - z0) / size scaled by uvScale.
inline Mesh grid(int nx, int nz, double size, double y = 0.0, double x0 = 0.0, double z0 = 0.0, float uvScale = 1.0f,
                 bool flip = false)
{
    MPointArray pts;
    std::vector<float> uvs;
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i)
        {
            pts.append(x0 + size * i / nx, y, z0 + size * j / nz);
            uvs.push_back(uvScale * float(i) / float(nx));
            uvs.push_back(uvScale * float(j) / float(nz));
        }
    std::vector<int> counts, connects;
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
        {
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            counts.push_back(4);
            if (flip)
                connects.insert(connects.end(), {a, b, c, d});
            else
                connects.insert(connects.end(), {a, d, c, b});
        }
    return makeMesh(pts, counts, connects, uvs);
}

inline MObject createNode(const char* type, MStatus* st = nullptr)
{
    MDGModifier mod;
    MObject node = mod.createNode(type, st);
    mod.doIt();
    return node;
}

inline MPlug plug(const MObject& node, const char* name)
{
    return MFnDependencyNode(node).findPlug(name, false);
}

inline MStatus connect(const MPlug& src, const MPlug& dst)
{
    MDGModifier mod;
    MStatus st = mod.connect(src, dst);
    if (!st) return st;
    return mod.doIt();
}

inline MPointArray points(const MObject& shape, MSpace::Space space = MSpace::kObject)
{
    MPointArray pts;
    MFnMesh(shape).getPoints(pts, space);
    return pts;
}

inline void setPoints(const MObject& shape, MPointArray pts)
{
    MFnMesh fn(shape);
    fn.setPoints(pts);
}

inline MStatus select(const std::vector<MObject>& nodes)
{
    MSelectionList list;
    for (const MObject& n : nodes)
    {
        MDagPath path;
        if (MDagPath::getAPathTo(n, path))
            list.add(path);
        else
            list.add(n);
    }
    return MGlobal::setActiveSelectionList(list);
}

// A deformer of the type on the mesh, made by Maya's deformer command; returns the node.
inline MObject addDeformer(const char* type, const Mesh& mesh)
{
    select({mesh.transform});
    MStringArray result;
    MGlobal::executeCommand(MString("deformer -type ") + type + ";", result);
    if (result.length() == 0) return MObject();
    MSelectionList list;
    list.add(result[0]);
    MObject node;
    list.getDependNode(0, node);
    return node;
}

} // namespace rigscene
