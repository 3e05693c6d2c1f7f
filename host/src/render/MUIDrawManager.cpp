#include <maya/MColor.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MUIDrawManager.h>
#include <maya/MUintArray.h>
#include <maya/MVector.h>

#include <sstream>

#include "ui/UiState.h"

using hostimpl::UiFrame;
using hostimpl::UiItem;

namespace hostimpl {

void UiFrame::resetState()
{
    color = MColor(1.0f, 1.0f, 1.0f, 1.0f);
    lineWidth = 1.0f;
    pointSize = 1.0f;
    depthPriority = 0;
}

} // namespace hostimpl

MAYA_NAMESPACE_OPEN
namespace MHWRender {

namespace {

std::string num(double v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

std::string pt(const MPoint& p, bool is2d)
{
    return is2d ? num(p.x) + " " + num(p.y) : num(p.x) + " " + num(p.y) + " " + num(p.z);
}

// Records a drawing call; outside a drawable Maya draws nothing, so neither does the host.
void add(UiFrame* f, UiItem item, const std::string& call)
{
    f->calls.push_back(call);
    if (!f->open && !f->xrayOpen)
    {
        f->problems.push_back(call + " outside a drawable");
        return;
    }
    item.color = f->color;
    item.lineWidth = f->lineWidth;
    item.pointSize = f->pointSize;
    item.depthPriority = f->depthPriority;
    item.xray = f->xrayOpen;
    f->items.push_back(std::move(item));
}

} // namespace

MUIDrawManager::MUIDrawManager(UiFrame* frame) : m_frame(frame) { m_frame->resetState(); }
MUIDrawManager::~MUIDrawManager() = default;

void MUIDrawManager::beginDrawable(Selectability, unsigned int)
{
    m_frame->calls.push_back("beginDrawable");
    if (m_frame->open) m_frame->problems.push_back("beginDrawable inside a drawable");
    m_frame->open = true;
    m_frame->resetState();
}

void MUIDrawManager::endDrawable()
{
    m_frame->calls.push_back("endDrawable");
    if (!m_frame->open) m_frame->problems.push_back("endDrawable without beginDrawable");
    m_frame->open = false;
    m_frame->resetState();
}

// X-ray drawing opens a drawable of its own: items drawn in it show through the scene.
void MUIDrawManager::beginDrawInXray()
{
    m_frame->calls.push_back("beginDrawInXray");
    if (m_frame->xrayOpen) m_frame->problems.push_back("beginDrawInXray inside X-ray drawing");
    m_frame->xrayOpen = true;
    m_frame->resetState();
}

void MUIDrawManager::endDrawInXray()
{
    m_frame->calls.push_back("endDrawInXray");
    if (!m_frame->xrayOpen) m_frame->problems.push_back("endDrawInXray without beginDrawInXray");
    m_frame->xrayOpen = false;
    m_frame->resetState();
}

void MUIDrawManager::setColor(const MColor& c)
{
    m_frame->calls.push_back("setColor " + num(c.r) + " " + num(c.g) + " " + num(c.b) + " " + num(c.a));
    m_frame->color = c;
}

void MUIDrawManager::setPointSize(float value)
{
    m_frame->calls.push_back("setPointSize " + num(value));
    m_frame->pointSize = value;
}

void MUIDrawManager::setLineWidth(float value)
{
    m_frame->calls.push_back("setLineWidth " + num(value));
    m_frame->lineWidth = value;
}

unsigned int MUIDrawManager::depthPriority() const { return m_frame->depthPriority; }

void MUIDrawManager::setDepthPriority(unsigned int priority)
{
    m_frame->calls.push_back("setDepthPriority " + num(priority));
    m_frame->depthPriority = priority;
}

void MUIDrawManager::line(const MPoint& a, const MPoint& b)
{
    UiItem it;
    it.kind = UiItem::Line;
    it.points = {a, b};
    add(m_frame, it, "line " + pt(a, false) + " " + pt(b, false));
}

void MUIDrawManager::line2d(const MPoint& a, const MPoint& b)
{
    UiItem it;
    it.kind = UiItem::Line;
    it.is2d = true;
    it.points = {a, b};
    add(m_frame, it, "line2d " + pt(a, true) + " " + pt(b, true));
}

MStatus MUIDrawManager::lineStrip(const MPointArray& points, bool draw2D)
{
    UiItem it;
    it.kind = UiItem::LineStrip;
    it.is2d = draw2D;
    for (unsigned i = 0; i < points.length(); ++i) it.points.push_back(points[i]);
    add(m_frame, it, std::string("lineStrip ") + num(points.length()) + (draw2D ? " 2d" : " 3d"));
    return MS::kSuccess;
}

MStatus MUIDrawManager::lineList(const MPointArray& points, bool draw2D)
{
    // Pairs of points; an odd count leaves the last point out, as a line list does.
    UiItem it;
    it.kind = UiItem::LineList;
    it.is2d = draw2D;
    for (unsigned i = 0; i < points.length(); ++i) it.points.push_back(points[i]);
    add(m_frame, it, std::string("lineList ") + num(points.length()) + (draw2D ? " 2d" : " 3d"));
    return MS::kSuccess;
}

void MUIDrawManager::mesh(Primitive mode, const MPointArray& position, const MVectorArray*, const MColorArray* color,
                          const MUintArray* index, const MPointArray*)
{
    UiItem it;
    it.kind = UiItem::Mesh;
    it.primitive = mode;
    for (unsigned i = 0; i < position.length(); ++i) it.points.push_back(position[i]);
    if (index)
        for (unsigned i = 0; i < index->length(); ++i) it.indices.push_back((*index)[i]);
    // Per-vertex colours are not drawn: the item takes the current colour.
    add(m_frame, it, "mesh " + num(mode) + " " + num(position.length()) + (color ? " colors" : ""));
}

void MUIDrawManager::point(const MPoint& p)
{
    UiItem it;
    it.kind = UiItem::Point;
    it.points = {p};
    add(m_frame, it, "point " + pt(p, false));
}

void MUIDrawManager::point2d(const MPoint& p)
{
    UiItem it;
    it.kind = UiItem::Point;
    it.is2d = true;
    it.points = {p};
    add(m_frame, it, "point2d " + pt(p, true));
}

void MUIDrawManager::rect(const MPoint& center, const MVector& up, const MVector& normal, double scaleX,
                          double scaleY, bool filled)
{
    UiItem it;
    it.kind = UiItem::Rect;
    it.center = center;
    it.up = up;
    it.normal = normal;
    it.scaleX = scaleX;
    it.scaleY = scaleY;
    it.filled = filled;
    add(m_frame, it, "rect " + pt(center, false) + " " + num(scaleX) + " " + num(scaleY) + (filled ? " filled" : ""));
}

// scaleX and scaleY are half the rectangle's width and height.
void MUIDrawManager::rect2d(const MPoint& center, const MVector& up, double scaleX, double scaleY, bool filled)
{
    UiItem it;
    it.kind = UiItem::Rect;
    it.is2d = true;
    it.center = center;
    it.up = up;
    it.scaleX = scaleX;
    it.scaleY = scaleY;
    it.filled = filled;
    add(m_frame, it, "rect2d " + pt(center, true) + " " + num(scaleX) + " " + num(scaleY) + (filled ? " filled" : ""));
}

void MUIDrawManager::circle(const MPoint& center, const MVector& normal, double radius, bool filled)
{
    UiItem it;
    it.kind = UiItem::Circle;
    it.center = center;
    it.normal = normal;
    it.radius = radius;
    it.filled = filled;
    add(m_frame, it, "circle " + pt(center, false) + " " + num(radius) + (filled ? " filled" : ""));
}

void MUIDrawManager::circle2d(const MPoint& center, double radius, bool filled)
{
    UiItem it;
    it.kind = UiItem::Circle;
    it.is2d = true;
    it.center = center;
    it.radius = radius;
    it.filled = filled;
    add(m_frame, it, "circle2d " + pt(center, true) + " " + num(radius) + (filled ? " filled" : ""));
}

void MUIDrawManager::circle2d(const MPoint& center, double radius, int, bool filled)
{
    circle2d(center, radius, filled);
}

void MUIDrawManager::text(const MPoint& position, const MString& text, TextAlignment alignment, const int*,
                          const MColor*, bool)
{
    UiItem it;
    it.kind = UiItem::Text;
    it.center = position;
    it.text = text.asChar();
    it.alignment = alignment;
    add(m_frame, it, "text " + pt(position, false) + " " + it.text);
}

void MUIDrawManager::text2d(const MPoint& position, const MString& text, TextAlignment alignment, const int*,
                            const MColor*, bool)
{
    UiItem it;
    it.kind = UiItem::Text;
    it.is2d = true;
    it.center = position;
    it.text = text.asChar();
    it.alignment = alignment;
    add(m_frame, it, "text2d " + pt(position, true) + " " + it.text + " " + num(alignment));
}

MFrameContext::MFrameContext() = default;
MFrameContext::~MFrameContext() = default;

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
