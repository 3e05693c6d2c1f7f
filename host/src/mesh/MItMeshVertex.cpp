#include <maya/MItMeshVertex.h>

#include <string>

#include "core/HostState.h"
#include "mesh/MeshAccess.h"

using hostimpl::MeshAccess;

MItMeshVertex::MItMeshVertex(MObject& polyObject, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = init(m_mesh->attach(polyObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshVertex::MItMeshVertex(const MDagPath& polyObject, const MObject& component, MStatus* ReturnStatus)
    : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = init(m_mesh->attach(polyObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItMeshVertex::~MItMeshVertex() = default;

MStatus MItMeshVertex::init(MStatus st)
{
    m_index = 0;
    m_topology.reset();
    if (st) m_topology = m_mesh->topology();
    if (!m_topology)
    {
        m_mesh->detach();
        return st ? MStatus(MS::kFailure) : st;
    }
    return MS::kSuccess;
}

bool MItMeshVertex::isDone(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_topology ? MS::kSuccess : MS::kFailure;
    return !m_topology || m_index >= m_topology->numVertices;
}

MStatus MItMeshVertex::next()
{
    if (!m_topology) return MS::kFailure;
    if (m_index < m_topology->numVertices) ++m_index;
    return MS::kSuccess;
}

MStatus MItMeshVertex::reset()
{
    if (!m_topology) return MS::kFailure;
    m_topology = m_mesh->topology();  // pick up topology changes since construction
    m_index = 0;
    return m_topology ? MS::kSuccess : MS::kFailure;
}

MStatus MItMeshVertex::reset(MObject& polyObject, const MObject& component)
{
    return init(m_mesh->attach(polyObject));
}

int MItMeshVertex::count(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_topology ? MS::kSuccess : MS::kFailure;
    return m_topology ? m_topology->numVertices : 0;
}

int MItMeshVertex::index(MStatus* ReturnStatus)
{
    if (ReturnStatus) *ReturnStatus = m_topology ? MS::kSuccess : MS::kFailure;
    return m_index;
}

MStatus MItMeshVertex::setIndex(int index, int& prevIndex)
{
    if (!m_topology || index < 0 || index >= m_topology->numVertices) return MS::kFailure;
    prevIndex = m_index;
    m_index = index;
    return MS::kSuccess;
}

namespace {
// The vertex the iterator stands on, or -1 (done, detached, or the mesh shrank under it).
int current(const MeshAccess& mesh, const hostimpl::MeshTopology* t, int index)
{
    if (!t || index < 0 || index >= t->numVertices) return -1;
    const hostimpl::MeshGeometry* g = mesh.geometry();
    if (!g || index >= static_cast<int>(g->points.size())) return -1;
    return index;
}
} // namespace

MPoint MItMeshVertex::position(MSpace::Space space, MStatus* ReturnStatus)
{
    const int v = current(*m_mesh, m_topology.get(), m_index);
    if (ReturnStatus) *ReturnStatus = v >= 0 ? MS::kSuccess : MS::kFailure;
    if (v < 0) return MPoint();
    const MFloatPoint& p = m_mesh->geometry()->points[v];
    return m_mesh->toSpace(MPoint(p.x, p.y, p.z), space);
}

MStatus MItMeshVertex::setPosition(const MPoint& point, MSpace::Space space)
{
    const int v = current(*m_mesh, m_topology.get(), m_index);
    if (v < 0) return MS::kFailure;
    hostimpl::MeshGeometry* g = m_mesh->edit();
    if (!g) return MS::kFailure;
    const MPoint p = m_mesh->fromSpace(point, space);
    g->points[v] = MFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    g->touchPoints();
    m_mesh->commit();
    return MS::kSuccess;
}

MStatus MItMeshVertex::translateBy(const MVector& vector, MSpace::Space space)
{
    MStatus st;
    const MPoint p = position(space, &st);
    if (!st) return st;
    return setPosition(p + vector, space);
}

MStatus MItMeshVertex::updateSurface() { return m_topology ? MS::kSuccess : MS::kFailure; }

MStatus MItMeshVertex::getNormal(MVector& vectorNormal, MSpace::Space space)
{
    const int v = current(*m_mesh, m_topology.get(), m_index);
    if (v < 0) return MS::kFailure;
    vectorNormal = m_mesh->normalToSpace(hostimpl::vertexNormal(*m_mesh->geometry(), *m_topology, v), space);
    return MS::kSuccess;
}

namespace {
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
    const MStatus fault = hostimpl::faultFor("MItMeshVertex::getConnectedVertices", std::to_string(m_index));
    if (!fault) return fault;
    const auto* t = m_topology.get();
    return t ? copyRange(t, m_index, t->ringOffsets, t->ringVertices, vertexList) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::getConnectedFaces(MIntArray& faceList)
{
    const MStatus fault = hostimpl::faultFor("MItMeshVertex::getConnectedFaces", std::to_string(m_index));
    if (!fault) return fault;
    const auto* t = m_topology.get();
    return t ? copyRange(t, m_index, t->vertexFaceOffsets, t->vertexFaces, faceList) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::getConnectedEdges(MIntArray& edgeList)
{
    const auto* t = m_topology.get();
    return t ? copyRange(t, m_index, t->ringOffsets, t->ringEdges, edgeList) : MStatus(MS::kFailure);
}

MStatus MItMeshVertex::numConnectedEdges(int& edgeCount) const
{
    const auto* t = m_topology.get();
    if (!t || m_index < 0 || m_index >= t->numVertices) return MS::kFailure;
    edgeCount = t->ringOffsets[m_index + 1] - t->ringOffsets[m_index];
    return MS::kSuccess;
}

MStatus MItMeshVertex::numConnectedFaces(int& faceCount) const
{
    const auto* t = m_topology.get();
    if (!t || m_index < 0 || m_index >= t->numVertices) return MS::kFailure;
    faceCount = t->vertexFaceOffsets[m_index + 1] - t->vertexFaceOffsets[m_index];
    return MS::kSuccess;
}

bool MItMeshVertex::onBoundary(MStatus* ReturnStatus)
{
    const auto* t = m_topology.get();
    const bool ok = t && m_index >= 0 && m_index < t->numVertices;
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok && t->vertexOnBoundary[m_index] != 0;
}

MStatus MItMeshVertex::getUVs(MFloatArray& uArray, MFloatArray& vArray, MIntArray& faceIds, const MString* uvSet)
{
    const int v = current(*m_mesh, m_topology.get(), m_index);
    if (v < 0) return MS::kFailure;
    const hostimpl::MeshGeometry& g = *m_mesh->geometry();
    const hostimpl::MeshUVSet* set = hostimpl::findUVSet(g, uvSet ? uvSet->asChar() : nullptr);
    if (!set) return MS::kFailure;
    uArray.clear();
    vArray.clear();
    faceIds.clear();
    const auto& t = *m_topology;
    if (set->uvIds.size() < static_cast<size_t>(t.numFaceVertices)) return MS::kSuccess;
    for (int i = t.vertexFaceOffsets[v]; i < t.vertexFaceOffsets[v + 1]; ++i)
    {
        const int f = t.vertexFaces[i];
        for (int c = t.faceOffsets[f]; c < t.faceOffsets[f + 1]; ++c)
        {
            if (g.faceConnects[c] != v) continue;
            const int id = set->uvIds[c];
            if (id < 0 || id >= static_cast<int>(set->u.size()) || id >= static_cast<int>(set->v.size())) break;
            uArray.append(set->u[id]);
            vArray.append(set->v[id]);
            faceIds.append(f);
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
    if (u.length() == 0) return MS::kFailure;
    uvPoint[0] = u[0];
    uvPoint[1] = v[0];
    return MS::kSuccess;
}
