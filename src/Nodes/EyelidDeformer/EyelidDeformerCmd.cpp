/*
 * Builds a working eyelid setup from three selected objects. doIt takes the eye transform, eyeball
 * and face by their position in the selection, narrows both meshes to shapes and has Maya put the
 * deformer on the face. It finds that new node by walking upstream from the face shape, then
 * connects the eye's matrix and the eyeball mesh to it. Last, it casts a ray through each face
 * vertex to store its height above the eyeball. The node must exist before the walk, and be found
 * before it can be connected or given distances.
 */
#include "Nodes/EyelidDeformer/EyelidDeformerCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include <cmath>

#include "Nodes/EyelidDeformer/EyelidDeformer.h"
#include "Utils/Status.h"

namespace tovrik {

MString EyelidDeformerCmd::name("tvEyelidDeformerCmd");
const char* const EyelidDeformerCmd::helpFlagShort = "-h";
const char* const EyelidDeformerCmd::helpFlag = "-help";

namespace {

const char* const kHelpText =
    "\n"
    " Select the following objects, in this order:\n"
    "(1) The eye transform, normally a joint in the center of the eye.\n"
    "(2) The eyeball mesh, normally a deformed sphere that includes the bulge of\n"
    " the cornea. (3) The face mesh.";

} // namespace

// Moves the path onto a non-intermediate mesh shape (the path itself or a shape directly below).
MStatus GetShapeNode(MDagPath& path)
{
    MStatus status;
    // A path that already ends in a mesh is accepted as it stands; the intermediate flag is tested
    // only on shapes found below a transform.
    if (path.apiType() == MFn::kMesh) return MS::kSuccess;

    unsigned int numShapes = 0;
    TV_CHECK_MSTATUS_AND_RETURN_IT(path.numberOfShapesDirectlyBelow(numShapes));
    for (unsigned int i = 0; i < numShapes; ++i)
    {
        // This lengthens the caller's path in place, so a rejected shape is popped before the next
        // index is tried. A search without a match leaves the path where it started.
        TV_CHECK_MSTATUS_AND_RETURN_IT(path.extendToShapeDirectlyBelow(i));
        if (path.hasFn(MFn::kMesh))
        {
            MFnDagNode dagFn(path, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            if (!dagFn.isIntermediateObject()) return MS::kSuccess;
        }
        path.pop();
    }
    return MS::kFailure;
}

EyelidDeformerCmd::~EyelidDeformerCmd() = default;

void* EyelidDeformerCmd::creator() { return new EyelidDeformerCmd(); }

MSyntax EyelidDeformerCmd::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag(helpFlagShort, helpFlag);
    return syntax;
}

MStatus EyelidDeformerCmd::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // Help is answered before the selection is read, so it works with nothing selected.
    if (argData.isFlagSet(helpFlag))
    {
        setResult(MString(kHelpText));
        return MS::kSuccess;
    }

    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    if (selection.length() != 3)
    {
        MGlobal::displayError("Invalid selection. Select one transform, one eye mesh and the face mesh.");
        return MS::kFailure;
    }

    MDagPath eyeTransform, eyeMesh, faceMesh;
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.getDagPath(0, eyeTransform));
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.getDagPath(1, eyeMesh));
    TV_CHECK_MSTATUS_AND_RETURN_IT(GetShapeNode(eyeMesh));
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.getDagPath(2, faceMesh));
    TV_CHECK_MSTATUS_AND_RETURN_IT(GetShapeNode(faceMesh));

    // The deformer command works on the selection: leave only the face mesh selected.
    selection.remove(1);
    // Index 1 goes before index 0 because a removal shifts later entries down: eye, ball, face
    // becomes eye, face and then face.
    selection.remove(0);
    MGlobal::setActiveSelectionList(selection, MGlobal::kReplaceList);

    // This call only queues the command; the deformer does not exist until the doIt below has run.
    TV_CHECK_MSTATUS_AND_RETURN_IT(
        m_dgModifier.commandToExecute(MString("deformer -type ") + EyelidDeformer::name + ";"));
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_dgModifier.doIt());

    // The new deformer is the first eyelid deformer met upstream of the face shape.
    MDagPath faceShape(faceMesh);
    TV_CHECK_MSTATUS_AND_RETURN_IT(GetShapeNode(faceShape));
    MObject faceNode = faceShape.node(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // MFn::kInvalid sets no type filter, so other nodes are visited too and told apart by typeId.
    // The loop stops at the first match.
    MItDependencyGraph graphIt(faceNode, MFn::kInvalid, MItDependencyGraph::kUpstream,
                               MItDependencyGraph::kDepthFirst, MItDependencyGraph::kNodeLevel, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject deformerNode;
    for (; !graphIt.isDone(); graphIt.next())
    {
        MObject current = graphIt.currentItem(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MFnDependencyNode currentFn(current, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (currentFn.typeId() == EyelidDeformer::id)
        {
            deformerNode = current;
            break;
        }
    }
    // When the walk finds nothing, deformerNode is still null; attaching the function set to it
    // fails and the command ends here.
    MFnDependencyNode deformerFn(deformerNode, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    setResult(deformerFn.name());

    // Eye centre from the eye transform's world matrix.
    MObject eyeTransformNode = eyeTransform.node();
    MFnDependencyNode eyeTransformFn(eyeTransformNode, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug worldMatrixPlug = eyeTransformFn.findPlug("worldMatrix", false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug worldMatrixElement = worldMatrixPlug.elementByLogicalIndex(0, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject matrixObject;
    TV_CHECK_MSTATUS_AND_RETURN_IT(worldMatrixElement.getValue(matrixObject));
    MFnMatrixData matrixFn(matrixObject, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MMatrix eyeMatrix = matrixFn.matrix(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MVector translation = MTransformationMatrix(eyeMatrix).getTranslation(MSpace::kWorld, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MFloatPoint centre(static_cast<float>(translation.x), static_cast<float>(translation.y),
                             static_cast<float>(translation.z));

    // Until now this plug stood for the whole array. Selecting index 0 turns it into
    // worldMatrix[0], so a single matrix gets connected.
    TV_CHECK_MSTATUS_AND_RETURN_IT(worldMatrixPlug.selectAncestorLogicalIndex(0, MObject::kNullObj));
    MPlug eyeTransformPlug = deformerFn.findPlug(EyelidDeformer::aEyeTransform, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Queued here and made together with the mesh connection by the next doIt. That run carries
    // out just what was added since the first, so no second deformer is created.
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_dgModifier.connect(worldMatrixPlug, eyeTransformPlug));

    MObject eyeMeshNode = eyeMesh.node();
    MFnDependencyNode eyeMeshNodeFn(eyeMeshNode, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug outMeshPlug = eyeMeshNodeFn.findPlug("outMesh", false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug eyeMeshPlug = deformerFn.findPlug(EyelidDeformer::aEyeMesh, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_dgModifier.connect(outMeshPlug, eyeMeshPlug));
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_dgModifier.doIt());

    // Height of every face vertex above the eyeball, along the ray from the eye centre.
    MFnMesh eyeFn(eyeMesh);
    MFnMesh faceFn(faceMesh);
    MFloatPointArray facePoints;
    faceFn.getPoints(facePoints, MSpace::kWorld);
    // The first intersection builds a grid over the eyeball that later rays reuse. It stays cached
    // until it is freed after the loop.
    MMeshIsectAccelParams accel = eyeFn.autoUniformGridParams();
    // Entries follow the face's vertex order. A vertex whose ray misses the eyeball keeps the
    // starting height of 0.
    MFloatArray distances(facePoints.length(), 0.0f);
    for (unsigned int i = 0; i < facePoints.length(); ++i)
    {
        const MFloatPoint& p = facePoints[i];
        MFloatVector dir = p - centre;
        const double len2 = double(dir.x) * dir.x + double(dir.y) * dir.y + double(dir.z) * dir.z;
        // A vertex practically at the centre has no direction, so the division is skipped.
        // Otherwise the direction has length 1, which makes the 10000 ray limit a distance.
        if (len2 > 1e-20) dir = dir / static_cast<float>(std::sqrt(len2));

        MFloatPoint hit;
        // Rays run outward only, as the both-directions argument is false. A vertex 1.3 from the
        // centre whose ray meets the eyeball at 1.2 gets 0.1; one at 1.1, inside the surface, gets
        // -0.1.
        if (eyeFn.closestIntersection(centre, dir, NULL, NULL, false, MSpace::kObject, 10000.0f, false, &accel, hit,
                                      NULL, NULL, NULL, NULL, NULL, 1e-6f))
            distances[i] = p.distanceTo(centre) - hit.distanceTo(centre);
    }
    eyeFn.freeCachedIntersectionAccelerator();

    MPlug hitDistancesPlug = deformerFn.findPlug(EyelidDeformer::aHitDistances, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFnFloatArrayData distancesFn;
    MObject distancesData = distancesFn.create(distances, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(hitDistancesPlug.setMObject(distancesData));
    return MS::kSuccess;
}

} // namespace tovrik
