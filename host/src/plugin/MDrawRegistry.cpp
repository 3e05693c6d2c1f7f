/*
 * Adds and removes the entries for geometry override creators in the host's shared Registry. Both
 * calls ask faultFor first, so an injected failure returns before anything changes, and both write
 * to the journal only on success.
 */
#include <maya/MDrawRegistry.h>

#include "core/HostState.h"
#include "plugin/Registry.h"
#include "render/FrameDriver.h"

MAYA_NAMESPACE_OPEN
namespace MHWRender {

// The pair of classification and registrant must be new; the same classification may be registered
// again under another registrant. An empty classification or a null creator fails.
MStatus MDrawRegistry::registerGeometryOverrideCreator(const MString& drawClassification,
                                                       const MString& registrantId, GeometryOverrideCreator creator)
{
    auto& reg = hostimpl::Registry::get();
    const std::string cls = drawClassification.asChar();
    if (MStatus f = hostimpl::faultFor("MDrawRegistry::registerGeometryOverrideCreator", cls); !f) return f;
    if (cls.empty() || !creator) return MS::kFailure;
    for (const auto& g : reg.geometryOverrides)
        if (g.classification == cls && g.registrant == registrantId.asChar()) return MS::kFailure;
    reg.geometryOverrides.push_back({cls, registrantId.asChar(), creator});
    hostimpl::journal("MDrawRegistry::registerGeometryOverrideCreator " + cls + " " + registrantId.asChar());
    return MS::kSuccess;
}

// Needs the same pair that was registered and fails when there is none. The loop returns right
// after the erase, since erasing from the container invalidates the iterator.
MStatus MDrawRegistry::deregisterGeometryOverrideCreator(const MString& drawClassification,
                                                         const MString& registrantId)
{
    auto& reg = hostimpl::Registry::get();
    const std::string cls = drawClassification.asChar();
    if (MStatus f = hostimpl::faultFor("MDrawRegistry::deregisterGeometryOverrideCreator", cls); !f) return f;
    for (auto it = reg.geometryOverrides.begin(); it != reg.geometryOverrides.end(); ++it)
        if (it->classification == cls && it->registrant == registrantId.asChar())
        {
            reg.geometryOverrides.erase(it);
            // Viewport 2.0 lets go of the overrides the creator made.
            hostimpl::render::dropOverrides(cls);
            hostimpl::journal("MDrawRegistry::deregisterGeometryOverrideCreator " + cls + " " +
                              registrantId.asChar());
            return MS::kSuccess;
        }
    return MS::kFailure;
}

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
