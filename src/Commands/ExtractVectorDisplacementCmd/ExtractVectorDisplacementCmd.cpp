#include "Commands/ExtractVectorDisplacementCmd/ExtractVectorDisplacementCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFn.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <cmath>

#include "Commands/ExtractVectorDisplacementCmd/MeshToVector.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Utils/Status.h"

namespace tovrik {

MString ExtractVectorDisplacementCmd::name("tvExtractVectorDisplacement");

namespace {
const char* const kMeshFlag = "-m";
const char* const kMeshFlagLong = "-mesh";
const int kMapResolution = 1024;
// A UV this little outside the unit square (rounding) still counts as inside.
const double kUvTolerance = 1e-3;
// A patch whose area is below this fraction of its bounding box's squared diagonal is flat in
// some direction (its points coincide or lie on a line).
const double kMinRelativeArea = 1e-12;

bool isFinite(const MPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

// The patch a map can be made from: finite points, UVs in the unit square, and an area. Anything
// else would give a map of zeros, of bad numbers, or one that pulls every stamped vertex to the
// stamp's middle, so it is refused before the loaded map is touched.
MStatus checkPatch(const MDagPath& mesh)
{
    MStatus status;
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(points, MSpace::kObject));
    MBoundingBox box;
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        if (!isFinite(points[i]))
        {
            MGlobal::displayError("tvExtractVectorDisplacement: the mesh has a point that is not a finite number.");
            return MS::kFailure;
        }
        box.expand(points[i]);
    }

    MItMeshPolygon polygons(mesh, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    bool hasUVs = false;
    double area = 0.0;
    MFloatArray us, vs;
    for (; !polygons.isDone(); polygons.next())
    {
        double polygonArea = 0.0;
        TV_CHECK_MSTATUS_AND_RETURN_IT(polygons.getArea(polygonArea, MSpace::kObject));
        area += polygonArea;
        if (!polygons.getUVs(us, vs) || us.length() < 3 || us.length() != vs.length()) continue;
        hasUVs = true;
        for (unsigned int i = 0; i < us.length(); ++i)
        {
            const double u = us[i], v = vs[i];
            if (!(u >= -kUvTolerance && u <= 1.0 + kUvTolerance && v >= -kUvTolerance && v <= 1.0 + kUvTolerance))
            {
                MGlobal::displayError("tvExtractVectorDisplacement: the mesh's UVs must lie in the unit square.");
                return MS::kFailure;
            }
        }
    }
    if (!hasUVs)
    {
        MGlobal::displayError("tvExtractVectorDisplacement: the mesh has no UVs.");
        return MS::kFailure;
    }
    const double diagonal = box.max().distanceTo(box.min());
    if (!(area > kMinRelativeArea * diagonal * diagonal))
    {
        MGlobal::displayError("tvExtractVectorDisplacement: the mesh has no area.");
        return MS::kFailure;
    }
    return MS::kSuccess;
}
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
    if (!path.node().hasFn(MFn::kMesh))
    {
        MGlobal::displayError("tvExtractVectorDisplacement: provided mesh is not a mesh node.");
        return MS::kFailure;
    }

    // A refused patch has said why; a failed Maya call in the check has reported itself.
    status = checkPatch(path);
    if (!status) return status;

    // A failed extraction leaves an empty map, which the brush treats as no map.
    VectorBrush::m_vectorMap.clear();
    TV_CHECK_MSTATUS_AND_RETURN_IT(MeshToVector::extract(path, VectorBrush::m_vectorMap, kMapResolution));
    VectorBrush::m_mapResolution = kMapResolution;
    return MS::kSuccess;
}

} // namespace tovrik
