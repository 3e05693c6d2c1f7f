// The tvMesh shape: levels built from the input, the dirty-flag protocol, bounds, registration.
#include <gtest/gtest.h>

#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>

#include "Mesh/Mesh.h"
#include "TvMeshFixture.h"
#include "plugin/Registry.h"
#include "render/FrameDriver.h"
#include "render/RenderState.h"

namespace hr = hostimpl::render;

TEST_F(TvMeshTest, FirstPullBuildsOneLevelAtTheInputResolution)
{
    // Levels are made by the first evaluation, not with the node, so until then the bounding box
    // is empty.
    EXPECT_TRUE(node->m_multiMesh->m_levels.empty());
    EXPECT_TRUE(node->boundingBox().isEmpty());
    EXPECT_TRUE(node->isBounded());
    EXPECT_TRUE(node->getShapeSelectionMask().intersects(MSelectionMask::kSelectMeshes));
    EXPECT_TRUE(node->isRenderable());

    // Reading the output is what drives the compute. The attribute defaults to false, so true also
    // shows that the compute set it.
    EXPECT_TRUE(plug("dummyOutput").asBool());
    ASSERT_EQ(node->m_multiMesh->m_levels.size(), 1u);
    EXPECT_EQ(node->m_multiMesh->m_currentLevel, 0u);
    const auto level = node->m_multiMesh->m_levels[0];
    // The grid has 3 x 3 vertices with three floats each, 27 in all. Its 4 quads split into two
    // triangles of three indices, which gives 24.
    EXPECT_EQ(level->m_pointsA.size(), 27u);
    EXPECT_EQ(level->m_triangles.size(), 4u * 2u * 3u);
    const MBoundingBox box = node->boundingBox();
    EXPECT_NEAR(box.width(), 2.0, 1e-6);
    EXPECT_NEAR(box.depth(), 2.0, 1e-6);

    // A second pull of a clean output computes nothing new: levels are built once.
    auto first = node->m_multiMesh->m_levels[0];
    // Moving the centre vertex dirties the output, so the next pull refreshes the existing level.
    // The pointer comparison below proves that the Mesh object is kept, while its y value at index
    // 4 * 3 + 1 = 13 changes.
    moveGridVertex(4, 0.5f);
    EXPECT_TRUE(plug("dummyOutput").asBool());
    ASSERT_EQ(node->m_multiMesh->m_levels.size(), 1u);
    EXPECT_EQ(node->m_multiMesh->m_levels[0], first);
    EXPECT_FLOAT_EQ(first->m_pointsA[4 * 3 + 1], 0.5f);
    // The current level's normals follow the new points.
    EXPECT_LT(first->m_normals[0 * 3 + 1], 0.999f);
}

TEST_F(TvMeshTest, DirtyingRaisesTheMatchingFlagsAndRequestsARedraw)
{
    plug("dummyOutput").asBool();
    // Clear only after the pull, so that any flag seen later comes from the change under test.
    clearFlags();
    const int calls = hr::geometryDirtyCalls();
    ASSERT_TRUE(plug("wireframeOpacity").setValue(0.2f));
    EXPECT_TRUE(node->m_wireframeOpacityDirty);
    EXPECT_FALSE(node->m_pointsDirty || node->m_normalsDirty || node->m_topologyDirty || node->m_colorsDirty);
    // The call count is compared with its earlier value, because redraw requests made before this
    // point are counted too.
    EXPECT_GT(hr::geometryDirtyCalls(), calls);

    clearFlags();
    moveGridVertex(0, 1.0f);
    EXPECT_FALSE(node->m_wireframeOpacityDirty);
    // A changed input mesh may differ in anything, so all four geometry flags go up together,
    // while the opacity flag stays down.
    EXPECT_TRUE(node->m_pointsDirty && node->m_normalsDirty && node->m_topologyDirty && node->m_colorsDirty);
    EXPECT_TRUE(hr::isGeometryDirty(m_tvMesh));
}

TEST_F(TvMeshTest, PostEvaluationFlagsGeometryWhenTheInputWasDirty)
{
    plug("dummyOutput").asBool();
    struct Case
    {
        bool inputDirty;
        MPxNode::PostEvaluationType type;
        bool flagged;
    };
    // Flags go up only if inputMesh was dirty and the node was really evaluated, directly or
    // indirectly. kLeaveDirty means no evaluation took place, and a dirty opacity alone raises
    // nothing.
    for (const Case& c : {Case{true, MPxNode::kEvaluatedDirectly, true}, Case{true, MPxNode::kEvaluatedIndirectly, true},
                          Case{true, MPxNode::kLeaveDirty, false}, Case{false, MPxNode::kEvaluatedDirectly, false}})
    {
        clearFlags();
        // A new evaluation node for each case keeps the dirty attributes of one case out of the
        // next.
        MEvaluationNode en(m_tvMesh);
        if (c.inputDirty) en.hostAddDirtyAttribute(tovrik::MeshNode::aInMesh);
        else en.hostAddDirtyAttribute(tovrik::MeshNode::aWireframeOpacity);
        EXPECT_TRUE(node->postEvaluation(MDGContext::fsNormal, en, c.type));
        EXPECT_EQ(node->m_topologyDirty, c.flagged);
        EXPECT_EQ(node->m_pointsDirty && node->m_normalsDirty && node->m_colorsDirty, c.flagged);
        // Holds even in the case that lists wireframeOpacity as dirty: postEvaluation leaves that
        // flag alone.
        EXPECT_FALSE(node->m_wireframeOpacityDirty);
    }

    // The host's evaluation step after a changed input: the node is evaluated (its levels take
    // the new points) and then told that inputMesh was dirty.
    moveGridVertex(4, 0.25f);
    clearFlags();
    hr::runEvaluationStep();
    EXPECT_TRUE(node->m_topologyDirty);
    EXPECT_FLOAT_EQ(node->m_multiMesh->m_levels[0]->m_pointsA[4 * 3 + 1], 0.25f);
    clearFlags();
    hr::runEvaluationStep();  // nothing dirty any more
    EXPECT_FALSE(node->m_topologyDirty);
}

TEST_F(TvMeshTest, NullInputFailsTheComputeAndKeepsTheLevels)
{
    plug("dummyOutput").asBool();
    ASSERT_EQ(node->m_multiMesh->m_levels.size(), 1u);
    MFnDependencyNode fnMesh(m_meshShape);
    MDGModifier mod;
    // The connection has to go first, since a connected plug takes its value from the source and
    // not from setMObject. The disconnect is only queued until doIt runs.
    ASSERT_TRUE(mod.disconnect(fnMesh.findPlug("outMesh", false), plug("inputMesh")));
    ASSERT_TRUE(mod.doIt());
    ASSERT_TRUE(plug("inputMesh").setMObject(MObject::kNullObj));
    clearFlags();
    // Raised by hand so that the failed compute can be seen to leave it up.
    node->m_topologyDirty = true;
    plug("dummyOutput").asBool();
    // Comparing with a one-element vector also demands that the message is reported once and that
    // nothing else is.
    EXPECT_EQ(hosttest::infos(), std::vector<std::string>{"Input mesh is null"});
    EXPECT_TRUE(node->m_topologyDirty);
    EXPECT_EQ(node->m_multiMesh->m_levels.size(), 1u);
}

TEST_F(TvMeshTest, BoundingBoxIsTheDrawnLevels)
{
    plug("dummyOutput").asBool();
    auto fine = node->m_multiMesh->m_levels[0];
    // A coarser level: the grid's four corners only, half as wide.
    auto coarse = std::make_shared<tovrik::Mesh>(std::vector<float>{-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0.5f,
                                                                      -0.5f, 0, 0.5f},
                                                   std::vector<unsigned int>{0, 1, 2, 3}, std::vector<unsigned int>{4},
                                                   std::vector<std::vector<unsigned int>>{{1, 3}, {0, 2}, {1, 3}, {0, 2}},
                                                   std::vector<std::vector<unsigned int>>{{0}, {0}, {0}, {0}});
    // Levels run from coarse to fine, so the new one goes in front and the fine level moves to
    // index 1. m_currentLevel doesn't follow the insertion and is set by hand.
    node->m_multiMesh->m_levels.insert(node->m_multiMesh->m_levels.begin(), coarse);
    node->m_multiMesh->m_currentLevel = 1;
    EXPECT_NEAR(node->boundingBox().width(), 2.0, 1e-6);
    node->m_multiMesh->m_currentLevel = 0;
    EXPECT_NEAR(node->boundingBox().width(), 1.0, 1e-6);
    // An index past the two levels gives an empty box instead of an out-of-range access.
    node->m_multiMesh->m_currentLevel = 5;
    EXPECT_TRUE(node->boundingBox().isEmpty());
    // Hidden vertices leave the box.
    node->m_multiMesh->m_currentLevel = 1;
    // One flag per vertex: 27 / 3 = 9. With only vertex 4 visible the box shrinks to a point,
    // hence width 0.
    std::vector<bool> vis(fine->m_pointsA.size() / 3, false);
    vis[4] = true;
    fine->setVisibility(vis);
    EXPECT_NEAR(node->boundingBox().width(), 0.0, 1e-6);
}

// --- registration ------------------------------------------------------------------------------

class TvMeshRegistrationTest : public hosttest::HostTest {};

TEST_F(TvMeshRegistrationTest, ShapeAndOverrideCreatorAreRegisteredAndTakenBackInLoadOrder)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    auto& reg = hostimpl::Registry::get();
    auto type = reg.nodeType("tvMesh");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->id.id(), 0x126241u);
    EXPECT_TRUE(type->isShape);
    EXPECT_EQ(type->type, MPxNode::kSurfaceShape);
    EXPECT_EQ(type->classification, "drawdb/geometry/tvMesh");
    // The shape brings no UI class of its own. Viewport drawing goes through the geometry
    // override, which is found by the classification string, so both registrations must use the
    // same one.
    EXPECT_EQ(type->uiCreator, nullptr);
    const auto* go = reg.geometryOverride("drawdb/geometry/tvMesh");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->registrant, "tvMeshPlugin");

    // Clears what loading recorded, so the positions looked up below belong to the unload.
    hosttest::clearRecords();
    ASSERT_TRUE(hosttest::unloadPlugin());
    const auto& j = hosttest::journal();
    // A missing entry yields j.size(). The two asserts rule that out first, otherwise an absent
    // creator entry would still pass the order check.
    auto at = [&](const std::string& e) { return std::find(j.begin(), j.end(), e) - j.begin(); };
    const auto shape = at("MFnPlugin::deregisterNode tvMesh");
    const auto creator = at("MDrawRegistry::deregisterGeometryOverrideCreator drawdb/geometry/tvMesh tvMeshPlugin");
    ASSERT_LT(shape, static_cast<long>(j.size()));
    ASSERT_LT(creator, static_cast<long>(j.size()));
    EXPECT_LT(shape, creator);
}

TEST_F(TvMeshRegistrationTest, AttributesInCreationOrder)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    auto type = hostimpl::Registry::get().nodeType("tvMesh");
    ASSERT_TRUE(type);
    using tovrik::MeshNode;
    ASSERT_EQ(type->attributes.size(), 3u);
    EXPECT_TRUE(type->attributes[0] == MeshNode::aInMesh);
    EXPECT_TRUE(type->attributes[1] == MeshNode::aDummyOut);
    EXPECT_TRUE(type->attributes[2] == MeshNode::aWireframeOpacity);
    // The only dependency is inputMesh to dummyOutput. Changing wireframeOpacity therefore doesn't
    // dirty the output or trigger a compute.
    ASSERT_EQ(type->affects.size(), 1u);
    EXPECT_TRUE(type->affects[0].first == MeshNode::aInMesh);
    EXPECT_TRUE(type->affects[0].second == MeshNode::aDummyOut);

    struct Row
    {
        const MObject* attr;
        const char* longName;
        const char* shortName;
        bool hidden, readable, writable;
    };
    for (const Row& r : {Row{&MeshNode::aInMesh, "inputMesh", "inm", false, true, true},
                         Row{&MeshNode::aDummyOut, "dummyOutput", "dout", true, true, false},
                         Row{&MeshNode::aWireframeOpacity, "wireframeOpacity", "wfo", false, true, true}})
    {
        SCOPED_TRACE(r.longName);
        MFnAttribute fn(*r.attr);
        EXPECT_EQ(std::string(fn.name().asChar()), r.longName);
        EXPECT_EQ(std::string(fn.shortName().asChar()), r.shortName);
        EXPECT_EQ(fn.isHidden(), r.hidden);
        EXPECT_EQ(fn.isReadable(), r.readable);
        EXPECT_EQ(fn.isWritable(), r.writable);
    }
    EXPECT_EQ(MFnTypedAttribute(MeshNode::aInMesh).attrType(), MFnData::kMesh);
    MFnNumericAttribute dummy(MeshNode::aDummyOut), opacity(MeshNode::aWireframeOpacity);
    EXPECT_EQ(dummy.unitType(), MFnNumericData::kBoolean);
    EXPECT_EQ(opacity.unitType(), MFnNumericData::kFloat);
    // Starts at a value that neither default has, so a getDefault that wrote nothing would show.
    double value = -1;
    ASSERT_TRUE(dummy.getDefault(value));
    EXPECT_EQ(value, 0.0);
    ASSERT_TRUE(opacity.getDefault(value));
    EXPECT_FLOAT_EQ(float(value), 0.5f);
    // The attribute sets no limits, so values outside 0 to 1 reach the node unclamped.
    EXPECT_FALSE(opacity.hasMin() || opacity.hasMax());
}

TEST_F(TvMeshRegistrationTest, FailedStepsReportTheirTexts)
{
    struct Case
    {
        const char* call;
        const char* arg;
        bool load;
        const char* text;
    };
    for (const Case& c : {Case{"MFnPlugin::registerShape", "tvMesh", true, "registerShape: tovrik::MeshNode"},
                          Case{"MDrawRegistry::registerGeometryOverrideCreator", "drawdb/geometry/tvMesh", true,
                               "registerGeometryOverrideCreator: tovrik::MeshOverride"},
                          Case{"MFnPlugin::deregisterNode", "tvMesh", false, "deregisterNode: tovrik::MeshNode"},
                          Case{"MDrawRegistry::deregisterGeometryOverrideCreator", "drawdb/geometry/tvMesh", false,
                               "deregisterGeometryOverrideCreator: tovrik::MeshNode"}})
    {
        SCOPED_TRACE(c.text);
        // Each case starts from a fresh host, because the previous one may have left the plugin
        // partly loaded or unloaded.
        hostimpl::resetHost();
        // For the unload cases the load must succeed before the fault is set, so that the fault
        // hits the deregistration.
        if (!c.load) ASSERT_TRUE(hosttest::loadPlugin());
        hosttest::failCall(c.call, c.arg);
        EXPECT_FALSE(c.load ? hosttest::loadPlugin() : hosttest::unloadPlugin());
        const auto texts = hosttest::perrorTexts();
        // One failing step gives exactly one error text, with no follow-up errors.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.text);
        // A load that fails at registration must stop before it runs any MEL.
        if (c.load) EXPECT_TRUE(hosttest::journal("mel ").empty());
        hostimpl::clearFaults();
    }
}

TEST_F(TvMeshTest, ChangedInputReachesEveryLevelAndTheCurrentLevelsNormals)
{
    plug("dummyOutput").asBool();
    auto fine = node->m_multiMesh->m_levels[0];
    // The grid's corners as a coarser level: fine 0, 2, 8, 6 are coarse 0, 1, 2, 3.
    auto coarse = std::make_shared<tovrik::Mesh>(std::vector<float>{-1, 0, 1, 1, 0, 1, 1, 0, -1, -1, 0, -1},
                                                   std::vector<unsigned int>{0, 1, 2, 3}, std::vector<unsigned int>{4},
                                                   std::vector<std::vector<unsigned int>>{{1, 3}, {0, 2}, {1, 3}, {0, 2}},
                                                   std::vector<std::vector<unsigned int>>{{0}, {0}, {0}, {0}});
    // One entry per fine vertex holds the matching vertex on the next coarser level, with -1 for
    // those that have none. Only the four corners are mapped.
    fine->indicesOnLowerLevel.assign(9, -1);
    fine->indicesOnLowerLevel[0] = 0;
    fine->indicesOnLowerLevel[2] = 1;
    fine->indicesOnLowerLevel[8] = 2;
    fine->indicesOnLowerLevel[6] = 3;
    node->m_multiMesh->m_levels.insert(node->m_multiMesh->m_levels.begin(), coarse);
    node->m_multiMesh->m_currentLevel = 0;
    // A copy, not a reference, since it has to keep the normals from before the move.
    const std::vector<float> fineNormals = fine->m_normals;

    moveGridVertex(2, 0.5f);
    plug("dummyOutput").asBool();
    EXPECT_FLOAT_EQ(fine->m_pointsA[2 * 3 + 1], 0.5f);
    // Fine vertex 2 maps to coarse vertex 1, so the new height arrives at coarse index 1 * 3 + 1 =
    // 4.
    EXPECT_FLOAT_EQ(coarse->m_pointsA[1 * 3 + 1], 0.5f);
    // Only the drawn (coarse) level gets new normals.
    EXPECT_LT(coarse->m_normals[1], 0.999f);
    // The fine points have moved but their normals are still the old ones: a level that isn't
    // current keeps stale normals after an input change.
    EXPECT_EQ(fine->m_normals, fineNormals);
}
