// A seeded random session on a small rig: presses with every button and modifier, drags,
// releases, pointer moves, context edits (with -operation up and down), undo and redo, leaving
// and re-entering the tool. It must neither crash nor hang, and undoing every stroke must give
// the layer back as it was before the first one.
#include <random>

#include "SculptRig.h"

using namespace ctxtest;

namespace {

// The journal holds one entry per tool command, so the growth of this count across an event tells
// how many strokes the event committed. The rig is a grid of 9 x 9 vertices with spacing 1.
class RandomSessionTest : public SculptRig
{
protected:
    void SetUp() override { buildRig(8, 8.0); }
    size_t journalled() const { return hosttest::journal("toolCommand tovrikCtxToolCmd").size(); }
};

TEST_F(RandomSessionTest, SessionNeverBreaksAndUndoingEveryStrokeRestoresTheLayer)
{
    // Starting tweaks that are not zero make the final comparison meaningful: undo must bring
    // these values back, not just clear the array. Vertex 40 = 4 * 9 + 4 is the middle of the grid
    // and 41 is its neighbour.
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[40] 0 0.2 0"));
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[41] 0.1 0 0"));
    const Points offsetsBefore = offsets();
    const auto tweaksBefore = tweaks();
    ASSERT_TRUE(activate());

    // The fixed seed repeats the same session on each run of a given build, so a failing event
    // number can be found again.
    std::mt19937 rng(12);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The list holds an empty name and one that differs only in case; the edit's result is
    // ignored, so a refusal is fine. Its length must match the pick(12) below.
    const char* brushes[] = {"clay", "crease", "erase", "inflate", "mask", "move", "smooth",
                             "clone", "wrinkle", "vector", "", "Clay"};
    const int buttons[] = {kLeft, kLeft, kLeft, kMiddle, kRight};
    const int modifiers[] = {kNone, kShift, kCtrl, kCtrlShift};
    // Pointer positions over the grid and a little beyond it.
    const MPoint a = pixelOf(-5, 0, 5), b = pixelOf(5, 0, -5);
    // Sorted because a pixel axis may run against the world axis; the + 1 below makes both ends
    // reachable.
    const int x0 = int(std::min(a.x, b.x)), x1 = int(std::max(a.x, b.x));
    const int y0 = int(std::min(a.y, b.y)), y1 = int(std::max(a.y, b.y));
    auto x = [&] { return short(x0 + pick(x1 - x0 + 1)); };
    auto y = [&] { return short(y0 + pick(y1 - y0 + 1)); };

    bool active = true, down = false;
    int button = kLeft, mods = kNone;
    // applied counts strokes that undo can still take back, redoable those that redo can bring
    // back, and strokes all that were committed in the loop.
    size_t applied = 0, redoable = 0, strokes = 0;
    for (int event = 0; event < 1500; ++event)
    {
        SCOPED_TRACE(event);
        const size_t before = journalled();
        if (down)
        {
            const int kind = pick(10);
            // Eight in ten events of a held press are drags. One drag in three draws its modifiers
            // anew, so keys also change in mid-stroke.
            if (kind < 8)
                drag(x(), y(), button, pick(3) ? mods : modifiers[pick(4)]);
            else
            {
                release(x(), y(), button, mods);
                down = false;
            }
        }
        else
        {
            switch (pick(16))
            {
            // Eight of the sixteen values press, so about half of the events with no button held
            // start a press.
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
                press(x(), y(), button, mods);
                // A right press is not tracked as held, so no drags or release follow it.
                down = button != kRight;
                break;
            case 4: move(x(), y()); break;
            case 5: edit(std::string("-b \"") + brushes[pick(12)] + "\""); break;
            case 6: edit(pick(2) ? "-s 1" : "-s 0"); break;
            case 7: edit(pick(2) ? "-o up" : "-o down"); break;
            case 8:
                // Undo is sent only while a stroke is there to take back, and the counters move
                // only if it succeeds.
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
            case 10:
                if (active)
                    ASSERT_TRUE(leave());
                else
                    ASSERT_TRUE(activate());
                active = !active;
                break;
            default: edit("-b clay"); break;
            }
        }
        const size_t made = journalled() - before;
        if (made)
        {
            applied += made;
            strokes += made;
            // A new command empties the host's redo queue.
            redoable = 0;
        }
    }
    // A press still held when the loop ends is released here, which may commit one more stroke.
    // With 200 strokes counted and 201 in the journal, the next line adds that one to applied.
    if (down) release(x(), y(), button, mods);
    applied += journalled() - strokes;
    if (active) ASSERT_TRUE(leave());
    // Guards against a session that passes because hardly anything was drawn.
    EXPECT_GT(strokes, 10u);
    EXPECT_GT(applied, 0u);

    for (size_t i = 0; i < applied; ++i) ASSERT_TRUE(mel("undo"));
    const auto tweaksAfter = tweaks();
    ASSERT_EQ(tweaksAfter.size(), tweaksBefore.size());
    for (size_t i = 0; i < tweaksAfter.size(); ++i)
    {
        EXPECT_EQ(tweaksAfter[i].index, tweaksBefore[i].index);
        // Tweaks are compared exactly, whereas the offsets below get a tolerance.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(tweaksAfter[i].value[c], tweaksBefore[i].value[c]);
    }
    // The stroke command adds and subtracts its deltas in single precision.
    EXPECT_LT(maxAbsDifference(offsets(), offsetsBefore), 1e-5f);
}

} // namespace
