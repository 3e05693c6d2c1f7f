// A seeded random session on a small rig: presses with every button and modifier, drags,
// releases, pointer moves, context edits (with -operation up and down), undo and redo, leaving
// and re-entering the tool, also in the middle of a stroke, and unloading and loading the
// plug-in (as Maya allows it: the tool left and the rig deleted first, then built again). It
// must neither crash nor hang, every layer value must stay finite, a stroke whose tool was left
// must change nothing after that, and undoing every stroke must give the layer back as it was
// before the first one.
#include <cmath>
#include <random>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class RandomSessionTest : public SculptRig
{
protected:
    void SetUp() override
    {
        buildRig(kSegments, kSize);
        prepareRig();
    }
    void TearDown() override
    {
        clearBrushData();
        SculptRig::TearDown();
    }

    // Tweaks for the erase brush to scale, the plane as the reference of the clone and wrinkle
    // brushes and a small map for the vector brush; the layer as it stands is the session's start.
    void prepareRig()
    {
        ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[40] 0 0.2 0"));
        ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[41] 0.1 0 0"));
        ASSERT_TRUE(mel("tvSetReferenceMesh -me planeShape"));
        tovrik::VectorBrush::m_vectorMap.assign(3 * 4 * 4, 0.0f);
        for (size_t i = 0; i < tovrik::VectorBrush::m_vectorMap.size(); ++i)
            tovrik::VectorBrush::m_vectorMap[i] = 0.1f * float(i % 7) - 0.2f;
        tovrik::VectorBrush::m_mapResolution = 4;
        m_offsetsBefore = offsets();
        m_tweaksBefore = tweaks();
    }

    void expectFiniteLayer() const
    {
        for (const float v : offsets()) ASSERT_TRUE(std::isfinite(v));
    }
    // Undoes the given number of strokes: the layer must be as at the session's start.
    void undoAllAndCompare(size_t strokes)
    {
        for (size_t i = 0; i < strokes; ++i) ASSERT_TRUE(mel("undo"));
        const auto tweaksAfter = tweaks();
        ASSERT_EQ(tweaksAfter.size(), m_tweaksBefore.size());
        for (size_t i = 0; i < tweaksAfter.size(); ++i)
        {
            EXPECT_EQ(tweaksAfter[i].index, m_tweaksBefore[i].index);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(tweaksAfter[i].value[c], m_tweaksBefore[i].value[c]);
        }
        // The stroke command adds and subtracts its deltas in single precision.
        EXPECT_LT(maxAbsDifference(offsets(), m_offsetsBefore), 1e-5f);
    }

    static constexpr int kSegments = 8;
    static constexpr double kSize = 8.0;
    Points m_offsetsBefore;
    std::vector<tovrik::TweakValue> m_tweaksBefore;
};

TEST_F(RandomSessionTest, SessionNeverBreaksAndUndoingEveryStrokeRestoresTheLayer)
{
    ASSERT_TRUE(activate());

    std::mt19937 rng(12);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The move and vector brushes, which stamp off the surface too, come up twice as often.
    const char* brushes[] = {"clay", "crease", "erase",  "inflate", "mask", "move", "smooth",
                             "clone", "wrinkle", "vector", "", "Clay", "move", "vector"};
    const int brushCount = int(sizeof(brushes) / sizeof(brushes[0]));
    const int buttons[] = {kLeft, kLeft, kLeft, kMiddle, kRight};
    const int modifiers[] = {kNone, kShift, kCtrl, kCtrlShift};
    // Pointer positions over the grid and a little beyond it.
    const MPoint a = pixelOf(-5, 0, 5), b = pixelOf(5, 0, -5);
    const int x0 = int(std::min(a.x, b.x)), x1 = int(std::max(a.x, b.x));
    const int y0 = int(std::min(a.y, b.y)), y1 = int(std::max(a.y, b.y));
    auto x = [&] { return short(x0 + pick(x1 - x0 + 1)); };
    auto y = [&] { return short(y0 + pick(y1 - y0 + 1)); };

    bool active = true, down = false;
    // The press being held was cut off by leaving the tool: its drags and release must leave
    // the layer as it was.
    bool cutOff = false;
    Points atPress;
    int button = kLeft, mods = kNone;
    size_t applied = 0, redoable = 0, strokes = 0, cuts = 0, reloads = 0, undone = 0;
    // Stroke commands journalled before the current event (a reload starts a new journal).
    size_t before = 0;

    // Leaves the tool (when active) and comes back to it or not.
    auto switchTools = [&](bool comeBack) {
        if (active) ASSERT_TRUE(leave());
        active = comeBack;
        if (active) ASSERT_TRUE(activate());
    };
    // What Maya asks before an unload: the tool left and none of the plug-in's nodes in the
    // scene. The unload takes the undo queue with it, so the strokes are undone and compared
    // first; the settings and the brush data must then be those of a fresh load.
    auto reload = [&] {
        if (active) ASSERT_TRUE(leave());
        undoAllAndCompare(applied);
        if (HasFatalFailure()) return;
        undone += applied;
        applied = redoable = 0;
        reloadPlugin(kSegments, kSize);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(tovrik::Tool::m_symmetry);
        EXPECT_EQ(tovrik::Tool::m_radius2d, 50);
        EXPECT_EQ(tovrik::Tool::m_intensity, 1.0f);
        EXPECT_TRUE(tovrik::Brush::sReferencePointsArray.empty());
        EXPECT_TRUE(tovrik::VectorBrush::m_vectorMap.empty());
        prepareRig();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(edit(std::string("-b \"") + brushes[pick(brushCount)] + "\""));
        active = pick(4) != 0;
        if (active) ASSERT_TRUE(activate());
        before = journalled();
        ++reloads;
    };

    for (int event = 0; event < 2000; ++event)
    {
        SCOPED_TRACE(event);
        before = journalled();
        if (down)
        {
            const int kind = pick(50);
            if (kind < 38)
                drag(x(), y(), button, pick(3) ? mods : modifiers[pick(4)]);
            else if (kind < 46)
            {
                release(x(), y(), button, mods);
                down = false;
            }
            else
            {
                // The pointer stays down while the tool changes under it; the stroke it held
                // leaves the layer as its press found it (an unload undoes every stroke first).
                if (kind < 49)
                {
                    switchTools(pick(4) != 0);
                    if (!cutOff) EXPECT_EQ(offsets(), atPress);
                    // Back in the tool, the pointer moves on at once.
                    if (active)
                    {
                        const short dx = x(), dy = y();
                        drag(dx, dy, button, modifiers[pick(4)]);
                    }
                }
                else
                    reload();
                if (HasFatalFailure()) return;
                cutOff = true;
                atPress = offsets();
                ++cuts;
            }
        }
        else
        {
            switch (pick(17))
            {
            case 0:
            case 1:
            case 2:
            case 3:
            case 12:
            case 13:
            case 14:
            case 15:
                button = buttons[pick(5)];
                mods = modifiers[pick(4)];
                atPress = offsets();
                cutOff = false;
                press(x(), y(), button, mods);
                down = button != kRight;
                break;
            case 4: move(x(), y()); break;
            case 5: edit(std::string("-b \"") + brushes[pick(brushCount)] + "\""); break;
            case 6: edit(pick(2) ? "-s 1" : "-s 0"); break;
            case 7: edit(pick(2) ? "-o up" : "-o down"); break;
            case 8:
                if (applied > 0 && mel("undo"))
                {
                    --applied;
                    ++redoable;
                }
                break;
            case 9:
                if (redoable > 0 && mel("redo"))
                {
                    ++applied;
                    --redoable;
                }
                break;
            case 10: switchTools(!active); break;
            case 16:
                if (pick(6) == 0) reload();
                break;
            default: edit("-b clay"); break;
            }
            if (HasFatalFailure()) return;
        }
        const size_t made = journalled() - before;
        if (cutOff)
        {
            EXPECT_EQ(made, 0u);
            EXPECT_EQ(offsets(), atPress);
            cutOff = down;
        }
        if (made)
        {
            applied += made;
            strokes += made;
            redoable = 0;
            expectFiniteLayer();
        }
    }
    before = journalled();
    if (down) release(x(), y(), button, mods);
    applied += journalled() - before;
    if (active) ASSERT_TRUE(leave());
    expectFiniteLayer();
    EXPECT_GT(strokes, 10u);
    EXPECT_GT(cuts, 10u);
    EXPECT_GT(reloads, 3u);
    EXPECT_GT(undone, 10u);  // strokes compared before an unload
    undoAllAndCompare(applied);
}

} // namespace


