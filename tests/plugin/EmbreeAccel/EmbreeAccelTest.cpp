#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "EmbreeAccel/EmbreeAccel.h"
#include "HostTesting.h"
#include "Mesh/Mesh.h"
#include "../Mesh/PolyFixtures.h"

using tovrik::EmbreeAccel;
using tovrik::HitOut;
using tovrik::Mesh;
using tovrik::Ray;
using V = Eigen::Vector3f;

namespace {

// Two triangles of the unit square in z = 0, facing +z.
EmbreeAccel::PointMatrix squarePoints()
{
    EmbreeAccel::PointMatrix m(4, 3);
    m << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0;
    return m;
}

std::unique_ptr<Mesh> gridMesh(unsigned nx, unsigned ny, float size = 1.0f)
{
    const auto g = polyfix::grid(nx, ny, size);
    std::vector<std::vector<unsigned>> rings, faces;
    polyfix::buildRings(g, rings, faces);
    return std::make_unique<Mesh>(g.points, g.connects, g.counts, rings, faces);
}

} // namespace

class EmbreeAccelTest : public hosttest::HostTest {};

TEST_F(EmbreeAccelTest, UnbuiltIndexAnswersNothing)
{
    EmbreeAccel accel;
    EXPECT_EQ(accel.m_scene, nullptr);
    EXPECT_EQ(accel.m_geometry, nullptr);
    HitOut hit;
    hit.t = 42.0f;
    EXPECT_FALSE(accel.intersect(V(0.5f, 0.5f, 1), V(0, 0, -1), hit));
    EXPECT_EQ(hit.t, 42.0f);
    std::vector<unsigned> prims{9};
    accel.queryPrimsInSphere(V(0, 0, 0), 10.0f, prims);
    EXPECT_TRUE(prims.empty());
}

TEST_F(EmbreeAccelTest, ClosestHitAndSphereCandidates)
{
    EmbreeAccel accel;
    accel.build(squarePoints(), {0, 1, 2, 0, 2, 3});
    ASSERT_NE(accel.m_scene, nullptr);
    EXPECT_EQ(accel.m_geometry, nullptr);
    EXPECT_NE(EmbreeAccel::s_device_, nullptr);

    HitOut hit;
    ASSERT_TRUE(accel.intersect(V(0.75f, 0.25f, 2), V(0, 0, -1), hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_FLOAT_EQ(hit.t, 2.0f);
    EXPECT_EQ(hit.primID, 0u);
    EXPECT_NEAR(hit.u, 0.5f, 1e-6f);
    EXPECT_NEAR(hit.v, 0.25f, 1e-6f);
    ASSERT_TRUE(accel.intersect(V(0.25f, 0.75f, 2), V(0, 0, -4), hit));
    EXPECT_EQ(hit.primID, 1u);
    EXPECT_FLOAT_EQ(hit.t, 0.5f);

    HitOut miss;
    miss.t = 3.0f;
    EXPECT_FALSE(accel.intersect(V(2, 2, 2), V(0, 0, -1), miss));
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(miss.t, 3.0f);

    std::vector<unsigned> prims;
    accel.queryPrimsInSphere(V(0.9f, 0.1f, 0), 0.05f, prims);
    EXPECT_FALSE(prims.empty());
    EXPECT_TRUE(std::find(prims.begin(), prims.end(), 0u) != prims.end());
    // The list is a superset: a sphere over the diagonal gives both triangles.
    accel.queryPrimsInSphere(V(0.5f, 0.5f, 0), 0.1f, prims);
    EXPECT_EQ(std::set<unsigned>(prims.begin(), prims.end()), (std::set<unsigned>{0, 1}));

    accel.reset();
    EXPECT_EQ(accel.m_scene, nullptr);
    EXPECT_FALSE(accel.intersect(V(0.75f, 0.25f, 2), V(0, 0, -1), hit));
}

TEST_F(EmbreeAccelTest, EmptyBuildMisses)
{
    EmbreeAccel accel;
    accel.build(EmbreeAccel::PointMatrix(0, 3), {});
    HitOut hit;
    EXPECT_FALSE(accel.intersect(V(0, 0, 1), V(0, 0, -1), hit));
    std::vector<unsigned> prims;
    accel.queryPrimsInSphere(V(0, 0, 0), 1.0f, prims);
    EXPECT_TRUE(prims.empty());
}

// A ray or query point that is not finite, or beyond the largest coordinate Embree takes, finds
// nothing (Embree itself asserts on such a ray); the same query with good numbers still hits.
TEST_F(EmbreeAccelTest, NonFiniteQueriesFindNothing)
{
    EmbreeAccel accel;
    accel.build(squarePoints(), {0, 1, 2, 0, 2, 3});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const V good(0.25f, 0.5f, 1.0f), down(0, 0, -1);
    const V bad[] = {V(nan, 0.5f, 1), V(0.25f, inf, 1), V(0.25f, 0.5f, -inf), V(1e19f, 0.5f, 1)};
    HitOut hit;
    hit.t = 42.0f;
    for (const V& b : bad)
    {
        SCOPED_TRACE(::testing::Message() << b.transpose());
        EXPECT_FALSE(accel.intersect(b, down, hit));
        EXPECT_FALSE(accel.intersect(good, b, hit));
        std::vector<unsigned> prims{9};
        accel.queryPrimsInSphere(b, 1.0f, prims);
        EXPECT_TRUE(prims.empty());
    }
    EXPECT_EQ(hit.t, 42.0f);
    for (const float radius : {nan, inf})
    {
        std::vector<unsigned> prims{9};
        accel.queryPrimsInSphere(V(0.5f, 0.5f, 0), radius, prims);
        EXPECT_TRUE(prims.empty()) << radius;
    }
    EXPECT_TRUE(accel.intersect(good, down, hit));
    std::vector<unsigned> prims;
    accel.queryPrimsInSphere(V(0.5f, 0.5f, 0), 0.1f, prims);
    EXPECT_EQ(prims.size(), 2u);

    // Through a level: a non-finite pick misses and leaves the outputs, a non-finite sphere is empty.
    auto mesh = gridMesh(2, 2);
    mesh->rebuildAccel();
    V point(9, 9, 9), normal(8, 8, 8);
    EXPECT_FALSE(mesh->intersectRayLocal(Ray{V(nan, nan, nan), down}, point, normal));
    EXPECT_FALSE(mesh->intersectRayLocal(Ray{V(0.5f, 0.5f, 1), V(0, 0, -inf)}, point, normal));
    EXPECT_EQ(point, V(9, 9, 9));
    EXPECT_EQ(normal, V(8, 8, 8));
    EXPECT_TRUE(mesh->verticesInSphereLocal(V(inf, 0, 0), 1.0f).empty());
    EXPECT_TRUE(mesh->verticesInSphereLocal(V(0.5f, 0.5f, 0), nan).empty());
}

class MeshQueryTest : public hosttest::HostTest {};

TEST_F(MeshQueryTest, PickBuildsTheIndexOnFirstUse)
{
    auto mesh = gridMesh(2, 2);
    // A sphere query never builds the index.
    EXPECT_TRUE(mesh->verticesInSphereLocal(V(0.5f, 0.5f, 0), 1.0f).empty());
    EXPECT_FALSE(mesh->m_accel);
    EXPECT_TRUE(mesh->m_changedVertices.empty());

    V p, n;
    ASSERT_TRUE(mesh->intersectRayLocal({V(0.3f, 0.6f, 1), V(0, 0, -2)}, p, n));
    EXPECT_TRUE(mesh->m_accel);
    // Direction of length 2: the hit point is still on the surface.
    EXPECT_TRUE(p.isApprox(V(0.3f, 0.6f, 0)));
    EXPECT_TRUE(n.isApprox(V(0, 0, 1)));

    // From the back side the normal turns toward the ray's origin.
    ASSERT_TRUE(mesh->intersectRayLocal({V(0.3f, 0.6f, -1), V(0, 0, 1)}, p, n));
    EXPECT_TRUE(n.isApprox(V(0, 0, -1)));
}

TEST_F(MeshQueryTest, MissLeavesTheOutputsUntouched)
{
    auto mesh = gridMesh(2, 2);
    V p(7, 8, 9), n(1, 2, 3);
    EXPECT_FALSE(mesh->intersectRayLocal({V(3, 3, 1), V(0, 0, -1)}, p, n));
    EXPECT_EQ(p, V(7, 8, 9));
    EXPECT_EQ(n, V(1, 2, 3));

    // Hidden after the build: the index keeps all 8 triangles, the list only the bottom-left
    // quad's two (ids 0 and 1). Hits on the other quads carry ids 2..7: misses.
    mesh->rebuildAccel();
    std::vector<bool> mask(9, false);
    for (unsigned v : {0u, 1u, 3u, 4u}) mask[v] = true;
    mesh->setVisibility(mask);
    ASSERT_EQ(mesh->m_triangles.size(), 6u);
    for (const V& o : {V(0.8f, 0.2f, 1), V(0.2f, 0.8f, 1), V(0.8f, 0.8f, 1)})
    {
        EXPECT_FALSE(mesh->intersectRayLocal({o, V(0, 0, -1)}, p, n));
        EXPECT_EQ(p, V(7, 8, 9));
        EXPECT_EQ(n, V(1, 2, 3));
    }
    EXPECT_TRUE(mesh->intersectRayLocal({V(0.2f, 0.2f, 1), V(0, 0, -1)}, p, n));
}

TEST_F(MeshQueryTest, HiddenRegionStaysPickableUntilTheNextBuild)
{
    auto mesh = gridMesh(2, 1);
    mesh->rebuildAccel();
    // Hide the left quad: the right quad's triangles move to ids 0 and 1.
    mesh->setVisibility({false, true, true, false, true, true});
    V p, n;
    ASSERT_TRUE(mesh->intersectRayLocal({V(0.25f, 0.25f, 1), V(0, 0, -1)}, p, n));
    EXPECT_TRUE(p.isApprox(V(0.25f, 0.25f, 0)));
    mesh->rebuildAccel();
    EXPECT_FALSE(mesh->intersectRayLocal({V(0.25f, 0.25f, 1), V(0, 0, -1)}, p, n));
}

TEST_F(MeshQueryTest, CollapsedTriangleGivesTheUpNormal)
{
    auto mesh = gridMesh(1, 1);
    mesh->rebuildAccel();
    // Collapse every point after the build (as a brush might during a drag).
    std::fill(mesh->m_pointsA.begin(), mesh->m_pointsA.end(), 0.0f);
    V p, n;
    ASSERT_TRUE(mesh->intersectRayLocal({V(0.5f, 0.25f, 1), V(0, 0, -1)}, p, n));
    EXPECT_EQ(n, V(0, 1, 0));
    ASSERT_TRUE(mesh->intersectRayLocal({V(0.5f, 0.25f, 1), V(0, 0.1f, -1)}, p, n));
    EXPECT_EQ(n, V(0, -1, 0));
}

TEST_F(MeshQueryTest, SphereFindsEachVertexOnceAndRecordsIt)
{
    auto mesh = gridMesh(4, 4, 4.0f);  // unit spacing
    mesh->rebuildAccel();
    // Centre vertex (2, 2) = 12; its four edge neighbours lie exactly at distance 1.
    const std::vector<unsigned> found = mesh->verticesInSphereLocal(V(2, 2, 0), 1.0f);
    EXPECT_EQ(std::set<unsigned>(found.begin(), found.end()), (std::set<unsigned>{7, 11, 12, 13, 17}));
    EXPECT_EQ(found.size(), 5u);
    EXPECT_EQ(mesh->m_changedVertices, (std::unordered_set<unsigned>{7, 11, 12, 13, 17}));
    // A second query finds them again (fresh mark).
    EXPECT_EQ(mesh->verticesInSphereLocal(V(2, 2, 0), 1.0f).size(), 5u);
    // Far away: no candidates, nothing changes.
    const int tag = Mesh::selTag;
    EXPECT_TRUE(mesh->verticesInSphereLocal(V(50, 50, 50), 1.0f).empty());
    EXPECT_EQ(Mesh::selTag, tag);
}

namespace {

// The vertices of a sphere query as the contract states them: the corners of the index's
// candidates in the order received, skipping ids beyond the current triangles and vertices
// beyond the current points, inside the closed sphere, each at its first discovery.
std::vector<unsigned> sphereByContract(const Mesh& mesh, const V& c, float r)
{
    std::vector<unsigned> candidates;
    mesh.m_accel->queryPrimsInSphere(c, r, candidates);
    const std::vector<float>& p = mesh.activePoints();
    std::vector<unsigned> out;
    std::set<unsigned> seen;
    for (const unsigned prim : candidates)
    {
        if (3 * size_t(prim) + 2 >= mesh.m_triangles.size()) continue;
        for (int k = 0; k < 3; ++k)
        {
            const unsigned v = mesh.m_triangles[3 * size_t(prim) + k];
            if (v >= p.size() / 3) continue;
            if ((Eigen::Map<const V>(p.data() + 3 * size_t(v)) - c).squaredNorm() > r * r) continue;
            if (seen.insert(v).second) out.push_back(v);
        }
    }
    return out;
}

} // namespace

// Discovery order, stale index entries and the changed-vertex set kept across queries: the whole
// grid, the index older than a hide (fewer triangles now), and a point array shorter than the index.
TEST_F(MeshQueryTest, SphereKeepsDiscoveryOrderAndSkipsStaleEntries)
{
    enum class Change { kNone, kHideRows, kFewerPoints };
    struct Case
    {
        const char* name;
        Change change;
    };
    const Case cases[] = {{"current index", Change::kNone},
                          {"hidden after the build", Change::kHideRows},
                          {"fewer points than indexed", Change::kFewerPoints}};
    const V c(3.3f, 4.1f, 0.0f);
    const float r = 2.2f;
    size_t fullCount = 0;
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        auto mesh = gridMesh(8, 8, 8.0f);  // 81 vertices, unit spacing, row-major
        mesh->rebuildAccel();
        if (tc.change == Change::kHideRows)
        {
            std::vector<bool> vis(81, true);
            for (unsigned v = 0; v < 27; ++v) vis[v] = false;  // the bottom three rows
            mesh->setVisibility(vis);
        }
        if (tc.change == Change::kFewerPoints) mesh->m_pointsA.resize(3 * 40);

        // The set keeps what earlier stamps of the drag recorded; its table is larger than needed.
        mesh->m_changedVertices = {0, 80};
        mesh->m_changedVertices.reserve(1000);
        const std::vector<unsigned> expected = sphereByContract(*mesh, c, r);
        const std::vector<unsigned> found = mesh->verticesInSphereLocal(c, r);
        EXPECT_EQ(found, expected);
        std::unordered_set<unsigned> changed(found.begin(), found.end());
        changed.insert({0, 80});
        EXPECT_EQ(mesh->m_changedVertices, changed);
        for (const unsigned v : found) EXPECT_EQ(mesh->m_vertexStamps[v], Mesh::selTag);

        if (tc.change == Change::kNone)
            fullCount = found.size();
        else
            EXPECT_LT(found.size(), fullCount);
        EXPECT_FALSE(found.empty());
    }
}
