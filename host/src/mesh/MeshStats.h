#pragma once
// Host-side counters of the mesh code that tests read (cleared by the host reset).
namespace hostimpl {

struct MeshStats
{
    int acceleratorsBuilt = 0;  // closestIntersection structures built for a cache
    int acceleratorFrees = 0;   // MFnMesh::freeCachedIntersectionAccelerator calls
};

MeshStats& meshStats();

} // namespace hostimpl
