// Plug-in commands run from MEL: syntax checks, results, the undo queue and command lifetime.
#include <gtest/gtest.h>

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include "HostTesting.h"
#include "MelTestSupport.h"
#include "command/CommandEngine.h"

namespace {

// Adds -by to a counter; undoable; hands back the counter in the form -as asks for.
class CounterCmd : public MPxCommand
{
public:
    // Static because the engine creates and owns the command objects; the tests can observe them
    // only through these counts.
    static int counter;
    // Instances that currently exist, which shows when the engine deletes a command.
    static int alive;
    // Instances ever made in the current test, including those whose arguments were refused.
    static int created;

    CounterCmd() { ++alive, ++created; }
    ~CounterCmd() override { --alive; }
    static void* creator() { return new CounterCmd; }
    static MSyntax newSyntax()
    {
        MSyntax s;
        s.addFlag("-by", "-byAmount", MSyntax::kLong);
        s.addFlag("-as", "-asType", MSyntax::kString);
        return s;
    }

    // Parses, settles whether the call can be undone, applies the change through redoIt and then
    // sets the result. Each failure returns before the counter changes.
    MStatus doIt(const MArgList& args) override
    {
        MStatus st;
        MArgDatabase db(syntax(), args, &st);
        if (!st) return st;
        // Without -by the amount stays at its default of 1, which the result tests rely on.
        if (db.isFlagSet("-by")) db.getFlagArgument("-by", 0, m_by);
        if (m_by == 0)
        {
            displayError("CounterCmd: nothing to add.");
            return MS::kInvalidParameter;
        }
        MString as;
        db.getFlagArgument("-as", 0, as);
        // Decided per call, and before doIt returns, because the engine asks isUndoable afterwards
        // to choose between queueing and deleting.
        m_undoable = as != "none";
        redoIt();
        // The add has already happened, so each form of the result shows the new counter.
        if (as == "string") setResult(MString("count ") + double(counter));
        else if (as == "double") setResult(counter + 0.5);
        else if (as == "ints")
        {
            // Two appends build an integer array: the new counter, then the amount added.
            appendToResult(counter);
            appendToResult(m_by);
        }
        else if (as == "doubles") setResult(MDoubleArray(2, 0.25));
        else if (as == "strings") setResult(MStringArray(2, "n"));
        else setResult(counter);
        return MS::kSuccess;
    }
    bool isUndoable() const override { return m_undoable; }
    // Subtracts the amount kept in this instance, so undo and redo work without parsing again.
    MStatus undoIt() override
    {
        counter -= m_by;
        return MS::kSuccess;
    }
    MStatus redoIt() override
    {
        counter += m_by;
        return MS::kSuccess;
    }

private:
    int m_by = 1;
    bool m_undoable = false;
};
int CounterCmd::counter = 0;
int CounterCmd::alive = 0;
int CounterCmd::created = 0;

} // namespace

class CommandEngineTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // alive is not reset here, so an instance leaked by one test stays visible in the next.
        CounterCmd::counter = CounterCmd::created = 0;
        MObject none;
        MFnPlugin plugin(none, "Test", "1.0");
        ASSERT_TRUE(plugin.registerCommand("testCounter", CounterCmd::creator, CounterCmd::newSyntax));
    }
    void TearDown() override
    {
        // Must run before the check, since commands still in the queue are alive until the reset.
        HostTest::TearDown();
        EXPECT_EQ(CounterCmd::alive, 0);  // the reset flushed the queue and deleted its commands
    }
};

TEST_F(CommandEngineTest, UndoRedoAndANewCommandDropsTheRedoPart)
{
    // Both commands stay alive after the script because the undo queue holds them.
    ASSERT_TRUE(hosttest::mel("testCounter -by 2; testCounter -byAmount 3;"));
    EXPECT_EQ(CounterCmd::counter, 5);
    EXPECT_EQ(CounterCmd::alive, 2);
    EXPECT_EQ(hostimpl::undoableCommands(),
              (std::vector<std::string>{"testCounter -by 2", "testCounter -byAmount 3"}));

    ASSERT_TRUE(hosttest::mel("undo;"));
    // Only the last command is undone: 5 - 3 = 2.
    EXPECT_EQ(CounterCmd::counter, 2);
    // The first undo brings the counter to 0. The second finds nothing, which warns but does not
    // fail the script.
    ASSERT_TRUE(hosttest::mel("undo; undo;"));
    EXPECT_EQ(CounterCmd::counter, 0);
    EXPECT_EQ(hosttest::warnings(), std::vector<std::string>{"There are no more commands to undo."});
    ASSERT_TRUE(hosttest::mel("redo"));
    EXPECT_EQ(CounterCmd::counter, 2);

    // Running a new command after an undo gives 2 + 10 = 12 and discards what could have been
    // redone.
    ASSERT_TRUE(hosttest::mel("testCounter -by 10"));
    EXPECT_EQ(CounterCmd::counter, 12);
    EXPECT_EQ(CounterCmd::alive, 2);  // the undone "-byAmount 3" was dropped
    EXPECT_EQ(hostimpl::redoableCount(), 0u);
    // Nothing is left to redo, so the counter stays at 12; the two undos then take away 10 and 2.
    ASSERT_TRUE(hosttest::mel("redo; undo; undo"));
    EXPECT_EQ(CounterCmd::counter, 0);
}

TEST_F(CommandEngineTest, CommandsOutsideTheQueueAreDeleted)
{
    // Not undoable as called, not undoable by the command, failing, and refused by the syntax.
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -by 4", false, false));
    EXPECT_TRUE(hosttest::mel("testCounter -by 1 -as none"));
    // The script stops at the failing first command, so the 100 is never added.
    EXPECT_FALSE(hosttest::mel("testCounter -by 0; testCounter -by 100"));
    EXPECT_FALSE(hosttest::mel("testCounter -x 1"));
    EXPECT_FALSE(hosttest::mel("testCounter -by"));
    // Only the first two calls reach the counter: 4 + 1.
    EXPECT_EQ(CounterCmd::counter, 5);
    EXPECT_EQ(CounterCmd::alive, 0);
    // Calls with -by 4, 1 and 0 plus the two syntax errors make five: arguments are parsed in
    // doIt, so a refused call has an instance too. The -by 100 call has none.
    EXPECT_EQ(CounterCmd::created, 5);  // the script stopped at the failure
    EXPECT_TRUE(hostimpl::undoableCommands().empty());
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"CounterCmd: nothing to add.", "Invalid flag '-x'",
                                                            "Flag '-by' must be passed a int argument."}));
}

// The counter carries over from call to call, so each expected value includes all the earlier
// adds.
TEST_F(CommandEngineTest, ResultsReachMelAndEveryExecuteCommandOverload)
{
    int i = 0;
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -by 3", i));
    EXPECT_EQ(i, 3);
    MString s;
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -as string", s));
    // No -by here, so the default adds 1 to the 3.
    EXPECT_STREQ(s.asChar(), "count 4");
    double d = 0.0;
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -as double", d));
    EXPECT_DOUBLE_EQ(d, 5.5);
    MIntArray ints;
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -as ints -by 2", ints));
    ASSERT_EQ(ints.length(), 2u);
    // The previous call left 5, and adding 2 gives 7; the second element is the amount itself.
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 2);
    MDoubleArray doubles;
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -as doubles", doubles));
    EXPECT_EQ(doubles.length(), 2u);
    MStringArray strings;
    EXPECT_TRUE(MGlobal::executeCommand("testCounter -as strings", strings));
    EXPECT_EQ(strings.length(), 2u);

    // Inside MEL: back-quotes, function syntax and the script's last result.
    ASSERT_TRUE(hosttest::mel("int $n = `testCounter -by 10`; int $m[] = testCounter(\"-as\", \"ints\");"
                              "print ($n + \",\" + $m[1] + \"\\n\");"));
    // The doubles and strings calls raised the counter to 9, so adding 10 gives 19. The
    // function-style call then adds the default 1, which is $m[1].
    EXPECT_EQ(hostimpl::melOutput(), "19,1\n");
    // The last statement supplies the script's result: 20 after the previous script, plus 1.
    EXPECT_STREQ(MGlobal::executeCommandStringResult("string $t = \"x\"; testCounter -as string").asChar(),
                 "count 21");
}
