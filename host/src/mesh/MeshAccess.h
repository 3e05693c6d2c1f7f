#pragma once
// How the mesh function sets and iterators reach a mesh: mesh data directly, a mesh shape node
// through the dependency graph (its evaluated geometry), a DAG path with the shape's world matrix.
#include <cstddef>
#include <memory>

#include <maya/MApiNamespace.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include "core/ParallelBlocks.h"
#include "mesh/MeshData.h"
#include "mesh/MeshTopology.h"

namespace hostimpl {

class MeshAccess
{
public:
    // Mesh data or a mesh shape node; anything else gives kInvalidParameter and detaches.
    MStatus attach(const MObject& object);
    // A path ending at (or directly above) a mesh shape: the shape, with the path's world matrix.
    MStatus attach(const MDagPath& path);
    void detach();

    bool attached() const { return !m_object.isNull(); }
    const MObject& object() const { return m_object; }

    // The mesh as it is now (null when a shape has no geometry yet).
    std::shared_ptr<MeshDataImpl> data() const;
    // Mesh data is read without taking a reference: queries made once per polygon or vertex
    // go through here.
    MeshGeometry* geometry() const
    {
        if (m_data) return m_data->geometry.get();
        auto d = data();
        return d ? d->geometry.get() : nullptr;
    }
    std::shared_ptr<const MeshTopology> topology() const;
    // The same topology as topology(), for per-item queries: while the geometry's cache still
    // holds the one handed out last (and it still fits), it is returned without the cache's lock
    // or a reference count.
    const MeshTopology* currentTopology() const;

    // The geometry to write into; commit() afterwards hands a shape's geometry back to its node.
    MeshGeometry* edit();
    void commit();

    // Object space <-> the requested space. kWorld applies the DAG path's world matrix when the
    // mesh was reached through one; for mesh data and shape nodes without a path it is object space.
    const MMatrix& worldMatrix() const { return m_world; }
    bool transforms(MSpace::Space space) const { return m_hasWorld && space == MSpace::kWorld; }
    MPoint toSpace(const MPoint& p, MSpace::Space space) const { return transforms(space) ? p * m_world : p; }
    MPoint fromSpace(const MPoint& p, MSpace::Space space) const { return transforms(space) ? p * m_worldInverse : p; }
    // Normals go through the inverse transpose and are normalised again.
    MVector normalToSpace(const MVector& n, MSpace::Space space) const;

    // Points in the requested space; kFailure without geometry or outside the vertices.
    MStatus getPoint(int vertex, MPoint& point, MSpace::Space space) const;
    MStatus getPoints(MPointArray& points, MSpace::Space space) const;
    MStatus setPoint(int vertex, const MPoint& point, MSpace::Space space);
    // At least one point per vertex (kInvalidParameter otherwise, nothing written); extra points
    // are ignored.
    template <class PointArray>
    MStatus setPoints(const PointArray& points, MSpace::Space space)
    {
        const MeshGeometry* current = geometry();
        if (!current) return MS::kFailure;
        if (points.length() < current->points.size()) return MS::kInvalidParameter;
        MeshGeometry* g = edit();
        if (!g) return MS::kFailure;
        const bool world = transforms(space);
        // Every point is written: the old ones are not copied first.
        auto& out = g->points.overwrite();
        MFloatPoint* to = out.data();
        const auto* from = points.hostData().data();
        forPointBlocks(out.size(), [&](size_t first, size_t last) {
            if (world)
                for (size_t i = first; i < last; ++i)
                    to[i] = toFloat(fromSpace(MPoint(from[i].x, from[i].y, from[i].z), space));
            else
                for (size_t i = first; i < last; ++i)
                    to[i] = MFloatPoint(static_cast<float>(from[i].x), static_cast<float>(from[i].y),
                                        static_cast<float>(from[i].z));
        });
        g->touchPoints();
        commit();
        return MS::kSuccess;
    }
    // Blocks of points in parallel.
    template <class Body>
    static void forPointBlocks(size_t count, const Body& body)
    {
        forBlocks(count, 16384, body);
    }
    static MFloatPoint toFloat(const MPoint& p)
    {
        return MFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }

private:
    MObject m_object;
    std::shared_ptr<MeshDataImpl> m_data;   // attached to mesh data
    MObject m_shape;                         // attached to a shape node
    std::shared_ptr<MeshDataImpl> m_work;    // a shape's geometry being written
    bool m_hasWorld = false;
    MMatrix m_world, m_worldInverse;
    mutable std::shared_ptr<const MeshTopology> m_topology;  // last handed out by currentTopology()
};

// What the mesh iterators share: the mesh, its topology as it was when the iteration started,
// and the position over the vertices, polygons or edges.
class MeshCursor
{
public:
    enum class Items { Vertices, Polygons, Edges };
    explicit MeshCursor(Items what) : items(what) {}

    // Takes the result of attaching `mesh`; loads the topology (kFailure when the mesh has no
    // geometry) or detaches.
    MStatus start(MStatus attached);
    bool ready() const { return topology != nullptr; }
    int count() const;
    bool isDone() const { return !topology || index >= count(); }
    MStatus next();
    // Back to the first item with the mesh's current topology.
    MStatus reset();
    // An index outside the items fails and leaves the position where it was.
    MStatus setIndex(int newIndex, int& prevIndex);
    MStatus status() const { return topology ? MS::kSuccess : MS::kFailure; }

    MeshAccess mesh;
    std::shared_ptr<const MeshTopology> topology;
    int index = 0;
    Items items;
};

// Newell normal of polygon f (length = twice its area); zero for fewer than 3 corners.
MVector polygonAreaNormal(const MeshGeometry& g, const MeshTopology& t, int f);
// Average of the unit normals of v's polygons (with angleWeighted, each weighted by the polygon's
// corner angle at v), normalised; zero for a vertex without polygons.
MVector vertexNormal(const MeshGeometry& g, const MeshTopology& t, int v, bool angleWeighted = false);

// The UV set of that name (null: the current set); null when there is none of that name.
const MeshUVSet* findUVSet(const MeshGeometry& g, const char* name);
MeshUVSet* findUVSet(MeshGeometry& g, const char* name);

} // namespace hostimpl
