/*
 * Splits both the reference and the sculpted points into a smoothed surface plus what the
 * smoothing removed, then moves each stamp vertex toward the smoothed sculpt plus the reference's
 * removed part. That part is first turned from the frames of the vertex's smoothed reference
 * triangles into those of the same triangles on the sculpt. The two point sets therefore have to
 * share one vertex order and one triangle list. The result goes into m_deltas, not into the mesh.
 */
#include "Context/Tools/SculptTool/Brushes/CloneBrush.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "Mesh/Mesh.h"
#include "MeshDeformer/MeshDeformer.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void CloneBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void CloneBrush::stroke(const SculptData& data)
{
    // Emptied before the early exits, so a refused stamp leaves none of the previous one's moves
    // behind. The negated radius test turns away NaN as well as tiny values.
    m_indices.clear();
    m_deltas.clear();
    if (!m_mesh || !(data.radius >= 1e-6f)) return;
    const std::vector<float>* ref = referencePoints(*m_mesh, data.meshIndex, "CloneBrush");
    if (!ref || !gatherSphere(data)) return;

    using Row = MeshDeformer::RowMatrixX3f;
    const auto R = EigenUtils::asEigenConst(*ref);
    const auto P = EigenUtils::asEigenConst(m_mesh->activePoints());
    const Eigen::Index n = P.rows();
    const auto& rings = m_mesh->m_vertexNeighbors;
    const auto& tris = m_mesh->m_triangles;
    const auto& vertexTris = m_mesh->m_vertexTriangles;

    // Smoothing only the stamp's vertices reads their rings and leaves every other vertex where it
    // is, so it runs on a compact copy of the stamp, its rings and its triangles' corners instead of
    // the whole level. A neighbour beyond the point count stays beyond the compact count, so the
    // smoothing skips it exactly as it would on the whole arrays.
    std::unordered_map<unsigned int, std::int32_t> local;
    local.reserve(m_indices.size() * 4);
    std::vector<unsigned int> global;
    // Gives a vertex its compact index on first sight and returns the same one afterwards; emplace
    // leaves an existing entry alone.
    auto localOf = [&](unsigned int v) {
        auto it = local.emplace(v, static_cast<std::int32_t>(global.size()));
        if (it.second) global.push_back(v);
        return it.first->second;
    };
    // The stamp goes in first so that its k-th vertex gets compact index k, which ids, localRings
    // and SR.row(k) count on; this needs m_indices free of repeats. A stamp {7, 12} where 7 also
    // neighbours 30 gives 7 -> 0, 12 -> 1, 30 -> 2.
    for (const std::int32_t v : m_indices) localOf(static_cast<unsigned int>(v));
    for (const std::int32_t v : m_indices)
    {
        const size_t i = static_cast<size_t>(v);
        if (i < rings.size())
            for (const unsigned int j : rings[i])
                if (static_cast<Eigen::Index>(j) < n) localOf(j);
        if (i < vertexTris.size())
            for (const unsigned int t : vertexTris[i])
                if (3 * static_cast<size_t>(t) + 2 < tris.size())
                    for (int c = 0; c < 3; ++c)
                        if (static_cast<Eigen::Index>(tris[3 * t + c]) < n) localOf(tris[3 * t + c]);
    }
    const Eigen::Index m = static_cast<Eigen::Index>(global.size());
    constexpr unsigned int kBeyond = std::numeric_limits<unsigned int>::max();
    std::vector<std::vector<unsigned int>> localRings(m_indices.size());
    std::vector<std::int32_t> ids(m_indices.size());
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        ids[k] = static_cast<std::int32_t>(k); // stamp vertices come first in the compact order
        const size_t i = static_cast<size_t>(m_indices[k]);
        if (i >= rings.size()) continue;
        localRings[k].reserve(rings[i].size());
        for (const unsigned int j : rings[i])
            localRings[k].push_back(static_cast<Eigen::Index>(j) < n ? static_cast<unsigned int>(local[j]) : kBeyond);
    }
    Row localR(m, 3), localP(m, 3);
    for (Eigen::Index k = 0; k < m; ++k)
    {
        localR.row(k) = R.row(global[static_cast<size_t>(k)]);
        localP.row(k) = P.row(global[static_cast<size_t>(k)]);
    }
    Row SR(m, 3), SP(m, 3);
    MeshDeformer::smoothPoints(localR, SR, localRings, ids, 10);
    MeshDeformer::smoothPoints(localP, SP, localRings, ids, 10);

    // local[v] would add an unknown vertex as index 0, so only corners registered above may be
    // passed; the triangle checks in the loop below match those of the gathering loop for that
    // reason.
    auto corner = [&](const Row& M, unsigned int v) -> Eigen::Vector3f { return M.row(local[v]).transpose(); };
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const std::int32_t v = m_indices[k];
        const size_t i = static_cast<size_t>(v);
        const Eigen::Vector3f Pv = P.row(v).transpose();
        const Eigen::Vector3f detail = R.row(v).transpose() - SR.row(static_cast<Eigen::Index>(k)).transpose();

        Eigen::Vector3f mean = Eigen::Vector3f::Zero();
        int count = 0;
        if (i < vertexTris.size())
            for (const unsigned int t : vertexTris[i])
            {
                if (3 * static_cast<size_t>(t) + 2 >= tris.size()) continue;
                const unsigned int a = tris[3 * t], b = tris[3 * t + 1], c = tris[3 * t + 2];
                if (static_cast<Eigen::Index>(std::max({a, b, c})) >= n) continue;
                // A transposed takes the detail into the reference triangle's axes and B brings it
                // out along the sculpted triangle's, so the detail follows the turn between the
                // two.
                const Eigen::Matrix3f A = EigenUtils::buildMatrixFromVertices(corner(SR, a), corner(SR, b), corner(SR, c));
                const Eigen::Matrix3f B = EigenUtils::buildMatrixFromVertices(corner(SP, a), corner(SP, b), corner(SP, c));
                // A is orthonormal: its inverse is its transpose.
                mean += B * (A.transpose() * detail);
                ++count;
            }
        Eigen::Vector3f turned = Eigen::Vector3f::Zero();
        if (count > 0)
        {
            mean /= static_cast<float>(count);
            const float len = mean.norm();
            // Averaging vectors of different directions shortens them: (1, 0, 0) and (0, 1, 0)
            // average to length 0.71. The detail's own length is restored; if the directions
            // cancel out, the target is the smoothed point alone.
            if (len > 1e-6f) turned = mean / len * detail.norm();
        }
        const Eigen::Vector3f target = SP.row(static_cast<Eigen::Index>(k)).transpose() + turned;
        const float w = calculateFalloff(std::min((Pv - data.center).norm() / data.radius, 1.0f));
        // A product of 1 lands the vertex on its target, 0.25 takes it a quarter of the way.
        m_deltas[k] = (target - Pv) * (data.intensity * w * freezeWeight(m_mesh->m_freezeWeights, v));
    }
}

} // namespace tovrik
