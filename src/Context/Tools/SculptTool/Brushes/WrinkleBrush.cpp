/*
 * Runs a cloth step over the stamp's vertices with the mesh's springs and the reference points,
 * weighted by falloff; the simulation gets a writable view of the active points, so the result
 * bypasses m_deltas.
 */
#include "Context/Tools/SculptTool/Brushes/WrinkleBrush.h"

#include <maya/MGlobal.h>

#include <algorithm>

#include "Mesh/Mesh.h"
#include "MeshDeformer/MeshDeformer.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void WrinkleBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void WrinkleBrush::stroke(const SculptData& data)
{
    // Emptied first, so an early exit leaves nothing from the previous stamp.
    m_indices.clear();
    m_deltas.clear();
    if (!m_mesh || !(data.radius >= 1e-6f)) return;
    // Only a warning: the stamp still goes on with an empty spring list.
    if (m_mesh->m_springs.empty()) MGlobal::displayWarning("WrinkleBrush: mesh has no particle data.");
    const std::vector<float>* ref = referencePoints(*m_mesh, data.meshIndex, "WrinkleBrush");
    if (!ref || !gatherSphere(data)) return;

    auto P = EigenUtils::asEigen(m_mesh->activePoints());
    const auto R = EigenUtils::asEigenConst(*ref);
    std::vector<float> weights(m_indices.size());
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const float d = (P.row(m_indices[k]).transpose() - data.center).norm() / data.radius;
        // The limit keeps the falloff's argument within 0..1 for vertices beyond the rim.
        weights[k] = calculateFalloff(std::min(d, 1.0f));
    }
    // The mask does not hold this brush: frozen vertices relax like free ones.
    MeshDeformer::simulateCloth(P, m_mesh->m_springs, R, m_indices, weights, 4, data.intensity);
}

} // namespace tovrik
