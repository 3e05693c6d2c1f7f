/*
 * Extracts a vector displacement map from a named mesh and leaves it in static members of
 * VectorBrush, where the sculpt brush can use it. doIt resolves the -mesh argument to a DAG path,
 * empties the old map, has MeshToVector fill it and records the resolution last. The command
 * returns no result value; the shared map is its output.
 */
#include "Commands/ExtractVectorDisplacementCmd/ExtractVectorDisplacementCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include "Commands/ExtractVectorDisplacementCmd/MeshToVector.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Utils/Status.h"

namespace tovrik {

MString ExtractVectorDisplacementCmd::name("tvExtractVectorDisplacement");

namespace {
const char* const kMeshFlag = "-m";
const char* const kMeshFlagLong = "-mesh";
const int kMapResolution = 1024;
} // namespace

ExtractVectorDisplacementCmd::~ExtractVectorDisplacementCmd() = default;

MSyntax ExtractVectorDisplacementCmd::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kMeshFlag, kMeshFlagLong, MSyntax::kString);
    return syntax;
}

// The previous map is not saved anywhere, so there is nothing an undo could bring back.
bool ExtractVectorDisplacementCmd::isUndoable() const
{
    return false;
}

MStatus ExtractVectorDisplacementCmd::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) return status;

    if (!argData.isFlagSet(kMeshFlag))
    {
        MGlobal::displayError("Please provide the mesh name with -mesh flag.");
        return MS::kFailure;
    }
    MString meshName;
    TV_CHECK_MSTATUS_AND_RETURN_IT(argData.getFlagArgument(kMeshFlag, 0, meshName));
    MSelectionList list;
    TV_CHECK_MSTATUS_AND_RETURN_IT(list.add(meshName));
    MDagPath path;
    TV_CHECK_MSTATUS_AND_RETURN_IT(list.getDagPath(0, path));
    // The path is not extended to a shape, so the name of a transform above a mesh is refused.
    // These checks come before the map is cleared, so a wrong name leaves the previous map usable.
    if (!path.node().hasFn(MFn::kMesh))
    {
        MGlobal::displayError("tvExtractVectorDisplacement: provided mesh is not a mesh node.");
        return MS::kFailure;
    }

    // A failed extraction leaves an empty map, which the brush treats as no map.
    VectorBrush::m_vectorMap.clear();
    TV_CHECK_MSTATUS_AND_RETURN_IT(MeshToVector::extract(path, VectorBrush::m_vectorMap, kMapResolution));
    // Reached only after a successful extraction; it must match the size passed to extract.
    VectorBrush::m_mapResolution = kMapResolution;
    return MS::kSuccess;
}

} // namespace tovrik
