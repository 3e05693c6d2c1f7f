/*
 * Builds sculpt levels from small polygon meshes and checks the tables Mesh derives from them:
 * triangles, wireframe edges, per-vertex lists, normals, springs and the box of the visible
 * vertices. Most levels come from makeMesh, which builds the ring lists first; a few tests pass
 * empty lists when the tables they check come from the polygons alone. Small meshes have expected
 * values written out, larger ones a plain single-threaded walk to compare with. Messages are read
 * back through hosttest, whose records have to be cleared before a step that compares the whole
 * list. Mesh::selTag is static, so its value carries over from one level to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <tbb/task_arena.h>

#include "HostTesting.h"
#include "Mesh/Mesh.h"
#include "PolyFixtures.h"

using tovrik::Mesh;
using U = std::vector<unsigned int>;
using Lists = std::vector<U>;

namespace {

// The constructor wants exactly one ring list and one face list per vertex, and buildRings
// supplies both. With a different number of lists the level would stay empty.
std::unique_ptr<Mesh> makeMesh(const polyfix::PolyMesh& m)
{
    Lists rings, faces;
    polyfix::buildRings(m, rings, faces);
    return std::make_unique<Mesh>(m.points, m.connects, m.counts, rings, faces);
}

// The corners run counter-clockwise seen from +z, so the normals of this square point to +z.
polyfix::PolyMesh quad()
{
    polyfix::PolyMesh m;
    m.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    m.counts = {4};
    m.connects = {0, 1, 2, 3};
    return m;
}

// A failure in here is reported at a line of this helper, so it is the caller's SCOPED_TRACE that
// tells which case broke.
void expectEmptyLevel(const Mesh& mesh)
{
    EXPECT_TRUE(mesh.m_pointsA.empty());
    EXPECT_TRUE(mesh.m_pointsB.empty());
    EXPECT_FALSE(mesh.m_usePointsB);
    EXPECT_TRUE(mesh.m_vertexColors.empty());
    EXPECT_TRUE(mesh.m_freezeWeights.empty());
    EXPECT_TRUE(mesh.m_normals.empty());
    EXPECT_TRUE(mesh.m_triangles.empty());
    EXPECT_TRUE(mesh.m_wireframeIndices.empty());
    EXPECT_TRUE(mesh.m_faces.empty());
    EXPECT_TRUE(mesh.m_vertexNeighbors.empty());
    EXPECT_TRUE(mesh.m_vertexFaces.empty());
    EXPECT_TRUE(mesh.m_vertexTriangles.empty());
    EXPECT_TRUE(mesh.m_subdTags.empty());
    EXPECT_TRUE(mesh.m_faceConnects.empty());
    EXPECT_TRUE(mesh.m_faceCounts.empty());
    EXPECT_TRUE(mesh.m_springs.empty());
    EXPECT_TRUE(mesh.indicesOnLowerLevel.empty());
    EXPECT_TRUE(mesh.m_visibility.empty());
    EXPECT_FALSE(mesh.m_accel);
    EXPECT_TRUE(mesh.m_vertexStamps.empty());
    EXPECT_TRUE(mesh.m_triangleStamps.empty());
}

} // namespace

class MeshTest : public hosttest::HostTest {};

TEST_F(MeshTest, SingleQuadTablesAndSprings)
{
    auto mesh = makeMesh(quad());
    EXPECT_EQ(mesh->m_triangles, (U{0, 1, 2, 0, 2, 3}));
    // Sides are listed in walk order with the smaller id first, so the closing side 3-0 comes last
    // and reads 0 3.
    EXPECT_EQ(mesh->m_wireframeIndices, (U{0, 1, 1, 2, 2, 3, 0, 3}));
    // The quad is split along the diagonal 0-2, so corners 0 and 2 lie in both triangles, 1 and 3
    // in one each.
    EXPECT_EQ(mesh->m_vertexTriangles, (Lists{{0, 1}, {0}, {0, 1}, {1}}));
    // Colours take four floats per vertex, so 16 for the quad; the weights below take one.
    EXPECT_EQ(mesh->m_vertexColors, std::vector<float>(16, 0.0f));
    EXPECT_EQ(mesh->m_freezeWeights, std::vector<float>(4, 1.0f));
    EXPECT_EQ(mesh->indicesOnLowerLevel, (std::vector<int>(4, -1)));
    // Stamps start at 0, so a pass has to mark with another value, or elements it has not reached
    // yet would look visited.
    EXPECT_EQ(mesh->m_vertexStamps, (std::vector<int>(4, 0)));
    EXPECT_EQ(mesh->m_triangleStamps, (std::vector<int>(2, 0)));
    EXPECT_EQ(mesh->m_pointsB, mesh->m_pointsA);
    for (int v = 0; v < 4; ++v) EXPECT_FLOAT_EQ(mesh->m_normals[3 * v + 2], 1.0f);
    // Diagonal partner, then the two neighbours; no bend springs with two neighbours each.
    ASSERT_EQ(mesh->m_springs.size(), 4u);
    EXPECT_EQ(mesh->m_springs[0].size(), 3u);
    EXPECT_EQ(mesh->m_springs[0][0], 2u);
    // The order of the two neighbours is left open, so they are compared as a set; only the
    // diagonal partner has a fixed place, the first.
    EXPECT_EQ(std::set<unsigned>(mesh->m_springs[0].begin() + 1, mesh->m_springs[0].end()), (std::set<unsigned>{1, 3}));
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(MeshTest, SharedEdgeAndHiddenCorner)
{
    auto two = makeMesh(polyfix::grid(2, 1));
    // 7 distinct edges for two quads sharing one.
    EXPECT_EQ(two->m_wireframeIndices.size(), 14u);
    std::set<std::pair<unsigned, unsigned>> edges;
    for (size_t i = 0; i < two->m_wireframeIndices.size(); i += 2)
    {
        // Strictly less, which also rules out an edge from a vertex to itself. With 14 entries and
        // 7 distinct pairs, no edge is listed twice.
        EXPECT_LT(two->m_wireframeIndices[i], two->m_wireframeIndices[i + 1]);
        edges.insert({two->m_wireframeIndices[i], two->m_wireframeIndices[i + 1]});
    }
    EXPECT_EQ(edges.size(), 7u);

    auto q = makeMesh(quad());
    // Hiding one corner takes away the whole quad, so both triangles go and the call returns 0;
    // with every corner shown again it returns 1.
    EXPECT_EQ(q->setVisibility({true, true, false, true}), 0u);
    EXPECT_TRUE(q->m_triangles.empty());
    // The table keeps one list per vertex even when the lists are empty, so it can still be
    // indexed by vertex id.
    EXPECT_EQ(q->m_vertexTriangles, (Lists(4)));
    // The wireframe is decided side by side, not per polygon: 0-1 and 3-0 have both ends shown and
    // stay, while 1-2 and 2-3 touch the hidden corner and go.
    EXPECT_EQ(q->m_wireframeIndices, (U{0, 1, 0, 3}));
    EXPECT_EQ(q->setVisibility({true, true, true, true}), 1u);
    EXPECT_EQ(q->m_triangles.size(), 6u);

    hosttest::clearRecords();
    // A mask of two entries for four vertices is refused and leaves the triangles and the old mask
    // as they were. The return is 0 here too, so 0 alone does not tell a refused mask from one
    // that hides the quad.
    EXPECT_EQ(q->setVisibility({true, true}), 0u);
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"Mesh: visibility mask size mismatch"}));
    EXPECT_EQ(q->m_triangles.size(), 6u);
    EXPECT_EQ(q->m_visibility.size(), 4u);
}

TEST_F(MeshTest, HighValenceVertexListsEachEdgeOnce)
{
    // A closed fan of 40 triangles around vertex 0: 40 spokes and 40 rim edges.
    polyfix::PolyMesh fan;
    polyfix::addPoint(fan, Eigen::Vector3f::Zero());
    for (unsigned i = 0; i < 40; ++i)
    {
        // The step is close to a fortieth of a full turn, so the 40 rim points go round the centre
        // once.
        polyfix::addPoint(fan, Eigen::Vector3f(std::cos(0.157f * i), std::sin(0.157f * i), 0));
        // The rim point with index i has id 1 + i, as the centre is 0. The remainder closes the
        // fan: i = 39 gives the face 0, 40, 1.
        polyfix::addFace(fan, {0, 1 + i, 1 + (i + 1) % 40});
    }
    auto mesh = makeMesh(fan);
    std::set<std::pair<unsigned, unsigned>> edges;
    for (size_t i = 0; i < mesh->m_wireframeIndices.size(); i += 2)
        edges.insert({mesh->m_wireframeIndices[i], mesh->m_wireframeIndices[i + 1]});
    // 160 entries are 80 pairs, and the set below also holds 80, so no spoke or rim edge is
    // repeated.
    EXPECT_EQ(mesh->m_wireframeIndices.size(), 160u);
    EXPECT_EQ(edges.size(), 80u);
    EXPECT_EQ(mesh->m_vertexNeighbors[0].size(), 40u);
}

TEST_F(MeshTest, DenseNonManifoldMeshListsEachEdgeOnce)
{
    // Every triangle over 24 points: 2024 faces, 276 distinct edges, far more than a few per
    // vertex (Maya keeps non-manifold edges shared by many faces).
    polyfix::PolyMesh dense;
    const unsigned n = 24;
    for (unsigned i = 0; i < n; ++i) polyfix::addPoint(dense, Eigen::Vector3f(std::cos(0.3f * i), std::sin(0.3f * i), 0.01f * i));
    // Each pair of points is an edge of 22 triangles, one for every other point, so each edge is
    // met 22 times and has to be kept once.
    for (unsigned a = 0; a < n; ++a)
        for (unsigned b = a + 1; b < n; ++b)
            for (unsigned c = b + 1; c < n; ++c) polyfix::addFace(dense, {a, b, c});
    // The lists are empty but there is one per vertex, which is what the constructor checks. The
    // wireframe is taken from the polygons and does not need their content.
    Lists rings(n), faces(n);
    Mesh mesh(dense.points, dense.connects, dense.counts, rings, faces);
    std::set<std::pair<unsigned, unsigned>> edges;
    for (size_t i = 0; i < mesh.m_wireframeIndices.size(); i += 2)
        edges.insert({mesh.m_wireframeIndices[i], mesh.m_wireframeIndices[i + 1]});
    // 24 * 23 / 2 = 276 edges with two ids each, 552 entries.
    EXPECT_EQ(mesh.m_wireframeIndices.size(), 2u * n * (n - 1) / 2);
    EXPECT_EQ(edges.size(), size_t(n * (n - 1) / 2));
    // First occurrence order: the first triangle's edges lead.
    EXPECT_EQ(U(mesh.m_wireframeIndices.begin(), mesh.m_wireframeIndices.begin() + 6), (U{0, 1, 1, 2, 0, 2}));
}

TEST_F(MeshTest, WireframeDoesNotDependOnTheNumbering)
{
    // A subdivided triangle mesh in three numberings: vertex points (valence 6) first, as a
    // refiner numbers it (face, edge, vertex points) and at random. Each lists every edge
    // once, smaller end first, in order of first occurrence along the polygons.
    const polyfix::Subdivided sub = polyfix::catmullClark(polyfix::triangleGrid(6, 5));
    std::vector<unsigned> shuffled(sub.mesh.numVertices());
    // This is a permutation only while the vertex count is not a multiple of the prime 37.
    // Otherwise ids would repeat and vertices would be merged, so the next line checks it.
    for (unsigned i = 0; i < shuffled.size(); ++i) shuffled[i] = (i * 37u + 11u) % unsigned(shuffled.size());
    ASSERT_EQ(std::set<unsigned>(shuffled.begin(), shuffled.end()).size(), shuffled.size());
    for (const polyfix::PolyMesh& m : {sub.mesh, polyfix::refinerNumbered(sub), polyfix::renumbered(sub.mesh, shuffled)})
    {
        U expected;
        std::set<std::pair<unsigned, unsigned>> seen;
        size_t offset = 0;
        for (unsigned k : m.counts)
        {
            for (unsigned i = 0; i < k; ++i)
            {
                // The remainder closes the polygon: in a quad, i = 3 joins corner 3 back to corner
                // 0.
                const unsigned a = m.connects[offset + i], b = m.connects[offset + (i + 1) % k];
                // Two polygons that share a side usually walk it in opposite directions. Ordering
                // the pair makes 4-1 and 1-4 the same key, so only the first meeting adds an edge.
                if (seen.insert({std::min(a, b), std::max(a, b)}).second)
                    expected.insert(expected.end(), {std::min(a, b), std::max(a, b)});
            }
            offset += k;
        }
        EXPECT_EQ(makeMesh(m)->m_wireframeIndices, expected);
    }
}

TEST_F(MeshTest, TwoCornerPolygonIsReportedAndKeepsItsEdge)
{
    polyfix::PolyMesh m = quad();
    // The sides 2-3 and 3-2 of this polygon are one edge, which the quad already has. The edge
    // list therefore equals that of the quad alone, and the polygon adds no triangle.
    polyfix::addFace(m, {2, 3});
    Lists rings(4), faces(4);
    Mesh mesh(m.points, m.connects, m.counts, rings, faces);
    // The error does not stop the build: the quad's tables are filled as usual.
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"Mesh: face with less than 3 vertices"}));
    EXPECT_EQ(mesh.m_triangles.size(), 6u);
    EXPECT_EQ(mesh.m_wireframeIndices, (U{0, 1, 1, 2, 2, 3, 0, 3}));
}

TEST_F(MeshTest, UnusableDataLeavesAnEmptyLevel)
{
    const Lists four(4);
    // The points and counts are checked before the lists: "no points" also has four lists too many
    // for its zero vertices, yet gives the first message. In "connect beyond the points" the id 4
    // is one past the last of four vertices, and in "short connects" the polygon asks for four
    // corners but three ids are given.
    struct Case
    {
        const char* name;
        std::vector<float> points;
        U connects, counts;
        Lists rings, faces;
        const char* error;
    } cases[] = {
        {"ragged points", std::vector<float>(10, 0.0f), {0, 1, 2}, {3}, four, four, "Mesh: invalid point/face data"},
        {"no points", {}, {0, 1, 2}, {3}, four, four, "Mesh: invalid point/face data"},
        {"no counts", std::vector<float>(12, 0.0f), {0, 1, 2}, {}, four, four, "Mesh: invalid point/face data"},
        {"short connects", std::vector<float>(12, 0.0f), {0, 1, 2}, {4}, four, four,
         "Mesh: malformed face data when building m_faces"},
        {"connect beyond the points", std::vector<float>(12, 0.0f), {0, 1, 4}, {3}, four, four,
         "Mesh: malformed face data when building m_faces"},
        {"too few rings", std::vector<float>(12, 0.0f), {0, 1, 2}, {3}, Lists(3), four,
         "Mesh: malformed face data when building m_faces"},
        {"too many vertex-face lists", std::vector<float>(12, 0.0f), {0, 1, 2}, {3}, four, Lists(5),
         "Mesh: malformed face data when building m_faces"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The comparison below is with the whole error list, so a message left from the previous
        // case would fail this one.
        hosttest::clearRecords();
        Mesh mesh(c.points, c.connects, c.counts, c.rings, c.faces);
        EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{c.error}));
        expectEmptyLevel(mesh);
        // An empty level answers every operation without touching memory it does not have.
        EXPECT_EQ(mesh.computeNormals(), MS::kSuccess);
        EXPECT_EQ(mesh.computeNormals(std::unordered_set<unsigned>{0, 1}), MS::kSuccess);
        EXPECT_TRUE(mesh.getBoundingBox().isEmpty());
        EXPECT_FALSE(mesh.buildSprings());
        // The values are markers: a miss must leave the point as the caller set it.
        Eigen::Vector3f p(7, 7, 7), nrm(7, 7, 7);
        EXPECT_FALSE(mesh.intersectRayLocal({Eigen::Vector3f(0, 0, 1), Eigen::Vector3f(0, 0, -1)}, p, nrm));
        EXPECT_EQ(p, Eigen::Vector3f(7, 7, 7));
        EXPECT_TRUE(mesh.verticesInSphereLocal(Eigen::Vector3f::Zero(), 10.0f).empty());
    }
}

TEST_F(MeshTest, DegenerateTriangleLeavesZeroNormals)
{
    Lists rings(3), faces(3);
    Mesh mesh({1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}, {3}, rings, faces);
    // Three equal points span no area, so the cross product is zero and has no direction. The
    // normals have to stay zero, since dividing by the zero length would give NaN. The triangle
    // itself is kept.
    EXPECT_EQ(mesh.m_normals, std::vector<float>(9, 0.0f));
    EXPECT_EQ(mesh.m_triangles.size(), 3u);
}

TEST_F(MeshTest, SetPoints)
{
    auto mesh = makeMesh(quad());
    const std::vector<float> before = mesh->m_pointsA;
    struct Case
    {
        const char* name;
        std::vector<float> input;
        MStatus::MStatusCode code;
        const char* info;
    } cases[] = {
        {"empty", {}, MS::kFailure, "Error: Input points vector is empty"},
        {"shorter", std::vector<float>(9, 5.0f), MS::kFailure,
         "Error: Input points vector is smaller than internal vectors m_pointsA or m_pointsB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hosttest::clearRecords();
        EXPECT_EQ(mesh->setPoints(c.input).statusCode(), c.code);
        // These texts go out as infos although they begin with "Error:", so the error list has to
        // stay empty.
        EXPECT_EQ(hosttest::infos(), (std::vector<std::string>{c.info}));
        EXPECT_TRUE(hosttest::errors().empty());
        EXPECT_EQ(mesh->m_pointsA, before);
    }
    // 15 floats are five points for a level of four: the first 12 are taken, the rest ignored, and
    // both point arrays receive them.
    std::vector<float> longer(15);
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = float(i);
    EXPECT_EQ(mesh->setPoints(longer), MS::kSuccess);
    EXPECT_EQ(mesh->m_pointsA, std::vector<float>(longer.begin(), longer.begin() + 12));
    EXPECT_EQ(mesh->m_pointsB, mesh->m_pointsA);

    // Breaks the rule that both point arrays have the same size, 12 against 11 floats. The input
    // of 15 is long enough for either, so the mismatch is the only reason to refuse it.
    mesh->m_pointsB.pop_back();
    hosttest::clearRecords();
    EXPECT_EQ(mesh->setPoints(longer), MS::kFailure);
    EXPECT_EQ(hosttest::infos(), (std::vector<std::string>{"Error: m_pointsA and m_pointsB must have the same size"}));
}

TEST_F(MeshTest, PartialNormalsMatchTheFullPass)
{
    auto mesh = makeMesh(polyfix::grid(6, 6));
    // Bump a vertex and its ring, then update only them.
    const unsigned centre = 3 * 7 + 3;
    // Entry 3 * v + 2 is the z of vertex v. The centre is vertex 24, the middle of the 7 x 7
    // points.
    mesh->m_pointsA[3 * centre + 2] = 0.4f;
    mesh->m_pointsA[3 * (centre + 1) + 2] = -0.2f;
    std::unordered_set<unsigned> changed{centre, centre + 1};
    // Only the centre's ring is added, not that of vertex 25. Vertex 26 touches moved triangles
    // but is left out, so the partial pass must keep its old normal.
    for (unsigned nb : mesh->m_vertexNeighbors[centre]) changed.insert(nb);
    // Copied before the partial pass, to show afterwards which normals it did not write.
    const std::vector<float> stale = mesh->m_normals;
    ASSERT_EQ(mesh->computeNormals(changed), MS::kSuccess);
    const std::vector<float> partial = mesh->m_normals;
    ASSERT_EQ(mesh->computeNormals(), MS::kSuccess);
    for (unsigned v = 0; v < 49; ++v)
        for (int k = 0; k < 3; ++k)
        {
            // Updated normals may differ by rounding. The others are compared exactly, because the
            // partial pass must not write them at all.
            if (changed.count(v))
                EXPECT_NEAR(partial[3 * v + k], mesh->m_normals[3 * v + k], 1e-6f) << v;
            else
                EXPECT_EQ(partial[3 * v + k], stale[3 * v + k]) << v;
        }
    // Stamps of the visited triangles carry the pass's mark, which never equals the initial 0.
    EXPECT_GT(Mesh::selTag, 1);
}

TEST_F(MeshTest, BorderBendSprings)
{
    // 2 x 2 grid: vertex 1 on the bottom border has 3 neighbours (0, 2 border, 4 interior).
    auto mesh = makeMesh(polyfix::grid(2, 2));
    // Counts how often partner occurs in v's list. A result of 1 means that the spring exists and
    // is not doubled.
    auto count = [&](unsigned v, unsigned partner) {
        return std::count(mesh->m_springs[v].begin(), mesh->m_springs[v].end(), partner);
    };
    // Vertices 0 and 2 share no quad, so this spring can only come from the pair of border
    // neighbours of vertex 1. It is stored at both ends, hence the check in each direction.
    EXPECT_EQ(count(0, 2), 1);  // bend spring across vertex 1
    EXPECT_EQ(count(2, 0), 1);
    // Centre vertex 4 has four neighbours: opposite pairs get bend springs.
    EXPECT_EQ(count(1, 7), 1);
    EXPECT_EQ(count(3, 5), 1);

    // An interior valence-3 vertex whose neighbours are interior (the subdivided cube's
    // corner): its neighbours share a quad, so each pair is tied once, by the quad diagonal,
    // and no bend spring is added.
    auto sub = polyfix::catmullClark(polyfix::cube());
    auto fine = makeMesh(sub.mesh);
    const auto& ring = fine->m_vertexNeighbors[0];
    // Guards the numbering the test relies on: vertex 0 of the subdivided cube must still be a
    // cube corner with three neighbours, or the loop below would check something else.
    ASSERT_EQ(ring.size(), 3u);
    for (unsigned a : ring)
        for (unsigned b : ring)
            if (a != b) EXPECT_EQ(std::count(fine->m_springs[a].begin(), fine->m_springs[a].end(), b), 1);
}

TEST_F(MeshTest, BoundingBoxOfVisibleVertices)
{
    auto mesh = makeMesh(polyfix::grid(2, 2, 2.0f));
    MBoundingBox box = mesh->getBoundingBox();
    EXPECT_EQ(box.min().x, 0.0);
    EXPECT_EQ(box.max().x, 2.0);
    std::vector<bool> mask(9, false);
    // Leaves the corner (0, 0) and the centre (1, 1) visible, so the box shrinks from 2 to 1 on
    // both axes.
    mask[0] = mask[4] = true;
    mesh->setVisibility(mask);
    box = mesh->getBoundingBox();
    EXPECT_EQ(box.max().x, 1.0);
    EXPECT_EQ(box.max().y, 1.0);
    // With nothing visible the box is empty, not a point at the origin.
    mesh->setVisibility(std::vector<bool>(9, false));
    EXPECT_TRUE(mesh->getBoundingBox().isEmpty());
}

TEST_F(MeshTest, UncalledHelpers)
{
    auto mesh = makeMesh(quad());
    EXPECT_EQ(mesh->getVertexPosition(2), MPoint(1, 1, 0));
    // Index 4 is one past the last vertex: the origin comes back and an error is reported. The
    // list below holds just that one, so the valid index before it reported nothing.
    EXPECT_EQ(mesh->getVertexPosition(4), MPoint());
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"Mesh: getVertexPosition index out of bounds"}));
    // Three floats do not fit four vertices and are refused. The 12 given next are stored as they
    // are, without being brought to unit length.
    EXPECT_EQ(mesh->setNormals(std::vector<float>(3)), MS::kFailure);
    EXPECT_EQ(mesh->setNormals(std::vector<float>(12, 2.0f)), MS::kSuccess);
    EXPECT_EQ(mesh->m_normals, std::vector<float>(12, 2.0f));
}

// The polygon and per-vertex triangle tables, kept flat, hold what the Part's walk gives: each
// polygon's corners, and per vertex its triangles in triangle order, also after a visibility
// change shrinks them.
TEST_F(MeshTest, FlatTablesHoldThePolygonAndTriangleLists)
{
    for (const polyfix::PolyMesh& m : {polyfix::cube(), polyfix::grid(3, 2)})
    {
        auto mesh = makeMesh(m);
        EXPECT_EQ(mesh->m_faces, m.faces());
        // The same level is used for both passes, so the second one shows that entries of the
        // triangles now hidden are gone from the lists.
        for (const bool hideOne : {false, true})
        {
            std::vector<bool> visible(m.numVertices(), true);
            if (hideOne) visible[1] = false;
            mesh->setVisibility(visible);
            Lists expected(m.numVertices());
            // Triangles are visited in rising order, so each expected list is sorted by triangle
            // id, and the level's lists must match that order too.
            for (unsigned t = 0; 3 * t < mesh->m_triangles.size(); ++t)
                for (int c = 0; c < 3; ++c) expected[mesh->m_triangles[3 * t + c]].push_back(t);
            EXPECT_EQ(mesh->m_vertexTriangles, expected) << hideOne;
            // Each triangle corner gives one entry, so the total equals the length of the triangle
            // array.
            EXPECT_EQ(mesh->m_vertexTriangles.totalSize(), mesh->m_triangles.size());
        }
        // Springs read as lists per vertex, each partner a vertex.
        ASSERT_EQ(mesh->m_springs.size(), m.numVertices());
        for (const auto springs : mesh->m_springs)
            for (const unsigned w : springs) EXPECT_LT(w, m.numVertices());
    }
}

// The box of the visible vertices is reduced over blocks in parallel: the same box as a walk over
// the vertices on one thread.
TEST_F(MeshTest, BoundingBoxInParallelMatchesOneThread)
{
    polyfix::PolyMesh m = polyfix::grid(200, 150);
    // The remainder runs from 0 to 100, which shifts each coordinate by up to 0.1, so the extremes
    // need not lie at the grid's corners.
    for (size_t i = 0; i < m.points.size(); ++i) m.points[i] += 0.001f * float((i * 7919) % 101);
    auto mesh = makeMesh(m);
    std::vector<bool> visible(m.numVertices());
    // 31 and 7 share no factor, so this hides the vertices 0, 7, 14 and so on.
    for (size_t v = 0; v < visible.size(); ++v) visible[v] = (v * 31) % 7 != 0;
    mesh->setVisibility(visible);
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t v = 0; v < visible.size(); ++v)
        if (visible[v])
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], m.points[3 * v + k]);
                hi[k] = std::max(hi[k], m.points[3 * v + k]);
            }
    for (const int threads : {1, 8})
    {
        // The arena limits how many threads the parallel loops started inside execute may use.
        tbb::task_arena arena(threads);
        MBoundingBox box;
        arena.execute([&] { box = mesh->getBoundingBox(); });
        for (int k = 0; k < 3; ++k)
        {
            // The box stores doubles that came from floats, so converting back loses nothing and
            // the exact comparison holds.
            EXPECT_EQ(float(box.min()[k]), lo[k]) << threads;
            EXPECT_EQ(float(box.max()[k]), hi[k]) << threads;
        }
    }
}

// The level's tables are built in parallel blocks (polygons, per-vertex arrays, normals): the
// same tables, bit for bit, as a build on one thread, with all vertices shown and with some
// hidden.
TEST_F(MeshTest, LevelBuiltInParallelMatchesOneThread)
{
    polyfix::PolyMesh m = polyfix::grid(220, 160);
    // The shift also moves z, so the normals differ from vertex to vertex and a sum taken in
    // another order could show up in the exact comparison.
    for (size_t i = 0; i < m.points.size(); ++i) m.points[i] += 0.01f * float((i * 7919) % 101);
    polyfix::addFace(m, {3, 4});  // a two-corner polygon: reported, kept in the wireframe
    Lists rings, faces;
    polyfix::buildRings(m, rings, faces);
    std::vector<bool> visible(m.numVertices());
    for (size_t v = 0; v < visible.size(); ++v) visible[v] = (v * 31) % 7 != 0;
    // The constructor has to run inside execute; called outside, its loops would not be bound to
    // this arena's thread count.
    auto build = [&](int threads) {
        tbb::task_arena arena(threads);
        std::unique_ptr<Mesh> mesh;
        arena.execute([&] {
            mesh = std::make_unique<Mesh>(m.points, m.connects, m.counts, rings, faces);
        });
        return mesh;
    };
    auto one = build(1), many = build(8);
    auto expectSame = [](const Mesh& a, const Mesh& b, const char* what) {
        // Exact comparison throughout, floats included: a result that depends on how the work was
        // split into blocks fails here.
        EXPECT_EQ(a.m_pointsB, b.m_pointsB) << what;
        EXPECT_EQ(a.m_vertexColors, b.m_vertexColors) << what;
        EXPECT_EQ(a.m_freezeWeights, b.m_freezeWeights) << what;
        EXPECT_EQ(a.m_normals, b.m_normals) << what;
        EXPECT_EQ(a.m_triangles, b.m_triangles) << what;
        EXPECT_EQ(a.m_wireframeIndices, b.m_wireframeIndices) << what;
        EXPECT_EQ(a.m_vertexTriangles, b.m_vertexTriangles) << what;
        EXPECT_EQ(a.m_springs, b.m_springs) << what;
        EXPECT_EQ(a.m_subdTags, b.m_subdTags) << what;
        EXPECT_EQ(a.indicesOnLowerLevel, b.indicesOnLowerLevel) << what;
        EXPECT_EQ(a.m_vertexStamps, b.m_vertexStamps) << what;
        EXPECT_EQ(a.m_triangleStamps, b.m_triangleStamps) << what;
    };
    // The wireframe is every shown polygon side once, at its first listing in walk order.
    auto walkOrderEdges = [&m](const std::vector<bool>& shown) {
        std::set<std::pair<unsigned, unsigned>> seen;
        U edges;
        size_t offset = 0;
        for (const unsigned k : m.counts)
        {
            for (unsigned i = 0; i < k; ++i)
            {
                const unsigned a = m.connects[offset + i], b = m.connects[offset + (i + 1) % k];
                // A side with a hidden end is skipped. Otherwise the ordered pair is kept at its
                // first meeting, so the two-corner polygon 3, 4 adds nothing to an edge already
                // listed.
                if (!shown[a] || !shown[b] || !seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
                edges.insert(edges.end(), {std::min(a, b), std::max(a, b)});
            }
            offset += k;
        }
        return edges;
    };
    // Six indices for each of the 220 x 160 quads; the two-corner polygon gives none.
    ASSERT_EQ(one->m_triangles.size(), 6u * 220u * 160u);
    // Checked against a separate walk, because two builds that agree with each other could still
    // both be wrong.
    EXPECT_EQ(many->m_wireframeIndices, walkOrderEdges(std::vector<bool>(m.numVertices(), true)));
    expectSame(*one, *many, "all shown");
    for (const int threads : {1, 8})
    {
        tbb::task_arena arena(threads);
        arena.execute([&] {
            // Each level is updated with the thread count it was built with, so the second
            // comparison covers the update as well as the build.
            Mesh& mesh = threads == 1 ? *one : *many;
            mesh.setVisibility(visible);
            mesh.computeNormals();
        });
    }
    EXPECT_EQ(many->m_wireframeIndices, walkOrderEdges(visible));
    expectSame(*one, *many, "some hidden");
}
