// Derived mesh topology: ring order contract, edges, boundaries, and the primitives' layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HostTesting.h"
#include "mesh/MeshTopology.h"
#include "mesh/Primitives.h"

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
