// tovrikCtxCmd: its flags, in their order, with the option variables and the change event.
#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MSyntax.h>

#include <variant>

#include "Context/ContextCmd.h"
#include "SculptRig.h"
#include "core/OptionVars.h"

using namespace ctxtest;

namespace {

class ContextCmdTest : public SculptRig
{
protected:
    size_t posts() const { return hosttest::journal("MUserEventMessage::postUserEvent TovrikContextChanged").size(); }
    bool hasOptionVar(const char* name) const { return hostimpl::optionVars().count(name) != 0; }
    hostimpl::OptionVarValue optionVar(const char* name) const { return hostimpl::optionVars().at(name); }
};

TEST_F(ContextCmdTest, EditWithoutFlagsPostsNothing)
{
    EXPECT_TRUE(edit(""));
    EXPECT_EQ(posts(), 0u);
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(ContextCmdTest, BrushNameGoesToTheSculptToolAndItsOptionVariable)
{
    ASSERT_TRUE(edit("-brushName crease"));
    EXPECT_EQ(sculptTool().m_brushName, MString("crease"));
    ASSERT_TRUE(hasOptionVar("tvActiveBrush"));
    EXPECT_EQ(std::get<std::string>(optionVar("tvActiveBrush")), "crease");
    EXPECT_EQ(posts(), 1u);
}

TEST_F(ContextCmdTest, SymmetryGoesToTheSharedSwitchAndItsOptionVariable)
{
    ASSERT_TRUE(edit("-s true"));
    EXPECT_TRUE(tovrik::Tool::m_symmetry);
    EXPECT_EQ(std::get<int>(optionVar("tvSymmetryEnabled")), 1);
    ASSERT_TRUE(edit("-symmetry false"));
    EXPECT_FALSE(tovrik::Tool::m_symmetry);
    EXPECT_EQ(std::get<int>(optionVar("tvSymmetryEnabled")), 0);
    EXPECT_EQ(posts(), 2u);
}

TEST_F(ContextCmdTest, DeformerNameWaitsForTheNextSetUp)
{
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-d elsewhere"));
    EXPECT_EQ(context()->getDeformerName(), MString("elsewhere"));
    // The running sculpt state keeps its deformer.
    EXPECT_FALSE(context()->getMeshSwitching().m_deformer.isNull());
    EXPECT_EQ(posts(), 1u);
}

// A flag whose argument cannot be read stops the edit there: earlier flags stay applied, later
// ones are not looked at, and nothing is posted.
TEST_F(ContextCmdTest, UnreadableFlagStopsTheEditAfterTheFlagsBeforeIt)
{
    hostimpl::ContextRecord* rec = hostimpl::findContext(m_context);
    ASSERT_NE(rec, nullptr);
    struct Case
    {
        const char* failing;  // the flag whose argument is not of its type
        const char* perror;
        bool deformerSet;
        bool brushSet;
    };
    const Case cases[] = {
        {"-s", "brush symmetry flag parsing failed.", true, true},
        {"-d", "mesh flag parsing failed.", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        hosttest::clearRecords();
        context()->setDeformerName("before");
        sculptTool().m_brushName = "before";
        tovrik::Tool::m_symmetry = false;

        // MEL cannot hand the command a word of the wrong type, so the parser is made by hand:
        // -s gets a word that is no boolean, or -d gets no word at all.
        MSyntax syntax;
        syntax.addFlag("-d", "-deformer", std::string(c.failing) == "-d" ? MSyntax::kNoArg : MSyntax::kString);
        syntax.addFlag("-b", "-brushName", MSyntax::kString);
        syntax.addFlag("-s", "-symmetry", MSyntax::kString);
        syntax.addFlag("-o", "-operation", MSyntax::kString);
        MArgList args;
        args.addArg(MString("-d"));
        if (std::string(c.failing) != "-d") args.addArg(MString("after"));
        args.addArg(MString("-b"));
        args.addArg(MString("clay"));
        args.addArg(MString("-s"));
        args.addArg(MString("maybe"));
        args.addArg(MString("-o"));
        args.addArg(MString("up"));
        MStatus parsed;
        hostimpl::ContextAccess::parser(*rec->command) = MArgParser(syntax, args, &parsed);
        ASSERT_TRUE(parsed);

        EXPECT_FALSE(rec->command->doEditFlags());
        EXPECT_EQ(hosttest::perrorTexts(), std::vector<std::string>{c.perror});
        EXPECT_EQ(context()->getDeformerName(), MString(c.deformerSet ? "after" : "before"));
        EXPECT_EQ(sculptTool().m_brushName, MString(c.brushSet ? "clay" : "before"));
        EXPECT_FALSE(tovrik::Tool::m_symmetry);
        EXPECT_FALSE(hasOptionVar("tvSymmetryEnabled"));
        // -o was not looked at: no refresh of all views.
        EXPECT_TRUE(hosttest::journal("M3dView::refresh all=1").empty());
        EXPECT_EQ(posts(), 0u);
    }
}

TEST_F(ContextCmdTest, OperationOnANeverActivatedContextOnlyRefreshes)
{
    ASSERT_TRUE(edit("-operation up"));
    EXPECT_EQ(hosttest::journal("M3dView::refresh all=1 force=1").size(), 1u);
    EXPECT_EQ(posts(), 1u);
    EXPECT_TRUE(hosttest::errors().empty());
    // An unknown operation with no shapes is no failure either.
    ASSERT_TRUE(edit("-o sideways"));
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(ContextCmdTest, OperationMovesTheShapesLevel)
{
    ASSERT_TRUE(activate());
    ASSERT_TRUE(multiMesh());
    ASSERT_EQ(multiMesh()->m_levels.size(), 1u);
    // "down" at the coarsest level builds a new coarser one (the 4 x 4 grid halves to 2 x 2).
    ASSERT_TRUE(edit("-o down"));
    ASSERT_EQ(multiMesh()->m_levels.size(), 2u);
    EXPECT_EQ(multiMesh()->m_currentLevel, 0u);
    EXPECT_EQ(multiMesh()->getCurrentLevel()->m_pointsA.size(), 27u);
    ASSERT_TRUE(edit("-o up"));
    EXPECT_EQ(multiMesh()->m_currentLevel, 1u);
    ASSERT_TRUE(edit("-o up"));  // at the finest level already
    EXPECT_EQ(multiMesh()->m_currentLevel, 1u);
}

} // namespace
