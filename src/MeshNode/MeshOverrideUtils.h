#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MHWGeometry.h>
#include <maya/MString.h>

namespace tovrik {

// The render items of the sculpt shape's geometry override.
class MeshOverrideUtils
{
public:
    // Makes or refreshes a black wireframe line item of the given opacity and draw mode.
    static void addWireframeItem(const MDagPath& path, MHWRender::MRenderItemList& list, float opacity,
                                 MHWRender::MGeometry::DrawMode drawMode, const MString& name);
    // Makes the transparent colour-per-vertex overlay that shows the mask, or re-enables it.
    static void addVertexColorOverlayItem(MHWRender::MRenderItemList& list);
    // Enables Maya's standard shaded item when the list holds one.
    static void addShadedItem(MHWRender::MRenderItemList& list);
};

} // namespace tovrik
