#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

M3dView::M3dView() = default;
M3dView::~M3dView() = default;

M3dView M3dView::active3dView(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = MS::kFailure;
    return M3dView();
}
unsigned int M3dView::numberOf3dViews() { return 0; }
MStatus M3dView::scheduleRefreshAllViews() { return MS::kFailure; }
MStatus M3dView::refresh(bool, bool) { return MS::kFailure; }
MStatus M3dView::refresh(bool, bool, bool) { return MS::kFailure; }
MStatus M3dView::scheduleRefresh() { return MS::kFailure; }
int M3dView::portWidth(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = MS::kFailure;
    return 0;
}
int M3dView::portHeight(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = MS::kFailure;
    return 0;
}
MStatus M3dView::viewport(unsigned int&, unsigned int&, unsigned int&, unsigned int&) const { return MS::kFailure; }
double M3dView::devicePixelRatio(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kFailure;
    return 1.0;
}
MStatus M3dView::viewToWorld(short, short, MPoint&, MVector&) const { return MS::kFailure; }
MStatus M3dView::viewToWorld(short, short, MPoint&, MPoint&) const { return MS::kFailure; }
bool M3dView::worldToView(const MPoint&, short&, short&, MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kFailure;
    return false;
}
MStatus M3dView::modelViewMatrix(MMatrix&) const { return MS::kFailure; }
MStatus M3dView::projectionMatrix(MMatrix&) const { return MS::kFailure; }
MStatus M3dView::getCamera(MDagPath&) { return MS::kFailure; }
QWidget* M3dView::widget(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kFailure;
    return nullptr;
}
