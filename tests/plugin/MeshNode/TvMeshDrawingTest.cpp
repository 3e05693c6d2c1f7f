// End to end: a grid mesh feeds a tvMesh, the host's Viewport 2.0 frame draws it.
#include <gtest/gtest.h>

#include <maya/MFnDagNode.h>
#include <maya/MViewport2Renderer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Mesh/Mesh.h"
#include "TvMeshFixture.h"
#include "render/FrameDriver.h"
#include "render/RenderState.h"

using MHWRender::MGeometry;
namespace hr = hostimpl::render;

namespace {

class TvMeshDrawingTest : public TvMeshTest
{
protected:
    void SetUp() override
    {
        TvMeshTest::SetUp();
        // The sculpt state hides the mesh the shape stands in for.
        ASSERT_TRUE(MFnDependencyNode(m_meshShape).findPlug("visibility", false).setValue(false));
    }
    hr::ShapeDrawState& frame()
    {
        hr::prepareFrame(hr::DisplayMode::Shaded, nullptr);
        hr::ShapeDrawState* s = hr::shapeState(sculptPath());
        EXPECT_NE(s, nullptr);
        static hr::ShapeDrawState none;
        return s ? *s : none;
    }
    std::shared_ptr<tovrik::Mesh> level() { return node->m_multiMesh->getCurrentLevel(); }
};

// Mean absolute difference of two images over a pixel window.
double diff(const hr::Image& a, const hr::Image& b, int x0, int y0, int x1, int y1)
{
    double d = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int k = 0; k < 3; ++k) d += std::fabs(a.pixel(x, y)[k] - b.pixel(x, y)[k]);
    return n ? d / n : 0.0;
}

} // namespace

TEST_F(TvMeshDrawingTest, FrameUploadsTheLevelAndOnlyFlaggedBuffersAfterwards)
{
    hr::ShapeDrawState& s = frame();
    ASSERT_TRUE(s.populated);
    auto l = level();
    ASSERT_TRUE(l);
    EXPECT_EQ(s.stream(MGeometry::kPosition), l->activePoints());
    EXPECT_EQ(s.stream(MGeometry::kNormal), l->m_normals);
    EXPECT_EQ(s.stream(MGeometry::kColor), l->m_vertexColors);
    EXPECT_EQ(s.indicesOf("tvFreezeOverlay"), l->m_triangles);
    EXPECT_EQ(s.indicesOf("StandardShadedItem"), l->m_triangles);  // the host's material item
    EXPECT_EQ(s.indicesOf("tvWireframeItem"), l->m_wireframeIndices);
    EXPECT_EQ(s.indicesOf("tvWireframeShadedItem"), l->m_wireframeIndices);
    EXPECT_EQ(s.updates, 1);

    // Nothing flagged: the next frame updates nothing.
    hr::clearUploadCounts();
    frame();
    EXPECT_EQ(s.updates, 1);
    EXPECT_TRUE(hr::uploadCounts().empty());

    // A brush moves one point of the level and flags points only.
    l->activePoints()[4 * 3 + 1] = 0.75f;
    node->m_pointsDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_tvMesh, true);
    frame();
    EXPECT_EQ(s.updates, 2);
    EXPECT_EQ(hr::uploads("position"), 1);
    EXPECT_EQ(hr::uploads("normal"), 0);
    EXPECT_EQ(hr::uploads("color"), 0);
    EXPECT_EQ(hr::uploads("index"), 0);
    EXPECT_FLOAT_EQ(s.stream(MGeometry::kPosition)[4 * 3 + 1], 0.75f);
}

// Like the GPU, the frame keeps what it took from the override's persistent buffers: a frame after
// a stamp takes the points again and keeps the normals, colours and indices it already had, and
// the items drawn from one index buffer share its indices.
TEST_F(TvMeshDrawingTest, AFrameTakesOnlyTheBuffersThatChanged)
{
    hr::ShapeDrawState& s = frame();
    ASSERT_TRUE(s.populated);
    const auto keptNormals = s.streams.at(MGeometry::kNormal);
    const auto keptColors = s.streams.at(MGeometry::kColor);
    const auto keptPoints = s.streams.at(MGeometry::kPosition);
    const auto keptTriangles = s.itemIndices.at("tvFreezeOverlay");
    EXPECT_EQ(s.itemIndices.at("StandardShadedItem"), keptTriangles);
    EXPECT_EQ(s.itemIndices.at("tvWireframeItem"), s.itemIndices.at("tvWireframeShadedItem"));

    auto l = level();
    l->activePoints()[1] = 0.5f;
    node->m_pointsDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_tvMesh, true);
    frame();
    EXPECT_EQ(s.updates, 2);
    EXPECT_NE(s.streams.at(MGeometry::kPosition), keptPoints);
    EXPECT_EQ(s.stream(MGeometry::kPosition), l->activePoints());
    EXPECT_EQ(s.streams.at(MGeometry::kNormal), keptNormals);
    EXPECT_EQ(s.streams.at(MGeometry::kColor), keptColors);
    EXPECT_EQ(s.itemIndices.at("tvFreezeOverlay"), keptTriangles);

    // A topology rebuild makes new buffers: what they hold anew is taken again, what they hold
    // as before stays as it was kept.
    std::vector<bool> visibility(9, true);
    visibility[0] = false;
    l->setVisibility(visibility);
    node->m_topologyDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_tvMesh, true);
    frame();
    EXPECT_EQ(s.updates, 3);
    EXPECT_NE(s.itemIndices.at("tvFreezeOverlay"), keptTriangles);
    EXPECT_EQ(s.indicesOf("tvFreezeOverlay"), l->m_triangles);
    EXPECT_EQ(s.indicesOf("StandardShadedItem"), l->m_triangles);
    EXPECT_EQ(s.indicesOf("tvWireframeItem"), l->m_wireframeIndices);
    EXPECT_EQ(s.streams.at(MGeometry::kNormal), keptNormals);
    EXPECT_EQ(s.stream(MGeometry::kNormal), l->m_normals);
    EXPECT_EQ(s.stream(MGeometry::kPosition), l->activePoints());
}

TEST_F(TvMeshDrawingTest, HidingFacesShrinksTheTriangleBufferDownToNothing)
{
    hr::ShapeDrawState& s = frame();
    auto l = level();
    const size_t all = s.indicesOf("tvFreezeOverlay").size();
    ASSERT_EQ(all, 24u);

    std::vector<bool> vis(9, true);
    vis[0] = false;  // a corner: one quad goes
    l->setVisibility(vis);
    node->m_topologyDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_tvMesh, true);
    frame();
    EXPECT_EQ(s.indicesOf("tvFreezeOverlay").size(), 18u);
    EXPECT_EQ(s.indicesOf("tvFreezeOverlay"), l->m_triangles);

    // All faces hidden: empty index buffers, made without writing through an empty acquire.
    node->m_multiMesh->hideAllFaces();
    node->m_topologyDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_tvMesh, true);
    hosttest::clearRecords();
    frame();
    EXPECT_TRUE(s.indicesOf("tvFreezeOverlay").empty());
    EXPECT_TRUE(s.indicesOf("tvWireframeItem").empty());
    EXPECT_TRUE(hosttest::journal("MIndexBuffer::acquire 0").empty());
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(TvMeshDrawingTest, RenderedGridShowsTheSurfaceWithDarkWireframe)
{
    const int w = 160, h = 120;
    // The frame first: the shape frames the camera.
    const hr::Image shaded = hr::renderFrame(w, h, hr::DisplayMode::Shaded);
    const hr::Image wire = hr::renderFrame(w, h, hr::DisplayMode::Wireframe);
    const std::string png = ::testing::TempDir() + "tvmesh_grid.png";
    std::string err;
    ASSERT_TRUE(hr::writePng(png, shaded, &err)) << err;
    hr::Image back;
    ASSERT_TRUE(hr::readPng(png, back));
    std::remove(png.c_str());
    if (const char* dir = std::getenv("TOVRIK_RENDER_DIR"))
    {
        hr::writePng(std::string(dir) + "/tvmesh_shaded.png", shaded, nullptr);
        hr::writePng(std::string(dir) + "/tvmesh_wire.png", wire, nullptr);
    }

    // An empty frame: the shape hidden.
    ASSERT_TRUE(MFnDependencyNode(m_tvMesh).findPlug("visibility", false).setValue(false));
    const hr::Image empty = hr::renderFrame(w, h, hr::DisplayMode::Shaded);
    for (int i = 0; i < w * h * 3; ++i) ASSERT_FLOAT_EQ(empty.rgb[i], empty.rgb[0]) << "empty frame is flat";

    // The grid covers the middle of the frame.
    EXPECT_GT(diff(back, empty, w / 2 - 8, h / 2 - 8, w / 2 + 8, h / 2 + 8), 0.05);
    EXPECT_LT(diff(back, empty, 0, 0, 4, 4), 0.01);  // 8-bit rounding only

    // Wireframe mode: the grid's lines are dark where the background is not.
    int dark = 0;
    for (int i = 0; i < w * h; ++i)
        if (wire.rgb[3 * i] < 0.05f && wire.rgb[3 * i + 1] < 0.05f && wire.rgb[3 * i + 2] < 0.05f) ++dark;
    EXPECT_GT(dark, 100);
    // The shaded grid's wireframe (half opacity) darkens its pixels against the surface.
    int darker = 0;
    for (int i = 0; i < w * h; ++i)
        if (back.rgb[3 * i] < 0.5f * empty.rgb[0] && back.rgb[3 * i] < 0.25f) ++darker;
    EXPECT_GT(darker, 50);
}

TEST_F(TvMeshDrawingTest, HostRenderCommandWritesAPng)
{
    const std::string png = ::testing::TempDir() + "tvmesh_cmd.png";
    ASSERT_TRUE(hosttest::mel("hostRender -f \"" + png + "\" -w 64 -h 48;"));
    hr::Image img;
    ASSERT_TRUE(hr::readPng(png, img));
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 48);
    std::remove(png.c_str());
    EXPECT_FALSE(hosttest::mel("hostRender -w 64;"));
    EXPECT_FALSE(hosttest::mel("hostRender -f x.png -dm sideways;"));
}

TEST_F(TvMeshDrawingTest, PaintedMaskShowsThroughTheTransparentOverlay)
{
    const int w = 120, h = 90;
    const hr::Image before = hr::renderFrame(w, h, hr::DisplayMode::Shaded);
    auto l = level();
    // Mask colour on every vertex: the overlay tints the whole surface blue.
    for (size_t v = 0; v < l->m_vertexColors.size() / 4; ++v)
    {
        l->m_vertexColors[4 * v + 2] = 1.0f;
        l->m_vertexColors[4 * v + 3] = 0.5f;
    }
    node->m_colorsDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_tvMesh, true);
    hr::clearUploadCounts();
    const hr::Image after = hr::renderFrame(w, h, hr::DisplayMode::Shaded);
    EXPECT_EQ(hr::uploads("color"), 1);
    EXPECT_EQ(hr::uploads("position"), 0);
    const float* b = before.pixel(w / 2 + 3, h / 2 + 3);
    const float* a = after.pixel(w / 2 + 3, h / 2 + 3);
    EXPECT_NEAR(a[2], 0.5f * b[2] + 0.5f, 0.02f);
    EXPECT_NEAR(a[0], 0.5f * b[0], 0.02f);
}
