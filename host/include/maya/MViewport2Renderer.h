#pragma once
// The Viewport 2.0 renderer.
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MFrameContext.h>
#include <maya/MUIDrawManager.h>

MAYA_NAMESPACE_OPEN

namespace MHWRender {

enum DrawAPI
{
    kNone = 0,
    kOpenGL = 1 << 0,
    kDirectX11 = 1 << 1,
    kOpenGLCoreProfile = 1 << 2,
    kAllDevices = kOpenGL | kDirectX11 | kOpenGLCoreProfile
};

class MRenderer
{
public:
    static MRenderer* theRenderer(bool initializeRenderer = true);

    const MShaderManager* getShaderManager() const;
    DrawAPI drawAPI() const;

    // Tells Viewport 2.0 that the geometry of a DAG object must be updated at the next frame.
    static void setGeometryDrawDirty(MObject obj, bool topologyChanged = true);

    // Host side.
    MRenderer();
    ~MRenderer();
    MRenderer(const MRenderer&) = delete;
    MRenderer& operator=(const MRenderer&) = delete;

private:
    MShaderManager* m_shaderManager;
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE

namespace MHWRender {
using MAYA_NAMESPACE::MHWRender::DrawAPI;
using MAYA_NAMESPACE::MHWRender::kNone;
using MAYA_NAMESPACE::MHWRender::kOpenGL;
using MAYA_NAMESPACE::MHWRender::kDirectX11;
using MAYA_NAMESPACE::MHWRender::kOpenGLCoreProfile;
using MAYA_NAMESPACE::MHWRender::kAllDevices;
} // namespace MHWRender
