/*
 * Fills m_deltas with a move along each vertex's own normal, scaled by falloff, radius, intensity
 * and freeze factor.
 */
#include "Context/Tools/SculptTool/Brushes/InflateBrush.h"

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void InflateBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void InflateBrush::stroke(const SculptData& data)
{
    if (!gatherSphere(data)) return;
    const float r = data.radius;
    const float s = data.invert ? -1.0f : 1.0f;
    const auto P = EigenUtils::asEigenConst(m_mesh->activePoints());
    const std::vector<float>& normals = m_mesh->m_normals;
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const std::int32_t v = m_indices[k];
        const size_t i = static_cast<size_t>(v);
        if (v >= P.rows() || 3 * i + 2 >= normals.size()) continue;
        Eigen::Vector3f m(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
        const float len = m.norm();
        // A zero normal stays zero, which leaves the vertex in place instead of giving NaN.
        if (len > 0.0f) m /= len;
        const float d = (P.row(v).transpose() - data.center).norm() / r;
        const float F = d > 1.0f ? 0.0f : calculateFalloff(d);
        // The factor 0.1 r ties the height to the brush size: radius 2, intensity 0.5, F 1 and
        // freeze factor 1 move a vertex by 0.1, or by -0.1 with Ctrl.
        m_deltas[k] = m * (data.intensity * s * F * r * 0.1f * freezeWeight(m_mesh->m_freezeWeights, v));
    }
}

} // namespace tovrik
