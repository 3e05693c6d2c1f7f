// Tool contexts of the stand-in host: context commands in their three modes, setToolTo's set-up
// and clean-up order, mouse events through the Viewport 2.0 overloads with the feedback drawing
// recorded after each, and tool commands on the undo queue.
#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MColor.h>
#include <maya/MCursor.h>
#include <maya/MEvent.h>
#include <maya/MFnPlugin.h>
#include <maya/MFrameContext.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxToolCommand.h>
#include <maya/MUIDrawManager.h>

#include <maya/M3dView.h>

#include <cstdio>
#include <functional>

#include "HostTesting.h"
#include "command/CommandEngine.h"
#include "command/Mel.h"
#include "ui/Contexts.h"

namespace {

// SetUp empties this log before each test body. Several tests clear it again right before the step
// they check, because creating a context with a flag or making it current adds entries of its own.
std::vector<std::string> calls;  // what the test classes saw, in order
// The constructor raises this and the destructor lowers it, so it holds the number of
// CountingToolCmd objects alive. TearDown expects zero, so a leaked command fails the test that
// leaked it.
int liveToolCommands = 0;

class CountingToolCmd : public MPxToolCommand
{
public:
    CountingToolCmd()
    {
        ++liveToolCommands;
        // The undo queue and the "toolCommand" journal line show this string, and the tests
        // compare against it, so it has to stay the same as the tool command name registered in
        // SetUp.
        setCommandString("testCtxToolCmd");
    }
    ~CountingToolCmd() override { --liveToolCommands; }
    static void* creator() { return new CountingToolCmd; }
    // doIt adds no log entry of its own: a command run by name shows up in the log as a single
    // "redoIt".
    MStatus doIt(const MArgList&) override { return redoIt(); }
    MStatus redoIt() override
    {
        calls.push_back("redoIt");
        return MS::kSuccess;
    }
    MStatus undoIt() override
    {
        calls.push_back("undoIt");
        return MS::kSuccess;
    }
    // A command that answers false here is not kept for undo, and the tests that read the undo
    // queue and run "undo; redo;" would find nothing there.
    bool isUndoable() const override { return true; }
};

// Logs each callback it gets and draws fixed shapes, while its public fields let a test steer what
// a press does. Overriding one overload of doPress or its siblings hides the base class's other
// overloads of that name, and the using declarations bring them back into view.
class TestContext : public MPxContext
{
public:
    using MPxContext::doDrag;
    using MPxContext::doPress;
    using MPxContext::doPtrMoved;
    using MPxContext::doRelease;

    TestContext()
    {
        // Image and cursor are set at construction, not in toolOnSetup, because a test reads them
        // from a context that was not made the current tool.
        setImage("tv_clay.png", MPxContext::kImage1);
        setCursor(MCursor::crossHairCursor);
    }
    // The entry lets the deregistration test count deleted contexts and see that clean-up comes
    // before deletion.
    ~TestContext() override { calls.push_back("~TestContext"); }
    // This is the class name, shared by the instances: "contextInfo -c t" answers "testContext",
    // not "t".
    void getClassName(MString& name) const override { name = "testContext"; }
    void toolOnSetup(MEvent&) override
    {
        // The title is set only when the tool becomes current.
        // SetToolToCleansUpTheOldToolBeforeSettingUpTheNew reads it from context a after that tool
        // has been left, so toolOffCleanup must not reset it.
        _setTitleString("Test Tool");
        calls.push_back("toolOnSetup");
    }
    void toolOffCleanup() override { calls.push_back("toolOffCleanup"); }

    // Logs the event, draws one red point at its position and, if asked to, makes a tool command.
    // The status comes last, so a press told to fail has still logged and drawn.
    MStatus doPress(MEvent& e, MHWRender::MUIDrawManager& dm, const MHWRender::MFrameContext&) override
    {
        // This has to come first: it fills lastX and lastY, which place the point below and later
        // the circle in drawFeedback.
        record("press", e);
        dm.beginDrawable();
        // The colour must be set inside the drawable and ends with it. That is why the feedback
        // circle, which sets no colour, comes out white and not red.
        dm.setColor(MColor(1.0f, 0.0f, 0.0f));
        dm.point2d(MPoint(lastX, lastY));
        dm.endDrawable();
        if (makeToolCommand)
        {
            // The result is null when creation fails or when the context was not made by a context
            // command, so it is checked before finalize. With finalize off, the command is simply
            // left for the host to delete after the event.
            MPxToolCommand* cmd = _newToolCommand();
            if (cmd && finalize) cmd->finalize();
        }
        return pressStatus;
    }
    // Draws nothing itself, but the position it records moves the circle that the following
    // drawFeedback draws.
    MStatus doDrag(MEvent& e, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        record("drag", e);
        return MS::kSuccess;
    }
    MStatus doRelease(MEvent& e, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        record("release", e);
        return MS::kSuccess;
    }
    MStatus doPtrMoved(MEvent& e, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        record("move", e);
        return MS::kSuccess;
    }
    // Runs after each press, drag, release and move that reaches the context, and draws around the
    // position that event recorded. Without an earlier event the circle would sit at 0, 0.
    MStatus drawFeedback(MHWRender::MUIDrawManager& dm, const MHWRender::MFrameContext&) override
    {
        calls.push_back("drawFeedback");
        dm.beginDrawable();
        // The X-ray pair has to nest inside the drawable. Ending the drawable before endDrawInXray
        // is an error of its own, as the "unbalanced pairs" case shows.
        dm.beginDrawInXray();
        dm.setLineWidth(2.0f);
        dm.circle2d(MPoint(lastX, lastY), 50.0);
        dm.endDrawInXray();
        dm.endDrawable();
        if (drawLine)
        {
            // A 3D line, depth-tested against the scene.
            dm.beginDrawable();
            // Colour and width are set anew because the circle's drawable took its state with it
            // when it ended.
            dm.setColor(MColor(1.0f, 1.0f, 0.0f));
            dm.setLineWidth(3.0f);
            dm.line(lineFrom, lineTo);
            dm.endDrawable();
        }
        return MS::kSuccess;
    }

    // Stores the position for later drawing and logs one line in a fixed order: name, x, y,
    // button, shift, ctrl. A drag sent with "-ctrl -shift" is therefore logged as "drag 15 25
    // middle shift ctrl".
    void record(const char* what, MEvent& e)
    {
        e.getPosition(lastX, lastY);
        MStatus st;
        const MEvent::MouseButtonType b = e.mouseButton(&st);
        std::string s = std::string(what) + " " + std::to_string(lastX) + " " + std::to_string(lastY);
        // A pointer move has no button, so mouseButton reports failure through st and the line
        // stays short, as in "move 5 6". A button other than left or middle is logged as "?".
        if (st) s += b == MEvent::kLeftMouse ? " left" : b == MEvent::kMiddleMouse ? " middle" : " ?";
        if (e.isModifierShift()) s += " shift";
        if (e.isModifierControl()) s += " ctrl";
        calls.push_back(s);
    }

    short lastX = 0, lastY = 0;
    // Off by default, so tests that only look at mouse events put nothing on the undo queue.
    bool makeToolCommand = false;
    bool drawLine = false;
    // Read only while drawLine is set. These are world positions, unlike lastX and lastY, which
    // are port pixels.
    MPoint lineFrom, lineTo;
    // Matters only together with makeToolCommand. Set to false, a press makes a command and
    // abandons it.
    bool finalize = true;
    // What doPress returns. The test sets kInvalidParameter here to see that the host hands the
    // tool's own status back to the caller.
    MStatus pressStatus = MS::kSuccess;
};

// A context command with the shape of the sculpt context's: one string flag, applied by
// doEditFlags to the context its makeObj made, and answered by doQueryFlags.
class TestContextCmd : public MPxContextCommand
{
public:
    static void* creator() { return new TestContextCmd; }
    MPxContext* makeObj() override
    {
        // The pointer is kept so that doEditFlags can tell that a context exists. It does not own
        // the context: the host's record holds it and deletes it when the command is deregistered.
        m_context = new TestContext;
        return m_context;
    }
    MStatus appendSyntax() override
    {
        MSyntax s = _syntax();
        return s.addFlag("-b", "-brushName", MSyntax::kString);
    }
    // Runs on creation as well as on edit, and on creation only after makeObj. That order is what
    // "edit clay with context" in the log proves.
    MStatus doEditFlags() override
    {
        MArgParser p = _parser();
        // A call without the flag is a success that changes nothing, so "testCtx -e testCtx1;"
        // passes and a plain "testCtx;" logs nothing.
        if (p.isFlagSet("-b"))
        {
            MString v;
            // Returning before the assignment keeps the former brush when the argument can't be
            // read.
            if (MStatus st = p.getFlagArgument("-b", 0, v); !st) return st;
            // The brush lives in the command object, not in the context. Queries for testCtx1 and
            // testCtx2 can give "move" and "clay" only if each context keeps the command object
            // that made it.
            m_brush = v;
            calls.push_back(std::string("edit ") + v.asChar() + (m_context ? " with context" : ""));
        }
        return MS::kSuccess;
    }
    // Sets a result only for a flag that was asked for. A brush that was not set yet is still a
    // valid answer, not a failure.
    MStatus doQueryFlags() override
    {
        if (_parser().isFlagSet("-b")) setResult(m_brush);
        return MS::kSuccess;
    }

    TestContext* m_context = nullptr;
    MString m_brush;
};

class ToolContextTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        calls.clear();
        // The plug-in is built on a null object. The deregistration test builds another in the
        // same way and can still remove what was registered here, so the registration does not
        // depend on this local object.
        MObject none;
        MFnPlugin plugin(none, "Test", "1.0");
        // Context command and tool command are registered as a pair, which is what gives contexts
        // made by testCtx a tool command to create. A failed assertion here keeps the test body
        // from running.
        ASSERT_TRUE(plugin.registerContextCommand("testCtx", TestContextCmd::creator, "testCtxToolCmd",
                                                  CountingToolCmd::creator));
    }
    void TearDown() override
    {
        // The base class has to tear down first: a finalized command is still held by the undo
        // queue when the test body ends, so counting before that would report a leak that is none.
        hosttest::HostTest::TearDown();
        EXPECT_EQ(liveToolCommands, 0);
    }
    // Gives null both for an unknown name and for a context of another class. The pointer is
    // borrowed from the host's record and is dead once the context command is deregistered.
    static TestContext* context(const std::string& name)
    {
        auto* rec = hostimpl::findContext(name);
        return rec ? dynamic_cast<TestContext*>(rec->context.get()) : nullptr;
    }
    // Returns the first string result. "<failed>" covers a failing command as well as one that
    // returns no string, which keeps both apart from a command that answers with an empty string.
    static std::string melString(const std::string& cmd)
    {
        hostimpl::MelResult r;
        if (!hostimpl::melExecute(cmd, false, false, &r) || r.strings.empty()) return "<failed>";
        return r.strings[0];
    }
};

TEST_F(ToolContextTest, ContextCommandCreatesEditsAndQueriesItsContext)
{
    // Names made by the host count up from 1 for each context. A name given in the call, as myCtx
    // below, is used as it stands.
    EXPECT_EQ(melString("testCtx;"), "testCtx1");
    EXPECT_EQ(melString("testCtx -b clay;"), "testCtx2");  // creation flags go through doEditFlags
    // The single entry also shows that the plain "testCtx;" before it logged nothing.
    EXPECT_EQ(calls, std::vector<std::string>{"edit clay with context"});
    EXPECT_EQ(melString("testCtx myCtx;"), "myCtx");
    ASSERT_NE(context("myCtx"), nullptr);

    // The flag is given by its long name here while doEditFlags asks for "-b": both spellings
    // reach the same flag.
    ASSERT_TRUE(hosttest::mel("testCtx -e -brushName move testCtx1;"));
    EXPECT_EQ(melString("testCtx -q -brushName testCtx1;"), "move");
    EXPECT_EQ(melString("testCtx -q -b testCtx2;"), "clay");
    EXPECT_TRUE(hosttest::mel("testCtx -e testCtx1;"));  // no flags: nothing to do

    MString cls;
    context("testCtx1")->getClassName(cls);
    EXPECT_EQ(cls, MString("testContext"));
    EXPECT_EQ(context("testCtx1")->image(MPxContext::kImage1), MString("tv_clay.png"));
    EXPECT_EQ(std::string(hostimpl::ContextAccess::cursor(*context("testCtx1"))), "crossHairCursor");
}

TEST_F(ToolContextTest, ContextCommandRefusesBadCalls)
{
    // This context must exist first, so that the second "testCtx one;" fails for the taken name
    // and the lines that edit "one" fail for their flags, not for a missing context.
    ASSERT_TRUE(hosttest::mel("testCtx one;"));
    const char* bad[] = {
        "testCtx -e -b clay nothing;",  // no such context
        "testCtx one;",                 // the name is taken
        "testCtx -e -sideways one;",    // unknown flag
        "testCtx -e -b;",               // missing argument and name
        "testCtx -e -q -b clay one;",   // edit and query at once
    };
    for (const char* line : bad)
    {
        // Clearing before each line ties the error found below to that line and not to one before
        // it.
        hosttest::clearRecords();
        EXPECT_FALSE(hosttest::mel(line)) << line;
        EXPECT_FALSE(hosttest::errors().empty()) << line;
    }
    // After the refused calls the brush is still unset: the line with both -e and -q did not get
    // as far as storing "clay".
    EXPECT_EQ(melString("testCtx -q -b one;"), "");
}

TEST_F(ToolContextTest, SetToolToCleansUpTheOldToolBeforeSettingUpTheNew)
{
    ASSERT_TRUE(hosttest::mel("testCtx a; testCtx b;"));
    EXPECT_EQ(hosttest::currentTool(), "selectSuperContext");
    ASSERT_TRUE(hosttest::mel("setToolTo a;"));
    ASSERT_TRUE(hosttest::mel("setToolTo b;"));
    ASSERT_TRUE(hosttest::mel("setToolTo selectSuperContext;"));
    // Leaving b for selectSuperContext adds a clean-up line but no set-up line, because only
    // plug-in contexts write to this journal.
    EXPECT_EQ(hosttest::journal("tool"), (std::vector<std::string>{"toolOnSetup a", "toolOffCleanup a",
                                                                   "toolOnSetup b", "toolOffCleanup b"}));
    EXPECT_EQ(hostimpl::ContextAccess::titleString(*context("a")), MString("Test Tool"));

    // Drops the four lines checked above, so that an empty journal below means that the refused
    // switch ran no clean-up or set-up.
    hosttest::clearRecords();
    EXPECT_FALSE(hosttest::mel("setToolTo nowhere;"));
    // A switch to an unknown name leaves the current tool in place instead of ending it first.
    EXPECT_EQ(hosttest::currentTool(), "selectSuperContext");
    EXPECT_TRUE(hosttest::journal("tool").empty());
    EXPECT_TRUE(hosttest::mel("setToolTo selectSuperContext;"));  // already current: nothing runs
    EXPECT_TRUE(hosttest::journal("tool").empty());
}

TEST_F(ToolContextTest, MouseEventsReachTheContextWithTheirButtonAndModifiers)
{
    ASSERT_TRUE(hosttest::mel("testCtx t; setToolTo t;"));
    calls.clear();
    ASSERT_TRUE(hosttest::mel("hostMouse -press 400 300 -button left -shift;"));
    // The second press comes without a release of the first and takes over the button: the drag
    // and release below name none and are logged with "middle".
    ASSERT_TRUE(hosttest::mousePress(10, 20, hosttest::Button::Middle, false, true));
    // Unlike the button, modifiers belong to a single event. The press held ctrl and the drag ctrl
    // and shift, yet the release is logged with neither.
    ASSERT_TRUE(hosttest::mel("hostMouse -drag 15 25 -ctrl -shift; hostMouse -release 16 26;"));
    ASSERT_TRUE(hosttest::mouseMove(5, 6));
    EXPECT_EQ(calls, (std::vector<std::string>{"press 400 300 left shift", "drawFeedback",
                                               "press 10 20 middle ctrl", "drawFeedback",
                                               "drag 15 25 middle shift ctrl", "drawFeedback",
                                               "release 16 26 middle", "drawFeedback", "move 5 6",
                                               "drawFeedback"}));
    // The right button is kept for Maya's menu: the context sees none of its gesture.
    calls.clear();
    // The drag and release again take their button from the press, so they are held back with it.
    ASSERT_TRUE(hosttest::mel("hostMouse -press 1 1 -button right; hostMouse -drag 2 2; hostMouse -release 3 3;"));
    EXPECT_TRUE(calls.empty());
    // Nor does it see anything while a host tool is current.
    ASSERT_TRUE(hosttest::mel("setToolTo selectSuperContext;"));
    calls.clear();
    ASSERT_TRUE(hosttest::mel("hostMouse -press 1 1;"));
    EXPECT_EQ(calls, std::vector<std::string>{});
    // The three refusals are an unknown button, two events in one call, and a coordinate outside
    // the range of a short, whose largest value is 32767.
    EXPECT_FALSE(hosttest::mel("hostMouse -press 1 1 -button thumb;"));
    EXPECT_FALSE(hosttest::mel("hostMouse -press 1 1 -release 2 2;"));
    EXPECT_FALSE(hosttest::mel("hostMouse -press 40000 1;"));
}

TEST_F(ToolContextTest, EachEventRecordsWhatTheEventAndTheFeedbackDrew)
{
    ASSERT_TRUE(hosttest::mel("testCtx t; setToolTo t;"));
    // Makes the press fail after it has drawn, to show that a failing handler does not cost the
    // event its record or its feedback.
    context("t")->pressStatus = MS::kInvalidParameter;
    EXPECT_EQ(hosttest::mousePress(400, 300).statusCode(), MS::kInvalidParameter);
    // One event makes one record with two parts: frame holds what doPress drew and feedback what
    // drawFeedback drew right after it.
    ASSERT_EQ(hosttest::uiRecords().size(), 1u);
    const hostimpl::UiEventRecord& r = *hosttest::lastUiRecord();
    EXPECT_EQ(r.event, "press");
    EXPECT_EQ(r.context, "t");
    ASSERT_EQ(r.frame.items.size(), 1u);
    EXPECT_EQ(r.frame.items[0].kind, hostimpl::UiItem::Point);
    EXPECT_EQ(r.frame.items[0].color, MColor(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(r.feedback.items.size(), 1u);
    const hostimpl::UiItem& circle = r.feedback.items[0];
    EXPECT_EQ(circle.kind, hostimpl::UiItem::Circle);
    EXPECT_TRUE(circle.is2d && circle.xray);
    // For 2D drawing the event position is used unchanged, as port pixels: a press at 400, 300
    // puts the centre at x = 400.
    EXPECT_EQ(circle.center.x, 400.0);
    EXPECT_EQ(circle.radius, 50.0);
    EXPECT_EQ(circle.lineWidth, 2.0f);
    // The call log keeps state changes and begin and end calls too, in order, while items holds
    // only what was drawn: six calls here, but one circle.
    EXPECT_EQ(r.feedback.calls, (std::vector<std::string>{"beginDrawable", "beginDrawInXray", "setLineWidth 2",
                                                          "circle2d 400 300 50", "endDrawInXray", "endDrawable"}));
    EXPECT_TRUE(r.feedback.problems.empty());
    // A new tool starts with nothing drawn.
    ASSERT_TRUE(hosttest::mel("setToolTo selectSuperContext;"));
    EXPECT_TRUE(hosttest::uiRecords().empty());
}

TEST_F(ToolContextTest, FinalizedToolCommandGoesOnTheUndoQueueWithItsCommandString)
{
    ASSERT_TRUE(hosttest::mel("testCtx t; setToolTo t;"));
    // finalize is on by default, so this one flag is enough for a press to make a command and hand
    // it over.
    context("t")->makeToolCommand = true;
    ASSERT_TRUE(hosttest::mousePress(1, 1));
    EXPECT_EQ(hostimpl::undoableCommands(), std::vector<std::string>{"testCtxToolCmd"});
    EXPECT_EQ(hosttest::journal("toolCommand"), std::vector<std::string>{"toolCommand testCtxToolCmd"});
    // One object stays alive although the event is over: the queue owns it now, and undo and redo
    // below run on it.
    EXPECT_EQ(liveToolCommands, 1);  // the queue keeps it
    calls.clear();
    ASSERT_TRUE(hosttest::mel("undo; redo;"));
    EXPECT_EQ(calls, (std::vector<std::string>{"undoIt", "redoIt"}));

    // A command the context made and did not finalize is deleted after the event.
    context("t")->finalize = false;
    ASSERT_TRUE(hosttest::mousePress(1, 1));
    // The count is the same as before the press, so the second command was made and deleted again
    // while the queued one was left alone.
    EXPECT_EQ(liveToolCommands, 1);
    EXPECT_EQ(hostimpl::undoableCommands().size(), 1u);

    // A context made outside a context command has no tool command to make.
    TestContext loose;
    // The context is a plain local object here, and the null it gets is the case that doPress
    // guards against.
    EXPECT_EQ(loose._newToolCommand(), nullptr);
}

TEST_F(ToolContextTest, ToolCommandRunByNameGoesThroughDoIt)
{
    calls.clear();
    ASSERT_TRUE(hosttest::mel("testCtxToolCmd;"));
    // The entry comes from doIt, which hands over to redoIt. No context takes part in this, yet
    // the command lands on the same undo queue.
    EXPECT_EQ(calls, std::vector<std::string>{"redoIt"});
    EXPECT_EQ(hostimpl::undoableCommands(), std::vector<std::string>{"testCtxToolCmd"});
}

TEST_F(ToolContextTest, ToolHandlersCanBeCalledWithARecordingDrawManager)
{
    ASSERT_TRUE(hosttest::mel("testCtx t;"));
    auto* ctx = dynamic_cast<TestContext*>(hosttest::context("t"));
    ASSERT_NE(ctx, nullptr);
    // The name is that of the default tool, but this lookup gives null for it, so callers must
    // check the result before using it.
    EXPECT_EQ(hosttest::context("selectSuperContext"), nullptr);
    hosttest::UiDrawRecorder rec;
    MEvent e = hosttest::makeEvent(7, 8, hosttest::Button::Middle, true, false);
    calls.clear();
    // Calling the handlers directly bypasses the host's event path, so drawFeedback does not
    // follow by itself and the test has to call it.
    ASSERT_TRUE(ctx->doPress(e, rec.drawManager(), rec.frameContext()));
    ASSERT_TRUE(ctx->drawFeedback(rec.drawManager(), rec.frameContext()));
    EXPECT_EQ(calls, (std::vector<std::string>{"press 7 8 middle shift", "drawFeedback"}));
    // Both handlers drew into the same recorder: the point of the press and the circle of the
    // feedback.
    EXPECT_EQ(rec.frame().items.size(), 2u);
}

// Maya draws, and sets drawing state, only between beginDrawable and endDrawable; X-ray drawing is
// a state inside a drawable. The stand-in refuses anything else with an error naming the call.
TEST_F(ToolContextTest, DrawManagerRefusesCallsOutsideADrawable)
{
    using MHWRender::MUIDrawManager;
    struct Case
    {
        const char* name;
        std::function<void(MUIDrawManager&)> draw;
        std::vector<std::string> errors;  // in order, each naming the refused call or the misuse
        // Its length is also the number of items expected, so an empty list means that nothing may
        // be recorded.
        std::vector<MColor> drawn;        // colours of the items drawn
        bool xray;                        // of the items drawn
    };
    const MColor red(1.0f, 0.0f, 0.0f), white(1.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {"drawing and state with no drawable",
         [](MUIDrawManager& dm) {
             // Seven calls, seven errors and no items: each call is refused by itself and the
             // callback runs on. The message shows four numbers for the colour because MColor's
             // alpha defaults to 1.
             dm.setColor(MColor(1.0f, 0.0f, 0.0f));
             dm.setLineWidth(2.0f);
             dm.setPointSize(3.0f);
             dm.setDepthPriority(5);
             dm.circle2d(MPoint(1.0, 2.0), 3.0);
             dm.point(MPoint(1.0, 2.0, 3.0));
             dm.text2d(MPoint(1.0, 2.0), "t");
         },
         {"setColor 1 0 0 1 outside a drawable", "setLineWidth 2 outside a drawable",
          "setPointSize 3 outside a drawable", "setDepthPriority 5 outside a drawable",
          "circle2d 1 2 3 outside a drawable", "point 1 2 3 outside a drawable", "text2d 1 2 t 0 outside a drawable"},
         {},
         false},
        {"X-ray drawing alone is no drawable",
         [](MUIDrawManager& dm) {
             // The refused begin does not open an X-ray state, so its end is refused as well, and
             // the circle between them is not recorded.
             dm.beginDrawInXray();
             dm.circle2d(MPoint(1.0, 2.0), 3.0);
             dm.endDrawInXray();
         },
         {"beginDrawInXray outside a drawable", "circle2d 1 2 3 outside a drawable",
          "endDrawInXray outside a drawable"},
         {},
         false},
        {"X-ray drawing inside a drawable",
         [](MUIDrawManager& dm) {
             dm.beginDrawable();
             dm.beginDrawInXray();
             dm.setColor(MColor(1.0f, 0.0f, 0.0f));
             dm.circle2d(MPoint(1.0, 2.0), 3.0);
             dm.endDrawInXray();
             dm.endDrawable();
         },
         {},
         {red},
         true},
        {"a drawable's state ends with it",
         [](MUIDrawManager& dm) {
             dm.beginDrawable();
             dm.setColor(MColor(1.0f, 0.0f, 0.0f));
             dm.endDrawable();
             // Refused, as it stands between the two drawables. The red of the first one is gone
             // too, so the point in the second is drawn in the default white.
             dm.setColor(MColor(1.0f, 0.0f, 0.0f));
             dm.beginDrawable();
             dm.point2d(MPoint(1.0, 2.0));
             dm.endDrawable();
         },
         {"setColor 1 0 0 1 outside a drawable"},
         {white},
         false},
        {"unbalanced pairs",
         [](MUIDrawManager& dm) {
             // Four of the six calls are misuses. The first beginDrawable and the beginDrawInXray
             // are accepted, and the last endDrawable is reported for the open X-ray state. No
             // "without" error follows for the pairs, so that call leaves nothing open.
             dm.endDrawable();
             dm.beginDrawable();
             dm.beginDrawable();
             dm.endDrawInXray();
             dm.beginDrawInXray();
             dm.endDrawable();
         },
         {"endDrawable without beginDrawable", "beginDrawable inside a drawable",
          "endDrawInXray without beginDrawInXray", "endDrawable inside X-ray drawing"},
         {},
         false},
        {"left open when the callback returns",
         [](MUIDrawManager& dm) {
             // The open states are reported from the inside out, X-ray first and then the
             // drawable. The point was drawn properly and is kept.
             dm.beginDrawable();
             dm.beginDrawInXray();
             dm.point2d(MPoint(1.0, 2.0));
         },
         {"beginDrawInXray without endDrawInXray", "beginDrawable without endDrawable"},
         {white},
         true},
    };
    for (const Case& c : cases)
    {
        hosttest::clearRecords();
        std::vector<hostimpl::UiItem> items;
        {
            // The inner scope matters: states left open are reported when the recorder is
            // destroyed, so the items are copied out before its end and the errors are read after
            // it.
            hosttest::UiDrawRecorder rec;
            c.draw(rec.drawManager());
            items = rec.frame().items;
        }  // the manager goes with the callback
        const std::vector<std::string> errors = hosttest::errors();
        ASSERT_EQ(errors.size(), c.errors.size()) << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // message may go on after the expected text. The size assertion above keeps the index
        // within both lists.
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_EQ(errors[i].rfind("MUIDrawManager: " + c.errors[i], 0), 0u) << c.name << ": " << errors[i];
        ASSERT_EQ(items.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].color, c.drawn[i]) << c.name;
            EXPECT_EQ(items[i].xray, c.xray) << c.name;
        }
    }
}

TEST_F(ToolContextTest, FailedToolCommandCreationGivesNoCommand)
{
    ASSERT_TRUE(hosttest::mel("testCtx t; setToolTo t;"));
    context("t")->makeToolCommand = true;
    // Makes the named call fail, so the press below meets a null command.
    hosttest::failCall("MPxContext::newToolCommand");
    // The press still succeeds: doPress skips finalize for a null command and returns its usual
    // status.
    ASSERT_TRUE(hosttest::mousePress(1, 1));
    EXPECT_TRUE(hostimpl::undoableCommands().empty());
    EXPECT_EQ(liveToolCommands, 0);
}

TEST_F(ToolContextTest, DeregisteringTheContextCommandCleansUpAndDeletesItsContexts)
{
    // Only b is current; a exists but is not in use, so the two should be treated differently
    // below.
    ASSERT_TRUE(hosttest::mel("testCtx a; testCtx b; setToolTo b;"));
    calls.clear();
    MObject none;
    MFnPlugin plugin(none, "Test", "1.0");
    ASSERT_TRUE(plugin.deregisterContextCommand("testCtx", "testCtxToolCmd"));
    // One clean-up for the current tool, then two deletions. Deleting b before its toolOffCleanup
    // would run the callback on a dead object.
    EXPECT_EQ(calls, (std::vector<std::string>{"toolOffCleanup", "~TestContext", "~TestContext"}));
    // With its context gone the host falls back to the default tool, so no deleted context stays
    // current.
    EXPECT_EQ(hosttest::currentTool(), "selectSuperContext");
    EXPECT_EQ(hostimpl::findContext("a"), nullptr);
}

TEST_F(ToolContextTest, ContextInfoAndTumbleContext)
{
    ASSERT_TRUE(hosttest::mel("testCtx t;"));
    hostimpl::MelResult r;
    // Each pair is a query and the integer it should return. Both a host context and a plug-in
    // context count as existing.
    for (const auto& c : std::vector<std::pair<std::string, int>>{
             {"contextInfo -exists tumbleContext;", 1}, {"contextInfo -exists t;", 1}, {"contextInfo -exists x;", 0}})
    {
        ASSERT_TRUE(hostimpl::melExecute(c.first, false, false, &r)) << c.first;
        EXPECT_EQ(r.ints, std::vector<int>{c.second}) << c.first;
    }
    EXPECT_EQ(melString("contextInfo -c t;"), "testContext");
    // The sculpt context's set-up and clean-up lines.
    ASSERT_TRUE(hosttest::mel("if(`contextInfo -exists tumbleContext`){tumbleCtx -e -localTumble 0 tumbleContext;}"));
    // Reading the value back proves that the edit inside the MEL if block really ran: a false
    // condition would also have succeeded, but without changing anything.
    ASSERT_TRUE(hostimpl::melExecute("tumbleCtx -q -localTumble tumbleContext;", false, false, &r));
    EXPECT_EQ(r.ints, std::vector<int>{0});
    ASSERT_TRUE(hosttest::mel("if(`contextInfo -exists tumbleContext`){tumbleCtx -e -localTumble 1 tumbleContext;}"));
    ASSERT_TRUE(hostimpl::melExecute("tumbleCtx -q -localTumble tumbleContext;", false, false, &r));
    EXPECT_EQ(r.ints, std::vector<int>{1});
    // The name exists but belongs to a context of another kind, which tumbleCtx must refuse to
    // edit.
    EXPECT_FALSE(hosttest::mel("tumbleCtx -e -localTumble 0 t;"));
}

// The brush circle a tool draws where the user clicks is drawn in that pixel of the view's
// picture, and a 3D line through the moved camera lands where the view projects its points.
TEST_F(ToolContextTest, PictureOfTheViewShowsTheFeedbackWhereTheEventsWere)
{
    ASSERT_TRUE(hosttest::mel("polyPlane -w 10 -h 10 -sx 4 -sy 4 -n floor;"
                              "setAttr persp.translate 0 12 14; setAttr persp.rotate -40 0 0;"
                              "testCtx t; setToolTo t;"));
    ASSERT_TRUE(hosttest::setPortSize(320, 240));
    TestContext* ctx = context("t");
    // Has to be set before the press, since the picture shows the feedback recorded with that
    // event.
    ctx->drawLine = true;
    // Just above the floor, so the depth test keeps all of it.
    ctx->lineFrom = MPoint(-4.0, 0.05, 4.0);
    ctx->lineTo = MPoint(4.0, 0.05, -4.0);
    // Taken before the press as the control picture: the colours looked for below must be missing
    // here, so they can't come from the floor or background.
    const hostimpl::render::Image empty = hosttest::renderView();
    ASSERT_TRUE(hosttest::mousePress(100, 80));
    const hostimpl::render::Image img = hosttest::renderView();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    const std::string png = ::testing::TempDir() + "view_feedback.png";
    std::string error;
    ASSERT_TRUE(hostimpl::render::writePng(png, img, &error)) << error;

    // Port pixel (x, y) is image column x, row height - 1 - y.
    auto at = [&](const hostimpl::render::Image& im, int x, int y) { return im.pixel(x, im.height - 1 - y); };
    // The thresholds leave a little room for rounding and blending, but are tight enough to tell
    // white from yellow by the blue channel alone.
    auto white = [](const float* p) { return p[0] > 0.95f && p[1] > 0.95f && p[2] > 0.95f; };
    auto yellow = [](const float* p) { return p[0] > 0.95f && p[1] > 0.95f && p[2] < 0.1f; };
    // On the circle 50 pixels right of the press, not at its centre (which holds the press's red point).
    EXPECT_TRUE(white(at(img, 150, 80)) || white(at(img, 149, 80)));
    // This pixel is 25 to the right of the press, halfway to the circle, so it would be white if
    // the circle were filled and not just outlined.
    EXPECT_FALSE(white(at(img, 125, 80)));
    EXPECT_FALSE(white(at(empty, 150, 80)));
    const float* centre = at(img, 100, 80);
    EXPECT_GT(centre[0], 0.95f);
    EXPECT_LT(centre[1], 0.05f);
    // Along the line, where the view projects its points (away from where the circle crosses it).
    M3dView view = M3dView::active3dView();
    // Each t is a fraction of the way along the line: t = 0.25 gives the world point (-2, 0.05,
    // 2).
    for (double t : {0.25, 0.7, 0.9})
    {
        short x = 0, y = 0;
        // worldToView gives port pixels, counted from the bottom like the event positions, so the
        // result can go straight to at, which turns the row over.
        ASSERT_TRUE(view.worldToView(ctx->lineFrom + (ctx->lineTo - ctx->lineFrom) * t, x, y));
        EXPECT_TRUE(yellow(at(img, x, y))) << t;
        EXPECT_FALSE(yellow(at(empty, x, y))) << t;
    }
}

TEST_F(ToolContextTest, EventReportsPositionButtonAndModifiers)
{
    MEvent e;
    // A position left of the port is valid and keeps its sign.
    e.setPosition(-3, 300);
    e.setModifiers(MEvent::shiftKey);
    short x = 0, y = 0;
    ASSERT_TRUE(e.getPosition(x, y));
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 300);
    EXPECT_TRUE(e.isModifierShift());
    EXPECT_FALSE(e.isModifierControl());
    EXPECT_FALSE(e.isModifierNone());
    MStatus st;
    e.mouseButton(&st);
    EXPECT_FALSE(st);  // a pointer move has no button
    // These are the values of Maya's own enumerators, so code that stores or compares the plain
    // numbers works here too.
    EXPECT_EQ(MEvent::kLeftMouse, 64);
    EXPECT_EQ(MEvent::kMiddleMouse, 128);
}

} // namespace
