/*
 * Builds the scene the corrective shape tests share: a plane, the deformer on it, and flat float
 * arrays (x, y, z per vertex) as the common form for points and layer data. A test calls
 * makePlane, which records the undeformed points, then addDeformer, which fills the handles the
 * plug helpers rely on. Layer data goes in through setLayer, and output reads the shape back,
 * which is what makes the deformer evaluate. Tests that look into node() therefore call output
 * first.
 */
#pragma once
// A 3 x 3 vertex polyPlane (2 x 2 units, XZ plane, vertex 4 at the origin) deformed by a
// tvCorrectiveShape, with helpers that write layer plugs and read the deformed points back.
#include <gtest/gtest.h>

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <string>
#include <vector>

#include "HostTesting.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"

namespace cstest {

using Points = std::vector<float>;

// An unknown name yields a null MObject rather than an error, so a caller that needs the node has
// to test for it, as addDeformer does.
inline MObject nodeNamed(const MString& name)
{
    MSelectionList list;
    MObject node;
    if (list.add(name) && list.getDependNode(0, node)) return node;
    return MObject();
}

inline Points meshPoints(const MString& shape)
{
    MFnMesh meshFn(nodeNamed(shape));
    MFloatPointArray points;
    meshFn.getPoints(points, MSpace::kObject);
    Points flat;
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        flat.push_back(points[i].x);
        flat.push_back(points[i].y);
        flat.push_back(points[i].z);
    }
    return flat;
}

inline void setMeshPoints(const MString& shape, const Points& flat)
{
    MFnMesh meshFn(nodeNamed(shape));
    MFloatPointArray points;
    // The i + 2 bound drops an incomplete last triple instead of reading past the end.
    for (size_t i = 0; i + 2 < flat.size(); i += 3) points.append(MFloatPoint(flat[i], flat[i + 1], flat[i + 2]));
    ASSERT_TRUE(meshFn.setPoints(points, MSpace::kObject));
}

// The ASSERT only leaves this helper: a fatal failure is recorded, but the test body runs on after
// the call.
inline void setFloats(MPlug plug, const Points& values)
{
    MFloatArray array;
    for (float v : values) array.append(v);
    MFnFloatArrayData dataFn;
    MObject data = dataFn.create(array);
    ASSERT_TRUE(plug.setMObject(data));
}

// Points with one coordinate of one vertex changed.
inline Points moved(Points points, int vertex, int axis, float by)
{
    // Vertex 4 on axis 1 is element 13, the centre's y. The array came by value, so the caller's
    // points stay as they were.
    points[3 * vertex + axis] += by;
    return points;
}

class DeformerTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        makePlane("plane");
    }

    // Makes a plane, keeps its points as the incoming points and puts a new deformer on it.
    void makePlane(const std::string& name)
    {
        ASSERT_TRUE(MGlobal::executeCommand(("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n " + name).c_str()));
        m_shape = (name + "Shape").c_str();
        m_input = meshPoints(m_shape);
        ASSERT_EQ(m_input.size(), 27u);
    }

    void addDeformer(const char* targets = "plane")
    {
        MStringArray result;
        ASSERT_TRUE(MGlobal::executeCommand(MString("deformer -type tvCorrectiveShape ") + targets, result));
        ASSERT_EQ(result.length(), 1u);
        m_deformerName = result[0];
        m_deformer = nodeNamed(m_deformerName);
        ASSERT_FALSE(m_deformer.isNull());
    }

    MPlug deformerPlug(const MObject& attribute) const { return MPlug(m_deformer, attribute); }
    // Indices are logical and may have gaps. Writing to an element that does not exist yet creates
    // it, which is how tests add layers.
    MPlug layer(unsigned int l) const { return deformerPlug(tovrik::CorrectiveShape::aLayer).elementByLogicalIndex(l); }
    MPlug layerChild(unsigned int l, MObject& attribute) const { return layer(l).child(attribute); }
    MPlug perGeo(unsigned int l, unsigned int g) const
    {
        return layerChild(l, tovrik::CorrectiveShape::aPerGeometry).elementByLogicalIndex(g);
    }

    void setLayer(unsigned int l, unsigned int g, const Points& base, const Points& offset)
    {
        setFloats(perGeo(l, g).child(tovrik::CorrectiveShape::aBasePoints), base);
        setFloats(perGeo(l, g).child(tovrik::CorrectiveShape::aOffsetPoints), offset);
    }

    Points output() const { return meshPoints(m_shape); }

    // Changes the points arriving at the deformer's geometry g.
    void setInputPoints(unsigned int g, const Points& points)
    {
        // Once the deformer is attached, m_shape is its output, so new incoming points have to go
        // to the shape feeding the input instead.
        MFnGeometryFilter filterFn(m_deformer);
        MObject shape = filterFn.inputShapeAtIndex(g);
        ASSERT_FALSE(shape.isNull());
        setMeshPoints(MFnDependencyNode(shape).name(), points);
    }

    tovrik::CorrectiveShape* node() const
    {
        MFnDependencyNode fn(m_deformer);
        return dynamic_cast<tovrik::CorrectiveShape*>(fn.userNode());
    }

    MString m_shape;
    Points m_input;
    MString m_deformerName;
    MObject m_deformer;
};

} // namespace cstest
