#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "BrushFixtures.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "HostTesting.h"

using namespace tovrik;
using brushfix::point;
using brushfix::stamp;
using brushfix::vid;

namespace {

using VectorBrushTest = brushfix::BrushTest;

// Texel (x, y) holds f(x, y).
template <class F>
std::vector<float> makeMap(int res, F f)
{
    std::vector<float> map(3 * size_t(res) * size_t(res));
    for (int y = 0; y < res; ++y)
        for (int x = 0; x < res; ++x)
        {
            const Eigen::Vector3f t = f(x, y);
            for (int c = 0; c < 3; ++c) map[3 * (size_t(y) * res + x) + c] = t[c];
        }
    return map;
}

// The stamp frame of a drag of length L from the press point c on a +z surface: X along +x,
// Y along +y, Z along +z, each as long as the drag.
Eigen::Matrix4f frame(const Eigen::Vector3f& c, float L)
{
    Eigen::Matrix4f F = Eigen::Matrix4f::Identity();
    F.topLeftCorner<3, 3>() *= L;
    F.col(3).head<3>() = c;
    return F;
}

// A map displacing by (0.1, -0.2, u) stamp units: linear, so bilinear sampling reproduces it.
void loadLinearMap(int res)
{
    VectorBrush::m_mapResolution = res;
    VectorBrush::m_vectorMap = makeMap(res, [res](int x, int) { return Eigen::Vector3f(0.1f, -0.2f, float(x) / (res - 1)); });
}

} // namespace

TEST_F(VectorBrushTest, BilinearSamplingAtTheCornerTheMiddleAndOutside)
{
    const std::vector<float> map = makeMap(1024, [](int x, int y) { return Eigen::Vector3f(float(x), float(y), 7.0f); });
    EXPECT_EQ(sampleVectorMapBilinear(1.0f, 1.0f, map, 1024), Eigen::Vector3f(1023, 1023, 7));
    EXPECT_EQ(sampleVectorMapBilinear(0.0f, 0.0f, map, 1024), Eigen::Vector3f(0, 0, 7));
    const Eigen::Vector3f mid = sampleVectorMapBilinear(0.5f, 0.25f, map, 1024);
    EXPECT_FLOAT_EQ(mid.x(), 511.5f); // columns 511 and 512 equally
    EXPECT_NEAR(mid.y(), 255.75f, 1e-3f);

    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float u, v; } outside[] = {{-1.0f, 0.5f}, {0.5f, -3.0f}, {3.0f, 0.5f}, {0.5f, 5.0f},
                                              {inf, 0.5f}, {nan, 0.5f}, {1e30f, 1e30f}};
    for (const auto& o : outside)
        EXPECT_EQ(sampleVectorMapBilinear(o.u, o.v, map, 1024), Eigen::Vector3f::Zero()) << o.u << ", " << o.v;
    EXPECT_EQ(sampleVectorMapBilinear(0.5f, 0.5f, {}, 1024), Eigen::Vector3f::Zero());
    EXPECT_EQ(sampleVectorMapBilinear(0.5f, 0.5f, map, 0), Eigen::Vector3f::Zero());
}

TEST_F(VectorBrushTest, ATexelBeyondARowDoesNotWrapIntoTheNext)
{
    // 4 x 4 map, every texel set: a column index just past the row (or just before it) would, as a
    // flat offset, land on the neighbouring row's first (or the previous row's last) texel.
    const std::vector<float> map = makeMap(4, [](int x, int y) { return Eigen::Vector3f(float(1 + x + 4 * y), 0, 0); });
    EXPECT_NEAR(sampleVectorMapBilinear(4.0f / 3.0f, 0.0f, map, 4).x(), 0.0f, 1e-5f);
    EXPECT_NEAR(sampleVectorMapBilinear(-1.0f / 3.0f, 1.0f / 3.0f, map, 4).x(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(sampleVectorMapBilinear(1.0f, 1.0f / 3.0f, map, 4).x(), 8.0f);
}

TEST_F(VectorBrushTest, WithoutAUsableMapEveryStampSaysSoAndChangesNothing)
{
    const struct { int res; size_t size; } cases[] = {{0, 0}, {4, 0}, {4, 3 * 15}, {0, 12}};
    for (const auto& c : cases)
    {
        hosttest::clearRecords();
        VectorBrush::m_mapResolution = c.res;
        VectorBrush::m_vectorMap.assign(c.size, 1.0f);
        auto mesh = brushfix::grid(4);
        const std::vector<float> before = mesh->activePoints();
        VectorBrush brush;
        SculptData s = stamp(Eigen::Vector3f(2, 2, 0), 1.0f);
        brush.initStroke(mesh.get(), s);
        s.brushFrame = frame(Eigen::Vector3f(2, 2, 0), 1.5f);
        brush.stroke(s);
        brush.stroke(s);
        EXPECT_EQ(hosttest::infos(), std::vector<std::string>(2, "empty vector map"));
        EXPECT_EQ(mesh->activePoints(), before);
    }
}

TEST_F(VectorBrushTest, AStampOnAPlaneReproducesTheMap)
{
    loadLinearMap(64);
    auto mesh = brushfix::grid(6);
    const std::int32_t held = vid(6, 4, 4);
    mesh->m_freezeWeights[held] = 0.5f;
    const std::vector<float> before = mesh->activePoints();
    const Eigen::Vector3f c(3, 3, 0);
    const float L = 1.5f;

    for (const bool invert : {false, true})
    {
        hosttest::clearRecords();
        VectorBrush brush;
        SculptData s = stamp(c, 1.0f, 0.3f, invert); // neither intensity nor radius applies
        brush.initStroke(mesh.get(), s);
        s.brushFrame = frame(c, L);
        brush.stroke(s);
        brush.applyStrokeDeltas();
        EXPECT_TRUE(brush.m_indices.empty());
        EXPECT_EQ(hosttest::infos(), std::vector<std::string>({"VECTOR SCULPTING 9"}));

        for (std::int32_t v = 0; v < 49; ++v)
        {
            const Eigen::Vector3f start(before[3 * v], before[3 * v + 1], before[3 * v + 2]);
            Eigen::Vector3f expected = start;
            if ((start - c).norm() <= L)
            {
                const float u = 0.5f * (start.x() - c.x()) / L + 0.5f;
                const Eigen::Vector3f D(0.1f, -0.2f, invert ? -u : u);
                expected += (v == held ? 0.5f : 1.0f) * L * D;
            }
            const Eigen::Vector3f got = point(*mesh, v);
            EXPECT_NEAR((got - expected).norm(), 0.0f, 1e-5f) << "vertex " << v << (invert ? " inverted" : "");
        }
        mesh->m_pointsA = before;
        mesh->m_pointsB = before;
    }
}

TEST_F(VectorBrushTest, DraggingRestampsFromThePressAndRestoresWhatLeavesTheStamp)
{
    loadLinearMap(64);
    auto mesh = brushfix::grid(6);
    const std::vector<float> before = mesh->activePoints();
    const Eigen::Vector3f c(3, 3, 0);
    VectorBrush brush;
    SculptData s = stamp(c, 1.0f);
    brush.initStroke(mesh.get(), s);

    s.brushFrame = frame(c, 2.2f);
    brush.stroke(s);
    const std::int32_t far = vid(6, 5, 3); // 2 from the press point
    EXPECT_NE(point(*mesh, far), Eigen::Vector3f(5, 3, 0));
    s.brushFrame = frame(c, 2.2f);
    brush.stroke(s);
    const std::vector<float> once = mesh->activePoints();

    s.brushFrame = frame(c, 1.2f); // dragged back: the stamp shrinks
    brush.stroke(s);
    EXPECT_EQ(point(*mesh, far), Eigen::Vector3f(5, 3, 0));
    EXPECT_EQ(brush.m_lastIndices.size(), 5u);
    const float u = 0.5f * 1.0f / 1.2f + 0.5f;
    EXPECT_NEAR((point(*mesh, vid(6, 4, 3)) - Eigen::Vector3f(4 + 0.12f, 3 - 0.24f, 1.2f * u)).norm(), 0.0f, 1e-5f);

    s.brushFrame = frame(c, 2.2f); // and out again: the same as the first time, not added to it
    brush.stroke(s);
    EXPECT_EQ(mesh->activePoints(), once);

    // A frame that cannot be inverted maps nothing: stamped vertices stay at their press positions.
    s.brushFrame = frame(c, 2.2f);
    s.brushFrame.col(0).setZero();
    brush.stroke(s);
    EXPECT_EQ(mesh->activePoints(), before);
}
