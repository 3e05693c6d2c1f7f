#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MBoundingBox.h>
#include <maya/MColor.h>
#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MMatrix.h>
#include <maya/MString.h>

namespace hostimpl { struct UiDrawAccess; }

MAYA_NAMESPACE_OPEN

namespace MHWRender {

// What is known about the frame being drawn. Tool contexts only receive it and pass it on.
class MFrameContext
{
public:
    virtual ~MFrameContext();

protected:
    friend struct hostimpl::UiDrawAccess;
    MFrameContext();
    MFrameContext(const MFrameContext&) = delete;
    MFrameContext& operator=(const MFrameContext&) = delete;
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE
