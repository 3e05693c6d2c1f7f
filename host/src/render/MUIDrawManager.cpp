/*
 * Records what a draw callback asks for, instead of drawing it, into the UiFrame given to the
 * constructor. Drawing methods fill a UiItem and pass it to add(), which stamps it with the
 * frame's current colour, sizes, depth priority and X-ray flag before storing it. Alongside the
 * items, calls keeps a text line for each request and problems keeps placement and pairing errors.
 * Setters and drawing calls take effect only between beginDrawable and endDrawable, which both put
 * the state back to its defaults.
 */
#include <maya/MColor.h>
#include <maya/MGlobal.h>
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

// Shared by the constructor, beginDrawable() and endDrawable(), so they agree on the defaults. The
// X-ray flag is not part of this state, which is why endDrawable() clears it separately.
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

// Default stream formatting keeps six significant digits: a float 0.1 widened to double still
// prints as 0.1, and 1234567 prints as 1.23457e+06. Values that differ only beyond that look the
// same in the call text, while the item keeps them in full.
std::string num(double v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

// Leaving out z affects the text only; the item made from a 2D point still holds the whole MPoint.
std::string pt(const MPoint& p, bool is2d)
{
    return is2d ? num(p.x) + " " + num(p.y) : num(p.x) + " " + num(p.y) + " " + num(p.z);
}

// A call that Maya allows only inside a drawable: outside one it is refused with an error, so a
// tool that would draw nothing (or draw in the wrong state) in Maya fails here too.
bool inDrawable(UiFrame* f, const std::string& call)
{
    // Logged before the check, so a refused call still shows up in calls, with a matching entry in
    // problems but no item and no state change.
    f->calls.push_back(call);
    if (f->open) return true;
    const std::string problem = call + " outside a drawable";
    f->problems.push_back(problem);
    MGlobal::displayError(MString(("MUIDrawManager: " + problem + " (beginDrawable/endDrawable) is refused.").c_str()));
    return false;
}

// Records a drawing call with the state it is drawn in.
void add(UiFrame* f, UiItem item, const std::string& call)
{
    if (!inDrawable(f, call)) return;
    // The state is copied at the moment of the call, so a later setColor or setLineWidth affects
    // only the items that follow it.
    item.color = f->color;
    item.lineWidth = f->lineWidth;
    item.pointSize = f->pointSize;
    item.depthPriority = f->depthPriority;
    item.xray = f->xrayOpen;
    f->items.push_back(std::move(item));
}

// Unlike inDrawable(), this only reports: the caller carries on and still changes its flags, so
// one pairing error does not stop the rest of the callback from being recorded.
void misuse(UiFrame* f, const std::string& problem)
{
    f->problems.push_back(problem);
    MGlobal::displayError(MString(("MUIDrawManager: " + problem + ".").c_str()));
}

} // namespace

// The frame is used through a plain pointer that the destructor reads too, so it must be non-null
// and outlive the manager. Items and calls already in the frame are kept; only the drawing state
// is reset.
MUIDrawManager::MUIDrawManager(UiFrame* frame) : m_frame(frame) { m_frame->resetState(); }

// Maya hands the manager out for one callback: what is still open then is a pairing fault.
MUIDrawManager::~MUIDrawManager()
{
    if (m_frame->xrayOpen) misuse(m_frame, "beginDrawInXray without endDrawInXray");
    if (m_frame->open) misuse(m_frame, "beginDrawable without endDrawable");
}

void MUIDrawManager::beginDrawable(Selectability, unsigned int)
{
    // Logged directly rather than through inDrawable(), because this call is valid exactly when no
    // drawable is open.
    m_frame->calls.push_back("beginDrawable");
    // Drawables do not nest. A second begin is reported and then restarts the state, and since
    // open is a flag and not a counter, the first endDrawable closes both.
    if (m_frame->open) misuse(m_frame, "beginDrawable inside a drawable");
    m_frame->open = true;
    m_frame->resetState();
}

// Ending a drawable resets the drawing state, X-ray drawing included.
void MUIDrawManager::endDrawable()
{
    m_frame->calls.push_back("endDrawable");
    // Both checks must read the flags before they are cleared below. One call can report two
    // problems, and the drawable ends closed in either case.
    if (!m_frame->open) misuse(m_frame, "endDrawable without beginDrawable");
    if (m_frame->xrayOpen) misuse(m_frame, "endDrawable inside X-ray drawing");
    m_frame->open = false;
    m_frame->xrayOpen = false;
    m_frame->resetState();
}

// X-ray drawing is a state of the drawable it is begun in: items drawn in it show through the scene.
void MUIDrawManager::beginDrawInXray()
{
    // A refused call returns before touching xrayOpen, so the flag can only become true while a
    // drawable is open.
    if (!inDrawable(m_frame, "beginDrawInXray")) return;
    if (m_frame->xrayOpen) misuse(m_frame, "beginDrawInXray inside X-ray drawing");
    m_frame->xrayOpen = true;
}

void MUIDrawManager::endDrawInXray()
{
    if (!inDrawable(m_frame, "endDrawInXray")) return;
    if (!m_frame->xrayOpen) misuse(m_frame, "endDrawInXray without beginDrawInXray");
    m_frame->xrayOpen = false;
}

void MUIDrawManager::setColor(const MColor& c)
{
    // The components are written in the order r g b a, so opaque red is logged as "setColor 1 0 0
    // 1". The frame's colour changes only when the call is accepted.
    if (inDrawable(m_frame, "setColor " + num(c.r) + " " + num(c.g) + " " + num(c.b) + " " + num(c.a)))
        m_frame->color = c;
}

void MUIDrawManager::setPointSize(float value)
{
    if (inDrawable(m_frame, "setPointSize " + num(value))) m_frame->pointSize = value;
}

void MUIDrawManager::setLineWidth(float value)
{
    if (inDrawable(m_frame, "setLineWidth " + num(value))) m_frame->lineWidth = value;
}

// Reads the state without logging or needing an open drawable; after a begin or an end it gives 0
// until a priority is set.
unsigned int MUIDrawManager::depthPriority() const { return m_frame->depthPriority; }

void MUIDrawManager::setDepthPriority(unsigned int priority)
{
    if (inDrawable(m_frame, "setDepthPriority " + num(priority))) m_frame->depthPriority = priority;
}

namespace {

// The 2D and 3D forms of a call record the same item; 2D ones name the call "...2d".
UiItem item(UiItem::Kind kind, bool is2d)
{
    // Fields that do not apply to the kind keep the defaults of UiItem; the callers fill in the
    // rest.
    UiItem it;
    it.kind = kind;
    it.is2d = is2d;
    return it;
}

// The trailing space is part of the result, so callers append coordinates directly: a 2D line from
// (0, 0) to (10, 5) is logged as "line2d 0 0 10 5".
std::string callName(const char* base, bool is2d) { return std::string(base) + (is2d ? "2d " : " "); }

void addLine(UiFrame* f, const MPoint& a, const MPoint& b, bool is2d)
{
    UiItem it = item(UiItem::Line, is2d);
    it.points = {a, b};
    add(f, it, callName("line", is2d) + pt(a, is2d) + " " + pt(b, is2d));
}

void addPoints(UiFrame* f, UiItem::Kind kind, const char* name, const MPointArray& points, bool is2d)
{
    UiItem it = item(kind, is2d);
    for (unsigned i = 0; i < points.length(); ++i) it.points.push_back(points[i]);
    // Only the count goes into the text, so a strip of three 2D points reads "lineStrip 3 2d". The
    // coordinates have to be looked up in the item.
    add(f, it, std::string(name) + " " + num(points.length()) + (is2d ? " 2d" : " 3d"));
}

void addPoint(UiFrame* f, const MPoint& p, bool is2d)
{
    UiItem it = item(UiItem::Point, is2d);
    it.points = {p};
    add(f, it, callName("point", is2d) + pt(p, is2d));
}

// scaleX and scaleY are half the rectangle's width and height.
void addRect(UiFrame* f, const MPoint& center, const MVector& up, const MVector& normal, double scaleX, double scaleY,
             bool filled, bool is2d)
{
    UiItem it = item(UiItem::Rect, is2d);
    it.center = center;
    it.up = up;
    it.normal = normal;
    it.scaleX = scaleX;
    it.scaleY = scaleY;
    it.filled = filled;
    add(f, it, callName("rect", is2d) + pt(center, is2d) + " " + num(scaleX) + " " + num(scaleY) +
                   (filled ? " filled" : ""));
}

void addCircle(UiFrame* f, const MPoint& center, const MVector& normal, double radius, bool filled, bool is2d)
{
    UiItem it = item(UiItem::Circle, is2d);
    it.center = center;
    it.normal = normal;
    it.radius = radius;
    it.filled = filled;
    add(f, it, callName("circle", is2d) + pt(center, is2d) + " " + num(radius) + (filled ? " filled" : ""));
}

void addText(UiFrame* f, const MPoint& position, const MString& text, MUIDrawManager::TextAlignment alignment,
             bool is2d)
{
    UiItem it = item(UiItem::Text, is2d);
    it.center = position;
    it.text = text.asChar();
    it.alignment = alignment;
    // The item is passed by copy here, which keeps it.text usable in the same expression; moving
    // it would make the result depend on argument evaluation order. The alignment is written only
    // for 2D text, but the item holds it in both forms.
    add(f, it, callName("text", is2d) + pt(position, is2d) + " " + it.text + (is2d ? " " + num(alignment) : ""));
}

} // namespace

void MUIDrawManager::line(const MPoint& a, const MPoint& b) { addLine(m_frame, a, b, false); }
void MUIDrawManager::line2d(const MPoint& a, const MPoint& b) { addLine(m_frame, a, b, true); }

MStatus MUIDrawManager::lineStrip(const MPointArray& points, bool draw2D)
{
    addPoints(m_frame, UiItem::LineStrip, "lineStrip", points, draw2D);
    // Success is returned even when add() refused the call; the refusal shows only in problems and
    // the displayed error.
    return MS::kSuccess;
}

// Pairs of points; an odd count leaves the last point out, as a line list does.
MStatus MUIDrawManager::lineList(const MPointArray& points, bool draw2D)
{
    addPoints(m_frame, UiItem::LineList, "lineList", points, draw2D);
    return MS::kSuccess;
}

void MUIDrawManager::mesh(Primitive mode, const MPointArray& position, const MVectorArray*, const MColorArray* color,
                          const MUintArray* index, const MPointArray*)
{
    UiItem it = item(UiItem::Mesh, false);
    it.primitive = mode;
    for (unsigned i = 0; i < position.length(); ++i) it.points.push_back(position[i]);
    // A null index array and an empty one give the same item, with no indices. Normals and the
    // last array are ignored, and the presence of colours is noted only in the text.
    if (index)
        for (unsigned i = 0; i < index->length(); ++i) it.indices.push_back((*index)[i]);
    // Per-vertex colours are not drawn: the item takes the current colour.
    add(m_frame, it, "mesh " + num(mode) + " " + num(position.length()) + (color ? " colors" : ""));
}

void MUIDrawManager::point(const MPoint& p) { addPoint(m_frame, p, false); }
void MUIDrawManager::point2d(const MPoint& p) { addPoint(m_frame, p, true); }

void MUIDrawManager::rect(const MPoint& center, const MVector& up, const MVector& normal, double scaleX,
                          double scaleY, bool filled)
{
    addRect(m_frame, center, up, normal, scaleX, scaleY, filled, false);
}

void MUIDrawManager::rect2d(const MPoint& center, const MVector& up, double scaleX, double scaleY, bool filled)
{
    // A 2D shape has no normal argument, so the Z axis is stored to keep 2D and 3D items alike in
    // form.
    addRect(m_frame, center, up, MVector(0.0, 0.0, 1.0), scaleX, scaleY, filled, true);
}

void MUIDrawManager::circle(const MPoint& center, const MVector& normal, double radius, bool filled)
{
    addCircle(m_frame, center, normal, radius, filled, false);
}

void MUIDrawManager::circle2d(const MPoint& center, double radius, bool filled)
{
    addCircle(m_frame, center, MVector(0.0, 0.0, 1.0), radius, filled, true);
}

void MUIDrawManager::circle2d(const MPoint& center, double radius, int, bool filled)
{
    // The unnamed int is dropped, so this overload records exactly what the shorter one does.
    circle2d(center, radius, filled);
}

void MUIDrawManager::text(const MPoint& position, const MString& text, TextAlignment alignment, const int*,
                          const MColor*, bool)
{
    addText(m_frame, position, text, alignment, false);
}

void MUIDrawManager::text2d(const MPoint& position, const MString& text, TextAlignment alignment, const int*,
                            const MColor*, bool)
{
    addText(m_frame, position, text, alignment, true);
}

MFrameContext::MFrameContext() = default;
MFrameContext::~MFrameContext() = default;

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
