// Plug-in entry points: everything the plug-in offers is handed to Maya here.
#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MUserEventMessage.h>

#include "Utils/Status.h"

namespace {

const char* const kContextChangedEvent = "TovrikContextChanged";

// A failed step is reported with its fixed text and its status returned at once;
// steps already done stay registered.
#define TV_REGISTER_STEP(call, text)   \
    do                                 \
    {                                  \
        const MStatus stepStatus = (call); \
        if (!stepStatus)               \
        {                              \
            stepStatus.perror(text);   \
            return stepStatus;         \
        }                              \
    } while (0)

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj)
{
    MFnPlugin plugin(obj, "Tovrik", "1.0", "Any");

    if (!MUserEventMessage::isUserEvent(kContextChangedEvent))
        TV_CHECK_MSTATUS_AND_RETURN_IT(MUserEventMessage::registerUserEvent(kContextChangedEvent));

    // The weights of the eyelid deformer are painted with Maya's own tools.
    MGlobal::executeCommand("makePaintable -attrType multiFloat -sm deformer tvEyelidDeformer weights;", false,
                            false);
    return MS::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj)
{
    MFnPlugin plugin(obj, "Unknown", "Unknown", "Any");

    // Taken back in the order of the load, not reversed.

    if (MUserEventMessage::isUserEvent(kContextChangedEvent))
        MUserEventMessage::deregisterUserEvent(kContextChangedEvent);
    return MS::kSuccess;
}
