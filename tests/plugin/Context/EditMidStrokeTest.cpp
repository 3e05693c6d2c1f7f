// Context edits made while a stroke is held (a hotkey or a script during the drag): the stroke
// goes on with the brush and the level of its press, and its release records all of it. A new
// brush name takes effect at the next press; a level operation is refused until the release.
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
    size_t journalled() const { return hosttest::journal("toolCommand tovrikCtxToolCmd").size(); }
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

} // namespace
