#pragma once
#include <cstdint>
#include <vector>

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

// Carries deltas from a coarse level to the next finer one by Catmull-Clark's face, edge
// and vertex point rules, applied to the deltas alone.
class SubdivideDeltas
{
public:
    // Working storage of one step, kept by a caller that runs many steps so none allocates.
    struct Scratch
    {
        // Per polygon, the sum of its face points' deltas and their number, side by side: a
        // vertex point reads both with one memory access.
        struct PolygonFacePoints
        {
            float sum[3];
            unsigned int count;
        };
        std::vector<PolygonFacePoints> polygons;
    };
    // False when the finer level's tables disagree in size, or a vertex point's coarse index
    // lies outside the coarse deltas. Without a scratch the step uses storage of its own.
    static bool subdivideDeltas(const EigenUtils::ConstPointsView& coarseDeltas, const std::vector<VertexSubdTag>& tags,
                                const std::vector<std::int32_t>& indicesOnLowerLevel,
                                const ListTable& faces,
                                const ListTable& vertexNeighbors, const ListTable& vertexFaces,
                                EigenUtils::PointsView fineDeltas, Scratch* scratch = nullptr);
};

} // namespace tovrik
