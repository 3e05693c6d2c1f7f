/*
 * Hands out one shared renderer and forwards geometry changes to the render state. theRenderer,
 * getShaderManager and setGeometryDrawDirty first ask faultFor about their own name, and on a
 * failing status return null or do nothing.
 */
#include <maya/MViewport2Renderer.h>

#include <maya/MShaderManager.h>

#include "core/HostState.h"
#include "render/RenderState.h"

MAYA_NAMESPACE_OPEN
namespace MHWRender {

MRenderer::MRenderer() : m_shaderManager(new MShaderManager()) {}
MRenderer::~MRenderer() { delete m_shaderManager; }

MRenderer* MRenderer::theRenderer(bool initializeRenderer)
{
    if (MStatus f = hostimpl::faultFor("MRenderer::theRenderer"); !f) return nullptr;
    // Built on the first call that passes the fault check, then shared by later ones.
    static MRenderer renderer;
    return &renderer;
}

const MShaderManager* MRenderer::getShaderManager() const
{
    if (MStatus f = hostimpl::faultFor("MRenderer::getShaderManager"); !f) return nullptr;
    return m_shaderManager;
}

DrawAPI MRenderer::drawAPI() const { return kOpenGLCoreProfile; }

void MRenderer::setGeometryDrawDirty(MObject obj, bool topologyChanged)
{
    // A planned fault drops the flag, as a lost notification would.
    if (!hostimpl::faultFor("MRenderer::setGeometryDrawDirty")) return;
    if (obj.isNull()) return;
    hostimpl::render::markGeometryDirty(obj, topologyChanged);
}

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
