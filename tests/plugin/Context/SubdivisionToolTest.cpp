// The subdivision tool through the context: a bar of one cell per level, centred on the press at
// the current level, switching every sculpt mesh's level live while the pointer moves.
#include "Context/Tools/SubdivisionTool/SubdivisionTool.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class SubdivisionToolTest : public SculptRig
{
protected:
    void SetUp() override
    {
        buildRig(8, 8.0);  // 8 x 8 quads: two coarser levels can be recovered
        ASSERT_TRUE(activate());
    }
    // Null when no tool is active or the active one is of another type, so a test asserts on it
    // after the press and before it reads the cells.
    tovrik::SubdivisionTool* tool() const
    {
        return dynamic_cast<tovrik::SubdivisionTool*>(context()->getActiveTool().get());
    }
    // The first text item in draw order. A frame without text gives an empty string, which then
    // fails the comparison with a level's label.
    static std::string textOf(const hostimpl::UiFrame& frame)
    {
        for (const auto& item : frame.items)
            if (item.kind == hostimpl::UiItem::Text) return item.text;
        return std::string();
    }
};

TEST_F(SubdivisionToolTest, CellsAroundThePressSelectTheLevel)
{
    // Each step down adds a coarser level in front and makes it current, as level 0. Two downs and
    // one up therefore give three levels with the middle one current, so the press gets a
    // neighbour on both sides.
    ASSERT_TRUE(edit("-o down"));
    ASSERT_TRUE(edit("-o down"));
    ASSERT_TRUE(edit("-o up"));
    ASSERT_EQ(multiMesh()->m_levels.size(), 3u);
    ASSERT_EQ(multiMesh()->m_currentLevel, 1u);

    ASSERT_TRUE(press(500, 300, kMiddle, kCtrl));
    ASSERT_NE(tool(), nullptr);
    const auto& cells = tool()->m_cells;
    ASSERT_EQ(cells.size(), 3u);
    // The press at x = 500 is the centre of cell 1, the current level. Cells are 100 wide, so cell
    // i is centred at 500 + (i - 1) * 100.
    const double centers[] = {400, 500, 600};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(0.5 * (cells[i].minCorner.x + cells[i].maxCorner.x), centers[i]);
        EXPECT_DOUBLE_EQ(cells[i].maxCorner.x - cells[i].minCorner.x, 100.0);
        EXPECT_DOUBLE_EQ(cells[i].minCorner.y, 292.0);
        EXPECT_EQ(cells[i].isSelected, i == 1);
    }

    struct Step
    {
        short x;
        unsigned level;
        const char* text;
    };
    // The end cells reach past the bar; a pointer on a boundary between middle cells keeps the
    // previous level.
    const Step steps[] = {{120, 0, "Subdiv 1"}, {900, 2, "Subdiv 3"}, {520, 1, "Subdiv 2"}, {550, 1, "Subdiv 2"}};
    // The order matters. The bar runs from 350 to 650, so 120 and 900 lie outside it. 550 is the
    // edge shared by cells 1 and 2, and it gives level 1 only because the step at 520 left level 1
    // selected.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.x);
        ASSERT_TRUE(drag(s.x, 310));
        EXPECT_EQ(tool()->m_selectedLevel, s.level);
        EXPECT_EQ(multiMesh()->m_currentLevel, s.level);
        ASSERT_NE(lastFeedback(), nullptr);
        EXPECT_EQ(textOf(*lastFeedback()), s.text);
        EXPECT_TRUE(lastFeedback()->problems.empty());
    }
    ASSERT_TRUE(release(550, 310));
    EXPECT_EQ(multiMesh()->m_currentLevel, 1u);
}

TEST_F(SubdivisionToolTest, OneLevelHighlightsOnlyLeftOfItsRightEdge)
{
    // Ctrl+Shift with the middle button reaches the same tool as Ctrl does in the test above.
    ASSERT_TRUE(press(400, 300, kMiddle, kCtrlShift));
    ASSERT_NE(tool(), nullptr);
    ASSERT_EQ(tool()->m_cells.size(), 1u);
    ASSERT_TRUE(drag(600, 300));
    EXPECT_FALSE(tool()->m_cells[0].isSelected);
    ASSERT_TRUE(drag(500, 300));
    EXPECT_TRUE(tool()->m_cells[0].isSelected);
    EXPECT_EQ(tool()->m_selectedLevel, 0u);
    EXPECT_EQ(multiMesh()->m_currentLevel, 0u);
}

TEST_F(SubdivisionToolTest, WithoutSculptMeshesOnlyTheViewIsRefreshed)
{
    ASSERT_TRUE(leave());
    ASSERT_TRUE(edit("-d \"\""));
    ASSERT_TRUE(activate());
    // Cleared after the activation, so that the single refresh counted below can come from the
    // press and the drag alone.
    hosttest::clearRecords();
    ASSERT_TRUE(press(400, 300, kMiddle, kCtrl));
    ASSERT_NE(tool(), nullptr);
    EXPECT_TRUE(tool()->m_cells.empty());
    EXPECT_EQ(tool()->m_levelCount, 0u);
    ASSERT_TRUE(drag(450, 300));
    EXPECT_EQ(hosttest::journal("M3dView::refresh all=0 force=0").size(), 1u);
    // A frame is still recorded without cells; it just holds nothing to draw.
    ASSERT_NE(lastFeedback(), nullptr);
    EXPECT_TRUE(lastFeedback()->items.empty());
}

} // namespace
