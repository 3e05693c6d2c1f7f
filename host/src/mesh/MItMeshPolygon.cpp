/*
 * Iterates the polygons of a mesh and answers queries about corners, edges, neighbours, triangles
 * and UVs. A MeshCursor holds the mesh, the topology and the current index; currentFace turns
 * these into a checked face number that the queries rely on before they index any array. Corner
 * data is stored flat, and faceOffsets gives the range of each face in faceConnects, in
 * faceVertexEdge and in the UV ids of a set. Positions are read in object space and converted
 * through the mesh, and the larger queries build on the smaller ones.
 */
#include <maya/MItMeshPolygon.h>

#include <algorithm>
#include <cmath>

#include "core/HostState.h"
#include "mesh/MeshAccess.h"

using hostimpl::MeshAccess;
using hostimpl::MeshGeometry;
using hostimpl::MeshTopology;

MItMeshPolygon::MItMeshPolygon(const MObject& polyObject, MStatus* ReturnStatus)
    : m_cursor(std::make_unique<hostimpl::MeshCursor>(hostimpl::MeshCursor::Items::Polygons))
{
    MStatus attached = hostimpl::faultFor("MItMeshPolygon::MItMeshPolygon");
    // A planned failure skips the attach but still goes through start, the same path a failed
    // attach takes.
    if (attached) attached = m_cursor->mesh.attach(polyObject);
    const MStatus st = m_cursor->start(attached);
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshPolygon::MItMeshPolygon(const MDagPath& polyObject, MObject& component, MStatus* ReturnStatus)
    : m_cursor(std::make_unique<hostimpl::MeshCursor>(hostimpl::MeshCursor::Items::Polygons))
{
    const MStatus st = m_cursor->start(m_cursor->mesh.attach(polyObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshPolygon::~MItMeshPolygon() = default;

bool MItMeshPolygon::isDone(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return m_cursor->isDone();
}

MStatus MItMeshPolygon::next() { return m_cursor->next(); }

// Picks up topology changes since the iteration started.
MStatus MItMeshPolygon::reset() { return m_cursor->reset(); }

MStatus MItMeshPolygon::reset(MObject& polyObject, const MObject& component)
{
    return m_cursor->start(m_cursor->mesh.attach(polyObject));
}

unsigned int MItMeshPolygon::count(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return static_cast<unsigned int>(m_cursor->count());
}

unsigned int MItMeshPolygon::index(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return static_cast<unsigned int>(m_cursor->index);
}

MStatus MItMeshPolygon::setIndex(int index, int& prevIndex) { return m_cursor->setIndex(index, prevIndex); }

// The polygon the iterator stands on, or -1 (done, detached, or the mesh changed under it).
int MItMeshPolygon::currentFace() const
{
    const MeshTopology* t = m_cursor->topology.get();
    if (!t || m_cursor->index < 0 || m_cursor->index >= t->numFaces) return -1;
    const MeshGeometry* g = m_cursor->mesh.geometry();
    // The last offset is the total number of corners. Comparing it with the size of faceConnects
    // keeps the offset ranges of the topology inside the geometry's array, even if the two are out
    // of step.
    if (!g || static_cast<size_t>(t->faceOffsets[t->numFaces]) > g->faceConnects.size()) return -1;
    return m_cursor->index;
}

unsigned int MItMeshPolygon::polygonVertexCount(MStatus* ReturnStatus)
{
    const int f = currentFace();
    if (ReturnStatus) *ReturnStatus = f >= 0 ? MS::kSuccess : MS::kFailure;
    // Corners of face f run from offset f up to, but not including, offset f + 1. Offsets 8 and 12
    // mean four corners.
    return f >= 0 ? m_cursor->topology->faceOffsets[f + 1] - m_cursor->topology->faceOffsets[f] : 0;
}

MStatus MItMeshPolygon::getVertices(MIntArray& vertices)
{
    const int f = currentFace();
    if (f < 0) return MS::kFailure;
    const auto& c = m_cursor->mesh.geometry()->faceConnects;
    vertices.hostData().assign(c.begin() + m_cursor->topology->faceOffsets[f],
                               c.begin() + m_cursor->topology->faceOffsets[f + 1]);
    return MS::kSuccess;
}

unsigned int MItMeshPolygon::vertexIndex(int index, MStatus* ReturnStatus)
{
    const int f = currentFace();
    const bool ok =
        f >= 0 && index >= 0 && index < m_cursor->topology->faceOffsets[f + 1] - m_cursor->topology->faceOffsets[f];
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    // Here index is local to the face, so the face's offset is added to reach the flat array. The
    // failure value is the largest unsigned int, which becomes -1 when point stores it in an int.
    return ok ? static_cast<unsigned int>(m_cursor->mesh.geometry()->faceConnects[m_cursor->topology->faceOffsets[f] + index])
              : static_cast<unsigned int>(-1);
}

MStatus MItMeshPolygon::getEdges(MIntArray& edges)
{
    const int f = currentFace();
    if (f < 0) return MS::kFailure;
    const auto& e = m_cursor->topology->faceVertexEdge;
    // faceVertexEdge shares its offsets with faceConnects, so entry i here belongs to the same
    // corner as entry i from getVertices.
    edges.hostData().assign(e.begin() + m_cursor->topology->faceOffsets[f],
                            e.begin() + m_cursor->topology->faceOffsets[f + 1]);
    return MS::kSuccess;
}

// Collects the faces that share an edge with this one; faces that touch it at a single vertex
// aren't found. It goes from each corner's edge to the faces of that edge, in corner order.
MStatus MItMeshPolygon::getConnectedFaces(MIntArray& faces)
{
    const int f = currentFace();
    if (f < 0) return MS::kFailure;
    const MeshTopology& t = *m_cursor->topology;
    faces.clear();
    for (int c = t.faceOffsets[f]; c < t.faceOffsets[f + 1]; ++c)
    {
        const int e = t.faceVertexEdge[c];
        // A negative entry means the corner has no usable edge, and it would be a bad index into
        // edgeFaceOffsets.
        if (e < 0) continue;
        for (int i = t.edgeFaceOffsets[e]; i < t.edgeFaceOffsets[e + 1]; ++i)
        {
            const int other = t.edgeFaces[i];
            if (other == f) continue;
            bool seen = false;
            // A neighbour that shares two edges turns up twice, so the result is searched before
            // adding. The search is linear, which suits the short lists of typical polygons.
            for (unsigned int k = 0; k < faces.length() && !seen; ++k) seen = faces[k] == other;
            if (!seen) faces.append(other);
        }
    }
    return MS::kSuccess;
}

namespace {
// Reads a vertex position and converts it to the requested space. It returns false and leaves out
// alone when there is no geometry or the id is outside the points, so callers can pass ids
// straight from faceConnects.
bool cornerPoint(const MeshAccess& mesh, int vertex, MSpace::Space space, MPoint& out)
{
    const MeshGeometry* g = mesh.geometry();
    if (!g || vertex < 0 || vertex >= static_cast<int>(g->points.size())) return false;
    const MFloatPoint& p = g->points[vertex];
    out = mesh.toSpace(MPoint(p.x, p.y, p.z), space);
    return true;
}
} // namespace

MPoint MItMeshPolygon::point(int index, MSpace::Space space, MStatus* ReturnStatus)
{
    MStatus st;
    const int v = vertexIndex(index, &st);
    MPoint p;
    if (st && !cornerPoint(m_cursor->mesh, v, space, p)) st = MS::kFailure;
    if (ReturnStatus) *ReturnStatus = st;
    return p;
}

void MItMeshPolygon::getPoints(MPointArray& pointArray, MSpace::Space space, MStatus* ReturnStatus)
{
    MIntArray verts;
    MStatus st = getVertices(verts);
    if (st)
    {
        pointArray.clear();
        for (unsigned int i = 0; i < verts.length() && st; ++i)
        {
            MPoint p;
            // The loop ends at the first bad vertex, but a default point is still appended for it,
            // so on failure the array must not be used.
            if (!cornerPoint(m_cursor->mesh, verts[i], space, p)) st = MS::kFailure;
            pointArray.append(p);
        }
    }
    if (ReturnStatus) *ReturnStatus = st;
}

// Averages the corners with equal weight, which is not the centre of area for uneven shapes.
// Corners (0,0), (2,0), (2,2) and (0,2) give (1,1). On failure, or with no corners, the origin is
// returned.
MPoint MItMeshPolygon::center(MSpace::Space space, MStatus* ReturnStatus)
{
    MPointArray pts;
    MStatus st;
    getPoints(pts, space, &st);
    MPoint c(0, 0, 0);
    if (st && pts.length() > 0)
    {
        for (unsigned int i = 0; i < pts.length(); ++i) c += MVector(pts[i]);
        c = c / pts.length();
        // Restores a plain cartesian point, whatever the sum and the division did to w.
        c.w = 1;
    }
    if (ReturnStatus) *ReturnStatus = st;
    return c;
}

MStatus MItMeshPolygon::getNormal(MVector& normal, MSpace::Space space) const
{
    const int f = currentFace();
    if (f < 0) return MS::kFailure;
    // Made unit length in object space first; the conversion to the requested space is left to
    // normalToSpace.
    normal = m_cursor->mesh.normalToSpace(
        hostimpl::polygonAreaNormal(*m_cursor->mesh.geometry(), *m_cursor->topology, f).normal(), space);
    return MS::kSuccess;
}

// Sums the cross products of a triangle fan around corner 0 and halves the length of the sum. For
// the unit square (0,0), (1,0), (1,1), (0,1) both products are (0,0,1), so the length is 2 and the
// area 1. Adding vectors rather than lengths lets the reversed triangles of a concave face cancel
// out. The points are converted first, so the area is measured in the given space.
MStatus MItMeshPolygon::getArea(double& area, MSpace::Space space)
{
    MPointArray pts;
    MStatus st;
    getPoints(pts, space, &st);
    if (!st) return st;
    MVector sum;
    // Written as k + 2 < length because length is unsigned, and length - 2 would wrap round for
    // fewer than two points.
    for (unsigned int k = 0; k + 2 < pts.length(); ++k) sum += (pts[k + 1] - pts[0]) ^ (pts[k + 2] - pts[0]);
    area = sum.length() / 2;
    return MS::kSuccess;
}

bool MItMeshPolygon::onBoundary(MStatus* ReturnStatus)
{
    const int f = currentFace();
    if (ReturnStatus) *ReturnStatus = f >= 0 ? MS::kSuccess : MS::kFailure;
    if (f < 0) return false;
    for (int c = m_cursor->topology->faceOffsets[f]; c < m_cursor->topology->faceOffsets[f + 1]; ++c)
    {
        const int e = m_cursor->topology->faceVertexEdge[c];
        // One boundary edge is enough. Corners without an edge are skipped before the lookup.
        if (e >= 0 && m_cursor->topology->edgeOnBoundary(e)) return true;
    }
    return false;
}

MStatus MItMeshPolygon::numTriangles(int& triCount) const
{
    const int f = currentFace();
    if (f < 0) return MS::kFailure;
    // Triangles have their own offsets, separate from the corner offsets. getTriangle and
    // getTriangles take their upper limit from here.
    triCount = m_cursor->topology->faceTriangleOffsets[f + 1] - m_cursor->topology->faceTriangleOffsets[f];
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getTriangle(int localTriIndex, MPointArray& points, MIntArray& vertexList,
                                    MSpace::Space space) const
{
    int n = 0;
    // Success of numTriangles also proves that currentFace is valid, which is why the cursor's
    // index and the geometry are used below without another check.
    if (!numTriangles(n) || localTriIndex < 0 || localTriIndex >= n) return MS::kFailure;
    const auto& c = m_cursor->mesh.geometry()->faceConnects;
    const int b = m_cursor->topology->faceOffsets[m_cursor->index];
    // Triangles fan out from the face's first corner: in a quad, triangle 0 uses corners 0, 1, 2
    // and triangle 1 uses corners 0, 2, 3. This needs the stored triangle count to be at most the
    // corner count minus two.
    const int ids[3] = {c[b], c[b + localTriIndex + 1], c[b + localTriIndex + 2]};
    points.clear();
    vertexList.clear();
    for (int v : ids)
    {
        MPoint p;
        if (!cornerPoint(m_cursor->mesh, v, space, p)) return MS::kFailure;
        points.append(p);
        vertexList.append(v);
    }
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getTriangles(MPointArray& points, MIntArray& vertexList, MSpace::Space space) const
{
    int n = 0;
    if (!numTriangles(n)) return MS::kFailure;
    // Results are gathered in local arrays and assigned at the end, so a triangle that fails
    // leaves the caller's arrays unchanged.
    MPointArray allPoints;
    MIntArray allVerts;
    for (int k = 0; k < n; ++k)
    {
        MPointArray p;
        MIntArray v;
        const MStatus st = getTriangle(k, p, v, space);
        if (!st) return st;
        for (unsigned int i = 0; i < 3; ++i)
        {
            allPoints.append(p[i]);
            allVerts.append(v[i]);
        }
    }
    points = allPoints;
    vertexList = allVerts;
    return MS::kSuccess;
}

namespace {
// UV ids of the polygon's corners in the set; false when the set is unknown.
bool cornerUVs(const MeshAccess& mesh, const MeshTopology& t, int f, const MString* uvSet, std::vector<int>& ids)
{
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(*mesh.geometry(), uvSet ? uvSet->asChar() : nullptr);
    if (!set) return false;
    ids.clear();
    // The set exists but doesn't hold an id for each corner of the mesh. That counts as success
    // with an empty list, so hasUVs can answer false without reporting an error.
    if (set->uvIds.size() < static_cast<size_t>(t.numFaceVertices)) return true;
    for (int c = t.faceOffsets[f]; c < t.faceOffsets[f + 1]; ++c)
    {
        const int id = set->uvIds[c];
        const bool valid = id >= 0 && id < static_cast<int>(set->u.size()) && id < static_cast<int>(set->v.size());
        // Bad ids are kept as -1 rather than dropped, so position i in ids still belongs to corner
        // i of the face.
        ids.push_back(valid ? id : -1);
    }
    return true;
}
} // namespace

bool MItMeshPolygon::hasUVs(MStatus* ReturnStatus) const
{
    const int f = currentFace();
    std::vector<int> ids;
    const bool ok = f >= 0 && cornerUVs(m_cursor->mesh, *m_cursor->topology, f, nullptr, ids);
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    // True only if the face has ids and none of them is -1; a partly mapped face counts as having
    // no UVs.
    return ok && !ids.empty() && std::find(ids.begin(), ids.end(), -1) == ids.end();
}

bool MItMeshPolygon::hasUVs(const MString& uvSet, MStatus* ReturnStatus) const
{
    const int f = currentFace();
    std::vector<int> ids;
    const bool ok = f >= 0 && cornerUVs(m_cursor->mesh, *m_cursor->topology, f, &uvSet, ids);
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok && !ids.empty() && std::find(ids.begin(), ids.end(), -1) == ids.end();
}

MStatus MItMeshPolygon::getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet) const
{
    const int f = currentFace();
    std::vector<int> ids;
    if (f < 0 || !cornerUVs(m_cursor->mesh, *m_cursor->topology, f, uvSet, ids)) return MS::kFailure;
    // cornerUVs has just found the set with the same arguments, so the pointer isn't tested again.
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(*m_cursor->mesh.geometry(), uvSet ? uvSet->asChar() : nullptr);
    uArray.clear();
    vArray.clear();
    for (int id : ids)
        if (id >= 0)
        {
            uArray.append(set->u[id]);
            vArray.append(set->v[id]);
        }
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getUV(int vertex, float2& uvPoint, const MString* uvSet) const
{
    const int f = currentFace();
    std::vector<int> ids;
    if (f < 0 || !cornerUVs(m_cursor->mesh, *m_cursor->topology, f, uvSet, ids)) return MS::kFailure;
    // The size test also covers a set without ids, where the list is empty.
    if (vertex < 0 || vertex >= static_cast<int>(ids.size()) || ids[vertex] < 0) return MS::kFailure;
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(*m_cursor->mesh.geometry(), uvSet ? uvSet->asChar() : nullptr);
    uvPoint[0] = set->u[ids[vertex]];
    uvPoint[1] = set->v[ids[vertex]];
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getUVIndex(int vertex, int& index, const MString* uvSet)
{
    const int f = currentFace();
    std::vector<int> ids;
    if (f < 0 || !cornerUVs(m_cursor->mesh, *m_cursor->topology, f, uvSet, ids)) return MS::kFailure;
    if (vertex < 0 || vertex >= static_cast<int>(ids.size()) || ids[vertex] < 0) return MS::kFailure;
    index = ids[vertex];
    return MS::kSuccess;
}

// Finds the fan triangle whose UVs contain the point and applies its weights to the corner
// positions. With UV corners (0,0), (1,0), (1,1), (0,1) and the query (0.25,0.75), the first
// triangle gives s = -0.5 and is skipped; the second gives s = 0.25 and r = 0.5, so it is used.
// The first match wins when UVs overlap.
MStatus MItMeshPolygon::getPointAtUV(MPoint& pt, float2& uvPoint, MSpace::Space space, const MString* uvSet,
                                     float tolerance)
{
    const int f = currentFace();
    std::vector<int> ids;
    if (f < 0 || !cornerUVs(m_cursor->mesh, *m_cursor->topology, f, uvSet, ids)) return MS::kFailure;
    // The fan needs three corners, and each one must have a UV because ids is used as an index
    // below.
    if (ids.size() < 3 || std::find(ids.begin(), ids.end(), -1) != ids.end()) return MS::kFailure;
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(*m_cursor->mesh.geometry(), uvSet ? uvSet->asChar() : nullptr);
    // The floor of 1e-6 keeps points on a shared edge from being lost to rounding when the
    // tolerance is zero. The slack applies to the weights, not to UV distance.
    const double slack = std::max(static_cast<double>(tolerance), 1e-6);
    const double pu = uvPoint[0], pv = uvPoint[1];
    const auto& c = m_cursor->mesh.geometry()->faceConnects;
    const int b = m_cursor->topology->faceOffsets[f];
    for (size_t k = 1; k + 1 < ids.size(); ++k)
    {
        const int t[3] = {0, static_cast<int>(k), static_cast<int>(k + 1)};
        const double u0 = set->u[ids[t[0]]], v0 = set->v[ids[t[0]]];
        const double e0u = set->u[ids[t[1]]] - u0, e0v = set->v[ids[t[1]]] - v0;
        const double e1u = set->u[ids[t[2]]] - u0, e1v = set->v[ids[t[2]]] - v0;
        const double den = e0u * e1v - e1u * e0v;
        // den is twice the signed UV area. A collapsed triangle has no unique weights and would
        // divide by nearly zero; mirrored UVs just make den negative, which cancels out in s and
        // r.
        if (std::fabs(den) < 1e-12) continue;
        const double qu = pu - u0, qv = pv - v0;
        const double s = (qu * e1v - e1u * qv) / den;  // weight of corner t[1]
        const double r = (e0u * qv - qu * e0v) / den;  // weight of corner t[2]
        if (s < -slack || r < -slack || s + r > 1 + slack) continue;
        MPoint p[3];
        for (int i = 0; i < 3; ++i)
            if (!cornerPoint(m_cursor->mesh, c[b + t[i]], MSpace::kObject, p[i])) return MS::kFailure;
        // Blended in object space, with corner 0 taking the remaining weight 1 - s - r, and then
        // converted once.
        const MPoint objectPoint = p[0] + (p[1] - p[0]) * s + (p[2] - p[0]) * r;
        pt = m_cursor->mesh.toSpace(objectPoint, space);
        return MS::kSuccess;
    }
    return MS::kFailure;
}
