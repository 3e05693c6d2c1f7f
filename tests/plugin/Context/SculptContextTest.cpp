// The sculpt context end to end through the host's mouse driver: activation, press dispatch,
// strokes into the selected layer, undo and leaving the tool.
#include <maya/MEvent.h>

#include <typeinfo>

#include "Context/Tools/IntensityTool.h"
#include "Context/Tools/RadiusTool.h"
#include "Context/Tools/ShowHideTool/ShowHideTool.h"
#include "Context/Tools/SubdivisionTool/SubdivisionTool.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

using SculptContextTest = SculptRig;

// The basic round trip: undo must return the layer to its base points, and redo must give the
// stroke's result again, not merely some change.
TEST_F(SculptContextTest, ClayStrokeWritesTheLayerAndUndoTakesItBack)
{
    ASSERT_TRUE(activate());
    ASSERT_NE(sculptNode(), nullptr);
    ASSERT_TRUE(edit("-b clay"));
    const MPoint a = pixelOf(-0.5, 0, 0);
    const MPoint b = pixelOf(0.5, 0, 0);
    ASSERT_TRUE(stroke(a, b));
    const Points after = offsets();
    EXPECT_GT(maxAbsDifference(after, m_base), 1e-4f);
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // entry.
    EXPECT_TRUE(hosttest::errors().empty()) << hosttest::errors().front();
    ASSERT_TRUE(mel("undo"));
    EXPECT_LT(maxAbsDifference(offsets(), m_base), 1e-6f);
    ASSERT_TRUE(mel("redo"));
    EXPECT_LT(maxAbsDifference(offsets(), after), 1e-6f);
    ASSERT_TRUE(leave());
}

} // namespace

namespace {

// Compares the dynamic type exactly, so a tool derived from T does not count as T. The null checks
// come first because typeid on a dereferenced null pointer throws.
template <typename T>
bool activeIs(const tovrik::Context* ctx)
{
    return ctx && ctx->getActiveTool() && typeid(*ctx->getActiveTool()) == typeid(T);
}

TEST_F(SculptContextTest, PressChoosesTheToolByButtonAndModifiers)
{
    ASSERT_TRUE(activate());
    const MPoint p = pixelOf(0, 0, 0);
    struct Case
    {
        int button;
        int modifiers;
        const char* tool;
    };
    // With the left button only Ctrl and Shift together leave the sculpt tool; with the middle
    // button Ctrl decides alone, whether or not Shift is held.
    const Case cases[] = {
        {kLeft, kNone, "sculpt"},      {kLeft, kShift, "sculpt"},      {kLeft, kCtrl, "sculpt"},
        {kLeft, kCtrlShift, "showHide"}, {kMiddle, kNone, "radius"},    {kMiddle, kShift, "intensity"},
        {kMiddle, kCtrl, "subdivision"}, {kMiddle, kCtrlShift, "subdivision"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.button) + " " + std::to_string(c.modifiers));
        ASSERT_TRUE(press(short(p.x), short(p.y), c.button, c.modifiers));
        const tovrik::Context* ctx = context();
        // Naming the tool found, with "none" as the last resort, lets a failure show which tool
        // was picked instead.
        const std::string tool = activeIs<tovrik::SculptTool>(ctx)        ? "sculpt"
                                 : activeIs<tovrik::ShowHideTool>(ctx)    ? "showHide"
                                 : activeIs<tovrik::RadiusTool>(ctx)      ? "radius"
                                 : activeIs<tovrik::IntensityTool>(ctx)   ? "intensity"
                                 : activeIs<tovrik::SubdivisionTool>(ctx) ? "subdivision"
                                                                          : "none";
        EXPECT_EQ(tool, c.tool);
        ASSERT_TRUE(release(short(p.x), short(p.y), c.button, c.modifiers));
        // The release must drop the tool, so the next case cannot pass on a tool left over from
        // this one.
        EXPECT_FALSE(context()->getActiveTool());
    }
}

// Maya hands a context only the left and middle buttons; any other press picks no tool, also
// after a press whose tool is still active.
TEST_F(SculptContextTest, PressOfAnotherButtonLeavesNoToolActive)
{
    ASSERT_TRUE(activate());
    // Leaves the middle button's tool active without a release, so that there is something for the
    // other press to clear.
    ASSERT_TRUE(press(400, 300, kMiddle));
    ASSERT_TRUE(context()->getActiveTool());
    hostimpl::UiFrame frame;
    auto drawManager = hostimpl::UiDrawAccess::make(&frame);
    hostimpl::UiDrawAccess::FrameContext frameContext;
    // The event is built by hand and given straight to the context, since the host would not
    // deliver a right press to it.
    MEvent other = hostimpl::EventAccess::make(400, 300, kRight, 0);
    EXPECT_TRUE(context()->doPress(other, *drawManager, frameContext));
    EXPECT_FALSE(context()->getActiveTool());
    // Without a tool, drag and release must still return success and do nothing.
    EXPECT_TRUE(context()->doDrag(other, *drawManager, frameContext));
    EXPECT_TRUE(context()->doRelease(other, *drawManager, frameContext));
}

TEST_F(SculptContextTest, WithoutASelectedLayerALeftPressStartsNothing)
{
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].selected 0"));
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b clay"));
    hosttest::clearRecords();
    const MPoint p = pixelOf(0, 0, 0);
    // The press itself reports success; the refusal shows only in the missing tool and the
    // recorded error.
    ASSERT_TRUE(press(short(p.x), short(p.y)));
    EXPECT_FALSE(context()->getActiveTool());
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"No layers selected in deformer: " + m_deformerName});
    ASSERT_TRUE(drag(short(p.x + 40), short(p.y)));
    ASSERT_TRUE(release(short(p.x + 40), short(p.y)));
    // No refresh and no tool command: a stroke that never started must leave nothing on the undo
    // queue.
    EXPECT_TRUE(hosttest::journal("M3dView::refresh").empty());
    EXPECT_TRUE(hosttest::journal("newToolCommand").empty());
    // Exact comparison, as nothing may have been written at all.
    EXPECT_EQ(offsets(), m_base);
}

TEST_F(SculptContextTest, SetUpWithoutADeformerShowsTheErrorAndStaysActive)
{
    // Two ways to have no deformer: no name given, and a name that matches no node.
    for (const char* name : {"", "noSuchNode"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(edit(std::string("-d \"") + name + "\""));
        hosttest::clearRecords();
        ASSERT_TRUE(activate());
        const auto errors = hosttest::errors();
        ASSERT_FALSE(errors.empty());
        // Only the last error is fixed; others from the failed set-up may come before it.
        EXPECT_EQ(errors.back(), "Error initing sculpting.");
        EXPECT_EQ(hostimpl::currentToolName(), m_context);
        // The context stays the current tool but holds no shapes, so the press below finds nothing
        // to sculpt.
        EXPECT_EQ(context()->getMeshSwitching().m_tvMeshes.length(), 0u);
        // A stroke has no layer to work on.
        const MPoint p = pixelOf(0, 0, 0);
        ASSERT_TRUE(press(short(p.x), short(p.y)));
        EXPECT_FALSE(context()->getActiveTool());
        // Leaving must also work when there is nothing to restore, and the next name needs a fresh
        // activation.
        ASSERT_TRUE(leave());
    }
}

// Activation alone, with no change of the rig, gives the shape the mesh at its first frame,
// so the first stroke lands.
TEST_F(SculptContextTest, FirstFrameAfterActivationLoadsTheShape)
{
    // Switches the tool directly and draws one frame, without the rig's activate(), so that only
    // this refresh can load the shape.
    ASSERT_TRUE(hostimpl::setToolTo(m_context));
    ASSERT_TRUE(mel("refresh"));
    const std::shared_ptr<tovrik::MultiMesh> levels = multiMesh();
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->m_levels.size(), 1u);
    // Both arrays are flat with three floats per vertex, so equal sizes mean that the whole mesh
    // was loaded.
    EXPECT_EQ(levels->m_levels[0]->m_pointsA.size(), m_base.size());
    ASSERT_TRUE(edit("-b clay"));
    ASSERT_TRUE(stroke(pixelOf(-0.5, 0, 0), pixelOf(0.5, 0, 0)));
    EXPECT_GT(maxAbsDifference(offsets(), m_base), 1e-4f);
    ASSERT_TRUE(leave());
}

TEST_F(SculptContextTest, SetUpAndCleanUpSwapTheMeshAndSetTheTitle)
{
    ASSERT_TRUE(activate());
    EXPECT_EQ(hostimpl::ContextAccess::titleString(*context()), MString("Tovrik Sculpt Tool"));
    EXPECT_EQ(hostimpl::ContextAccess::helpString(*context()), MString(""));
    // The host's tumble setting is 0 while the tool is active and must be 1 again after leaving,
    // just as the hidden mesh must be visible again.
    EXPECT_EQ(hostimpl::tumbleLocal(), 0);
    EXPECT_EQ(melString("getAttr planeShape.visibility"), "0");
    ASSERT_NE(sculptNode(), nullptr);
    MString className;
    context()->getClassName(className);
    EXPECT_EQ(className, MString("tvContext"));
    // This test chooses no brush, so the icon is the one the context shows from the start.
    EXPECT_EQ(context()->image(MPxContext::kImage1), MString("tv_clay.png"));

    ASSERT_TRUE(leave());
    EXPECT_EQ(hostimpl::tumbleLocal(), 1);
    EXPECT_EQ(melString("getAttr planeShape.visibility"), "1");
    EXPECT_TRUE(hosttest::errors().empty());
}

} // namespace
