/*
 * Sets up the viewport items of the sculpt shape in the list Maya passes in. Names act as keys:
 * the wireframe and overlay items are created when their name is absent and reused otherwise, so
 * repeated updates add no duplicates. Stock shaders are fetched from the shader manager with a
 * reference, which is given back once the item holds the shader.
 */
#include "MeshNode/MeshOverrideUtils.h"

#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

namespace tovrik {

namespace {
const char* const kFreezeOverlay = "tvFreezeOverlay";
const char* const kStandardShadedItem = "StandardShadedItem";
} // namespace

void MeshOverrideUtils::addWireframeItem(const MDagPath& path, MHWRender::MRenderItemList& list, float opacity,
                                         MHWRender::MGeometry::DrawMode drawMode, const MString& name)
{
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    if (!renderer) return;
    const MHWRender::MShaderManager* shaderManager = renderer->getShaderManager();
    if (!shaderManager) return;

    MHWRender::MRenderItem* item = nullptr;
    const int index = list.indexOf(name);
    if (index < 0)
    {
        item = MHWRender::MRenderItem::Create(name, MHWRender::MRenderItem::DecorationItem,
                                              MHWRender::MGeometry::kLines);
        item->depthPriority(MHWRender::MRenderItem::sDormantWireDepthPriority);
        list.append(item);
    }
    else
    {
        item = list.itemAt(index);
    }
    if (!item) return;
    item->enable(true);
    item->setDrawMode(drawMode);

    // A reused item normally still has its shader, so a stock shader is fetched only when there is
    // none. The acquired flag records this, because only a reference taken here may be released
    // below.
    MHWRender::MShaderInstance* shader = item->getShader();
    bool acquired = false;
    if (!shader)
    {
        shader = shaderManager->getStockShader(MHWRender::MShaderManager::k3dSolidShader);
        if (!shader) return;
        acquired = true;
    }
    // Black at the given opacity, reapplied at every item update.
    const float color[4] = {0.0f, 0.0f, 0.0f, opacity};
    shader->setParameter("solidColor", color);
    item->setShader(shader);
    if (acquired) shaderManager->releaseShader(shader);
}

// An existing overlay only needs enabling: its colours come from the vertex colour buffer, so
// there is no shader parameter to refresh as there is for the wireframe.
void MeshOverrideUtils::addVertexColorOverlayItem(MHWRender::MRenderItemList& list)
{
    const int index = list.indexOf(kFreezeOverlay);
    if (index >= 0)
    {
        list.itemAt(index)->enable(true);
        return;
    }
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    if (!renderer) return;
    const MHWRender::MShaderManager* shaderManager = renderer->getShaderManager();
    if (!shaderManager) return;
    MHWRender::MShaderInstance* shader = shaderManager->getStockShader(MHWRender::MShaderManager::k3dCPVSolidShader);
    if (!shader) return;

    // Lets the surface show through the overlay; drawn opaque, it would cover the shape's own
    // material.
    shader->setIsTransparent(true);
    MHWRender::MRenderItem* item = MHWRender::MRenderItem::Create(
        kFreezeOverlay, MHWRender::MRenderItem::MaterialSceneItem, MHWRender::MGeometry::kTriangles);
    item->setDrawMode(MHWRender::MGeometry::kShaded);
    item->setShader(shader);
    item->setExcludedFromPostEffects(false);
    // Above the dormant and active wireframes, so the mask shows over the surface.
    item->depthPriority(MHWRender::MRenderItem::sActiveWireDepthPriority + 1);
    list.append(item);
    shaderManager->releaseShader(shader);
}

void MeshOverrideUtils::addShadedItem(MHWRender::MRenderItemList& list)
{
    const int index = list.indexOf(kStandardShadedItem);
    // The item is Maya's own, so it is only looked up here and not created when absent.
    if (index >= 0) list.itemAt(index)->enable(true);
}

} // namespace tovrik
