/*
 * Draws batches in software into a floating-point RGB image with a depth buffer, and also sets up
 * cameras and converts images to and from PNG. render() clears both buffers, stores the camera and
 * draws opaque batches before transparent ones; overlay() and the 2D calls then add to that
 * picture. drawBatch() projects vertices and hands primitives on for interpolation and shading,
 * and pixels reach the image through plot(), which does the bounds test, depth test and blending.
 * render() must come first, since it sizes m_depth and sets the matrices the others use. Image
 * rows run downwards, while toPixel() and the 2D calls measure y upwards.
 */
#include "render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/PngFile.h"

namespace hostimpl {
namespace render {

// Discards the old picture: each pixel is set to the background even when the size is unchanged.
// Negative sizes become 0 and give an empty buffer.
void Image::resize(int w, int h, const float background[3])
{
    width = std::max(0, w);
    height = std::max(0, h);
    // Widening the first factor makes the whole product size_t, so a large image does not overflow
    // int.
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = background[0];
        rgb[i + 1] = background[1];
        rgb[i + 2] = background[2];
    }
}

// Takes the half width and half height of the view at distance 1, both non-zero, and needs farClip
// to differ from nearClip. Points are row vectors, so the translation terms sit in row 3. Depth
// maps to -1 at the near plane and +1 at the far plane.
MMatrix perspectiveProjection(double halfW, double halfH, double nearClip, double farClip)
{
    MMatrix p;
    // A new MMatrix is the identity, and its 1 at [3][3] would spoil the perspective divide.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) p[i][j] = 0.0;
    p[0][0] = 1.0 / halfW;
    p[1][1] = 1.0 / halfH;
    p[2][2] = -(farClip + nearClip) / (farClip - nearClip);
    // Makes the clip-space w equal to -z, which is the distance in front of the camera because the
    // camera looks down its negative Z axis.
    p[2][3] = -1.0;
    p[3][2] = -2.0 * farClip * nearClip / (farClip - nearClip);
    return p;
}

// The field of view is the full vertical angle in radians. The horizontal extent follows from the
// aspect, so a wider image shows more at the sides and the same height.
Camera lookAt(const MPoint& eye, const MPoint& target, const MVector& up, double verticalFov, double aspect,
              double nearClip, double farClip)
{
    Camera cam;
    MVector f = target - eye;
    // With eye and target in the same place there is no direction to normalize, so the camera
    // looks down the world's negative Z.
    if (f.length() < 1e-12) f = MVector(0.0, 0.0, -1.0);
    f.normalize();
    MVector r = f ^ up;
    // An up vector parallel to the view direction gives a zero cross product. Using the X axis
    // instead keeps a view straight down or up along Y well defined.
    if (r.length() < 1e-12) r = f ^ MVector(1.0, 0.0, 0.0);
    r.normalize();
    // Already of unit length, as r and f are unit vectors at right angles.
    const MVector u = r ^ f;
    // Camera to world: rows are the camera's X, Y and Z axes (Z points back) and its position.
    MMatrix world;
    const MVector axes[3] = {r, u, -f};
    for (int i = 0; i < 3; ++i)
    {
        world[i][0] = axes[i].x;
        world[i][1] = axes[i].y;
        world[i][2] = axes[i].z;
        world[i][3] = 0.0;
    }
    world[3][0] = eye.x, world[3][1] = eye.y, world[3][2] = eye.z, world[3][3] = 1.0;
    cam.view = world.inverse();
    cam.nearClip = nearClip;
    cam.farClip = farClip;
    const double t = std::tan(verticalFov * 0.5);
    cam.projection = perspectiveProjection(t * std::max(aspect, 1e-6), t, nearClip, farClip);
    return cam;
}

// Places the camera so that the sphere around the box fits in the view. An empty box is framed as
// a sphere of radius 1 at the origin, and a box shrunk to a point also gets radius 1.
Camera frameBox(const MBoundingBox& worldBox, double aspect)
{
    const double verticalFov = 0.7;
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
    const double halfV = verticalFov * 0.5;
    const double halfH = std::atan(std::tan(halfV) * std::max(aspect, 1e-3));
    // The sphere has to fit the tighter direction: in a portrait image the horizontal angle is the
    // smaller one and sets the distance.
    const double half = std::min(halfV, halfH);
    // The sine, not the tangent, makes the view's edge planes touch the sphere; 1.05 adds a small
    // margin. With radius 1 and aspect 1, the distance is 1 / sin(0.35) * 1.05, about 3.06, which
    // puts the clip planes near 1.56 and 4.56.
    const double distance = radius / std::sin(half) * 1.05;
    return lookAt(center + dir * distance, center, MVector(0.0, 1.0, 0.0), verticalFov, aspect,
                  std::max(distance - radius * 1.5, distance * 0.01), distance + radius * 1.5);
}

// Rejects a box only if its eight corners all lie beyond the same clip plane. The test is
// cautious: a box passing diagonally by a corner of the view may still count as visible, but one
// that reaches into the view is not rejected.
bool boxInView(const Camera& cam, const MBoundingBox& box)
{
    const MMatrix vp = cam.view * cam.projection;
    const MPoint lo = box.min(), hi = box.max();
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 8; ++c)
    {
        // The three low bits of c choose min or max per axis, so c = 5 (binary 101) is the corner
        // hi.x, lo.y, hi.z.
        const MPoint p((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
        double k[4];
        for (int j = 0; j < 4; ++j) k[j] = p.x * vp[0][j] + p.y * vp[1][j] + p.z * vp[2][j] + vp[3][j];
        // Compared against w without dividing, so corners behind the camera, where w is negative,
        // need no special case.
        outside[0] += k[0] > k[3];
        outside[1] += k[0] < -k[3];
        outside[2] += k[1] > k[3];
        outside[3] += k[1] < -k[3];
        outside[4] += k[2] > k[3];
        outside[5] += k[2] < -k[3];
    }
    for (int k = 0; k < 6; ++k)
        if (outside[k] == 8) return false;
    return true;
}

Rasterizer::Rasterizer(int width, int height) { m_image.resize(width, height, m_background); }

// Takes effect at the next render(); the present image is left as it is.
void Rasterizer::setBackground(float r, float g, float b)
{
    m_background[0] = r;
    m_background[1] = g;
    m_background[2] = b;
}

void Rasterizer::render(const Camera& camera, const std::vector<DrawBatch>& batches)
{
    m_image.resize(m_image.width, m_image.height, m_background);
    // Infinity lets the first opaque pixel at any finite depth pass the strict comparison in
    // plot().
    m_depth.assign(static_cast<size_t>(m_image.width) * m_image.height, std::numeric_limits<double>::infinity());
    m_camera = camera;
    m_viewProjection = camera.view * camera.projection;
    const MMatrix world = camera.view.inverse();
    // Row 2 of the camera-to-world matrix is the camera's Z axis, which points backwards, hence
    // the minus signs. shade() uses this direction as the light.
    m_forward = MVector(-world[2][0], -world[2][1], -world[2][2]);
    if (m_forward.length() > 1e-12) m_forward.normalize();
    m_depthTest = true;
    // Opaque batches go first so that the depth buffer is complete when transparent ones are
    // tested against it. Transparent batches are not sorted: they blend in the order given, so the
    // caller decides which lies on top.
    for (const DrawBatch& b : batches)
        if (!b.transparent) drawBatch(b, false);
    for (const DrawBatch& b : batches)
        if (b.transparent) drawBatch(b, true);
}

// Draws over the last render() with its camera and depth buffer, in the order given. With
// depthTest false, batches cover what is there, but opaque pixels still write their depth. The
// test is switched back on afterwards.
void Rasterizer::overlay(const std::vector<DrawBatch>& batches, bool depthTest)
{
    m_depthTest = depthTest;
    for (const DrawBatch& b : batches) drawBatch(b, b.transparent);
    m_depthTest = true;
}

// Gives y measured from the bottom of the image and depth as the distance along the view
// direction. On false, sx and sy are left unset, since a point at or behind the eye plane cannot
// be divided by w; depth is set in both cases.
bool Rasterizer::toPixel(const MPoint& p, double& sx, double& sy, double& depth) const
{
    const MPoint e = MPoint(p.x, p.y, p.z) * m_camera.view;
    depth = -e.z;
    const MMatrix& vp = m_viewProjection;
    double k[4];
    for (int j = 0; j < 4; ++j) k[j] = p.x * vp[0][j] + p.y * vp[1][j] + p.z * vp[2][j] + vp[3][j];
    if (k[3] <= 1e-12) return false;
    sx = (k[0] / k[3] + 1.0) * 0.5 * m_image.width;
    sy = (k[1] / k[3] + 1.0) * 0.5 * m_image.height;
    return true;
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
    // An opaque batch reports alpha 1 whatever its colour says, so a stray alpha value has no
    // effect there.
    out[3] = batch.transparent ? color[3] : 1.0f;
}

void Rasterizer::drawBatch(const DrawBatch& batch, bool blend)
{
    using G = MHWRender::MGeometry;
    const std::vector<float>& positions = batch.positionData();
    const std::vector<float>& normals = batch.normalData();
    const std::vector<float>& colors = batch.colorData();
    // Normals and colours are used only if there are enough for all n vertices; otherwise the
    // whole batch falls back to camera-facing normals or the solid colour.
    const size_t n = positions.size() / 3;
    const bool haveNormals = normals.size() >= n * 3;
    const bool haveColors = batch.perVertexColor && colors.size() >= n * 4;
    const MMatrix& m = batch.worldMatrix;

    std::vector<Vert> verts(n);
    for (size_t i = 0; i < n; ++i)
    {
        const MPoint p = MPoint(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]) * m;
        Vert& out = verts[i];
        double px = 0, py = 0, depth = 0;
        const bool projected = toPixel(p, px, py, depth);
        // There is no clipping against the near and far planes: a triangle or segment with one
        // invalid vertex is dropped whole. The slack of 0.1 percent keeps vertices lying exactly
        // on a plane.
        out.valid = projected && depth > m_camera.nearClip * 0.999 && depth < m_camera.farClip * 1.001;
        // Kept above zero because triangle() and line() divide by it.
        out.w = std::max(depth, 1e-9);
        out.sx = px;
        // Switches from y upwards to image rows, which run from the top.
        out.sy = m_image.height - py;
        for (int k = 0; k < 4; ++k) out.color[k] = haveColors ? colors[4 * i + k] : batch.solidColor[k];
        if (haveNormals)
        {
            const MVector nw = MVector(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]) * m;
            const double len = nw.length();
            // The world matrix may scale, so the length is brought back to 1. A zero normal stays
            // zero and gets just the 0.3 base light.
            for (int k = 0; k < 3; ++k) out.normal[k] = len > 1e-12 ? static_cast<float>(nw[k] / len) : 0.0f;
        }
        else
        {
            // Without normals a lit surface faces the camera.
            for (int k = 0; k < 3; ++k) out.normal[k] = static_cast<float>(-m_forward[k]);
        }
    }

    const auto& idx = batch.indexData();
    // Guards the index data as well as visibility: the range check must come first, as verts[i]
    // would otherwise be read out of bounds.
    auto ok = [&](unsigned int i) { return i < n && verts[i].valid; };
    switch (batch.primitive)
    {
    case G::kTriangles:
        // Writing the limit as t + 2 < size avoids the unsigned underflow that size - 2 would have
        // on an empty list, and it ignores an incomplete last triangle.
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
        // The square has 2 * half + 1 pixels a side, so sizes below 2 give one pixel and size 4
        // gives half = 2 and five pixels.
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

// The only place where the drawing calls write pixels, so callers may pass coordinates outside the
// image. Expects m_depth to match the image size.
void Rasterizer::plot(int x, int y, double depth, const float rgba[4], bool blend)
{
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return;
    const size_t i = static_cast<size_t>(y) * m_image.width + x;
    // The strict comparison lets the first of two equal depths win; overlapping surfaces need a
    // depth priority to change that.
    if (m_depthTest && !(depth < m_depth[i])) return;
    float* px = &m_image.rgb[i * 3];
    if (blend)
    {
        const float a = std::max(0.0f, std::min(1.0f, rgba[3]));
        for (int k = 0; k < 3; ++k) px[k] = rgba[k] * a + px[k] * (1.0f - a);
        // Returns without writing depth, so a transparent surface does not hide another one drawn
        // after it.
        return;
    }
    for (int k = 0; k < 3; ++k) px[k] = rgba[k];
    // Written even with the depth test off: an opaque 2D mark leaves depth 0 behind, and later
    // depth-tested drawing cannot cover it.
    m_depth[i] = depth;
}

namespace {
// Higher depth priorities win over lower ones at the same depth.
double biased(double w, unsigned int priority) { return w * (1.0 - 4e-3 * priority); }
} // namespace

void Rasterizer::triangle(const Vert& a, const Vert& b, const Vert& c, const DrawBatch& batch, bool blend)
{
    // Twice the signed area. Its sign depends on the winding and cancels when the weights are
    // divided by it, so both windings pass the same inside test.
    const double area = (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx);
    if (std::fabs(area) < 1e-12) return;
    // The bounding box is clamped to the image, so a triangle reaching far outside costs no extra
    // loops.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.sx, b.sx, c.sx}))));
    const int x1 = std::min(m_image.width - 1, static_cast<int>(std::ceil(std::max({a.sx, b.sx, c.sx}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.sy, b.sy, c.sy}))));
    const int y1 = std::min(m_image.height - 1, static_cast<int>(std::ceil(std::max({a.sy, b.sy, c.sy}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            // Weights at the pixel centre. For a = (0, 0), b = (4, 0), c = (0, 4), area is 16 and
            // pixel (0, 0) has its centre at (0.5, 0.5), giving l0 = 12 / 16 = 0.75 and l1 = l2 =
            // 0.125.
            double l0 = ((b.sx - px) * (c.sy - py) - (b.sy - py) * (c.sx - px)) / area;
            double l1 = ((c.sx - px) * (a.sy - py) - (c.sy - py) * (a.sx - px)) / area;
            double l2 = 1.0 - l0 - l1;
            if (l0 < 0.0 || l1 < 0.0 || l2 < 0.0) continue;
            // Perspective-correct weights; an orthographic view interpolates on the screen.
            const bool ortho = m_camera.orthographic;
            const double q0 = ortho ? l0 : l0 / a.w, q1 = ortho ? l1 : l1 / b.w, q2 = ortho ? l2 : l2 / c.w;
            const double w = ortho ? l0 * a.w + l1 * b.w + l2 * c.w : 1.0 / (q0 + q1 + q2);
            float col[4], nrm[3];
            for (int k = 0; k < 4; ++k)
                col[k] = static_cast<float>((a.color[k] * q0 + b.color[k] * q1 + c.color[k] * q2) * w);
            for (int k = 0; k < 3; ++k)
                nrm[k] = static_cast<float>((a.normal[k] * q0 + b.normal[k] * q1 + c.normal[k] * q2) * w);
            // Blending unit normals shortens them, so the length is restored before lighting.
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
    // One step per pixel along the longer axis leaves no gaps, and the minimum of 1 keeps t
    // defined when both ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
    // Wide lines are drawn as parallel copies across the line's direction.
    const int width = std::max(1, static_cast<int>(std::lround(batch.lineWidth)));
    const bool steep = std::fabs(dy) > std::fabs(dx);
    for (int s = 0; s <= steps; ++s)
    {
        const double t = static_cast<double>(s) / steps;
        // Interpolate 1/w on screen for the depth, and the attributes with it.
        const bool ortho = m_camera.orthographic;
        // Halfway on screen between depths 1 and 3, w is 1 / (0.5 / 1 + 0.5 / 3) = 1.5 and not 2;
        // the weights below become 0.75 and 0.25, favouring the nearer end.
        const double w = ortho ? (1.0 - t) * a.w + t * b.w : 1.0 / ((1.0 - t) / a.w + t / b.w);
        const double ta = ortho ? 1.0 - t : (1.0 - t) / a.w * w, tb = ortho ? t : t / b.w * w;
        float col[4], nrm[3];
        for (int k = 0; k < 4; ++k) col[k] = static_cast<float>(a.color[k] * ta + b.color[k] * tb);
        for (int k = 0; k < 3; ++k) nrm[k] = static_cast<float>(a.normal[k] * ta + b.normal[k] * tb);
        float out[4];
        shade(batch, col, nrm, out);
        const int x = static_cast<int>(std::floor(a.sx + dx * t)), y = static_cast<int>(std::floor(a.sy + dy * t));
        // Integer division puts the spare copy of an even width on the positive side: width 3
        // covers -1 to 1, width 4 covers -1 to 2. Steep lines widen in x, others in y.
        for (int o = -(width - 1) / 2; o <= width / 2; ++o)
            plot(steep ? x + o : x, steep ? y : y + o, biased(w, batch.depthPriority), out, blend);
    }
}

// ---- drawing in port pixels (y up), over everything ----------------------------------------------

void Rasterizer::line2d(double x0, double y0, double x1, double y1, const float rgba[4], float lineWidth)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
    const int width = std::max(1, static_cast<int>(std::lround(lineWidth)));
    const bool steep = std::fabs(dy) > std::fabs(dx);
    const bool blend = rgba[3] < 1.0f;
    // The previous setting is saved and put back, so 2D drawing does not disturb the depth test of
    // later calls.
    const bool depthTest = m_depthTest;
    m_depthTest = false;
    for (int s = 0; s <= steps; ++s)
    {
        const double t = static_cast<double>(s) / steps;
        const int x = static_cast<int>(std::floor(x0 + dx * t));
        // Turns upward y into an image row: at height 100, y = 0 lands in the bottom row, 99.
        const int y = m_image.height - 1 - static_cast<int>(std::floor(y0 + dy * t));
        for (int o = -(width - 1) / 2; o <= width / 2; ++o)
            plot(steep ? x + o : x, steep ? y : y + o, 0.0, rgba, blend);
    }
    m_depthTest = depthTest;
}

void Rasterizer::triangle2d(const double xy[6], const float rgba[4])
{
    const double ax = xy[0], ay = xy[1], bx = xy[2], by = xy[3], cx = xy[4], cy = xy[5];
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Leaves before the depth test is switched off, so there is nothing to restore on this path.
    if (std::fabs(area) < 1e-12) return;
    const bool blend = rgba[3] < 1.0f;
    const bool depthTest = m_depthTest;
    m_depthTest = false;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
    const int x1 = std::min(m_image.width - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
    // The loop runs over rows counted from the bottom; only the call to plot() turns them into
    // image rows.
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
    const int y1 = std::min(m_image.height - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            const double l0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
            const double l1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
            if (l0 < 0.0 || l1 < 0.0 || 1.0 - l0 - l1 < 0.0) continue;
            plot(x, m_image.height - 1 - y, 0.0, rgba, blend);
        }
    m_depthTest = depthTest;
}

// Covers a square by the same size rule as the points in drawBatch(), centred on the pixel that
// holds (x, y).
void Rasterizer::dot2d(double x, double y, const float rgba[4], float size)
{
    const int half = std::max(0, static_cast<int>(size * 0.5f));
    const int cx = static_cast<int>(std::floor(x)), cy = m_image.height - 1 - static_cast<int>(std::floor(y));
    const bool depthTest = m_depthTest;
    m_depthTest = false;
    for (int yy = cy - half; yy <= cy + half; ++yy)
        for (int xx = cx - half; xx <= cx + half; ++xx) plot(xx, yy, 0.0, rgba, rgba[3] < 1.0f);
    m_depthTest = depthTest;
}

// Returns false for an empty image; error may be null there.
bool writePng(const std::string& path, const Image& image, std::string* error)
{
    if (image.width <= 0 || image.height <= 0)
    {
        if (error) *error = "empty image";
        return false;
    }
    std::vector<unsigned char> bytes(image.rgb.size());
    // Clamping comes first, because values outside 0 to 1 would wrap when narrowed to a byte.
    // Rounding to nearest turns 0.5 into 128.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::max(0.0f, std::min(1.0f, image.rgb[i])) * 255.0f));
    return writePngFile(path, image.width, image.height, 3, bytes.data(), error);
}

bool readPng(const std::string& path, Image& image)
{
    int w = 0, h = 0;
    std::vector<unsigned char> bytes;
    // On failure the caller's image keeps its old size and contents.
    if (!readPngFile(path, 3, w, h, bytes)) return false;
    const float black[3] = {0.0f, 0.0f, 0.0f};
    image.resize(w, h, black);
    // Relies on bytes holding no more than w * h * 3 values, matching the three channels asked
    // for, as rgb was sized for that. A byte of 128 becomes about 0.502, and writePng() turns it
    // back into 128.
    for (size_t i = 0; i < bytes.size(); ++i) image.rgb[i] = bytes[i] / 255.0f;
    return true;
}

} // namespace render
} // namespace hostimpl
