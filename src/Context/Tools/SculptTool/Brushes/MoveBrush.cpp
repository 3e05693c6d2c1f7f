/*
 * Takes its vertices and weights once at the press and then moves that same set by the pointer's
 * motion between stamps, so vertices neither join nor drop out while they are dragged.
 */
#include "Context/Tools/SculptTool/Brushes/MoveBrush.h"

#include "Mesh/Mesh.h"

#include <cmath>

namespace tovrik {

void MoveBrush::initStroke(Mesh* mesh, const SculptData& data)
{
    m_startData = data;
    m_mesh = mesh;
    m_invert = data.invert;
    m_startIndices.clear();
    // A null mesh or a non-finite sphere leaves the set empty, and the stroke then moves nothing.
    if (mesh && data.center.allFinite() && std::isfinite(data.radius))
        mesh->verticesInSphereLocal(data.center, data.radius, m_startIndices);
    m_indices = m_startIndices;
    m_deltas.assign(m_indices.size(), Eigen::Vector3f::Zero());
    m_lastHit = data.center;
    // The drag plane faces the viewer through the press point.
    m_planeNormal = -data.rayDirection;
    const float len = m_planeNormal.norm();
    if (len > 0.0f) m_planeNormal /= len;
    m_planePoint = data.center;
    m_startWeights = getWeights(m_startIndices, mesh, data.center, data.radius, data.radius2d < 2);
}

// Returns the motion since the last hit and advances m_lastHit, so it must run once per stamp.
// Hits at x = 0, 3 and 5 give 3 and then 2 at intensity 1. A missed plane leaves m_lastHit alone,
// and the next hit covers the gap.
Eigen::Vector3f MoveBrush::computeDragDelta(const SculptData& data)
{
    const float denom = m_planeNormal.dot(data.rayDirection);
    if (std::abs(denom) < 1e-6f) return Eigen::Vector3f::Zero();
    const float t = (m_planePoint - data.rayOrigin).dot(m_planeNormal) / denom;
    if (!(t >= 0.0f)) return Eigen::Vector3f::Zero();
    const Eigen::Vector3f H = data.rayOrigin + t * data.rayDirection;
    const Eigen::Vector3f D = (H - m_lastHit) * data.intensity;
    m_lastHit = H;
    if (!m_invert) return D;
    // With Ctrl only the length of the motion counts; normalDragFactor supplies the sign along the
    // press normal.
    return m_startData.normal * (D.norm() * data.normalDragFactor);
}

void MoveBrush::stroke(const SculptData& data)
{
    if (!m_mesh) return;
    const Eigen::Vector3f E = computeDragDelta(data);
    m_indices = m_startIndices;
    m_deltas.assign(m_indices.size(), Eigen::Vector3f::Zero());
    for (size_t i = 0; i < m_startIndices.size(); ++i)
        m_deltas[i] = E * (m_startWeights[i] * freezeWeight(m_mesh->m_freezeWeights, m_startIndices[i]));
}

} // namespace tovrik
