/*
 * Exercises the record that ties one sculpted mesh to its layer: world scale, point snapshots and
 * the deltas since them, dirty flags, and the erase mask with its tweaks. The fixture builds a
 * scene of one nine-vertex plane, lets the switching state produce the record, and keeps a raw
 * pointer to the mesh node behind it. Tests then change the level's points or the offset plug
 * directly and read the result back through the record, the node's flags or the plugs. A snapshot
 * has to be taken before deltas or tweak changes are asked for, and its kind decides which data
 * they compare.
 */
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include <cmath>
#include <string>
#include <vector>

#include "Context/MeshSwitching.h"
#include "Context/TvMeshInfo.h"
#include "SculptScene.h"

using sculpttest::floats;
using sculpttest::planePoints;
using sculpttest::Points;
using tovrik::MeshSwitching;
using tovrik::TvMeshInfo;
using tovrik::TweakValue;

namespace {

// One plane "a" under a deformer, switched to a tvMesh and bound to layer 0.
class TvMeshInfoTest : public sculpttest::SculptSceneTest
{
protected:
    // The order is fixed: the scene and its layer must exist before sculpting starts, and the
    // selected layer's data must be updated before the records are requested. Evaluating the node
    // comes next, so that the tests find a computed level, and the records are cleared last, so
    // that a test sees only its own errors.
    void SetUp() override
    {
        SculptSceneTest::SetUp();
        makeScene({"a"});
        makeLayer(0, {0}, true);
        ASSERT_TRUE(state.initSculpt(m_deformerName));
        ASSERT_TRUE(state.updateSelectedLayerData());
        std::vector<TvMeshInfo> infos;
        ASSERT_TRUE(state.getMeshInfos(infos));
        ASSERT_EQ(infos.size(), 1u);
        info = std::make_unique<TvMeshInfo>(infos[0]);
        evaluate(info->m_node);
        node = meshNode(info->m_node);
        ASSERT_NE(node, nullptr);
        hosttest::clearRecords();
    }
    void TearDown() override
    {
        // The record refers to nodes and plugs of the scene, so it goes before the base class
        // tears down. The raw node pointer is not owned and must not be used after this.
        info.reset();
        SculptSceneTest::TearDown();
    }
    // Lowers the flags by hand, so that one found raised afterwards was raised by the call under
    // test.
    void clearFlags() { node->m_pointsDirty = node->m_normalsDirty = node->m_topologyDirty = node->m_colorsDirty = false; }

    MeshSwitching state;
    std::unique_ptr<TvMeshInfo> info;
    tovrik::MeshNode* node = nullptr;
};

TEST_F(TvMeshInfoTest, MeanScaleOfTheWorldMatrix)
{
    struct Case
    {
        const char* scale;
        float expected;
    };
    // Mirrored axes count by their magnitude; a degenerate matrix falls back to 1.
    const Case cases[] = {
        {"1 2 3", 2.0f}, {"-1 1 1", 1.0f}, {"-1 -1 -1", 1.0f}, {"-2 2 2", 2.0f}, {"0 0 0", 1.0f},
    };
    // The mean is taken over absolute values: 1 2 3 gives (1 + 2 + 3) / 3 = 2, and -2 2 2 gives (2
    // + 2 + 2) / 3 = 2, where a signed mean would give about 0.67.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(MGlobal::executeCommand(MString("setAttr a.scale ") + c.scale));
        EXPECT_NEAR(info->getScale(), c.expected, 1e-6f);
    }
    // The zero scale takes its fallback silently; only the failing call below is reported,
    // although it returns the same 1.
    EXPECT_TRUE(hosttest::errors().empty());

    hosttest::failCall("MTransformationMatrix::getScale");
    EXPECT_EQ(info->getScale(), 1.0f);
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"TvMeshInfo: Failed to get scale from MTransformationMatrix."});
}

TEST_F(TvMeshInfoTest, MeshPointDeltasSinceTheSnapshot)
{
    ASSERT_TRUE(info->cachePoints(TvMeshInfo::kMeshPoints));
    std::shared_ptr<tovrik::Mesh> level = info->getMultiMesh()->getCurrentLevel();
    ASSERT_TRUE(level);
    level->activePoints()[13] += 0.5f;  // vertex 4, y
    Points deltas;
    // Deltas are the current points minus the snapshot, so the one raised coordinate comes out as
    // +0.5 and the other 26 as exact zeros.
    ASSERT_TRUE(info->getSculptDeltas(deltas));
    Points expected(27, 0.0f);
    expected[13] = 0.5f;
    EXPECT_EQ(deltas, expected);

    // A level of another size since the snapshot: nothing to measure, result untouched.
    level->activePoints().resize(24);
    // The level now has 24 floats against the snapshot's 27. The marker 7 would be lost if the
    // result were cleared or resized before the sizes are compared.
    Points untouched{7.0f};
    EXPECT_FALSE(info->getSculptDeltas(untouched));
    EXPECT_EQ(untouched, Points{7.0f});
}

TEST_F(TvMeshInfoTest, OffsetPointDeltasSinceTheSnapshot)
{
    // This kind makes the later deltas read the offset plug instead of the current level, so
    // writing the plug is enough to produce a change.
    ASSERT_TRUE(info->cachePoints(TvMeshInfo::kOffsetPoints));
    Points offset = floats(info->m_offsetPlug);
    offset[0] -= 0.25f;
    sculpttest::setFloats(info->m_offsetPlug, offset);
    Points deltas;
    ASSERT_TRUE(info->getSculptDeltas(deltas));
    ASSERT_EQ(deltas.size(), 27u);
    EXPECT_FLOAT_EQ(deltas[0], -0.25f);
    EXPECT_FLOAT_EQ(deltas[1], 0.0f);
}

// A shape with no level yet (never computed, or its levels gone) fails the snapshot and the
// deltas and is a miss for the pick, with the pick's outputs untouched.
TEST_F(TvMeshInfoTest, MissingCurrentLevelFailsAndMisses)
{
    node->m_multiMesh->m_levels.clear();
    EXPECT_FALSE(info->cachePoints(TvMeshInfo::kMeshPoints));
    Points deltas;
    EXPECT_FALSE(info->getSculptDeltas(deltas));

    std::vector<TvMeshInfo> infos{*info};
    // Marker values that a hit would overwrite; a miss returns -1 and leaves them as they are.
    Eigen::Vector3f point(9, 9, 9), normal(8, 8, 8);
    EXPECT_EQ(MeshSwitching::hitMeshes(infos, Eigen::Vector3f(0, 5, 0), Eigen::Vector3f(0, -1, 0), point, normal), -1);
    EXPECT_EQ(point, Eigen::Vector3f(9, 9, 9));
    EXPECT_EQ(normal, Eigen::Vector3f(8, 8, 8));

    // First the level list was empty, now the multi mesh itself is gone, so the null pointer is
    // covered as well as the empty list.
    node->m_multiMesh.reset();
    EXPECT_FALSE(info->cachePoints(TvMeshInfo::kMeshPoints));
    EXPECT_EQ(MeshSwitching::hitMeshes(infos, Eigen::Vector3f(0, 5, 0), Eigen::Vector3f(0, -1, 0), point, normal), -1);
}

TEST_F(TvMeshInfoTest, RecordWithoutPlugsFailsWhatReadsThem)
{
    // Built from the node alone, so the record has no layer plugs to read or write.
    TvMeshInfo bare(info->m_node);
    EXPECT_FALSE(bare.cachePoints(TvMeshInfo::kOffsetPoints));
    Points points;
    EXPECT_FALSE(bare.getOffsetPoints(points));
    // The mask has the right length for the nine vertices, so the failure comes from the missing
    // plugs and not from the size check.
    EXPECT_FALSE(bare.applyEraseMask(std::vector<float>(9, 1.0f)));
    EXPECT_FALSE(hosttest::statusReports().empty());
}

TEST_F(TvMeshInfoTest, DirtFlagsFollowTheArguments)
{
    struct Case
    {
        bool points, normals, all;
        bool expectPoints, expectNormals, expectTopology;
    };
    // Three arguments, then the three flags they should raise. The third argument raises points,
    // normals and topology together, and is also the only one that raises colours.
    const Case cases[] = {
        {true, false, false, true, false, false},
        {false, true, false, false, true, false},
        {false, false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        clearFlags();
        info->setDirt(c.points, c.normals, c.all);
        EXPECT_EQ(node->m_pointsDirty, c.expectPoints);
        EXPECT_EQ(node->m_normalsDirty, c.expectNormals);
        EXPECT_EQ(node->m_topologyDirty, c.expectTopology);
        EXPECT_EQ(node->m_colorsDirty, c.all);
    }
    clearFlags();
    info->setColorDirt();
    EXPECT_TRUE(node->m_colorsDirty);
    EXPECT_FALSE(node->m_pointsDirty);
}

// The erase mask pulls offsets back toward the base and scales the tweaks in range.
TEST_F(TvMeshInfoTest, EraseMaskPullsTheLayerTowardItsBase)
{
    struct Case
    {
        const char* name;
        float value;  // the mask's value at every vertex
    };
    const Case cases[] = {{"zeros keep the layer", 0.0f}, {"halves", 0.5f}, {"ones erase it", 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the case before has already scaled both the offsets and
        // the tweaks.
        sculpttest::setFloats(info->m_offsetPlug, sculpttest::plus(planePoints(), 1.0f));
        setTweak(0, 0, 2, 1.0f, 2.0f, 4.0f);
        setTweak(0, 0, 9, 1.0f, 1.0f, 1.0f);  // beyond the mask: left alone
        clearFlags();

        // With mask value m an offset moves to offset + m * (base - offset). It starts at base +
        // 1, so 0.5 leaves base + 0.5, and the tweak (1, 2, 4) becomes (0.5, 1, 2).
        ASSERT_TRUE(info->applyEraseMask(std::vector<float>(9, c.value)));
        const Points offset = floats(info->m_offsetPlug);
        const Points base = planePoints();
        ASSERT_EQ(offset.size(), 27u);
        for (size_t i = 0; i < 27; ++i) EXPECT_FLOAT_EQ(offset[i], base[i] + (1.0f - c.value)) << i;
        const float keep = 1.0f - c.value;
        EXPECT_EQ(tweak(0, 0, 2), (std::vector<float>{keep, 2 * keep, 4 * keep}));
        EXPECT_EQ(tweak(0, 0, 9), (std::vector<float>{1, 1, 1}));
        EXPECT_TRUE(node->m_pointsDirty);
        EXPECT_TRUE(node->m_normalsDirty);
    }
}

TEST_F(TvMeshInfoTest, EraseMaskSizeCheck)
{
    // 3n + 1 floats still hold n vertices.
    Points offset = sculpttest::plus(planePoints(), 1.0f);
    offset.push_back(5.0f);
    sculpttest::setFloats(info->m_offsetPlug, offset);
    // 28 floats make 28 / 3 = 9 whole vertices, which matches the mask. Index 26 is the last
    // coordinate of vertex 8 and is erased; the spare float at 27 passes through unchanged.
    ASSERT_TRUE(info->applyEraseMask(std::vector<float>(9, 1.0f)));
    Points erased = floats(info->m_offsetPlug);
    ASSERT_EQ(erased.size(), 28u);
    EXPECT_FLOAT_EQ(erased[26], planePoints()[26]);
    EXPECT_FLOAT_EQ(erased[27], 5.0f);

    // A mask of another length writes nothing.
    sculpttest::setFloats(info->m_offsetPlug, offset);
    setTweak(0, 0, 1, 1.0f, 1.0f, 1.0f);
    hosttest::clearRecords();
    // Eight values for nine vertices. The length is checked before anything is written, so neither
    // the offsets nor the tweak at vertex 1, which the short mask does cover, may change.
    EXPECT_FALSE(info->applyEraseMask(std::vector<float>(8, 1.0f)));
    EXPECT_EQ(hosttest::infos(), std::vector<std::string>{"Error applying erase mask"});
    EXPECT_EQ(floats(info->m_offsetPlug), offset);
    EXPECT_EQ(tweak(0, 0, 1), (std::vector<float>{1, 1, 1}));
}

// An offset-points snapshot keeps the tweaks it saw, so the stroke's record can restore them.
TEST_F(TvMeshInfoTest, TweakChangeOfAnEraseStroke)
{
    setTweak(0, 0, 3, 2.0f, 0.0f, 0.0f);
    ASSERT_TRUE(info->cachePoints(TvMeshInfo::kOffsetPoints));
    // Half of the mask turns the tweak's 2 into 1. The snapshot above still holds the 2, which is
    // what the change reports as its earlier value.
    ASSERT_TRUE(info->applyEraseMask(std::vector<float>(9, 0.5f)));
    std::vector<TweakValue> before, after;
    ASSERT_TRUE(info->getTweakChange(before, after));
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(before[0].index, 3u);
    EXPECT_EQ(before[0].value[0], 2.0f);
    EXPECT_EQ(after[0].index, 3u);
    EXPECT_EQ(after[0].value[0], 1.0f);

    // Mesh-point strokes leave the tweaks alone and record none.
    ASSERT_TRUE(info->cachePoints(TvMeshInfo::kMeshPoints));
    // Both vectors still hold an entry from the first call, so finding them empty shows that the
    // call clears its outputs as well as adding nothing.
    ASSERT_TRUE(info->getTweakChange(before, after));
    EXPECT_TRUE(before.empty());
    EXPECT_TRUE(after.empty());
}

} // namespace
