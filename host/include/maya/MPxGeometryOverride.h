#pragma once
// Base of a plug-in's Viewport 2.0 geometry override: when the object changed, Viewport 2.0 calls
// updateDG, then updateRenderItems, then addUIDrawables (only when hasUIDrawables is true), then
// populateGeometry with what the items' shaders need, then cleanUp.
#include <maya/MApiNamespace.h>
#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

MAYA_NAMESPACE_OPEN

namespace MHWRender {

class MPxGeometryOverride
{
public:
    MPxGeometryOverride(const MObject& obj);
    virtual ~MPxGeometryOverride();

    virtual DrawAPI supportedDrawAPIs() const;
    virtual bool hasUIDrawables() const;
    virtual void updateDG() = 0;
    virtual bool isIndexingDirty(const MRenderItem& item);
    virtual bool isStreamDirty(const MVertexBufferDescriptor& desc);
    virtual void updateRenderItems(const MDagPath& path, MRenderItemList& list) = 0;
    virtual void addUIDrawables(const MDagPath& path, MUIDrawManager& drawManager,
                                const MFrameContext& frameContext);
    virtual void populateGeometry(const MGeometryRequirements& requirements, const MRenderItemList& renderItems,
                                  MGeometry& data) = 0;
    virtual void cleanUp() = 0;
    virtual bool requiresGeometryUpdate() const;
    virtual bool requiresUpdateRenderItems(const MDagPath& path) const;
    virtual bool supportsEvaluationManagerParallelUpdate() const;
    virtual bool traceCallSequence() const;
    virtual void handleTraceMessage(const MString& message) const;

    MPxGeometryOverride(const MPxGeometryOverride&) = delete;
    MPxGeometryOverride& operator=(const MPxGeometryOverride&) = delete;
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE
