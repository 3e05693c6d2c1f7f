#pragma once
#include <Eigen/Core>

#include <cstdint>
#include <vector>

#include "Mesh/ListTable.h"

namespace tovrik {

// Relaxation routines over N x 3 row-major point matrices (one row per vertex).
class MeshDeformer
{
public:
    using RowMatrixX3f = Eigen::Matrix<float, Eigen::Dynamic, 3, Eigen::RowMajor>;
    using PointsRef = Eigen::Ref<RowMatrixX3f, 0, Eigen::OuterStride<>>;
    using ConstPointsRef = Eigen::Ref<const RowMatrixX3f, 0, Eigen::OuterStride<>>;

    // Jacobi passes of the uniform neighbour average over the listed vertices; returns the
    // iteration count. Returns 0 with nothing written when the input has fewer rows than the
    // output or an id is negative.
    static int smoothPoints(const ConstPointsRef& inPoints, PointsRef outPoints,
                            const std::vector<std::vector<unsigned int>>& rings, const std::vector<std::int32_t>& ids,
                            int iterations);
    // The same over a level's flat ring table.
    static int smoothPoints(const ConstPointsRef& inPoints, PointsRef outPoints, const ListTable& rings,
                            const std::vector<std::int32_t>& ids, int iterations);

    // Gauss-Seidel spring relaxation toward the rest lengths, then a weighted blend. Does
    // nothing when the points or rest points have fewer rows than there are spring lists,
    // the weights do not match the ids, or an id is negative.
    static void simulateCloth(PointsRef points, const std::vector<std::vector<unsigned int>>& springs,
                              const ConstPointsRef& restPoints, const std::vector<std::int32_t>& ids,
                              const std::vector<float>& weights, int iterations, float strength);
    // The same over a level's flat spring table.
    static void simulateCloth(PointsRef points, const ListTable& springs, const ConstPointsRef& restPoints,
                              const std::vector<std::int32_t>& ids, const std::vector<float>& weights,
                              int iterations, float strength);
};

} // namespace tovrik
