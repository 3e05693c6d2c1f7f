/*
 * Loads the points of one or more named meshes into Brush::sReferencePointsArray, the static list
 * the brushes read. doIt collects the names in flag order, getPoints turns each into a flat and
 * checked float array, and the finished list replaces the old one in a single step at the end.
 * Position in the list is what links a reference to its sculpted mesh, so the order of the flags
 * matters and no name may be skipped.
 */
#include "Commands/SetReferenceMeshCmd/SetReferenceMeshCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFn.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

MString SetReferenceMeshCmd::name("tvSetReferenceMesh");

namespace {
const char* const kMeshesFlag = "-me";
const char* const kMeshesFlagLong = "-meshes";

// Resolves a name to its node and names the culprit in the message, since one call of the command
// may list many meshes.
MStatus getNode(const MString& nodeName, MObject& node)
{
    MSelectionList list;
    MStatus status = list.add(nodeName);
    if (!status)
    {
        MGlobal::displayError(MString("Node not found: ") + nodeName);
        return status;
    }
    status = list.getDependNode(0, node);
    if (!status)
    {
        MGlobal::displayError(MString("Failed to get node: ") + nodeName);
        return status;
    }
    return MS::kSuccess;
}

MStatus getPoints(const MString& meshName, std::vector<float>& points)
{
    MObject node;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getNode(meshName, node));
    // The transform above a mesh fails this test; the shape itself has to be named.
    if (!node.hasFn(MFn::kMesh))
    {
        MGlobal::displayError(MString("Node is not a mesh: ") + meshName);
        return MS::kFailure;
    }
    MStatus status;
    MFnMesh meshFn(node, &status);
    if (!status) return MS::kFailure;
    MFloatPointArray meshPoints;
    status = meshFn.getPoints(meshPoints, MSpace::kObject);
    if (!status)
    {
        MGlobal::displayError(MString("Failed to get points from mesh: ") + meshName);
        return status;
    }
    points = Utils::toFloatArray(meshPoints);
    // The brushes would carry such a point into every stamp near it.
    if (!std::all_of(points.begin(), points.end(), [](float c) { return std::isfinite(c); }))
    {
        MGlobal::displayError(MString("Mesh has a point that is not a finite number: ") + meshName);
        return MS::kFailure;
    }
    return MS::kSuccess;
}
} // namespace

SetReferenceMeshCmd::~SetReferenceMeshCmd() = default;

MSyntax SetReferenceMeshCmd::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kMeshesFlag, kMeshesFlagLong, MSyntax::kString);
    // Lets the flag be repeated, one mesh per use; doIt counts the uses and reads them one by one.
    syntax.makeFlagMultiUse(kMeshesFlag);
    return syntax;
}

bool SetReferenceMeshCmd::isUndoable() const
{
    return false;
}

MStatus SetReferenceMeshCmd::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) return status;

    const unsigned int numMeshes = argData.numberOfFlagUses(kMeshesFlag);
    if (numMeshes == 0)
    {
        MGlobal::displayError("tvSetReferenceMesh: name at least one mesh shape with -meshes.");
        return MS::kFailure;
    }
    std::vector<MString> names;
    for (unsigned int i = 0; i < numMeshes; ++i)
    {
        MArgList use;
        // Use i becomes entry i of names and later of the references, so the first -meshes belongs
        // to the first sculpted mesh.
        TV_CHECK_MSTATUS_AND_RETURN_IT(argData.getFlagArgumentList(kMeshesFlag, i, use));
        names.push_back(use.asString(0, &status));
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    }

    // Read into a new list first: a name that fails leaves the loaded references as they were,
    // instead of a partial list whose entries no longer line up with the sculpted meshes.
    std::vector<std::vector<float>> references;
    references.reserve(names.size());
    for (const MString& meshName : names)
    {
        std::vector<float> points;
        // Any failure returns here, while the new list is still local.
        TV_CHECK_MSTATUS_AND_RETURN_IT(getPoints(meshName, points));
        references.push_back(std::move(points));
    }
    // Replaces the whole list: loading two meshes after five leaves two references, not five.
    Brush::sReferencePointsArray = std::move(references);
    return MS::kSuccess;
}

} // namespace tovrik
