/*
 * Pins down what a tool inherits when it overrides only press and drag. A minimal tool counts its
 * own calls, and a draw recorder stands behind the inherited release, pointer-move and feedback
 * handlers, so a default that forwarded to press or drag, or drew something, would show. The brush
 * settings are static and shared by all tools in the process, so both tests depend on nothing
 * having written them earlier.
 */
#include <gtest/gtest.h>

#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MUIDrawManager.h>

#include "Context/Tools/Tool.h"
#include "HostTesting.h"

namespace {

// A tool that defines only what every tool must.
class PressDragTool : public tovrik::Tool
{
public:
    MStatus doPress(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        ++presses;
        return MS::kSuccess;
    }
    MStatus doDrag(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        ++drags;
        return MS::kSuccess;
    }
    int presses = 0;
    int drags = 0;
};

// The brush settings as the library starts; no test of this binary writes them.
TEST(ToolTest, BrushSettingsAtLoad)
{
    EXPECT_EQ(tovrik::Tool::m_radius2d, 50);
    EXPECT_EQ(tovrik::Tool::m_intensity, 1.0f);
    EXPECT_EQ(tovrik::Tool::m_radius3d, 0.0f);
    EXPECT_FALSE(tovrik::Tool::m_symmetry);
}

class ToolDefaultsTest : public hosttest::HostTest
{
};

TEST_F(ToolDefaultsTest, ReleasePointerMoveAndFeedbackDefaultToSuccessAndChangeNothing)
{
    PressDragTool tool;
    MEvent event = hosttest::makeEvent(400, 300);
    hosttest::UiDrawRecorder recorder;
    EXPECT_TRUE(tool.doRelease(event, recorder.drawManager(), recorder.frameContext()));
    EXPECT_TRUE(tool.doPtrMoved(event, recorder.drawManager(), recorder.frameContext()));
    EXPECT_TRUE(tool.drawFeedback(recorder.drawManager(), recorder.frameContext()));
    EXPECT_EQ(tool.presses, 0);
    EXPECT_EQ(tool.drags, 0);
    // Raw draw calls and finished items are checked separately, so a default that made calls
    // without completing an item is caught too.
    EXPECT_TRUE(recorder.frame().calls.empty());
    EXPECT_TRUE(recorder.frame().items.empty());
    EXPECT_EQ(tovrik::Tool::m_radius2d, 50);
    EXPECT_EQ(tovrik::Tool::m_intensity, 1.0f);
}

} // namespace
