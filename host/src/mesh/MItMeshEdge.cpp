#include <maya/MItMeshEdge.h>

#include "mesh/MeshAccess.h"

using hostimpl::MeshAccess;

MItMeshEdge::MItMeshEdge(MObject& polyObject, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    MStatus st = m_mesh->attach(polyObject);
    if (st) m_topology = m_mesh->topology();
    if (st && !m_topology) st = MS::kFailure;
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshEdge::MItMeshEdge(const MDagPath& polyObject, const MObject& component, MStatus* ReturnStatus)
    : m_mesh(std::make_unique<MeshAccess>())
{
    MStatus st = m_mesh->attach(polyObject);
    if (st) m_topology = m_mesh->topology();
    if (st && !m_topology) st = MS::kFailure;
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshEdge::~MItMeshEdge() = default;

bool MItMeshEdge::isDone(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_topology ? MS::kSuccess : MS::kFailure;
    return !m_topology || m_index >= m_topology->numEdges();
}

MStatus MItMeshEdge::next()
{
    if (!m_topology) return MS::kFailure;
    if (m_index < m_topology->numEdges()) ++m_index;
    return MS::kSuccess;
}

MStatus MItMeshEdge::reset()
{
    if (!m_topology) return MS::kFailure;
    m_topology = m_mesh->topology();
    m_index = 0;
    return m_topology ? MS::kSuccess : MS::kFailure;
}

int MItMeshEdge::count(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_topology ? MS::kSuccess : MS::kFailure;
    return m_topology ? m_topology->numEdges() : 0;
}

int MItMeshEdge::index(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = m_topology ? MS::kSuccess : MS::kFailure;
    return m_index;
}

MStatus MItMeshEdge::setIndex(int index, int& prevIndex)
{
    if (!m_topology || index < 0 || index >= m_topology->numEdges()) return MS::kFailure;
    prevIndex = m_index;
    m_index = index;
    return MS::kSuccess;
}

int MItMeshEdge::index(int whichVertex, MStatus* ReturnStatus) const { return vertexId(whichVertex, ReturnStatus); }

int MItMeshEdge::vertexId(int whichVertex, MStatus* ReturnStatus) const
{
    const bool ok = m_topology && m_index < m_topology->numEdges() && (whichVertex == 0 || whichVertex == 1);
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok ? m_topology->edgeVertices[2 * m_index + whichVertex] : -1;
}

MPoint MItMeshEdge::point(int whichVertex, MSpace::Space space, MStatus* ReturnStatus)
{
    MStatus st;
    const int v = vertexId(whichVertex, &st);
    const hostimpl::MeshGeometry* g = m_mesh->geometry();
    if (st && (!g || v >= static_cast<int>(g->points.size()))) st = MS::kFailure;
    if (ReturnStatus) *ReturnStatus = st;
    if (!st) return MPoint();
    const MFloatPoint& p = g->points[v];
    return m_mesh->toSpace(MPoint(p.x, p.y, p.z), space);
}

bool MItMeshEdge::onBoundary(MStatus* ReturnStatus)
{
    const bool ok = m_topology && m_index < m_topology->numEdges();
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok && m_topology->edgeOnBoundary(m_index);
}

int MItMeshEdge::getConnectedFaces(MIntArray& faceList, MStatus* ReturnStatus) const
{
    const bool ok = m_topology && m_index < m_topology->numEdges();
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    if (!ok) return 0;
    const auto& t = *m_topology;
    faceList.hostData().assign(t.edgeFaces.begin() + t.edgeFaceOffsets[m_index],
                               t.edgeFaces.begin() + t.edgeFaceOffsets[m_index + 1]);
    return static_cast<int>(faceList.length());
}

MStatus MItMeshEdge::numConnectedFaces(int& faceCount) const
{
    if (!m_topology || m_index >= m_topology->numEdges()) return MS::kFailure;
    faceCount = m_topology->edgeFaceOffsets[m_index + 1] - m_topology->edgeFaceOffsets[m_index];
    return MS::kSuccess;
}
