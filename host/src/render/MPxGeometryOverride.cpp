/*
 * Supplies the default answers a geometry override gives when a plug-in does not override them:
 * optional steps are off, and every question about what needs rebuilding is answered with yes.
 */
#include <maya/MPxGeometryOverride.h>

MAYA_NAMESPACE_OPEN
namespace MHWRender {

MPxGeometryOverride::MPxGeometryOverride(const MObject& obj) {}
MPxGeometryOverride::~MPxGeometryOverride() = default;

DrawAPI MPxGeometryOverride::supportedDrawAPIs() const { return kOpenGL; }
bool MPxGeometryOverride::hasUIDrawables() const { return false; }
// Answering true costs needless rebuilding but cannot leave stale data; an override that returns
// false must be sure its earlier indices still fit.
bool MPxGeometryOverride::isIndexingDirty(const MRenderItem& item) { return true; }
bool MPxGeometryOverride::isStreamDirty(const MVertexBufferDescriptor& desc) { return true; }
void MPxGeometryOverride::addUIDrawables(const MDagPath& path, MUIDrawManager& drawManager,
                                         const MFrameContext& frameContext)
{
}
// With false, updates depend on the shape's geometry being flagged dirty.
bool MPxGeometryOverride::requiresGeometryUpdate() const { return false; }
bool MPxGeometryOverride::requiresUpdateRenderItems(const MDagPath& path) const { return true; }
bool MPxGeometryOverride::supportsEvaluationManagerParallelUpdate() const { return false; }
bool MPxGeometryOverride::traceCallSequence() const { return false; }
void MPxGeometryOverride::handleTraceMessage(const MString& message) const {}

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
