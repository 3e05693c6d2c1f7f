#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MGL.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class QWidget;

MAYA_NAMESPACE_OPEN

// A 3D view: the camera it looks through and its port in pixels. Pixel (0, 0) is the bottom
// left corner of the port, y grows upwards. Matrices follow Maya's row-vector convention: a
// world point [x y z 1] times modelViewMatrix times projectionMatrix gives clip coordinates.
class M3dView
{
public:
    M3dView();
    virtual ~M3dView();

    static M3dView active3dView(MStatus* ReturnStatus = NULL);
    static unsigned int numberOf3dViews();
    static MStatus scheduleRefreshAllViews();

    MStatus refresh(bool all = false, bool force = false);
    MStatus refresh(bool all, bool force, bool offscreen);
    MStatus scheduleRefresh();

    int portWidth(MStatus* ReturnStatus = NULL);
    int portHeight(MStatus* ReturnStatus = NULL);
    MStatus viewport(unsigned int& x, unsigned int& y, unsigned int& width, unsigned int& height) const;
    double devicePixelRatio(MStatus* ReturnStatus = NULL) const;

    MStatus viewToWorld(short x_pos, short y_pos, MPoint& worldPt, MVector& worldVector) const;
    MStatus viewToWorld(short x_pos, short y_pos, MPoint& nearClipPt, MPoint& farClipPt) const;
    bool worldToView(const MPoint& worldPt, short& x_pos, short& y_pos, MStatus* ReturnStatus = NULL) const;

    MStatus modelViewMatrix(MMatrix& modelViewMatrix) const;
    MStatus projectionMatrix(MMatrix& projectionMatrix) const;

    MStatus getCamera(MDagPath& camera);
    QWidget* widget(MStatus* ReturnStatus = NULL) const;

private:
    int m_index = -1;  // the host's view this object stands for; -1 for none
};

MAYA_NAMESPACE_CLOSE
