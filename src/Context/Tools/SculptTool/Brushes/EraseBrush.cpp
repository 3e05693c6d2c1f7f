/*
 * Collects an erase amount per vertex instead of moving points. initStroke sizes the mask to the
 * level, the stamps of one drag event add to it, and endDragEvent hands it to the mesh record and
 * zeroes it. It must be zeroed between events, or earlier amounts would be applied again.
 */
#include "Context/Tools/SculptTool/Brushes/EraseBrush.h"

#include <maya/MGlobal.h>

#include <algorithm>
#include <cmath>

#include "Context/TvMeshInfo.h"
#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void EraseBrush::initStroke(Mesh* mesh, const SculptData&)
{
    m_mesh = mesh;
    m_mask.assign(mesh ? mesh->m_pointsA.size() / 3 : 0, 0.0f);
}

void EraseBrush::resetMask() { std::fill(m_mask.begin(), m_mask.end(), 0.0f); }

void EraseBrush::endDragEvent(TvMeshInfo& info)
{
    info.applyEraseMask(m_mask);
    resetMask();
}

void EraseBrush::stroke(const SculptData& data)
{
    if (m_mesh)
    {
        const size_t V = m_mesh->m_pointsA.size() / 3;
        // This return comes before gatherSphere, so the lists are emptied here to keep an earlier
        // stamp's entries from lingering.
        if (m_mask.size() != V)
        {
            m_indices.clear();
            m_deltas.clear();
            MGlobal::displayError(MString("EraseBrush: Number of vertices in mesh ") + static_cast<double>(V) +
                                  ", number of mask vertices " + static_cast<double>(m_mask.size()));
            return;
        }
    }
    if (!gatherSphere(data)) return;
    const auto P = EigenUtils::asEigenConst(m_mesh->activePoints());
    for (const std::int32_t v : m_indices)
    {
        if (v < 0 || v >= P.rows() || static_cast<size_t>(v) >= m_mask.size()) continue;
        const float d = (P.row(v).transpose() - data.center).norm() / data.radius;
        const float F = d > 1.0f ? 0.0f : calculateFalloff(d);
        float& e = m_mask[static_cast<size_t>(v)];
        // Overlapping stamps add up: 0.8 plus a falloff of 0.6875 at intensity 0.5 makes about
        // 1.14, held at 1. A frozen vertex gains nothing.
        const float painted = e + F * data.intensity * freezeWeight(m_mesh->m_freezeWeights, v);
        // The mask scales the layer's offsets: a bad number leaves the vertex's amount as it was.
        if (std::isfinite(painted)) e = std::clamp(painted, 0.0f, 1.0f);
    }
}

} // namespace tovrik
