// Mesh iterators and the closest-point intersector on mesh data.
#include <gtest/gtest.h>

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MMeshIntersector.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <vector>

#include "HostTesting.h"
#include "mesh/MeshTopology.h"
#include "mesh/Primitives.h"

namespace {

// Wraps shared mesh data as an MObject. Tests that keep their own pointer to the data can look at
// the geometry behind the API.
MObject wrap(std::shared_ptr<hostimpl::MeshDataImpl> data) { return MObject(std::move(data)); }

// Gives the ids as a vector, so whole lists compare at once and order counts.
std::vector<int> vec(const MIntArray& a) { return a.hostData(); }

// A pentagon (fan of 3 triangles) beside a triangle, and an unused vertex 6.
std::shared_ptr<hostimpl::MeshDataImpl> pentagonMesh()
{
    // Fills the geometry directly instead of through MFnMesh, which leaves the mesh without any UV
    // set.
    auto data = std::make_shared<hostimpl::MeshDataImpl>();
    auto& g = *data->geometry;
    g.points = {{0, 0, 0}, {2, 0, 0}, {3, 0, -2}, {1, 0, -3}, {-1, 0, -2}, {1, 0, 2}, {9, 9, 9}};
    g.faceCounts = {5, 3};
    // The counts 5 and 3 split this flat list. The shared edge runs 0 to 1 in the pentagon and 1
    // to 0 in the triangle, so both wind the same way.
    g.faceConnects = {0, 1, 2, 3, 4, 1, 0, 5};
    return data;
}

} // namespace

// The tests place an iterator or an intersector on small meshes and compare what it reports with
// hand-worked ids and positions, or with the geometry underneath. Iterators are walked with isDone
// and next or moved with setIndex, and each query answers for the current element. An intersector
// must be created on a mesh before it can answer. Several tests keep the mesh data pointer, so
// they can see that writes arrive or can alter the geometry between queries.
class MeshIteratorTest : public hosttest::HostTest {};

TEST_F(MeshIteratorTest, VertexIteratorGivesTheRotationalRings)
{
    MObject plane = wrap(hostimpl::makePlaneMesh(2, 2, 2, 2));
    MStatus st;
    MItMeshVertex it(plane, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(it.count(), 9);
    // The iterator's answers are checked against the topology computed from the same geometry.
    const auto topo = hostimpl::meshTopology(*std::static_pointer_cast<hostimpl::MeshDataImpl>(plane.impl())->geometry);
    int visited = 0;
    for (; !it.isDone(); it.next(), ++visited)
    {
        const int v = it.index();
        MIntArray ring, faces, edges;
        ASSERT_TRUE(it.getConnectedVertices(ring));
        ASSERT_TRUE(it.getConnectedFaces(faces));
        ASSERT_TRUE(it.getConnectedEdges(edges));
        // The rings lie end to end in one array; vertex v owns the range from ringOffsets[v] up to
        // ringOffsets[v + 1].
        EXPECT_EQ(vec(ring), std::vector<int>(topo->ringVertices.begin() + topo->ringOffsets[v],
                                              topo->ringVertices.begin() + topo->ringOffsets[v + 1]));
        EXPECT_EQ(edges.length(), ring.length());
        int ne = 0, nf = 0;
        it.numConnectedEdges(ne);
        it.numConnectedFaces(nf);
        EXPECT_EQ(ne, static_cast<int>(ring.length()));
        EXPECT_EQ(nf, static_cast<int>(faces.length()));
        // In a 3 x 3 grid only the centre, vertex 4, has faces all around it.
        EXPECT_EQ(it.onBoundary(), v != 4);
    }
    EXPECT_EQ(visited, 9);

    int prev = -1;
    ASSERT_TRUE(it.setIndex(4, prev));
    MIntArray ring, faces;
    it.getConnectedVertices(ring);
    it.getConnectedFaces(faces);
    // Fixed ids, so the order is pinned apart from the topology code. Neighbour k comes just
    // before vertex 4 in face k: 1 in (0, 1, 4, 3), then 3, 7 and 5.
    EXPECT_EQ(vec(ring), (std::vector<int>{1, 3, 7, 5}));
    EXPECT_EQ(vec(faces), (std::vector<int>{0, 2, 3, 1}));
    ASSERT_TRUE(it.setIndex(0, prev));
    // setIndex hands back the index held before the move.
    EXPECT_EQ(prev, 4);
    it.getConnectedVertices(ring);
    it.getConnectedFaces(faces);
    // The ring is open at a border, so a corner has two neighbours but only one face.
    EXPECT_EQ(ring.length(), 2u);
    EXPECT_EQ(faces.length(), 1u);
    // The refused move leaves the iterator at vertex 0.
    EXPECT_FALSE(it.setIndex(9, prev));
    EXPECT_EQ(it.index(), 0);
}

TEST_F(MeshIteratorTest, IsolatedVertexAndNonMeshObjects)
{
    MObject mesh = wrap(pentagonMesh());
    MItMeshVertex it(mesh);
    int prev;
    ASSERT_TRUE(it.setIndex(6, prev));
    // Filled beforehand, so the zero lengths below prove that the calls clear old contents. Having
    // no neighbours counts as success.
    MIntArray ring(3, 1), faces(3, 1);
    EXPECT_TRUE(it.getConnectedVertices(ring));
    EXPECT_TRUE(it.getConnectedFaces(faces));
    EXPECT_EQ(ring.length(), 0u);
    EXPECT_EQ(faces.length(), 0u);
    EXPECT_FALSE(it.onBoundary());
    // Starts as non-zero for the same reason: a vertex without faces must get the zero vector.
    MVector n(1, 1, 1);
    EXPECT_TRUE(it.getNormal(n));
    EXPECT_EQ(n, MVector::zero);

    MObject nothing;
    MStatus st;
    MItMeshVertex bad(nothing, &st);
    EXPECT_EQ(st, MS::kInvalidParameter);
    // An iterator on a null object is done from the start, so a normal loop over it does not run.
    EXPECT_TRUE(bad.isDone());
    EXPECT_FALSE(bad.getConnectedVertices(ring));
    MItMeshPolygon badPoly(nothing, &st);
    EXPECT_EQ(st, MS::kInvalidParameter);
}

TEST_F(MeshIteratorTest, PositionsAndNormals)
{
    auto data = hostimpl::makeCubeMesh(2, 2, 2, 1, 1, 1);
    MObject cube = wrap(data);
    MItMeshVertex it(cube);
    MVector n;
    ASSERT_TRUE(it.getNormal(n));  // corner (-1, -1, 1): the three faces' normals averaged
    EXPECT_TRUE(n.isEquivalent(MVector(-1, -1, 1).normal(), 1e-6));
    EXPECT_EQ(it.position(), MPoint(-1, -1, 1));
    // Taken before the write, because setPosition must raise the revision along with the point.
    const auto revision = data->geometry->pointsRevision;
    ASSERT_TRUE(it.setPosition(MPoint(-1, -1, 3)));
    EXPECT_EQ(data->geometry->points[0], MFloatPoint(-1, -1, 3));
    EXPECT_GT(data->geometry->pointsRevision, revision);
    // 3 - 2 brings z back to 1, the starting position.
    ASSERT_TRUE(it.translateBy(MVector(0, 0, -2)));
    EXPECT_EQ(it.position(MSpace::kWorld), MPoint(-1, -1, 1));  // data has no world transform
}

TEST_F(MeshIteratorTest, PolygonIteratorFansAndUVs)
{
    MObject mesh = wrap(pentagonMesh());
    MItMeshPolygon it(mesh);
    EXPECT_EQ(it.count(), 2u);
    EXPECT_EQ(it.polygonVertexCount(), 5u);
    int tris = 0;
    ASSERT_TRUE(it.numTriangles(tris));
    EXPECT_EQ(tris, 3);
    MPointArray pts;
    MIntArray verts;
    ASSERT_TRUE(it.getTriangles(pts, verts));
    EXPECT_EQ(vec(verts), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    // Points run parallel to the vertex list: entry 4 is the second corner of the second triangle,
    // vertex 2.
    EXPECT_EQ(pts[4], MPoint(3, 0, -2));
    MVector n;
    it.getNormal(n);
    EXPECT_TRUE(n.isEquivalent(MVector(0, 1, 0), 1e-9));
    EXPECT_FALSE(it.hasUVs());  // no UV set at all
    MFloatArray u, v;
    EXPECT_FALSE(it.getUVs(u, v));

    int prev;
    ASSERT_TRUE(it.setIndex(1, prev));
    MIntArray edges;
    it.getEdges(edges);
    EXPECT_EQ(edges[0], 0);  // side 1-0 is edge 0 (0-1) of the pentagon
    EXPECT_FALSE(it.setIndex(2, prev));
    EXPECT_EQ(it.index(), 1u);  // a refused index leaves the iterator where it was

    MObject plane = wrap(hostimpl::makePlaneMesh(1, 1, 2, 1));
    MItMeshPolygon p(plane);
    ASSERT_TRUE(p.hasUVs());
    ASSERT_TRUE(p.getUVs(u, v));
    // Polygon 0 is the left half of the plane: u runs from 0 to 0.5 and v over the full 0 to 1.
    EXPECT_EQ(u.hostData(), (std::vector<float>{0, 0.5f, 0.5f, 0}));
    EXPECT_EQ(v.hostData(), (std::vector<float>{0, 0, 1, 1}));
    MString missing("nope");
    EXPECT_FALSE(p.getUVs(u, v, &missing));
    float2 uv = {0.25f, 0.5f};
    MPoint at;
    // (0.25, 0.5) is the middle of that half, which spans x from -0.5 to 0, hence x = -0.25.
    ASSERT_TRUE(p.getPointAtUV(at, uv));
    EXPECT_TRUE(at.isEquivalent(MPoint(-0.25, 0, 0), 1e-6));
    // This UV lies in polygon 1. The search covers only the current polygon, so it fails.
    float2 outside = {0.75f, 0.5f};
    EXPECT_FALSE(p.getPointAtUV(at, outside));
}

// One quad (UVs (0,0) (1,0) (1,1) (0,1) on corners 0..3) with corner 2 raised: the UV is found in
// either fan triangle and mapped through that triangle's barycentric weights.
TEST_F(MeshIteratorTest, PointAtUVMapsThroughTheFanTriangleHoldingTheUV)
{
    auto data = hostimpl::makePlaneMesh(1, 1, 1, 1);
    // Raising one corner bends the quad, so the height found shows which triangle and weights were
    // used.
    data->geometry->points[3].y = 1.0f;  // the quad's corner 2, vertex (i 1, j 1): x 0.5, z -0.5
    MObject plane = wrap(data);
    MItMeshPolygon p(plane);
    // For (0.8, 0.2) the corner weights are 0.2, 0.6 and 0.2. Only corner 2 is raised, so y is
    // 0.2, while x = 0.8 - 0.5 and z = 0.5 - 0.2.
    struct Case
    {
        float u, v;
        bool found;
        MPoint expected;
    } cases[] = {
        {0.8f, 0.2f, true, MPoint(0.3, 0.2, 0.3)},   // first triangle (0, 1, 2): weight of corner 2 is v
        {0.2f, 0.8f, true, MPoint(-0.3, 0.2, -0.3)},  // second triangle (0, 2, 3): weight of corner 2 is u
        {0.5f, 0.5f, true, MPoint(0.0, 0.5, 0.0)},   // on the shared diagonal
        {1.0f, 1.0f, true, MPoint(0.5, 1.0, -0.5)},  // a corner
        {1.2f, 0.5f, false, MPoint()},
        {-0.01f, 0.5f, false, MPoint()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.u) + " " + std::to_string(c.v));
        float2 uv = {c.u, c.v};
        MPoint at(9, 9, 9);
        EXPECT_EQ(static_cast<bool>(p.getPointAtUV(at, uv)), c.found);
        if (c.found) EXPECT_TRUE(at.isEquivalent(c.expected, 1e-6)) << at.x << " " << at.y << " " << at.z;
    }
    // Within the tolerance a UV just outside still counts.
    float2 near = {1.0005f, 0.5f};
    MPoint at;
    // The UV is 0.0005 outside: too far for the default tolerance, well within 0.01.
    EXPECT_FALSE(p.getPointAtUV(at, near));
    EXPECT_TRUE(p.getPointAtUV(at, near, MSpace::kObject, nullptr, 0.01f));
    // A set the mesh lacks, and corners without UVs, give no point.
    MString missing("nope");
    float2 inside = {0.5f, 0.5f};
    EXPECT_FALSE(p.getPointAtUV(at, inside, MSpace::kObject, &missing));
    // An id of -1 marks a corner without a UV. (0.5, 0.5) lies on the diagonal and so also in
    // triangle (0, 2, 3), which does not use corner 1; one such corner still rules out the whole
    // polygon.
    data->geometry->uvSets[0].uvIds[1] = -1;
    EXPECT_FALSE(p.getPointAtUV(at, inside));
}

TEST_F(MeshIteratorTest, VertexUVsFollowTheConnectedFaces)
{
    MObject cube = wrap(hostimpl::makeCubeMesh(1, 1, 1, 1, 1, 1));
    MItMeshVertex it(cube);
    int prev;
    it.setIndex(1, prev);  // on the front, bottom and right faces; the bottom's UV is across the seam
    MFloatArray u, v;
    MIntArray faces, connected;
    ASSERT_TRUE(it.getUVs(u, v, faces));
    it.getConnectedFaces(connected);
    // UVs come one per connected face and in the same order as getConnectedFaces.
    EXPECT_EQ(vec(faces), vec(connected));
    ASSERT_EQ(u.length(), 3u);
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(u[i], 0.625f);
        // Face 3 is the bottom, which meets this vertex at the far end of the v range; the other
        // two meet it at 0.
        EXPECT_FLOAT_EQ(v[i], faces[i] == 3 ? 1.0f : 0.0f);
    }
    float2 first;
    ASSERT_TRUE(it.getUV(first));
    // The single-UV query returns the first entry of the list.
    EXPECT_FLOAT_EQ(first[0], u[0]);
}

TEST_F(MeshIteratorTest, EdgeIterator)
{
    MObject plane = wrap(hostimpl::makePlaneMesh(2, 2, 2, 2));
    MItMeshEdge it(plane);
    EXPECT_EQ(it.count(), 12);
    int boundary = 0;
    for (; !it.isDone(); it.next()) boundary += it.onBoundary() ? 1 : 0;
    // Two edges on each of the four sides; the other four meet at the centre.
    EXPECT_EQ(boundary, 8);
    // The counting loop ran to the end, so the iterator must go back to edge 0 before it is read.
    it.reset();
    EXPECT_EQ(it.vertexId(0), 0);
    EXPECT_EQ(it.vertexId(1), 1);
    EXPECT_EQ(it.index(1), 1);
    EXPECT_EQ(it.point(1), MPoint(0, 0, 1));
    MIntArray faces;
    // The return value is the number of faces, and a border edge has one.
    EXPECT_EQ(it.getConnectedFaces(faces), 1);
}

TEST_F(MeshIteratorTest, IntersectorFindsClosestPointAndNormal)
{
    MObject plane = wrap(hostimpl::makePlaneMesh(2, 2, 2, 2));
    MMeshIntersector isect;
    EXPECT_FALSE(isect.isCreated());
    MPoint q(0.4, 3, -0.7);
    MPointOnMesh pom;
    // Asking before create fails.
    EXPECT_FALSE(isect.getClosestPoint(q, pom));
    ASSERT_TRUE(isect.create(plane));
    ASSERT_TRUE(isect.isCreated());

    struct Case { MPoint query; MFloatPoint expect; int face; };
    const Case cases[] = {
        {{0.4, 3, -0.7}, {0.4f, 0, -0.7f}, 3},
        {{-0.5, -2, 0.5}, {-0.5f, 0, 0.5f}, 0},
        {{5, 1, 0.5}, {1, 0, 0.5f}, 1},  // off the edge: clamped to the border
    };
    for (const Case& c : cases)
    {
        MPoint query = c.query;
        ASSERT_TRUE(isect.getClosestPoint(query, pom));
        EXPECT_TRUE(MPoint(pom.getPoint()).isEquivalent(MPoint(c.expect), 1e-6)) << c.query;
        // The normal belongs to the surface, so it stays +Y even for the query below the plane.
        EXPECT_TRUE(MVector(pom.getNormal()).isEquivalent(MVector(0, 1, 0), 1e-6));
        EXPECT_EQ(pom.faceIndex(), c.face) << c.query;
        // The barycentric coordinates rebuild the point from the fan triangle's corners.
        float u, v;
        pom.getBarycentricCoords(u, v);
        const auto& g = *std::static_pointer_cast<hostimpl::MeshDataImpl>(plane.impl())->geometry;
        // Each face here has four corners, so face f starts at 4 * f in the flat list. Its
        // triangle t uses corners 0, t + 1 and t + 2.
        const int b = 4 * pom.faceIndex(), k = pom.triangleIndex() + 1;
        const MPoint c0(g.points[g.faceConnects[b]]), c1(g.points[g.faceConnects[b + k]]),
            c2(g.points[g.faceConnects[b + k + 1]]);
        const MPoint rebuilt = MPoint(MVector(c0) * u + MVector(c1) * v + MVector(c2) * (1 - u - v));
        EXPECT_TRUE(rebuilt.isEquivalent(MPoint(pom.getPoint()), 1e-5));
    }
    MPoint far(0, 10, 0);
    // The point is 10 above the plane, so a limit of 1 finds nothing and 10.5 is just enough.
    EXPECT_FALSE(isect.getClosestPoint(far, pom, 1.0));
    EXPECT_TRUE(isect.getClosestPoint(far, pom, 10.5));
}

TEST_F(MeshIteratorTest, IntersectorTakesQueriesThroughTheMatrix)
{
    MObject cube = wrap(hostimpl::makeCubeMesh(2, 2, 2, 2, 2, 2));
    MMatrix m;
    // Row 3 holds the translation, since points are multiplied as row vectors.
    m[3][0] = 10;  // the mesh sits at x = 10 in world space
    MMeshIntersector isect;
    ASSERT_TRUE(isect.create(cube, m));
    MPoint q(10, 0, 5);
    MPointOnMesh pom;
    ASSERT_TRUE(isect.getClosestPoint(q, pom));
    // The world query (10, 0, 5) becomes (0, 0, 5) in object space, where the nearest face is z =
    // 1. The answer is not carried back to world space.
    EXPECT_TRUE(MPoint(pom.getPoint()).isEquivalent(MPoint(0, 0, 1), 1e-6));  // object space
    EXPECT_TRUE(MVector(pom.getNormal()).isEquivalent(MVector(0, 0, 1), 1e-6));
}

TEST_F(MeshIteratorTest, RingQueriesCanBeMadeToFailForOneVertex)
{
    // The second argument limits the failure to vertex 2. At that vertex the neighbour query still
    // works, and the walk goes on past it.
    hosttest::failCall("MItMeshVertex::getConnectedFaces", "2");
    MObject plane = wrap(hostimpl::makePlaneMesh(1, 1, 1, 1));
    MItMeshVertex it(plane);
    MIntArray list;
    for (; !it.isDone(); it.next())
    {
        EXPECT_TRUE(it.getConnectedVertices(list));
        EXPECT_EQ(static_cast<bool>(it.getConnectedFaces(list)), it.index() != 2);
    }
}

TEST_F(MeshIteratorTest, IteratorConstructionCanBeMadeToFail)
{
    MObject plane = wrap(hostimpl::makePlaneMesh(1, 1, 1, 1));
    hosttest::failCall("MItMeshPolygon::MItMeshPolygon");
    hosttest::failCall("MItMeshVertex::MItMeshVertex");
    MStatus st;
    // The plane is a valid mesh, so the failing status comes only from the failures set up above.
    MItMeshPolygon polygons(plane, &st);
    EXPECT_FALSE(st);
    // A failed construction leaves the iterator done, so a loop that skips the status check visits
    // nothing.
    EXPECT_TRUE(polygons.isDone());
    MItMeshVertex vertices(plane, &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(vertices.isDone());
}
