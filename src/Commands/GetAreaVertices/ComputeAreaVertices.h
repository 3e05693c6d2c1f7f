#pragma once
#include <maya/MIntArray.h>
#include <maya/MStatus.h>

#include <cstdint>
#include <map>
#include <vector>

namespace tovrik {

// Picks well-spread vertices of an area by farthest-point sampling on hop distances inside
// the area's edge graph. The area is a list of vertex indices in ascending order; the rings
// are the neighbour lists of every vertex of the mesh.
class ComputeAreaVertices
{
public:
    using Adjacency = std::map<int, MIntArray>;

    // Fills samples with up to max(count, 1) area vertices in sampling order, the first being
    // the lowest. Fails (without a message) for an area of fewer than 3 vertices or for an
    // area or neighbour vertex outside the ring list.
    MStatus compute(const MIntArray& subset, const std::vector<MIntArray>& rings, int count, MIntArray& samples);

    // Every area vertex's neighbours that lie in the area, in ring order (vertex numbering).
    MStatus construct_adjacency_list(const MIntArray& subset, const std::vector<MIntArray>& rings,
                                     Adjacency& adjacency) const;
    // The same adjacency with every vertex replaced by its position in the area.
    void createSubSetAdjacents(const Adjacency& adjacency, const std::map<int, int>& localIndex,
                               Adjacency& localAdjacency) const;
    // Edges on the shortest path from source inside the area; infinity where unreachable.
    void geodesic_distances_from_source(const Adjacency& adjacency, int source, uint64_t count,
                                        std::vector<float>& distances) const;
    void farthest_point_sampling(const std::vector<int>& candidates, const Adjacency& adjacency, int count,
                                 std::vector<int>& samples) const;

    uint64_t m_subsetSize = 0;
};

} // namespace tovrik
