/*
 * Moves selected mesh vertices in two ways: smoothing replaces a vertex with the average of its
 * ring, and cloth relaxation pulls pairs of vertices toward their rest distance. The overloads of
 * each public method forward to one template, so nested vectors and a ListTable go through the
 * same steps. No state is kept between calls. A negative id makes either operation return before
 * it writes a point, while an id past the end is skipped on its own.
 */
#include "MeshDeformer/MeshDeformer.h"

#include <algorithm>

namespace tovrik {

namespace {
bool anyNegative(const std::vector<std::int32_t>& ids)
{
    return std::any_of(ids.begin(), ids.end(), [](std::int32_t id) { return id < 0; });
}

template <class Rings>
int smoothOver(const MeshDeformer::ConstPointsRef& inPoints, MeshDeformer::PointsRef outPoints, const Rings& rings,
               const std::vector<std::int32_t>& ids, int iterations)
{
    using RowMatrixX3f = MeshDeformer::RowMatrixX3f;
    const Eigen::Index n = outPoints.rows();
    if (inPoints.rows() < n || anyNegative(ids)) return 0;

    outPoints = inPoints.topRows(n);
    // With no rounds to run, the output is still a full copy of the input.
    if (iterations < 1) return iterations;

    RowMatrixX3f snapshot(n, 3);
    for (int it = 0; it < iterations; ++it)
    {
        // Each round reads only the positions the previous one left, so neither the order of ids
        // nor a repeated id changes the result.
        snapshot = outPoints;
        for (const std::int32_t id : ids)
        {
            const size_t c = static_cast<size_t>(id);
            // An empty ring must be skipped here, since the average below divides by its size.
            if (c >= rings.size() || rings[c].empty() || static_cast<Eigen::Index>(c) >= n) continue;
            Eigen::RowVector3f sum = Eigen::RowVector3f::Zero();
            for (const unsigned int j : rings[c])
                if (static_cast<Eigen::Index>(j) < n) sum += snapshot.row(j);
            outPoints.row(static_cast<Eigen::Index>(c)) = sum / static_cast<float>(rings[c].size());
        }
    }
    return iterations;
}

} // namespace

int MeshDeformer::smoothPoints(const ConstPointsRef& inPoints, PointsRef outPoints,
                               const std::vector<std::vector<unsigned int>>& rings,
                               const std::vector<std::int32_t>& ids, int iterations)
{
    return smoothOver(inPoints, outPoints, rings, ids, iterations);
}

int MeshDeformer::smoothPoints(const ConstPointsRef& inPoints, PointsRef outPoints, const ListTable& rings,
                               const std::vector<std::int32_t>& ids, int iterations)
{
    return smoothOver(inPoints, outPoints, rings, ids, iterations);
}

namespace {

template <class Springs>
void relaxSprings(MeshDeformer::PointsRef points, const Springs& springs, const MeshDeformer::ConstPointsRef& restPoints,
                  const std::vector<std::int32_t>& ids, const std::vector<float>& weights, int iterations,
                  float strength)
{
    using RowMatrixX3f = MeshDeformer::RowMatrixX3f;
    const Eigen::Index n = static_cast<Eigen::Index>(springs.size());
    if (points.rows() < n || restPoints.rows() < n || weights.size() != ids.size() || anyNegative(ids)) return;

    // Springs relax in this copy, so the points stay as the starting positions for the weighted
    // blend at the end.
    RowMatrixX3f w = points.topRows(n);
    for (int it = 0; it < iterations; ++it)
    {
        for (const std::int32_t id : ids)
        {
            const Eigen::Index a = id;
            if (a >= n) continue;
            for (const unsigned int partner : springs[static_cast<size_t>(a)])
            {
                const Eigen::Index f = partner;
                if (f >= n) continue;
                const Eigen::RowVector3f d = w.row(f) - w.row(a);
                const float len = d.norm();
                if (len < 1e-6f) continue;
                const float rest = (restPoints.row(f) - restPoints.row(a)).norm();
                // Each end takes a quarter of the length error, so one visit halves it: length 3
                // with rest 2 moves both ends 0.25 closer, leaving 2.5.
                const Eigen::RowVector3f c = (d / len) * (len - rest) * 0.25f;
                w.row(a) += c;
                // The partner moves even when ids does not list it, which later springs see, but
                // only listed vertices are written back. Corrections apply at once, so the order
                // of ids affects the result.
                w.row(f) -= c;
            }
        }
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const Eigen::Index a = ids[i];
        if (a >= n) continue;
        // Strength times weight is the share of the relaxed move that is kept: 0.5 and 0.5 give a
        // quarter of it.
        const Eigen::RowVector3f moved = points.row(a) + (w.row(a) - points.row(a)) * strength * weights[i];
        // A rest shape with a bad number relaxes toward it: such a vertex keeps its position.
        if (moved.allFinite()) points.row(a) = moved;
    }
}

} // namespace

void MeshDeformer::simulateCloth(PointsRef points, const std::vector<std::vector<unsigned int>>& springs,
                                 const ConstPointsRef& restPoints, const std::vector<std::int32_t>& ids,
                                 const std::vector<float>& weights, int iterations, float strength)
{
    relaxSprings(points, springs, restPoints, ids, weights, iterations, strength);
}

void MeshDeformer::simulateCloth(PointsRef points, const ListTable& springs, const ConstPointsRef& restPoints,
                                 const std::vector<std::int32_t>& ids, const std::vector<float>& weights,
                                 int iterations, float strength)
{
    relaxSprings(points, springs, restPoints, ids, weights, iterations, strength);
}

} // namespace tovrik
