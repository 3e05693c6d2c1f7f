#pragma once
// Small sculpt levels for the brush tests: unit-spaced grids in the z = 0 plane with their ray
// index built, and a stamp record centred on a point.
#include <cmath>
#include <memory>

#include "../Mesh/LevelFixtures.h"
#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "HostTesting.h"
#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

namespace brushfix {

// A fresh host per test, and the brushes' process-wide data (reference points, vector map) empty
// again after it.
class BrushTest : public hosttest::HostTest
{
protected:
    void TearDown() override
    {
        tovrik::Brush::sReferencePointsArray.clear();
        tovrik::VectorBrush::m_vectorMap.clear();
        tovrik::VectorBrush::m_mapResolution = 0;
        hosttest::HostTest::TearDown();
    }
};

// n x n unit quads: vertex (x, y) has index y * (n + 1) + x and sits at (x, y, 0); normals +z.
inline std::shared_ptr<tovrik::Mesh> grid(unsigned n)
{
    auto mesh = levelfix::makeLevel(polyfix::grid(n, n, float(n)));
    mesh->rebuildAccel();
    return mesh;
}

inline std::int32_t vid(unsigned n, unsigned x, unsigned y) { return static_cast<std::int32_t>(y * (n + 1) + x); }

inline Eigen::Vector3f point(const tovrik::Mesh& m, std::int32_t v)
{
    return tovrik::EigenUtils::asEigenConst(m.activePoints()).row(v).transpose();
}

inline void setPoint(tovrik::Mesh& m, std::int32_t v, const Eigen::Vector3f& p)
{
    tovrik::EigenUtils::asEigen(m.activePoints()).row(v) = p.transpose();
}

// A gently waved grid of 8 x 8 quads, so that every brush has detail to change against its
// smoothed neighbours.
inline std::shared_ptr<tovrik::Mesh> wavedGrid()
{
    auto mesh = grid(8);
    for (std::int32_t v = 0; v < 81; ++v)
    {
        Eigen::Vector3f p = point(*mesh, v);
        p.z() = 0.3f * std::sin(1.3f * p.x()) * std::cos(0.9f * p.y());
        setPoint(*mesh, v, p);
    }
    mesh->m_pointsB = mesh->m_pointsA;
    mesh->computeNormals();
    mesh->rebuildAccel();
    return mesh;
}

inline tovrik::SculptData stamp(const Eigen::Vector3f& center, float radius, float intensity = 1.0f,
                                bool invert = false)
{
    tovrik::SculptData d;
    d.center = center;
    d.normal = Eigen::Vector3f(0.0f, 0.0f, 1.0f);
    d.rayOrigin = center + Eigen::Vector3f(0.0f, 0.0f, 10.0f);
    d.rayDirection = Eigen::Vector3f(0.0f, 0.0f, -1.0f);
    d.radius = radius;
    d.radius2d = 50;
    d.intensity = intensity;
    d.invert = invert;
    return d;
}

// Displacement of every vertex between two point arrays.
inline std::vector<Eigen::Vector3f> moved(const std::vector<float>& before, const std::vector<float>& after)
{
    std::vector<Eigen::Vector3f> out(before.size() / 3);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Eigen::Vector3f(after[3 * i] - before[3 * i], after[3 * i + 1] - before[3 * i + 1],
                                 after[3 * i + 2] - before[3 * i + 2]);
    return out;
}

} // namespace brushfix
