/*
 * Fits one plane to the stamp from the weighted mean normal and centroid of its vertices, shifts
 * it along that normal, and fills m_deltas with moves toward it for the vertices that have not
 * reached it; the mesh itself is not written here.
 */
#include "Context/Tools/SculptTool/Brushes/ClayBrush.h"

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

void ClayBrush::initStroke(Mesh* mesh, const SculptData&) { m_mesh = mesh; }

void ClayBrush::stroke(const SculptData& data)
{
    if (!gatherSphere(data)) return;
    const float r = data.radius;
    const float s = data.invert ? -1.0f : 1.0f;
    const std::vector<float> g = getWeights(m_indices, m_mesh, data.center, r, false);

    const auto P = EigenUtils::asEigenConst(m_mesh->activePoints());
    const std::vector<float>& normals = m_mesh->m_normals;
    float G = 0.0f;
    Eigen::Vector3f N = Eigen::Vector3f::Zero();
    Eigen::Vector3f C = Eigen::Vector3f::Zero();
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const size_t v = static_cast<size_t>(m_indices[k]);
        G += g[k];
        if (3 * v + 2 < normals.size()) N += g[k] * Eigen::Vector3f(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
        C += g[k] * P.row(static_cast<Eigen::Index>(v)).transpose();
    }
    // With next to no total weight there is no centroid to divide out.
    if (G < 1e-6f) return;
    const float len = N.norm();
    if (len > 0.0f) N /= len;
    C /= G;

    // The plane sits a tenth of the radius above the weighted centroid (below with Ctrl).
    const Eigen::Vector3f Q = C + (0.1f * r * s) * N;
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const std::int32_t v = m_indices[k];
        const float o = (P.row(v).transpose() - Q).dot(N);
        if (s * o > 0.0f) continue; // already beyond the plane on the stroke's side
        // o is the signed height over the plane. With radius 2 and no Ctrl the plane sits 0.2 up,
        // so a vertex level with the centroid has o = -0.2 and, at g 1, intensity 0.5 and freeze
        // factor 1, moves 0.1 along N.
        m_deltas[k] = (-o * g[k] * data.intensity * freezeWeight(m_mesh->m_freezeWeights, v)) * N;
    }
}

} // namespace tovrik
