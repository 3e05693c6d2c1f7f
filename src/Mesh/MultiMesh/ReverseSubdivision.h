#pragma once
#include <cstdint>
#include <vector>

#include "Mesh/Mesh.h"

namespace tovrik {

// One run of recognising a mesh as a Catmull-Clark subdivision step of a coarser mesh: the
// constructor classifies every vertex, getLowerLevel rebuilds the coarser mesh.
class ReverseSubdivision
{
public:
    ReverseSubdivision(const std::vector<float>& points, const std::vector<unsigned int>& faceConnects,
                       const std::vector<unsigned int>& faceCounts,
                       const std::vector<std::vector<unsigned int>>& vertexNeighbors,
                       const std::vector<std::vector<unsigned int>>& vertexFaces);
    ~ReverseSubdivision();

    // Appends the coarse mesh to the first three outputs and replaces the fine level's lower
    // indices and tags; false, touching nothing, when the classification does not hold.
    bool getLowerLevel(std::vector<float>& coarsePoints, std::vector<unsigned int>& coarseConnects,
                       std::vector<unsigned int>& coarseCounts, std::vector<std::int32_t>& indicesOnLowerLevel,
                       std::vector<VertexSubdTag>& tags);

private:
    void buildFaces();
    void tagVertices();
    unsigned int tagExtraordinaryVertices(bool strict);
    bool validateTags();
    void reverseList(std::vector<unsigned int>& list);
    // True when one Catmull-Clark step of the coarse polygons (given as coarse corner indices,
    // each with the face point it came from, through the fine-to-coarse map) makes exactly this
    // mesh's polygons, and at least one of them has three corners or more.
    bool subdividesToThisMesh(const std::vector<unsigned int>& connects, const std::vector<unsigned int>& counts,
                              const std::vector<unsigned int>& facePoints,
                              const std::vector<std::int32_t>& lower) const;

    std::vector<float> m_points;
    std::vector<unsigned int> m_faceConnects;
    std::vector<unsigned int> m_faceCounts;
    std::vector<std::vector<unsigned int>> m_vertexNeighbors;
    std::vector<std::vector<unsigned int>> m_vertexFaces;
    std::vector<std::vector<unsigned int>> m_polygons;
    std::vector<VertexSubdTag> m_tags;
    std::vector<bool> m_visited;
};

} // namespace tovrik
