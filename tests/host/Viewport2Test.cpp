// The stand-in Viewport 2.0: buffers, render items, stock shaders, the rasteriser and PNG output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <maya/MHWGeometry.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

#include "HostTesting.h"
#include "render/Rasterizer.h"
#include "render/RenderState.h"

using namespace MHWRender;
namespace hr = hostimpl::render;

class Viewport2Test : public hosttest::HostTest {};

namespace {
// Copies the buffer's bytes into floats so that tests can compare whole contents. It is for float
// buffers, whose byte count is a multiple of sizeof(float): the vector is sized by that division,
// while memcpy copies the full byte count.
std::vector<float> floatsOf(const MVertexBuffer& b)
{
    const auto& d = b.hostData();
    std::vector<float> r(d.size() / sizeof(float));
    std::memcpy(r.data(), d.data(), d.size());
    return r;
}
} // namespace

TEST_F(Viewport2Test, VertexBufferUpdateGrowsWritesAtOffsetAndTruncates)
{
    MVertexBuffer b(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
    const float six[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(b.update(six, 0, 2, false));
    EXPECT_EQ(b.vertexCount(), 2u);
    const float one[3] = {7, 8, 9};
    // The offset counts vertices, not floats: offset 1 with three floats per vertex overwrites
    // floats 3 to 5 and leaves 1, 2, 3 in place.
    ASSERT_TRUE(b.update(one, 1, 1, false));
    EXPECT_EQ(floatsOf(b), (std::vector<float>{1, 2, 3, 7, 8, 9}));
    ASSERT_TRUE(b.update(one, 0, 1, false));  // no truncation: the count stays
    EXPECT_EQ(b.vertexCount(), 2u);
    // The same call with truncation on cuts the buffer down to the one vertex written.
    ASSERT_TRUE(b.update(one, 0, 1, true));
    EXPECT_EQ(b.vertexCount(), 1u);
    EXPECT_FALSE(b.update(nullptr, 0, 1, false));
    // Five updates were called but four are counted, since the one with a null source was refused.
    // Counts are kept per semantic, so "normal" stays at zero.
    EXPECT_EQ(hr::uploads("position"), 4);
    EXPECT_EQ(hr::uploads("normal"), 0);
}

// The frame driver re-reads a buffer only when its stamp moved: every way of changing the content
// moves it (also writing through mapped memory), reading does not, and no two buffers share one.
TEST_F(Viewport2Test, BufferStampsMoveWithEveryChangeOfContentOnly)
{
    MVertexBuffer vb(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
    MIndexBuffer ib(MGeometry::kUnsignedInt32);
    EXPECT_NE(vb.hostStamp(), ib.hostStamp());
    const float p[3] = {1, 2, 3};
    const unsigned int t[3] = {0, 0, 0};
    // Shared by two steps: "vertex acquire" fills it and "vertex commit" passes it back, so these
    // steps have to stay in this order.
    void* staged = nullptr;
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool changes;
    };
    // The steps run one after the other on the same two buffers. The vertex map step writes a
    // float through the pointer it gets, so it relies on the vertex committed just before it and
    // must stay ahead of the unload.
    const std::vector<Step> steps = {
        {"vertex update", [&] { vb.update(p, 0, 1, false); }, true},
        {"vertex read", [&] { (void)vb.hostData(); (void)vb.vertexCount(); }, false},
        {"vertex acquire", [&] { staged = vb.acquire(1, false); }, false},
        {"vertex commit", [&] { vb.commit(staged); }, true},
        {"vertex map and unmap", [&] { static_cast<float*>(vb.map())[0] = 5; vb.unmap(); }, true},
        {"vertex unload", [&] { vb.unload(); }, true},
        {"index update", [&] { ib.update(t, 0, 3, false); }, true},
        {"index acquire and commit", [&] { ib.commit(ib.acquire(3, true)); }, true},
        {"index read", [&] { (void)ib.hostIndices(); }, false},
        {"index map and unmap", [&] { ib.map(); ib.unmap(); }, true},
        {"index unload", [&] { ib.unload(); }, true},
    };
    for (const Step& s : steps)
    {
        // Both stamps are taken although a step works on one buffer only, so the loop need not
        // know which buffer that is.
        const unsigned long long v = vb.hostStamp(), i = ib.hostStamp();
        s.run();
        const bool moved = vb.hostStamp() != v || ib.hostStamp() != i;
        EXPECT_EQ(moved, s.changes) << s.what;
    }
}

TEST_F(Viewport2Test, AcquireCommitUploadsAndZeroSizeGivesNoMemory)
{
    MIndexBuffer ib(MGeometry::kUnsignedInt32);
    // Callers have to expect null for a zero size. The request is still journalled, which is
    // checked below.
    EXPECT_EQ(ib.acquire(0, true), nullptr);
    unsigned int* p = static_cast<unsigned int*>(ib.acquire(3, true));
    ASSERT_NE(p, nullptr);
    p[0] = 4; p[1] = 5; p[2] = 6;
    // The upload is counted at the commit, not at the acquire: one acquire and one commit give a
    // count of 1.
    ib.commit(p);
    EXPECT_EQ(ib.size(), 3u);
    EXPECT_EQ(ib.hostIndices(), (std::vector<unsigned int>{4, 5, 6}));
    EXPECT_EQ(hr::uploads("index"), 1);
    EXPECT_EQ(hosttest::journal("MIndexBuffer::acquire 0").size(), 1u);

    MVertexBuffer vb(MVertexBufferDescriptor("", MGeometry::kColor, MGeometry::kFloat, 4));
    EXPECT_EQ(vb.acquire(0, true), nullptr);
    float* c = static_cast<float*>(vb.acquire(1, true));
    ASSERT_NE(c, nullptr);
    // Multiples of 0.25 have exact float values, so the comparison below needs no tolerance.
    for (int i = 0; i < 4; ++i) c[i] = 0.25f * i;
    vb.commit(c);
    EXPECT_EQ(floatsOf(vb), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(hr::uploads("color"), 1);
}

TEST_F(Viewport2Test, StockShadersAreNewInstancesAndItemsKeepTheirOwnReference)
{
    MRenderer* r = MRenderer::theRenderer();
    ASSERT_NE(r, nullptr);
    const MShaderManager* sm = r->getShaderManager();
    ASSERT_NE(sm, nullptr);
    // The caller holds a reference to each instance it gets and has to give it back with
    // releaseShader, as done for both below.
    MShaderInstance* a = sm->getStockShader(MShaderManager::k3dSolidShader);
    MShaderInstance* b = sm->getStockShader(MShaderManager::k3dSolidShader);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<int>(MShaderManager::k3dCPVSolidShader), 18);
    const float black[4] = {0, 0, 0, 0.2f};
    EXPECT_TRUE(a->setParameter("solidColor", black));
    // An unknown parameter name is refused, so a misspelt name shows up as a failure.
    EXPECT_FALSE(a->setParameter("noSuchParameter", black));

    MRenderItemList list;
    MRenderItem* item = MRenderItem::Create("wire", MRenderItem::DecorationItem, MGeometry::kLines);
    ASSERT_TRUE(list.append(item));
    EXPECT_TRUE(item->setShader(a));
    sm->releaseShader(a);
    sm->releaseShader(b);
    // Zero although the item still has its shader: the count covers what callers got from
    // getStockShader and did not release, not what an item holds for itself.
    EXPECT_EQ(hr::liveStockShaders(), 0);
    ASSERT_NE(item->getShader(), nullptr);
    // The parameter was set on the caller's instance before setShader and is still there after
    // that instance was released.
    EXPECT_EQ(item->getShader()->hostParameter("solidColor"), (std::vector<float>{0, 0, 0, 0.2f}));
    // The item is handed the instance it already holds. Dropping the old reference before taking
    // the new one could destroy the shader in between.
    EXPECT_TRUE(item->setShader(item->getShader()));  // its own instance: kept as it is
    EXPECT_EQ(item->getShader()->hostParameter("solidColor")[3], 0.2f);

    EXPECT_EQ(list.indexOf("wire"), 0);
    EXPECT_EQ(list.indexOf("wire", MGeometry::kLines, MGeometry::kAll), 0);
    // The name matches but the primitive does not, so a lookup that gives a primitive must satisfy
    // both.
    EXPECT_EQ(list.indexOf("wire", MGeometry::kTriangles, MGeometry::kAll), -1);
    EXPECT_EQ(list.indexOf("other"), -1);
    // The item is in the list already, and a second entry for it is refused.
    EXPECT_FALSE(list.append(item));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_EQ(list.length(), 0);

    // Makes the next call give null, so code that asks for the renderer must handle having none.
    hosttest::failCall("MRenderer::theRenderer");
    EXPECT_EQ(MRenderer::theRenderer(), nullptr);
}

// --- Rasteriser -----------------------------------------------------------------------------

namespace {
// A unit square in the XZ plane at y = 0, drawn from above.
hr::Camera topCamera()
{
    // The camera looks straight down the Y axis, so Y can't serve as the up vector; -Z is used and
    // points to the top of the image.
    return hr::lookAt(MPoint(0.0, 5.0, 0.0), MPoint(0.0, 0.0, 0.0), MVector(0.0, 0.0, -1.0), 0.5, 1.0, 1.0, 10.0);
}
// Builds two triangles that share the diagonal from corner 0 to corner 2. The batch counts as
// transparent for an alpha below 1, so 0.5 takes the blending path and 1 the opaque one.
hr::DrawBatch square(float r, float g, float b, float a)
{
    hr::DrawBatch d;
    d.positions = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    d.indices = {0, 1, 2, 0, 2, 3};
    d.solidColor[0] = r; d.solidColor[1] = g; d.solidColor[2] = b; d.solidColor[3] = a;
    d.transparent = a < 1.0f;
    return d;
}
// Compares the three colour channels only. The default tolerance of 0.02 is about five steps of an
// 8-bit channel.
void expectPixel(const hr::Image& img, int x, int y, float r, float g, float b, float tol = 0.02f)
{
    const float* p = img.pixel(x, y);
    EXPECT_NEAR(p[0], r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tol) << "at " << x << "," << y;
}
} // namespace

TEST_F(Viewport2Test, RasteriserDrawsSolidAndPerVertexColoursOverTheBackground)
{
    hr::Rasterizer rz(64, 64);
    rz.setBackground(0.2f, 0.2f, 0.2f);
    hr::DrawBatch red = square(1, 0, 0, 1);
    rz.render(topCamera(), {red});
    expectPixel(rz.image(), 32, 32, 1, 0, 0);
    expectPixel(rz.image(), 1, 1, 0.2f, 0.2f, 0.2f);

    hr::DrawBatch cpv = square(1, 1, 1, 1);
    // The solid colour stays white on purpose: a blue pixel proves that the four RGBA vertex
    // colours were used in its place.
    cpv.perVertexColor = true;
    cpv.colors = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    rz.render(topCamera(), {cpv});
    expectPixel(rz.image(), 32, 32, 0, 0, 1);

    // A world matrix moves the square out of view.
    hr::DrawBatch moved = square(1, 0, 0, 1);
    // Row 3 holds the translation, so this moves the square by 100 along X. The centre then shows
    // the background again, which also proves that each render starts from a cleared picture.
    moved.worldMatrix[3][0] = 100.0;
    rz.render(topCamera(), {moved});
    expectPixel(rz.image(), 32, 32, 0.2f, 0.2f, 0.2f);
}

TEST_F(Viewport2Test, RasteriserHonoursDepthPriorityAndTransparency)
{
    hr::Rasterizer rz(64, 64);
    rz.setBackground(0, 0, 0);
    // A black line through the square's centre at the same depth: the higher priority wins,
    // whichever is drawn first.
    hr::DrawBatch wire;
    wire.primitive = MGeometry::kLines;
    wire.positions = {-1, 0, 0, 1, 0, 0};
    wire.indices = {0, 1};
    wire.solidColor[0] = wire.solidColor[1] = wire.solidColor[2] = 0.0f;
    wire.depthPriority = MRenderItem::sDormantWireDepthPriority;
    hr::DrawBatch white = square(1, 1, 1, 1);
    // The line comes first in the list and the square after it at equal depth, so drawing order
    // alone would hide the line.
    rz.render(topCamera(), {wire, white});
    expectPixel(rz.image(), 32, 32, 0, 0, 0);
    // Twelve rows above the line: the square is white there, so the black at the centre comes from
    // the line alone.
    expectPixel(rz.image(), 32, 20, 1, 1, 1);
    wire.depthPriority = 0;
    white.depthPriority = MRenderItem::sDormantWireDepthPriority;
    rz.render(topCamera(), {wire, white});
    expectPixel(rz.image(), 32, 32, 1, 1, 1);

    // Half-transparent blue over white blends, even when listed first.
    hr::DrawBatch blue = square(0, 0, 1, 0.5f);
    // The blue square is half the size and raised by 0.1 towards the camera, so it lies in front
    // of the white one and leaves a white border to test.
    blue.positions = {-0.5f, 0.1f, -0.5f, 0.5f, 0.1f, -0.5f, 0.5f, 0.1f, 0.5f, -0.5f, 0.1f, 0.5f};
    rz.render(topCamera(), {blue, square(1, 1, 1, 1)});
    // Half blue over white gives 0.5 * (0, 0, 1) + 0.5 * (1, 1, 1) = (0.5, 0.5, 1). Blending in
    // list order would have mixed the blue with the black background instead.
    expectPixel(rz.image(), 32, 32, 0.5f, 0.5f, 1.0f);
    expectPixel(rz.image(), 32, 12, 1, 1, 1);

    // A lit surface facing the headlight is at full colour, a tilted one darker.
    hr::DrawBatch lit = square(0.5f, 0.5f, 0.5f, 1);
    lit.lit = true;
    lit.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    rz.render(topCamera(), {lit});
    expectPixel(rz.image(), 32, 32, 0.5f, 0.5f, 0.5f);
    // These normals lie at right angles to the view, yet the surface is not black: 0.15 is 0.3 of
    // its colour of 0.5.
    lit.normals = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    rz.render(topCamera(), {lit});
    expectPixel(rz.image(), 32, 32, 0.15f, 0.15f, 0.15f);
}

TEST_F(Viewport2Test, PngRoundTripAndFramingSeesTheBox)
{
    hr::Rasterizer rz(40, 30);
    hr::DrawBatch red = square(1, 0, 0, 1);
    // The box has no height, so the framing must also cope with an extent of zero.
    MBoundingBox box(MPoint(-1, 0, -1), MPoint(1, 0, 1));
    rz.render(hr::frameBox(box, 40.0 / 30.0), {red});
    const std::string path = ::testing::TempDir() + "vp2_roundtrip.png";
    std::string err;
    ASSERT_TRUE(hr::writePng(path, rz.image(), &err)) << err;
    hr::Image back;
    ASSERT_TRUE(hr::readPng(path, back));
    ASSERT_EQ(back.width, 40);
    ASSERT_EQ(back.height, 30);
    expectPixel(back, 20, 15, 1, 0, 0, 0.01f);
    // No background was set on this rasteriser, so the corner shows the default one.
    expectPixel(back, 0, 0, hr::kBackground, hr::kBackground, hr::kBackground, 0.01f);
    std::remove(path.c_str());
    // A path that can't be opened must give false and a message, not a silent loss of the picture.
    EXPECT_FALSE(hr::writePng("/nonexistent-dir/x.png", rz.image(), &err));
    EXPECT_FALSE(err.empty());
}

// Large buffers reuse freed storage and copy and compare in blocks on several threads: a new
// buffer holds exactly what it was given (nothing of the freed one), a write-only acquire still
// hands out cleared memory, and a difference in any block is seen, as on one thread.
TEST_F(Viewport2Test, LargeBuffersReuseStorageAndHoldOnlyTheirOwnData)
{
    // Three mebi-elements of four bytes are 12,582,912 bytes, enough to take the path for large
    // buffers.
    const size_t n = 3 * 1024 * 1024;  // 12 MB of floats
    std::vector<float> first(n), second(n / 2);
    for (size_t i = 0; i < n; ++i) first[i] = float(i % 977);
    // The second pattern has another period and no positive values, so data left over from the
    // first is easy to tell apart. It is also half as long, which would show a reused block that
    // kept its old size.
    for (size_t i = 0; i < second.size(); ++i) second[i] = -float(i % 631);
    {
        // The inner scope destroys this buffer before the next is made; otherwise there would be
        // no freed storage to reuse.
        MVertexBuffer old(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 1));
        ASSERT_TRUE(old.update(first.data(), 0, unsigned(n), false));
        EXPECT_EQ(floatsOf(old), first);
    }
    MVertexBuffer reused(MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 1));
    ASSERT_TRUE(reused.update(second.data(), 0, unsigned(second.size()), false));
    EXPECT_EQ(floatsOf(reused), second);
    {
        MIndexBuffer old(MGeometry::kUnsignedInt32);
        // Filled with ones, so that storage handed out again without being cleared fails the count
        // of zeros below.
        std::vector<unsigned int> ones(n, 1u);
        ASSERT_TRUE(old.update(ones.data(), 0, unsigned(n), false));
    }
    MIndexBuffer ib(MGeometry::kUnsignedInt32);
    auto* p = static_cast<unsigned int*>(ib.acquire(unsigned(n / 2), true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + n / 2, 0u), std::ptrdiff_t(n / 2));
    ib.commit(p);

    // The odd size leaves three bytes after the last whole mebibyte, so a tail shorter than a
    // block is compared and copied too.
    std::vector<unsigned char> a(5 * (1u << 20) + 3, 7), b = a;
    EXPECT_TRUE(hr::equalBytes(a.data(), b.data(), a.size()));
    // The differences sit in the first byte, inside the second mebibyte and in the very last byte,
    // where a wrong split between threads would miss them.
    for (const size_t at : {size_t(0), size_t(1u << 20) + 5, a.size() - 1})
    {
        b[at] = 8;
        EXPECT_FALSE(hr::equalBytes(a.data(), b.data(), a.size())) << at;
        // Puts the byte back so that the next pass has exactly one difference to find.
        b[at] = 7;
    }
    std::vector<unsigned char> c(a.size(), 0);
    hr::copyBytes(c.data(), a.data(), a.size());
    EXPECT_EQ(c, a);
    // At this point c holds sevens from the copy, so a block that is skipped would show in the
    // count.
    hr::zeroBytes(c.data(), c.size());
    EXPECT_EQ(std::count(c.begin(), c.end(), 0), std::ptrdiff_t(c.size()));
}
