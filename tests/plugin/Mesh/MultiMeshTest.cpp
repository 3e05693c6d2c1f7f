/*
 * Exercises a stack of mesh levels, with index 0 the coarsest and the last one the finest, and the
 * delta subdivision between neighbouring levels. Each finer level holds the tables that tie it to
 * the level below, above all indicesOnLowerLevel, which names a coarse vertex or is negative when
 * there is none. Whole point sets travel down through that map, while deltas travel up from the
 * current level to the finest. The first group of tests drives MultiMesh and the second calls
 * SubdivideDeltas directly against hand-worked numbers. Failing states are made by editing
 * m_currentLevel or the maps before the call, and messages are then read from the host's records.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>

#include "HostTesting.h"
#include "LevelFixtures.h"
#include "Mesh/MultiMesh/MultiMesh.h"
#include "Mesh/MultiMesh/SubdivideDeltas.h"

using namespace tovrik;

namespace {
// Points are stored flat as x, y, z, so the float count is three times the vertex count.
size_t vertexCount(const MultiMesh& mm, size_t level) { return mm.m_levels[level]->m_pointsA.size() / 3; }

// One step of delta subdivision onto the finer level's tables.
bool subdivideOnto(const std::vector<float>& coarseDeltas, const Mesh& fine, std::vector<float>& fineDeltas)
{
    // All the tables come from the finer mesh, because it describes the step that leads to it. The
    // output must already have the finer level's row count: the call writes through a view and
    // returns false on a wrong size rather than resizing.
    return SubdivideDeltas::subdivideDeltas(EigenUtils::asEigenConst(coarseDeltas), fine.m_subdTags,
                                            fine.indicesOnLowerLevel, fine.m_faces, fine.m_vertexNeighbors,
                                            fine.m_vertexFaces, EigenUtils::asEigen(fineDeltas));
}
} // namespace

// Several tests compare the full list of recorded messages without clearing it first, so they
// depend on each test starting with empty records.
class MultiMeshTest : public hosttest::HostTest {};

TEST_F(MultiMeshTest, EmptyList)
{
    MultiMesh mm;
    EXPECT_EQ(mm.getCurrentLevel(), nullptr);
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"MultiMesh: current level exceeds number of levels"}));
    EXPECT_EQ(mm.topLevelMesh(), nullptr);
    // Drops the message from getCurrentLevel, so the next check shows that the two level moves
    // fail without logging anything.
    hosttest::clearRecords();
    EXPECT_EQ(mm.levelUp(), MS::kFailure);
    EXPECT_EQ(mm.levelDown(), MS::kFailure);
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_EQ(mm.setAllLevelPoints({1, 2, 3}), MS::kFailure);
    std::vector<float> deltas{1, 2, 3};
    EXPECT_EQ(mm.subdivideDeltas(deltas), MS::kFailure);
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"[setAllLevelPoints] empty levels",
                                                            "MultiMesh::subdivideDeltas: No levels available."}));
    // With no levels these have nothing to loop over; the test only needs them to return normally.
    mm.showAllFaces();
    mm.hideAllFaces();
}

TEST_F(MultiMeshTest, OneLevel)
{
    MultiMesh mm;
    mm.m_levels.push_back(levelfix::makeLevel(polyfix::cube()));
    // 24 floats are one delta row for each of the cube's 8 vertices. The only level is also the
    // finest, so no step runs and the values come back as they went in.
    std::vector<float> deltas(24, 0.5f);
    EXPECT_EQ(mm.subdivideDeltas(deltas), MS::kSuccess);
    EXPECT_EQ(deltas, std::vector<float>(24, 0.5f));
    // 9 cannot be a component of a unit normal, so it marks normals that were not recomputed. Both
    // moves below succeed while staying on level 0 and must leave the marker alone.
    mm.m_levels[0]->m_normals.assign(24, 9.0f);
    EXPECT_EQ(mm.levelUp(), MS::kSuccess);
    EXPECT_EQ(mm.levelDown(), MS::kSuccess);
    EXPECT_EQ(mm.m_currentLevel, 0u);
    EXPECT_EQ(mm.m_levels[0]->m_normals, std::vector<float>(24, 9.0f));
    EXPECT_EQ(mm.getCurrentLevel(), mm.m_levels[0]);
    EXPECT_EQ(mm.topLevelMesh(), mm.m_levels[0]);
}

TEST_F(MultiMeshTest, LevelMovesRecomputeTheNewLevelsNormals)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 2);
    ASSERT_EQ(mm.m_levels.size(), 3u);
    // Marks every level, so each later check can tell whether a move recomputed that level's
    // normals: still 9 means untouched.
    for (auto& l : mm.m_levels) l->m_normals.assign(l->m_normals.size(), 9.0f);
    EXPECT_EQ(mm.levelDown(), MS::kSuccess);  // at 0: nothing
    EXPECT_EQ(mm.m_levels[0]->m_normals[0], 9.0f);
    EXPECT_EQ(mm.levelUp(), MS::kSuccess);
    EXPECT_EQ(mm.m_currentLevel, 1u);
    EXPECT_NE(mm.m_levels[1]->m_normals[0], 9.0f);
    EXPECT_EQ(mm.goToHighestLevel(), MS::kSuccess);
    EXPECT_EQ(mm.m_currentLevel, 2u);
    EXPECT_NE(mm.m_levels[2]->m_normals[0], 9.0f);
    mm.m_levels[2]->m_normals.assign(mm.m_levels[2]->m_normals.size(), 9.0f);
    EXPECT_EQ(mm.levelUp(), MS::kSuccess);  // at the finest: nothing
    EXPECT_EQ(mm.m_levels[2]->m_normals[0], 9.0f);

    // Out of range: the decremented value stays.
    mm.m_currentLevel = 7;
    // With three levels, 7 is decremented to 6, which is still out of range, so the call fails.
    EXPECT_EQ(mm.levelDown(), MS::kFailure);
    EXPECT_EQ(mm.m_currentLevel, 6u);
    EXPECT_EQ(mm.getCurrentLevel(), nullptr);
}

TEST_F(MultiMeshTest, SetAllLevelPointsPushesDown)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 2);
    const size_t top = vertexCount(mm, 2);
    std::vector<float> input(3 * top);
    // Every float is different, so a value copied from the wrong vertex or the wrong axis shows up
    // in the comparisons.
    for (size_t i = 0; i < input.size(); ++i) input[i] = float(i);
    ASSERT_EQ(mm.setAllLevelPoints(input), MS::kSuccess);
    EXPECT_EQ(mm.m_levels[2]->m_pointsA, input);
    // Every coarser vertex takes the point of the finer vertex that maps to it.
    for (size_t l = 2; l > 0; --l)
    {
        // Level l owns the map into level l - 1, which is why the loop stops before level 0.
        const Mesh& f = *mm.m_levels[l];
        const Mesh& c = *mm.m_levels[l - 1];
        for (size_t i = 0; i < f.indicesOnLowerLevel.size(); ++i)
        {
            const int k = f.indicesOnLowerLevel[i];
            // A negative entry marks a fine vertex with no coarse counterpart, so it passes no
            // point down.
            if (k < 0) continue;
            for (int a = 0; a < 3; ++a) EXPECT_EQ(c.m_pointsA[3 * k + a], f.m_pointsA[3 * i + a]);
        }
        EXPECT_EQ(c.m_pointsB, c.m_pointsA);
    }

    // A coarse vertex that no finer vertex points to gets the origin.
    std::vector<int>& map = mm.m_levels[1]->indicesOnLowerLevel;
    // Finds the level 1 vertex that feeds coarse vertex 3. The iterator is kept so that the entry
    // can be cut and later put back.
    const auto it = std::find(map.begin(), map.end(), 3);
    ASSERT_NE(it, map.end());
    *it = -1;
    ASSERT_EQ(mm.setAllLevelPoints(input), MS::kSuccess);
    EXPECT_EQ(mm.m_levels[0]->m_pointsA[9], 0.0f);
    // The first call left a value of the form 3i + 2 here, which is never 0, so a zero shows that
    // the second call rewrote the row instead of leaving the old point. Vertex 3 occupies floats 9
    // to 11.
    EXPECT_EQ(mm.m_levels[0]->m_pointsA[11], 0.0f);
    *it = 3;
}

TEST_F(MultiMeshTest, SetAllLevelPointsFailures)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 1);
    const std::vector<float> fineBefore = mm.m_levels[1]->m_pointsA;
    const std::vector<float> coarseBefore = mm.m_levels[0]->m_pointsA;

    // Shorter than the finest level: that level fails, nothing changes.
    EXPECT_EQ(mm.setAllLevelPoints(std::vector<float>(fineBefore.size() - 3, 1.0f)), MS::kFailure);
    EXPECT_EQ(mm.m_levels[1]->m_pointsA, fineBefore);
    EXPECT_EQ(mm.m_levels[0]->m_pointsA, coarseBefore);
    ASSERT_EQ(hosttest::statusReports().size(), 1u);

    std::vector<float> input(fineBefore.size(), 2.0f);
    // The coarse cube has points 0 to 7, so 8 is the first index out of range and tests the exact
    // bound.
    mm.m_levels[1]->indicesOnLowerLevel[5] = 8;
    hosttest::clearRecords();
    EXPECT_EQ(mm.setAllLevelPoints(input), MS::kFailure);
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{
                                      "[setAllLevelPoints] index on lower level exceeds number of points 8, num points 8"}));
    // The finest level keeps its new points.
    EXPECT_EQ(mm.m_levels[1]->m_pointsA, input);

    // The bad index 8 is still in the map, yet only the size mismatch is reported below: the size
    // is checked before any entry is read.
    mm.m_levels[1]->indicesOnLowerLevel.pop_back();
    hosttest::clearRecords();
    EXPECT_EQ(mm.setAllLevelPoints(input), MS::kFailure);
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"[setAllLevelPoints] indicesOnLowerLevel size mismatch"}));
}

TEST_F(MultiMeshTest, HideAndShowAllFaces)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 2);
    std::vector<size_t> triangles;
    for (auto& l : mm.m_levels) triangles.push_back(l->m_triangles.size());
    mm.hideAllFaces();
    for (auto& l : mm.m_levels)
    {
        EXPECT_TRUE(l->m_triangles.empty());
        EXPECT_TRUE(l->m_wireframeIndices.empty());
        // Spoils the normals while the faces are hidden, so the check after showing them proves
        // that they are recomputed and not just kept.
        l->m_normals.assign(l->m_normals.size(), 9.0f);
    }
    mm.showAllFaces();
    for (size_t i = 0; i < mm.m_levels.size(); ++i)
    {
        EXPECT_EQ(mm.m_levels[i]->m_triangles.size(), triangles[i]);
        EXPECT_NE(mm.m_levels[i]->m_normals[0], 9.0f);
    }
}

TEST_F(MultiMeshTest, SubdivideDeltasUpThroughEveryLevel)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 2);
    std::vector<float> deltas(3 * vertexCount(mm, 0));
    // Only y is set; x and z stay 0, so the checks below would also notice one axis leaking into
    // another.
    for (size_t v = 0; v < deltas.size() / 3; ++v) deltas[3 * v + 1] = 0.25f;
    ASSERT_EQ(mm.subdivideDeltas(deltas), MS::kSuccess);
    // The vector is resized in place: it goes in with level 0's rows and comes out with level 2's,
    // after two steps.
    ASSERT_EQ(deltas.size(), 3 * vertexCount(mm, 2));
    // A constant delta stays that constant on a closed mesh.
    for (size_t v = 0; v < deltas.size() / 3; ++v)
    {
        EXPECT_NEAR(deltas[3 * v], 0.0f, 1e-6f);
        EXPECT_NEAR(deltas[3 * v + 1], 0.25f, 1e-6f);
    }

    // From the middle level: one step.
    mm.m_currentLevel = 1;
    // The input must have the rows of the current level, here level 1, and not those of the
    // coarsest.
    std::vector<float> mid(3 * vertexCount(mm, 1), 1.0f);
    ASSERT_EQ(mm.subdivideDeltas(mid), MS::kSuccess);
    EXPECT_EQ(mid.size(), 3 * vertexCount(mm, 2));
    // From the finest level: unchanged.
    std::vector<float> same = mid;
    mm.m_currentLevel = 2;
    EXPECT_EQ(mm.subdivideDeltas(same), MS::kSuccess);
    EXPECT_EQ(same, mid);
}

TEST_F(MultiMeshTest, SubdivideDeltasNeverReadsOutsideTheDeltas)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 2);
    // Each row breaks one precondition. The first two give fewer than the 8 rows level 0 needs.
    // The next two spoil level 1's map, with -1 for a missing index and 8 as the first index past
    // rows 0 to 7. The last spoils level 2, so the step to level 1 succeeds and only the following
    // one fails.
    struct Case
    {
        const char* name;
        size_t level;     // level whose map is spoilt
        int spoil;        // new lower index of its first vertex point, or 0 for none
        size_t deltaRows; // rows of the current level's deltas
    } cases[] = {
        {"deltas shorter than the level", 0, 0, 5},
        {"deltas empty", 0, 0, 0},
        {"vertex point without a coarse index", 1, -1, 8},
        {"vertex point beyond the deltas", 1, 8, 8},
        {"second step fails", 2, 1000, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new pyramid for each case keeps one case's spoilt map from affecting the next.
        MultiMesh m = levelfix::pyramid(polyfix::cube(), 2);
        if (c.spoil != 0)
        {
            Mesh& l = *m.m_levels[c.level];
            // Picks a vertex point because its map entry is the one used to read a coarse row. The
            // level must contain such a tag, otherwise the index would be one past the end.
            const size_t vp = std::find(l.m_subdTags.begin(), l.m_subdTags.end(), kVertexPoint) - l.m_subdTags.begin();
            l.indicesOnLowerLevel[vp] = c.spoil;
        }
        hosttest::clearRecords();
        std::vector<float> deltas(3 * c.deltaRows, 1.0f);
        EXPECT_EQ(m.subdivideDeltas(deltas), MS::kFailure);
        const auto errs = hosttest::errors();
        ASSERT_FALSE(errs.empty());
        // Only the last message is compared, so more detailed ones may come before it.
        EXPECT_EQ(errs.back(), "MultiMesh::subdivideDeltas: Subdivision failed.");
    }
}

// The multi-resolution mesh keeps its step arrays between strokes: each stroke's result must
// equal the steps run one by one on fresh arrays, whatever the strokes before it left behind,
// and a failed later step leaves the deltas of the last level reached.
TEST_F(MultiMeshTest, SubdivideDeltasRepeatedStrokesMatchStepByStep)
{
    MultiMesh mm = levelfix::pyramid(polyfix::cube(), 2);
    // Takes the deltas by value and gives every step a new zeroed array, so nothing carries over
    // between calls. It starts at from + 1 because level l holds the tables for the step from l -
    // 1 to l.
    const auto stepByStep = [&mm](std::vector<float> deltas, size_t from) {
        for (size_t l = from + 1; l < mm.m_levels.size(); ++l)
        {
            std::vector<float> finer(3 * vertexCount(mm, l), 0.0f);
            // This has to be an EXPECT: a failing ASSERT does a plain return, which does not
            // compile in a lambda that returns a vector.
            EXPECT_TRUE(subdivideOnto(deltas, *mm.m_levels[l], finer));
            deltas.swap(finer);
        }
        return deltas;
    };
    // Mixing remainders of 7 and 3 gives neighbouring rows and axes unlike values. With scale 1,
    // float 5 becomes 5 - 0.5 * 2 = 4.
    const auto ramp = [](size_t rows, float scale) {
        std::vector<float> d(3 * rows);
        for (size_t i = 0; i < d.size(); ++i) d[i] = scale * float(i % 7) - 0.5f * float(i % 3);
        return d;
    };
    // The start level switches between 0 and 1, so strokes of two steps and of one step follow
    // each other and would reveal values or sizes left from the stroke before.
    struct Stroke
    {
        size_t level;
        float scale;
    } strokes[] = {{0, 1.0f}, {0, -2.0f}, {1, 0.5f}, {0, 3.0f}, {1, -1.0f}};
    for (const auto& stroke : strokes)
    {
        SCOPED_TRACE(std::to_string(stroke.level) + " " + std::to_string(stroke.scale));
        mm.m_currentLevel = static_cast<std::uint32_t>(stroke.level);
        const std::vector<float> coarse = ramp(vertexCount(mm, stroke.level), stroke.scale);
        // subdivideDeltas overwrites its argument, and the untouched input is still needed for the
        // step-by-step run.
        std::vector<float> deltas = coarse;
        ASSERT_EQ(mm.subdivideDeltas(deltas), MS::kSuccess);
        const std::vector<float> expected = stepByStep(coarse, stroke.level);
        ASSERT_EQ(deltas.size(), expected.size());
        for (size_t i = 0; i < deltas.size(); ++i) EXPECT_FLOAT_EQ(deltas[i], expected[i]) << i;
    }

    // The second of two steps fails: the deltas are those of the middle level.
    mm.m_currentLevel = 0;
    Mesh& top = *mm.m_levels[2];
    const size_t vp = std::find(top.m_subdTags.begin(), top.m_subdTags.end(), kVertexPoint) - top.m_subdTags.begin();
    // Far beyond level 1's rows, so the step to level 1 works and the step to level 2 fails.
    top.indicesOnLowerLevel[vp] = 1000;
    const std::vector<float> coarse = ramp(vertexCount(mm, 0), 2.0f);
    std::vector<float> deltas = coarse;
    EXPECT_EQ(mm.subdivideDeltas(deltas), MS::kFailure);
    std::vector<float> middle(3 * vertexCount(mm, 1), 0.0f);
    ASSERT_TRUE(subdivideOnto(coarse, *mm.m_levels[1], middle));
    // A size equal to level 1's shows that the vector holds the result of the first step, neither
    // the original input nor a partly filled finest level.
    ASSERT_EQ(deltas.size(), middle.size());
    for (size_t i = 0; i < deltas.size(); ++i) EXPECT_FLOAT_EQ(deltas[i], middle[i]) << i;
}

class SubdivideDeltasTest : public hosttest::HostTest {};

namespace {
// A coarse mesh subdivided once in the test, and the two levels the reverse subdivision
// makes of it (the fine level keeps the subdivider's vertex numbering).
struct OneStep
{
    // The subdivided mesh goes in as the only level, and pushCoarser then puts the recovered
    // coarse level in front of it, so the fine mesh ends up at index 1.
    explicit OneStep(const polyfix::PolyMesh& base) : coarse(base), sub(polyfix::catmullClark(base))
    {
        mm.m_levels.push_back(levelfix::makeLevel(sub.mesh));
        ok = levelfix::pushCoarser(mm);
    }
    // Index 1 exists only if pushCoarser succeeded, so tests must assert ok before calling this.
    const Mesh& fine() const { return *mm.m_levels[1]; }
    // Sized from the recovered level 0, whose vertex order may differ from the base mesh; rows
    // must be found through the fine level's indicesOnLowerLevel.
    std::vector<float> zeroCoarseDeltas() const { return std::vector<float>(mm.m_levels[0]->m_pointsA.size(), 0.0f); }

    polyfix::PolyMesh coarse;
    polyfix::Subdivided sub;
    MultiMesh mm;
    bool ok = false;
};
} // namespace

TEST_F(SubdivideDeltasTest, FollowsTheCatmullClarkRulesOnAKnownDelta)
{
    // Coarse 2 x 2 grid, one subdivision; delta (0, 0, 1) at the centre vertex.
    const OneStep step(polyfix::grid(2, 2));
    ASSERT_TRUE(step.ok);
    const polyfix::PolyMesh& coarse = step.coarse;
    const polyfix::Subdivided& sub = step.sub;
    const Mesh& fine = step.fine();
    // Vertex point 4 (the centre) on the recovered coarse level.
    const int centre = fine.indicesOnLowerLevel[4];
    ASSERT_GE(centre, 0);
    std::vector<float> coarseDeltas = step.zeroCoarseDeltas();
    coarseDeltas[3 * centre + 2] = 1.0f;

    // The 7 is a marker: a row the call failed to write would not match any expected value.
    std::vector<float> fineDeltas(fine.m_pointsA.size(), 7.0f);
    ASSERT_TRUE(subdivideOnto(coarseDeltas, fine, fineDeltas));
    auto dz = [&](unsigned v) { return fineDeltas[3 * v + 2]; };
    // Face points and interior edge points are linear in the points: they match Catmull-Clark
    // of the moved mesh. (A border edge point here also averages its face point.)
    polyfix::PolyMesh moved = coarse;
    moved.points[3 * 4 + 2] += 1.0f;
    const polyfix::Subdivided movedSub = polyfix::catmullClark(moved);
    // The subdivider numbers the base vertices first, then face points, then edge points. An
    // interior vertex has as many neighbours as faces, while a border one has one neighbour more,
    // so this condition leaves out the border edge points.
    for (unsigned v = sub.firstFacePoint; v < sub.mesh.numVertices(); ++v)
        if (fine.m_vertexNeighbors[v].size() == fine.m_vertexFaces[v].size())
            EXPECT_NEAR(dz(v), movedSub.mesh.points[3 * v + 2] - sub.mesh.points[3 * v + 2], 1e-6f) << v;
    // Each of the four quads has the centre as one of its corners, so its face point moves by 1 /
    // 4.
    for (unsigned v = sub.firstFacePoint; v < sub.firstEdgePoint; ++v) EXPECT_FLOAT_EQ(dz(v), 0.25f);
    // The mean of two ends and two face points: (0 + 1 + 0.25 + 0.25) / 4 = 0.375. Edge keys hold
    // the smaller vertex index first.
    EXPECT_FLOAT_EQ(dz(sub.edgePoint.at({1, 4})), 0.375f);   // interior edge at the centre
    // Neither end moves and there is one face point: (0 + 0 + 0.25) / 3.
    EXPECT_FLOAT_EQ(dz(sub.edgePoint.at({0, 1})), 0.25f / 3); // border edge
    // Vertex points: the centre (Favg + 2 Eavg + (m - 3) P) / m; the border ones the mean of
    // their border edge points.
    EXPECT_FLOAT_EQ(dz(4), (0.25f + 2 * 0.375f + 1.0f) / 4);
    // Border edges 0-1 and 1-2 both have edge points at 0.25 / 3, so their mean is the same.
    EXPECT_FLOAT_EQ(dz(1), 0.25f / 3);
    EXPECT_FLOAT_EQ(dz(0), 0.25f / 3);
    for (unsigned v = 0; v < sub.mesh.numVertices(); ++v)
    {
        EXPECT_EQ(fineDeltas[3 * v], 0.0f);
        EXPECT_EQ(fineDeltas[3 * v + 1], 0.0f);
    }
}

TEST_F(SubdivideDeltasTest, OneVertexDeltaStaysOnItsPolygons)
{
    const OneStep step(polyfix::grid(4, 4));
    ASSERT_TRUE(step.ok);
    const polyfix::PolyMesh& coarse = step.coarse;
    const polyfix::Subdivided& sub = step.sub;
    const Mesh& fine = step.fine();
    std::vector<float> coarseDeltas = step.zeroCoarseDeltas();
    // A 4 x 4 grid has 5 vertices in a row, so row 1, column 1 is 1 * 5 + 1 = 6.
    const unsigned moved = 6;  // coarse (1, 1)
    coarseDeltas[3 * fine.indicesOnLowerLevel[moved]] = 1.0f;
    std::vector<float> fineDeltas(fine.m_pointsA.size());
    ASSERT_TRUE(subdivideOnto(coarseDeltas, fine, fineDeltas));
    // Allowed: the corners, face points and edge points of the coarse polygons around it.
    std::set<unsigned> allowed;
    // Four quads touch the vertex, which gives 9 corners, 4 face points and 12 edge points, 25
    // allowed vertices in all.
    const auto faces = coarse.faces();
    for (unsigned f = 0; f < faces.size(); ++f)
    {
        if (std::find(faces[f].begin(), faces[f].end(), moved) == faces[f].end()) continue;
        allowed.insert(sub.firstFacePoint + f);
        for (size_t i = 0; i < faces[f].size(); ++i)
        {
            // The remainder joins the last corner to the first: in a quad, i = 3 pairs corner 3
            // with corner 0.
            const unsigned a = faces[f][i], b = faces[f][(i + 1) % faces[f].size()];
            allowed.insert(a);
            allowed.insert(sub.edgePoint.at({std::min(a, b), std::max(a, b)}));
        }
    }
    // Checks one direction only: a moved vertex must be in the set, but a vertex in the set need
    // not move.
    for (unsigned v = 0; v < sub.mesh.numVertices(); ++v)
        if (fineDeltas[3 * v] != 0.0f) EXPECT_TRUE(allowed.count(v)) << v;
    // Without this, a result of all zeros would pass the loop above.
    EXPECT_GT(fineDeltas[3 * moved], 0.0f);
}

TEST_F(SubdivideDeltasTest, ConstantDeltaOnAnOpenGrid)
{
    MultiMesh mm = levelfix::pyramid(polyfix::grid(3, 2), 1);
    const Mesh& fine = *mm.m_levels[1];
    std::vector<float> coarseDeltas(mm.m_levels[0]->m_pointsA.size());
    // i steps over whole rows, so i is x and i + 2 is z.
    for (size_t i = 0; i < coarseDeltas.size(); i += 3) coarseDeltas[i] = 2.0f, coarseDeltas[i + 2] = -1.0f;
    std::vector<float> fineDeltas(fine.m_pointsA.size());
    ASSERT_TRUE(subdivideOnto(coarseDeltas, fine, fineDeltas));
    // The border rules are averages too, so a constant survives them: a border edge point gives (2
    // + 2 + 2) / 3 = 2.
    for (size_t i = 0; i < fineDeltas.size(); i += 3)
    {
        EXPECT_NEAR(fineDeltas[i], 2.0f, 1e-6f) << i / 3;
        EXPECT_NEAR(fineDeltas[i + 2], -1.0f, 1e-6f) << i / 3;
    }
}

// The output and the per-vertex tables must agree with the finer level's vertex count, and a
// mismatch returns false. A finer level with no vertices is still a success, even though the
// coarse deltas are not empty.
TEST_F(SubdivideDeltasTest, SizeChecks)
{
    MultiMesh mm = levelfix::pyramid(polyfix::grid(2, 2), 1);
    const Mesh& fine = *mm.m_levels[1];
    std::vector<float> coarseDeltas(mm.m_levels[0]->m_pointsA.size(), 1.0f);
    // One row short of the finer level.
    std::vector<float> out(fine.m_pointsA.size() - 3, 5.0f);
    EXPECT_FALSE(subdivideOnto(coarseDeltas, fine, out));
    std::vector<float> full(fine.m_pointsA.size(), 5.0f);
    std::vector<std::vector<unsigned int>> shortFaces = fine.m_vertexFaces;
    // Every other argument has the right size here, so the missing last row of the vertex-face
    // table alone causes the failure.
    shortFaces.pop_back();
    EXPECT_FALSE(SubdivideDeltas::subdivideDeltas(EigenUtils::asEigenConst(coarseDeltas), fine.m_subdTags,
                                                  fine.indicesOnLowerLevel, fine.m_faces, fine.m_vertexNeighbors,
                                                  ListTable(shortFaces), EigenUtils::asEigen(full)));
    // Empty finer level: nothing to do.
    EXPECT_TRUE(SubdivideDeltas::subdivideDeltas(EigenUtils::asEigenConst(coarseDeltas), {}, {}, {}, {}, {},
                                                 EigenUtils::PointsView(nullptr, 0, 3)));
}

TEST_F(SubdivideDeltasTest, VertexPointsReadingVertexPointsKeepTheVertexOrder)
{
    // No proper subdivision: border vertex point 0 reads vertex point 1, which reads edge point
    // 2. In vertex order vertex 0 comes first and still sees a zero row for vertex 1.
    const std::vector<float> coarse = {1, 2, 3, 5, 5, 5};
    const std::vector<VertexSubdTag> tags = {kVertexPoint, kVertexPoint, kEdgePoint};
    // Vertex points 0 and 1 sit on coarse rows 0 and 1; the edge point has no coarse row of its
    // own.
    const std::vector<std::int32_t> lower = {0, 1, -1};
    const ListTable faces;
    // Neighbours are fine vertex numbers. Edge point 2 lists vertex 0, whose coarse row is (1, 2,
    // 3), and with no faces to average it takes exactly that value.
    const ListTable neighbours(std::vector<std::vector<unsigned int>>{{1, 2}, {2}, {0}});
    // One empty list for each fine vertex, since the table needs a row per vertex even when there
    // are no faces.
    const ListTable vertexFaces(std::vector<std::vector<unsigned int>>(3));
    // Starts at 7, not 0, so the zero row that vertex 0 sees must come from the call clearing its
    // output.
    std::vector<float> fine(9, 7.0f);
    ASSERT_TRUE(SubdivideDeltas::subdivideDeltas(EigenUtils::asEigenConst(coarse), tags, lower, faces, neighbours,
                                                 vertexFaces, EigenUtils::asEigen(fine)));
    // Edge point 2 is set first, to (1, 2, 3). Vertex 0 then averages the zero row of vertex 1
    // with it, giving (0.5, 1, 1.5), and vertex 1 copies it. Handling vertex 1 before vertex 0
    // would make row 0 (1, 2, 3) instead, so this result pins the order. The halves are exact in
    // float, which allows plain equality.
    EXPECT_EQ(fine, (std::vector<float>{0.5f, 1, 1.5f, 1, 2, 3, 1, 2, 3}));
}
