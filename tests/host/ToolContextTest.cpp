// Tool contexts, context commands, tool commands and mouse events of the stand-in host.
#include <maya/M3dView.h>
#include <maya/MArgList.h>
#include <maya/MCursor.h>
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MGlobal.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxToolCommand.h>
#include <maya/MQtUtil.h>
#include <maya/MUIDrawManager.h>

#include "HostTesting.h"

namespace {

// A context with the overrides a sculpt context has (VP2 forms only).
class RecordingContext : public MPxContext
{
public:
    using MPxContext::doDrag;
    using MPxContext::doPress;
    using MPxContext::doPtrMoved;
    using MPxContext::doRelease;

    RecordingContext()
    {
        setImage("tv_clay.png", MPxContext::kImage1);
        setCursor(MCursor::crossHairCursor);
    }
    void getClassName(MString& name) const override { name = "recordingContext"; }
};

using ToolContextTest = hosttest::HostTest;

TEST_F(ToolContextTest, EventReportsPositionButtonAndModifiers)
{
    MEvent e;
    e.setPosition(400, 300);
    e.setModifiers(MEvent::shiftKey);
    short x = 0, y = 0;
    ASSERT_TRUE(e.getPosition(x, y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    EXPECT_TRUE(e.isModifierShift());
    EXPECT_FALSE(e.isModifierControl());
    EXPECT_FALSE(e.isModifierNone());
    EXPECT_EQ(MEvent::kLeftMouse, 64);
    EXPECT_EQ(MEvent::kMiddleMouse, 128);
}

TEST_F(ToolContextTest, ContextKeepsImageAndClassName)
{
    RecordingContext ctx;
    EXPECT_EQ(ctx.image(MPxContext::kImage1), MString("tv_clay.png"));
    MString name;
    ctx.getClassName(name);
    EXPECT_EQ(name, MString("recordingContext"));
    EXPECT_EQ(ctx._newToolCommand(), nullptr);  // not made by a context command
}

} // namespace
