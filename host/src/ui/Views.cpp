/*
 * Keeps one shared ViewState, the camera and port size of the view, and turns it into the matrices
 * that map between world points and port positions. setViewCamera and setPortSize change that
 * state. viewFrame reads it and has cameraFrame evaluate the camera's attributes into a ViewFrame.
 * project and unproject work from such a frame alone, so a frame already taken does not follow
 * later changes of camera or size.
 */
#include "ui/Views.h"

#include <algorithm>
#include <cmath>

#include "core/HostState.h"
#include "dg/Dg.h"
#include "render/Rasterizer.h"
#include "ui/QtHost.h"

#include <QtWidgets/QWidget>

namespace hostimpl {
namespace ui {

namespace {

struct ViewState
{
    // Weak, so the view does not keep a deleted camera alive; viewCamera locks it on each call.
    std::weak_ptr<NodeImpl> camera;
    bool bindDefault = true;  // look through perspShape once the new scene has it
    int width = 800;
    int height = 600;
};

ViewState& state()
{
    static ViewState s;
    return s;
}

struct ResetViews
{
    ResetViews()
    {
        // Assigning a fresh ViewState also turns bindDefault back on, so the next viewCamera call
        // looks for perspShape again.
        addResetHook("views", [] { state() = ViewState(); });
    }
} resetViews;

// The fallback covers both a node type without the attribute and an evaluation that gives no
// value.
double attr(NodeImpl& n, const char* name, double fallback)
{
    AttrImpl* a = n.type->find(name);
    if (!a) return fallback;
    Value* v = evaluate(n, PlugKey{a, {-1}});
    return v ? getNum(*a, *v, 0) : fallback;
}

// Takes a camera shape or its transform and gives the first camera among the transform's children.
// Null and nodes outside the scene give null, so callers can pass findNode's result unchecked.
NodeImpl* cameraShapeOf(NodeImpl* n)
{
    if (!n || !n->inScene) return nullptr;
    if (n->type->builtin == BuiltinKind::Camera) return n;
    if (n->type->builtin != BuiltinKind::Transform) return nullptr;
    for (const auto& c : n->children)
        if (c->type->builtin == BuiltinKind::Camera) return c.get();
    return nullptr;
}

} // namespace

NodeImpl* viewCamera()
{
    ViewState& s = state();
    if (s.bindDefault)
    {
        // Until perspShape is found, bindDefault stays set and each call tries again. Once bound,
        // a camera that goes away is not replaced: the view has none until setViewCamera or a
        // reset.
        NodeImpl* p = cameraShapeOf(findNode("perspShape"));
        if (!p) return nullptr;
        s.camera = p->self;
        s.bindDefault = false;
    }
    auto c = s.camera.lock();
    // A successful lock only proves that the node is still alive; it must also be in the scene.
    return c && c->inScene ? c.get() : nullptr;
}

bool setViewCamera(const std::string& name)
{
    NodeImpl* c = cameraShapeOf(findNode(name));
    if (!c) return false;
    state().camera = c->self;
    // Without this, the next viewCamera call could replace the chosen camera with perspShape.
    state().bindDefault = false;
    return true;
}

int portWidth() { return state().width; }
int portHeight() { return state().height; }

bool setPortSize(int width, int height)
{
    // Checked before anything is written, so a refused size leaves the old one in place.
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    state().width = width;
    state().height = height;
    if (QWidget* w = viewWidget()) w->resize(width, height);
    return true;
}

bool cameraFrame(NodeImpl& cam, int width, int height, ViewFrame& f)
{
    if (width < 1 || height < 1) return false;
    f.width = width;
    f.height = height;
    f.cameraWorld = worldMatrix(cam);
    f.view = f.cameraWorld.inverse();
    f.orthographic = attr(cam, "orthographic", 0.0) != 0.0;
    // Near stays above zero and far above near, which keeps the divisions by fc - n below finite.
    // Near 0.1 with far 0.05 gives far 0.10001.
    f.nearClip = std::max(1e-6, attr(cam, "nearClipPlane", 0.1));
    f.farClip = std::max(f.nearClip * 1.0001, attr(cam, "farClipPlane", 10000.0));
    const double aspect = static_cast<double>(width) / height;
    const double hfa = std::max(1e-6, attr(cam, "horizontalFilmAperture", 1.41732));
    const double vfa = std::max(1e-6, attr(cam, "verticalFilmAperture", 0.94488));
    // Film fit "fill": the film gate covers the port, fitting the port's relatively longer side.
    const double filmAspect = hfa / vfa;
    // An orthographic view shows orthographicWidth across the port.
    double halfW, halfH;
    if (f.orthographic)
    {
        halfW = 0.5 * std::max(1e-6, attr(cam, "orthographicWidth", 30.0));
        halfH = halfW / aspect;
    }
    else
    {
        const double fl = std::max(1e-6, attr(cam, "focalLength", 35.0));
        // Apertures are in inches, the focal length in millimetres; at unit distance.
        halfW = 0.5 * hfa * 25.4 / fl;
        halfH = 0.5 * vfa * 25.4 / fl;
        // With the fallback values the film aspect is 1.5 and the half sizes are about 0.514 by
        // 0.343. An 800 x 600 port has aspect 1.333, so the height stays and halfW shrinks to
        // about 0.457.
        if (aspect >= filmAspect)
            halfH = halfW / aspect;
        else
            halfW = halfH * aspect;
    }
    const double n = f.nearClip, fc = f.farClip;
    if (!f.orthographic)
    {
        f.projection = render::perspectiveProjection(halfW, halfH, n, fc);
        return true;
    }
    MMatrix p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) p[i][j] = 0.0;
    // Row-vector layout, so the depth offset sits in row 3. Eye z = -n maps to -1 and z = -fc to
    // 1, while w stays 1.
    p[0][0] = 1.0 / halfW;
    p[1][1] = 1.0 / halfH;
    p[2][2] = -2.0 / (fc - n);
    p[3][2] = -(fc + n) / (fc - n);
    p[3][3] = 1.0;
    f.projection = p;
    return true;
}

bool viewFrame(ViewFrame& out)
{
    NodeImpl* cam = viewCamera();
    return cam && cameraFrame(*cam, state().width, state().height, out);
}

// clipW is set even when the result is false, but px and py are then left as they were. A negative
// w is accepted, so callers that care about its sign must test clipW themselves.
bool project(const ViewFrame& f, const MPoint& world, double& px, double& py, double& clipW)
{
    const MMatrix vp = f.view * f.projection;
    const MPoint w(world.x, world.y, world.z, 1.0);
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = w.x * vp[0][j] + w.y * vp[1][j] + w.z * vp[2][j] + vp[3][j];
    clipW = c[3];
    if (std::fabs(c[3]) < 1e-12) return false;
    // Maps -1..1 to 0..width: a clip x of 0 lands at 400 in a port 800 wide.
    px = (c[0] / c[3] + 1.0) * 0.5 * f.width;
    py = (c[1] / c[3] + 1.0) * 0.5 * f.height;
    return true;
}

// Positions are continuous, so the centre of pixel 0 is 0.5. The function inverts the mapping of
// project at depths -1 and 1, and divides by c[3] because a point taken back through a perspective
// matrix has a w other than 1.
void unproject(const ViewFrame& f, double px, double py, MPoint& nearPt, MPoint& farPt)
{
    const MMatrix inv = (f.view * f.projection).inverse();
    const double nx = 2.0 * px / f.width - 1.0, ny = 2.0 * py / f.height - 1.0;
    auto at = [&](double nz) {
        double c[4];
        for (int j = 0; j < 4; ++j) c[j] = nx * inv[0][j] + ny * inv[1][j] + nz * inv[2][j] + inv[3][j];
        return MPoint(c[0] / c[3], c[1] / c[3], c[2] / c[3]);
    };
    nearPt = at(-1.0);
    farPt = at(1.0);
}

void journalRefresh(const std::string& entry) { journal(entry); }

} // namespace ui
} // namespace hostimpl
