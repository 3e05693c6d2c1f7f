#pragma once
// Mesh geometry as the host keeps it: what an MObject of mesh data (MFnMeshData) stands for,
// what a mesh shape's inMesh/outMesh attributes hold, and what MFnMesh reads and writes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <maya/MFloatPoint.h>

#include "core/ObjectImpl.h"
#include "mesh/CowVector.h"

namespace hostimpl {

struct MeshUVSet
{
    std::string name;
    std::vector<float> u, v;
    std::vector<int> uvIds;  // one per face-vertex, in faceConnects order; empty = no UVs assigned
                             // (a single face-vertex may also hold -1: that corner has no UV)
};

// Copies of a geometry share each array until that array is written (CowVector): a copy that
// only moves points copies the points alone.
struct MeshGeometry
{
    CowVector<MFloatPoint> points;  // object space
    CowVector<int> faceCounts;      // corners per polygon
    CowVector<int> faceConnects;    // vertex ids, polygon after polygon
    CowVector<MeshUVSet> uvSets;
    int currentUVSet = 0;
    // Derived topology (edges, rings, ...) is cached by the mesh code (mesh/MeshTopology.h); any
    // change of faceCounts/faceConnects must call invalidateTopology(). Copies of the geometry
    // share the cache: it is never changed in place, only dropped and rebuilt.
    mutable std::shared_ptr<void> topologyCache;
    void invalidateTopology() { topologyCache.reset(); }
    // Renewed by every writer of the points so caches built from them (ray accelerators,
    // closest-point trees) know they are stale. Direct writers of `points` call touchPoints().
    // Revisions are unique across all geometries; a copy keeps its source's until written.
    std::uint64_t pointsRevision = 0;
    void touchPoints()
    {
        static std::atomic<std::uint64_t> next{1};
        pointsRevision = next++;
    }
};

class MeshDataImpl : public DataImpl
{
public:
    MeshDataImpl() : geometry(std::make_shared<MeshGeometry>()) {}
    MFn::Type apiType() const override { return MFn::kMeshData; }
    bool hasFn(MFn::Type t) const override
    {
        return t == MFn::kMeshData || t == MFn::kMesh || t == MFn::kGeometryData || t == MFn::kData ||
               t == MFn::kBase;
    }
    const char* typeName() const override { return "kMeshData"; }
    std::shared_ptr<DataImpl> clone() const override
    {
        auto c = std::make_shared<MeshDataImpl>();
        *c->geometry = *geometry;
        return c;
    }

    std::shared_ptr<MeshGeometry> geometry;
};

} // namespace hostimpl
