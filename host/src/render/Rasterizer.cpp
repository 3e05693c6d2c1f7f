#include "render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/PngFile.h"

namespace hostimpl {
namespace render {

void Image::resize(int w, int h, const float background[3])
{
    width = std::max(0, w);
    height = std::max(0, h);
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = background[0];
        rgb[i + 1] = background[1];
        rgb[i + 2] = background[2];
    }
}

Camera frameBox(const MBoundingBox& worldBox, double aspect)
{
    Camera cam;
    MPoint center(0.0, 0.0, 0.0);
    double radius = 1.0;
    if (!worldBox.isEmpty())
    {
        center = worldBox.center();
        radius = 0.5 * (worldBox.max() - worldBox.min()).length();
        if (radius < 1e-6) radius = 1.0;
    }
    // Maya's default perspective camera looks from (28, 21, 28) at the origin.
    MVector dir(28.0, 21.0, 28.0);
    dir.normalize();
    const double halfV = cam.verticalFov * 0.5;
    const double halfH = std::atan(std::tan(halfV) * std::max(aspect, 1e-3));
    const double half = std::min(halfV, halfH);
    const double distance = radius / std::sin(half) * 1.05;
    cam.target = center;
    cam.eye = center + dir * distance;
    cam.nearClip = std::max(distance - radius * 1.5, distance * 0.01);
    cam.farClip = distance + radius * 1.5;
    return cam;
}

Rasterizer::Rasterizer(int width, int height) { m_image.resize(width, height, m_background); }

void Rasterizer::setBackground(float r, float g, float b)
{
    m_background[0] = r;
    m_background[1] = g;
    m_background[2] = b;
}

void Rasterizer::render(const Camera& camera, const std::vector<DrawBatch>& batches)
{
    m_image.resize(m_image.width, m_image.height, m_background);
    m_depth.assign(static_cast<size_t>(m_image.width) * m_image.height, std::numeric_limits<double>::infinity());

    MVector f = camera.target - camera.eye;
    if (f.length() < 1e-12) f = MVector(0.0, 0.0, -1.0);
    f.normalize();
    MVector r = f ^ camera.up;
    if (r.length() < 1e-12) r = f ^ MVector(1.0, 0.0, 0.0);
    r.normalize();
    const MVector u = r ^ f;
    const MVector axes[3] = {r, u, f};
    for (int i = 0; i < 3; ++i)
    {
        m_view[i][0] = axes[i].x;
        m_view[i][1] = axes[i].y;
        m_view[i][2] = axes[i].z;
        m_view[i][3] = -(axes[i].x * camera.eye.x + axes[i].y * camera.eye.y + axes[i].z * camera.eye.z);
    }
    m_forward = f;
    m_focal = 0.5 * m_image.height / std::tan(camera.verticalFov * 0.5);
    m_near = camera.nearClip;
    m_far = camera.farClip;

    for (const DrawBatch& b : batches)
        if (!b.transparent) drawBatch(b, false);
    for (const DrawBatch& b : batches)
        if (b.transparent) drawBatch(b, true);
}

void Rasterizer::shade(const DrawBatch& batch, const float color[4], const float normal[3], float out[4]) const
{
    float k = 1.0f;
    if (batch.lit)
    {
        // Double-sided headlight.
        const double d = std::fabs(normal[0] * m_forward.x + normal[1] * m_forward.y + normal[2] * m_forward.z);
        k = static_cast<float>(0.3 + 0.7 * d);
    }
    out[0] = std::min(1.0f, color[0] * k);
    out[1] = std::min(1.0f, color[1] * k);
    out[2] = std::min(1.0f, color[2] * k);
    out[3] = batch.transparent ? color[3] : 1.0f;
}

void Rasterizer::drawBatch(const DrawBatch& batch, bool blend)
{
    using G = MHWRender::MGeometry;
    const size_t n = batch.positions.size() / 3;
    const bool haveNormals = batch.normals.size() >= n * 3;
    const bool haveColors = batch.perVertexColor && batch.colors.size() >= n * 4;
    const MMatrix& m = batch.worldMatrix;

    std::vector<Vert> verts(n);
    for (size_t i = 0; i < n; ++i)
    {
        const MPoint p = MPoint(batch.positions[3 * i], batch.positions[3 * i + 1], batch.positions[3 * i + 2]) * m;
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = m_view[k][0] * p.x + m_view[k][1] * p.y + m_view[k][2] * p.z + m_view[k][3];
        Vert& out = verts[i];
        out.valid = v[2] > m_near * 0.999 && v[2] < m_far * 1.001;
        out.w = v[2];
        const double z = std::max(v[2], 1e-9);
        out.sx = 0.5 * m_image.width + v[0] / z * m_focal;
        out.sy = 0.5 * m_image.height - v[1] / z * m_focal;
        for (int k = 0; k < 4; ++k) out.color[k] = haveColors ? batch.colors[4 * i + k] : batch.solidColor[k];
        if (haveNormals)
        {
            const MVector nw = MVector(batch.normals[3 * i], batch.normals[3 * i + 1], batch.normals[3 * i + 2]) * m;
            const double len = nw.length();
            for (int k = 0; k < 3; ++k) out.normal[k] = len > 1e-12 ? static_cast<float>(nw[k] / len) : 0.0f;
        }
        else
        {
            // Without normals a lit surface faces the camera.
            for (int k = 0; k < 3; ++k) out.normal[k] = static_cast<float>(-m_forward[k]);
        }
    }

    const auto& idx = batch.indices;
    auto ok = [&](unsigned int i) { return i < n && verts[i].valid; };
    switch (batch.primitive)
    {
    case G::kTriangles:
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
            if (ok(idx[t]) && ok(idx[t + 1]) && ok(idx[t + 2]))
                triangle(verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]], batch, blend);
        break;
    case G::kTriangleStrip:
        for (size_t t = 0; t + 2 < idx.size(); ++t)
            if (ok(idx[t]) && ok(idx[t + 1]) && ok(idx[t + 2]))
                triangle(verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]], batch, blend);
        break;
    case G::kLines:
        for (size_t e = 0; e + 1 < idx.size(); e += 2)
            if (ok(idx[e]) && ok(idx[e + 1])) line(verts[idx[e]], verts[idx[e + 1]], batch, blend);
        break;
    case G::kLineStrip:
        for (size_t e = 0; e + 1 < idx.size(); ++e)
            if (ok(idx[e]) && ok(idx[e + 1])) line(verts[idx[e]], verts[idx[e + 1]], batch, blend);
        break;
    case G::kPoints:
    {
        const int half = std::max(0, static_cast<int>(batch.pointSize * 0.5f));
        for (unsigned int i : idx)
        {
            if (!ok(i)) continue;
            float c[4];
            shade(batch, verts[i].color, verts[i].normal, c);
            const int cx = static_cast<int>(std::floor(verts[i].sx)), cy = static_cast<int>(std::floor(verts[i].sy));
            for (int y = cy - half; y <= cy + half; ++y)
                for (int x = cx - half; x <= cx + half; ++x) plot(x, y, verts[i].w, c, blend);
        }
        break;
    }
    default: break;
    }
}

void Rasterizer::plot(int x, int y, double depth, const float rgba[4], bool blend)
{
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return;
    const size_t i = static_cast<size_t>(y) * m_image.width + x;
    if (!(depth < m_depth[i])) return;
    float* px = &m_image.rgb[i * 3];
    if (blend)
    {
        const float a = std::max(0.0f, std::min(1.0f, rgba[3]));
        for (int k = 0; k < 3; ++k) px[k] = rgba[k] * a + px[k] * (1.0f - a);
        return;
    }
    for (int k = 0; k < 3; ++k) px[k] = rgba[k];
    m_depth[i] = depth;
}

namespace {
// Higher depth priorities win over lower ones at the same depth.
double biased(double w, unsigned int priority) { return w * (1.0 - 4e-3 * priority); }
} // namespace

void Rasterizer::triangle(const Vert& a, const Vert& b, const Vert& c, const DrawBatch& batch, bool blend)
{
    const double area = (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx);
    if (std::fabs(area) < 1e-12) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.sx, b.sx, c.sx}))));
    const int x1 = std::min(m_image.width - 1, static_cast<int>(std::ceil(std::max({a.sx, b.sx, c.sx}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.sy, b.sy, c.sy}))));
    const int y1 = std::min(m_image.height - 1, static_cast<int>(std::ceil(std::max({a.sy, b.sy, c.sy}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            double l0 = ((b.sx - px) * (c.sy - py) - (b.sy - py) * (c.sx - px)) / area;
            double l1 = ((c.sx - px) * (a.sy - py) - (c.sy - py) * (a.sx - px)) / area;
            double l2 = 1.0 - l0 - l1;
            if (l0 < 0.0 || l1 < 0.0 || l2 < 0.0) continue;
            // Perspective-correct weights.
            const double q0 = l0 / a.w, q1 = l1 / b.w, q2 = l2 / c.w;
            const double invW = q0 + q1 + q2;
            const double w = 1.0 / invW;
            float col[4], nrm[3];
            for (int k = 0; k < 4; ++k)
                col[k] = static_cast<float>((a.color[k] * q0 + b.color[k] * q1 + c.color[k] * q2) * w);
            for (int k = 0; k < 3; ++k)
                nrm[k] = static_cast<float>((a.normal[k] * q0 + b.normal[k] * q1 + c.normal[k] * q2) * w);
            const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            if (len > 1e-12)
                for (float& v : nrm) v = static_cast<float>(v / len);
            float out[4];
            shade(batch, col, nrm, out);
            plot(x, y, biased(w, batch.depthPriority), out, blend);
        }
}

void Rasterizer::line(const Vert& a, const Vert& b, const DrawBatch& batch, bool blend)
{
    const double dx = b.sx - a.sx, dy = b.sy - a.sy;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
    for (int s = 0; s <= steps; ++s)
    {
        const double t = static_cast<double>(s) / steps;
        // Interpolate 1/w on screen for the depth, and the attributes with it.
        const double invW = (1.0 - t) / a.w + t / b.w;
        const double w = 1.0 / invW;
        const double ta = (1.0 - t) / a.w * w, tb = t / b.w * w;
        float col[4], nrm[3];
        for (int k = 0; k < 4; ++k) col[k] = static_cast<float>(a.color[k] * ta + b.color[k] * tb);
        for (int k = 0; k < 3; ++k) nrm[k] = static_cast<float>(a.normal[k] * ta + b.normal[k] * tb);
        float out[4];
        shade(batch, col, nrm, out);
        plot(static_cast<int>(std::floor(a.sx + dx * t)), static_cast<int>(std::floor(a.sy + dy * t)),
             biased(w, batch.depthPriority), out, blend);
    }
}

bool writePng(const std::string& path, const Image& image, std::string* error)
{
    if (image.width <= 0 || image.height <= 0)
    {
        if (error) *error = "empty image";
        return false;
    }
    std::vector<unsigned char> bytes(image.rgb.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::max(0.0f, std::min(1.0f, image.rgb[i])) * 255.0f));
    return writePngFile(path, image.width, image.height, 3, bytes.data(), error);
}

bool readPng(const std::string& path, Image& image)
{
    int w = 0, h = 0;
    std::vector<unsigned char> bytes;
    if (!readPngFile(path, 3, w, h, bytes)) return false;
    const float black[3] = {0.0f, 0.0f, 0.0f};
    image.resize(w, h, black);
    for (size_t i = 0; i < bytes.size(); ++i) image.rgb[i] = bytes[i] / 255.0f;
    return true;
}

} // namespace render
} // namespace hostimpl
