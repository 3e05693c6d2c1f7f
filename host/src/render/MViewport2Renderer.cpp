#include <maya/MViewport2Renderer.h>

#include <maya/MShaderManager.h>

#include "core/HostState.h"
#include "render/RenderState.h"

namespace MHWRender {

MRenderer::MRenderer() : m_shaderManager(new MShaderManager()) {}
MRenderer::~MRenderer() { delete m_shaderManager; }

MRenderer* MRenderer::theRenderer(bool initializeRenderer)
{
    if (MStatus f = hostimpl::faultFor("MRenderer::theRenderer"); !f) return nullptr;
    static MRenderer renderer;
    return &renderer;
}

const MShaderManager* MRenderer::getShaderManager() const
{
    if (MStatus f = hostimpl::faultFor("MRenderer::getShaderManager"); !f) return nullptr;
    return m_shaderManager;
}

DrawAPI MRenderer::drawAPI() const { return kOpenGLCoreProfile; }

MStatus MRenderer::setGeometryDrawDirty(MObject obj, bool topologyChanged)
{
    if (MStatus f = hostimpl::faultFor("MRenderer::setGeometryDrawDirty"); !f) return f;
    if (obj.isNull()) return MS::kInvalidParameter;
    hostimpl::render::markGeometryDirty(obj, topologyChanged);
    return MS::kSuccess;
}

} // namespace MHWRender
