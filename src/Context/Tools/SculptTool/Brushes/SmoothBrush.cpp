#include "Context/Tools/SculptTool/Brushes/SmoothBrush.h"

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void SmoothBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void SmoothBrush::stroke(const SculptData& data)
{
    if (!gatherSphere(data)) return;
    const std::vector<float> g = getWeights(m_indices, m_mesh, data.center, data.radius, false);
    auto P = EigenUtils::asEigen(m_mesh->activePoints());
    const auto& rings = m_mesh->m_vertexNeighbors;

    // Every offset is taken before any point moves, so the result does not depend on the order.
    std::vector<Eigen::Vector3f> L(m_indices.size(), Eigen::Vector3f::Zero());
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const size_t v = static_cast<size_t>(m_indices[k]);
        if (v >= rings.size() || rings[v].empty()) continue;
        Eigen::Vector3f sum = Eigen::Vector3f::Zero();
        for (const unsigned int j : rings[v])
            if (static_cast<Eigen::Index>(j) < P.rows()) sum += P.row(j).transpose();
        const Eigen::Vector3f A = sum / static_cast<float>(rings[v].size());
        L[k] = (P.row(static_cast<Eigen::Index>(v)).transpose() - A) * g[k];
    }
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const std::int32_t v = m_indices[k];
        const Eigen::RowVector3f moved =
            P.row(v) - (L[k] * (data.intensity * freezeWeight(m_mesh->m_freezeWeights, v))).transpose();
        if (moved.allFinite()) P.row(v) = moved;  // a bad number keeps the vertex where it is
    }
}

} // namespace tovrik
