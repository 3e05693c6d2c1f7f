/*
 * Walks the points of a mesh by index, reading and writing positions through a MeshAccess that the
 * iterator owns. Each constructor attaches that access to its source and hands the status to init,
 * which fixes the point count for the walk. Single-point calls act at m_index and fail once the
 * walk is done, while the bulk calls ignore m_index.
 */
#include <maya/MItGeometry.h>

#include <maya/MDataHandle.h>

#include "mesh/MeshAccess.h"

using hostimpl::MeshAccess;
using hostimpl::MeshGeometry;

MItGeometry::MItGeometry(MDataHandle& dataHandle, unsigned int groupId, bool readOnly, MStatus* ReturnStatus)
    : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = init(m_mesh->attach(dataHandle.data()));
    if (ReturnStatus) *ReturnStatus = st;
}

MItGeometry::MItGeometry(MDataHandle& dataHandle, bool readOnly, MStatus* ReturnStatus)
    : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = init(m_mesh->attach(dataHandle.data()));
    if (ReturnStatus) *ReturnStatus = st;
}

MItGeometry::MItGeometry(MObject& dagObject, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = init(m_mesh->attach(dagObject));
    if (ReturnStatus) *ReturnStatus = st;
}

MItGeometry::MItGeometry(const MDagPath& dagPath, MStatus* ReturnStatus) : m_mesh(std::make_unique<MeshAccess>())
{
    const MStatus st = init(m_mesh->attach(dagPath));
    if (ReturnStatus) *ReturnStatus = st;
}

MItGeometry::~MItGeometry() = default;

// Runs after the attach, whose status it takes in. On failure the count stays 0, so isDone is true
// at once, and the mesh is detached so that count reports failure too.
MStatus MItGeometry::init(MStatus st)
{
    m_index = 0;
    m_count = 0;
    const MeshGeometry* g = st ? m_mesh->geometry() : nullptr;
    if (!g)
    {
        m_mesh->detach();
        // An attach that worked but gave no geometry becomes kFailure; a failed attach keeps its
        // own status.
        return st ? MStatus(MS::kFailure) : st;
    }
    m_count = static_cast<int>(g->points.size());
    return MS::kSuccess;
}

bool MItGeometry::isDone(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_index >= m_count;
}

MStatus MItGeometry::next()
{
    // Stops at m_count, so extra calls after the end can't push the index further.
    if (m_index < m_count) ++m_index;
    return MS::kSuccess;
}

MStatus MItGeometry::reset()
{
    m_index = 0;
    return MS::kSuccess;
}

int MItGeometry::index(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_index;
}

int MItGeometry::count(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = m_mesh->attached() ? MS::kSuccess : MS::kFailure;
    return m_count;
}

int MItGeometry::exactCount(MStatus* ReturnStatus) { return count(ReturnStatus); }

MPoint MItGeometry::position(MSpace::Space space, MStatus* ReturnStatus) const
{
    MPoint p;
    const MStatus st = m_index < m_count ? m_mesh->getPoint(m_index, p, space) : MStatus(MS::kFailure);
    if (ReturnStatus) *ReturnStatus = st;
    return p;
}

MVector MItGeometry::normal(MSpace::Space space, MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    // m_count was taken at init, while the topology is fetched now and may have another size, so
    // the index must fit both.
    const bool ok = g && t && m_index < m_count && m_index < t->numVertices;
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    if (!ok) return MVector();
    return m_mesh->normalToSpace(hostimpl::vertexNormal(*g, *t, m_index), space);
}

MStatus MItGeometry::setPosition(const MPoint& point, MSpace::Space space)
{
    if (m_index >= m_count) return MS::kFailure;
    return m_mesh->setPoint(m_index, point, space);
}

MStatus MItGeometry::allPositions(MPointArray& positions, MSpace::Space space) const
{
    return m_mesh->getPoints(positions, space);
}

MStatus MItGeometry::setAllPositions(const MPointArray& positions, MSpace::Space space)
{
    return m_mesh->setPoints(positions, space);
}
