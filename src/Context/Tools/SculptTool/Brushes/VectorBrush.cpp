/*
 * Displaces the vertices around the press point by vectors read from a square map that is laid
 * over the stamp frame. initStroke copies the level's points and the press centre; each stamp puts
 * back the vertices moved by the last one and computes new positions from that copy. Dragging
 * therefore reshapes one imprint instead of piling up several. Results go straight into the active
 * points, not into m_deltas.
 */
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"

#include <maya/MGlobal.h>

#include <Eigen/LU>

#include <algorithm>
#include <cmath>

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace tovrik {

std::vector<float> VectorBrush::m_vectorMap;
std::int32_t VectorBrush::m_mapResolution = 0;

namespace {

// Texel (x, y) of the map; a texel outside the map's rows or columns reads as zero rather than
// wrapping into a neighbouring row.
Eigen::Vector3f texel(const std::vector<float>& map, long long res, long long x, long long y)
{
    // Tested before the index is formed: with res = 4, x = 4 and y = 0 would give i = 12, the
    // first texel of row 1.
    if (x < 0 || y < 0 || x >= res || y >= res) return Eigen::Vector3f::Zero();
    const long long i = 3 * (y * res + x);
    if (i < 0 || static_cast<unsigned long long>(i) + 2 >= map.size()) return Eigen::Vector3f::Zero();
    const size_t s = static_cast<size_t>(i);
    return Eigen::Vector3f(map[s], map[s + 1], map[s + 2]);
}

} // namespace

Eigen::Vector3f sampleVectorMapBilinear(float u, float v, const std::vector<float>& map, int resolution)
{
    const long long res = resolution;
    // The range 0 to 1 spans the first to the last texel: with res = 5, u = 0.6 gives fx = 2.4, so
    // columns 2 and 3 are blended 0.6 to 0.4.
    const float fx = u * static_cast<float>(res - 1);
    const float fy = v * static_cast<float>(res - 1);
    // Far outside the map (or not a number): nothing to blend, and no integer overflow below.
    if (!(std::abs(fx) < 1e18f && std::abs(fy) < 1e18f)) return Eigen::Vector3f::Zero();
    const long long x0 = static_cast<long long>(std::floor(fx)), y0 = static_cast<long long>(std::floor(fy));
    // At u = 1, x0 is already the last column; x1 stays there and tx is 0.
    const long long x1 = std::min(x0 + 1, res - 1), y1 = std::min(y0 + 1, res - 1);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const Eigen::Vector3f top = (1.0f - tx) * texel(map, res, x0, y0) + tx * texel(map, res, x1, y0);
    const Eigen::Vector3f bottom = (1.0f - tx) * texel(map, res, x0, y1) + tx * texel(map, res, x1, y1);
    return (1.0f - ty) * top + ty * bottom;
}

void VectorBrush::initStroke(Mesh* mesh, const SculptData& data)
{
    m_mesh = mesh;
    m_startPoints = mesh ? mesh->activePoints() : std::vector<float>();
    m_startCenter = data.center;
    // Indices from an earlier stroke must not be used to restore points from the new copy.
    m_lastIndices.clear();
}

void VectorBrush::stroke(const SculptData& data)
{
    if (!m_mesh) return;
    const long long res = m_mapResolution;
    // The product is formed in 64 bits, and a map of any other length ends the stamp before a
    // point is touched.
    if (res <= 0 || static_cast<unsigned long long>(m_vectorMap.size()) != static_cast<unsigned long long>(res * res * 3))
    {
        MGlobal::displayInfo("empty vector map");
        return;
    }
    const Eigen::Matrix4f& F = data.brushFrame;
    const Eigen::Matrix4f Finv = F.inverse();
    // The axes keep their lengths, so a larger frame also gives larger displacements.
    const Eigen::Vector3f X = F.col(0).head<3>(), Y = F.col(1).head<3>(), Z = F.col(2).head<3>();

    std::vector<float>& points = m_mesh->activePoints();
    // The smaller count keeps each row index valid in both the current points and the copy.
    const Eigen::Index count = static_cast<Eigen::Index>(std::min(points.size(), m_startPoints.size()) / 3);
    if (count == 0) return;
    auto P = EigenUtils::asEigen(points);
    const auto S = EigenUtils::asEigenConst(m_startPoints);

    // Each stamp starts again from the press: put back what the previous one moved.
    for (const std::int32_t i : m_lastIndices)
        if (i >= 0 && i < count) P.row(i) = S.row(i);

    // The sphere stays at the press centre while its radius follows the length of the frame's Y
    // axis. If the stamp ends early below, the old index list remains, and restoring it once more
    // is harmless.
    const float radius = Y.norm();
    if (!std::isfinite(radius) || !m_startCenter.allFinite()) return;
    const std::vector<unsigned int> found = m_mesh->verticesInSphereLocal(m_startCenter, radius);
    if (found.empty()) return;
    m_lastIndices.assign(found.begin(), found.end());
    MGlobal::displayInfo(MString("VECTOR SCULPTING ") + static_cast<double>(found.size()));

    for (const std::int32_t i : m_lastIndices)
    {
        if (i < 0 || i >= count) continue;
        const Eigen::Vector3f s = S.row(i).transpose();
        // In frame coordinates the map covers -1 to 1 in x and y: -1 reads at 0, the frame's
        // origin at 0.5.
        const Eigen::Vector3f l = (Finv * s.homogeneous()).head<3>();
        float u = 0.5f * l.x() + 0.5f;
        float v = 0.5f * l.y() + 0.5f;
        // Checked before the clamp, which would turn an infinity into a valid edge coordinate.
        // Finite values outside the square, such as 1.15, do read the edge.
        if (!std::isfinite(u) || !std::isfinite(v)) continue;
        u = std::clamp(u, 0.0f, 1.0f);
        v = std::clamp(v, 0.0f, 1.0f);
        Eigen::Vector3f D = sampleVectorMapBilinear(u, v, m_vectorMap, m_mapResolution);
        // Ctrl reverses only the part along the frame's Z axis; the sideways parts stay.
        if (data.invert) D.z() = -D.z();
        // With D = (0, 0, 0.5) and a Z axis of length 2, a free vertex moves 1 unit, a half-frozen
        // one 0.5.
        const Eigen::Vector3f moved = s + freezeWeight(m_mesh->m_freezeWeights, i) * (D.x() * X + D.y() * Y + D.z() * Z);
        if (moved.allFinite()) P.row(i) = moved.transpose();  // a bad texel keeps the vertex where it is
    }
}

} // namespace tovrik
