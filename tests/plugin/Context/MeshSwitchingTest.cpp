/*
 * Checks how MeshSwitching swaps the meshes of a deformer for tvMesh shapes and back, on small
 * plane scenes built by the shared fixture. A test normally builds a scene, calls initSculpt, then
 * binds the selected layer's plugs or runs an operation, and finishSculpting puts the meshes back.
 * The arrays inside the state are parallel, so index i stands for the same mesh in each. Results
 * are read from the scene itself and from the host's recorded errors, warnings and status reports,
 * which tests clear before the step they judge. Some tests make a chosen host call fail to see
 * what is rolled back or carried on.
 */
#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnSet.h>
#include <maya/MGlobal.h>

#include <string>
#include <vector>

#include "Context/MeshSwitching.h"
#include "SculptScene.h"

using sculpttest::floats;
using sculpttest::nodesOfType;
using sculpttest::plugNamed;
using tovrik::MeshSwitching;
using tovrik::TvMeshInfo;

namespace {

// The state lives as long as the test, not the scene: tests that rebuild the scene per case use
// the same object again, so each case has to leave it empty.
class MeshSwitchingTest : public sculpttest::SculptSceneTest
{
protected:
    MeshSwitching state;
};

// What a switched mesh looks like: the shape under the mesh's transform, fed by its outMesh,
// output forced on, mesh hidden, shape in the mesh's shading group.
TEST_F(MeshSwitchingTest, SetUpPutsAConnectedShapeInPlaceOfEachMesh)
{
    makeScene({"a", "b"});
    // Drops whatever building the scene recorded, so the empty warning and error lists at the end
    // speak for initSculpt alone.
    hosttest::clearRecords();
    ASSERT_TRUE(state.initSculpt(m_deformerName));

    ASSERT_EQ(state.m_meshes.length(), 2u);
    ASSERT_EQ(state.m_tvMeshes.length(), 2u);
    EXPECT_EQ(nodesOfType("tvMesh").size(), 2u);
    const char* planes[] = {"a", "b"};
    for (unsigned int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(planes[i]);
        const std::string mesh = std::string(planes[i]) + "Shape";
        EXPECT_EQ(MFnDependencyNode(state.m_meshes[i]).name().asChar(), mesh);
        // m_tvMeshes runs parallel to m_meshes, so entry i must be the shape that replaces mesh i.
        const MObject shape = state.m_tvMeshes[i];
        EXPECT_EQ(MFnDependencyNode(shape).typeName(), "tvMesh");
        EXPECT_EQ(parentName(shape), planes[i]);
        MPlugArray sources;
        // The flags ask for incoming connections only; exactly one source is expected, the outMesh
        // of the replaced mesh.
        MFnDependencyNode(shape).findPlug("inputMesh", true).connectedTo(sources, true, false);
        ASSERT_EQ(sources.length(), 1u);
        EXPECT_EQ(sources[0].name(), MString(mesh.c_str()) + ".outMesh");
        EXPECT_TRUE(MFnDependencyNode(shape).findPlug("dummyOutput", true).asBool());
        EXPECT_FALSE(visible(mesh));
        EXPECT_TRUE(inInitialShadingGroup(shape));
    }
    EXPECT_TRUE(hosttest::warnings().empty());
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(MeshSwitchingTest, SetUpRefusesWhatIsNotACorrectiveShape)
{
    makePlane("a");
    // An existing node of the wrong type must be refused with this one message and with the scene
    // untouched.
    EXPECT_FALSE(state.initSculpt("aShape"));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"Deformer is not a CorrectiveShape: aShape"});
    // A name that matches no node must fail too; its message is left open, since the errors were
    // compared before this call.
    EXPECT_FALSE(state.initSculpt("noSuchNode"));
    EXPECT_TRUE(nodesOfType("tvMesh").empty());
    EXPECT_TRUE(visible("aShape"));
}

// A mesh without a shading group still gets its shape; only a warning tells.
TEST_F(MeshSwitchingTest, MeshWithoutShadingGroupIsSwitchedWithAWarning)
{
    makeScene({"a"});
    MFnSet setFn(sculpttest::nodeNamed("initialShadingGroup"));
    ASSERT_TRUE(setFn.removeMember(sculpttest::nodeNamed("aShape")));
    hosttest::clearRecords();
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    ASSERT_EQ(state.m_tvMeshes.length(), 1u);
    EXPECT_EQ(hosttest::warnings(), std::vector<std::string>{"No shading group found to assign."});
    EXPECT_FALSE(visible("aShape"));
    EXPECT_FALSE(inInitialShadingGroup(state.m_tvMeshes[0]));
}

// Each mesh is bound to the perGeo element of its own geometry index, whatever outputs are
// unconnected and whatever elements exist; a geometry without one stops the stroke.
TEST_F(MeshSwitchingTest, LayerPlugsArePairedByGeometryIndex)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> planes;
        int unconnected;                     // output cut from its mesh, -1 for none
        std::vector<unsigned int> perGeo;    // elements of the selected layer
        std::vector<unsigned int> expected;  // geometry index bound to each shape; empty: mismatch
    };
    // The third row shows why position is not enough: with output 1 cut, the two shapes belong to
    // geometries 0 and 2, so shape 1 must get element 2. In the fourth row element 2 is also only
    // the second existing element, so counting elements would mislead as well. The last two rows
    // each lack the element of one mesh.
    const Case cases[] = {
        {"all connected", {"a", "b"}, -1, {0, 1}, {0, 1}},
        {"first output unconnected", {"a", "b"}, 0, {0, 1}, {1}},
        {"middle output unconnected", {"a", "b", "c"}, 1, {0, 1, 2}, {0, 2}},
        {"sparse elements", {"a", "b", "c"}, 1, {0, 2}, {0, 2}},
        {"element missing for a mesh", {"a", "b"}, -1, {1}, {}},
        {"fewer elements than meshes", {"a", "b"}, -1, {0}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp once before the body and runs TearDown again after it,
        // so both have to bear being called twice in a row.
        SetUp();
        makeScene(c.planes);
        if (c.unconnected >= 0) disconnectOutput(c.unconnected, c.planes[c.unconnected]);
        makeLayer(0, c.perGeo, true);
        ASSERT_TRUE(state.initSculpt(m_deformerName));
        // Cleared after initSculpt, so the error compared below can only come from
        // updateSelectedLayerData.
        hosttest::clearRecords();

        const MStatus status = state.updateSelectedLayerData();
        std::vector<TvMeshInfo> infos;
        ASSERT_TRUE(state.getMeshInfos(infos));
        // There is one info per shape even when the update failed; only the plugs in it are then
        // null.
        ASSERT_EQ(infos.size(), state.m_tvMeshes.length());
        if (c.expected.empty())
        {
            EXPECT_FALSE(status);
            EXPECT_EQ(hosttest::errors(),
                      std::vector<std::string>{"Number of geometries in selected layer and tvMeshes do not match."});
            // Binding is all or nothing: with elements {0} for two meshes, the first mesh has a
            // match, yet its plugs must stay null too.
            for (const TvMeshInfo& info : infos)
            {
                EXPECT_TRUE(info.m_basePlug.isNull());
                EXPECT_TRUE(info.m_offsetPlug.isNull());
                EXPECT_TRUE(info.m_tweakPlug.isNull());
            }
        }
        else
        {
            ASSERT_TRUE(status);
            ASSERT_EQ(infos.size(), c.expected.size());
            for (size_t i = 0; i < infos.size(); ++i)
            {
                const unsigned int g = c.expected[i];
                EXPECT_EQ(infos[i].m_basePlug, basePlug(0, g));
                EXPECT_EQ(infos[i].m_offsetPlug, offsetPlug(0, g));
                EXPECT_EQ(infos[i].m_tweakPlug, tweakPlug(0, g));
                // The offsets expected for geometry g are the plane's points plus g + 1, so
                // geometry 0 has 1 added and geometry 2 has 3. Different values per element show
                // that the plug also reads the right data.
                EXPECT_EQ(floats(infos[i].m_offsetPlug), sculpttest::plus(sculpttest::planePoints(), g + 1.0f));
                EXPECT_TRUE(infos[i].m_node == state.m_tvMeshes[static_cast<unsigned int>(i)]);
            }
        }
        // The state outlives the case, so it must let go of this scene's nodes before TearDown and
        // the next initSculpt.
        state.finishSculpting();
        TearDown();
    }
}

TEST_F(MeshSwitchingTest, SelectedLayerIsTheFirstSelectedOne)
{
    makeScene({"a"});
    makeLayer(0, {0}, false);
    makeLayer(1, {0}, false);
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    hosttest::clearRecords();

    // Layers exist but none is selected, which must fail with an error that names the deformer.
    EXPECT_FALSE(state.updateSelectedLayerData());
    EXPECT_EQ(hosttest::errors(),
              std::vector<std::string>{"No layers selected in deformer: " + std::string(m_deformerName.asChar())});

    // Layer 2 is selected before layer 1, so the result tells index order from order of selection:
    // layer 1 must win. The same state is used again without another initSculpt, so the failed
    // update must not have spoilt it.
    makeLayer(2, {0}, true);
    ASSERT_TRUE(layer(1).child(tovrik::CorrectiveShape::aSelected).setValue(true));
    hosttest::clearRecords();
    ASSERT_TRUE(state.updateSelectedLayerData());
    ASSERT_EQ(state.m_offsetPlugs.length(), 1u);
    EXPECT_EQ(state.m_offsetPlugs[0], offsetPlug(1, 0));
    EXPECT_TRUE(hosttest::errors().empty());
}

// A set-up that fails at any of its scene edits takes back the edits made before it.
TEST_F(MeshSwitchingTest, FailedSetUpLeavesTheSceneAsItWas)
{
    struct Case
    {
        // The host call to fail, an argument that narrows it down, and which occurrence fails.
        // Failing the second tvMesh creation, for example, leaves one shape already made that has
        // to be removed again.
        const char* call;
        const char* arg;
        int onCall;
    };
    // Two meshes: per mesh one shape creation and one modifier for connection and visibility.
    const Case cases[] = {
        {"MDGModifier::doIt", "", 1}, {"MDGModifier::doIt", "", 2}, {"MDGModifier::doIt", "", 3},
        {"MDGModifier::doIt", "", 4}, {"MDagModifier::createNode", "tvMesh", 2}, {"MDGModifier::connect", "", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " call " + std::to_string(c.onCall));
        SetUp();
        makeScene({"a", "b"});
        MFnSet setFn(sculpttest::nodeNamed("initialShadingGroup"));
        MSelectionList membersBefore;
        setFn.getMembers(membersBefore, false);
        // Set only once the scene stands, so that building it cannot run into the failure.
        hosttest::failCall(c.call, c.arg, c.onCall);

        EXPECT_FALSE(state.initSculpt(m_deformerName));
        EXPECT_TRUE(nodesOfType("tvMesh").empty());
        EXPECT_TRUE(visible("aShape"));
        EXPECT_TRUE(visible("bShape"));
        MSelectionList membersAfter;
        setFn.getMembers(membersAfter, false);
        // The new shapes join the mesh's shading group, so a rollback that left one behind would
        // show as a higher member count.
        EXPECT_EQ(membersAfter.length(), membersBefore.length());
        MPlugArray targets;
        // Here the flags ask for outgoing connections: the mesh must feed nothing once the set-up
        // is taken back.
        plugNamed("aShape", "outMesh").connectedTo(targets, false, true);
        EXPECT_EQ(targets.length(), 0u);
        // The state has to be empty again as well, or the next case would start with handles into
        // a scene that is gone.
        EXPECT_TRUE(state.m_deformer.isNull());
        EXPECT_EQ(state.m_meshes.length(), 0u);
        EXPECT_EQ(state.m_tvMeshes.length(), 0u);
        EXPECT_FALSE(hosttest::statusReports().empty());
        TearDown();
    }
}

TEST_F(MeshSwitchingTest, FinishShowsTheMeshesDeletesTheShapesAndForgetsThem)
{
    makeScene({"a", "b"});
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    ASSERT_TRUE(state.finishSculpting());
    EXPECT_TRUE(visible("aShape"));
    EXPECT_TRUE(visible("bShape"));
    EXPECT_TRUE(nodesOfType("tvMesh").empty());
    EXPECT_EQ(state.m_tvMeshes.length(), 0u);

    // An operation after the clean-up has no shape left to touch.
    hosttest::clearRecords();
    EXPECT_TRUE(state.applyOperation("up"));
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}

// One mesh that cannot be shown does not stop the rest of the clean-up.
TEST_F(MeshSwitchingTest, FinishGoesOnPastAFailingMesh)
{
    makeScene({"a", "b"});
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    hosttest::clearRecords();
    // The first doIt after this point is the one that shows mesh a, as the visibility checks below
    // confirm.
    hosttest::failCall("MDGModifier::doIt", "", 1);
    EXPECT_FALSE(state.finishSculpting());
    // Exactly one report: the failure is neither swallowed nor followed by others from the
    // remaining steps.
    EXPECT_EQ(hosttest::statusReports().size(), 1u);
    EXPECT_FALSE(visible("aShape"));
    EXPECT_TRUE(visible("bShape"));
    // The shape of mesh a is deleted even though the mesh itself stays hidden, so no tvMesh
    // outlives the clean-up.
    EXPECT_TRUE(nodesOfType("tvMesh").empty());
    EXPECT_EQ(state.m_tvMeshes.length(), 0u);
}

// A mesh deleted while sculpting (with its transform and the shape under it) is reported; the
// other mesh comes back and its shape goes.
TEST_F(MeshSwitchingTest, FinishGoesOnPastADeletedMesh)
{
    makeScene({"a", "b"});
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    ASSERT_TRUE(MGlobal::executeCommand("delete a"));
    hosttest::clearRecords();
    EXPECT_FALSE(state.finishSculpting());
    EXPECT_FALSE(hosttest::statusReports().empty());
    EXPECT_TRUE(visible("bShape"));
    EXPECT_TRUE(nodesOfType("tvMesh").empty());
    EXPECT_EQ(state.m_tvMeshes.length(), 0u);
}

TEST_F(MeshSwitchingTest, OperationsMoveEveryShapeAndRefuseUnknownTexts)
{
    makeScene({"a", "b"});
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    // Evaluation loads the meshes into the nodes; the next loop relies on it when it expects one
    // level in each.
    for (unsigned int i = 0; i < 2; ++i) evaluate(state.m_tvMeshes[i]);
    for (unsigned int i = 0; i < 2; ++i)
    {
        tovrik::MeshNode* node = meshNode(state.m_tvMeshes[i]);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->m_multiMesh->m_levels.size(), 1u);
        // With all four flags cleared, finding them set after "up" proves that the operation set
        // them.
        node->m_pointsDirty = node->m_normalsDirty = node->m_topologyDirty = node->m_colorsDirty = false;
    }

    hosttest::clearRecords();
    EXPECT_FALSE(state.applyOperation("sideways"));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"Unknown operation: sideways"});

    // "up" at the finest level stays there but flags the shape.
    ASSERT_TRUE(state.applyOperation("up"));
    for (unsigned int i = 0; i < 2; ++i)
    {
        tovrik::MeshNode* node = meshNode(state.m_tvMeshes[i]);
        EXPECT_EQ(node->m_multiMesh->m_currentLevel, 0u);
        EXPECT_TRUE(node->m_pointsDirty && node->m_normalsDirty && node->m_topologyDirty && node->m_colorsDirty);
    }

    // Without shapes even an unknown text succeeds silently, while the same text was refused above
    // when there were shapes to work on.
    MeshSwitching empty;
    hosttest::clearRecords();
    EXPECT_TRUE(empty.applyOperation("sideways"));
    EXPECT_TRUE(hosttest::errors().empty());
}

} // namespace
