// The sculpt shape's geometry override: what each dirty flag uploads, the render items and
// the index buffers handed to them.
#include <gtest/gtest.h>

#include <maya/MHWGeometry.h>
#include <maya/MShaderManager.h>

#include <cstring>
#include <memory>

#include "Mesh/Mesh.h"
#include "MeshNode/MeshOverride.h"
#include "MeshNode/MeshOverrideUtils.h"
#include "TvMeshFixture.h"
#include "render/RenderState.h"

using namespace MHWRender;
namespace hr = hostimpl::render;

namespace {

// Copies the buffer's bytes out as floats, so a position buffer for 9 vertices gives 27 values.
// The pointer must not be null. The memcpy is skipped for an empty buffer, where either data
// pointer may be null.
std::vector<float> floatsOf(const MVertexBuffer* b)
{
    const auto& d = b->hostData();
    std::vector<float> r(d.size() / sizeof(float));
    if (!r.empty()) std::memcpy(r.data(), d.data(), d.size());
    return r;
}

// Makes an override directly for the fixture's shape, so a test calls each update step by hand and
// can check flags and buffers between the steps.
class MeshOverrideTest : public TvMeshTest
{
protected:
    // The base SetUp must run first because it creates m_tvMesh, which both the path and the
    // override are made from.
    void SetUp() override
    {
        TvMeshTest::SetUp();
        ASSERT_TRUE(MDagPath::getAPathTo(m_tvMesh, path));
        // Creator returns the base class pointer, and the cast is needed to reach the override's
        // own members. The test owns the object through the unique_ptr.
        ov.reset(static_cast<tovrik::MeshOverride*>(tovrik::MeshOverride::Creator(m_tvMesh)));
    }
    // Looks the level up on every call. A pointer taken earlier keeps pointing at the old level
    // after the current index changes, and the result is null when the index names no level.
    std::shared_ptr<tovrik::Mesh> level() { return node->m_multiMesh->getCurrentLevel(); }
    // A missing item or shader gives an empty vector, so a comparison with a four-value colour
    // fails instead of dereferencing null.
    std::vector<float> shaderColor(const char* item)
    {
        const int i = items.indexOf(item);
        if (i < 0 || !items.itemAt(i)->getShader()) return {};
        return items.itemAt(i)->getShader()->hostParameter("solidColor");
    }

    MDagPath path;
    std::unique_ptr<tovrik::MeshOverride> ov;
    // Kept across calls within a test, so a second updateRenderItems meets the items made by the
    // first.
    MRenderItemList items;
};

} // namespace

// The DAG path is not looked up at creation: it stays invalid until the first updateDG. The
// opacity starts at 0.5, which is why later tests set other values.
TEST_F(MeshOverrideTest, CreatedEmptyWithAllDrawApis)
{
    EXPECT_EQ(ov->m_node, m_tvMesh);
    EXPECT_FALSE(ov->m_dagPath.isValid());
    EXPECT_EQ(ov->m_renderData, nullptr);
    EXPECT_FLOAT_EQ(ov->m_wireframeOpacity, 0.5f);
    EXPECT_EQ(ov->supportedDrawAPIs(), kAllDevices);
    EXPECT_TRUE(ov->hasUIDrawables());
}

// Points, normals and colours can only be rewritten in buffers that a topology build has made.
// Without them updateDG leaves the three flags set, so the request is not lost.
TEST_F(MeshOverrideTest, WithoutRenderDataPartialFlagsChangeNothingAndStaySet)
{
    // Evaluates the node before the flags are cleared. Flags raised by the evaluation are lowered
    // again, and the topology flag stays down when updateDG runs.
    plug("dummyOutput").asBool();
    clearFlags();
    node->m_pointsDirty = node->m_normalsDirty = node->m_colorsDirty = true;
    ov->updateDG();
    EXPECT_EQ(ov->m_renderData, nullptr);
    EXPECT_TRUE(node->m_pointsDirty && node->m_normalsDirty && node->m_colorsDirty);
    EXPECT_TRUE(ov->m_dagPath.isValid());

    MGeometryRequirements req;
    // Positions are asked for on purpose, so the count of zero below comes from the missing render
    // data and not from an empty request.
    req.addVertexRequirement(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
    MGeometry geom;
    ov->updateRenderItems(path, items);
    ov->populateGeometry(req, items, geom);
    EXPECT_EQ(geom.vertexBufferCount(), 0);
    for (int i = 0; i < items.length(); ++i) EXPECT_EQ(items.itemAt(i)->hostImpl().indexBuffer, nullptr);
}

// The topology flag alone causes a full build from the current level, which also answers the
// points, normals and colours flags. The wireframe opacity has its own flag and is read in the
// same updateDG.
TEST_F(MeshOverrideTest, TopologyRebuildTakesTheCurrentLevelAndClearsAllGeometryFlags)
{
    node->m_wireframeOpacityDirty = true;
    ASSERT_TRUE(plug("wireframeOpacity").setValue(0.3f));
    ASSERT_TRUE(node->m_topologyDirty);  // from the connection of the input
    ov->updateDG();
    ASSERT_NE(ov->m_renderData, nullptr);
    EXPECT_FALSE(node->m_pointsDirty || node->m_normalsDirty || node->m_topologyDirty || node->m_colorsDirty);
    EXPECT_FALSE(node->m_wireframeOpacityDirty);
    EXPECT_FLOAT_EQ(ov->m_wireframeOpacity, 0.3f);

    const auto l = level();
    ASSERT_TRUE(l);
    const tovrik::MeshRenderData& rd = *ov->m_renderData;
    // The fixture's grid has 2 by 2 quads, which makes 3 by 3 = 9 vertices.
    EXPECT_EQ(rd.m_vertexCount, 9u);
    EXPECT_EQ(floatsOf(rd.m_positionBuffer.get()), l->activePoints());
    EXPECT_EQ(floatsOf(rd.m_normalBuffer.get()), l->m_normals);
    EXPECT_EQ(floatsOf(rd.m_colorBuffer.get()), l->m_vertexColors);
    EXPECT_EQ(rd.m_triangleIndexBuffer->hostIndices(), l->m_triangles);
    EXPECT_EQ(rd.m_edgeIndexBuffer->hostIndices(), l->m_wireframeIndices);
}

// Checks that each flag uploads its own buffer and no other, then that data of another size is
// refused without an error while the flags are still cleared.
TEST_F(MeshOverrideTest, PartialUpdatesRewriteSingleBuffersAndFailQuietlyOnAnotherSize)
{
    ov->updateDG();
    ASSERT_NE(ov->m_renderData, nullptr);
    auto l = level();
    // Drops the uploads of the first build, so the counts below belong to the partial updates
    // alone.
    hr::clearUploadCounts();
    // Index 1 is the y of vertex 0. Both point arrays get the value, so the result does not depend
    // on which of them is active.
    l->m_pointsA[1] = 3.0f;
    l->m_pointsB[1] = 3.0f;
    node->m_pointsDirty = true;
    ov->updateDG();
    EXPECT_FALSE(node->m_pointsDirty);
    EXPECT_FLOAT_EQ(floatsOf(ov->m_renderData->m_positionBuffer.get())[1], 3.0f);
    EXPECT_EQ(hr::uploads("position"), 1);
    EXPECT_EQ(hr::uploads("normal") + hr::uploads("color") + hr::uploads("index"), 0);

    // Colours have four floats per vertex, so index 2 is the third component of vertex 0.
    l->m_vertexColors[2] = 1.0f;
    node->m_colorsDirty = true;
    ov->updateDG();
    EXPECT_FLOAT_EQ(floatsOf(ov->m_renderData->m_colorBuffer.get())[2], 1.0f);
    EXPECT_EQ(hr::uploads("color"), 1);

    // The current level changed without the topology flag: the buffers keep the old level.
    const std::vector<float> before = floatsOf(ov->m_renderData->m_positionBuffer.get());
    // One triangle with three vertices: 9 position floats against the 27 that the buffers were
    // built for, so every single-buffer update is refused.
    auto small = std::make_shared<tovrik::Mesh>(std::vector<float>{0, 0, 0, 1, 0, 0, 1, 0, 1},
                                                std::vector<unsigned int>{0, 1, 2}, std::vector<unsigned int>{3},
                                                std::vector<std::vector<unsigned int>>{{1, 2}, {0, 2}, {0, 1}},
                                                std::vector<std::vector<unsigned int>>{{0}, {0}, {0}});
    // Inserting at the front moves the old level to index 1, and index 0 then selects the small
    // mesh.
    node->m_multiMesh->m_levels.insert(node->m_multiMesh->m_levels.begin(), small);
    node->m_multiMesh->m_currentLevel = 0;
    node->m_pointsDirty = node->m_normalsDirty = node->m_colorsDirty = true;
    ov->updateDG();
    // The flags go down although nothing was written, so the same mismatch is not tried again at
    // each update. A real change of level therefore needs the topology flag.
    EXPECT_FALSE(node->m_pointsDirty || node->m_normalsDirty || node->m_colorsDirty);
    EXPECT_EQ(floatsOf(ov->m_renderData->m_positionBuffer.get()), before);
    EXPECT_TRUE(hosttest::errors().empty());
}

// Covers three failures: no current level, a node of another type, and no DAG path. Each reports
// its own message and ends the update.
TEST_F(MeshOverrideTest, ErrorsStopTheUpdateAndLeaveTheFlags)
{
    // No current level.
    plug("dummyOutput").asBool();
    node->m_multiMesh->m_currentLevel = 7;
    node->m_topologyDirty = true;
    node->m_wireframeOpacityDirty = true;
    ov->updateDG();
    // Looks only at the last message, so the evaluation above may have reported others before it.
    auto errs = hosttest::errors();
    ASSERT_FALSE(errs.empty());
    EXPECT_EQ(errs.back(), "MeshOverride: invalid mesh");
    EXPECT_TRUE(node->m_topologyDirty);
    EXPECT_TRUE(node->m_wireframeOpacityDirty);  // the opacity step is skipped too
    EXPECT_EQ(ov->m_renderData, nullptr);

    // An override made for a node that is not a tvMesh.
    hosttest::clearRecords();
    // The plain mesh shape has a DAG path, so the update gets past that check and fails at the
    // cast to MeshNode.
    std::unique_ptr<MPxGeometryOverride> other(tovrik::MeshOverride::Creator(m_meshShape));
    other->updateDG();
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"MeshOverride: failed to cast to MeshNode"});

    // A node without a DAG path.
    hosttest::clearRecords();
    // The path error is the only one reported for a null object, which shows that the path is
    // looked up before the cast and that its failure ends the update.
    std::unique_ptr<MPxGeometryOverride> nowhere(tovrik::MeshOverride::Creator(MObject()));
    nowhere->updateDG();
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"MeshOverride: failed to get DAG path"});
}

// Repeated updates with the same list must find the existing items instead of appending new ones.
TEST_F(MeshOverrideTest, ItemsAreMadeOnceAndCarryTheWireframeOpacity)
{
    for (int pass = 0; pass < 3; ++pass) ov->updateRenderItems(path, items);
    EXPECT_EQ(items.length(), 3);
    // Stock shaders must be handed back once the items are set up; a count that grew with the
    // passes would be a leak.
    EXPECT_EQ(hr::liveStockShaders(), 0);

    const int overlay = items.indexOf("tvFreezeOverlay");
    ASSERT_GE(overlay, 0);
    const MRenderItem* o = items.itemAt(overlay);
    EXPECT_EQ(o->type(), MRenderItem::MaterialSceneItem);
    EXPECT_EQ(o->primitive(), MGeometry::kTriangles);
    EXPECT_EQ(o->drawMode(), MGeometry::kShaded);
    // The overlay sits one step above the active wire priority, while the wireframe items below
    // use the dormant one.
    EXPECT_EQ(o->depthPriority(), MRenderItem::sActiveWireDepthPriority + 1);
    EXPECT_FALSE(o->excludedFromPostEffects());
    ASSERT_NE(o->getShader(), nullptr);
    EXPECT_TRUE(o->getShader()->isTransparent());
    EXPECT_EQ(o->getShader()->hostStockShader(), MShaderManager::k3dCPVSolidShader);

    for (const char* name : {"tvWireframeItem", "tvWireframeShadedItem"})
    {
        const MRenderItem* w = items.itemAt(items.indexOf(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->type(), MRenderItem::DecorationItem);
        EXPECT_EQ(w->primitive(), MGeometry::kLines);
        EXPECT_EQ(w->depthPriority(), MRenderItem::sDormantWireDepthPriority);
    }
    // The two wireframe items differ in draw mode, one for wireframe display and one for shaded
    // display, and only the shaded one follows the opacity attribute.
    EXPECT_EQ(items.itemAt(items.indexOf("tvWireframeItem"))->drawMode(), MGeometry::kWireframe);
    EXPECT_EQ(items.itemAt(items.indexOf("tvWireframeShadedItem"))->drawMode(), MGeometry::kShaded);

    // A new opacity reaches the shaded wireframe at the next item update.
    ASSERT_TRUE(plug("wireframeOpacity").setValue(0.2f));
    // Both calls are needed, in this order: updateDG copies the attribute into the override, and
    // updateRenderItems then writes it to the item's shader.
    ov->updateDG();
    ov->updateRenderItems(path, items);
    EXPECT_EQ(shaderColor("tvWireframeShadedItem"), (std::vector<float>{0, 0, 0, 0.2f}));
    EXPECT_EQ(shaderColor("tvWireframeItem"), (std::vector<float>{0, 0, 0, 1}));

    // A disabled overlay is only re-enabled.
    items.itemAt(overlay)->enable(false);
    ov->updateRenderItems(path, items);
    EXPECT_TRUE(items.itemAt(overlay)->isEnabled());
    EXPECT_EQ(items.length(), 3);
}

// The overlay is not made at all without its shader, whereas the wireframe items are still added.
// Without a renderer no item is made. Neither case reports an error.
TEST_F(MeshOverrideTest, MissingRendererOrShaderLeavesItemsUnmade)
{
    hosttest::failCall("MShaderManager::getStockShader");
    ov->updateRenderItems(path, items);
    EXPECT_EQ(items.indexOf("tvFreezeOverlay"), -1);
    // The wireframe items exist but have no shader to draw with.
    ASSERT_GE(items.indexOf("tvWireframeItem"), 0);
    EXPECT_EQ(items.itemAt(items.indexOf("tvWireframeItem"))->getShader(), nullptr);
    // Removes the shader fault, so the second half tests the missing renderer alone.
    hostimpl::clearFaults();
    hosttest::failCall("MRenderer::theRenderer");
    // A new list is needed because items already holds the wireframe items from the first half.
    MRenderItemList fresh;
    ov->updateRenderItems(path, fresh);
    EXPECT_EQ(fresh.length(), 0);
    EXPECT_TRUE(hosttest::errors().empty());
}

// Vertex buffers are chosen by the semantic of each requirement. Index buffers are chosen by
// primitive alone, whatever the item's name or type.
TEST_F(MeshOverrideTest, PopulateHandsBuffersByRequirementAndIndexBuffersByPrimitive)
{
    ov->updateDG();
    ov->updateRenderItems(path, items);
    // These two items are not the override's own. The points item must get the edge indices, since
    // everything except triangles does, and the triangle item the triangle indices.
    items.append(MRenderItem::Create("points", MRenderItem::DecorationItem, MGeometry::kPoints));
    items.append(MRenderItem::Create("shaded", MRenderItem::MaterialSceneItem, MGeometry::kTriangles));
    MGeometryRequirements req;
    req.addVertexRequirement(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
    req.addVertexRequirement(MVertexBufferDescriptor("", MGeometry::kColor, MGeometry::kFloat, 4));
    // Texture coordinates have no buffer here, so this requirement is passed over: three
    // requirements give two buffers.
    req.addVertexRequirement(MVertexBufferDescriptor("", MGeometry::kTexture, MGeometry::kFloat, 2));
    MGeometry geom;
    ov->populateGeometry(req, items, geom);
    ASSERT_EQ(geom.vertexBufferCount(), 2);
    // Compares addresses: the geometry must receive the very buffers held by the render data, not
    // copies.
    EXPECT_EQ(geom.vertexBuffer(0), ov->m_renderData->m_positionBuffer.get());
    EXPECT_EQ(geom.vertexBuffer(1), ov->m_renderData->m_colorBuffer.get());
    const MIndexBuffer* tris = ov->m_renderData->m_triangleIndexBuffer.get();
    const MIndexBuffer* edges = ov->m_renderData->m_edgeIndexBuffer.get();
    for (int i = 0; i < items.length(); ++i)
    {
        const MRenderItem* it = items.itemAt(i);
        EXPECT_EQ(it->hostImpl().indexBuffer, it->primitive() == MGeometry::kTriangles ? tris : edges)
            << it->name().asChar();
    }
}

// The helper only switches on an item that the host has already put in the list. With an empty
// list it adds nothing.
TEST_F(MeshOverrideTest, ShadedItemHelperEnablesOnlyAnExistingStandardItem)
{
    tovrik::MeshOverrideUtils::addShadedItem(items);
    EXPECT_EQ(items.length(), 0);
    MRenderItem* standard = MRenderItem::Create("StandardShadedItem", MRenderItem::MaterialSceneItem, MGeometry::kTriangles);
    standard->enable(false);
    items.append(standard);
    tovrik::MeshOverrideUtils::addShadedItem(items);
    EXPECT_TRUE(standard->isEnabled());
}
