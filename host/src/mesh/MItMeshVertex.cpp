/*
 * Iterates the vertices of a mesh, giving access to positions, normals, neighbours and UVs. A
 * MeshCursor holds the mesh, the topology and the current index. Queries that touch geometry first
 * go through current, which checks the index against both the topology and the points; pure
 * connectivity queries check the topology alone. Neighbour lists are ranges in flat arrays, cut
 * out by per-vertex offsets.
 */
#include <maya/MItMeshVertex.h>

#include <string>

#include "core/HostState.h"
#include "mesh/MeshAccess.h"

using hostimpl::MeshAccess;

MItMeshVertex::MItMeshVertex(MObject& polyObject, MStatus* ReturnStatus)
    : m_cursor(std::make_unique<hostimpl::MeshCursor>(hostimpl::MeshCursor::Items::Vertices))
{
    MStatus attached = hostimpl::faultFor("MItMeshVertex::MItMeshVertex");
    // After a planned failure the mesh is not attached, but start still runs and takes in the
    // failed status.
    if (attached) attached = m_cursor->mesh.attach(polyObject);
    const MStatus st = m_cursor->start(attached);
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshVertex::MItMeshVertex(const MDagPath& polyObject, MObject& component, MStatus* ReturnStatus)
    : m_cursor(std::make_unique<hostimpl::MeshCursor>(hostimpl::MeshCursor::Items::Vertices))
{
    const MStatus st = m_cursor->start(m_cursor->mesh.attach(polyObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshVertex::~MItMeshVertex() = default;

bool MItMeshVertex::isDone(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return m_cursor->isDone();
}

MStatus MItMeshVertex::next() { return m_cursor->next(); }

// Picks up topology changes since the iteration started.
MStatus MItMeshVertex::reset() { return m_cursor->reset(); }

MStatus MItMeshVertex::reset(MObject& polyObject, const MObject& component)
{
    return m_cursor->start(m_cursor->mesh.attach(polyObject));
}

int MItMeshVertex::count(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return static_cast<int>(m_cursor->count());
}

int MItMeshVertex::index(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return static_cast<int>(m_cursor->index);
}

MStatus MItMeshVertex::setIndex(int index, int& prevIndex) { return m_cursor->setIndex(index, prevIndex); }

namespace {
// The vertex the iterator stands on, or -1 (done, detached, or the mesh shrank under it).
int current(const MeshAccess& mesh, const hostimpl::MeshTopology* t, int index)
{
    if (!t || index < 0 || index >= t->numVertices) return -1;
    const hostimpl::MeshGeometry* g = mesh.geometry();
    // The topology may be older than the geometry, so a vertex it knows can be missing from the
    // points.
    if (!g || index >= static_cast<int>(g->points.size())) return -1;
    return index;
}
} // namespace

MPoint MItMeshVertex::position(MSpace::Space space, MStatus* ReturnStatus)
{
    const int v = current(m_cursor->mesh, m_cursor->topology.get(), m_cursor->index);
    MPoint p;
    const MStatus st = v >= 0 ? m_cursor->mesh.getPoint(v, p, space) : MStatus(MS::kFailure);
    if (ReturnStatus) *ReturnStatus = st;
    return p;
}

MStatus MItMeshVertex::setPosition(const MPoint& point, MSpace::Space space)
{
    const int v = current(m_cursor->mesh, m_cursor->topology.get(), m_cursor->index);
    return v >= 0 ? m_cursor->mesh.setPoint(v, point, space) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::translateBy(const MVector& vector, MSpace::Space space)
{
    MStatus st;
    // Reading and writing use the same space, so the vector is applied in that space. If the read
    // fails, nothing is written.
    const MPoint p = position(space, &st);
    if (!st) return st;
    return setPosition(p + vector, space);
}

// Recomputes nothing; the status just tells whether the cursor holds a topology.
MStatus MItMeshVertex::updateSurface() { return m_cursor->topology ? MS::kSuccess : MS::kFailure; }

MStatus MItMeshVertex::getNormal(MVector& vectorNormal, MSpace::Space space)
{
    const int v = current(m_cursor->mesh, m_cursor->topology.get(), m_cursor->index);
    if (v < 0) return MS::kFailure;
    vectorNormal =
        m_cursor->mesh.normalToSpace(hostimpl::vertexNormal(*m_cursor->mesh.geometry(), *m_cursor->topology, v), space);
    return MS::kSuccess;
}

namespace {
// Copies one vertex's slice of a flat array, from offsets[v] up to, but not including, offsets[v +
// 1]. The offsets must therefore have an entry after the last vertex, and values must be the array
// they were built for. On failure out keeps its contents.
MStatus copyRange(const hostimpl::MeshTopology* t, int v, const std::vector<int>& offsets,
                  const std::vector<int>& values, MIntArray& out)
{
    if (!t || v < 0 || v >= t->numVertices) return MS::kFailure;
    out.hostData().assign(values.begin() + offsets[v], values.begin() + offsets[v + 1]);
    return MS::kSuccess;
}
} // namespace

MStatus MItMeshVertex::getConnectedVertices(MIntArray& vertexList)
{
    // Tests make the query fail for one vertex (its index as the key).
    if (hostimpl::faultsPlanned())
    {
        const MStatus fault = hostimpl::faultFor("MItMeshVertex::getConnectedVertices", std::to_string(m_cursor->index));
        if (!fault) return fault;
    }
    const auto* t = m_cursor->topology.get();
    // The null test comes before the call because the arguments already read members of t; the
    // test inside copyRange would be too late.
    return t ? copyRange(t, m_cursor->index, t->ringOffsets, t->ringVertices, vertexList) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::getConnectedFaces(MIntArray& faceList)
{
    // The key string is built only when faultsPlanned says so, which spares the normal path a
    // string for each vertex. A fault returns before faceList is changed.
    if (hostimpl::faultsPlanned())
    {
        const MStatus fault = hostimpl::faultFor("MItMeshVertex::getConnectedFaces", std::to_string(m_cursor->index));
        if (!fault) return fault;
    }
    const auto* t = m_cursor->topology.get();
    return t ? copyRange(t, m_cursor->index, t->vertexFaceOffsets, t->vertexFaces, faceList) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::getConnectedEdges(MIntArray& edgeList)
{
    const auto* t = m_cursor->topology.get();
    // Edges and neighbouring vertices share ringOffsets, so this list is as long as the one from
    // getConnectedVertices, and equal positions refer to the same ring slot.
    return t ? copyRange(t, m_cursor->index, t->ringOffsets, t->ringEdges, edgeList) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::numConnectedEdges(int& edgeCount) const
{
    const auto* t = m_cursor->topology.get();
    if (!t || m_cursor->index < 0 || m_cursor->index >= t->numVertices) return MS::kFailure;
    // Ring offsets 4 and 7 mean three edges in slots 4, 5 and 6.
    edgeCount = t->ringOffsets[m_cursor->index + 1] - t->ringOffsets[m_cursor->index];
    return MS::kSuccess;
}

MStatus MItMeshVertex::numConnectedFaces(int& faceCount) const
{
    const auto* t = m_cursor->topology.get();
    if (!t || m_cursor->index < 0 || m_cursor->index >= t->numVertices) return MS::kFailure;
    faceCount = t->vertexFaceOffsets[m_cursor->index + 1] - t->vertexFaceOffsets[m_cursor->index];
    return MS::kSuccess;
}

bool MItMeshVertex::onBoundary(MStatus* ReturnStatus)
{
    const auto* t = m_cursor->topology.get();
    const bool ok = t && m_cursor->index >= 0 && m_cursor->index < t->numVertices;
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    // The vertex flag is read only after ok has confirmed the topology and the index.
    return ok && t->vertexOnBoundary[m_cursor->index] != 0;
}

// Gathers the UVs this vertex has in the faces around it, so a vertex on a UV seam can give
// different values. The three arrays stay parallel: entry i of faceIds names the face that entry i
// of uArray and vArray came from. Faces where the vertex has no valid UV add nothing, so there can
// be fewer entries than connected faces.
MStatus MItMeshVertex::getUVs(MFloatArray& uArray, MFloatArray& vArray, MIntArray& faceIds, const MString* uvSet) const
{
    const int v = current(m_cursor->mesh, m_cursor->topology.get(), m_cursor->index);
    if (v < 0) return MS::kFailure;
    const hostimpl::MeshGeometry& g = *m_cursor->mesh.geometry();
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(g, uvSet ? uvSet->asChar() : nullptr);
    if (!set) return MS::kFailure;
    uArray.clear();
    vArray.clear();
    faceIds.clear();
    const auto& t = *m_cursor->topology;
    // Without an id for each face corner the set can't be indexed by corner, so the call succeeds
    // with empty arrays.
    if (set->uvIds.size() < static_cast<size_t>(t.numFaceVertices)) return MS::kSuccess;
    for (int i = t.vertexFaceOffsets[v]; i < t.vertexFaceOffsets[v + 1]; ++i)
    {
        const int f = t.vertexFaces[i];
        for (int c = t.faceOffsets[f]; c < t.faceOffsets[f + 1]; ++c)
        {
            // UV ids are stored per corner, not per vertex, so the face's corners are searched for
            // the one that uses this vertex.
            if (g.faceConnects[c] != v) continue;
            const int id = set->uvIds[c];
            if (id < 0 || id >= static_cast<int>(set->u.size()) || id >= static_cast<int>(set->v.size())) break;
            uArray.append(set->u[id]);
            vArray.append(set->v[id]);
            faceIds.append(f);
            // One entry per face is enough, even if the face uses the vertex at more than one
            // corner.
            break;
        }
    }
    return MS::kSuccess;
}

MStatus MItMeshVertex::getUV(float2& uvPoint, const MString* uvSet)
{
    MFloatArray u, v;
    MIntArray faces;
    const MStatus st = getUVs(u, v, faces, uvSet);
    if (!st) return st;
    // getUVs succeeds with empty arrays for an unmapped vertex, so that case must be turned into a
    // failure before the first element is read.
    if (u.length() == 0) return MS::kFailure;
    // Takes the UV from the first connected face that has one; on a seam the other values are
    // ignored.
    uvPoint[0] = u[0];
    uvPoint[1] = v[0];
    return MS::kSuccess;
}
