#pragma once
#include <maya/MHWGeometry.h>
#include <maya/MStatus.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrik {

// The persistent Viewport 2.0 buffers of one sculpt shape: vertex colours, positions and
// normals of the drawn level, its visible triangles and its wireframe edges. Made zero-filled
// by the geometry override and replaced whole at each topology rebuild; single vertex buffers
// are rewritten in place after brush stamps.
struct MeshRenderData
{
    std::unique_ptr<MHWRender::MVertexBuffer> m_colorBuffer;
    std::unique_ptr<MHWRender::MVertexBuffer> m_positionBuffer;
    std::unique_ptr<MHWRender::MVertexBuffer> m_normalBuffer;
    std::unique_ptr<MHWRender::MIndexBuffer> m_triangleIndexBuffer;
    std::unique_ptr<MHWRender::MIndexBuffer> m_edgeIndexBuffer;
    std::uint32_t m_vertexCount;

    void build(const std::vector<float>& points, const std::vector<float>& normals,
               const std::vector<float>& colors, const std::vector<unsigned int>& triangles,
               const std::vector<unsigned int>& edges);

    MStatus setPoints(const std::vector<float>& points);
    MStatus setNormals(const std::vector<float>& normals);
    MStatus setVertexColors(const std::vector<float>& colors);
};

} // namespace tovrik
