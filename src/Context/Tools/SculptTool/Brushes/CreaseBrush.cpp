/*
 * Records for each vertex in the stamp's sphere a pull toward the centre plus a push along the
 * normal, both scaled by falloff and freeze weight, and leaves the moving to applyStrokeDeltas.
 */
#include "Context/Tools/SculptTool/Brushes/CreaseBrush.h"

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void CreaseBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void CreaseBrush::stroke(const SculptData& data)
{
    if (!gatherSphere(data)) return;
    const float r = data.radius;
    const float s = data.invert ? -1.0f : 1.0f;
    const float pinch = 0.07f * data.intensity;
    // The push needs the factor r to be a length, while the pinch scales toCenter, which already
    // is one. Ctrl flips only the push.
    const float push = 0.07f * data.intensity * r * s;
    const Eigen::Vector3f& n = data.normal; // at its own length: the sculpt tool hands the unit normal

    const auto P = EigenUtils::asEigenConst(m_mesh->activePoints());
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const std::int32_t v = m_indices[k];
        const Eigen::Vector3f toCenter = data.center - P.row(v).transpose();
        const float d = toCenter.norm() / r;
        if (d >= 1.0f) continue;
        const float F = calculateFalloff(d);
        const float F2 = F * F;
        // The fifth power keeps the ridge narrow: at d = 0.5 the pinch still has F = 0.6875, the
        // push only about 0.15.
        m_deltas[k] = freezeWeight(m_mesh->m_freezeWeights, v) * (pinch * F * toCenter + (push * F2 * F2 * F) * n);
    }
}

} // namespace tovrik
