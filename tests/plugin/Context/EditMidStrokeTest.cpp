// Context edits made while a stroke is held (a hotkey or a script during the drag): the stroke
// goes on with the brush and the level of its press, and its release records all of it. A new
// brush name takes effect at the next press; a level operation is refused until the release.
// An undo or redo of a stroke ends the held stroke instead: its release would record the undone
// stroke's change as its own.
#include <string>

#include "Mesh/Mesh.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class EditMidStrokeTest : public SculptRig
{
protected:
    void SetUp() override { buildRig(16, 4.0); }

    // A left stroke across the grid in three long drags (several stamps each), with `flags`
    // edited on the context after the first drag when given.
    void strokeWithEdit(const std::string& flags)
    {
        const MPoint from = pixelOf(-1.5, 0, 0.2), to = pixelOf(1.5, 0, -0.2);
        ASSERT_TRUE(press(short(from.x), short(from.y)));
        for (int i = 1; i <= 3; ++i)
        {
            const double t = i / 3.0;
            ASSERT_TRUE(drag(short(from.x + t * (to.x - from.x)), short(from.y + t * (to.y - from.y))));
            if (i == 1 && !flags.empty()) ASSERT_TRUE(edit(flags));
        }
        ASSERT_TRUE(release(short(to.x), short(to.y)));
    }
};

TEST_F(EditMidStrokeTest, StrokeKeepsTheBrushAndLevelOfItsPress)
{
    struct Case
    {
        const char* brush;
        bool coarser;  // pressed on a level made by "-o down"
        bool symmetry;
        const char* edit;
    };
    const Case cases[] = {
        {"clay", false, false, "-b vector"}, {"crease", false, true, "-b move"}, {"move", false, false, "-b clay"},
        {"clay", false, false, "-o down"},   {"inflate", false, true, "-o down"}, {"clay", true, false, "-o up"},
        {"mask", false, false, "-o down"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.brush) + (k.coarser ? " coarser " : " ") + k.edit);
        ASSERT_TRUE(activate());
        if (k.coarser) ASSERT_TRUE(edit("-o down"));
        ASSERT_TRUE(edit(std::string("-s ") + (k.symmetry ? "1" : "0")));
        ASSERT_TRUE(edit(std::string("-b ") + k.brush));
        const auto levels = multiMesh();
        ASSERT_TRUE(levels);
        const size_t level = levels->m_currentLevel;

        // The stroke as made without the edit, then undone.
        const auto colorsAtStart = levels->getCurrentLevel()->m_vertexColors;
        strokeWithEdit("");
        const Points plain = offsets();
        const auto plainColors = levels->getCurrentLevel()->m_vertexColors;
        ASSERT_TRUE(offsets() != m_base || plainColors != colorsAtStart);
        ASSERT_TRUE(mel("undo"));
        // The stroke command adds and subtracts its deltas in single precision.
        ASSERT_LT(maxAbsDifference(offsets(), m_base), 1e-5f);

        const size_t before = journalled();
        strokeWithEdit(k.edit);
        EXPECT_EQ(journalled(), before + 1);
        EXPECT_EQ(levels->m_currentLevel, level);
        EXPECT_LT(maxAbsDifference(offsets(), plain), 1e-5f);
        EXPECT_EQ(levels->getCurrentLevel()->m_vertexColors, plainColors);
        ASSERT_TRUE(mel("undo"));
        EXPECT_LT(maxAbsDifference(offsets(), m_base), 1e-5f);

        // Between strokes the edit acts at once again.
        ASSERT_TRUE(edit(k.edit));
        ASSERT_TRUE(leave());
    }
}

// A first stroke A, then a second stroke held while A is undone (or, after an undo of A, redone):
// the held stroke ends there, its drags and release record nothing, and the undo queue stays
// that of A alone.
TEST_F(EditMidStrokeTest, UndoOrRedoEndsTheHeldStroke)
{
    const MPoint a0 = pixelOf(-1.5, 0, 0.2), a1 = pixelOf(1.5, 0, -0.2);
    const MPoint b0 = pixelOf(0.3, 0, -1.5), b1 = pixelOf(-0.3, 0, 1.5);
    for (const char* brush : {"clay", "erase", "move", "vector", "mask"})
        for (const bool redo : {false, true})
        {
            SCOPED_TRACE(std::string(brush) + (redo ? " redo" : " undo"));
            ASSERT_TRUE(activate());
            ASSERT_TRUE(edit("-b clay"));
            const Points level0 = multiMesh()->getCurrentLevel()->activePoints();
            ASSERT_TRUE(stroke(a0, a1, 6));
            const Points afterA = offsets();
            ASSERT_NE(afterA, m_base);
            if (redo) ASSERT_TRUE(mel("undo"));

            ASSERT_TRUE(edit(std::string("-b ") + brush));
            const size_t before = journalled();
            ASSERT_TRUE(press(short(b0.x), short(b0.y)));
            ASSERT_TRUE(drag(short(0.5 * (b0.x + b1.x)), short(0.5 * (b0.y + b1.y))));
            ASSERT_TRUE(mel(redo ? "redo" : "undo"));
            const Points expected = redo ? afterA : m_base;
            EXPECT_LT(maxAbsDifference(offsets(), expected), 1e-5f);
            ASSERT_TRUE(drag(short(b1.x), short(b1.y)));
            ASSERT_TRUE(release(short(b1.x), short(b1.y)));
            EXPECT_EQ(journalled(), before);
            EXPECT_LT(maxAbsDifference(offsets(), expected), 1e-5f);
            // The sculpt level shows the layer, not what the ended stroke had sculpted.
            if (!redo)
            {
                evaluate();
                EXPECT_LT(maxAbsDifference(multiMesh()->getCurrentLevel()->activePoints(), level0), 1e-5f);
            }

            // The queue is A's: redo and undo move between A and the layer before it.
            if (!redo)
            {
                ASSERT_TRUE(mel("redo"));
                EXPECT_LT(maxAbsDifference(offsets(), afterA), 1e-5f);
            }
            ASSERT_TRUE(mel("undo"));
            EXPECT_LT(maxAbsDifference(offsets(), m_base), 1e-5f);
            ASSERT_TRUE(leave());
        }
}

} // namespace
