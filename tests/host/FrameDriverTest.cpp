// The stand-in Viewport 2.0 frame driver with a fake plug-in shape and geometry override.
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFrameContext.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MShaderManager.h>
#include <maya/MUIDrawManager.h>
#include <maya/MViewport2Renderer.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostTesting.h"
#include "dg/DgAccess.h"
#include "mesh/Primitives.h"
#include "plugin/Registry.h"
#include "render/FrameDriver.h"
#include "render/RenderState.h"

using namespace MHWRender;
namespace hr = hostimpl::render;

namespace {

// Runs the frame driver on a fake surface shape whose geometry override logs its main callbacks to
// one static list, so tests can compare their exact order. The fixture registers the node type and
// the override creator, builds a transform with the shape under it, and keeps the shape's full
// path as the key to its draw state. Tests then call prepareFrame for the updates or renderFrame
// for pixels, and check the log, the frame statistics and the image. Static switches change how
// the fakes answer; they outlive a test, so each one set must be put back.
std::vector<std::string>& calls()
{
    static std::vector<std::string> c;
    return c;
}

class FakeShape : public MPxSurfaceShape
{
public:
    bool isBounded() const override { return true; }
    // The box is flat at y = 0 and spans -1 to 1 in x and z, the same extent as the quad made in
    // populateGeometry. A default MBoundingBox is empty, so the switch changes the bounds while
    // the geometry stays as it was.
    MBoundingBox boundingBox() const override
    {
        return emptyBox ? MBoundingBox() : MBoundingBox(MPoint(-1, 0, -1), MPoint(1, 0, 1));
    }
    static bool emptyBox;
};
bool FakeShape::emptyBox = false;

// A red square with a black outline.
class FakeOverride : public MPxGeometryOverride
{
public:
    explicit FakeOverride(const MObject& o) : MPxGeometryOverride(o) {}
    // The switch is read on each call, so flipping it changes the answer of an override that
    // already exists.
    DrawAPI supportedDrawAPIs() const override { return legacyOnly ? kOpenGL : kAllDevices; }
    static bool legacyOnly;
    // Both off: the base class's answers.
    static bool uiDrawables, alwaysUpdate;
    // With the switch off the base class still answers, so the tests also exercise its defaults.
    bool hasUIDrawables() const override { return uiDrawables || MPxGeometryOverride::hasUIDrawables(); }
    bool requiresGeometryUpdate() const override
    {
        return alwaysUpdate || MPxGeometryOverride::requiresGeometryUpdate();
    }
    ~FakeOverride() override { calls().push_back("destroyed"); }
    void updateDG() override { calls().push_back("updateDG"); }
    void updateRenderItems(const MDagPath&, MRenderItemList& list) override
    {
        // Logged before anything is appended, so the number is what the host handed over: 1 on the
        // first update (its own material item), 3 on later ones (that item, fill and wire).
        calls().push_back("updateRenderItems " + std::to_string(list.length()) + " " +
                          (list.length() ? list.itemAt(0)->name().asChar() : ""));
        // The list is kept between updates. Without this return, a second update would append fill
        // and wire again.
        if (list.indexOf("fill") >= 0) return;
        const MShaderManager* sm = MRenderer::theRenderer()->getShaderManager();
        // One shader instance serves both items: it is set to red and given to fill, then set to
        // black and given to wire. The pixel test expects a red middle and black lines, so each
        // item has to keep the colour set before its setShader call.
        MShaderInstance* s = sm->getStockShader(MShaderManager::k3dSolidShader);
        const float red[4] = {1, 0, 0, 1}, black[4] = {0, 0, 0, 1};
        MRenderItem* fill = MRenderItem::Create("fill", MRenderItem::NonMaterialSceneItem, MGeometry::kTriangles);
        fill->setDrawMode(MGeometry::kShaded);
        s->setParameter("solidColor", red);
        fill->setShader(s);
        list.append(fill);
        MRenderItem* wire = MRenderItem::Create("wire", MRenderItem::DecorationItem, MGeometry::kLines);
        wire->setDrawMode(MGeometry::kWireframe);
        // The outline lies in the same plane as the fill, so the lines need a higher depth
        // priority to win where both are drawn.
        wire->depthPriority(MRenderItem::sDormantWireDepthPriority);
        s->setParameter("solidColor", black);
        wire->setShader(s);
        list.append(wire);
        sm->releaseShader(s);
        // The host's material item is switched off: the fake draws its own fill.
        if (list.indexOf("StandardShadedItem") >= 0) list.itemAt(list.indexOf("StandardShadedItem"))->enable(false);
    }
    // One position buffer is shared by all items, and the primitive type picks the index buffer.
    // Normals in the requirements belong to the lit host item, which updateRenderItems disables,
    // so only positions are made.
    void populateGeometry(const MGeometryRequirements& req, const MRenderItemList& items, MGeometry& data) override
    {
        std::string sem;
        MVertexBufferDescriptor d;
        for (int i = 0; i < req.vertexRequirements().length(); ++i)
            if (req.vertexRequirements().getDescriptor(i, d)) sem += " " + std::to_string(d.semantic());
        calls().push_back("populateGeometry" + sem);
        MVertexBuffer* pos = data.createVertexBuffer(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
        // Four corners of three floats each, which is why the first test expects a position stream
        // of 12 values.
        const float p[12] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
        // The count is in vertices, not floats: 4 here for 12 floats.
        pos->update(p, 0, 4, true);
        MIndexBuffer* tri = data.createIndexBuffer(MGeometry::kUnsignedInt32);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const unsigned int t[6] = {0, 1, 2, 0, 2, 3};
        tri->update(t, 0, 6, true);
        MIndexBuffer* edge = data.createIndexBuffer(MGeometry::kUnsignedInt32);
        // Index pairs, one per edge. The last pair, 3 and 0, closes the outline, and the diagonal
        // is left out.
        const unsigned int e[8] = {0, 1, 1, 2, 2, 3, 3, 0};
        edge->update(e, 0, 8, true);
        for (int i = 0; i < items.length(); ++i)
            items.itemAt(i)->associateWithIndexBuffer(items.itemAt(i)->primitive() == MGeometry::kTriangles ? tri : edge);
    }
    void cleanUp() override { calls().push_back("cleanUp"); }
    // Writes nothing to the log; in the ordering test the addUIDrawables entry comes from the hook
    // installed there.
    void addUIDrawables(const MDagPath&, MUIDrawManager& dm, const MFrameContext&) override
    {
        dm.beginDrawable();
        dm.text2d(MPoint(5.0, 5.0), "fake");
        dm.endDrawable();
    }
};

bool FakeOverride::legacyOnly = false;
bool FakeOverride::uiDrawables = false;
bool FakeOverride::alwaysUpdate = false;

MPxGeometryOverride* fakeCreator(const MObject& o) { return new FakeOverride(o); }

class FrameDriverTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        // The log is static, so entries left by an earlier test, such as "destroyed", would
        // otherwise come first in this one.
        calls().clear();
        auto info = std::make_shared<hostimpl::NodeTypeInfo>();
        info->name = "fakeShape";
        info->id = MTypeId(0x7f001);
        info->creator = [] { return static_cast<void*>(new FakeShape()); };
        info->init = [] { return MStatus(MS::kSuccess); };
        info->type = MPxNode::kSurfaceShape;
        info->isShape = true;
        // Must equal the classification passed to registerGeometryOverrideCreator below, as this
        // string ties the node type to the override.
        info->classification = "drawdb/geometry/fake";
        info->plugin = "fakePlugin";
        // Has to come before dag.create, which finds the type by its name.
        hostimpl::Registry::get().nodeTypes.push_back(info);
        ASSERT_TRUE(MDrawRegistry::registerGeometryOverrideCreator("drawdb/geometry/fake", "fakeHost", fakeCreator));
        MStatus st;
        MFnDagNode dag;
        m_transform = dag.create("transform", "fake", MObject::kNullObj, &st);
        ASSERT_TRUE(st);
        m_shape = dag.create("fakeShape", "fakeShape1", m_transform, &st);
        ASSERT_TRUE(st);
        MDagPath p;
        ASSERT_TRUE(MDagPath::getAPathTo(m_shape, p));
        m_path = p.fullPathName().asChar();
    }
    void TearDown() override
    {
        // Tests leave these two switches on and rely on this reset. The other two, emptyBox and
        // legacyOnly, are put back by the test that sets them.
        FakeOverride::uiDrawables = FakeOverride::alwaysUpdate = false;
        hr::setUIDrawablesHook(nullptr);
        hosttest::HostTest::TearDown();
        auto& types = hostimpl::Registry::get().nodeTypes;
        // The loop ends straight after erase, which invalidates the iterator. SetUp adds one
        // entry, so the first match is enough.
        for (auto it = types.begin(); it != types.end(); ++it)
            if ((*it)->name == "fakeShape") { types.erase(it); break; }
        // The result is not checked because the first test has already deregistered the creator
        // itself.
        MDrawRegistry::deregisterGeometryOverrideCreator("drawdb/geometry/fake", "fakeHost");
    }
    MObject m_transform, m_shape;
    std::string m_path;
};

} // namespace

TEST_F(FrameDriverTest, DirtyShapesGoThroughTheOverrideInMayasOrder)
{
    hr::FrameStats stats;
    // Nothing has been flagged yet: a shape that was never drawn counts as dirty and gets the full
    // cycle.
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    // The host's material item is in the list before the override sees it; the requirements
    // are those of the items' shaders (position, and normals for the lit material).
    const std::vector<std::string> first = {"updateDG", "updateRenderItems 1 StandardShadedItem",
                                            "populateGeometry " + std::to_string(MGeometry::kPosition) + " " +
                                                std::to_string(MGeometry::kNormal),
                                            "cleanUp"};
    EXPECT_EQ(calls(), first);
    EXPECT_EQ(stats.shapesUpdated, 1);
    EXPECT_EQ(stats.shapesDrawn, 1);
    hr::ShapeDrawState* s = hr::shapeState(m_path);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->indicesOf("fill"), (std::vector<unsigned int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(s->stream(MGeometry::kPosition).size(), 12u);

    calls().clear();
    // With no new flag the shape is still drawn, from the state kept since the last frame, and no
    // callback runs. The statistics describe one frame, so shapesDrawn is 1 again and not 2.
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(stats.shapesDrawn, 1);

    // Passing false says that the topology is unchanged, yet all four logged steps are expected to
    // run.
    MRenderer::setGeometryDrawDirty(m_shape, false);
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls()[1], "updateRenderItems 3 StandardShadedItem");  // the list persists

    // A view refresh updates flagged shapes too.
    calls().clear();
    MRenderer::setGeometryDrawDirty(m_shape);
    ASSERT_TRUE(hosttest::mel("refresh;"));
    EXPECT_EQ(calls().size(), 4u);

    // A deregistered creator takes its overrides along.
    calls().clear();
    // No frame is prepared between this call and the checks, so the override must be destroyed
    // within the call itself.
    ASSERT_TRUE(MDrawRegistry::deregisterGeometryOverrideCreator("drawdb/geometry/fake", "fakeHost"));
    EXPECT_EQ(calls(), std::vector<std::string>{"destroyed"});
    EXPECT_EQ(hr::shapeState(m_path), nullptr);
}

// By default an override has no UI drawables and is updated only when its geometry is flagged;
// one with UI drawables gets them between its render items and its geometry.
TEST_F(FrameDriverTest, UIDrawablesComeBetweenTheRenderItemsAndTheGeometry)
{
    hr::FrameStats stats;
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    EXPECT_EQ(calls().size(), 4u);
    EXPECT_TRUE(hosttest::journal("vp2 ui drawables").empty());
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    EXPECT_EQ(stats.shapesUpdated, 0);

    FakeOverride::uiDrawables = true;
    hr::setUIDrawablesHook([](MPxGeometryOverride&, const MDagPath& path) {
        calls().push_back(std::string("addUIDrawables ") + path.fullPathName().asChar());
    });
    calls().clear();
    // The frame before left the shape up to date, so it has to be flagged for the callbacks to run
    // again.
    MRenderer::setGeometryDrawDirty(m_shape, false);
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    ASSERT_EQ(calls().size(), 5u);
    EXPECT_EQ(calls()[0], "updateDG");
    // Searching with rfind from position 0 can only match at the start, so a result of 0 means
    // "begins with". The rest of the entry is left unchecked.
    EXPECT_EQ(calls()[1].rfind("updateRenderItems", 0), 0u);
    EXPECT_EQ(calls()[2], "addUIDrawables " + m_path);
    EXPECT_EQ(calls()[3].rfind("populateGeometry", 0), 0u);
    EXPECT_EQ(calls()[4], "cleanUp");
    EXPECT_EQ(hosttest::journal("vp2 ui drawables"), std::vector<std::string>{"vp2 ui drawables " + m_path});

    // An override that requires a geometry update is updated in every frame, flagged or not.
    FakeOverride::alwaysUpdate = true;
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    EXPECT_EQ(stats.shapesUpdated, 1);
    // The second frame shows that an update does not use up the requirement.
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr, &stats);
    EXPECT_EQ(stats.shapesUpdated, 1);
}

// The host's own step hands addUIDrawables a recording draw manager.
TEST_F(FrameDriverTest, UIDrawablesAreRecordedPerShape)
{
    FakeOverride::uiDrawables = true;
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr);
    const hostimpl::UiFrame* f = hr::shapeUiFrame(m_path);
    ASSERT_NE(f, nullptr);
    // Only the text2d call counts as an item; beginDrawable and endDrawable add none.
    ASSERT_EQ(f->items.size(), 1u);
    EXPECT_EQ(f->items[0].text, "fake");
    EXPECT_TRUE(f->items[0].is2d);
}

TEST_F(FrameDriverTest, DrawModesVisibilityAndCulling)
{
    const int w = 80, h = 60;
    const hr::Image shaded = hr::renderFrame(w, h, hr::DisplayMode::Shaded);
    const float* c = shaded.pixel(w / 2, h / 2);
    EXPECT_NEAR(c[0], 1.0f, 1e-3);
    EXPECT_NEAR(c[1], 0.0f, 1e-3);

    // Wireframe mode draws only the outline: the middle shows the background, and some pixels are black.
    const hr::Image wire = hr::renderFrame(w, h, hr::DisplayMode::Wireframe);
    EXPECT_NEAR(wire.pixel(w / 2, h / 2)[0], hr::kBackground, 0.01f);
    int black = 0;
    // The image holds three floats per pixel, so 3 * i is the red channel of pixel i. Each
    // comparison adds 0 or 1 to the count.
    for (int i = 0; i < w * h; ++i) black += wire.rgb[3 * i] == 0.0f;
    EXPECT_GT(black, 20);

    // A bounded shape is culled by its box, whatever its geometry.
    FakeShape::emptyBox = true;
    hr::FrameStats culled;
    hr::renderFrame(w, h, hr::DisplayMode::Shaded, &culled);
    FakeShape::emptyBox = false;
    EXPECT_EQ(culled.shapesCulled, 1);
    EXPECT_EQ(culled.shapesDrawn, 0);

    // An override for the legacy OpenGL API only is not used by the core-profile viewport.
    FakeOverride::legacyOnly = true;
    hr::FrameStats legacy;
    hr::renderFrame(w, h, hr::DisplayMode::Shaded, &legacy);
    FakeOverride::legacyOnly = false;
    EXPECT_EQ(legacy.shapesDrawn, 0);

    // A hidden transform hides its shape.
    ASSERT_TRUE(MFnDependencyNode(m_transform).findPlug("visibility", false).setValue(false));
    hr::FrameStats stats;
    const hr::Image none = hr::renderFrame(w, h, hr::DisplayMode::Shaded, &stats);
    EXPECT_EQ(stats.shapesDrawn, 0);
    EXPECT_NEAR(none.pixel(w / 2, h / 2)[0], hr::kBackground, 0.01f);

    // A shape flagged while hidden is updated when it shows again.
    MRenderer::setGeometryDrawDirty(m_shape);
    // The hidden shape is skipped but its flag survives this frame, so the count is 0 here and 1
    // once the transform is visible again.
    hr::renderFrame(w, h, hr::DisplayMode::Shaded, &stats);
    EXPECT_EQ(stats.shapesUpdated, 0);
    ASSERT_TRUE(MFnDependencyNode(m_transform).findPlug("visibility", false).setValue(true));
    hr::renderFrame(w, h, hr::DisplayMode::Shaded, &stats);
    EXPECT_EQ(stats.shapesUpdated, 1);
}

TEST_F(FrameDriverTest, DeletedShapesDropTheirOverrides)
{
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr);
    // Makes the null check further down meaningful: the state existed before the deletion.
    ASSERT_NE(hr::shapeState(m_path), nullptr);
    calls().clear();
    MDGModifier mod;
    // Deleting the transform takes the shape below it along. The path was saved as a string, so it
    // still works as a key after the node is gone.
    ASSERT_TRUE(mod.deleteNode(m_transform));
    ASSERT_TRUE(mod.doIt());
    hr::prepareFrame(hr::DisplayMode::Shaded, nullptr);
    EXPECT_EQ(hr::shapeState(m_path), nullptr);
    EXPECT_EQ(calls(), std::vector<std::string>{"destroyed"});
}

TEST_F(FrameDriverTest, HostMeshesDrawWithTheirMaterialAndWireframe)
{
    // The fake shape out of the way.
    ASSERT_TRUE(MFnDependencyNode(m_transform).findPlug("visibility", false).setValue(false));
    MObject shape;
    const MObject t = hostimpl::createMeshTransform("pPlane", hostimpl::makePlaneMesh(2.0, 2.0, 4, 4), &shape);
    ASSERT_FALSE(t.isNull());
    const int w = 120, h = 90;
    hr::FrameStats stats;
    const hr::Image shaded = hr::renderFrame(w, h, hr::DisplayMode::WireframeOnShaded, &stats);
    EXPECT_EQ(stats.shapesDrawn, 1);
    // The picture is written only when the variable is set, and no check depends on it.
    if (const char* dir = std::getenv("TOVRIK_RENDER_DIR"))
        hr::writePng(std::string(dir) + "/host_mesh.png", shaded, nullptr);
    // Lambert grey lit by the headlight: grey, not the background.
    const float* c = shaded.pixel(w / 2 + 3, h / 2 + 3);
    EXPECT_NEAR(c[0], c[1], 1e-4);
    EXPECT_GT(std::fabs(c[0] - hr::kBackground), 0.03f);
    int black = 0;
    for (int i = 0; i < w * h; ++i) black += shaded.rgb[3 * i] == 0.0f;
    EXPECT_GT(black, 50);

    // The same scene without the wireframe must have no pixel with zero red. This shows that the
    // black pixels counted above come from the lines and not from the shading or the background.
    const hr::Image shadedOnly = hr::renderFrame(w, h, hr::DisplayMode::Shaded);
    int blackShaded = 0;
    for (int i = 0; i < w * h; ++i) blackShaded += shadedOnly.rgb[3 * i] == 0.0f;
    EXPECT_EQ(blackShaded, 0);
}
