// MFnMesh, MFnMeshData and MItGeometry on mesh data.
#include <gtest/gtest.h>

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MItGeometry.h>
#include <maya/MItMeshVertex.h>
#include <maya/MMeshIntersector.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>

#include <tbb/global_control.h>

#include <cmath>
#include <functional>
#include <vector>

#include "HostTesting.h"
#include "mesh/MeshStats.h"
#include "mesh/Primitives.h"

namespace {

// The shared pointer is taken by value and moved into the object, so a mesh built by the
// primitives can be handed to the API without going through MFnMeshData.
MObject wrap(std::shared_ptr<hostimpl::MeshDataImpl> data) { return MObject(std::move(data)); }

// Writes the list straight into the array's backing vector, replacing it whole, so the array's
// length is that of the braces at the call.
MIntArray ints(std::vector<int> v)
{
    MIntArray a;
    a.hostData() = std::move(v);
    return a;
}

// A 3 x 3 vertex grid of four quads in the XY plane, facing +Z, made through the API.
MObject gridData(MStatus* st = nullptr)
{
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFloatPointArray pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) pts.append(float(i), float(j), 0.0f);
    // Vertex index is j * 3 + i, so the first quad (0, 1, 4, 3) runs counter-clockwise seen from
    // +Z. The mesh is built inside `data`, which is why the result of create is dropped and `data`
    // is returned; a null `st` means the caller does not ask for the status.
    MFnMesh fn;
    fn.create(9, 4, pts, ints({4, 4, 4, 4}), ints({0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7}), data, st);
    return data;
}

} // namespace

class MFnMeshTest : public hosttest::HostTest {};

TEST_F(MFnMeshTest, CreateFillsMeshData)
{
    MStatus st;
    MObject data = gridData(&st);
    ASSERT_TRUE(st);
    EXPECT_TRUE(data.hasFn(MFn::kMeshData));
    MFnMesh fn(data, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.numVertices(), 9);
    EXPECT_EQ(fn.numPolygons(), 4);
    // Three rows and three columns of two edges each give 12, as edges shared by two quads count
    // once, while the 16 face vertices are 4 quads times 4 corners.
    EXPECT_EQ(fn.numEdges(), 12);
    EXPECT_EQ(fn.numFaceVertices(), 16);
    EXPECT_EQ(fn.numNormals(), 9);
    MPointArray pts;
    ASSERT_TRUE(fn.getPoints(pts));
    // Index 5 is j = 1, i = 2, hence (2, 1, 0).
    EXPECT_EQ(pts[5], MPoint(2, 1, 0));
    MIntArray verts;
    ASSERT_TRUE(fn.getPolygonVertices(3, verts));
    EXPECT_EQ(verts.hostData(), (std::vector<int>{4, 5, 8, 7}));
    // Valid polygon ids are 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(fn.getPolygonVertices(4, verts));
    int2 edge;
    ASSERT_TRUE(fn.getEdgeVertices(0, edge));
    EXPECT_EQ(edge[0], 0);
    EXPECT_EQ(edge[1], 1);
    MStringArray sets;
    fn.getUVSetNames(sets);
    ASSERT_EQ(sets.length(), 1u);
    EXPECT_EQ(sets[0], "map1");
    // A mesh made without UVs still has its default set; the set is just empty.
    EXPECT_EQ(fn.numUVs(), 0);

    // The mesh made in the data is what a vertex iterator over the data sees.
    MItMeshVertex it(data);
    int prev;
    // Vertex 4 is the centre of the grid, the one vertex with a neighbour on all four sides: 1, 3,
    // 5 and 7.
    it.setIndex(4, prev);
    MIntArray ring;
    it.getConnectedVertices(ring);
    EXPECT_EQ(ring.length(), 4u);
}

// A function set that has already answered polygon queries must see polygons redefined in its
// mesh afterwards, also when the vertex, polygon and corner counts stay the same.
TEST_F(MFnMeshTest, PolygonVerticesFollowARedefinedMesh)
{
    MObject data = gridData();
    MFnMesh fn(data);
    MIntArray verts;
    // This query has to come before the redefinition: it gives the function set the chance to
    // remember where polygons start, which the later checks then show to be out of date or not.
    ASSERT_TRUE(fn.getPolygonVertices(1, verts));
    EXPECT_EQ(verts.hostData(), (std::vector<int>{1, 2, 5, 4}));

    MFloatPointArray pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) pts.append(float(i), float(j), 0.0f);
    MFnMesh other;
    MStatus st;
    // The counts 3 + 5 + 4 + 4 still add up to 16, so no total reveals the change. Only the start
    // of polygon 1 moves, from corner 4 to corner 3; the old start and count would yield 2, 5, 4,
    // 3 in place of 1, 2, 5, 4, 3.
    other.create(9, 4, pts, ints({3, 5, 4, 4}), ints({0, 1, 3, 1, 2, 5, 4, 3, 3, 4, 7, 6, 4, 5, 8, 7}), data, &st);
    ASSERT_TRUE(st);

    // The order goes forwards, skips polygon 2 and then returns to polygon 1, so an answer may not
    // depend on the polygons being asked for in sequence.
    const struct { int polygon; std::vector<int> expected; } cases[] = {
        {0, {0, 1, 3}}, {1, {1, 2, 5, 4, 3}}, {3, {4, 5, 8, 7}}, {1, {1, 2, 5, 4, 3}}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(fn.getPolygonVertices(c.polygon, verts)) << c.polygon;
        EXPECT_EQ(verts.hostData(), c.expected) << c.polygon;
    }
    EXPECT_FALSE(fn.getPolygonVertices(4, verts));
}

TEST_F(MFnMeshTest, CreateRefusesInconsistentDescriptions)
{
    // Four points serve all the cases; only the one that claims five vertices runs short of them.
    MFloatPointArray pts(4);
    struct Case { const char* what; int nv, np; std::vector<int> counts, connects; };
    const Case cases[] = {
        {"index out of range", 4, 1, {4}, {0, 1, 2, 4}},
        {"negative index", 4, 1, {3}, {0, -1, 2}},
        {"counts and connects disagree", 4, 1, {4}, {0, 1, 2}},
        {"polygon count differs", 4, 2, {4}, {0, 1, 2, 3}},
        {"fewer points than vertices", 5, 1, {4}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        MFnMeshData dataFn;
        // Each case gets data of its own, so the vertex count checked below can only come from
        // that case's create.
        MObject data = dataFn.create();
        MFnMesh fn;
        MStatus st;
        const MObject result = fn.create(c.nv, c.np, pts, ints(c.counts), ints(c.connects), data, &st);
        EXPECT_EQ(st, MS::kInvalidParameter) << c.what;
        EXPECT_TRUE(result.isNull()) << c.what;
        // A refusal must leave the parent data empty, not half filled: the null result alone would
        // not show vertices written before the bad index was met.
        EXPECT_EQ(MFnMesh(data).numVertices(), 0) << c.what;
    }
    // Armed after the loop because every case above needs a working MFnMeshData::create.
    hosttest::failCall("MFnMeshData::create");
    MStatus st;
    MFnMeshData dataFn;
    EXPECT_TRUE(dataFn.create(&st).isNull());
    EXPECT_FALSE(st);
}

TEST_F(MFnMeshTest, NonMeshObjectsAreRefused)
{
    MStatus st;
    MFnMesh fn(MObject(), &st);
    EXPECT_EQ(st, MS::kInvalidParameter);
    // A function set that was refused its object can still be called: counts come back as 0 with a
    // failing status, and getPoints fails too.
    EXPECT_EQ(fn.numVertices(&st), 0);
    EXPECT_FALSE(st);
    MPointArray pts;
    EXPECT_FALSE(fn.getPoints(pts));
}

TEST_F(MFnMeshTest, TrianglesAreFansOfEachPolygon)
{
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    // No coordinates are filled in, so the expected triangles follow from corner order alone and
    // not from the shape of the polygons.
    MFloatPointArray pts(7);
    MFnMesh fn;
    // A triangle, a quad, a pentagon and a two-corner polygon (no triangles).
    ASSERT_TRUE(fn.create(7, 4, pts, ints({3, 4, 5, 2}), ints({0, 1, 2, 2, 1, 3, 4, 0, 2, 4, 5, 6, 5, 6}), data)
                    .hasFn(MFn::kMeshData));
    MIntArray counts, verts;
    ASSERT_TRUE(fn.getTriangles(counts, verts));
    // A polygon of n corners gives n - 2 triangles: 3, 4, 5 and 2 corners give 1, 2, 3 and 0. The
    // two-corner polygon keeps its entry, so counts stay aligned with polygon ids.
    EXPECT_EQ(counts.hostData(), (std::vector<int>{1, 2, 3, 0}));
    // Each fan turns around its polygon's first corner: the pentagon 0, 2, 4, 5, 6 becomes (0, 2,
    // 4), (0, 4, 5) and (0, 5, 6).
    EXPECT_EQ(verts.hostData(), (std::vector<int>{0, 1, 2, 2, 1, 3, 2, 3, 4, 0, 2, 4, 0, 4, 5, 0, 5, 6}));
}

TEST_F(MFnMeshTest, VertexNormalsAverageThePolygons)
{
    MObject cube = wrap(hostimpl::makeCubeMesh(1, 2, 3, 1, 1, 1));
    MFnMesh fn(cube);
    MFloatVectorArray normals;
    ASSERT_TRUE(fn.getVertexNormals(false, normals));
    ASSERT_EQ(normals.length(), 8u);
    MPointArray pts;
    fn.getPoints(pts);
    for (unsigned int v = 0; v < 8; ++v)
    {
        // The box's faces differ in area (1 x 2 x 3) but weigh the same; three right angles too.
        const MVector unit(pts[v].x > 0 ? 1 : -1, pts[v].y > 0 ? 1 : -1, pts[v].z > 0 ? 1 : -1);
        EXPECT_TRUE(MVector(normals[v]).isEquivalent(unit.normal(), 1e-6)) << v;
        MVector angle;
        fn.getVertexNormal(static_cast<int>(v), true, angle);
        EXPECT_TRUE(angle.isEquivalent(unit.normal(), 1e-6)) << v;
    }
    MVector faceNormal;
    // Polygon 4 of the cube primitive is its +X side.
    ASSERT_TRUE(fn.getPolygonNormal(4, faceNormal));
    EXPECT_TRUE(faceNormal.isEquivalent(MVector(1, 0, 0), 1e-9));

    MObject grid = gridData();
    MFnMesh gfn(grid);
    gfn.getVertexNormals(false, normals);
    // Border vertices touch one or two quads and the centre touches four; on a flat mesh all of
    // them must still give +Z.
    for (unsigned int v = 0; v < normals.length(); ++v)
        EXPECT_TRUE(MVector(normals[v]).isEquivalent(MVector(0, 0, 1), 1e-6));
}

// Vertex 0 of a fold: a triangle in z = 0 (area 3, right angle at the vertex, normal +Z) and one in
// x = 0 (area 1, 45 degrees there, normal +X). The plain average, the angle-weighted one and an
// area-weighted one all differ, so each query shows which it gives.
TEST_F(MFnMeshTest, EveryVertexNormalQueryAveragesTheUnitPolygonNormals)
{
    MFnMeshData dataFn;
    MObject fold = dataFn.create();
    MFloatPointArray pts;
    pts.append(0, 0, 0);
    pts.append(3, 0, 0);
    pts.append(0, 2, 0);
    pts.append(0, 1, 1);
    MFnMesh fn;
    fn.create(4, 2, pts, ints({3, 3}), ints({0, 1, 2, 0, 2, 3}), fold);
    // Plain adds the two unit normals, giving about (0.707, 0, 0.707). By angle the weights are 45
    // to 90 degrees, or 1 to 2, giving about (0.447, 0, 0.894). Weighting by area, 1 to 3, would
    // give about (0.316, 0, 0.949), far outside the tolerance of either.
    const MVector plain = MVector(1, 0, 1).normal(), byAngle = MVector(1, 0, 2).normal();

    struct Case
    {
        const char* query;
        // Held as a function so that each query runs in the loop at the end, next to the name
        // printed if it fails.
        std::function<MVector()> normal;
        MVector expect;
    };
    const Case cases[] = {
        {"MFnMesh::getVertexNormal", [&] { MVector n; fn.getVertexNormal(0, false, n); return n; }, plain},
        {"MFnMesh::getVertexNormals", [&] { MFloatVectorArray a; fn.getVertexNormals(false, a); return MVector(a[0]); },
         plain},
        {"MFnMesh::getNormals", [&] { MFloatVectorArray a; fn.getNormals(a); return MVector(a[0]); }, plain},
        {"MItMeshVertex::getNormal", [&] { MVector n; MItMeshVertex it(fold); it.getNormal(n); return n; }, plain},
        {"MItGeometry::normal", [&] { MItGeometry it(fold); return it.normal(); }, plain},
        {"MMeshIntersector (at the vertex)",
         [&] {
             // Both triangles lie where x, y and z are zero or more, so the point closest to (-1,
             // -1, -1) is vertex 0 itself and the normal found there is that vertex's, with no
             // share from the other corners.
             MMeshIntersector isect;
             isect.create(fold);
             MPointOnMesh pom;
             isect.getClosestPoint(MPoint(-1, -1, -1), pom);
             return MVector(pom.getNormal());
         },
         plain},
        {"MFnMesh::getVertexNormal angle-weighted", [&] { MVector n; fn.getVertexNormal(0, true, n); return n; },
         byAngle},
        {"MFnMesh::getVertexNormals angle-weighted",
         [&] { MFloatVectorArray a; fn.getVertexNormals(true, a); return MVector(a[0]); }, byAngle},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.normal().isEquivalent(c.expect, 1e-6)) << c.query << ": " << c.normal();
}

TEST_F(MFnMeshTest, PointsAreReadAndWritten)
{
    MObject grid = gridData();
    MFnMesh fn(grid);
    MFloatPointArray pts;
    fn.getPoints(pts);
    // This changes the local array only; the mesh sees it once setPoints hands the whole array
    // back.
    pts[4].z = 2;
    ASSERT_TRUE(fn.setPoints(pts));
    MPoint p;
    fn.getPoint(4, p);
    EXPECT_EQ(p, MPoint(1, 1, 2));
    ASSERT_TRUE(fn.setPoint(0, MPoint(-1, -1, 0)));
    fn.getPoint(0, p);
    EXPECT_EQ(p, MPoint(-1, -1, 0));
    EXPECT_FALSE(fn.setPoint(9, MPoint()));
    // Eight points for nine vertices are refused, and point 4 read afterwards still has z = 2, so
    // the refused call changed nothing there.
    MFloatPointArray shorter(8);
    EXPECT_EQ(fn.setPoints(shorter), MS::kInvalidParameter);
    fn.getPoint(4, p);
    EXPECT_EQ(p, MPoint(1, 1, 2));
}

TEST_F(MFnMeshTest, ClosestIntersectionCastsBothFacesAndHonoursLimits)
{
    MObject grid = gridData();  // z = 0, facing +Z, x and y in 0..2
    MFnMesh fn(grid);
    struct Case
    {
        // `t` counts lengths of `dir`, not units of distance: from z = 4 along (0, 0, -2) the
        // plane is met at t = 2. With `both` set, a hit behind the source has a negative t, as in
        // -4 for a ray that points away.
        const char* what;
        MFloatPoint source;
        MFloatVector dir;
        float maxParam;
        bool both;
        bool hit;
        float t;
        int face;
    };
    const Case cases[] = {
        {"front face", {1.5f, 0.5f, 4}, {0, 0, -2}, 100, false, true, 2.0f, 1},
        {"back face", {0.5f, 1.5f, -3}, {0, 0, 1}, 100, false, true, 3.0f, 2},
        {"beyond maxParam", {1.5f, 0.5f, 4}, {0, 0, -1}, 3.9f, false, false, 0, -1},
        {"pointing away", {1.5f, 1.5f, 4}, {0, 0, 1}, 100, false, false, 0, -1},
        {"pointing away, both directions", {1.5f, 1.5f, 4}, {0, 0, 1}, 100, true, true, -4.0f, 3},
        {"beside the mesh", {3.5f, 0.5f, 4}, {0, 0, -1}, 100, true, false, 0, -1},
    };
    // The same parameters go to every cast below, so the structure built for the first can serve
    // the rest; the build count after the loop relies on it.
    MMeshIsectAccelParams accel = MFnMesh::autoUniformGridParams();
    for (const Case& c : cases)
    {
        MFloatPoint hit;
        float t = -1, b1 = -1, b2 = -1;
        int face = -1, tri = -1;
        MStatus st;
        const bool found = fn.closestIntersection(c.source, c.dir, nullptr, nullptr, false, MSpace::kWorld, c.maxParam,
                                                  c.both, &accel, hit, &t, &face, &tri, &b1, &b2, 1e-6f, &st);
        // A miss is a valid answer, so the status must be good whether or not something was hit.
        EXPECT_TRUE(st) << c.what;
        ASSERT_EQ(found, c.hit) << c.what;
        if (!found) continue;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
        EXPECT_EQ(face, c.face) << c.what;
        EXPECT_TRUE(hit.isEquivalent(c.source + c.dir * t, 1e-5f)) << c.what;
        // The barycentric coordinates rebuild the hit from the fan triangle's corners.
        MIntArray verts;
        // Triangle `tri` of the fan has corners 0, tri + 1 and tri + 2 of its polygon. b1 weighs
        // the first, b2 the second, and the third gets the remainder 1 - b1 - b2; swapping any two
        // would move the rebuilt point.
        fn.getPolygonVertices(face, verts);
        MPoint c0, c1, c2;
        fn.getPoint(verts[0], c0);
        fn.getPoint(verts[tri + 1], c1);
        fn.getPoint(verts[tri + 2], c2);
        const MVector rebuilt = MVector(c0) * b1 + MVector(c1) * b2 + MVector(c2) * (1 - b1 - b2);
        EXPECT_TRUE(MPoint(rebuilt).isEquivalent(MPoint(hit), 1e-5)) << c.what;
    }
    // One structure served every cast until it was freed.
    EXPECT_EQ(hostimpl::meshStats().acceleratorsBuilt, 1);
    fn.freeCachedIntersectionAccelerator();
    EXPECT_EQ(hostimpl::meshStats().acceleratorFrees, 1);

    // Restricting the candidates to a face the ray does not cross misses.
    MIntArray faces = ints({0});
    // The ray at x = 1.5, y = 0.5 crosses quad 1, while quad 0 ends at x = 1. The same ray hits
    // once the list names face 1, so the miss is due to the list. Outputs that are not wanted are
    // passed as null.
    MFloatPoint hit;
    EXPECT_FALSE(fn.closestIntersection({1.5f, 0.5f, 4}, {0, 0, -1}, &faces, nullptr, false, MSpace::kObject, 100,
                                        false, nullptr, hit, nullptr, nullptr, nullptr, nullptr, nullptr));
    faces = ints({1});
    EXPECT_TRUE(fn.closestIntersection({1.5f, 0.5f, 4}, {0, 0, -1}, &faces, nullptr, false, MSpace::kObject, 100, false,
                                       nullptr, hit, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(MFnMeshTest, UVsOfThePlane)
{
    MObject plane = wrap(hostimpl::makePlaneMesh(1, 1, 2, 2));
    MFnMesh fn(plane);
    MString current;
    ASSERT_TRUE(fn.getCurrentUVSetName(current));
    EXPECT_EQ(current, "map1");
    EXPECT_EQ(fn.numUVs(), 9);
    MFloatArray u, v;
    ASSERT_TRUE(fn.getUVs(u, v));
    // A plane of 2 by 2 quads has 3 by 3 UVs, numbered row by row: id 5 is the last column of the
    // middle row, so u = 1 and v = 0.5.
    EXPECT_FLOAT_EQ(u[5], 1.0f);
    EXPECT_FLOAT_EQ(v[5], 0.5f);
    MIntArray counts, ids;
    ASSERT_TRUE(fn.getAssignedUVs(counts, ids));
    EXPECT_EQ(counts.hostData(), (std::vector<int>{4, 4, 4, 4}));
    // Ids run polygon after polygon, so entry 6 is 4 corners of polygon 0 plus 2: the third corner
    // of polygon 1, which uses UV 5.
    EXPECT_EQ(ids[6], 5);
    float pu, pv;
    ASSERT_TRUE(fn.getPolygonUV(3, 2, pu, pv));  // polygon 3's third corner is vertex 8
    EXPECT_FLOAT_EQ(pu, 1.0f);
    EXPECT_FLOAT_EQ(pv, 1.0f);
    const MString missing("other");
    // The set named "other" does not exist yet at this point, and asking for it must fail instead
    // of falling back to the current set.
    EXPECT_FALSE(fn.getUVs(u, v, &missing));

    // A second set, filled through the API, becomes current.
    const MString name = fn.createUVSetWithName("other");
    EXPECT_EQ(name, "other");
    MFloatArray su(9, 0.5f), sv(9, 0.25f);
    ASSERT_TRUE(fn.setUVs(su, sv, &name));
    MIntArray allIds;
    // All 16 polygon corners point at UV 4, one of the nine equal UVs stored just before.
    allIds.hostData() = std::vector<int>(16, 4);
    ASSERT_TRUE(fn.assignUVs(ints({4, 4, 4, 4}), allIds, &name));
    ASSERT_TRUE(fn.setCurrentUVSetName(name));
    EXPECT_EQ(fn.currentUVSetName(), "other");
    // No set name is passed, so the current set answers; 0.25 is the value written to the second
    // set and shows that the switch took effect.
    fn.getPolygonUV(0, 0, pu, pv);
    EXPECT_FLOAT_EQ(pv, 0.25f);
}

TEST_F(MFnMeshTest, CopyCarriesPointsPolygonsAndUVs)
{
    MObject cube = wrap(hostimpl::makeCubeMesh(1, 1, 1, 1, 1, 1));
    MFnMeshData dataFn;
    MObject target = dataFn.create();
    MFnMesh fn;
    MStatus st;
    fn.copy(cube, target, &st);
    ASSERT_TRUE(st);
    MFnMesh copied(target);
    EXPECT_EQ(copied.numVertices(), 8);
    // There are more UVs than the 8 vertices because the unfolded cube needs several UVs for a
    // vertex on a seam.
    EXPECT_EQ(copied.numUVs(), 14);
    MPoint p;
    // The write goes to the copy and the check reads the source, so any storage the two share must
    // be separated before the point is stored.
    copied.setPoint(0, MPoint(5, 5, 5));
    MFnMesh(cube).getPoint(0, p);
    EXPECT_EQ(p, MPoint(-0.5, -0.5, 0.5));  // the source is not touched
}

TEST_F(MFnMeshTest, GeometryIteratorWritesIntoItsData)
{
    MObject grid = gridData();
    MStatus st;
    MItGeometry it(grid, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(it.count(), 9);
    MPointArray pts;
    ASSERT_TRUE(it.allPositions(pts));
    for (unsigned int i = 0; i < pts.length(); ++i) pts[i].z = i;
    ASSERT_TRUE(it.setAllPositions(pts));
    MPoint p;
    // Vertex 7 is i = 1, j = 2 and was given its own index as z. A function set made anew on the
    // grid sees it, so the iterator wrote into the mesh data and not into a private list.
    MFnMesh(grid).getPoint(7, p);
    EXPECT_EQ(p, MPoint(1, 2, 7));
    int visited = 0;
    for (it.reset(); !it.isDone(); it.next(), ++visited)
    {
        // The position is read before it is raised by 1, so z must still equal the index here;
        // vertex 7 ends at 7 + 1 = 8.
        EXPECT_EQ(it.position().z, it.index());
        it.setPosition(it.position() + MVector(0, 0, 1));
    }
    EXPECT_EQ(visited, 9);
    MFnMesh(grid).getPoint(7, p);
    EXPECT_EQ(p, MPoint(1, 2, 8));
    MPointArray shorter(3);
    EXPECT_FALSE(it.setAllPositions(shorter));
}

// All positions of a mesh large enough to be read and written in several parallel blocks: the
// same points as a one-thread run, and a write into a copy of the geometry leaves the points it
// shared with the original alone.
TEST_F(MFnMeshTest, AllPositionsInParallelBlocksMatchAOneThreadRun)
{
    // 199 by 199 quads have 200 by 200 = 40000 vertices, more than two blocks of 16384, so there
    // is work for at least three.
    const auto original = hostimpl::makePlaneMesh(10.0, 10.0, 199, 199);
    for (auto& p : original->geometry->points.mut()) p.y = 0.25f * std::sin(3.0f * p.x) * std::cos(2.0f * p.z);
    // Copied out as a plain vector before any run, so that later writes cannot reach the values
    // compared against.
    const std::vector<MFloatPoint> before = original->geometry->points;
    ASSERT_GT(before.size(), 2u * 16384u);

    auto run = [&](MPointArray& read) {
        MObject copy = wrap(std::static_pointer_cast<hostimpl::MeshDataImpl>(original->clone()));
        MItGeometry it(copy, nullptr);
        EXPECT_TRUE(it.allPositions(read));
        MPointArray moved = read;
        // The offset grows with the index, so a block written to the wrong place, skipped or
        // written twice would show up in the comparison.
        for (unsigned int i = 0; i < moved.length(); ++i) moved[i] += MVector(0.5 * i, -1.0, 1e-3 * i);
        EXPECT_TRUE(it.setAllPositions(moved));
        MFloatPointArray written;
        EXPECT_TRUE(MFnMesh(copy).getPoints(written));
        return written;
    };
    MPointArray read, readOnOneThread;
    const MFloatPointArray written = run(read);
    MFloatPointArray writtenOnOneThread;
    {
        // The limit lasts as long as this object lives, which is why the second run sits in a
        // scope of its own.
        tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
        writtenOnOneThread = run(readOnOneThread);
    }
    ASSERT_EQ(read.length(), before.size());
    for (unsigned int i = 0; i < read.length(); ++i)
    {
        ASSERT_EQ(read[i], MPoint(before[i].x, before[i].y, before[i].z)) << i;
        ASSERT_EQ(readOnOneThread[i], read[i]) << i;
        // The sum is made in double and narrowed to float once, in the same order as the write
        // under test, which allows exact comparison instead of a tolerance.
        const MPoint expected = read[i] + MVector(0.5 * i, -1.0, 1e-3 * i);
        ASSERT_EQ(written[i], MFloatPoint(float(expected.x), float(expected.y), float(expected.z))) << i;
        ASSERT_EQ(writtenOnOneThread[i], written[i]) << i;
    }
    EXPECT_EQ(original->geometry->points.get(), before);
}

// What reverse subdivision and the spring builder rely on, through the API: one quad
// (0, 1, 2, 3), counter-clockwise, once subdivided: edge points 4 (0-1), 5 (1-2), 6 (2-3),
// 7 (3-0), face point 8; fine quad k = (corner k, edge point after it, 8, edge point before it).
TEST_F(MFnMeshTest, FacePointRingsWindTheCoarseQuadWhenReversed)
{
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    // Points 0 to 3 are the coarse corners, 4 to 7 the edge midpoints in the same turn, and 8 the
    // centre.
    MFloatPointArray pts;
    for (const auto& p :
         {std::pair<float, float>{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 1}})
        pts.append(p.first, p.second, 0.0f);
    MFnMesh fn;
    ASSERT_TRUE(fn.create(9, 4, pts, ints({4, 4, 4, 4}), ints({0, 4, 8, 7, 1, 5, 8, 4, 2, 6, 8, 5, 3, 7, 8, 6}), data)
                    .hasFn(MFn::kMeshData));
    MItMeshVertex it(data);
    int prev;
    it.setIndex(8, prev);
    MIntArray faces, ring;
    it.getConnectedFaces(faces);
    it.getConnectedVertices(ring);
    // Against the winding, starting at the lowest face; neighbour k precedes the vertex in face k.
    EXPECT_EQ(faces.hostData(), (std::vector<int>{0, 3, 2, 1}));
    // In faces 0, 3, 2 and 1 the vertices just before 8 are 4, 7, 6 and 5, so the ring and the
    // face list run in step.
    EXPECT_EQ(ring.hostData(), (std::vector<int>{4, 7, 6, 5}));
    // Reversed, the faces visit the coarse corners 1, 2, 3, 0: the quad's own winding.
    std::vector<int> corners;
    for (int k = 3; k >= 0; --k) corners.push_back(faces[k]);  // fine quad k holds coarse corner k
    EXPECT_EQ(corners, (std::vector<int>{1, 2, 3, 0}));
    // Opposite neighbours of the 4-valent face point: 0/2 and 1/3.
    EXPECT_EQ(std::make_pair(ring[0], ring[2]), std::make_pair(4, 6));
    // With four neighbours, entries two apart lie on one line through the centre: 4 and 6 at x =
    // 1, 7 and 5 at y = 1.
    EXPECT_EQ(std::make_pair(ring[1], ring[3]), std::make_pair(7, 5));
}
