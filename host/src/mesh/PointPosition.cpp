// The pointPosition built-in: one mesh vertex's position, as Maya's pointPosition gives it
// (world space unless -l/-local is given).
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MSelectionList.h>

#include <string>

#include "command/Builtins.h"

namespace hostimpl {

namespace {

// Shows the message with the command's name in front and returns failure, so callers can return
// its result directly.
MStatus pointPositionFail(const std::string& text)
{
    MGlobal::displayError(MString(("pointPosition: " + text).c_str()));
    return MS::kFailure;
}

MStatus pointPositionCmd(BuiltinCall& call)
{
    bool local = false;
    std::string target;
    for (const std::string& a : call.args)
    {
        if (a == "-l" || a == "-local")
            local = true;
        else if (a == "-w" || a == "-world")
            local = false;
        else if (target.empty())
            target = a;
        else
            return pointPositionFail("Only one point can be given.");
    }
    // name.vtx[i]
    const auto dot = target.rfind(".vtx[");
    // The npos test comes first and also covers an empty target, on which back() would be
    // undefined.
    if (dot == std::string::npos || target.back() != ']')
        return pointPositionFail("A mesh vertex is needed: " + target);
    int vertex = -1;
    try
    {
        // For "a.vtx[12]" dot is 1 and the size 9, so this takes 2 characters from position 6,
        // "12". stoi throws when no number can be read or it overflows int.
        vertex = std::stoi(target.substr(dot + 5, target.size() - dot - 6));
    }
    catch (...)
    {
        return pointPositionFail("A mesh vertex is needed: " + target);
    }

    MSelectionList list;
    MDagPath path;
    if (!list.add(target.substr(0, dot).c_str()) || !list.getDagPath(0, path))
        return pointPositionFail("No object matches name: " + target);
    // A transform stands for its visible mesh shape.
    if (path.apiType() != MFn::kMesh)
    {
        unsigned int shapes = 0;
        path.numberOfShapesDirectlyBelow(shapes);
        // Extends the path to one shape at a time and pops it again if it does not fit. The path
        // therefore ends on the first non-intermediate mesh, or back on the starting object, which
        // the next test rejects.
        for (unsigned int i = 0; i < shapes; ++i)
        {
            path.extendToShapeDirectlyBelow(i);
            if (path.apiType() == MFn::kMesh && !MFnDagNode(path).isIntermediateObject()) break;
            path.pop();
        }
    }
    if (path.apiType() != MFn::kMesh) return pointPositionFail("Not a mesh: " + target);
    MStatus st;
    MFnMesh mesh(path, &st);
    MPoint p;
    // The order matters: getPoint runs only once the mesh is valid and the index lies in 0 to
    // numVertices - 1.
    if (!st || vertex < 0 || vertex >= mesh.numVertices() ||
        !mesh.getPoint(vertex, p, local ? MSpace::kObject : MSpace::kWorld))
        return pointPositionFail("No such vertex: " + target);

    call.result.kind = MelResult::DoubleArray;
    call.result.doubles = {p.x, p.y, p.z};
    return MS::kSuccess;
}

// The constructor of the static object below registers the command during static initialization,
// without an explicit call.
struct RegisterPointPosition
{
    RegisterPointPosition() { registerBuiltin("pointPosition", pointPositionCmd); }
} registerPointPosition;

} // namespace

} // namespace hostimpl
