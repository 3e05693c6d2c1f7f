#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

#include "HostTesting.h"
#include "LevelFixtures.h"
#include "OneAtATimeReverse.h"
#include "Mesh/MultiMesh/ReverseSubdivision.h"
#include "Utils/Utils.h"

using namespace tovrik;
using Lists = std::vector<std::vector<unsigned int>>;

namespace {

// p rotated so that its smallest entry comes first (same cyclic order, same direction).
std::vector<unsigned> canonical(std::vector<unsigned> p)
{
    std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
    return p;
}

struct RoundTrip
{
    polyfix::PolyMesh coarse;  // recovered
    std::vector<int> lower;
    std::vector<VertexSubdTag> tags;
    bool ok = false;
};

RoundTrip reverse(const Mesh& fine)
{
    RoundTrip r;
    ReverseSubdivision rs(fine.m_pointsA, fine.m_faceConnects, fine.m_faceCounts, fine.m_vertexNeighbors,
                          fine.m_vertexFaces);
    r.ok = rs.getLowerLevel(r.coarse.points, r.coarse.connects, r.coarse.counts, r.lower, r.tags);
    return r;
}

// Checks that the recovered mesh is base again: the same polygons in the same winding (as
// cyclic sequences of base's vertex ids), each coarse vertex at its vertex point's position,
// and coarse face normals that agree with the fine quads they cover.
void expectRecovers(const polyfix::PolyMesh& base, const polyfix::Subdivided& sub, const RoundTrip& r)
{
    ASSERT_TRUE(r.ok);
    const unsigned nv = base.numVertices(), nf = static_cast<unsigned>(base.counts.size());
    const unsigned nFine = sub.mesh.numVertices();
    ASSERT_EQ(r.coarse.numVertices(), nv);
    ASSERT_EQ(r.coarse.counts, base.counts);
    ASSERT_EQ(r.lower.size(), nFine);
    ASSERT_EQ(r.tags.size(), nFine);

    // The fine vertex points are base's vertices (same ids); their map is a bijection onto
    // the coarse vertices, every other fine vertex maps to -1.
    std::vector<int> toBase(nv, -1);
    for (unsigned i = 0; i < nFine; ++i)
    {
        const VertexSubdTag expected = i < sub.firstFacePoint   ? kVertexPoint
                                       : i < sub.firstEdgePoint ? kFacePoint
                                                                : kEdgePoint;
        EXPECT_EQ(r.tags[i], expected) << i;
        if (i < nv)
        {
            const int k = r.lower[i];
            ASSERT_GE(k, 0);
            ASSERT_LT(k, int(nv));
            EXPECT_EQ(toBase[k], -1);
            toBase[k] = int(i);
            for (int a = 0; a < 3; ++a) EXPECT_EQ(r.coarse.points[3 * k + a], sub.mesh.points[3 * i + a]);
        }
        else
        {
            EXPECT_EQ(r.lower[i], -1) << i;
        }
    }

    // Coarse polygon j comes from face point j, which is base's face j.
    const auto baseFaces = base.faces();
    const auto coarseFaces = r.coarse.faces();
    const auto fineFaces = sub.mesh.faces();
    ASSERT_EQ(coarseFaces.size(), nf);
    for (unsigned f = 0; f < nf; ++f)
    {
        std::vector<unsigned> asBase;
        for (unsigned k : coarseFaces[f]) asBase.push_back(static_cast<unsigned>(toBase[k]));
        EXPECT_EQ(canonical(asBase), canonical(baseFaces[f])) << "polygon " << f;
        const Eigen::Vector3f n = polyfix::faceNormal(r.coarse.points, coarseFaces[f]);
        for (size_t q = 0; q < fineFaces.size(); ++q)
            if (std::find(fineFaces[q].begin(), fineFaces[q].end(), sub.firstFacePoint + f) != fineFaces[q].end())
                EXPECT_GT(n.dot(polyfix::faceNormal(sub.mesh.points, fineFaces[q])), 0.5f) << f << " " << q;
    }
}

// The run refuses the level and leaves every output as the caller passed it.
void expectRefused(const Mesh& fine)
{
    std::vector<int> lower{42};
    std::vector<VertexSubdTag> tags{kFacePoint};
    polyfix::PolyMesh out;
    ReverseSubdivision rs(fine.m_pointsA, fine.m_faceConnects, fine.m_faceCounts, fine.m_vertexNeighbors,
                          fine.m_vertexFaces);
    EXPECT_FALSE(rs.getLowerLevel(out.points, out.connects, out.counts, lower, tags));
    EXPECT_TRUE(out.points.empty());
    EXPECT_TRUE(out.connects.empty());
    EXPECT_TRUE(out.counts.empty());
    EXPECT_EQ(lower, std::vector<int>{42});
    EXPECT_EQ(tags, std::vector<VertexSubdTag>{kFacePoint});
}

} // namespace

class ReverseSubdivisionTest : public hosttest::HostTest {};

TEST_F(ReverseSubdivisionTest, RecoversCoarseMeshes)
{
    struct Case
    {
        const char* name;
        polyfix::PolyMesh base;
        size_t vertexPoints, facePoints, edgePoints;
    } cases[] = {
        {"cube", polyfix::cube(), 8, 6, 12},
        {"open grid", polyfix::grid(3, 2), 12, 6, 17},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const polyfix::Subdivided sub = polyfix::catmullClark(c.base);
        const auto fine = levelfix::makeLevel(sub.mesh);
        const RoundTrip r = reverse(*fine);
        expectRecovers(c.base, sub, r);
        EXPECT_EQ(size_t(std::count(r.tags.begin(), r.tags.end(), kVertexPoint)), c.vertexPoints);
        EXPECT_EQ(size_t(std::count(r.tags.begin(), r.tags.end(), kFacePoint)), c.facePoints);
        EXPECT_EQ(size_t(std::count(r.tags.begin(), r.tags.end(), kEdgePoint)), c.edgePoints);
    }
}

TEST_F(ReverseSubdivisionTest, RecoversAFanAroundAValenceFiveVertex)
{
    // Five quads around a centre of valence 5, an extraordinary vertex among the seeds.
    polyfix::PolyMesh fan;
    polyfix::addPoint(fan, Eigen::Vector3f(0, 0, 0));
    for (int i = 0; i < 5; ++i)
    {
        const float a = 6.2831853f * i / 5;
        polyfix::addPoint(fan, Eigen::Vector3f(std::cos(a), std::sin(a), 0));
        polyfix::addPoint(fan, Eigen::Vector3f(1.5f * std::cos(a + 0.6f), 1.5f * std::sin(a + 0.6f), 0));
    }
    for (unsigned i = 0; i < 5; ++i)
        polyfix::addFace(fan, {0, 1 + 2 * i, 2 + 2 * i, 1 + 2 * ((i + 1) % 5)});
    const polyfix::Subdivided sub = polyfix::catmullClark(fan);
    const auto fine = levelfix::makeLevel(sub.mesh);
    expectRecovers(fan, sub, reverse(*fine));
}

TEST_F(ReverseSubdivisionTest, RefusesMeshesThatAreNoSubdivision)
{
    struct Case
    {
        const char* name;
        polyfix::PolyMesh mesh;
    } cases[] = {
        // Every vertex of valence 4, no border corner: no seed.
        {"subdivided torus", polyfix::catmullClark(polyfix::torus(4, 4)).mesh},
        // Seeds at the corners, but a 3 x 3 grid of quads is no subdivision.
        {"odd grid", polyfix::grid(3, 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectRefused(*levelfix::makeLevel(c.mesh));
    }
}

TEST_F(ReverseSubdivisionTest, CoarseCornersFollowTheReversedFaceOrder)
{
    // The face point of a once-subdivided quad: its four fine quads listed clockwise; the
    // coarse polygon's corners follow the reverse, i.e. the quad's own winding.
    const polyfix::PolyMesh quad = polyfix::grid(1, 1);
    const polyfix::Subdivided sub = polyfix::catmullClark(quad);
    const auto fine = levelfix::makeLevel(sub.mesh);
    const RoundTrip r = reverse(*fine);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.coarse.counts, (std::vector<unsigned>{4}));
    // Walk the fine quads around the face point in reverse; each quad's first corner is the
    // vertex point it holds. The first met is numbered 0, and the corners come in that order.
    const auto fineFaces = sub.mesh.faces();
    const auto& around = fine->m_vertexFaces[sub.firstFacePoint];
    ASSERT_EQ(around.size(), 4u);
    EXPECT_EQ(r.lower[fineFaces[around.back()][0]], 0);
    std::vector<unsigned> expected;
    for (auto it = around.rbegin(); it != around.rend(); ++it)
        expected.push_back(static_cast<unsigned>(r.lower[fineFaces[*it][0]]));
    EXPECT_EQ(r.coarse.connects, expected);
    EXPECT_EQ(r.coarse.connects, (std::vector<unsigned>{0, 1, 2, 3}));
}

namespace {

// A level whose rings come from the host's vertex iterator, as the shape's own levels do.
std::shared_ptr<Mesh> hostLevel(const polyfix::PolyMesh& m)
{
    Lists rings, faces;
    EXPECT_EQ(Utils::buildRings(m.points, m.connects, m.counts, rings, faces), MS::kSuccess);
    return std::make_shared<Mesh>(m.points, m.connects, m.counts, rings, faces);
}

} // namespace

TEST_F(ReverseSubdivisionTest, MultiMeshRoundTripOnHostRings)
{
    struct Case
    {
        const char* name;
        polyfix::PolyMesh base;
    } cases[] = {{"cube", polyfix::cube()}, {"open grid", polyfix::grid(3, 2)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const polyfix::Subdivided sub = polyfix::catmullClark(c.base);
        MultiMesh mm;
        mm.m_levels.push_back(hostLevel(sub.mesh));
        const auto fine = mm.m_levels[0];
        ASSERT_EQ(mm.reverseSubdivision(), MS::kSuccess);
        ASSERT_EQ(mm.m_levels.size(), 2u);
        EXPECT_EQ(mm.m_currentLevel, 0u);
        EXPECT_EQ(mm.m_levels[1], fine);
        const Mesh& coarse = *mm.m_levels[0];
        RoundTrip r;
        r.ok = true;
        r.coarse.points = coarse.m_pointsA;
        r.coarse.connects = coarse.m_faceConnects;
        r.coarse.counts = coarse.m_faceCounts;
        r.lower = fine->indicesOnLowerLevel;
        r.tags = fine->m_subdTags;
        expectRecovers(c.base, sub, r);
        // The new level is complete: one ring per vertex, triangles, normals.
        EXPECT_EQ(coarse.m_vertexNeighbors.size(), c.base.numVertices());
        EXPECT_EQ(coarse.m_triangles.size(), 6 * c.base.counts.size());
        EXPECT_EQ(coarse.m_normals.size(), coarse.m_pointsA.size());

        // Deltas made on the new level go back up to the fine level's size.
        std::vector<float> deltas(coarse.m_pointsA.size(), 0.5f);
        ASSERT_EQ(mm.subdivideDeltas(deltas), MS::kSuccess);
        EXPECT_EQ(deltas.size(), fine->m_pointsA.size());
        for (float d : deltas) EXPECT_NEAR(d, 0.5f, 1e-6f);
    }
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(ReverseSubdivisionTest, MultiMeshLevelsAndRefusals)
{
    // Twice subdivided: two calls give three levels, each on the new level 0.
    const polyfix::PolyMesh twice = polyfix::catmullClark(polyfix::catmullClark(polyfix::cube()).mesh).mesh;
    MultiMesh mm;
    mm.m_levels.push_back(hostLevel(twice));
    ASSERT_EQ(mm.reverseSubdivision(), MS::kSuccess);
    ASSERT_EQ(mm.reverseSubdivision(), MS::kSuccess);
    ASSERT_EQ(mm.m_levels.size(), 3u);
    EXPECT_EQ(mm.m_levels[0]->m_pointsA.size(), 24u);
    EXPECT_EQ(mm.m_levels[1]->m_pointsA.size(), 26u * 3);
    // The cube has no coarser mesh.
    EXPECT_EQ(mm.reverseSubdivision(), MS::kFailure);
    EXPECT_EQ(mm.m_levels.size(), 3u);
    // Not at level 0: refused, nothing changes.
    mm.m_currentLevel = 1;
    EXPECT_EQ(mm.reverseSubdivision(), MS::kFailure);
    EXPECT_EQ(mm.m_levels.size(), 3u);
    EXPECT_EQ(mm.m_currentLevel, 1u);
    MultiMesh empty;
    EXPECT_EQ(empty.reverseSubdivision(), MS::kFailure);
    EXPECT_TRUE(hosttest::errors().empty());

    // The torus of quads: no seed.
    MultiMesh torus;
    torus.m_levels.push_back(hostLevel(polyfix::catmullClark(polyfix::torus(4, 4)).mesh));
    EXPECT_EQ(torus.reverseSubdivision(), MS::kFailure);
    EXPECT_EQ(torus.m_levels.size(), 1u);
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(ReverseSubdivisionTest, FailedRingBuildLeavesTheLevelList)
{
    MultiMesh mm;
    mm.m_levels.push_back(hostLevel(polyfix::catmullClark(polyfix::cube()).mesh));
    hosttest::failCall("MItMeshVertex::getConnectedFaces", "3");
    EXPECT_EQ(mm.reverseSubdivision(), MS::kFailure);
    EXPECT_EQ(mm.m_levels.size(), 1u);
    const auto errs = hosttest::errors();
    ASSERT_FALSE(errs.empty());
    EXPECT_EQ(errs.back(), "Failed to build ring data and triangle indices.");
}

namespace {

// An open mesh of a pentagon and a triangle on one of its edges.
polyfix::PolyMesh triangleAndPentagon()
{
    polyfix::PolyMesh m = polyfix::polygon(5);
    polyfix::addPoint(m, Eigen::Vector3f(1.2f, -0.9f, 0.0f));
    polyfix::addFace(m, {5, 1, 0});
    return m;
}

} // namespace

// Valid subdivisions whose tags validate although the seeds took pentagon face points (or
// every valence-3 vertex) for vertex points: one subdivision step of what would come back is
// not the mesh, so it is refused like tags that do not validate.
TEST_F(ReverseSubdivisionTest, RefusesCoarseMeshesThatDoNotSubdivideBackToTheMesh)
{
    struct Case
    {
        const char* name;
        polyfix::PolyMesh base;
    } cases[] = {
        {"triangle and pentagon", triangleAndPentagon()},
        {"pentagonal pyramid", polyfix::pyramid(5)},
        {"single pentagon", polyfix::polygon(5)},
        {"tetrahedron", polyfix::tetrahedron()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const polyfix::PolyMesh fine = polyfix::catmullClark(c.base).mesh;
        expectRefused(*levelfix::makeLevel(fine));

        // Through the multi-resolution mesh, on the host's rings: refused, nothing shown,
        // the level list and the level's own tags as they were.
        MultiMesh mm;
        mm.m_levels.push_back(hostLevel(fine));
        const auto only = mm.m_levels[0];
        EXPECT_EQ(mm.reverseSubdivision(), MS::kFailure);
        ASSERT_EQ(mm.m_levels.size(), 1u);
        EXPECT_EQ(mm.m_levels[0], only);
        EXPECT_EQ(mm.m_currentLevel, 0u);
        EXPECT_TRUE(std::all_of(only->m_subdTags.begin(), only->m_subdTags.end(),
                                [](VertexSubdTag t) { return t == kNone; }));
        EXPECT_TRUE(std::all_of(only->indicesOnLowerLevel.begin(), only->indicesOnLowerLevel.end(),
                                [](int k) { return k == -1; }));
        EXPECT_TRUE(hosttest::errors().empty());
    }
}

TEST_F(ReverseSubdivisionTest, TriangleMeshesAndRefinerNumberingStillRecover)
{
    struct Case
    {
        const char* name;
        polyfix::PolyMesh base;
    } cases[] = {
        {"icosahedron", polyfix::icosahedron()},
        {"triangle grid", polyfix::triangleGrid(3, 2)},
        {"cube", polyfix::cube()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const polyfix::Subdivided sub = polyfix::catmullClark(c.base);
        expectRecovers(c.base, sub, reverse(*levelfix::makeLevel(sub.mesh)));

        // Numbered face points first, edge points, then vertex points: the same coarse mesh
        // comes back (polygon sizes and positions), whatever the numbering.
        const polyfix::PolyMesh refined = polyfix::refinerNumbered(sub);
        const RoundTrip r = reverse(*levelfix::makeLevel(refined));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.coarse.numVertices(), c.base.numVertices());
        std::vector<unsigned> counts = r.coarse.counts, expected = c.base.counts;
        std::sort(counts.begin(), counts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(counts, expected);
    }
}

TEST_F(ReverseSubdivisionTest, OctahedronMayComeBackAsTheCubeThatSubdividesToTheSameMesh)
{
    const polyfix::Subdivided sub = polyfix::catmullClark(polyfix::octahedron());
    const RoundTrip r = reverse(*levelfix::makeLevel(sub.mesh));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.coarse.numVertices(), 8u);
    EXPECT_EQ(r.coarse.counts, std::vector<unsigned>(6, 4u));
}

namespace {

// Both meshes as one, b's vertices after a's.
polyfix::PolyMesh joined(const polyfix::PolyMesh& a, const polyfix::PolyMesh& b)
{
    polyfix::PolyMesh m = a;
    m.points.insert(m.points.end(), b.points.begin(), b.points.end());
    m.counts.insert(m.counts.end(), b.counts.begin(), b.counts.end());
    for (const unsigned v : b.connects) m.connects.push_back(v + a.numVertices());
    return m;
}

} // namespace

// The run takes vertices from its stack in batches and runs its passes in parallel; whatever
// it accepts or refuses must be what the plain one-vertex-at-a-time run gives, down to the
// numbering of the coarse vertices: on subdivisions (one and two steps, several numberings,
// high-valence vertices whose lists do not fit a vertex's record), on meshes that are none,
// and on meshes of several pieces.
TEST_F(ReverseSubdivisionTest, BatchedRunGivesTheOneAtATimeResult)
{
    struct Base
    {
        const char* name;
        polyfix::PolyMesh mesh;
    } bases[] = {
        {"cube", polyfix::cube()},
        {"grid", polyfix::grid(4, 3)},
        {"one quad", polyfix::grid(1, 1)},
        {"icosahedron", polyfix::icosahedron()},
        {"octahedron", polyfix::octahedron()},
        {"tetrahedron", polyfix::tetrahedron()},
        {"triangle grid", polyfix::triangleGrid(3, 2)},
        {"torus", polyfix::torus(4, 5)},
        {"pentagon", polyfix::polygon(5)},
        {"nonagon", polyfix::polygon(9)},
        {"square pyramid", polyfix::pyramid(4)},
        {"pentagonal pyramid", polyfix::pyramid(5)},
        {"heptagonal pyramid", polyfix::pyramid(7)},
        {"octagonal pyramid", polyfix::pyramid(8)},
        {"triangle and pentagon", triangleAndPentagon()},
        {"cube and grid", joined(polyfix::cube(), polyfix::grid(3, 3))},
        {"torus and cube", joined(polyfix::torus(3, 4), polyfix::cube())},
    };
    std::mt19937 rng(11);
    int accepted = 0, refused = 0;
    for (const auto& base : bases)
    {
        const polyfix::Subdivided once = polyfix::catmullClark(base.mesh);
        std::vector<unsigned> order(once.mesh.numVertices());
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), rng);
        const std::pair<std::string, polyfix::PolyMesh> meshes[] = {
            {"as built", base.mesh},
            {"once", once.mesh},
            {"twice", polyfix::catmullClark(once.mesh).mesh},
            {"once, shuffled", polyfix::renumbered(once.mesh, order)},
            {"once, refiner numbering", polyfix::refinerNumbered(once)},
        };
        for (const auto& [how, mesh] : meshes)
        {
            SCOPED_TRACE(std::string(base.name) + ", " + how);
            const auto fine = levelfix::makeLevel(mesh);
            oneatatime::Coarse expected;
            const bool expectedOk = oneatatime::reverse(fine->m_pointsA, fine->m_faceConnects, fine->m_faceCounts,
                                                        fine->m_vertexNeighbors, fine->m_vertexFaces, expected);
            const RoundTrip r = reverse(*fine);
            ASSERT_EQ(r.ok, expectedOk);
            (r.ok ? accepted : refused)++;
            if (!r.ok) continue;
            EXPECT_EQ(r.coarse.points, expected.points);
            EXPECT_EQ(r.coarse.connects, expected.connects);
            EXPECT_EQ(r.coarse.counts, expected.counts);
            EXPECT_EQ(r.lower, expected.lower);
            EXPECT_EQ(r.tags, expected.tags);
        }
    }
    // The table holds both outcomes in numbers.
    EXPECT_GE(accepted, 30);
    EXPECT_GE(refused, 15);
}
