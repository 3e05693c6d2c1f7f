// Derived mesh topology: ring order contract, edges, boundaries, and the primitives' layout.
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "HostTesting.h"
#include "mesh/MeshTopology.h"
#include "mesh/Primitives.h"
#include "PreviousMeshTopologyBuilder.h"

using hostimpl::MeshGeometry;
using hostimpl::MeshTopology;

namespace {

std::vector<int> ring(const MeshTopology& t, int v)
{
    return {t.ringVertices.begin() + t.ringOffsets[v], t.ringVertices.begin() + t.ringOffsets[v + 1]};
}
std::vector<int> faces(const MeshTopology& t, int v)
{
    return {t.vertexFaces.begin() + t.vertexFaceOffsets[v], t.vertexFaces.begin() + t.vertexFaceOffsets[v + 1]};
}
std::vector<int> polygon(const MeshGeometry& g, const MeshTopology& t, int f)
{
    return {g.faceConnects.begin() + t.faceOffsets[f], g.faceConnects.begin() + t.faceOffsets[f + 1]};
}
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// a equals b up to a cyclic rotation.
bool sameCycle(const std::vector<int>& a, const std::vector<int>& b)
{
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    for (size_t s = 0; s < b.size(); ++s)
    {
        bool ok = true;
        for (size_t i = 0; i < a.size() && ok; ++i) ok = a[i] == b[(s + i) % b.size()];
        if (ok) return true;
    }
    return false;
}

// One Catmull-Clark step, topology only: vertex points keep their ids, then one edge point per
// coarse edge, then one face point per coarse polygon. Fine quad k of polygon f is
// (corner k, edge point of side k, face point, edge point of side k-1): the polygon's winding.
MeshGeometry subdivide(const MeshGeometry& g)
{
    const auto t = hostimpl::buildMeshTopology(g);
    const int nv = t->numVertices, ne = t->numEdges();
    MeshGeometry fine;
    fine.points.resize(nv + ne + t->numFaces);
    for (int f = 0; f < t->numFaces; ++f)
    {
        const int b = t->faceOffsets[f], n = t->faceOffsets[f + 1] - b;
        for (int k = 0; k < n; ++k)
        {
            fine.faceCounts.push_back(4);
            fine.faceConnects.insert(fine.faceConnects.end(),
                                     {g.faceConnects[b + k], nv + t->faceVertexEdge[b + k], nv + ne + f,
                                      nv + t->faceVertexEdge[b + (k + n - 1) % n]});
        }
    }
    return fine;
}

// Every ring lists faces and neighbours consistently: face k holds the vertex, neighbour k and
// neighbour k+1 (wrapping around for interior vertices), with neighbour k preceding the vertex.
void expectConsistentRings(const MeshGeometry& g)
{
    const auto t = hostimpl::buildMeshTopology(g);
    for (int v = 0; v < t->numVertices; ++v)
    {
        const auto r = ring(*t, v);
        const auto f = faces(*t, v);
        if (f.empty()) continue;
        const bool border = t->vertexOnBoundary[v] != 0;
        ASSERT_EQ(r.size(), f.size() + (border ? 1 : 0)) << "vertex " << v;
        for (size_t k = 0; k < f.size(); ++k)
        {
            const auto p = polygon(g, *t, f[k]);
            const int n = static_cast<int>(p.size());
            const int at = static_cast<int>(std::find(p.begin(), p.end(), v) - p.begin());
            EXPECT_EQ(p[(at + n - 1) % n], r[k]) << "vertex " << v << " face " << k;
            EXPECT_EQ(p[(at + 1) % n], r[(k + 1) % r.size()]) << "vertex " << v << " face " << k;
        }
        if (border) EXPECT_TRUE(t->edgeOnBoundary(t->ringEdges[t->ringOffsets[v]])) << "vertex " << v;
    }
}

MeshGeometry polygons(int numPoints, std::vector<int> counts, std::vector<int> connects)
{
    MeshGeometry g;
    g.points.resize(static_cast<size_t>(numPoints));
    g.faceCounts = std::move(counts);
    g.faceConnects = std::move(connects);
    return g;
}

// The same mesh with its vertices renumbered, its faces shuffled and each polygon starting at
// another corner (same winding).
MeshGeometry scrambled(const MeshGeometry& g, unsigned seed)
{
    std::mt19937 rng(seed);
    const int nv = static_cast<int>(g.points.size());
    std::vector<int> order(static_cast<size_t>(nv));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::vector<int>> faces;
    size_t off = 0;
    for (int n : g.faceCounts)
    {
        std::vector<int> f(g.faceConnects.begin() + off, g.faceConnects.begin() + off + n);
        off += n;
        for (int& v : f) v = order[v];
        std::rotate(f.begin(), f.begin() + rng() % f.size(), f.end());
        faces.push_back(f);
    }
    std::shuffle(faces.begin(), faces.end(), rng);
    MeshGeometry out;
    out.points.resize(g.points.size());
    std::vector<int> counts, connects;
    for (const auto& f : faces)
    {
        counts.push_back(static_cast<int>(f.size()));
        connects.insert(connects.end(), f.begin(), f.end());
    }
    out.faceCounts = counts;
    out.faceConnects = connects;
    return out;
}

// Polygons of 0 to 6 corners over a few vertices, some ids out of range: repeated corners,
// fins, flipped neighbours and every other kind of broken fan.
MeshGeometry soup(unsigned seed)
{
    std::mt19937 rng(seed);
    const int nv = 3 + static_cast<int>(rng() % 12);
    std::vector<int> counts, connects;
    const int nf = static_cast<int>(rng() % 30);
    for (int f = 0; f < nf; ++f)
    {
        const int n = static_cast<int>(rng() % 7);
        counts.push_back(rng() % 20 == 0 ? -n : n);
        for (int k = 0; k < n; ++k) connects.push_back(static_cast<int>(rng() % (nv + 2)) - (rng() % 25 == 0 ? 3 : 0));
    }
    connects.resize(connects.size() + rng() % 3, 1);  // connects past the counts
    if (!counts.empty() && rng() % 2) counts.back() += 3;  // a count past the connects
    return polygons(nv, counts, connects);
}

// A vertex with `sides` triangles around it, closed or with one gap.
MeshGeometry fan(int sides, bool closed)
{
    std::vector<int> counts, connects;
    for (int k = 0; k < sides - (closed ? 0 : 1); ++k)
    {
        counts.push_back(3);
        connects.insert(connects.end(), {0, 1 + k, 1 + (k + 1) % sides});
    }
    return polygons(sides + 1, counts, connects);
}

void expectSameTopology(const MeshTopology& a, const MeshTopology& b, const std::string& name)
{
    EXPECT_EQ(a.numVertices, b.numVertices) << name;
    EXPECT_EQ(a.numFaces, b.numFaces) << name;
    EXPECT_EQ(a.numFaceVertices, b.numFaceVertices) << name;
    EXPECT_EQ(a.numTriangles, b.numTriangles) << name;
    EXPECT_EQ(a.faceOffsets, b.faceOffsets) << name;
    EXPECT_EQ(a.faceTriangleOffsets, b.faceTriangleOffsets) << name;
    EXPECT_EQ(a.faceVertexEdge, b.faceVertexEdge) << name;
    EXPECT_EQ(a.edgeVertices, b.edgeVertices) << name;
    EXPECT_EQ(a.edgeFaceOffsets, b.edgeFaceOffsets) << name;
    EXPECT_EQ(a.edgeFaces, b.edgeFaces) << name;
    EXPECT_EQ(a.ringOffsets, b.ringOffsets) << name;
    EXPECT_EQ(a.ringVertices, b.ringVertices) << name;
    EXPECT_EQ(a.ringEdges, b.ringEdges) << name;
    EXPECT_EQ(a.vertexFaceOffsets, b.vertexFaceOffsets) << name;
    EXPECT_EQ(a.vertexFaces, b.vertexFaces) << name;
    EXPECT_EQ(a.vertexOnBoundary, b.vertexOnBoundary) << name;
}

} // namespace

class MeshTopologyTest : public hosttest::HostTest {};

TEST_F(MeshTopologyTest, GridRingsHoldNeighboursAndFacesInRotationalOrder)
{
    // 3 x 3 vertices, faces 0 1 / 2 3 seen from +Y: vertex 4 is the centre.
    const auto plane = hostimpl::makePlaneMesh(2, 2, 2, 2);
    const auto t = hostimpl::meshTopology(*plane->geometry);
    EXPECT_EQ(t->numEdges(), 12);
    // Interior vertices start at their lowest face and run against the faces' winding; border
    // vertices start at a border edge.
    struct Case { int vertex; std::vector<int> ring, faces; bool boundary; };
    const Case cases[] = {
        {4, {1, 3, 7, 5}, {0, 2, 3, 1}, false},
        {0, {3, 1}, {0}, true},
        {2, {1, 5}, {1}, true},
        {1, {0, 4, 2}, {0, 1}, true},
        {8, {5, 7}, {3}, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ring(*t, c.vertex), c.ring) << c.vertex;
        EXPECT_EQ(faces(*t, c.vertex), c.faces) << c.vertex;
        EXPECT_EQ(t->vertexOnBoundary[c.vertex] != 0, c.boundary) << c.vertex;
    }
    // Opposite neighbours of the 4-valent centre are 0/2 and 1/3.
    const auto r = ring(*t, 4);
    EXPECT_TRUE((r[0] == 1 && r[2] == 7) || (r[0] == 7 && r[2] == 1) || (r[0] == 3 && r[2] == 5) ||
                (r[0] == 5 && r[2] == 3));
    expectConsistentRings(*plane->geometry);
}

TEST_F(MeshTopologyTest, IsolatedVertexHasEmptyRings)
{
    MeshGeometry g;
    g.points.resize(4);
    g.faceCounts = {3};
    g.faceConnects = {0, 1, 2};
    const auto t = hostimpl::buildMeshTopology(g);
    EXPECT_TRUE(ring(*t, 3).empty());
    EXPECT_TRUE(faces(*t, 3).empty());
    EXPECT_FALSE(t->vertexOnBoundary[3]);
    EXPECT_EQ(ring(*t, 0).size(), 2u);
}

TEST_F(MeshTopologyTest, ReversedFacePointFacesWindTheCoarsePolygon)
{
    // A closed cube, an open grid and a mesh mixing a triangle and a pentagon.
    MeshGeometry mixed;
    mixed.points.resize(6);
    mixed.faceCounts = {3, 5};
    mixed.faceConnects = {0, 1, 2, 0, 2, 3, 4, 5};
    const MeshGeometry coarseMeshes[] = {*hostimpl::makeCubeMesh(1, 1, 1, 1, 1, 1)->geometry,
                                         *hostimpl::makePlaneMesh(1, 1, 3, 2)->geometry, mixed};
    for (const MeshGeometry& coarse : coarseMeshes)
    {
        const auto ct = hostimpl::buildMeshTopology(coarse);
        const MeshGeometry fine = subdivide(coarse);
        const auto ft = hostimpl::buildMeshTopology(fine);
        expectConsistentRings(fine);
        for (int f = 0; f < ct->numFaces; ++f)
        {
            const int facePoint = ct->numVertices + ct->numEdges() + f;
            auto around = faces(*ft, facePoint);
            std::reverse(around.begin(), around.end());
            std::vector<int> corners;
            for (int ff : around)
                for (int v : polygon(fine, *ft, ff))
                    if (v < ct->numVertices) corners.push_back(v);
            EXPECT_TRUE(sameCycle(corners, polygon(coarse, *ct, f))) << "coarse face " << f;
            // Same face list walked forwards would wind it backwards (for polygons of 3+ corners).
            EXPECT_EQ(ring(*ft, facePoint).size(), polygon(coarse, *ct, f).size());
        }
    }
}

TEST_F(MeshTopologyTest, NonManifoldVerticesListEachFanOnce)
{
    // Two triangles touching at vertex 0 only (a bow tie), and a fin: three triangles on edge 0-1.
    MeshGeometry bowtie;
    bowtie.points.resize(5);
    bowtie.faceCounts = {3, 3};
    bowtie.faceConnects = {0, 1, 2, 0, 3, 4};
    auto t = hostimpl::buildMeshTopology(bowtie);
    EXPECT_EQ(ring(*t, 0), (std::vector<int>{2, 1, 4, 3}));
    EXPECT_EQ(faces(*t, 0), (std::vector<int>{0, 1}));

    MeshGeometry fin;
    fin.points.resize(5);
    fin.faceCounts = {3, 3, 3};
    fin.faceConnects = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    t = hostimpl::buildMeshTopology(fin);
    EXPECT_EQ(t->numEdges(), 7);
    EXPECT_EQ(ring(*t, 0).size(), 4u);
    EXPECT_EQ(faces(*t, 0).size(), 3u);
    EXPECT_FALSE(t->edgeOnBoundary(0));  // the fin edge has three faces
}

TEST_F(MeshTopologyTest, MalformedCountsNeverReadPastTheConnects)
{
    MeshGeometry g;
    g.points.resize(3);
    g.faceCounts = {4, -1};
    g.faceConnects = {0, 1, 7};  // out-of-range vertex, count longer than the connects
    const auto t = hostimpl::buildMeshTopology(g);
    EXPECT_EQ(t->numFaceVertices, 3);
    EXPECT_EQ(t->numEdges(), 1);
}

TEST_F(MeshTopologyTest, CacheIsSharedUntilInvalidated)
{
    const auto plane = hostimpl::makePlaneMesh(1, 1, 1, 1);
    const auto a = hostimpl::meshTopology(*plane->geometry);
    EXPECT_EQ(a, hostimpl::meshTopology(*plane->geometry));
    plane->geometry->invalidateTopology();
    const auto b = hostimpl::meshTopology(*plane->geometry);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->numEdges(), 4);  // the old one stays valid for its holders
}

// The builder gives exactly the arrays its previous, slower form gave: the plug-in relies on the
// order of every list and on the edge numbering, for good meshes and broken ones alike.
TEST_F(MeshTopologyTest, BuilderMatchesThePreviousBuilderOnEveryKindOfMesh)
{
    const MeshGeometry cube = *hostimpl::makeCubeMesh(1, 1, 1, 2, 3, 1)->geometry;
    MeshGeometry openCube = cube;  // one side polygon removed: a hole with a border loop
    {
        std::vector<int> counts(cube.faceCounts.begin() + 1, cube.faceCounts.end());
        std::vector<int> connects(cube.faceConnects.begin() + cube.faceCounts[0], cube.faceConnects.end());
        openCube.faceCounts = counts;
        openCube.faceConnects = connects;
    }
    MeshGeometry flipped = cube;  // one polygon wound against its neighbours
    {
        std::vector<int> connects = cube.faceConnects;
        std::reverse(connects.begin() + 4, connects.begin() + 8);
        flipped.faceConnects = connects;
    }
    struct Case { std::string name; MeshGeometry mesh; };
    std::vector<Case> cases = {
        {"empty", MeshGeometry()},
        {"points only", polygons(5, {}, {})},
        {"faces without points", polygons(0, {3, 4}, {0, 1, 2, 0, 1, 2, 3})},
        {"single quad", *hostimpl::makePlaneMesh(1, 1, 1, 1)->geometry},
        {"grid 5x4", *hostimpl::makePlaneMesh(2, 1, 5, 4)->geometry},
        {"grid 30x17", *hostimpl::makePlaneMesh(3, 2, 30, 17)->geometry},
        {"cube", cube},
        {"subdivided cube", subdivide(subdivide(cube))},
        {"scrambled subdivided cube", scrambled(subdivide(cube), 7)},
        {"scrambled grid", scrambled(*hostimpl::makePlaneMesh(1, 1, 9, 6)->geometry, 3)},
        {"open cube", openCube},
        {"flipped polygon", flipped},
        {"triangles and pentagons", polygons(8, {3, 5, 3, 5}, {0, 1, 2, 0, 2, 3, 4, 5, 5, 4, 6, 4, 3, 7, 1, 6})},
        {"subdivided triangles and pentagons", subdivide(polygons(6, {3, 5}, {0, 1, 2, 0, 2, 3, 4, 5}))},
        {"bow tie", polygons(5, {3, 3}, {0, 1, 2, 0, 3, 4})},
        {"fin", polygons(5, {3, 3, 3}, {0, 1, 2, 1, 0, 3, 0, 1, 4})},
        {"two closed fans on one vertex",
         polygons(7, {3, 3, 3, 3, 3, 3}, {0, 1, 2, 0, 2, 3, 0, 3, 1, 0, 4, 5, 0, 5, 6, 0, 6, 4})},
        {"closed fan of 40", fan(40, true)},
        {"open fan of 40", fan(40, false)},
        {"repeated corners", polygons(4, {4, 4, 3}, {0, 1, 0, 2, 1, 1, 2, 3, 2, 2, 2})},
        {"degenerate polygons", polygons(4, {0, 1, 2, 3, 2}, {0, 0, 1, 0, 1, 2, 2, 3})},
        {"negative counts", polygons(4, {3, -2, 3}, {0, 1, 2, 2, 1, 3})},
        {"out-of-range ids", polygons(4, {3, 3, 4}, {0, 1, 9, 1, 0, -1, -5, 2, 3, 4})},
        {"count past the connects", polygons(4, {3, 6}, {0, 1, 2, 2, 1, 3})},
        {"connects past the counts", polygons(4, {3}, {0, 1, 2, 2, 1, 3})},
    };
    for (unsigned seed = 1; seed <= 200; ++seed) cases.push_back({"soup " + std::to_string(seed), soup(seed)});
    for (const Case& c : cases)
        expectSameTopology(*hostimpl::buildMeshTopology(c.mesh), *previoustopo::buildMeshTopologyPrevious(c.mesh),
                           c.name);
}

// A count so large that the face-vertex offset would overflow is cut to the connects like any
// other count past them.
TEST_F(MeshTopologyTest, HugeCountIsCutToTheConnects)
{
    const MeshGeometry g = polygons(4, {3, INT_MAX, INT_MAX}, {0, 1, 2, 2, 1, 3});
    const auto t = hostimpl::buildMeshTopology(g);
    EXPECT_EQ(t->faceOffsets, (std::vector<int>{0, 3, 6, 6}));
    EXPECT_EQ(t->faceTriangleOffsets, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(t->numEdges(), 5);
}

// Meshes built at once from parallel tasks, each through the shared cache: the builder's own
// parallel work must neither deadlock on the cache's lock nor change any result.
TEST_F(MeshTopologyTest, TopologiesBuiltFromParallelTasksMatchSerialBuilds)
{
    std::vector<std::shared_ptr<hostimpl::MeshDataImpl>> meshes;
    for (int i = 0; i < 16; ++i) meshes.push_back(hostimpl::makePlaneMesh(1, 1, 40 + i, 30));
    std::vector<std::shared_ptr<const MeshTopology>> built(meshes.size());
    tbb::parallel_for(size_t(0), meshes.size(),
                      [&](size_t i) { built[i] = hostimpl::meshTopology(*meshes[i]->geometry); });
    for (size_t i = 0; i < meshes.size(); ++i)
        expectSameTopology(*built[i], *previoustopo::buildMeshTopologyPrevious(*meshes[i]->geometry),
                           "mesh " + std::to_string(i));
}
