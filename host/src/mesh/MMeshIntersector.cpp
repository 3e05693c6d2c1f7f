/*
 * Answers closest-point queries on a mesh from data prepared once. create() reads the mesh through
 * MeshAccess and keeps a triangle tree, one normal per vertex and the inverse of the given matrix;
 * getClosestPoint() only reads these. The normals are a snapshot, so create() has to run again
 * after the mesh changes. A hit is written into the caller's MPointOnMesh, with point and normal
 * both in object space.
 */
#include <maya/MMeshIntersector.h>

#include <vector>

#include "mesh/MeshAccess.h"
#include "mesh/TriangleTree.h"

MPointOnMesh::MPointOnMesh() = default;
MPointOnMesh::MPointOnMesh(const MPointOnMesh& other) = default;
MPointOnMesh& MPointOnMesh::operator=(const MPointOnMesh& other) = default;
MFloatPoint& MPointOnMesh::getPoint() { return m_point; }
MFloatVector& MPointOnMesh::getNormal() { return m_normal; }
void MPointOnMesh::getBarycentricCoords(float& u, float& v) const
{
    u = m_u;
    v = m_v;
}
int MPointOnMesh::faceIndex() const { return m_face; }
int MPointOnMesh::triangleIndex() const { return m_triangle; }

struct MMeshIntersector::Impl
{
    std::unique_ptr<hostimpl::TriangleTree> tree;  // object space
    std::vector<MVector> normals;                  // per vertex, object space
    MMatrix inverse;
};

MMeshIntersector::MMeshIntersector() = default;
MMeshIntersector::~MMeshIntersector() = default;

MStatus MMeshIntersector::create(MObject& meshObject, const MMatrix& matrix, const MIntArray* facesOfInterest)
{
    // Dropping the old state first means a create() that returns early leaves isCreated() false
    // instead of answering for the previous mesh.
    m_impl.reset();
    // The stand-in always searches the whole mesh.
    if (facesOfInterest) return MS::kNotImplemented;
    hostimpl::MeshAccess mesh;
    MStatus st = mesh.attach(meshObject);
    if (!st) return st;
    const hostimpl::MeshGeometry* g = mesh.geometry();
    const auto topology = mesh.topology();
    if (!g || !topology) return MS::kFailure;
    // Filled locally and moved into m_impl last, so isCreated() turns true only once tree, normals
    // and inverse are all there.
    auto impl = std::make_unique<Impl>();
    impl->tree = std::make_unique<hostimpl::TriangleTree>(*g, *topology, MMatrix::identity);
    // The vertex normals MFnMesh gives (the average of the unit polygon normals), in one pass.
    impl->normals.assign(topology->numVertices, MVector());
    for (int f = 0; f < topology->numFaces; ++f)
    {
        const MVector n = hostimpl::polygonAreaNormal(*g, *topology, f).normal();
        const int b = topology->faceOffsets[f], e = topology->faceOffsets[f + 1];
        for (int c = b; c < e; ++c)
        {
            const int v = g->faceConnects[c];
            // Such an id would index outside normals.
            if (v < 0 || v >= topology->numVertices) continue;
            bool earlier = false;  // a polygon counts once for a vertex it holds twice
            // With corners 4, 7, 4 the third corner finds the first 4 and adds nothing.
            for (int k = b; k < c && !earlier; ++k) earlier = g->faceConnects[k] == v;
            if (!earlier) impl->normals[v] += n;
        }
    }
    // Only the direction matters, so the sum is normalised without dividing by the polygon count.
    for (MVector& n : impl->normals) n.normalize();
    impl->inverse = matrix.inverse();
    m_impl = std::move(impl);
    return MS::kSuccess;
}

bool MMeshIntersector::isCreated() const { return m_impl != nullptr; }

MStatus MMeshIntersector::getClosestPoint(const MPoint& point, MPointOnMesh& meshPoint, double maxDistance) const
{
    if (!m_impl) return MS::kFailure;
    // The tree is in object space; distances are measured there, which equals world space for
    // the rigid transforms the plug-in uses.
    const MPoint local = point * m_impl->inverse;
    const auto found = m_impl->tree->closestPoint(local, maxDistance);
    if (!found.found) return MS::kFailure;
    const hostimpl::TreeTriangle& tri = m_impl->tree->triangles()[found.triangle];
    // The three weights sum to 1: b0 = 0.2 and b1 = 0.3 leave 0.5 for the third corner.
    const double b2 = 1 - found.b0 - found.b1;
    MVector n = m_impl->normals[tri.v[0]] * found.b0 + m_impl->normals[tri.v[1]] * found.b1 +
                m_impl->normals[tri.v[2]] * b2;
    // Vertex normals can cancel out, for example where opposite-facing polygons share vertices;
    // the triangle's own cross product then supplies the direction.
    if (n.length() == 0)
    {
        const auto& p = m_impl->tree->points();
        n = (p[tri.v[1]] - p[tri.v[0]]) ^ (p[tri.v[2]] - p[tri.v[0]]);
    }
    n.normalize();
    meshPoint.m_point = MFloatPoint(static_cast<float>(found.point.x), static_cast<float>(found.point.y),
                                    static_cast<float>(found.point.z));
    meshPoint.m_normal = MFloatVector(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
    // These weigh tri.v[0] and tri.v[1]; the weight of tri.v[2] is not stored and follows as 1 - u
    // - v.
    meshPoint.m_u = static_cast<float>(found.b0);
    meshPoint.m_v = static_cast<float>(found.b1);
    meshPoint.m_face = tri.face;
    meshPoint.m_triangle = tri.local;
    return MS::kSuccess;
}
