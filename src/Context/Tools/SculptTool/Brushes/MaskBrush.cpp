/*
 * Raises or lowers a mask value per vertex and keeps the freeze weight at one minus that value.
 * The mask lives in the level's vertex colours and is read back from there by each stamp, so
 * strokes build on what is already painted. Points are not moved.
 */
#include "Context/Tools/SculptTool/Brushes/MaskBrush.h"

#include <maya/MGlobal.h>

#include <cmath>

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void MaskBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void MaskBrush::stroke(const SculptData& data)
{
    if (m_mesh)
    {
        const size_t V = m_mesh->m_pointsA.size() / 3;
        // Four colour floats and one weight per vertex: 100 vertices need 400 and 100.
        if (m_mesh->m_vertexColors.size() != 4 * V || m_mesh->m_freezeWeights.size() != V)
        {
            m_indices.clear();
            m_deltas.clear();
            MGlobal::displayError("MaskBrush: number of vertices and colors do not match");
            return;
        }
    }
    if (!gatherSphere(data)) return;
    const float s = data.invert ? -1.0f : 1.0f;
    const auto P = EigenUtils::asEigenConst(m_mesh->activePoints());
    std::vector<float>& colors = m_mesh->m_vertexColors;
    std::vector<float>& freeze = m_mesh->m_freezeWeights;
    for (const std::int32_t v : m_indices)
    {
        const size_t i = static_cast<size_t>(v);
        // A negative index becomes a huge size_t and is skipped here as well.
        if (i >= freeze.size()) continue;
        const float d = (P.row(v).transpose() - data.center).norm() / data.radius;
        const float F = d > 1.0f ? 0.0f : calculateFalloff(d);
        // At the centre with intensity 0.5, a mask of 0.3 becomes 0.35 and the weight 0.65. The
        // current freeze weight does not slow the painting, so a fully frozen vertex can be freed
        // again with Ctrl.
        float m = colors[4 * i + 2] + F * (0.1f * data.intensity * s);
        if (!std::isfinite(m)) continue;  // a bad number leaves the vertex's mask as it was
        if (m < 0.0f)
        {
            m = 0.0f;
            freeze[i] = 1.0f;
        }
        else if (m > 1.0f)
        {
            m = 1.0f;
            freeze[i] = 0.0f;
        }
        else
        {
            freeze[i] = 1.0f - m;
        }
        colors[4 * i + 2] = m;
        // The overlay blends the colours by their alpha: the mask shows as strongly as it is painted.
        colors[4 * i + 3] = m;
    }
}

} // namespace tovrik
