#include <gtest/gtest.h>

#include <maya/MArgList.h>
#include <maya/MEvent.h>
#include <maya/MFnPlugin.h>
#include <maya/MFrameContext.h>
#include <maya/MGlobal.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MUIDrawManager.h>

#include <string>
#include <vector>

#include "Context/ContextToolCmd.h"
#include "Context/MeshSwitching.h"
#include "Context/TvMeshInfo.h"
#include "SculptScene.h"

using sculpttest::floats;
using sculpttest::planePoints;
using sculpttest::plus;
using sculpttest::Points;
using tovrik::ContextToolCmd;

namespace {

void expectNear(const Points& actual, const Points& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

// Two planes under one deformer, layer 0 selected with an element per plane.
class ContextToolCmdTest : public sculpttest::SculptSceneTest
{
protected:
    void SetUp() override
    {
        SculptSceneTest::SetUp();
        makeScene({"a", "b"});
        makeLayer(0, {0, 1}, true);
        offsetA = floats(offsetPlug(0, 0));
        offsetB = floats(offsetPlug(0, 1));
        deltaA.assign(27, 0.0f);
        deltaB.assign(27, 0.0f);
        deltaA[13] = 0.5f;   // vertex 4 up
        deltaB[0] = -0.25f;  // vertex 0 left
        deltaB[26] = 0.125f;
        hosttest::clearRecords();
    }

    // What the sculpt tool does at a release: a new command with one record per shape,
    // applied and put on the undo queue.
    void stroke(bool apply = true)
    {
        auto* command = static_cast<ContextToolCmd*>(ContextToolCmd::creator());
        command->m_commandData = {{offsetPlug(0, 0), deltaA}, {offsetPlug(0, 1), deltaB}};
        if (apply) ASSERT_TRUE(command->redoIt());
        ASSERT_TRUE(command->finalize());
    }

    Points offsetA, offsetB, deltaA, deltaB;
};

TEST_F(ContextToolCmdTest, StrokeUndoRedoRoundTripOverTwoRecords)
{
    stroke();
    Points strokedA = offsetA, strokedB = offsetB;
    for (size_t i = 0; i < 27; ++i)
    {
        strokedA[i] += deltaA[i];
        strokedB[i] += deltaB[i];
    }
    expectNear(floats(offsetPlug(0, 0)), strokedA);
    expectNear(floats(offsetPlug(0, 1)), strokedB);
    EXPECT_EQ(hosttest::journal("toolCommand"), std::vector<std::string>{"toolCommand tovrikCtxToolCmd"});
    // The active view only, not forced.
    EXPECT_EQ(hosttest::journal("M3dView::refresh"), std::vector<std::string>{"M3dView::refresh all=0 force=0"});

    ASSERT_TRUE(hosttest::mel("undo;"));
    expectNear(floats(offsetPlug(0, 0)), offsetA);
    expectNear(floats(offsetPlug(0, 1)), offsetB);
    ASSERT_TRUE(hosttest::mel("redo;"));
    expectNear(floats(offsetPlug(0, 0)), strokedA);
    expectNear(floats(offsetPlug(0, 1)), strokedB);
    EXPECT_TRUE(hosttest::errors().empty());
}

// A command without records (as when run by name) fails and names why.
TEST_F(ContextToolCmdTest, CommandWithoutRecordsFails)
{
    ContextToolCmd command;
    EXPECT_EQ(command.commandString(), MString("tovrikCtxToolCmd"));
    EXPECT_TRUE(command.isUndoable());
    EXPECT_FALSE(command.doIt(MArgList()));
    EXPECT_FALSE(command.undoIt());
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>(2, "[ContextToolCmd] command data is empty."));
}

// A layer whose array changed length since the stroke cannot take the stroke back; neither
// can any other layer of the same stroke, so no layer is left half undone.
TEST_F(ContextToolCmdTest, RecordWhoseLengthChangedWritesNothing)
{
    for (unsigned int changed = 0; changed < 2; ++changed)
    {
        SCOPED_TRACE(changed);
        SetUp();
        stroke();
        const Points strokedA = floats(offsetPlug(0, 0));
        const Points strokedB = floats(offsetPlug(0, 1));
        Points shorter = changed == 0 ? strokedA : strokedB;
        shorter.resize(24);
        sculpttest::setFloats(offsetPlug(0, changed), shorter);
        hosttest::clearRecords();

        EXPECT_FALSE(hosttest::mel("undo;"));
        EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"Deltas size does not match offsets size."});
        EXPECT_TRUE(hosttest::journal("M3dView::refresh").empty());
        EXPECT_EQ(floats(offsetPlug(0, 0)), changed == 0 ? shorter : strokedA);
        EXPECT_EQ(floats(offsetPlug(0, 1)), changed == 1 ? shorter : strokedB);
        TearDown();
    }
}

// An erase stroke writes the layer while it drags; its command only records the change, and
// undo and redo carry the tweaks as well as the offsets.
TEST_F(ContextToolCmdTest, EraseStrokeUndoRestoresOffsetsAndTweaks)
{
    tovrik::MeshSwitching state;
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    ASSERT_TRUE(state.updateSelectedLayerData());
    std::vector<tovrik::TvMeshInfo> infos;
    ASSERT_TRUE(state.getMeshInfos(infos));
    ASSERT_EQ(infos.size(), 2u);
    setTweak(0, 0, 4, 0.0f, 2.0f, 0.0f);

    // Press: snapshot of the layer. Drag: the erase mask, fully on at vertex 4 of plane a.
    for (auto& info : infos) ASSERT_TRUE(info.cachePoints(tovrik::TvMeshInfo::kOffsetPoints));
    std::vector<float> mask(9, 0.0f);
    mask[4] = 1.0f;
    ASSERT_TRUE(infos[0].applyEraseMask(mask));
    const Points erasedA = floats(offsetPlug(0, 0));
    EXPECT_FLOAT_EQ(erasedA[13], planePoints()[13]);
    EXPECT_EQ(tweak(0, 0, 4), (std::vector<float>{0, 0, 0}));

    // Release: the records, finalized without applying.
    auto* command = static_cast<ContextToolCmd*>(ContextToolCmd::creator());
    for (auto& info : infos)
    {
        ContextToolCmd::CommandData record;
        record.offsetPlug = info.m_offsetPlug;
        ASSERT_TRUE(info.getSculptDeltas(record.deltas));
        record.tweakPlug = info.m_tweakPlug;
        ASSERT_TRUE(info.getTweakChange(record.tweaksBefore, record.tweaksAfter));
        command->m_commandData.push_back(record);
    }
    ASSERT_TRUE(command->finalize());

    ASSERT_TRUE(hosttest::mel("undo;"));
    expectNear(floats(offsetPlug(0, 0)), offsetA);
    expectNear(floats(offsetPlug(0, 1)), offsetB);
    EXPECT_EQ(tweak(0, 0, 4), (std::vector<float>{0, 2, 0}));
    ASSERT_TRUE(hosttest::mel("redo;"));
    expectNear(floats(offsetPlug(0, 0)), erasedA);
    EXPECT_EQ(tweak(0, 0, 4), (std::vector<float>{0, 0, 0}));
    ASSERT_TRUE(state.finishSculpting());
}

// A context that ends each stroke as the sculpt tool does: a new tool command from the context,
// filled with the stroke's records, applied and finalized.
class StrokeContext : public MPxContext
{
public:
    using MPxContext::doPress;
    using MPxContext::doRelease;
    MStatus doPress(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        return MS::kSuccess;
    }
    MStatus doRelease(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) override
    {
        auto* command = dynamic_cast<ContextToolCmd*>(_newToolCommand());
        if (!command) return MS::kFailure;
        command->m_commandData = records;
        MStatus status = command->redoIt();
        if (status) status = command->finalize();
        return status;
    }
    static std::vector<ContextToolCmd::CommandData> records;
};
std::vector<ContextToolCmd::CommandData> StrokeContext::records;

class StrokeContextCmd : public MPxContextCommand
{
public:
    static void* creator() { return new StrokeContextCmd; }
    MPxContext* makeObj() override { return new StrokeContext; }
};

// Mouse strokes through a context whose tool command is the stroke command.
TEST_F(ContextToolCmdTest, StrokesThroughTheContextsToolCommand)
{
    MObject none;
    MFnPlugin plugin(none, "Test", "1.0");
    // The loaded plug-in has the tool command registered with its own context command.
    ASSERT_TRUE(plugin.deregisterContextCommand("tovrikCtxCmd", ContextToolCmd::name));
    ASSERT_TRUE(plugin.registerContextCommand("strokeCtx", StrokeContextCmd::creator, ContextToolCmd::name,
                                              ContextToolCmd::creator));
    struct Forget
    {
        ~Forget() { StrokeContext::records.clear(); }
    } forget;  // no plug outlives the scene, whatever fails below
    StrokeContext::records = {{offsetPlug(0, 0), deltaA}, {offsetPlug(0, 1), deltaB}};
    ASSERT_TRUE(hosttest::mel("strokeCtx s; setToolTo s;"));
    ASSERT_TRUE(hosttest::mouseStroke(100, 100, 200, 120, 4));
    ASSERT_TRUE(hosttest::mouseStroke(300, 100, 320, 120, 2));
    EXPECT_EQ(hosttest::journal("toolCommand"), std::vector<std::string>(2, "toolCommand tovrikCtxToolCmd"));

    Points twiceA = offsetA, twiceB = offsetB;
    for (size_t i = 0; i < 27; ++i)
    {
        twiceA[i] += 2 * deltaA[i];
        twiceB[i] += 2 * deltaB[i];
    }
    expectNear(floats(offsetPlug(0, 0)), twiceA);
    expectNear(floats(offsetPlug(0, 1)), twiceB);
    ASSERT_TRUE(hosttest::mel("undo; undo;"));
    expectNear(floats(offsetPlug(0, 0)), offsetA);
    expectNear(floats(offsetPlug(0, 1)), offsetB);

    // Run by name (a replayed journal) the command has no records.
    hosttest::clearRecords();
    EXPECT_FALSE(hosttest::mel("tovrikCtxToolCmd;"));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"[ContextToolCmd] command data is empty."});
}

} // namespace
