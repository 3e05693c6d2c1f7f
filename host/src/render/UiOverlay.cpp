// Feedback drawing over a frame of the view: the MUIDrawManager items of the current tool's last
// event. 2D items are in port pixels (y up) and lie over everything; 3D items go through the
// camera, depth-tested against the scene unless drawn in X-ray.
#include <cmath>
#include <map>

#include <maya/MDagPath.h>
#include <maya/MPxGeometryOverride.h>

#include "core/HostState.h"
#include "render/FrameDriver.h"
#include "ui/UiState.h"

namespace hostimpl {
namespace render {

namespace {

// Each segment spans 5 degrees, so point 18 of a circle lies a quarter turn from point 0.
constexpr int kCircleSegments = 72;
using UI = MHWRender::MUIDrawManager;

void rgba(const UiItem& it, float out[4])
{
    out[0] = it.color.r;
    out[1] = it.color.g;
    out[2] = it.color.b;
    out[3] = it.color.a;
}

// Outline (closed) or fan of a rectangle or circle: its corner points.
std::vector<MPoint> outline(const UiItem& it)
{
    std::vector<MPoint> p;
    MVector up = it.up;
    // A zero vector has no direction to normalize, so the y axis stands in for it; the normal
    // below falls back to z in the same way.
    if (up.length() < 1e-12) up = MVector(0.0, 1.0, 0.0);
    up.normalize();
    // A 2D item lies in the screen plane, so its own normal is ignored.
    MVector n = it.is2d ? MVector(0.0, 0.0, 1.0) : it.normal;
    if (n.length() < 1e-12) n = MVector(0.0, 0.0, 1.0);
    n.normalize();
    if (it.kind == UiItem::Rect)
    {
        // With up along y and the normal along z this gives x. The scales are half sizes: scaleX 2
        // makes a rectangle 4 wide. The corners run around the edge in order, which both the
        // closed strip and the fan rely on.
        MVector right = up ^ n;
        right.normalize();
        const MVector a = right * it.scaleX, b = up * it.scaleY;
        p = {it.center - a - b, it.center + a - b, it.center + a + b, it.center - a + b};
    }
    else
    {
        // Any two axes across the circle's normal.
        MVector u = std::fabs(n.x) < 0.9 ? MVector(1.0, 0.0, 0.0) ^ n : MVector(0.0, 1.0, 0.0) ^ n;
        // The axis crossed with the normal was chosen to be far from parallel to it, so the
        // product has a usable length here.
        u.normalize();
        const MVector v = n ^ u;
        // Fixed screen axes make a 2D circle start at its right and run towards y up; the axes
        // found above would start it elsewhere.
        if (it.is2d) u = MVector(1.0, 0.0, 0.0);
        const MVector w = it.is2d ? MVector(0.0, 1.0, 0.0) : v;
        for (int k = 0; k < kCircleSegments; ++k)
        {
            // The last point is one step short of the first, so closing the ring is left to strip
            // and fan.
            const double t = 2.0 * M_PI * k / kCircleSegments;
            p.push_back(it.center + u * (it.radius * std::cos(t)) + w * (it.radius * std::sin(t)));
        }
    }
    return p;
}

// The line segments and triangles of an item, as point pairs and triples.
void geometry(const UiItem& it, std::vector<MPoint>& lines, std::vector<MPoint>& tris, std::vector<MPoint>& dots)
{
    // Turns n points into n - 1 segments. Closing needs more than two points, since with two it
    // would draw the same segment again.
    auto strip = [&](const std::vector<MPoint>& p, bool closed) {
        for (size_t i = 0; i + 1 < p.size(); ++i) lines.insert(lines.end(), {p[i], p[i + 1]});
        if (closed && p.size() > 2) lines.insert(lines.end(), {p.back(), p.front()});
    };
    // Joins the centre to each edge, the modulo linking the last point back to the first: a
    // rectangle gives four triangles, that is twelve points.
    auto fan = [&](const std::vector<MPoint>& p, const MPoint& c) {
        for (size_t i = 0; i < p.size(); ++i) tris.insert(tris.end(), {c, p[i], p[(i + 1) % p.size()]});
    };
    switch (it.kind)
    {
    case UiItem::Line: lines.insert(lines.end(), it.points.begin(), it.points.end()); break;
    case UiItem::LineStrip: strip(it.points, false); break;
    case UiItem::LineList:
        // Points are used in pairs and an odd one at the end is left out, so five points give two
        // segments.
        for (size_t i = 0; i + 1 < it.points.size(); i += 2) lines.insert(lines.end(), {it.points[i], it.points[i + 1]});
        break;
    case UiItem::Point: dots.push_back(it.points[0]); break;
    case UiItem::Rect:
    case UiItem::Circle:
    {
        const std::vector<MPoint> p = outline(it);
        if (it.filled) fan(p, it.center);
        else strip(p, true);
        break;
    }
    case UiItem::Mesh:
    {
        std::vector<MPoint> p;
        // Without indices the points are used in their stored order. An index past the end of the
        // points is skipped rather than read.
        if (it.indices.empty()) p = it.points;
        else
            for (unsigned i : it.indices)
                if (i < it.points.size()) p.push_back(it.points[i]);
        switch (it.primitive)
        {
        case UI::kPoints: dots.insert(dots.end(), p.begin(), p.end()); break;
        case UI::kLines:
            for (size_t i = 0; i + 1 < p.size(); i += 2) lines.insert(lines.end(), {p[i], p[i + 1]});
            break;
        case UI::kLineStrip: strip(p, false); break;
        case UI::kClosedLine: strip(p, true); break;
        case UI::kTriangles:
            for (size_t i = 0; i + 2 < p.size(); i += 3) tris.insert(tris.end(), {p[i], p[i + 1], p[i + 2]});
            break;
        case UI::kTriStrip:
            // Each point from the third on forms a triangle with the two before it, so five points
            // give three triangles.
            for (size_t i = 0; i + 2 < p.size(); ++i) tris.insert(tris.end(), {p[i], p[i + 1], p[i + 2]});
            break;
        }
        break;
    }
    // Text adds no geometry here; drawUiOverlay draws it through textBar.
    case UiItem::Text: break;
    }
}

// Text is shown as a bar under where its glyphs go (6 pixels a character), so a picture shows
// where a label sits and how it is aligned.
void textBar(Rasterizer& rz, double x, double y, const UiItem& it, const float c[4])
{
    const double len = 6.0 * it.text.size();
    // Four characters make a bar of 24 pixels. Placed at x = 100, it starts at 88 when centred, at
    // 76 when right-aligned and at 100 otherwise.
    const double x0 = it.alignment == UI::kCenter ? x - len / 2 : it.alignment == UI::kRight ? x - len : x;
    rz.line2d(x0, y, x0 + len, y, c, 2.0f);
}

// What each shape's geometry override drew in its addUIDrawables, by path, from its last update.
std::map<std::string, UiFrame>& shapeUiFrames()
{
    static std::map<std::string, UiFrame> f;
    return f;
}

void addUIDrawables(MHWRender::MPxGeometryOverride& override, const MDagPath& path)
{
    UiFrame& frame = shapeUiFrames()[path.fullPathName().asChar()];
    // Each update starts from an empty frame, or the items of earlier updates would pile up.
    frame = UiFrame();
    UiDrawAccess::FrameContext context;
    // The pointer stays good when other paths are added, because elements of a std::map do not
    // move.
    auto mgr = UiDrawAccess::make(&frame);
    override.addUIDrawables(path, *mgr, context);
}

// The one static instance sets the hook during static initialization, and the reset hook sets it
// again after each reset.
struct InstallUiDrawables
{
    InstallUiDrawables()
    {
        setUIDrawablesHook(addUIDrawables);
        addResetHook("render.uiDrawables", [] {
            shapeUiFrames().clear();
            setUIDrawablesHook(addUIDrawables);  // a test may have put in its own
        });
    }
} installUiDrawables;

} // namespace

// Null when the path has had no update since the last reset. The frame's contents are replaced at
// the path's next update, and a reset ends the pointer's life.
const UiFrame* shapeUiFrame(const std::string& pathName)
{
    auto it = shapeUiFrames().find(pathName);
    return it == shapeUiFrames().end() ? nullptr : &it->second;
}

void drawUiOverlay(Rasterizer& rz, int, int)
{
    std::vector<const UiFrame*> frames;
    // Shape frames come first, in path order, then the current event's frame and feedback, so
    // within the 2D pass the later ones cover the earlier.
    for (const auto& f : shapeUiFrames()) frames.push_back(&f.second);
    if (const UiEventRecord* rec = currentUiRecord())
    {
        frames.push_back(&rec->frame);
        frames.push_back(&rec->feedback);
    }
    // 3D items first; 2D items lie over them, as screen-space drawing does.
    for (bool pass2d : {false, true})
    for (const UiFrame* frame : frames)
    for (const UiItem& it : frame->items)
    {
        if (it.is2d != pass2d) continue;
        float c[4];
        rgba(it, c);
        std::vector<MPoint> lines, tris, dots;
        geometry(it, lines, tris, dots);
        if (it.is2d)
        {
            // Fills go down before lines and dots, so these stay visible on top of them.
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
            {
                const double xy[6] = {tris[i].x, tris[i].y, tris[i + 1].x, tris[i + 1].y, tris[i + 2].x, tris[i + 2].y};
                rz.triangle2d(xy, c);
            }
            for (size_t i = 0; i + 1 < lines.size(); i += 2)
                rz.line2d(lines[i].x, lines[i].y, lines[i + 1].x, lines[i + 1].y, c, it.lineWidth);
            for (const MPoint& p : dots) rz.dot2d(p.x, p.y, c, it.pointSize);
            if (it.kind == UiItem::Text) textBar(rz, it.center.x, it.center.y, it, c);
            continue;
        }
        if (it.kind == UiItem::Text)
        {
            double x, y, depth;
            // The bar is drawn in pixels at the projected anchor, so its length does not change
            // with distance and the item's xray setting plays no part.
            if (rz.toPixel(it.center, x, y, depth) && depth > 0) textBar(rz, x, y, it, c);
            continue;
        }
        std::vector<DrawBatch> batches;
        auto batch = [&](MHWRender::MGeometry::Primitive prim, const std::vector<MPoint>& pts) {
            if (pts.empty()) return;
            DrawBatch b;
            b.primitive = prim;
            for (const MPoint& p : pts)
            {
                b.positions.insert(b.positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                                       static_cast<float>(p.z)});
                // The list's size before the push is the new point's number, giving 0, 1, 2 and so
                // on. Shared points were already repeated by geometry, so nothing is indexed
                // twice.
                b.indices.push_back(static_cast<unsigned>(b.indices.size()));
            }
            for (int k = 0; k < 4; ++k) b.solidColor[k] = c[k];
            b.transparent = c[3] < 1.0f;
            b.depthPriority = it.depthPriority;
            b.lineWidth = it.lineWidth;
            b.pointSize = it.pointSize;
            batches.push_back(std::move(b));
        };
        batch(MHWRender::MGeometry::kTriangles, tris);
        batch(MHWRender::MGeometry::kLines, lines);
        batch(MHWRender::MGeometry::kPoints, dots);
        // The item's batches go in one call, and the second argument asks for the depth test
        // unless the item is X-ray.
        rz.overlay(batches, !it.xray);
    }
}

} // namespace render
} // namespace hostimpl
