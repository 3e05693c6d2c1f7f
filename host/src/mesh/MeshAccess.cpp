/*
 * Reads and writes a mesh the same way whether it was attached as data, as a shape node or through
 * a DAG path. Reads go through data(), which asks a shape for its geometry anew on each call; a
 * point write runs edit(), the change, touchPoints() and commit() in that order. MeshCursor steps
 * over mesh items on top of this, holding one topology between start() and reset(). The free
 * functions compute normals and look up UV sets.
 */
#include "mesh/MeshAccess.h"

#include <cmath>

#include <maya/MDagPath.h>

#include "dg/Dg.h"
#include "dg/DgAccess.h"

namespace hostimpl {

MStatus MeshAccess::attach(const MObject& object)
{
    detach();
    if (auto data = std::dynamic_pointer_cast<MeshDataImpl>(object.impl()))
    {
        m_object = object;
        m_data = std::move(data);
        return MS::kSuccess;
    }
    const NodeImpl* node = nodePtr(object);
    // Mesh data objects answer true to kMesh as well, so kData is excluded to keep data out of the
    // node branch; a deleted node is refused.
    if (object.hasFn(MFn::kMesh) && !object.hasFn(MFn::kData) && !(node && node->deleted))
    {
        m_object = object;
        m_shape = object;
        return MS::kSuccess;
    }
    return MS::kInvalidParameter;
}

MStatus MeshAccess::attach(const MDagPath& path)
{
    detach();
    MDagPath shapePath(path);
    if (!shapePath.hasFn(MFn::kMesh))
    {
        if (!shapePath.extendToShape()) return MS::kInvalidParameter;
        if (!shapePath.hasFn(MFn::kMesh)) return MS::kInvalidParameter;
    }
    // This call detaches again and clears the world matrices, so they can only be set after it.
    // The matrix is read once here: a transform moved later needs a new attach().
    const MStatus st = attach(shapePath.node());
    if (!st) return st;
    m_hasWorld = true;
    m_world = shapePath.inclusiveMatrix();
    m_worldInverse = m_world.inverse();
    return MS::kSuccess;
}

void MeshAccess::detach()
{
    m_object = MObject();
    m_data.reset();
    m_shape = MObject();
    m_work.reset();
    m_hasWorld = false;
    m_world.setToIdentity();
    m_worldInverse.setToIdentity();
    m_topology.reset();
}

std::shared_ptr<MeshDataImpl> MeshAccess::data() const
{
    if (m_data) return m_data;
    if (!m_shape.isNull())
    {
        auto current = std::dynamic_pointer_cast<MeshDataImpl>(shapeGeometry(m_shape));
        return current;
    }
    return nullptr;
}

std::shared_ptr<const MeshTopology> MeshAccess::topology() const
{
    const MeshGeometry* g = geometry();
    return g ? meshTopology(*g) : nullptr;
}

const MeshTopology* MeshAccess::currentTopology() const
{
    const MeshGeometry* g = geometry();
    if (!g) return nullptr;
    // Our reference keeps the held topology alive, so a cache that still points at it was
    // neither invalidated nor rebuilt since (a rebuilt one would be a new object).
    if (m_topology && g->topologyCache.get() == m_topology.get() && topologyFits(*m_topology, *g))
        return m_topology.get();
    // The raw pointer returned is kept alive by m_topology, until a later call replaces it or
    // detach() drops it.
    m_topology = meshTopology(*g);
    return m_topology.get();
}

MeshGeometry* MeshAccess::edit()
{
    // Mesh data is changed in place, so whoever shares this MeshDataImpl sees the edit and
    // commit() has nothing to hand back.
    if (m_data) return m_data->geometry.get();
    if (!m_shape.isNull())
    {
        auto current = data();
        if (!current) return nullptr;
        // Keep writing into our copy while the shape still shows it; otherwise start a new one
        // so the node's own (possibly shared) geometry is never changed behind its back.
        if (current != m_work) m_work = std::static_pointer_cast<MeshDataImpl>(current->clone());
        return m_work->geometry.get();
    }
    return nullptr;
}

void MeshAccess::commit()
{
    if (!m_shape.isNull() && m_work) setShapeGeometry(m_shape, m_work);
}

// Multiplying by the matrix itself would tilt normals under uneven scaling. With x scaled by 2,
// the tangent (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes (0.5,1,0) before
// normalising, still perpendicular. Without a transform n comes back as given, not normalised.
MVector MeshAccess::normalToSpace(const MVector& n, MSpace::Space space) const
{
    if (!transforms(space)) return n;
    // Row vectors: n' = n * (M^-1)^T.
    return (n * m_worldInverse.transpose()).normal();
}

MStatus MeshAccess::getPoint(int vertex, MPoint& point, MSpace::Space space) const
{
    const MeshGeometry* g = geometry();
    if (!g || vertex < 0 || vertex >= static_cast<int>(g->points.size())) return MS::kFailure;
    const MFloatPoint& p = g->points[vertex];
    point = toSpace(MPoint(p.x, p.y, p.z), space);
    return MS::kSuccess;
}

MStatus MeshAccess::getPoints(MPointArray& points, MSpace::Space space) const
{
    const MeshGeometry* g = geometry();
    if (!g) return MS::kFailure;
    auto& out = points.hostData();
    out.resize(g->points.size());
    const bool world = transforms(space);
    const MFloatPoint* in = g->points.data();
    MPoint* to = out.data();
    forPointBlocks(out.size(), [&](size_t first, size_t last) {
        if (world)
            for (size_t i = first; i < last; ++i) to[i] = MPoint(in[i].x, in[i].y, in[i].z) * m_world;
        else
            for (size_t i = first; i < last; ++i) to[i] = MPoint(in[i].x, in[i].y, in[i].z);
    });
    return MS::kSuccess;
}

MStatus MeshAccess::setPoint(int vertex, const MPoint& point, MSpace::Space space)
{
    const MeshGeometry* current = geometry();
    // Checked before edit(), so a bad index never costs a copy of the shape's geometry.
    if (!current || vertex < 0 || vertex >= static_cast<int>(current->points.size())) return MS::kFailure;
    MeshGeometry* g = edit();
    if (!g) return MS::kFailure;
    g->points[vertex] = toFloat(fromSpace(point, space));
    // Moving a point leaves the connectivity alone, so only the points revision is renewed and the
    // cached topology stays.
    g->touchPoints();
    commit();
    return MS::kSuccess;
}

MStatus MeshCursor::start(MStatus attached)
{
    index = 0;
    // Cleared first so a failed start cannot leave ready() true with the previous mesh's topology.
    topology.reset();
    if (attached) topology = mesh.topology();
    if (topology) return MS::kSuccess;
    mesh.detach();
    return attached ? MStatus(MS::kFailure) : attached;
}

int MeshCursor::count() const
{
    if (!topology) return 0;
    switch (items)
    {
    case Items::Vertices: return topology->numVertices;
    case Items::Polygons: return topology->numFaces;
    case Items::Edges: return topology->numEdges();
    }
    return 0;
}

MStatus MeshCursor::next()
{
    if (!topology) return MS::kFailure;
    // Stepping at the end still succeeds, but index stops at count(): with 8 items it never passes
    // 8, where isDone() holds.
    if (index < count()) ++index;
    return MS::kSuccess;
}

MStatus MeshCursor::reset()
{
    if (!topology) return MS::kFailure;
    // The mesh may have lost its geometry since start(); topology is then null and status()
    // reports kFailure.
    topology = mesh.topology();
    index = 0;
    return status();
}

MStatus MeshCursor::setIndex(int newIndex, int& prevIndex)
{
    if (!topology || newIndex < 0 || newIndex >= count()) return MS::kFailure;
    prevIndex = index;
    index = newIndex;
    return MS::kSuccess;
}

MVector polygonAreaNormal(const MeshGeometry& g, const MeshTopology& t, int f)
{
    const int b = t.faceOffsets[f], n = t.faceOffsets[f + 1] - b;
    MVector sum;
    if (n < 3) return sum;
    const int nv = static_cast<int>(g.points.size());
    for (int k = 0; k < n; ++k)
    {
        // The modulo closes the polygon by pairing the last corner with the first. For the unit
        // square (0,0), (1,0), (1,1), (0,1) in the xy plane only the side from (1,1) to (0,1) adds
        // to z: 1 * 2 = 2, twice the area.
        const int ia = g.faceConnects[b + k], ib = g.faceConnects[b + (k + 1) % n];
        if (ia < 0 || ib < 0 || ia >= nv || ib >= nv) continue;
        const MFloatPoint& a = g.points[ia];
        const MFloatPoint& c = g.points[ib];
        sum.x += (double(a.y) - c.y) * (double(a.z) + c.z);
        sum.y += (double(a.z) - c.z) * (double(a.x) + c.x);
        sum.z += (double(a.x) - c.x) * (double(a.y) + c.y);
    }
    return sum;
}

MVector vertexNormal(const MeshGeometry& g, const MeshTopology& t, int v, bool angleWeighted)
{
    MVector sum;
    // v must be a vertex of t, as its offsets are read without a range check.
    for (int i = t.vertexFaceOffsets[v]; i < t.vertexFaceOffsets[v + 1]; ++i)
    {
        const int f = t.vertexFaces[i];
        // Maya averages the unit polygon normals: a large polygon weighs no more than a small one.
        MVector fn = polygonAreaNormal(g, t, f).normal();
        if (angleWeighted)
        {
            // Weight the unit face normal by the polygon's angle at each of its corners on v.
            const int b = t.faceOffsets[f], n = t.faceOffsets[f + 1] - b;
            // A polygon is listed once per vertex, so the angles of all its corners on v are
            // summed here. Splitting a flat face does not change its weight: a 90 degree corner
            // cut into two of 45 counts the same.
            double angle = 0;
            for (int k = 0; k < n; ++k)
            {
                if (g.faceConnects[b + k] != v) continue;
                // Adding n keeps the left operand from going negative at k = 0: with n = 4 it
                // gives corner 3.
                const int ip = g.faceConnects[b + (k + n - 1) % n], in = g.faceConnects[b + (k + 1) % n];
                if (ip < 0 || in < 0 || ip >= static_cast<int>(g.points.size()) ||
                    in >= static_cast<int>(g.points.size()))
                    continue;
                const MFloatPoint& p = g.points[v];
                const MFloatPoint& prev = g.points[ip];
                const MFloatPoint& next = g.points[in];
                const MVector e0(prev.x - p.x, prev.y - p.y, prev.z - p.z),
                    e1(next.x - p.x, next.y - p.y, next.z - p.z);
                if (e0.length() > 0 && e1.length() > 0) angle += e0.angle(e1);
            }
            fn = fn * angle;
        }
        sum += fn;
    }
    return sum.normal();
}

const MeshUVSet* findUVSet(const MeshGeometry& g, const char* name)
{
    if (!name)
    {
        // The index can be out of range, as 0 is when there are no sets, and the result is then
        // null.
        if (g.currentUVSet >= 0 && g.currentUVSet < static_cast<int>(g.uvSets.size())) return &g.uvSets[g.currentUVSet];
        return nullptr;
    }
    // With duplicate names the first set wins.
    for (const MeshUVSet& s : g.uvSets)
        if (s.name == name) return &s;
    return nullptr;
}

MeshUVSet* findUVSet(MeshGeometry& g, const char* name)
{
    return const_cast<MeshUVSet*>(findUVSet(static_cast<const MeshGeometry&>(g), name));
}

} // namespace hostimpl
