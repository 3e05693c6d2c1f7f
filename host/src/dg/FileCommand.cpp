// file -import path.obj [-type "OBJ"] [-returnNewNodes]: a Wavefront OBJ file's meshes, each under
// a transform, as Maya's OBJ translator makes them; -returnNewNodes returns their DAG paths.
// file -exportSelected|-exportAll path.obj [-type "OBJexport"] [-force]: the meshes' current
// points in world space with their UVs. A file that cannot be read whole creates nothing.
#include <maya/MArgDatabase.h>
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>

#include <fstream>

#include "command/Builtins.h"
#include "dg/Dg.h"
#include "dg/DgAccess.h"
#include "mesh/ObjFile.h"

namespace hostimpl {

namespace {

// Shows the message in the host's error output with the command's name in front, then hands the
// code back so that callers can report and return in one statement.
MStatus fail(const std::string& text, MStatus::MStatusCode code = MS::kFailure)
{
    MGlobal::displayError(MString(("file: " + text).c_str()));
    return code;
}

// Ignores case, so "A.OBJ" passes. The length test comes first because size() - 4 would wrap
// around on a shorter path.
bool endsWithObj(const std::string& p)
{
    if (p.size() < 4) return false;
    std::string e = p.substr(p.size() - 4);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of non-ASCII paths can give.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ".obj";
}

// Parses the file before touching the scene, then makes one transform and shape for each mesh and
// records undo, redo and the result on the call.
MStatus importObj(BuiltinCall& call, const std::string& path, bool returnNewNodes)
{
    std::vector<ObjMesh> meshes;
    std::string error;
    if (!readObj(path, meshes, error)) return fail(error);
    std::vector<std::shared_ptr<NodeImpl>> made;
    std::vector<std::string> paths;
    for (ObjMesh& m : meshes)
    {
        MObject shape;
        const MObject t = createMeshTransform(m.name.empty() ? "polySurface1" : m.name, m.mesh, &shape);
        auto tn = nodeOf(t);
        auto sn = nodeOf(shape);
        if (!tn || !sn)
        {
            // Takes back the transforms of the earlier meshes. The returned records are dropped at
            // once, so nothing can restore those nodes. No undo has been recorded yet at this
            // point.
            for (auto& n : made) deleteNodes(n, false);
            return fail("Cannot make the mesh of " + path);
        }
        made.push_back(tn);
        // Two entries for each mesh, the transform and then its shape. They are read from the
        // finished nodes because the names may have been changed to make them unique.
        paths.push_back(fullPath(*tn));
        paths.push_back(fullPath(*sn));
    }
    // Shared by both closures: undo fills it with what it deleted and redo restores from it. The
    // closures also outlive this call, so it cannot be a local value.
    auto d = std::make_shared<std::vector<DeletedNodes>>();
    call.undo = [made, d] {
        // After an undo and a redo the nodes are back in the scene, so dropping the old records
        // destroys nothing, and the next redo sees only the latest deletes.
        d->clear();
        for (const auto& n : made) d->push_back(deleteNodes(n, false));
    };
    call.redo = [d] {
        for (const auto& x : *d) restoreNodes(x);
    };
    // With -returnNewNodes the result is the array of node paths; otherwise it is the imported
    // file's path as a single string.
    call.result.kind = MelResult::StringArray;
    call.result.strings = returnNewNodes ? paths : std::vector<std::string>{path};
    if (!returnNewNodes) call.result.kind = MelResult::String;
    return MS::kSuccess;
}

// The mesh shapes to export: the selected ones (a transform stands for its mesh), or all.
std::vector<MDagPath> exportedMeshes(bool all)
{
    std::vector<MDagPath> r;
    // Adds the mesh shape a path leads to. Paths without a mesh are passed over silently, so a
    // mixed selection still exports its meshes.
    auto add = [&](const MDagPath& p) {
        MDagPath s(p);
        if (!s.hasFn(MFn::kMesh) && !s.extendToShape()) return;
        // The path may have been extended to a shape that is no mesh, so the type is tested again.
        // Intermediate shapes are history and are not exported.
        if (!s.hasFn(MFn::kMesh) || MFnDagNode(s).isIntermediateObject()) return;
        // Selecting a transform together with its own shape leads here twice with the same path;
        // the second is dropped, and the order of first appearance is kept.
        for (const MDagPath& x : r)
            if (x == s) return;
        r.push_back(s);
    };
    if (all)
    {
        for (const auto& n : scene().nodes)
            if (n->inScene && n->type->builtin == BuiltinKind::Mesh) add(pathTo(n));
    }
    else
        for (const auto& it : scene().selection.hostItems())
            if (it.isDag) add(it.path);
    return r;
}

// Gathers every mesh before writing, so a mesh that cannot be read returns an error while the
// target file is still untouched.
MStatus exportObj(const std::string& path, bool all, bool force)
{
    if (!force && std::ifstream(path).good())
        return fail("File already exists: " + path + " (use -force to replace it).", MS::kInvalidParameter);
    const std::vector<MDagPath> shapes = exportedMeshes(all);
    if (shapes.empty()) return fail(all ? "There is no mesh to export." : "Select the meshes to export.",
                                    MS::kInvalidParameter);
    std::vector<ObjExportMesh> out;
    for (const MDagPath& p : shapes)
    {
        MStatus st;
        MFnMesh fn(p, &st);
        if (!st) return fail("Cannot read " + std::string(p.partialPathName().asChar()));
        ObjExportMesh m;
        // Works on a copy because p must keep pointing at the shape. The transform's name is
        // written, as import gives a mesh's name to the transform.
        MDagPath t(p);
        t.pop();
        m.name = t.partialPathName().asChar();
        MPointArray pts;
        fn.getPoints(pts, MSpace::kWorld);
        // Points are flattened to three numbers each, so point i starts at m.points[3 * i].
        for (unsigned i = 0; i < pts.length(); ++i) m.points.insert(m.points.end(), {pts[i].x, pts[i].y, pts[i].z});
        MIntArray counts, connects;
        fn.getVertices(counts, connects);
        // faceCounts holds the corners of each face, and faceConnects the point ids of all faces
        // in a row: a quad and a triangle give 4, 3 and seven ids.
        for (unsigned i = 0; i < counts.length(); ++i) m.faceCounts.push_back(counts[i]);
        for (unsigned i = 0; i < connects.length(); ++i) m.faceConnects.push_back(connects[i]);
        MFloatArray u, v;
        MIntArray uvCounts, uvIds;
        // UVs go out only where every corner has one.
        if (fn.numUVs() > 0 && fn.getUVs(u, v) && fn.getAssignedUVs(uvCounts, uvIds) && uvCounts.length() == counts.length() &&
            uvIds.length() == connects.length())
        {
            // Equal totals do not prove that the faces match: counts 4, 3 and UV counts 3, 4 both
            // sum to 7. Hence the test face by face; on a mismatch the mesh goes out with empty UV
            // arrays.
            bool complete = true;
            for (unsigned i = 0; i < counts.length(); ++i) complete = complete && uvCounts[i] == counts[i];
            if (complete)
            {
                for (unsigned i = 0; i < u.length(); ++i)
                {
                    m.u.push_back(u[i]);
                    m.v.push_back(v[i]);
                }
                for (unsigned i = 0; i < uvIds.length(); ++i) m.uvIds.push_back(uvIds[i]);
            }
        }
        out.push_back(std::move(m));
    }
    std::string error;
    if (!writeObj(path, out, error)) return fail(error);
    return MS::kSuccess;
}

MStatus fileCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-i", "-import");
    s.addFlag("-typ", "-type", MSyntax::kString);
    s.addFlag("-rnn", "-returnNewNodes");
    s.addFlag("-es", "-exportSelected");
    s.addFlag("-ea", "-exportAll");
    s.addFlag("-f", "-force");
    s.addFlag("-op", "-options", MSyntax::kString);
    // Exactly one path, minimum and maximum both 1; objs[0] below relies on it.
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    MStringArray objs;
    db.getObjects(objs);
    const std::string path = objs[0].asChar();
    MString type;
    const bool typed = db.isFlagSet("-typ");
    if (typed) db.getFlagArgument("-typ", 0, type);
    const bool import = db.isFlagSet("-i");
    const bool exportSel = db.isFlagSet("-es"), exportAll = db.isFlagSet("-ea");
    // The flags add up as integers: no mode gives 0 and two modes give 2, so only a single mode
    // passes.
    if (import + exportSel + exportAll != 1) return fail("Give one of -import, -exportSelected and -exportAll.",
                                                         MS::kInvalidParameter);
    if (import)
    {
        // A given -type decides alone, whatever the extension: "OBJ" accepts a path ending in
        // .txt, and another type refuses one ending in .obj. The extension counts only without
        // -type.
        if (typed ? type != "OBJ" : !endsWithObj(path))
            return fail(std::string("This host reads only OBJ files (-type \"OBJ\"): ") + path, MS::kInvalidParameter);
        return importObj(call, path, db.isFlagSet("-rnn"));
    }
    if (typed ? type != "OBJexport" : !endsWithObj(path))
        return fail(std::string("This host writes only OBJ files (-type \"OBJexport\"): ") + path, MS::kInvalidParameter);
    // Exactly one mode is set and it is not import, so a false exportAll means -exportSelected.
    return exportObj(path, exportAll, db.isFlagSet("-f"));
}

// Runs during static initialization, which makes the command known without any caller naming this
// code.
const bool registered = [] {
    registerBuiltin("file", fileCmd);
    return true;
}();

} // namespace

} // namespace hostimpl
