// The persistent buffers of the sculpt shape's drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HostTesting.h"
#include "Mesh/MeshRenderData.h"
#include "render/RenderState.h"

using tovrik::MeshRenderData;
namespace hr = hostimpl::render;

class MeshRenderDataTest : public hosttest::HostTest {};

namespace {
// Reads a buffer's bytes back as floats, for buffers that hold at least one value.
std::vector<float> floatsOf(const MHWRender::MVertexBuffer* b)
{
    const auto& d = b->hostData();
    std::vector<float> r(d.size() / sizeof(float));
    std::memcpy(r.data(), d.data(), d.size());
    return r;
}

// A unit quad. All three vertex arrays must describe the same four vertices: 12 floats each for
// points and normals, 16 for colours.
const std::vector<float> kPoints = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const std::vector<float> kNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
const std::vector<float> kColors(16, 0.25f);
const std::vector<unsigned int> kTriangles = {0, 1, 2, 0, 2, 3};
// Index pairs for the four sides. The diagonal 0-2 shared by the two triangles is left out.
const std::vector<unsigned int> kEdges = {0, 1, 1, 2, 2, 3, 0, 3};
} // namespace

// The vertex count comes from the data: 12 position floats at three per vertex make 4.
TEST_F(MeshRenderDataTest, BuildFillsAllFiveBuffers)
{
    MeshRenderData data{};
    data.build(kPoints, kNormals, kColors, kTriangles, kEdges);
    EXPECT_EQ(data.m_vertexCount, 4u);
    EXPECT_EQ(floatsOf(data.m_positionBuffer.get()), kPoints);
    EXPECT_EQ(floatsOf(data.m_normalBuffer.get()), kNormals);
    EXPECT_EQ(floatsOf(data.m_colorBuffer.get()), kColors);
    EXPECT_EQ(data.m_colorBuffer->descriptor().dimension(), 4);
    EXPECT_EQ(data.m_positionBuffer->descriptor().semantic(), MHWRender::MGeometry::kPosition);
    EXPECT_STREQ(data.m_positionBuffer->descriptor().name().asChar(), "");
    EXPECT_EQ(data.m_triangleIndexBuffer->hostIndices(), kTriangles);
    EXPECT_EQ(data.m_edgeIndexBuffer->hostIndices(), kEdges);
}

// Both index buffers must exist even when there is nothing to draw, but with size 0 and without an
// acquire call for zero indices.
TEST_F(MeshRenderDataTest, EmptyIndexListsNeverAcquireZeroIndices)
{
    MeshRenderData data{};
    data.build(kPoints, kNormals, kColors, {}, {});
    ASSERT_TRUE(data.m_triangleIndexBuffer && data.m_edgeIndexBuffer);
    EXPECT_EQ(data.m_triangleIndexBuffer->size(), 0u);
    EXPECT_EQ(data.m_edgeIndexBuffer->size(), 0u);
    EXPECT_TRUE(hosttest::journal("MIndexBuffer::acquire 0").empty());
    EXPECT_EQ(data.m_vertexCount, 4u);
}

// A setter succeeds only when its array matches the vertex count of the last build, so it fails
// before any build.
TEST_F(MeshRenderDataTest, SingleBufferUpdatesNeedTheBuiltVertexCount)
{
    MeshRenderData data{};
    EXPECT_FALSE(data.setPoints(kPoints));  // nothing built yet
    data.build(kPoints, kNormals, kColors, kTriangles, kEdges);
    hr::clearUploadCounts();

    std::vector<float> moved = kPoints;
    moved[0] = 5.0f;
    EXPECT_TRUE(data.setPoints(moved));
    EXPECT_EQ(floatsOf(data.m_positionBuffer.get()), moved);
    EXPECT_EQ(hr::uploads("position"), 1);
    EXPECT_EQ(hr::uploads("normal") + hr::uploads("color") + hr::uploads("index"), 0);

    struct Case
    {
        const char* what;
        // A pointer to member lets one loop put all three setters through the same size checks.
        MStatus (MeshRenderData::*set)(const std::vector<float>&);
        size_t good;
    };
    for (const Case& c : {Case{"points", &MeshRenderData::setPoints, 12}, Case{"normals", &MeshRenderData::setNormals, 12},
                          Case{"colors", &MeshRenderData::setVertexColors, 16}})
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE((data.*c.set)(std::vector<float>(c.good, 0.5f)));
        // For points, 15 and 9 floats are whole vertices, 5 and 3, but not the 4 that were built.
        // For colours, 19 and 13 are not even multiples of four.
        EXPECT_FALSE((data.*c.set)(std::vector<float>(c.good + 3, 0.5f)));
        EXPECT_FALSE((data.*c.set)(std::vector<float>(c.good - 3, 0.5f)));
    }
    // Still 16 values: the refused arrays of 19 and 13 did not resize the buffer.
    EXPECT_EQ(floatsOf(data.m_colorBuffer.get()), std::vector<float>(16, 0.5f));
}
