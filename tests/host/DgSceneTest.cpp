// Scene, DAG, sets, deformer chains, modifiers and the scene MEL commands.
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnPointArrayData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnSet.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MObjectArray.h>
#include <maya/MSelectionList.h>

#include <functional>

#include "DgTestNodes.h"
#include "HostTesting.h"
#include "command/CommandEngine.h"
#include "command/Mel.h"
#include "dg/DgAccess.h"
#include "mesh/MeshData.h"

namespace {

using dgtest::Doubler;
using dgtest::Lifter;

class DgScene : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dgtest::registerTestNodes());
        ASSERT_TRUE(dgtest::registerTestDeformer());
    }
    static hostimpl::MelResult run(const std::string& mel, MStatus* st = nullptr)
    {
        hostimpl::MelResult r;
        MStatus s = hostimpl::melExecute(mel, false, true, &r);
        if (st) *st = s;
        EXPECT_TRUE(st || s) << mel;
        return r;
    }
    static MObject node(const char* name) { return hostimpl::nodeByName(name); }
    static MPlug plug(const std::string& plugName)
    {
        MSelectionList l;
        MPlug p;
        EXPECT_TRUE(l.add(MString(plugName.c_str()))) << plugName;
        l.getPlug(0, p);
        return p;
    }
    static std::string source(const std::string& dst)
    {
        MPlug s = plug(dst).source();
        return s.isNull() ? std::string() : std::string(s.name().asChar());
    }
    static std::vector<MFloatPoint> points(const MObject& shape)
    {
        auto d = std::dynamic_pointer_cast<hostimpl::MeshDataImpl>(hostimpl::shapeGeometry(shape));
        return d ? d->geometry->points.get() : std::vector<MFloatPoint>();
    }
};

TEST_F(DgScene, FreshSceneHasTheInitialShadingGroupAndPrimitivesJoinIt)
{
    MObject sg = node("initialShadingGroup");
    ASSERT_FALSE(sg.isNull());
    EXPECT_TRUE(sg.hasFn(MFn::kSet));
    auto r = run("polyPlane -w 2 -h 2 -sx 2 -sy 2");
    ASSERT_EQ(r.strings, (std::vector<std::string>{"pPlane1", "pPlaneShape1"}));
    // Two subdivisions each way give 3 x 3 = 9 points.
    EXPECT_EQ(points(node("pPlaneShape1")).size(), 9u);
    MSelectionList members;
    ASSERT_TRUE(MFnSet(sg).getMembers(members, false));
    ASSERT_EQ(members.length(), 1u);
    MDagPath p;
    members.getDagPath(0, p);
    EXPECT_EQ(std::string(p.fullPathName().asChar()), "|pPlane1|pPlaneShape1");
    MObjectArray sets, comps;
    ASSERT_TRUE(MFnDagNode(node("pPlaneShape1")).getConnectedSetsAndMembers(0, sets, comps, true));
    ASSERT_EQ(sets.length(), 1u);
    EXPECT_TRUE(sets[0] == sg);
    // The new object is selected; a second one gets the next number.
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    ASSERT_EQ(sel.length(), 1u);
    // Numbers are counted per base name: the cubes leave the next plane at pPlane2, and a name
    // given with -n is used without a number.
    EXPECT_EQ(run("polyCube").strings[0], "pCube1");
    EXPECT_EQ(run("polyCube -n box").strings[1], "boxShape");
    EXPECT_EQ(run("polyPlane").strings[0], "pPlane2");
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_TRUE(node("pPlane2").isNull());
    EXPECT_TRUE(node("pPlaneShape2").isNull());
}

TEST_F(DgScene, DeformerCommandInsertsIntoTheMeshChain)
{
    run("polyPlane -sx 1 -sy 1 -n plane");
    auto r = run("deformer -type tstLifter plane");
    ASSERT_EQ(r.strings, (std::vector<std::string>{"tstLifter1"}));
    // The command keeps the undeformed mesh as a second, intermediate shape under the same
    // transform, and the chain then runs from planeShapeOrig through tstLifter1 to planeShape.
    MObject orig = node("planeShapeOrig");
    ASSERT_FALSE(orig.isNull());
    MFnDagNode origFn(orig);
    EXPECT_TRUE(origFn.isIntermediateObject());
    EXPECT_EQ(std::string(origFn.fullPathName().asChar()), "|plane|planeShapeOrig");
    EXPECT_EQ(source("tstLifter1.input[0].inputGeometry"), "planeShapeOrig.outMesh");
    EXPECT_EQ(source("planeShape.inMesh"), "tstLifter1.outputGeometry[0]");
    EXPECT_EQ(points(orig).size(), 4u);

    // A second deformer goes between the first and the shape.
    run("select -r plane");
    // With no object named, the command takes the selection. The new deformer is put last, so its
    // input is the output of tstLifter1 and it alone feeds the visible shape.
    EXPECT_EQ(run("deformer -type tstLifter").strings[0], "tstLifter2");
    EXPECT_EQ(source("tstLifter2.input[0].inputGeometry"), "tstLifter1.outputGeometry[0]");
    EXPECT_EQ(source("planeShape.inMesh"), "tstLifter2.outputGeometry[0]");

    // Undo puts back exactly what was there.
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_TRUE(node("tstLifter2").isNull());
    EXPECT_EQ(source("planeShape.inMesh"), "tstLifter1.outputGeometry[0]");
    ASSERT_TRUE(hosttest::mel("undo"));  // the select
    // This one takes back the first deformer. Its original shape goes too, and planeShape, which
    // nothing feeds any more, has its own 4 points again.
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_TRUE(node("tstLifter1").isNull());
    EXPECT_TRUE(node("planeShapeOrig").isNull());
    EXPECT_EQ(source("planeShape.inMesh"), "");
    EXPECT_EQ(points(node("planeShape")).size(), 4u);
    // A single redo replays just the first deformer; the select and the second deformer stay
    // undone.
    ASSERT_TRUE(hosttest::mel("redo"));
    EXPECT_EQ(source("planeShape.inMesh"), "tstLifter1.outputGeometry[0]");

    MStatus st;
    hostimpl::MelResult bad;
    hostimpl::melExecute("deformer -type tstDoubler plane", false, true, &bad);
    EXPECT_FALSE(hostimpl::melExecute("deformer -type tstDoubler plane", false, true, &bad));
}

// A connection the modifier refuses fails the command: nothing is inserted and the error says so.
TEST_F(DgScene, DeformerCommandFailsWhenAConnectionIsRefused)
{
    run("polyPlane -sx 1 -sy 1 -n plane");
    // Inserting needs a connection into the deformer and one out of it; refusing the first or the
    // second in turn covers a failure with none and with one already accepted.
    for (int onCall : {1, 2})
    {
        SCOPED_TRACE(onCall);
        hosttest::failCall("MDGModifier::connect", "", onCall);
        hosttest::clearRecords();
        MStatus st;
        run("deformer -type tstLifter plane", &st);
        EXPECT_FALSE(st);
        EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"deformer: Cannot insert the deformer."}));
        EXPECT_EQ(source("planeShape.inMesh"), "");
        EXPECT_TRUE(node("tstLifter1").isNull());
        // gtest runs these once around the whole test, so the loop calls them itself to give the
        // next round a fresh scene. The pair ends on SetUp, which leaves a scene for gtest's own
        // TearDown.
        TearDown();
        SetUp();
        run("polyPlane -sx 1 -sy 1 -n plane");
    }
}

TEST_F(DgScene, DagWalksSeeIntermediateShapes)
{
    run("polyPlane -sx 1 -sy 1 -n plane");
    run("deformer -type tstLifter plane");
    MDagPath path;
    ASSERT_TRUE(MDagPath::getAPathTo(node("plane"), path));
    unsigned n = 0;
    ASSERT_TRUE(path.numberOfShapesDirectlyBelow(n));
    ASSERT_EQ(n, 2u);
    std::vector<std::pair<std::string, bool>> shapes;
    for (unsigned i = 0; i < n; ++i)
    {
        // Each extend lengthens the same path, so the pop at the end of the turn is what brings it
        // back to the transform; without it the next index would be looked up below a shape.
        ASSERT_TRUE(path.extendToShapeDirectlyBelow(i));
        EXPECT_EQ(path.apiType(), MFn::kMesh);
        EXPECT_EQ(path.length(), 2u);
        shapes.push_back({path.partialPathName().asChar(), MFnDagNode(path).isIntermediateObject()});
        ASSERT_TRUE(path.pop());
    }
    EXPECT_EQ(shapes, (std::vector<std::pair<std::string, bool>>{{"planeShape", false}, {"planeShapeOrig", true}}));
    EXPECT_EQ(path.apiType(), MFn::kTransform);
    // Without an index the visible shape is chosen although there are two.
    ASSERT_TRUE(path.extendToShape());
    EXPECT_EQ(std::string(path.partialPathName().asChar()), "planeShape");

    // Downstream of the deformer's output the first mesh is the visible shape.
    MPlug out = plug("tstLifter1.outputGeometry[0]");
    MItDependencyGraph down(out, MFn::kMesh, MItDependencyGraph::kDownstream, MItDependencyGraph::kDepthFirst,
                            MItDependencyGraph::kPlugLevel);
    ASSERT_FALSE(down.isDone());
    EXPECT_EQ(std::string(MFnDependencyNode(down.currentItem()).name().asChar()), "planeShape");
    // Upstream of the shape, node level, unfiltered: the shape itself, then the deformer, then Orig.
    MObject shape = node("planeShape");
    std::vector<std::string> up;
    for (MItDependencyGraph it(shape, MFn::kInvalid, MItDependencyGraph::kUpstream, MItDependencyGraph::kDepthFirst,
                               MItDependencyGraph::kNodeLevel);
         !it.isDone(); it.next())
        up.push_back(MFnDependencyNode(it.currentItem()).name().asChar());
    EXPECT_EQ(up, (std::vector<std::string>{"planeShape", "tstLifter1", "planeShapeOrig"}));
    // Pruned at the deformer, the walk does not go on above it; filtered, the root is skipped.
    up.clear();
    for (MItDependencyGraph it(shape, MFn::kInvalid, MItDependencyGraph::kUpstream); !it.isDone(); it.next())
    {
        // The name is recorded before the prune, so the deformer itself is in the list and only
        // what lies above it is cut off.
        up.push_back(MFnDependencyNode(it.currentItem()).name().asChar());
        if (it.currentItem().hasFn(MFn::kGeometryFilt)) it.prune();
    }
    EXPECT_EQ(up, (std::vector<std::string>{"planeShape", "tstLifter1"}));
    MItDependencyGraph deformers(shape, MFn::kGeometryFilt, MItDependencyGraph::kUpstream);
    ASSERT_FALSE(deformers.isDone());
    EXPECT_EQ(std::string(MFnDependencyNode(deformers.currentItem()).name().asChar()), "tstLifter1");

    // A transform whose only mesh is an intermediate object still counts it as a shape below.
    run("createNode transform -n t");
    run("createNode mesh -n tShape -p t");
    run("setAttr tShape.intermediateObject 1");
    MDagPath tp;
    MDagPath::getAPathTo(node("t"), tp);
    ASSERT_TRUE(tp.numberOfShapesDirectlyBelow(n));
    EXPECT_EQ(n, 1u);
    ASSERT_TRUE(tp.extendToShapeDirectlyBelow(0));
    EXPECT_TRUE(tp.hasFn(MFn::kMesh));
    EXPECT_TRUE(MFnDagNode(tp).isIntermediateObject());
    EXPECT_FALSE(tp.extendToShapeDirectlyBelow(1));
    EXPECT_EQ(std::string(tp.fullPathName().asChar()), "|t|tShape");
}

// Lifter raises y by 1 times envelope times vertex weight. The test changes one factor at a time
// and counts the entries in calls to tell when the deformer ran.
TEST_F(DgScene, DeformerDeformsACopyOfItsInput)
{
    run("polyPlane -sx 1 -sy 1 -n plane");
    run("deformer -type tstLifter plane");
    MObject def = node("tstLifter1");
    auto* lifter = static_cast<Lifter*>(MFnDependencyNode(def).userNode());
    ASSERT_NE(lifter, nullptr);
    const auto before = points(node("planeShapeOrig"));
    ASSERT_EQ(before.size(), 4u);
    auto after = points(node("planeShape"));
    // Reading the original did not run the deformer; reading planeShape did, once.
    ASSERT_EQ(lifter->calls.size(), 1u);
    EXPECT_EQ(lifter->calls[0].index, 0u);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_FLOAT_EQ(after[0].y, before[0].y + 1.0f);
    EXPECT_FLOAT_EQ(points(node("planeShapeOrig"))[0].y, before[0].y);  // the input is left alone
    // Envelope 0: deform still runs and the output is the input.
    run("setAttr tstLifter1.envelope 0");
    // Setting the envelope made the chain dirty, so this read runs deform a second time and adds
    // nothing to y.
    after = points(node("planeShape"));
    ASSERT_EQ(lifter->calls.size(), 2u);
    EXPECT_FLOAT_EQ(lifter->calls[1].envelope, 0.0f);
    EXPECT_FLOAT_EQ(after[0].y, before[0].y);
    // Reading again without a change evaluates nothing.
    points(node("planeShape"));
    EXPECT_EQ(lifter->calls.size(), 2u);
    // Per-vertex weights default to 1; a set weight scales that vertex only.
    run("setAttr tstLifter1.envelope 1");
    run("setAttr tstLifter1.weightList[0].weights[1] 0.5");
    after = points(node("planeShape"));
    EXPECT_FLOAT_EQ(after[0].y, before[0].y + 1.0f);
    // Weight 0.5 lifts vertex 1 by 0.5, while vertex 0, with no weight set, rises by the full 1.
    EXPECT_FLOAT_EQ(after[1].y, before[1].y + 0.5f);
    // New original geometry flows down the chain and is deformed again.
    auto moved = std::static_pointer_cast<hostimpl::MeshDataImpl>(hostimpl::shapeGeometry(node("planeShapeOrig"))->clone());
    // The edit is made on a clone, so the shape's own data stays unchanged until setShapeGeometry
    // hands the new mesh over and dirties what lies downstream.
    moved->geometry->points[0].y += 10.0f;
    ASSERT_TRUE(hostimpl::setShapeGeometry(node("planeShapeOrig"), moved));
    // 10 from the edit plus 1 from the deformer.
    EXPECT_FLOAT_EQ(points(node("planeShape"))[0].y, before[0].y + 11.0f);
    // The world mesh follows the transform.
    run("setAttr plane.translateY 2");
    auto world = std::dynamic_pointer_cast<hostimpl::MeshDataImpl>(plug("planeShape.worldMesh[0]").asMObject().impl());
    ASSERT_TRUE(world);
    // Vertex 1 carries 0.5 from its weight and 2 from the transform, which the local mesh does not
    // include.
    EXPECT_FLOAT_EQ(world->geometry->points[1].y, before[1].y + 2.5f);
}

// Uses outputs 0 and 2 with a gap at 1, so that a position in the returned list and a logical
// index differ and cannot be mixed up unnoticed.
TEST_F(DgScene, GeometryFilterReportsSparseGeometryIndices)
{
    run("polyPlane -sx 1 -sy 1 -n a");
    run("polyPlane -sx 1 -sy 1 -n b");
    run("createNode tstLifter -n def");
    for (auto [shape, idx] : std::vector<std::pair<std::string, int>>{{"aShape", 0}, {"bShape", 2}})
    {
        const std::string i = std::to_string(idx);
        run("createNode mesh -n " + shape + "Orig -p " + shape.substr(0, 1));
        // Wires each shape to both ends of the deformer, inMesh from the output and worldMesh into
        // the input. That closes a loop; the test asks about the wiring and reads no points
        // through it.
        run("connectAttr def.outputGeometry[" + i + "] " + shape + ".inMesh");
        run("connectAttr " + shape + ".worldMesh[0] def.input[" + i + "].inputGeometry");
    }
    MFnGeometryFilter fn(node("def"));
    MObjectArray outs;
    ASSERT_TRUE(fn.getOutputGeometry(outs));
    // The list is packed: bShape is at position 1 although it hangs on output 2.
    ASSERT_EQ(outs.length(), 2u);
    EXPECT_TRUE(outs[0] == node("aShape"));
    EXPECT_TRUE(outs[1] == node("bShape"));
    MStatus st;
    EXPECT_EQ(fn.indexForOutputShape(node("aShape"), &st), 0u);
    EXPECT_TRUE(st);
    EXPECT_EQ(fn.indexForOutputShape(node("bShape"), &st), 2u);
    EXPECT_TRUE(st);
    // The deformer does not drive a shading group, so the status is what tells; the returned index
    // means nothing then.
    fn.indexForOutputShape(node("initialShadingGroup"), &st);
    EXPECT_FALSE(st);
    // The second connection, counted from 0 as number 1, is the one at logical index 2.
    EXPECT_EQ(fn.indexForOutputConnection(1), 2u);
    EXPECT_TRUE(fn.outputShapeAtIndex(2) == node("bShape"));
    fn.outputShapeAtIndex(1, &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(fn.inputShapeAtIndex(2) == node("bShape"));
    EXPECT_FLOAT_EQ(fn.envelope(), 1.0f);
}

TEST_F(DgScene, ModifierUndoRestoresWhatDoItChanged)
{
    MObject a = node("initialShadingGroup");
    (void)a;
    MDGModifier mod;
    // createNode hands back usable objects at once, so the steps below can refer to their plugs
    // before doIt has run.
    MObject x = mod.createNode("tstDoubler");
    MObject y = mod.createNode("tstDoubler");
    ASSERT_FALSE(x.isNull());
    mod.renameNode(x, "first");
    mod.connect(MPlug(x, Doubler::aOut), MPlug(y, Doubler::aIn));
    mod.newPlugValueFloat(MPlug(x, Doubler::aIn), 4.0f);
    // layer[3] does not exist yet. doIt creates it for this value, and undoIt has to take the
    // element away again, not just the value.
    mod.newPlugValueFloat(MPlug(MPlug(x, Doubler::aLayer).elementByLogicalIndex(3).child(Doubler::aWeight)), 0.5f);
    ASSERT_TRUE(mod.doIt());
    EXPECT_FALSE(node("first").isNull());
    // x doubles 4 to 8 and y doubles that to 16.
    EXPECT_FLOAT_EQ(MPlug(y, Doubler::aOut).asFloat(), 16.0f);
    EXPECT_EQ(MPlug(x, Doubler::aLayer).numElements(), 1u);

    ASSERT_TRUE(mod.undoIt());
    EXPECT_TRUE(node("first").isNull());
    EXPECT_EQ(hostimpl::scene().nodes.size(), 3u);  // only the new scene's persp, perspShape and initialShadingGroup
    // x still answers after the undo, because mod keeps the node for a later doIt. The element is
    // gone and inVal is back at its default 1.
    EXPECT_EQ(MPlug(x, Doubler::aLayer).numElements(), 0u);
    EXPECT_FLOAT_EQ(MPlug(x, Doubler::aIn).asFloat(), 1.0f);
    ASSERT_TRUE(mod.doIt());
    EXPECT_FLOAT_EQ(MPlug(y, Doubler::aOut).asFloat(), 16.0f);

    // Deleting a node takes its connections; undo brings both back.
    MDGModifier del;
    del.deleteNode(x);
    ASSERT_TRUE(del.doIt());
    EXPECT_FALSE(MPlug(y, Doubler::aIn).isConnected());
    del.undoIt();
    EXPECT_EQ(std::string(MPlug(y, Doubler::aIn).source().name().asChar()), "first.outVal");

    // A queued command runs at doIt and is undone with the rest.
    run("polyPlane -n p");
    MDGModifier cmd;
    // No object is named, so the command works on the selection, which is p since polyPlane
    // selects what it makes.
    cmd.commandToExecute("deformer -type tstLifter;");
    const size_t queued = hostimpl::undoableCommands().size();
    ASSERT_TRUE(cmd.doIt());
    EXPECT_FALSE(node("tstLifter1").isNull());
    EXPECT_EQ(hostimpl::undoableCommands().size(), queued);  // the modifier keeps it
    cmd.undoIt();
    EXPECT_TRUE(node("tstLifter1").isNull());
    ASSERT_TRUE(cmd.doIt());
    EXPECT_EQ(source("pShape.inMesh"), "tstLifter1.outputGeometry[0]");
}

// One typed attribute that takes whichever array setAttr hands it.
class ArrayHolder : public MPxNode
{
public:
    static void* creator() { return new ArrayHolder; }
    static MStatus initialize()
    {
        MFnTypedAttribute t;
        aData = t.create("data", "dt", MFnData::kDoubleArray);
        return addAttribute(aData);
    }
    inline static MObject aData;
};

// Length of the array a plug holds, whichever of four kinds it is. Zero can mean an empty array or
// data of none of these kinds.
unsigned int arrayLength(const MPlug& p)
{
    const MObject o = p.asMObject();
    if (o.hasFn(MFn::kDoubleArrayData)) return MFnDoubleArrayData(o).length();
    if (o.hasFn(MFn::kFloatArrayData)) return MFnFloatArrayData(o).length();
    if (o.hasFn(MFn::kIntArrayData)) return MFnIntArrayData(o).length();
    if (o.hasFn(MFn::kPointArrayData)) return MFnPointArrayData(o).length();
    return 0;
}

// A pointArray takes 4 numbers per element, a vectorArray 3 and the others 1, and the count must
// be a whole number the line has values for. pointArray 2 therefore needs 8 numbers, and the
// refused line with 7 falls short.
TEST_F(DgScene, TypedArraySetAttrTakesOnlyACountTheValuesCover)
{
    MObject none;
    MFnPlugin plugin(none, "test", "1.0");
    ASSERT_TRUE(plugin.registerNode("tstArrayHolder", MTypeId(0x7f00a), ArrayHolder::creator, ArrayHolder::initialize));
    run("createNode tstArrayHolder -n h");
    // The lines share one plug, so their order counts: doubleArray must stay last, because the
    // refused lines further down are checked against the 3 values it leaves.
    const struct
    {
        const char* line;
        unsigned int length;
    } accepted[] = {
        {"setAttr h.data -type \"pointArray\" 2 1 2 3 1 4 5 6 1", 2},
        {"setAttr h.data -type \"vectorArray\" 1 1 2 3", 1},
        {"setAttr h.data -type \"floatArray\" 0", 0},
        {"setAttr h.data -type \"Int32Array\" 2 -7 2147483647 99", 2},  // values past the count are ignored
        {"setAttr h.data -type \"doubleArray\" 3 0.5 1 2", 3},
    };
    for (const auto& c : accepted)
    {
        run(c.line);
        EXPECT_EQ(arrayLength(plug("h.data")), c.length) << c.line;
    }

    // Each refused line leaves the three doubles above in place and reports one error.
    const char* refused[] = {
        "setAttr h.data -type \"pointArray\" -1 1 2 3 1",
        "setAttr h.data -type \"pointArray\" 4611686018427387904 1 2 3 1",  // times 4 wraps to 0
        "setAttr h.data -type \"pointArray\" 2 1 2 3 1 4 5 6",
        "setAttr h.data -type \"vectorArray\" 1.5 1 2 3 4 5 6",
        "setAttr h.data -type \"vectorArray\" 6148914691236517206 1 2 3",  // times 3 wraps to 2
        "setAttr h.data -type \"floatArray\" 1e30 1",
        "setAttr h.data -type \"floatArray\" 2 1",
        "setAttr h.data -type \"doubleArray\" -3 1 2 3",
        "setAttr h.data -type \"doubleArray\" 18446744073709551616 1",
        "setAttr h.data -type \"Int32Array\" 0.5 1",
        "setAttr h.data -type \"Int32Array\" 1 1e12",
        "setAttr h.data -type \"Int32Array\" 1 2.5",
    };
    for (const char* line : refused)
    {
        hosttest::clearRecords();
        MStatus st;
        run(line, &st);
        EXPECT_FALSE(st) << line;
        ASSERT_EQ(hosttest::errors().size(), 1u) << line;
        // rfind with position 0 matches at the start only, so this tests for a prefix.
        EXPECT_EQ(hosttest::errors()[0].rfind("setAttr: ", 0), 0u) << hosttest::errors()[0];
        // A refused line must not replace the data, not even by an empty array.
        EXPECT_EQ(arrayLength(plug("h.data")), 3u) << line;
    }
}

TEST_F(DgScene, SetAttrAndGetAttrByType)
{
    run("createNode tstDoubler -n d");
    // One set line, the get line that reads the effect, and the numbers expected; set and get may
    // name different plugs, as with inVal 2 read back as outVal 4.
    struct Case
    {
        std::string set, get;
        std::vector<double> expect;
    };
    // The cases run in order on one node and leave their values behind: the size checks and the
    // envelope connection below rely on layer[4], layer[1] and inVal 2.
    const std::vector<Case> cases = {
        {"setAttr d.inVal 3", "getAttr d.inVal", {3}},
        {"setAttr d.inVal 42", "getAttr d.inVal", {10}},  // clamped to the maximum
        {"setAttr d.inVal 2", "getAttr d.outVal", {4}},
        {"setAttr d.layer[4].perGeo[1].tweak[2] -type float3 1 2 3", "getAttr d.layer[4].perGeo[1].tweak[2]", {1, 2, 3}},
        {"setAttr d.layer[1].weight 0.25", "getAttr d.layer[1].weight", {0.25}},
    };
    for (const auto& c : cases)
    {
        run(c.set);
        auto r = run(c.get);
        // A reply can carry its numbers as doubles or as ints, so both go into one list to
        // compare.
        std::vector<double> got = r.doubles;
        for (int i : r.ints) got.push_back(i);
        EXPECT_EQ(got, c.expect) << c.set << " / " << c.get;
    }
    // Counts the elements that exist, 1 and 4, not the highest index.
    EXPECT_EQ(run("getAttr -size d.layer").ints, (std::vector<int>{2}));
    EXPECT_EQ(run("getAttr -size d.layer[4].perGeo[1].tweak").ints, (std::vector<int>{1}));
    ASSERT_TRUE(hosttest::mel("undo"));  // the last setAttr
    // The getAttr calls in between left nothing to undo, so the undo reached the weight setting
    // and removed layer[1], which that setting had created.
    EXPECT_EQ(run("getAttr -size d.layer").ints, (std::vector<int>{1}));

    run("polyPlane -n p");
    run("setAttr p.translate 1 2 3");
    EXPECT_EQ(run("getAttr p.translate").doubles, (std::vector<double>{1, 2, 3}));
    // A short name finds the plug as well; name gives the long form and partialName the short one.
    EXPECT_EQ(std::string(plug("p.tx").name().asChar()), "p.translateX");
    EXPECT_EQ(std::string(plug("p.tx").partialName().asChar()), "tx");
    run("setAttr p.rotateY 90");
    EXPECT_NEAR(run("getAttr p.rotateY").doubles[0], 90.0, 1e-9);
    MDagPath path;
    MDagPath::getAPathTo(node("pShape"), path);
    // Row 3 holds the translation and row 0 the image of the x axis, as vectors are rows here.
    const MMatrix m = path.inclusiveMatrix();
    EXPECT_NEAR(m[3][0], 1.0, 1e-12);
    EXPECT_NEAR(m[3][2], 3.0, 1e-12);
    EXPECT_NEAR(m[0][2], -1.0, 1e-12);  // x goes to -z under a 90 degree turn about y

    // Typed data: a float array and a string.
    run("createNode tstLifter -n def");
    MStatus st;
    hostimpl::MelResult r;
    EXPECT_FALSE(hostimpl::melExecute("setAttr def.outputGeometry[0] 1", false, true, &r));
    run("connectAttr d.outVal def.envelope");
    // A direct set is refused while the plug is connected. inVal 2 gives outVal 4, which reaches
    // the envelope through the connection.
    EXPECT_FALSE(hostimpl::melExecute("setAttr def.envelope 0.5", false, true, &r));
    EXPECT_FLOAT_EQ(static_cast<float>(run("getAttr def.envelope").doubles[0]), 4.0f);  // not clamped
}

} // namespace

namespace {

class DgCommands : public DgScene
{
};

TEST_F(DgCommands, ConnectionEditsAndTheirUndo)
{
    run("createNode tstDoubler -n a");
    run("createNode tstDoubler -n b");
    run("connectAttr a.outVal b.inVal");
    EXPECT_EQ(run("listConnections -s 1 -d 0 -p 1 b").strings, (std::vector<std::string>{"a.outVal"}));
    EXPECT_EQ(run("listConnections a").strings, (std::vector<std::string>{"b"}));
    MStatus st;
    hostimpl::MelResult r;
    EXPECT_FALSE(hostimpl::melExecute("connectAttr a.inVal b.inVal", false, true, &r));  // already fed
    // -f replaces the existing source in one step, and one undo brings the old one back.
    run("connectAttr -f a.inVal b.inVal");
    EXPECT_EQ(source("b.inVal"), "a.inVal");
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_EQ(source("b.inVal"), "a.outVal");
    run("disconnectAttr a.outVal b.inVal");
    EXPECT_EQ(source("b.inVal"), "");
    EXPECT_FALSE(hostimpl::melExecute("disconnectAttr a.outVal b.inVal", false, true, &r));
    // The refused disconnect left nothing to undo, so this reverses the one that worked.
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_EQ(source("b.inVal"), "a.outVal");

    // A connected element goes only with -b true; undo brings it back with its connection.
    run("connectAttr a.outVal b.layer[2].weight");
    run("setAttr b.layer[5].weight 3");
    EXPECT_FALSE(hostimpl::melExecute("removeMultiInstance b.layer[2]", false, true, &r));
    run("removeMultiInstance -b true b.layer[2]");
    // layer[2] came into being with its connection and is gone now, so layer[5] is left.
    EXPECT_EQ(run("getAttr -size b.layer").ints, (std::vector<int>{1}));
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_EQ(run("getAttr -size b.layer").ints, (std::vector<int>{2}));
    EXPECT_EQ(source("b.layer[2].weight"), "a.outVal");

    // Delete, rename and their undo.
    run("delete a");
    EXPECT_TRUE(node("a").isNull());
    EXPECT_EQ(source("b.inVal"), "");
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_EQ(source("b.inVal"), "a.outVal");
    EXPECT_EQ(run("rename a c").strings, (std::vector<std::string>{"c"}));
    EXPECT_EQ(run("rename b c").strings, (std::vector<std::string>{"c1"}));
    // Takes back just the second rename: the node once called a stays c.
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_FALSE(node("b").isNull());
}

// getDagPath's component defaults to the shared null object; asking without one must leave it null.
TEST_F(DgCommands, DagPathWithoutComponentLeavesTheSharedNullObject)
{
    run("polyPlane -n p");
    MSelectionList byName;
    ASSERT_TRUE(byName.add("p"));
    MDagPath path;
    ASSERT_TRUE(byName.getDagPath(0, path));
    MSelectionList withComponent;
    ASSERT_TRUE(withComponent.add(path, node("pShape")));  // any object stands in for a component
    MDagPath back;
    ASSERT_TRUE(withComponent.getDagPath(0, back));
    EXPECT_TRUE(MObject::kNullObj.isNull());
    MObject component;
    ASSERT_TRUE(withComponent.getDagPath(0, back, component));
    EXPECT_FALSE(component.isNull());
}

TEST_F(DgCommands, SelectionAndShadingGroupMembership)
{
    run("polyPlane -n p");
    run("polyCube -n c");
    run("select -r p c");
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    ASSERT_EQ(sel.length(), 2u);
    MDagPath path;
    ASSERT_TRUE(sel.getDagPath(1, path));
    EXPECT_EQ(std::string(path.fullPathName().asChar()), "|c");
    run("select -d p");
    // sel is a copy of the selection, so it has to be fetched again after each command.
    MGlobal::getActiveSelectionList(sel);
    EXPECT_EQ(sel.length(), 1u);
    ASSERT_TRUE(hosttest::mel("undo"));
    MGlobal::getActiveSelectionList(sel);
    EXPECT_EQ(sel.length(), 2u);
    run("select -cl");
    MGlobal::getActiveSelectionList(sel);
    EXPECT_EQ(sel.length(), 0u);

    // A shape sits in one shading group at a time; a new shape can join.
    run("createNode shadingEngine -n other");
    MFnSet other(node("other"));
    // pShape has been in initialShadingGroup since polyPlane made it. addMember refuses and does
    // not move it, so it has to be removed there first.
    EXPECT_FALSE(other.addMember(node("pShape")));
    MFnSet initial(node("initialShadingGroup"));
    ASSERT_TRUE(initial.removeMember(node("pShape")));
    EXPECT_FALSE(initial.isMember(node("pShape")));
    ASSERT_TRUE(other.addMember(node("pShape")));
    EXPECT_TRUE(other.isMember(node("pShape")));
    MObjectArray sets, comps;
    MFnDagNode(node("pShape")).getConnectedSetsAndMembers(0, sets, comps, true);
    ASSERT_EQ(sets.length(), 1u);
    EXPECT_TRUE(sets[0] == node("other"));

    // Deleting a member takes its set element with it; the transform stays; undo restores both.
    EXPECT_EQ(run("getAttr -size initialShadingGroup.dagSetMembers").ints, (std::vector<int>{1}));
    run("delete cShape");
    EXPECT_FALSE(node("c").isNull());
    // pShape moved to the other group above, so cShape was the one member left.
    EXPECT_EQ(run("getAttr -size initialShadingGroup.dagSetMembers").ints, (std::vector<int>{0}));
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_EQ(run("getAttr -size initialShadingGroup.dagSetMembers").ints, (std::vector<int>{1}));
    EXPECT_TRUE(initial.isMember(node("cShape")));
}

} // namespace

namespace {

TEST_F(DgCommands, PluginShapeBesideAMesh)
{
    ASSERT_TRUE(dgtest::registerTestShape());
    run("polyPlane -sx 1 -sy 1 -n p");
    run("setAttr p.translateX 5");
    MObject mesh = node("pShape");
    MDagModifier dag;
    MStatus st;
    // Naming p as parent puts the new shape beside the mesh under one transform, so it shares the
    // translation of 5 checked below.
    MObject shape = dag.createNode("tstViewer", node("p"), &st);
    ASSERT_TRUE(st);
    ASSERT_TRUE(dag.doIt());
    MFnDependencyNode fn(shape);
    EXPECT_EQ(std::string(fn.name().asChar()), "tstViewer1");
    EXPECT_TRUE(shape.hasFn(MFn::kShape));
    EXPECT_FALSE(shape.hasFn(MFn::kMesh));
    MDagPath path;
    ASSERT_TRUE(MDagPath::getAPathTo(shape, path));
    EXPECT_EQ(std::string(path.fullPathName().asChar()), "|p|tstViewer1");
    EXPECT_NEAR(path.inclusiveMatrix()[3][0], 5.0, 1e-12);

    // Feed it, hide the mesh, share the shading group; then take it away again.
    MDGModifier mod;
    mod.connect(MFnDependencyNode(mesh).findPlug("outMesh", true), fn.findPlug("inputMesh", true));
    mod.newPlugValueBool(MFnDependencyNode(mesh).findPlug("visibility", true), false);
    ASSERT_TRUE(mod.doIt());
    EXPECT_TRUE(fn.findPlug("dummyOutput", true).asBool());
    EXPECT_EQ(hostimpl::nodeOf(shape)->computeCount, 1);
    MObjectArray sets, comps;
    MFnDagNode(mesh).getConnectedSetsAndMembers(0, sets, comps, true);
    ASSERT_EQ(sets.length(), 1u);
    ASSERT_TRUE(MFnSet(sets[0]).addMember(shape));
    EXPECT_TRUE(MFnSet(sets[0]).isMember(shape));
    // A change of the mesh reaches the shape.
    run("setAttr p.translateX 6");
    // Still 1: no output has been read since, and a set by itself computes nothing.
    EXPECT_EQ(hostimpl::nodeOf(shape)->computeCount, 1);
    MPlug world = MFnDependencyNode(shape).findPlug("worldMatrix", false).elementByLogicalIndex(0);
    MObject wm = world.asMObject();
    EXPECT_FALSE(wm.isNull());

    MDGModifier del;
    del.newPlugValueBool(MFnDependencyNode(mesh).findPlug("visibility", true), true);
    del.deleteNode(shape);
    ASSERT_TRUE(del.doIt());
    EXPECT_TRUE(node("tstViewer1").isNull());
    EXPECT_FALSE(node("p").isNull());
    // Deleting the shape also takes it out of the set, without a removeMember call.
    EXPECT_FALSE(MFnSet(sets[0]).isMember(shape));
    EXPECT_TRUE(MFnDependencyNode(mesh).findPlug("visibility", true).asBool());
}

// Maya's two forms: deleteNode(node) takes the parent transforms the node leaves empty, as the
// delete command does; deleteNode(node, false) takes the node alone.
TEST_F(DgScene, DeleteNodeFormsAndTheParentsTheyTake)
{
    MStatus (MDGModifier::*const alone)(const MObject&) = &MDGModifier::deleteNode;
    MStatus (MDGModifier::*const choosing)(const MObject&, bool) = &MDGModifier::deleteNode;
    struct Case
    {
        const char* what;
        std::function<MStatus(MDGModifier&, const MObject&)> remove;
        bool sibling;  // the shape's transform has a second shape
        bool parentsGo;
    };
    const Case cases[] = {
        {"one argument", [alone](MDGModifier& m, const MObject& n) { return (m.*alone)(n); }, false, true},
        {"includeParents true", [choosing](MDGModifier& m, const MObject& n) { return (m.*choosing)(n, true); }, false,
         true},
        {"includeParents false", [choosing](MDGModifier& m, const MObject& n) { return (m.*choosing)(n, false); }, false,
         false},
        {"one argument beside a sibling", [alone](MDGModifier& m, const MObject& n) { return (m.*alone)(n); }, true,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        run("createNode transform -n top; createNode transform -n mid -p top; createNode mesh -n leaf -p mid");
        if (c.sibling) run("createNode mesh -n other -p mid");
        const MObject top = node("top"), mid = node("mid"), leaf = node("leaf");
        MDagModifier modifier;
        ASSERT_TRUE(c.remove(modifier, leaf));
        ASSERT_TRUE(modifier.doIt());
        EXPECT_TRUE(node("leaf").isNull());
        EXPECT_EQ(node("mid").isNull(), c.parentsGo);
        EXPECT_EQ(node("top").isNull(), c.parentsGo);
        ASSERT_TRUE(modifier.undoIt());
        EXPECT_TRUE(node("leaf") == leaf);
        EXPECT_TRUE(node("mid") == mid);
        EXPECT_TRUE(node("top") == top);
        EXPECT_EQ(std::string(MFnDagNode(leaf).fullPathName().asChar()), "|top|mid|leaf");
        run("delete top");
    }
}

} // namespace

namespace {

// Each case runs its call twice, first without a fault and then with one planned for that call and
// argument. The first run shows that the call works by itself, so the second failure is due to the
// plan.
TEST_F(DgCommands, FaultPlanReachesGraphCalls)
{
    run("polyPlane -sx 1 -sy 1 -n p");
    run("deformer -type tstLifter p");
    MObject def = node("tstLifter1");
    // The cases hold def and block by reference and the block points at the node of def, so both
    // must outlive the list.
    MDataBlock block(hostimpl::nodeOf(def).get());
    struct Case
    {
        const char* call;
        const char* arg;
        std::function<bool()> succeeds;
    };
    // arg is the text form of what the call is given, so list index 0 and element index 0 are
    // written as strings.
    const std::vector<Case> cases = {
        {"MSelectionList::add", "p", [] { MSelectionList l; return bool(l.add("p")); }},
        {"MSelectionList::getDagPath", "0", [] { MSelectionList l; l.add("p"); MDagPath d; return bool(l.getDagPath(0, d)); }},
        {"MFnDependencyNode::findPlug", "envelope", [&] { MStatus s; MFnDependencyNode(def).findPlug("envelope", true, &s); return bool(s); }},
        {"MFnGeometryFilter::getOutputGeometry", "", [&] { MObjectArray a; return bool(MFnGeometryFilter(def).getOutputGeometry(a)); }},
        {"MFnGeometryFilter::indexForOutputShape", "", [&] { MStatus s; MFnGeometryFilter(def).indexForOutputShape(node("pShape"), &s); return bool(s); }},
        {"MDataBlock::outputArrayValue", "input", [&] { MStatus s; block.outputArrayValue(MPxGeometryFilter::input, &s); return bool(s); }},
        {"MDataBlock::inputValue", "envelope", [&] { MStatus s; block.inputValue(MPxGeometryFilter::envelope, &s); return bool(s); }},
        {"MArrayDataHandle::jumpToElement", "0", [&] { return bool(block.outputArrayValue(MPxGeometryFilter::input).jumpToElement(0)); }},
        {"MDagModifier::createNode", "mesh", [] { MDagModifier m; MStatus s; m.createNode("mesh", MObject::kNullObj, &s); return bool(s); }},
        {"MDGModifier::doIt", "", [] { MDGModifier m; return bool(m.doIt()); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.succeeds()) << c.call;
        hosttest::failCall(c.call, c.arg);
        EXPECT_FALSE(c.succeeds()) << c.call;
        // A fault left in place could hit a later case: the getDagPath case also calls add with p,
        // the very call the first one fails.
        hostimpl::clearFaults();
    }
}

} // namespace
