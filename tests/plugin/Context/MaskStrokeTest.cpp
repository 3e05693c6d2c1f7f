// Mask strokes through the sculpt tool on a finer grid: the painted mask shows in the view where
// it is painted and nowhere else, and undo and redo take the mask back and forth.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Mesh/Mesh.h"
#include "SculptRig.h"
#include "render/FrameDriver.h"
#include "render/Rasterizer.h"

using namespace ctxtest;
namespace hr = hostimpl::render;

namespace {

class MaskStrokeTest : public SculptRig
{
protected:
    // 17 x 17 vertices a quarter unit apart over 4 units: a stroke paints a patch of the grid.
    void SetUp() override
    {
        buildRig(16, 4.0);
        tovrik::Tool::m_radius2d = 40;
        ASSERT_TRUE(activate());
        ASSERT_TRUE(edit("-b mask"));
    }

    tovrik::Mesh& level() const { return *multiMesh()->getCurrentLevel(); }

    // A stroke across the middle of the grid, from x = -1 to x = 1.
    MStatus paint(int modifiers = kNone)
    {
        return stroke(pixelOf(-1, 0, 0), pixelOf(1, 0, 0), 8, modifiers);
    }
};

} // namespace

// The overlay draws the level's vertex colours: a stroke changes the picture over the faces
// around the vertices it painted, and not a pixel elsewhere.
TEST_F(MaskStrokeTest, PaintedMaskShowsWhereItIsPaintedAndOnlyThere)
{
    const hr::Image before = hr::renderView(hr::DisplayMode::Shaded);
    ASSERT_TRUE(paint());
    const hr::Image after = hr::renderView(hr::DisplayMode::Shaded);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    if (const char* dir = std::getenv("TOVRIK_RENDER_DIR"))
    {
        hr::writePng(std::string(dir) + "/mask_before.png", before, nullptr);
        hr::writePng(std::string(dir) + "/mask_after.png", after, nullptr);
    }

    // Image pixels of the painted vertices; a quarter-unit cell spans this many pixels.
    const tovrik::Mesh& l = level();
    std::vector<MPoint> painted;
    for (size_t v = 0; v < l.m_freezeWeights.size(); ++v)
    {
        if (l.m_vertexColors[4 * v + 2] <= 0.0f) continue;
        const std::vector<float>& p = l.activePoints();
        const MPoint px = pixelOf(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
        painted.push_back(MPoint(px.x, after.height - 1 - px.y));
    }
    ASSERT_GT(painted.size(), 10u);
    ASSERT_LT(painted.size(), l.m_freezeWeights.size() / 2);
    const double cell = pixelOf(0.25, 0, 0).x - pixelOf(0, 0, 0).x;
    ASSERT_GT(cell, 4.0);

    auto changedAt = [&](int x, int y) {
        const float* a = after.pixel(x, y);
        const float* b = before.pixel(x, y);
        return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) > 1e-4f;
    };
    // Every changed pixel lies on a face of a painted vertex: within a cell's diagonal of it.
    int changed = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
        {
            if (!changedAt(x, y)) continue;
            ++changed;
            bool near = false;
            for (const MPoint& q : painted)
                near = near || std::hypot(x - q.x, y - q.y) <= cell * std::sqrt(2.0) + 1.0;
            EXPECT_TRUE(near) << "pixel " << x << ", " << y << " changed away from the mask";
            if (!near) return;
        }
    // And the mask shows: beside each clearly painted vertex (off the wireframe through it) the
    // picture is bluer than before.
    int shown = 0;
    for (size_t v = 0; v < l.m_freezeWeights.size(); ++v)
    {
        if (l.m_vertexColors[4 * v + 2] < 0.2f) continue;
        const std::vector<float>& p = l.activePoints();
        const MPoint px = pixelOf(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
        const int x = int(px.x) + 2, y = after.height - 1 - int(px.y) + 2;
        EXPECT_TRUE(changedAt(x, y)) << "vertex " << v;
        const float* a = after.pixel(x, y);
        const float* b = before.pixel(x, y);
        EXPECT_GT(a[2] - a[0], b[2] - b[0]) << "vertex " << v;
        ++shown;
    }
    EXPECT_GT(shown, 3);
    EXPECT_GT(changed, 100);
}

// Undo of a mask stroke takes back its colours and freeze weights, and the picture with them;
// redo paints them again. Two strokes that overlap go back one at a time.
TEST_F(MaskStrokeTest, UndoAndRedoTakeTheMaskBackAndForth)
{
    struct Mask
    {
        Points colors, freeze;
        bool operator==(const Mask& o) const { return colors == o.colors && freeze == o.freeze; }
    };
    auto mask = [this] { return Mask{level().m_vertexColors, level().m_freezeWeights}; };
    const Mask bare = mask();
    const hr::Image bareView = hr::renderView(hr::DisplayMode::Shaded);

    ASSERT_TRUE(paint());
    const Mask first = mask();
    const hr::Image firstView = hr::renderView(hr::DisplayMode::Shaded);
    ASSERT_FALSE(first == bare);
    // Across the first, downward from z = -1 to z = 1.
    ASSERT_TRUE(stroke(pixelOf(0, 0, -1), pixelOf(0, 0, 1)));
    const Mask second = mask();
    ASSERT_FALSE(second == first);
    EXPECT_EQ(hosttest::journal("toolCommand tovrikCtxToolCmd").size(), 2u);

    ASSERT_TRUE(mel("undo"));
    EXPECT_TRUE(mask() == first);
    EXPECT_TRUE(hr::renderView(hr::DisplayMode::Shaded).rgb == firstView.rgb);
    ASSERT_TRUE(mel("undo"));
    EXPECT_TRUE(mask() == bare);
    EXPECT_TRUE(hr::renderView(hr::DisplayMode::Shaded).rgb == bareView.rgb);
    EXPECT_EQ(offsets(), m_base);

    ASSERT_TRUE(mel("redo"));
    EXPECT_TRUE(mask() == first);
    ASSERT_TRUE(mel("redo"));
    EXPECT_TRUE(mask() == second);

    // Once sculpting ends the sculpt shape and its mask are gone: undo leaves the layer as it is.
    ASSERT_TRUE(leave());
    ASSERT_TRUE(mel("undo"));
    EXPECT_EQ(offsets(), m_base);
}
