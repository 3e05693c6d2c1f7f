// Plug-in entry points: everything the plug-in offers is handed to Maya here.
#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MUserEventMessage.h>

#include <vector>

#include "Commands/AddLayerCmd/AddLayerCmd.h"
#include "Commands/ExtractVectorDisplacementCmd/ExtractVectorDisplacementCmd.h"
#include "Commands/GetAreaVertices/GetAreaVertices.h"
#include "Commands/MeshToLayerCmd/MeshToLayerCmd.h"
#include "Commands/SetReferenceMeshCmd/SetReferenceMeshCmd.h"
#include "Commands/TestCommand/TestCommand.h"
#include "Context/ContextCmd.h"
#include "Context/ContextToolCmd.h"
#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Context/Tools/Tool.h"
#include "MeshNode/MeshNode.h"
#include "MeshNode/MeshOverride.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Nodes/EyelidDeformer/EyelidDeformer.h"
#include "Nodes/EyelidDeformer/EyelidDeformerCmd.h"
#include "Nodes/PointSolver/PointSolver.h"
#include "Nodes/StickyLips/StickyLips.h"
#include "Nodes/uvDeltaTransfer/uvDeltaTransfer.h"
#include "Utils/Status.h"

namespace {

// Registering, the checks for an existing registration and the removal on unload all go by this
// one string, so they have to keep sharing the constant.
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

// The brush settings and the brush data live in statics, and Maya may keep the library mapped
// after an unload: every load starts from the values at load, and an unload leaves none of the
// session's settings, reference meshes or vector map behind.
void resetSculptState()
{
    tovrik::Tool::resetSettings();
    // Swapping with an empty temporary releases the memory as the temporary dies; clear() would
    // empty the vector but keep its capacity allocated.
    std::vector<std::vector<float>>().swap(tovrik::Brush::sReferencePointsArray);
    std::vector<float>().swap(tovrik::VectorBrush::m_vectorMap);
    // Goes back to zero together with the map above, so that the resolution does not describe data
    // that is no longer there.
    tovrik::VectorBrush::m_mapResolution = 0;
}

} // namespace

// Maya calls a command's creator through the pointer given to registerCommand and takes over the
// returned object, so it has to be a fresh heap allocation that nothing here deletes. The same
// holds for the four creators that follow.
void* tovrik::AddLayerCmd::creator()
{
    return new AddLayerCmd();
}

void* tovrik::ExtractVectorDisplacementCmd::creator()
{
    return new ExtractVectorDisplacementCmd();
}

void* tovrik::MeshToLayerCmd::creator()
{
    return new MeshToLayerCmd();
}

void* tovrik::SetReferenceMeshCmd::creator()
{
    return new SetReferenceMeshCmd();
}

void* tovrik::TestCommand::creator()
{
    return new TestCommand();
}

// Maya finds this entry point by its exact name, and obj is its handle for the plug-in being
// loaded. The steps run from top to bottom, and success is returned only when every checked step
// has passed.
PLUGIN_EXPORT MStatus initializePlugin(MObject obj)
{
    // Vendor, plug-in version and required API version; "Any" ties the plug-in to no particular
    // API version.
    MFnPlugin plugin(obj, "Tovrik", "1.0", "Any");
    // Done before anything is registered, so no command, tool or node of this load can see values
    // from an earlier session.
    resetSculptState();

    // Registering a name that already exists is an error in Maya, so an event that is still
    // registered is kept and the load goes on. A failure here is reported with source path and
    // line number, while the steps below report a fixed text.
    if (!MUserEventMessage::isUserEvent(kContextChangedEvent))
        TV_CHECK_MSTATUS_AND_RETURN_IT(MUserEventMessage::registerUserEvent(kContextChangedEvent));

    // Maya runs the class's initialize during this call to create the node's attributes, so a
    // failure there surfaces as a failure of this step. The type constant has to agree with the
    // proxy base class: kDeformerNode goes with MPxDeformerNode.
    TV_REGISTER_STEP(plugin.registerNode(tovrik::CorrectiveShape::name, tovrik::CorrectiveShape::id,
                                         tovrik::CorrectiveShape::creator, tovrik::CorrectiveShape::initialize,
                                         MPxNode::kDeformerNode),
                     "registerDeformer: tovrik::CorrectiveShape");
    TV_REGISTER_STEP(plugin.registerNode(tovrik::uvDeltaTransfer::name, tovrik::uvDeltaTransfer::id,
                                         tovrik::uvDeltaTransfer::creator, tovrik::uvDeltaTransfer::initialize,
                                         MPxNode::kDeformerNode),
                     "registerDeformer: tovrik::uvDeltaTransfer");
    TV_REGISTER_STEP(plugin.registerNode(tovrik::EyelidDeformer::name, tovrik::EyelidDeformer::id,
                                         tovrik::EyelidDeformer::creator, tovrik::EyelidDeformer::initialize,
                                         MPxNode::kDeformerNode),
                     "registerDeformer: tovrik::EyelidDeformer");
    TV_REGISTER_STEP(plugin.registerNode(tovrik::StickyLips::name, tovrik::StickyLips::id,
                                         tovrik::StickyLips::creator, tovrik::StickyLips::initialize,
                                         MPxNode::kDeformerNode),
                     "registerDeformer: tovrik::StickyLips");
    // The third argument is a function that builds the command's syntax object, which lets Maya
    // know the flags and arguments the command accepts.
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::SetReferenceMeshCmd::name, tovrik::SetReferenceMeshCmd::creator,
                                            tovrik::SetReferenceMeshCmd::newSyntax),
                     "registerCommand: tovrik::SetReferenceMeshCmd");
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::AddLayerCmd::name, tovrik::AddLayerCmd::creator,
                                            tovrik::AddLayerCmd::newSyntax),
                     "registerCommand: tovrik::AddLayerCmd");
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::GetAreaVertices::name, tovrik::GetAreaVertices::creator,
                                            tovrik::GetAreaVertices::newSyntax),
                     "registerCommand: tovrik::GetAreaVertices");
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::MeshToLayerCmd::name, tovrik::MeshToLayerCmd::creator,
                                            tovrik::MeshToLayerCmd::newSyntax),
                     "registerCommand: tovrik::MeshToLayerCmd");
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::TestCommand::name, tovrik::TestCommand::creator,
                                            tovrik::TestCommand::newSyntax),
                     "registerCommand: tovrik::TestCommand");
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::ExtractVectorDisplacementCmd::name,
                                            tovrik::ExtractVectorDisplacementCmd::creator,
                                            tovrik::ExtractVectorDisplacementCmd::newSyntax),
                     "registerCommand: tovrik::ExtractVectorDisplacementCmd");
    TV_REGISTER_STEP(plugin.registerCommand(tovrik::EyelidDeformerCmd::name, tovrik::EyelidDeformerCmd::creator,
                                            tovrik::EyelidDeformerCmd::newSyntax),
                     "registerCommand: tovrik::EyelidDeformerCmd");
    // Registered as a plain dependency node: unlike the four deformers above, it is not applied to
    // geometry through Maya's deformer mechanism.
    TV_REGISTER_STEP(plugin.registerNode(tovrik::PointSolver::name, tovrik::PointSolver::id,
                                         tovrik::PointSolver::creator, tovrik::PointSolver::initialize,
                                         MPxNode::kDependNode),
                     "registerNode: tovrik::PointSolver");

    // The NULL stands where a creator for the shape's user interface class could go. The
    // classification string passed last is what links the shape to its Viewport 2.0 drawing, set
    // up in the next step.
    TV_REGISTER_STEP(plugin.registerShape(tovrik::MeshNode::name, tovrik::MeshNode::id, tovrik::MeshNode::creator,
                                          tovrik::MeshNode::initialize, NULL,
                                          &tovrik::MeshNode::drawDbClassification),
                     "registerShape: tovrik::MeshNode");
    // Maya looks up the override for a shape by its draw classification, so this has to be the
    // very string that registerShape was given. With a different one the shape would exist but
    // MeshOverride would not be asked to draw it.
    TV_REGISTER_STEP(MHWRender::MDrawRegistry::registerGeometryOverrideCreator(tovrik::MeshNode::drawDbClassification,
                                                                               tovrik::MeshNode::drawRegistrantId,
                                                                               tovrik::MeshOverride::Creator),
                     "registerGeometryOverrideCreator: tovrik::MeshOverride");
    // The context command creates the tool context, and the tool command is the one a context
    // issues to make its action undoable and repeatable. They are registered as a pair, and the
    // unload needs both names again.
    TV_REGISTER_STEP(plugin.registerContextCommand(tovrik::ContextCmd::name, tovrik::ContextCmd::creator,
                                                   tovrik::ContextToolCmd::name, tovrik::ContextToolCmd::creator),
                     "registerContextCommand: tovrik::ContextCmd");

    // The weights of the eyelid deformer are painted with Maya's own tools.
    MGlobal::executeCommand("makePaintable -attrType multiFloat -sm deformer tvEyelidDeformer weights;", false,
                            false);
    // The painting setup above is not a checked step, so its outcome has no influence on the
    // status of the load.
    return MS::kSuccess;
}

// Counterpart of initializePlugin, also found by its exact name. Everything registered there needs
// a matching step here, so a new node or command has to be added in both functions. A failed step
// returns at once, before the event removal and the reset at the end.
PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj)
{
    // The strings are only placeholders here; obj is what ties the calls below to this plug-in.
    MFnPlugin plugin(obj, "Unknown", "Unknown", "Any");

    // Taken back in the order of the load, not reversed.
    TV_REGISTER_STEP(plugin.deregisterNode(tovrik::CorrectiveShape::id),
                     "deregisterDeformer: tovrik::CorrectiveShape");
    // Nodes are taken back by type id, whereas commands go by name, so each has to be the same
    // value that was used at load.
    TV_REGISTER_STEP(plugin.deregisterNode(tovrik::uvDeltaTransfer::id), "deregisterDeformer: tovrik::uvDeltaTransfer");
    TV_REGISTER_STEP(plugin.deregisterNode(tovrik::EyelidDeformer::id), "deregisterDeformer: tovrik::EyelidDeformer");
    TV_REGISTER_STEP(plugin.deregisterNode(tovrik::StickyLips::id), "deregisterDeformer: tovrik::StickyLips");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::SetReferenceMeshCmd::name),
                     "deregisterCommand: tovrik::SetReferenceMeshCmd");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::AddLayerCmd::name), "deregisterCommand: tovrik::AddLayerCmd");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::GetAreaVertices::name),
                     "deregisterCommand: tovrik::GetAreaVertices");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::MeshToLayerCmd::name),
                     "deregisterCommand: tovrik::MeshToLayerCmd");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::TestCommand::name), "deregisterCommand: tovrik::TestCommand");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::ExtractVectorDisplacementCmd::name),
                     "deregisterCommand: tovrik::ExtractVectorDisplacementCmd");
    TV_REGISTER_STEP(plugin.deregisterCommand(tovrik::EyelidDeformerCmd::name),
                     "deregisterCommand: tovrik::EyelidDeformerCmd");
    TV_REGISTER_STEP(plugin.deregisterNode(tovrik::PointSolver::id), "deregisterNode: tovrik::PointSolver");

    // Shapes have no deregister call of their own; they are dependency nodes to Maya and are
    // removed by id like the others.
    TV_REGISTER_STEP(plugin.deregisterNode(tovrik::MeshNode::id), "deregisterNode: tovrik::MeshNode");
    // Classification and registrant id together identify the entry in the draw registry, so both
    // have to equal the pair used at load. This entry belongs to the registry and not to the
    // MFnPlugin object, which is why it is removed separately.
    TV_REGISTER_STEP(MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(tovrik::MeshNode::drawDbClassification,
                                                                                 tovrik::MeshNode::drawRegistrantId),
                     "deregisterGeometryOverrideCreator: tovrik::MeshNode");
    TV_REGISTER_STEP(plugin.deregisterContextCommand(tovrik::ContextCmd::name, tovrik::ContextToolCmd::name),
                     "deregisterContextCommand: tovrik::ContextCmd");

    // The check skips the removal when the event is not registered, so the call is not made for an
    // unknown name.
    if (MUserEventMessage::isUserEvent(kContextChangedEvent))
        MUserEventMessage::deregisterUserEvent(kContextChangedEvent);
    // Comes last, once the commands, nodes and the tool are deregistered, so that none of them is
    // still on offer to fill the statics again after they have been emptied.
    resetSculptState();
    return MS::kSuccess;
}
