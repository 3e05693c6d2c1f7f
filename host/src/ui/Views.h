#pragma once
// The host's one 3D view, "modelPanel4": the camera it looks through and its port size. Pixel
// (x, y) of the port covers [x, x+1) x [y, y+1) with y up from the bottom edge; a ray through a
// pixel passes its centre, which is where the rasteriser samples it, so a point that
// worldToView puts at pixel (x, y) is drawn in that pixel of a picture of the view.
#include <memory>
#include <string>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

namespace hostimpl {

class NodeImpl;

namespace ui {

constexpr const char* kModelPanel = "modelPanel4";

// What the view sees through its camera at its port size. Matrices are row-vector: a world
// point times view gives eye space (camera looking down -Z), times projection clip space.
struct ViewFrame
{
    int width = 0;
    int height = 0;
    MMatrix cameraWorld;
    MMatrix view;
    MMatrix projection;
    bool orthographic = false;
    double nearClip = 0.1;
    double farClip = 10000.0;
};

// The view's camera shape (null when it was deleted).
NodeImpl* viewCamera();
// Looks through a camera named by its transform or its shape; false when there is none.
bool setViewCamera(const std::string& name);
int portWidth();
int portHeight();
// Port sizes from 1 to 16384 pixels.
bool setPortSize(int width, int height);
// False when the view has no camera.
bool viewFrame(ViewFrame& out);
// The matrices of a camera shape at a port size.
bool cameraFrame(NodeImpl& camera, int width, int height, ViewFrame& out);

// Pixel position of a world point: false when it cannot be projected (on the eye plane).
bool project(const ViewFrame& f, const MPoint& world, double& px, double& py, double& clipW);
// Near and far clip-plane points under a port position.
void unproject(const ViewFrame& f, double px, double py, MPoint& nearPt, MPoint& farPt);

// Each refresh of a view, as M3dView and the refresh command ask for it ("refresh all force").
void journalRefresh(const std::string& entry);

} // namespace ui
} // namespace hostimpl
