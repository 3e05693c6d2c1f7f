#pragma once
#include <cstdint>
#include <vector>

#include "Mesh/Mesh.h"

namespace tovrik {

// One run of recognising a mesh as a Catmull-Clark subdivision step of a coarser mesh: the
// constructor classifies every vertex, getLowerLevel rebuilds the coarser mesh. The tables
// passed to the constructor must outlive the run.
class ReverseSubdivision
{
public:
    ReverseSubdivision(const std::vector<float>& points, const std::vector<unsigned int>& faceConnects,
                       const std::vector<unsigned int>& faceCounts,
                       const ListTable& vertexNeighbors, const ListTable& vertexFaces);
    // The tables are kept by reference: converted temporaries would not outlive the run.
    ReverseSubdivision(const std::vector<float>&, const std::vector<unsigned int>&, const std::vector<unsigned int>&,
                       const std::vector<std::vector<unsigned int>>&,
                       const std::vector<std::vector<unsigned int>>&) = delete;
    ~ReverseSubdivision();
    // The tables are read in place: a run cannot be copied away from them.
    ReverseSubdivision(const ReverseSubdivision&) = delete;
    ReverseSubdivision& operator=(const ReverseSubdivision&) = delete;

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
    // True when one Catmull-Clark step of the coarse polygons (polygon j: the fine vertex points
    // fineCorners[cornerStart[j] .. cornerStart[j + 1]), made from face point facePoints[j])
    // makes exactly this mesh's polygons, and at least one of them has three corners or more.
    bool subdividesToThisMesh(const std::vector<unsigned int>& fineCorners, const std::vector<size_t>& cornerStart,
                              const std::vector<unsigned int>& facePoints) const;

    // The corners of one fine polygon, inside the connects.
    struct Corners
    {
        const unsigned int* first;
        const unsigned int* last;
        const unsigned int* begin() const { return first; }
        const unsigned int* end() const { return last; }
        size_t size() const { return static_cast<size_t>(last - first); }
        unsigned int operator[](size_t i) const { return first[i]; }
    };
    // Per fine polygon where its corners start in the connects; the next polygon's start ends them.
    struct Polygons
    {
        const std::vector<unsigned int>* connects = nullptr;
        std::vector<size_t> offsets;
        size_t size() const { return offsets.empty() ? 0 : offsets.size() - 1; }
        Corners operator[](size_t p) const
        {
            return {connects->data() + offsets[p], connects->data() + offsets[p + 1]};
        }
    };

    // The fine level's tables, read in place: a run lives inside one call on a level that
    // outlives it, and copying them cost as much as the classification.
    const std::vector<float>& m_points;
    const std::vector<unsigned int>& m_faceConnects;
    const std::vector<unsigned int>& m_faceCounts;
    const ListTable& m_vertexNeighbors;
    const ListTable& m_vertexFaces;
    Polygons m_polygons;
    std::vector<VertexSubdTag> m_tags;
    std::vector<bool> m_visited;
};

} // namespace tovrik
