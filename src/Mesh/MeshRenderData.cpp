/*
 * Creates and refills the Viewport 2.0 vertex and index buffers of a sculpt shape. A build
 * replaces all five buffers and records the vertex count; the setters then rewrite one vertex
 * buffer in place and rely on that count to check the incoming array. A change of vertex count or
 * of indices therefore has to go through a build.
 */
#include "Mesh/MeshRenderData.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace tovrik {

namespace {

using MHWRender::MGeometry;

// The data must hold at least vertexCount times dimension floats, since only a bare pointer is
// passed on to the buffer.
void makeVertexBuffer(std::unique_ptr<MHWRender::MVertexBuffer>& buffer, MGeometry::Semantic semantic,
                      int dimension, const std::vector<float>& data, std::uint32_t vertexCount)
{
    const MHWRender::MVertexBufferDescriptor desc("", semantic, MGeometry::kFloat, dimension);
    buffer.reset(new MHWRender::MVertexBuffer(desc));
    buffer->update(data.data(), 0, vertexCount, false);
}

void makeIndexBuffer(std::unique_ptr<MHWRender::MIndexBuffer>& buffer, const std::vector<unsigned int>& indices)
{
    buffer.reset(new MHWRender::MIndexBuffer(MGeometry::kUnsignedInt32));
    // All faces hidden leaves nothing to draw: an empty acquire gives no memory to write into,
    // so the buffer stays empty.
    if (indices.empty()) return;
    void* dst = buffer->acquire(static_cast<unsigned int>(indices.size()), true);
    if (!dst) return;
    // A topology rebuild writes every index of the level: in blocks.
    unsigned int* out = static_cast<unsigned int*>(dst);
    // A range is split only while it is longer than 262144 indices, so a short list is copied in
    // one piece. Blocks do not overlap and parallel_for returns after the last one, so the commit
    // below sees complete data.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, indices.size(), 1 << 18), [&](const tbb::blocked_range<size_t>& r) {
        std::copy(indices.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                  indices.begin() + static_cast<std::ptrdiff_t>(r.end()), out + r.begin());
    });
    buffer->commit(dst);
}

MStatus updateWhole(MHWRender::MVertexBuffer* buffer, const std::vector<float>& data, unsigned int dimension,
                    std::uint32_t vertexCount)
{
    // For 100 vertices, positions and normals need exactly 300 floats and colours 400. Any other
    // size is refused before the buffer is touched, as is a null buffer.
    if (!buffer || data.size() != static_cast<size_t>(vertexCount) * dimension) return MS::kFailure;
    return buffer->update(data.data(), 0, vertexCount, false);
}

} // namespace

void MeshRenderData::build(const std::vector<float>& points, const std::vector<float>& normals,
                           const std::vector<float>& colors, const std::vector<unsigned int>& triangles,
                           const std::vector<unsigned int>& edges)
{
    // Twelve floats make 4 vertices. The count comes from the points alone, so normals and colours
    // must describe the same vertices.
    m_vertexCount = static_cast<std::uint32_t>(points.size() / 3);
    makeVertexBuffer(m_colorBuffer, MGeometry::kColor, 4, colors, m_vertexCount);
    makeVertexBuffer(m_positionBuffer, MGeometry::kPosition, 3, points, m_vertexCount);
    makeVertexBuffer(m_normalBuffer, MGeometry::kNormal, 3, normals, m_vertexCount);
    makeIndexBuffer(m_triangleIndexBuffer, triangles);
    makeIndexBuffer(m_edgeIndexBuffer, edges);
}

MStatus MeshRenderData::setPoints(const std::vector<float>& points)
{
    return updateWhole(m_positionBuffer.get(), points, 3, m_vertexCount);
}

MStatus MeshRenderData::setNormals(const std::vector<float>& normals)
{
    return updateWhole(m_normalBuffer.get(), normals, 3, m_vertexCount);
}

MStatus MeshRenderData::setVertexColors(const std::vector<float>& colors)
{
    return updateWhole(m_colorBuffer.get(), colors, 4, m_vertexCount);
}

} // namespace tovrik
