// Scene-script MEL: variables, arrays, expressions, control flow, print and errors.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include "HostTesting.h"
#include "MelTestSupport.h"
#include "command/Mel.h"

using meltest::ScopedBuiltin;

// Scripts are run through the test host and judged by three traces: the text they print, the
// errors they record, and the words that reach replaced built-ins. Print output and error records
// gather in shared host state, so they are cleared before each script whose result is compared.
// Replaced built-ins must be registered before the script that calls them runs, and they last
// until the end of their scope.
class MelInterpreterTest : public hosttest::HostTest
{
protected:
    // Runs the script and returns what it printed.
    std::string run(const std::string& script)
    {
        hostimpl::melOutput().clear();
        EXPECT_TRUE(hosttest::mel(script)) << script;
        return hostimpl::melOutput();
    }
};

TEST_F(MelInterpreterTest, VariablesArraysAndExpressions)
{
    // Two ints divide as ints, so 7 / 2 is 3, while one float operand gives 3.5. Joining a number
    // to a string writes it without trailing zeros.
    EXPECT_EQ(run("int $i = 7 / 2; float $f = 7 / 2.0; string $s = \"n\" + $i + \":\" + $f + \":\" + 0.1;\n"
                  "print ($s + \"\\n\");"),
              "n3:3.5:0.1\n");
    // Writing element 3 of a two-element array grows it to 4 and fills the gap with an empty
    // string. That is the blank line in the output, since printing an array puts each element on
    // its own line.
    EXPECT_EQ(run("string $a[] = {\"x\", \"y\"}; $a[3] = \"w\"; print (size($a) + \" \" + size(\"abc\") + \"\\n\");"
                  "print $a;"),
              "4 3\nx\ny\n\nw\n");
    EXPECT_EQ(run("string $r[3]; print (size($r) + \"\\n\");"), "3\n");
    // Elements never written read as 0. $k goes 3, 6, 5, and the minus binds before the remainder:
    // -5 % 3 is -2, taking the sign of the left operand.
    EXPECT_EQ(run("int $n[]; $n[2] = 5; float $g[] = {1, 2.5}; $g[0] += 1; int $k = 3; $k *= 2; $k--;"
                  "print ($n[0] + \" \" + $n[2] + \" \" + $g[0] + \" \" + $k + \" \" + (-$k % 3) + \"\\n\");"),
              "0 5 2 5 -2\n");
    // A vector times a number scales it, but a vector times a vector is the dot product: 1 + 4 + 9
    // = 14. Printing a vector ends the line, printing a number does not.
    EXPECT_EQ(run("vector $v = <<1, 2, 3>>; vector $w = $v * 2 + <<0.5, 0, 0>>; print $w; print ($v * $v);"),
              "2.5 4 6\n14");
    // Comparisons, logic, declared types convert their values.
    EXPECT_EQ(run("int $b = (1 < 2) && !(3 >= 4) || 0; string $t = 2.50; int $c = \"12abc\";"
                  "print ($b + $t + $c + (\"b\" > \"a\") + (\"x\" == \"x\") + (2 != 2.0));"),
              "12.5121" "10");
}

TEST_F(MelInterpreterTest, ControlFlowAndBackQuotes)
{
    // Supplies a fixed string array, which the back quotes pass on to $meshes.
    ScopedBuiltin ls("ls", [](hostimpl::BuiltinCall& c) {
        c.result.kind = hostimpl::MelResult::StringArray;
        c.result.strings = {"pPlane1", "pCube1", "pSphere1"};
        return MS::kSuccess;
    });
    const std::string script = R"mel(
        // Pick the meshes whose name has no "Cube" in it.
        string $meshes[] = `ls -type mesh`;
        string $picked = "";
        for ($m in $meshes) {
            if ($m == "pCube1") { continue_marker(); }
            else if (size($picked) == 0) $picked = $m;
            else { $picked = $picked + "," + $m; }
        }
        int $sum = 0;
        for ($i = 0; $i < 4; $i++) $sum += $i;
        int $w = 3;
        while ($w > 0) { $w = $w - 1; }
        {
            string $inner = "local";
        }
        print ($picked + " " + $sum + " " + $w + "\n");
    )mel";
    // Has to exist before the script runs, or the call would be an unknown procedure. Its single
    // recorded call shows that the pCube1 branch was taken once.
    ScopedBuiltin marker("continue_marker", nullptr);
    // The loop sum is 0 + 1 + 2 + 3 = 6, and the while loop counts $w down to 0.
    EXPECT_EQ(run(script), "pPlane1,pSphere1 6 0\n");
    EXPECT_EQ(ls.calls.at(0), (std::vector<std::string>{"-type", "mesh"}));
    EXPECT_EQ(marker.calls.size(), 1u);

    // Command words: raw text, numbers as typed, variables and arrays flattened, parenthesised values.
    ScopedBuiltin setAttr("setAttr", nullptr);
    run("string $node = \"pPlane1\"; float $p[] = {0.5, -1}; setAttr ($node + \".t\") -2.5 $p |grp|pPlane1.ty;"
        "setAttr -type \"string\" a.b \"two words\";");
    ASSERT_EQ(setAttr.calls.size(), 2u);
    // The array adds one word per element, and the path with bars stays one word instead of being
    // read as operators.
    EXPECT_EQ(setAttr.calls[0], (std::vector<std::string>{"pPlane1.t", "-2.5", "0.5", "-1", "|grp|pPlane1.ty"}));
    // Quotes are removed, but the text inside them remains a single argument.
    EXPECT_EQ(setAttr.calls[1], (std::vector<std::string>{"-type", "string", "a.b", "two words"}));
}

TEST_F(MelInterpreterTest, ErrorsStopTheScriptWithMayasMessages)
{
    struct Case
    {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"print \"a\"; noSuchCommand -x 1; print \"b\";", "Cannot find procedure \"noSuchCommand\"."},
        {"print \"a\"; print $missing;", "\"$missing\" is an undeclared variable."},
        {"print \"a\"; int $x = 1; string $x;", "Invalid redeclaration of variable \"$x\" as a different type."},
        {"print \"a\"; int $z = 1 / 0;", "Divide by zero."},
        {"print \"a\"; string $arr[] = \"x\";", "Cannot convert data of type string to type string[]."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        hosttest::clearRecords();
        hostimpl::melOutput().clear();
        EXPECT_FALSE(hosttest::mel(c.script));
        // Statements before the failing one have run and nothing after it has. The type errors
        // also appear only when their statement is reached, since "a" is printed first.
        EXPECT_EQ(hostimpl::melOutput(), "a");
        EXPECT_EQ(hosttest::errors(), std::vector<std::string>{c.error});
    }
    // A syntax error runs nothing.
    hosttest::clearRecords();
    hostimpl::melOutput().clear();
    EXPECT_FALSE(hosttest::mel("print \"a\";\nif (1 { print \"b\"; }"));
    EXPECT_EQ(hostimpl::melOutput(), "");
    ASSERT_EQ(hosttest::errors().size(), 1u);
    // rfind from position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(hosttest::errors()[0].rfind("line 2: Syntax error", 0), 0u) << hosttest::errors()[0];
}

TEST_F(MelInterpreterTest, JournalKeepsExecuteCommandLinesWithTheirModes)
{
    // The two flags are display and undo. Each adds its mark to the journal line, and the call
    // without them leaves no marks.
    MGlobal::executeCommand("print \"\";", true, true);
    MGlobal::executeCommand("print \"\";");
    EXPECT_EQ(hosttest::journal("mel "),
              (std::vector<std::string>{"mel print \"\"; [display] [undo]", "mel print \"\";"}));
}
