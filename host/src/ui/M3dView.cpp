/*
 * Answers the view API for the one view the host has. active3dView gives a view object index 0
 * when a view is available, and the methods that depend on the view check that index before they
 * answer. The conversions between pixels and world points fetch a new ViewFrame at each call, so
 * they follow the camera and port of that moment. Refresh requests are journalled, and just the
 * refresh methods go on to redraw.
 */
#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <climits>
#include <cmath>

#include "core/HostState.h"
#include "dg/Dg.h"
#include "render/FrameDriver.h"
#include "ui/QtHost.h"
#include "ui/Views.h"

using namespace hostimpl;

namespace {

// A view object made by active3dView stands for the host's view while it has a camera.
bool frameOf(int index, ui::ViewFrame& f) { return index == 0 && ui::viewFrame(f); }

// Rounds down before converting, so -0.5 becomes -1 where a plain cast would give 0. The clamp
// turns 40000 into 32767, as converting a value outside the range of short is undefined.
short toShort(double v)
{
    const double f = std::floor(v);
    if (f < SHRT_MIN) return SHRT_MIN;
    if (f > SHRT_MAX) return SHRT_MAX;
    return static_cast<short>(f);
}

} // namespace

M3dView::M3dView() = default;
M3dView::~M3dView() = default;

// Batch mode has no views.
M3dView M3dView::active3dView(MStatus* ReturnStatus)
{
    M3dView v;
    MStatus st = faultFor("M3dView::active3dView");
    if (st && ui::batchMode()) st = MS::kFailure;
    // The index is set only on success; otherwise the caller gets the object as
    // default-constructed, with the reason in the status.
    if (st) v.m_index = 0;
    if (ReturnStatus) *ReturnStatus = st;
    return v;
}

unsigned int M3dView::numberOf3dViews() { return ui::batchMode() ? 0 : 1; }

// Leaves a journal entry and draws nothing.
MStatus M3dView::scheduleRefreshAllViews()
{
    ui::journalRefresh("M3dView::scheduleRefreshAllViews");
    return MS::kSuccess;
}

MStatus M3dView::refresh(bool all, bool force)
{
    if (m_index != 0) return MS::kFailure;
    // The two flags affect the journal text alone; the redraw below is the same for each
    // combination.
    ui::journalRefresh(std::string("M3dView::refresh all=") + (all ? "1" : "0") + " force=" + (force ? "1" : "0"));
    render::refreshViews();
    return MS::kSuccess;
}

MStatus M3dView::refresh(bool all, bool force, bool offscreen) { return refresh(all, force); }

MStatus M3dView::scheduleRefresh()
{
    if (m_index != 0) return MS::kFailure;
    ui::journalRefresh("M3dView::scheduleRefresh");
    return MS::kSuccess;
}

int M3dView::portWidth(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_index == 0 ? MS::kSuccess : MS::kFailure;
    return m_index == 0 ? ui::portWidth() : 0;
}

int M3dView::portHeight(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_index == 0 ? MS::kSuccess : MS::kFailure;
    return m_index == 0 ? ui::portHeight() : 0;
}

MStatus M3dView::viewport(unsigned int& x, unsigned int& y, unsigned int& width, unsigned int& height) const
{
    if (m_index != 0) return MS::kFailure;
    x = 0;
    y = 0;
    width = static_cast<unsigned int>(ui::portWidth());
    height = static_cast<unsigned int>(ui::portHeight());
    return MS::kSuccess;
}

double M3dView::devicePixelRatio(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = m_index == 0 ? MS::kSuccess : MS::kFailure;
    // The ratio is that of the main window and is returned even when the status reports failure.
    return ui::mainWindowPixelRatio();
}

// The ray through the pixel's centre: its point on the near clip plane and its unit direction.
MStatus M3dView::viewToWorld(short x_pos, short y_pos, MPoint& worldPt, MVector& worldVector) const
{
    ui::ViewFrame f;
    if (!frameOf(m_index, f)) return MS::kFailure;
    MPoint nearPt, farPt;
    ui::unproject(f, x_pos + 0.5, y_pos + 0.5, nearPt, farPt);
    MVector d = farPt - nearPt;
    // If the near and far points coincide there is no direction to normalize. The outputs are
    // written after this check, so a failed call leaves the caller's values as they were.
    if (d.length() <= 0.0) return MS::kFailure;
    d.normalize();
    worldPt = nearPt;
    worldVector = d;
    return MS::kSuccess;
}

MStatus M3dView::viewToWorld(short x_pos, short y_pos, MPoint& nearClipPt, MPoint& farClipPt) const
{
    ui::ViewFrame f;
    if (!frameOf(m_index, f)) return MS::kFailure;
    // Pixel 10 is sampled at 10.5, its centre, as in the other overload, but both end points are
    // returned as they come.
    ui::unproject(f, x_pos + 0.5, y_pos + 0.5, nearClipPt, farClipPt);
    return MS::kSuccess;
}

// The pixel a world point falls in; true when the point is inside the view (in front of the
// camera between the clip planes, within the port). A point on the camera's eye plane cannot be
// projected: the status then fails.
bool M3dView::worldToView(const MPoint& worldPt, short& x_pos, short& y_pos, MStatus* ReturnStatus) const
{
    ui::ViewFrame f;
    double px = 0, py = 0, w = 0;
    if (!frameOf(m_index, f) || !ui::project(f, worldPt, px, py, w))
    {
        if (ReturnStatus) *ReturnStatus = MS::kFailure;
        return false;
    }
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    // Rounding down undoes the half-pixel offset of viewToWorld: 10.5 gives pixel 10 again. The
    // pixel is written even when the point lies outside the view, so the return value must be
    // checked too.
    x_pos = toShort(px);
    y_pos = toShort(py);
    // Building the point from x, y and z alone sets its w to 1. The camera looks along negative z,
    // so an eye-space z of -5 is a depth of 5.
    const MPoint eye = MPoint(worldPt.x, worldPt.y, worldPt.z) * f.view;
    const double depth = -eye.z;
    // Tests the unrounded position, so clamping to short cannot bring a far point inside. With a
    // width of 640, 639.9 is inside and 640 is not.
    return depth >= f.nearClip && depth <= f.farClip && px >= 0 && py >= 0 && px < f.width && py < f.height;
}

MStatus M3dView::modelViewMatrix(MMatrix& modelViewMatrix) const
{
    ui::ViewFrame f;
    if (!frameOf(m_index, f)) return MS::kFailure;
    // No object transform is combined in, so this is the world-to-eye matrix that worldToView uses
    // for its depth.
    modelViewMatrix = f.view;
    return MS::kSuccess;
}

MStatus M3dView::projectionMatrix(MMatrix& projectionMatrix) const
{
    ui::ViewFrame f;
    if (!frameOf(m_index, f)) return MS::kFailure;
    projectionMatrix = f.projection;
    return MS::kSuccess;
}

MStatus M3dView::getCamera(MDagPath& camera)
{
    // A wrong index and a view without a camera both end as null, and camera is then left
    // untouched.
    NodeImpl* c = m_index == 0 ? ui::viewCamera() : nullptr;
    if (!c) return MS::kFailure;
    camera = pathTo(c->self.lock());
    return MS::kSuccess;
}

QWidget* M3dView::widget(MStatus* ReturnStatus) const
{
    QWidget* w = m_index == 0 ? ui::viewWidget() : nullptr;
    if (ReturnStatus) *ReturnStatus = w ? MS::kSuccess : MS::kFailure;
    return w;
}
