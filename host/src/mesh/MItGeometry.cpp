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

MStatus MItGeometry::init(MStatus st)
{
    m_index = 0;
    m_count = 0;
    const MeshGeometry* g = st ? m_mesh->geometry() : nullptr;
    if (!g)
    {
        m_mesh->detach();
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
    const MeshGeometry* g = m_mesh->geometry();
    const bool ok = g && m_index < m_count && m_index < static_cast<int>(g->points.size());
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    if (!ok) return MPoint();
    const MFloatPoint& p = g->points[m_index];
    return m_mesh->toSpace(MPoint(p.x, p.y, p.z), space);
}

MVector MItGeometry::normal(MSpace::Space space, MStatus* ReturnStatus) const
{
    const MeshGeometry* g = m_mesh->geometry();
    const auto t = m_mesh->topology();
    const bool ok = g && t && m_index < m_count && m_index < t->numVertices;
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    if (!ok) return MVector();
    return m_mesh->normalToSpace(hostimpl::vertexNormal(*g, *t, m_index), space);
}

MStatus MItGeometry::setPosition(const MPoint& point, MSpace::Space space)
{
    const MeshGeometry* current = m_mesh->geometry();
    if (!current || m_index >= m_count || m_index >= static_cast<int>(current->points.size())) return MS::kFailure;
    MeshGeometry* g = m_mesh->edit();
    if (!g) return MS::kFailure;
    const MPoint p = m_mesh->fromSpace(point, space);
    g->points[m_index] = MFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    g->touchPoints();
    m_mesh->commit();
    return MS::kSuccess;
}

MStatus MItGeometry::allPositions(MPointArray& positions, MSpace::Space space) const
{
    const MeshGeometry* g = m_mesh->geometry();
    if (!g) return MS::kFailure;
    auto& out = positions.hostData();
    out.resize(g->points.size());
    for (size_t i = 0; i < g->points.size(); ++i)
    {
        const MFloatPoint& p = g->points[i];
        out[i] = m_mesh->toSpace(MPoint(p.x, p.y, p.z), space);
    }
    return MS::kSuccess;
}

MStatus MItGeometry::setAllPositions(const MPointArray& positions, MSpace::Space space)
{
    const MeshGeometry* current = m_mesh->geometry();
    if (!current) return MS::kFailure;
    if (positions.length() < current->points.size()) return MS::kInvalidParameter;
    MeshGeometry* g = m_mesh->edit();
    if (!g) return MS::kFailure;
    for (size_t i = 0; i < g->points.size(); ++i)
    {
        const MPoint p = m_mesh->fromSpace(positions[static_cast<unsigned int>(i)], space);
        g->points[i] = MFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    g->touchPoints();
    m_mesh->commit();
    return MS::kSuccess;
}
