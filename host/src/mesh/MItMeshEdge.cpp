/*
 * Iterates the edges of a mesh through a MeshCursor, which holds the attached mesh, the topology
 * in use and the current index. The constructors attach the mesh first and pass the result to
 * start, so a failed attach goes through the cursor as well. Movement is forwarded to the cursor,
 * while queries use its index to read flat topology arrays. Connectivity comes from that topology,
 * but positions come from the mesh geometry.
 */
#include <maya/MItMeshEdge.h>

#include "mesh/MeshAccess.h"

using hostimpl::MeshAccess;

MItMeshEdge::MItMeshEdge(MObject& polyObject, MStatus* ReturnStatus)
    : m_cursor(std::make_unique<hostimpl::MeshCursor>(hostimpl::MeshCursor::Items::Edges))
{
    const MStatus st = m_cursor->start(m_cursor->mesh.attach(polyObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshEdge::MItMeshEdge(const MDagPath& polyObject, MObject& component, MStatus* ReturnStatus)
    : m_cursor(std::make_unique<hostimpl::MeshCursor>(hostimpl::MeshCursor::Items::Edges))
{
    const MStatus st = m_cursor->start(m_cursor->mesh.attach(polyObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshEdge::~MItMeshEdge() = default;

bool MItMeshEdge::isDone(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return m_cursor->isDone();
}

MStatus MItMeshEdge::next() { return m_cursor->next(); }

// Picks up topology changes since the iteration started.
MStatus MItMeshEdge::reset() { return m_cursor->reset(); }

int MItMeshEdge::count(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return static_cast<int>(m_cursor->count());
}

int MItMeshEdge::index(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = m_cursor->status();
    return static_cast<int>(m_cursor->index);
}

MStatus MItMeshEdge::setIndex(int index, int& prevIndex) { return m_cursor->setIndex(index, prevIndex); }

int MItMeshEdge::index(int whichVertex, MStatus* ReturnStatus) { return vertexId(whichVertex, ReturnStatus); }

int MItMeshEdge::vertexId(int whichVertex, MStatus* ReturnStatus) const
{
    const bool ok = m_cursor->topology && m_cursor->index < m_cursor->topology->numEdges() &&
                    (whichVertex == 0 || whichVertex == 1);
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    // Each edge owns two neighbouring slots, so edge 3 has its ends in slots 6 and 7. A failed
    // query gives -1.
    return ok ? m_cursor->topology->edgeVertices[2 * m_cursor->index + whichVertex] : -1;
}

MPoint MItMeshEdge::point(int whichVertex, MSpace::Space space, MStatus* ReturnStatus)
{
    MStatus st;
    const int v = vertexId(whichVertex, &st);
    const hostimpl::MeshGeometry* g = m_cursor->mesh.geometry();
    // The vertex id comes from the cursor's topology, and the geometry may hold fewer points, so
    // the id is checked before it is used as an index.
    if (st && (!g || v >= static_cast<int>(g->points.size()))) st = MS::kFailure;
    if (ReturnStatus) *ReturnStatus = st;
    if (!st) return MPoint();
    const MFloatPoint& p = g->points[v];
    return m_cursor->mesh.toSpace(MPoint(p.x, p.y, p.z), space);
}

bool MItMeshEdge::onBoundary(MStatus* ReturnStatus)
{
    const bool ok = m_cursor->topology && m_cursor->index < m_cursor->topology->numEdges();
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok && m_cursor->topology->edgeOnBoundary(m_cursor->index);
}

int MItMeshEdge::getConnectedFaces(MIntArray& faceList, MStatus* ReturnStatus) const
{
    const bool ok = m_cursor->topology && m_cursor->index < m_cursor->topology->numEdges();
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    if (!ok) return 0;
    const auto& t = *m_cursor->topology;
    // Offsets i and i + 1 bound the faces of edge i: with offsets 4 and 6, slots 4 and 5 are
    // copied. The old contents of faceList are replaced, but a failed call returns before touching
    // them.
    faceList.hostData().assign(t.edgeFaces.begin() + t.edgeFaceOffsets[m_cursor->index],
                               t.edgeFaces.begin() + t.edgeFaceOffsets[m_cursor->index + 1]);
    return static_cast<int>(faceList.length());
}

MStatus MItMeshEdge::numConnectedFaces(int& faceCount) const
{
    if (!m_cursor->topology || m_cursor->index >= m_cursor->topology->numEdges()) return MS::kFailure;
    // The gap between two neighbouring offsets is the face count, so no face list has to be
    // copied.
    faceCount =
        m_cursor->topology->edgeFaceOffsets[m_cursor->index + 1] - m_cursor->topology->edgeFaceOffsets[m_cursor->index];
    return MS::kSuccess;
}
