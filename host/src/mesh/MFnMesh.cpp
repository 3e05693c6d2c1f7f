/*
 * Implements the MFnMesh function set on top of a MeshAccess, which attaches to a mesh object or
 * path and hands out its geometry and topology. Creation checks and copies the caller's arrays
 * into a temporary MeshGeometry, passes it to createFrom, which stores it in a new shape or in
 * existing mesh data, and then attaches to the result. Queries read geometry and topology and
 * report failure when either is absent. UV changes made here go through edit() and end with
 * commit(), after the arguments were checked on the read-only geometry. Ray casts may keep a
 * triangle tree between calls, which setObject and freeCachedIntersectionAccelerator drop.
 */
#include <maya/MFnMesh.h>

#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/HostState.h"
#include "dg/DgAccess.h"
#include "mesh/MeshAccess.h"
#include "mesh/MeshStats.h"
#include "mesh/TriangleTree.h"

using hostimpl::MeshAccess;
using hostimpl::MeshDataImpl;
using hostimpl::MeshGeometry;
using hostimpl::MeshTopology;

namespace hostimpl {
// One set of counters for the whole process, constructed on the first call, so code that runs
// during static initialization can use it too.
MeshStats& meshStats()
{
    static MeshStats s;
    return s;
}
namespace {
// The variable exists for its initializer, which registers the hook while statics are being
// initialized. The hook assigns a fresh MeshStats to the same object, so references handed out
// earlier stay valid.
const bool registered = [] {
    addResetHook("mesh", [] { meshStats() = MeshStats(); });
    return true;
}();
} // namespace
} // namespace hostimpl

MMeshIsectAccelParams::MMeshIsectAccelParams() = default;

MMeshIsectAccelParams MFnMesh::autoUniformGridParams() { return MMeshIsectAccelParams(); }

// closestIntersection looks only at whether it was given a params pointer, not at the divisions
// stored here.
MMeshIsectAccelParams MFnMesh::uniformGridParams(int xDivs, int yDivs, int zDivs)
{
    MMeshIsectAccelParams p;
    p.m_divisions[0] = xDivs;
    p.m_divisions[1] = yDivs;
    p.m_divisions[2] = zDivs;
    return p;
}

MFnMesh::MFnMesh() : m_mesh(std::make_unique<MeshAccess>()) {}

// A failed attach does not throw: the function set is left without a mesh, and ReturnStatus is the
// only report the constructor gives of it.
MFnMesh::MFnMesh(MObject& object, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = setObject(object);
    if (ReturnStatus) *ReturnStatus = st;
}

MFnMesh::MFnMesh(const MObject& object, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = setObject(object);
    if (ReturnStatus) *ReturnStatus = st;
}

MFnMesh::MFnMesh(const MDagPath& object, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = setObject(object);
    if (ReturnStatus) *ReturnStatus = st;
}

MFnMesh::~MFnMesh() = default;

MFn::Type MFnMesh::type() const { return MFn::kMesh; }

// The cast selects the const overload; without it this method would call itself.
MStatus MFnMesh::setObject(MObject& object) { return setObject(static_cast<const MObject&>(object)); }

// Attaches to mesh data or to a mesh node. After a failed attach the previous mesh is gone as
// well: the access is detached and m_object is null, so later queries cannot answer for the old
// mesh.
MStatus MFnMesh::setObject(const MObject& object)
{
    // The tree belongs to the mesh attached until now, so it goes before anything can fail. The
    // other m_accel fields may stay, as they are read only while m_accel is set.
    m_accel.reset();
    MStatus st = hostimpl::faultFor("MFnMesh::setObject");
    if (st) st = m_mesh->attach(object);
    if (!st)
    {
        m_mesh->detach();
        m_object = MObject();
        return st;
    }
    // Mesh data is not a node in the DAG, so the base's setObject is bypassed and a path left from
    // an earlier node is cleared.
    if (object.hasFn(MFn::kData))
    {
        m_object = object;
        m_path = MDagPath();
        return MS::kSuccess;
    }
    // The DAG node part (name, path): the base's MObject& form, whose const form would come
    // back here through the virtual call.
    MObject node = object;
    return MFnDagNode::setObject(node);
}

MStatus MFnMesh::setObject(const MDagPath& path)
{
    m_accel.reset();
    MStatus st = hostimpl::faultFor("MFnMesh::setObject");
    if (st) st = m_mesh->attach(path);
    if (!st)
    {
        m_mesh->detach();
        m_object = MObject();
        return st;
    }
    // The path may end at a transform. The base class has to receive the shape, so a local copy is
    // extended, and the caller's path stays as it is.
    MDagPath shapePath(path);
    if (!shapePath.hasFn(MFn::kMesh)) shapePath.extendToShape();
    return MFnDagNode::setObject(shapePath);
}

// ---- creation ---------------------------------------------------------------------------------

namespace {

// Checks the description (after the test fault plan's say) and copies it into g, the points turned
// to single precision (w = 1).
// The copies and checks of the large arrays run side by side: for a big mesh most of their cost
// is the first touch of the fresh arrays' pages.
template <class Point>
MStatus buildGeometry(int numVertices, int numPolygons, const std::vector<Point>& points, const MIntArray& counts,
                      const MIntArray& connects, MeshGeometry& g)
{
    const MStatus fault = hostimpl::faultFor("MFnMesh::create");
    if (!fault) return fault;
    // The point array may be longer than numVertices, in which case only its first numVertices
    // entries are used. The polygon counts must match numPolygons exactly. A negative numVertices
    // is rejected before it is cast to an unsigned size.
    if (numVertices < 0 || numPolygons < 0 || points.size() < static_cast<size_t>(numVertices) ||
        counts.length() != static_cast<unsigned int>(numPolygons))
        return MS::kInvalidParameter;
    const std::vector<int>& countData = counts.hostData();
    const std::vector<int>& connectData = connects.hostData();
    std::vector<MFloatPoint> pointCopy;
    std::vector<int> countCopy, connectCopy;
    // Each flag is written by one task only and read after parallel_invoke has returned, so
    // neither needs to be atomic.
    bool countsValid = true, connectsValid = true;
    // Isolated, as a caller may hold a lock inside a parallel task of its own.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_invoke(
            [&] {
                // Summed in 64 bits, as the sum of many int counts can exceed an int. Counts {4,
                // 3} need exactly 7 connects.
                long long total = 0;
                for (int c : countData)
                {
                    // The sum alone would not do: counts {5, -1} add up to 4 and would match four
                    // connects.
                    if (c < 0) countsValid = false;
                    total += c;
                }
                countsValid = countsValid && total == static_cast<long long>(connectData.size());
                countCopy = countData;
            },
            [&] {
                // Valid vertex indices run from 0 to numVertices - 1. The copy is made even when
                // one is out of range; it is then dropped with the rest.
                for (int v : connectData)
                    if (v < 0 || v >= numVertices) connectsValid = false;
                connectCopy = connectData;
            },
            [&] {
                // Reserved but not resized, so that each point is written once and not first
                // filled with a default.
                pointCopy.reserve(static_cast<size_t>(numVertices));
                for (int i = 0; i < numVertices; ++i)
                    pointCopy.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                                           static_cast<float>(points[i].z));
            });
    });
    // g is written only past this point, so rejected input leaves it as the caller passed it.
    if (!countsValid || !connectsValid) return MS::kInvalidParameter;
    g = MeshGeometry();
    g.points = std::move(pointCopy);
    g.faceCounts = std::move(countCopy);
    g.faceConnects = std::move(connectCopy);
    // A new mesh starts with one UV set that has a name but no UVs yet.
    hostimpl::MeshUVSet map1;
    map1.name = "map1";
    g.uvSets.push_back(map1);
    return MS::kSuccess;
}

// What a creation that failed returns: no object, its status reported.
MObject failedCreation(MStatus st, MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = st;
    return MObject();
}

} // namespace

// geometry must point to a MeshGeometry; it is copied, so the caller keeps its own. With a null
// owner a new transform and shape are made and the transform is returned, while this function set
// is attached to the shape. Otherwise owner must hold mesh data, whose geometry is replaced, and
// owner itself is returned.
MObject MFnMesh::createFrom(const void* geometry, MObject& owner, MStatus* ReturnStatus)
{
    const MeshGeometry& g = *static_cast<const MeshGeometry*>(geometry);
    auto fail = [&](MStatus st) {
        if (ReturnStatus) *ReturnStatus = st;
        return MObject();
    };
    if (owner.isNull())
    {
        auto data = std::make_shared<MeshDataImpl>();
        *data->geometry = g;
        MObject shape;
        const MObject transform = hostimpl::createMeshTransform("polySurface1", data, &shape);
        if (transform.isNull() || shape.isNull()) return fail(MS::kFailure);
        const MStatus st = setObject(shape);
        if (!st) return fail(st);
        if (ReturnStatus) *ReturnStatus = MS::kSuccess;
        return transform;
    }
    // The cast gives null for an owner of another kind, a DAG node for instance, which is refused
    // before anything is written.
    auto data = std::dynamic_pointer_cast<MeshDataImpl>(owner.impl());
    if (!data) return fail(MS::kInvalidParameter);
    *data->geometry = g;
    // The owner may have been read before, so what was derived from its former faces and points
    // must not be used with the new ones.
    data->geometry->invalidateTopology();
    data->geometry->touchPoints();
    const MStatus st = setObject(owner);
    if (!st) return fail(st);
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return owner;
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject parentOrOwner,
                        MStatus* ReturnStatus)
{
    // Built on the stack and copied by createFrom, so invalid input never reaches the owner or the
    // scene.
    MeshGeometry g;
    const MStatus st =
        buildGeometry(numVertices, numPolygons, vertexArray.hostData(), polygonCounts, polygonConnects, g);
    return st ? createFrom(&g, parentOrOwner, ReturnStatus) : failedCreation(st, ReturnStatus);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject parentOrOwner,
                        MStatus* ReturnStatus)
{
    // The mesh keeps single-precision points either way.
    MeshGeometry g;
    const MStatus st =
        buildGeometry(numVertices, numPolygons, vertexArray.hostData(), polygonCounts, polygonConnects, g);
    return st ? createFrom(&g, parentOrOwner, ReturnStatus) : failedCreation(st, ReturnStatus);
}

// The source is read through an access of its own, so this function set stays on its current mesh
// until createFrom attaches it to the new one.
MObject MFnMesh::copy(const MObject& source, MObject parentOrOwner, MStatus* ReturnStatus)
{
    MeshAccess src;
    MStatus st = src.attach(source);
    const MeshGeometry* g = st ? src.geometry() : nullptr;
    if (!g)
    {
        // An attach can succeed and still give no geometry; that case is reported as a plain
        // failure, and a failed attach with its own status.
        if (ReturnStatus) *ReturnStatus = st ? MStatus(MS::kFailure) : st;
        return MObject();
    }
    // A full copy, taken before createFrom writes, so source and owner may be the same object. It
    // starts without the source's cached topology.
    MeshGeometry copy = *g;
    copy.topologyCache.reset();
    return createFrom(&copy, parentOrOwner, ReturnStatus);
}

// ---- queries ----------------------------------------------------------------------------------

namespace {
// Sets the optional status and gives T() on failure, 0 for the counts. The value argument is
// evaluated before the call whatever ok is, so callers must guard their own null pointers, as they
// do with a conditional.
template <class T>
T withStatus(MStatus* ReturnStatus, bool ok, T value)
{
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok ? value : T();
}
} // namespace

int MFnMesh::numVertices(MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    return withStatus(ReturnStatus, g != nullptr, g ? static_cast<int>(g->points.size()) : 0);
}

int MFnMesh::numEdges(MStatus* ReturnStatus) const
{
    const auto t = m_mesh->topology();
    return withStatus(ReturnStatus, t != nullptr, t ? t->numEdges() : 0);
}

int MFnMesh::numPolygons(MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    return withStatus(ReturnStatus, g != nullptr, g ? static_cast<int>(g->faceCounts.size()) : 0);
}

int MFnMesh::numFaceVertices(MStatus* ReturnStatus) const
{
    const auto t = m_mesh->topology();
    return withStatus(ReturnStatus, t != nullptr, t ? t->numFaceVertices : 0);
}

// One normal per vertex, in line with getNormals, which returns vertex normals.
int MFnMesh::numNormals(MStatus* ReturnStatus) const { return numVertices(ReturnStatus); }

// faceOffsets has one entry more than there are polygons, so polygonId + 1 is valid for the last
// one too. Offsets {0, 4, 7} give polygon 1 a count of 7 - 4 = 3.
int MFnMesh::polygonVertexCount(int polygonId, MStatus* ReturnStatus) const
{
    const auto t = m_mesh->topology();
    const bool ok = t && polygonId >= 0 && polygonId < t->numFaces;
    return withStatus(ReturnStatus, ok, ok ? t->faceOffsets[polygonId + 1] - t->faceOffsets[polygonId] : 0);
}

MStatus MFnMesh::getPoints(MFloatPointArray& vertexArray, MSpace::Space space) const
{
    if (MStatus f = hostimpl::faultFor("MFnMesh::getPoints"); !f) return f;
    const MeshGeometry* g = m_mesh->geometry();
    if (!g) return MS::kFailure;
    auto& out = vertexArray.hostData();
    // Where the space asks for no transform, the stored points are assigned whole, without a
    // conversion per point.
    if (!m_mesh->transforms(space))
    {
        out = g->points;
        return MS::kSuccess;
    }
    out.resize(g->points.size());
    for (size_t i = 0; i < g->points.size(); ++i) out[i] = MFloatPoint(m_mesh->toSpace(MPoint(g->points[i]), space));
    return MS::kSuccess;
}

MStatus MFnMesh::getPoints(MPointArray& vertexArray, MSpace::Space space) const
{
    if (MStatus f = hostimpl::faultFor("MFnMesh::getPoints"); !f) return f;
    return m_mesh->getPoints(vertexArray, space);
}

MStatus MFnMesh::setPoints(MFloatPointArray& vertexArray, MSpace::Space space)
{
    return m_mesh->setPoints(vertexArray, space);
}

MStatus MFnMesh::setPoints(MPointArray& vertexArray, MSpace::Space space) { return m_mesh->setPoints(vertexArray, space); }

MStatus MFnMesh::getPoint(int vertexId, MPoint& pos, MSpace::Space space) const
{
    return m_mesh->getPoint(vertexId, pos, space);
}

MStatus MFnMesh::setPoint(int vertexId, const MPoint& pos, MSpace::Space space)
{
    return m_mesh->setPoint(vertexId, pos, space);
}

// Only x, y and z are passed on; the w of pos is not used.
MStatus MFnMesh::setPoint(int vertexId, const MFloatPoint& pos, MSpace::Space space)
{
    return m_mesh->setPoint(vertexId, MPoint(pos.x, pos.y, pos.z), space);
}

MStatus MFnMesh::getPolygonVertices(int polygonId, MIntArray& vertexList) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const MeshTopology* t = m_mesh->currentTopology();
    if (!g || !t || polygonId < 0 || polygonId >= t->numFaces) return MS::kFailure;
    // The range is half open: with offsets {0, 4, 7}, polygon 1 copies connects 4 to 6.
    vertexList.hostData().assign(g->faceConnects.begin() + t->faceOffsets[polygonId],
                                 g->faceConnects.begin() + t->faceOffsets[polygonId + 1]);
    return MS::kSuccess;
}

MStatus MFnMesh::getVertices(MIntArray& vertexCount, MIntArray& vertexList) const
{
    const MeshGeometry* g = m_mesh->geometry();
    if (!g) return MS::kFailure;
    vertexCount.hostData() = g->faceCounts;
    vertexList.hostData() = g->faceConnects;
    return MS::kSuccess;
}

// Splits each polygon into a fan around its first corner, the same numbering closestIntersection
// uses for its triangles. The quad {10, 11, 12, 13} gives 10 11 12 and 10 12 13.
MStatus MFnMesh::getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    if (!g || !t) return MS::kFailure;
    auto& counts = triangleCounts.hostData();
    auto& verts = triangleVertices.hostData();
    counts.resize(t->numFaces);
    verts.clear();
    verts.reserve(3 * static_cast<size_t>(t->numTriangles));
    for (int f = 0; f < t->numFaces; ++f)
    {
        const int b = t->faceOffsets[f], n = t->faceOffsets[f + 1] - b;
        // A polygon with fewer than three corners has no triangles but keeps its entry, so the
        // counts still line up with polygon ids.
        counts[f] = n >= 3 ? n - 2 : 0;
        for (int k = 1; k + 1 < n; ++k)
        {
            verts.push_back(g->faceConnects[b]);
            verts.push_back(g->faceConnects[b + k]);
            verts.push_back(g->faceConnects[b + k + 1]);
        }
    }
    return MS::kSuccess;
}

MStatus MFnMesh::getEdgeVertices(int edgeId, int2& vertexList) const
{
    const auto t = m_mesh->topology();
    if (!t || edgeId < 0 || edgeId >= t->numEdges()) return MS::kFailure;
    // The two ends of an edge lie side by side: edge 2 reads entries 4 and 5.
    vertexList[0] = t->edgeVertices[2 * edgeId];
    vertexList[1] = t->edgeVertices[2 * edgeId + 1];
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonNormal(int polygonId, MVector& normal, MSpace::Space space) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    if (!g || !t || polygonId < 0 || polygonId >= t->numFaces) return MS::kFailure;
    // The area normal is brought to unit length first, then taken to the requested space.
    normal = m_mesh->normalToSpace(hostimpl::polygonAreaNormal(*g, *t, polygonId).normal(), space);
    return MS::kSuccess;
}

MStatus MFnMesh::getVertexNormal(int vertexId, bool angleWeighted, MVector& normal, MSpace::Space space) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    if (!g || !t || vertexId < 0 || vertexId >= t->numVertices) return MS::kFailure;
    normal = m_mesh->normalToSpace(hostimpl::vertexNormal(*g, *t, vertexId, angleWeighted), space);
    return MS::kSuccess;
}

MStatus MFnMesh::getVertexNormals(bool angleWeighted, MFloatVectorArray& normals, MSpace::Space space) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    if (!g || !t) return MS::kFailure;
    auto& out = normals.hostData();
    out.resize(t->numVertices);
    if (!angleWeighted)
    {
        // One pass over the polygons instead of one per vertex: 1M-triangle meshes ask for these.
        // A polygon that holds a vertex twice counts once for it, as in the per-vertex form.
        std::vector<MVector> sums(t->numVertices);
        for (int f = 0; f < t->numFaces; ++f)
        {
            // Normalized before it is summed, so a large and a small polygon weigh the same at a
            // shared vertex.
            const MVector n = hostimpl::polygonAreaNormal(*g, *t, f).normal();
            const int b = t->faceOffsets[f], e = t->faceOffsets[f + 1];
            for (int c = b; c < e; ++c)
            {
                const int v = g->faceConnects[c];
                if (v < 0 || v >= t->numVertices) continue;
                // Looks back over the polygon's earlier corners. For corners {5, 6, 5, 7} the
                // third finds 5 at the first, so vertex 5 gets this normal once.
                bool earlier = false;
                for (int k = b; k < c && !earlier; ++k) earlier = g->faceConnects[k] == v;
                if (!earlier) sums[v] += n;
            }
        }
        for (int v = 0; v < t->numVertices; ++v) out[v] = MFloatVector(m_mesh->normalToSpace(sums[v].normal(), space));
        return MS::kSuccess;
    }
    // Angle weighting is left to vertexNormal, called for each vertex in turn.
    for (int v = 0; v < t->numVertices; ++v)
        out[v] = MFloatVector(m_mesh->normalToSpace(hostimpl::vertexNormal(*g, *t, v, true), space));
    return MS::kSuccess;
}

MStatus MFnMesh::getNormals(MFloatVectorArray& normals, MSpace::Space space) const
{
    return getVertexNormals(false, normals, space);
}

// Recomputes nothing; the status tells only whether a mesh is attached.
MStatus MFnMesh::updateSurface()
{
    if (!m_mesh->attached()) return MS::kFailure;
    return MS::kSuccess;
}

// ---- UVs --------------------------------------------------------------------------------------

int MFnMesh::numUVSets(MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    return withStatus(ReturnStatus, g != nullptr, g ? static_cast<int>(g->uvSets.size()) : 0);
}

MStatus MFnMesh::getUVSetNames(MStringArray& setNames) const
{
    const MeshGeometry* g = m_mesh->geometry();
    if (!g) return MS::kFailure;
    setNames.clear();
    for (const auto& s : g->uvSets) setNames.append(MString(s.name.c_str()));
    return MS::kSuccess;
}

MStatus MFnMesh::getCurrentUVSetName(MString& setName, int instance) const
{
    const MeshGeometry* g = m_mesh->geometry();
    if (!g) return MS::kFailure;
    // A null name asks findUVSet for the current set. The current set is recorded in the geometry,
    // so instance makes no difference. With no such set the name is empty and the call still
    // succeeds.
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(*g, nullptr);
    setName = set ? MString(set->name.c_str()) : MString();
    return MS::kSuccess;
}

MString MFnMesh::currentUVSetName(MStatus* ReturnStatus, int instance) const
{
    MString name;
    const MStatus st = getCurrentUVSetName(name, instance);
    if (ReturnStatus) *ReturnStatus = st;
    return name;
}

MStatus MFnMesh::setCurrentUVSetName(const MString& setName)
{
    // The name is looked up on the read-only geometry, so an unknown one returns without an edit.
    const MeshGeometry* current = m_mesh->geometry();
    if (!current) return MS::kFailure;
    for (size_t i = 0; i < current->uvSets.size(); ++i)
        if (current->uvSets[i].name == setName.asChar())
        {
            MeshGeometry* g = m_mesh->edit();
            g->currentUVSet = static_cast<int>(i);
            m_mesh->commit();
            return MS::kSuccess;
        }
    return MS::kInvalidParameter;
}

MString MFnMesh::createUVSetWithName(const MString& setName, MStatus* ReturnStatus)
{
    const MeshGeometry* current = m_mesh->geometry();
    if (!current || setName.length() == 0)
    {
        if (ReturnStatus) *ReturnStatus = current ? MS::kInvalidParameter : MS::kFailure;
        return MString();
    }
    // A taken name gets a number appended, as Maya does.
    std::string name = setName.asChar();
    auto taken = [&](const std::string& n) {
        for (const auto& s : current->uvSets)
            if (s.name == n) return true;
        return false;
    };
    // The number is appended to the requested name each time, not to the last try: with "map1"
    // taken the next names are "map11" and "map12". The loop ends because the mesh has finitely
    // many sets.
    for (int k = 1; taken(name); ++k) name = std::string(setName.asChar()) + std::to_string(k);
    MeshGeometry* g = m_mesh->edit();
    hostimpl::MeshUVSet set;
    set.name = name;
    // The new set is empty and does not become the current one; that takes setCurrentUVSetName.
    g->uvSets.push_back(set);
    m_mesh->commit();
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return MString(name.c_str());
}

int MFnMesh::numUVs(MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const hostimpl::MeshUVSet* set = g ? hostimpl::findUVSet(*g, nullptr) : nullptr;
    // Success depends on the mesh alone: one without a current set reports 0 UVs and no error. The
    // overload that takes a name fails when the set is not found.
    return withStatus(ReturnStatus, g != nullptr, set ? static_cast<int>(set->u.size()) : 0);
}

int MFnMesh::numUVs(const MString& uvSet, MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const hostimpl::MeshUVSet* set = g ? hostimpl::findUVSet(*g, uvSet.asChar()) : nullptr;
    return withStatus(ReturnStatus, set != nullptr, set ? static_cast<int>(set->u.size()) : 0);
}

MStatus MFnMesh::getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const hostimpl::MeshUVSet* set = g ? hostimpl::findUVSet(*g, uvSet ? uvSet->asChar() : nullptr) : nullptr;
    if (!set) return MS::kFailure;
    uArray.hostData() = set->u;
    vArray.hostData() = set->v;
    return MS::kSuccess;
}

// Replaces the UV values of the named set, or of the current one when uvSet is null. The ids
// assigned to polygon corners are left as they were.
MStatus MFnMesh::setUVs(const MFloatArray& uArray, const MFloatArray& vArray, const MString* uvSet)
{
    if (uArray.length() != vArray.length()) return MS::kInvalidParameter;
    const MeshGeometry* current = m_mesh->geometry();
    // Checked before edit(), so a missing set leaves the mesh alone and the same lookup after
    // edit() can be used without a null test.
    if (!current || !hostimpl::findUVSet(*current, uvSet ? uvSet->asChar() : nullptr)) return MS::kFailure;
    MeshGeometry* g = m_mesh->edit();
    hostimpl::MeshUVSet* set = hostimpl::findUVSet(*g, uvSet ? uvSet->asChar() : nullptr);
    set->u = uArray.hostData();
    set->v = vArray.hostData();
    m_mesh->commit();
    return MS::kSuccess;
}

MStatus MFnMesh::getAssignedUVs(MIntArray& uvCounts, MIntArray& uvIds, const MString* uvSet) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    const hostimpl::MeshUVSet* set = g ? hostimpl::findUVSet(*g, uvSet ? uvSet->asChar() : nullptr) : nullptr;
    if (!set || !t) return MS::kFailure;
    uvCounts.clear();
    uvIds.clear();
    // A set without an id for every corner counts as unmapped as a whole: each polygon then
    // reports 0, and uvIds is not indexed.
    const bool mapped = set->uvIds.size() >= static_cast<size_t>(t->numFaceVertices);
    for (int f = 0; f < t->numFaces; ++f)
    {
        int n = 0;
        // A corner with a negative id is left out of both arrays: ids {3, -1, 4} give a count of 2
        // and the ids 3 and 4.
        if (mapped)
            for (int c = t->faceOffsets[f]; c < t->faceOffsets[f + 1]; ++c)
                if (set->uvIds[c] >= 0)
                {
                    uvIds.append(set->uvIds[c]);
                    ++n;
                }
        uvCounts.append(n);
    }
    return MS::kSuccess;
}

MStatus MFnMesh::assignUVs(const MIntArray& uvCounts, const MIntArray& uvIds, const MString* uvSet)
{
    const MeshGeometry* current = m_mesh->geometry();
    const auto t = m_mesh->topology();
    if (!current || !t || !hostimpl::findUVSet(*current, uvSet ? uvSet->asChar() : nullptr)) return MS::kFailure;
    // One count per polygon, each either 0 (unmapped) or the polygon's corner count.
    if (uvCounts.length() != static_cast<unsigned int>(t->numFaces)) return MS::kInvalidParameter;
    // One id per polygon corner, with -1 for unmapped, which is what stays in polygons whose count
    // is 0.
    std::vector<int> ids(t->numFaceVertices, -1);
    // The position in uvIds, which has no entries for unmapped polygons and so drifts from the
    // corner index. For polygons of 4, 3 and 4 corners with counts {4, 0, 4}, entries 4 to 7 go to
    // corners 7 to 10.
    unsigned int next = 0;
    for (int f = 0; f < t->numFaces; ++f)
    {
        const int n = t->faceOffsets[f + 1] - t->faceOffsets[f];
        if (uvCounts[f] != 0 && uvCounts[f] != n) return MS::kInvalidParameter;
        for (int k = 0; k < uvCounts[f]; ++k)
        {
            if (next >= uvIds.length()) return MS::kInvalidParameter;
            ids[t->faceOffsets[f] + k] = uvIds[next++];
        }
    }
    // The edit starts only after the whole input was checked, so a rejected call leaves the old
    // assignment in place.
    MeshGeometry* g = m_mesh->edit();
    hostimpl::MeshUVSet* set = hostimpl::findUVSet(*g, uvSet ? uvSet->asChar() : nullptr);
    set->uvIds = std::move(ids);
    m_mesh->commit();
    return MS::kSuccess;
}

// vertexIndex is the corner's place within the polygon, not a mesh vertex id: corner 2 of a
// polygon whose offset is 4 reads uvIds[6]. uvId is written only on success.
MStatus MFnMesh::getPolygonUVid(int polygonId, int vertexIndex, int& uvId, const MString* uvSet) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    const hostimpl::MeshUVSet* set = g ? hostimpl::findUVSet(*g, uvSet ? uvSet->asChar() : nullptr) : nullptr;
    if (!set || !t || polygonId < 0 || polygonId >= t->numFaces) return MS::kFailure;
    const int n = t->faceOffsets[polygonId + 1] - t->faceOffsets[polygonId];
    if (vertexIndex < 0 || vertexIndex >= n || set->uvIds.size() < static_cast<size_t>(t->numFaceVertices))
        return MS::kFailure;
    const int id = set->uvIds[t->faceOffsets[polygonId] + vertexIndex];
    // Tested at each read, because setUVs can put in a shorter list after the ids were assigned.
    if (id < 0 || id >= static_cast<int>(set->u.size())) return MS::kFailure;
    uvId = id;
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonUV(int polygonId, int vertexIndex, float& u, float& v, const MString* uvSet) const
{
    int id = -1;
    const MStatus st = getPolygonUVid(polygonId, vertexIndex, id, uvSet);
    if (!st) return st;
    // Geometry and set are both there, as getPolygonUVid has just succeeded with the same
    // arguments. It checked id against u, and setUVs keeps v the same length.
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(*m_mesh->geometry(), uvSet ? uvSet->asChar() : nullptr);
    u = set->u[id];
    v = set->v[id];
    return MS::kSuccess;
}

// ---- ray casting ------------------------------------------------------------------------------

bool MFnMesh::closestIntersection(const MFloatPoint& raySource, const MFloatVector& rayDirection,
                                  const MIntArray* faceIds, const MIntArray* triIds, bool idsSorted,
                                  MSpace::Space space, float maxParam, bool testBothDirections,
                                  MMeshIsectAccelParams* accelParams, MFloatPoint& hitPoint, float* hitRayParam,
                                  int* hitFace, int* hitTriangle, float* hitBary1, float* hitBary2, float tolerance,
                                  MStatus* ReturnStatus)
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    if (!g || !t)
    {
        if (ReturnStatus) *ReturnStatus = MS::kFailure;
        return false;
    }
    // From here on a miss is not an error: the method returns false with a success status.
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    const bool world = m_mesh->transforms(space);
    const MPoint o(raySource.x, raySource.y, raySource.z);
    const MVector d(rayDirection.x, rayDirection.y, rayDirection.z);
    const double tMax = maxParam;
    // A ray without direction hits nothing. The negated comparison also turns away a NaN maxParam,
    // which a test for tMax < 0 would let through.
    if (d.length() == 0 || !(tMax >= 0)) return false;

    // t is signed, negative for a hit behind the source. local is the triangle's number within its
    // polygon's fan.
    struct Hit { bool hit = false; double t = 0; int face = -1, local = -1; double b0 = 0, b1 = 0; };
    Hit best;
    // Nearest means smallest distance either way: -1.5 replaces 2. The comparison is strict, so on
    // a tie the hit found first stays, the forward one before the backward one.
    auto consider = [&](const Hit& h) {
        if (h.hit && (!best.hit || std::fabs(h.t) < std::fabs(best.t))) best = h;
    };

    if (faceIds)
    {
        // Restricted to the given faces (and fan triangles): test them one by one.
        const MMatrix& m = m_mesh->worldMatrix();
        // Points are moved to world space here, so the ray is used as given, in the same space as
        // the tree built in the other branch.
        auto point = [&](int v) {
            const MPoint p(g->points[v].x, g->points[v].y, g->points[v].z);
            return world ? p * m : p;
        };
        auto testTriangle = [&](int f, int local) {
            const int b = t->faceOffsets[f];
            const int n = t->faceOffsets[f + 1] - b;
            // Triangle local uses corners 0, local + 1 and local + 2. A quad has triangles 0 and
            // 1; for 2 the test 2 + 2 >= 4 rejects it.
            if (local < 0 || local + 2 >= n) return;
            const MPoint p0 = point(g->faceConnects[b]), p1 = point(g->faceConnects[b + local + 1]),
                         p2 = point(g->faceConnects[b + local + 2]);
            // The backward half is a second cast along -d. Both casts accept only parameters from
            // 0 to tMax, and the sign is put on when the hit is stored.
            for (int dir = 0; dir < (testBothDirections ? 2 : 1); ++dir)
            {
                Hit h;
                double tt, b0, b1;
                if (!hostimpl::rayTriangle(o, dir ? -d : d, p0, p1, p2, tolerance, tt, b0, b1)) continue;
                if (tt < 0 || tt > tMax) continue;
                h.hit = true;
                h.t = dir ? -tt : tt;
                h.face = f;
                h.local = local;
                h.b0 = b0;
                h.b1 = b1;
                consider(h);
            }
        };
        for (unsigned int i = 0; i < faceIds->length(); ++i)
        {
            const int f = (*faceIds)[i];
            // An id outside the mesh is skipped, and the rest of the list is still tested.
            if (f < 0 || f >= t->numFaces) continue;
            // triIds runs parallel to faceIds: entry i names the one triangle to test in face i.
            // Faces past the end of triIds are not tested.
            if (triIds)
            {
                if (i < triIds->length()) testTriangle(f, (*triIds)[i]);
                continue;
            }
            const int n = t->faceOffsets[f + 1] - t->faceOffsets[f];
            for (int local = 0; local + 2 < n; ++local) testTriangle(f, local);
        }
    }
    else
    {
        std::shared_ptr<hostimpl::TriangleTree> tree;
        const bool cached = accelParams != nullptr;
        // A kept tree is reused only for the same geometry object, topology, choice of space and
        // points revision. The address alone would not tell, as points can change within the same
        // geometry. Without accelParams the tree lasts for this call only.
        if (cached && m_accel && m_accelGeometry == g && m_accelTopology == t && m_accelWorld == world &&
            m_accel->pointsRevision() == g->pointsRevision)
            tree = m_accel;
        if (!tree)
        {
            tree = std::make_shared<hostimpl::TriangleTree>(*g, *t, world ? m_mesh->worldMatrix() : MMatrix::identity);
            if (cached)
            {
                m_accel = tree;
                // Kept for comparison and never dereferenced.
                m_accelGeometry = g;
                m_accelTopology = t;
                m_accelWorld = world;
                // Counts trees that are kept, not those built for a single call.
                ++hostimpl::meshStats().acceleratorsBuilt;
            }
        }
        for (int dir = 0; dir < (testBothDirections ? 2 : 1); ++dir)
        {
            const auto r = tree->intersect(o, dir ? -d : d, 0.0, tMax, tolerance);
            if (!r.hit) continue;
            const hostimpl::TreeTriangle& tri = tree->triangles()[r.triangle];
            Hit h;
            h.hit = true;
            h.t = dir ? -r.t : r.t;
            // The tree has its own triangle order, so the hit is mapped back to the polygon and
            // its fan triangle.
            h.face = tri.face;
            h.local = tri.local;
            h.b0 = r.b0;
            h.b1 = r.b1;
            consider(h);
        }
    }
    // On a miss hitPoint and the optional outputs keep what the caller had in them.
    if (!best.hit) return false;
    // t is measured in lengths of d, which is not normalized, and maxParam likewise. From the
    // origin along (0, 0, 2), t = -1.5 gives (0, 0, -3).
    const MPoint hp = o + d * best.t;
    hitPoint = MFloatPoint(static_cast<float>(hp.x), static_cast<float>(hp.y), static_cast<float>(hp.z));
    if (hitRayParam) *hitRayParam = static_cast<float>(best.t);
    if (hitFace) *hitFace = best.face;
    if (hitTriangle) *hitTriangle = best.local;
    if (hitBary1) *hitBary1 = static_cast<float>(best.b0);
    if (hitBary2) *hitBary2 = static_cast<float>(best.b1);
    return true;
}

// Each call is counted, even when no tree is held. Clearing the topology also gives up this
// object's share in it; the next cast that passes accelParams and no face list builds a new tree.
MStatus MFnMesh::freeCachedIntersectionAccelerator()
{
    ++hostimpl::meshStats().acceleratorFrees;
    m_accel.reset();
    m_accelGeometry = nullptr;
    m_accelTopology.reset();
    return MS::kSuccess;
}
