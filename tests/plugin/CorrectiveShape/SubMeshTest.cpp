/*
 * Checks SubMesh, which cuts a vertex region out of a mesh, adds sculpt deltas to it, smooths it
 * and blends it back into the full point table. Small cases on a 3 x 3 grid pin down single steps:
 * the index maps, refusals, tangent-space rotation, smoothing and blending. Larger cases run the
 * whole sequence through evaluate() and compare it with straightforward(), with a one-thread run,
 * or with a newly built region. The sequence has a fixed order: rebuild, set the current points,
 * transfer the deltas, smooth, then apply. Inputs are full-mesh tables with one row per vertex,
 * while m_current and the border flags are indexed by position in the region list.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <cmath>
#include <functional>

#include "HostTesting.h"
#include "Nodes/CorrectiveShape/SubMesh.h"

using tovrik::SubMesh;

namespace {

// A 3 x 3 vertex grid in the xy plane, vertex r * 3 + c at (c, r, 0), two triangles per quad,
// with its ring list.
struct Grid
{
    Eigen::MatrixXf points = Eigen::MatrixXf::Zero(9, 3);
    std::vector<MIntArray> rings = std::vector<MIntArray>(9);
    MIntArray triangles;

    Grid()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) points.row(r * 3 + c) << float(c), float(r), 0.0f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // The guards below leave out neighbours beyond the grid edge, so ring lengths
                // vary: vertex 0 gets {1, 3} and the centre, vertex 4, gets {3, 1, 5, 7}.
                const int v = r * 3 + c;
                if (c > 0) rings[v].append(v - 1);
                if (r > 0) rings[v].append(v - 3);
                if (c < 2) rings[v].append(v + 1);
                if (r < 2) rings[v].append(v + 3);
            }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                // Both triangles share the diagonal from v to v + 4 and run counter-clockwise seen
                // from +z. For v = 0 they are (0, 1, 4) and (0, 4, 3). The expected triangle lists
                // and corner counts in the tests depend on this split.
                const int v = r * 3 + c;
                for (int k : {v, v + 1, v + 4, v, v + 4, v + 3}) triangles.append(k);
            }
    }
};

// Keeps the order and any duplicates of the initializer, which matters because a position in a
// region list is the vertex's local index.
MIntArray listOf(std::initializer_list<int> values)
{
    MIntArray a;
    for (int v : values) a.append(v);
    return a;
}

Eigen::Matrix3f rotation(const Eigen::Vector3f& axis, float degrees)
{
    // AngleAxis needs a unit axis, so callers may pass one of another non-zero length, such as (1,
    // 2, 3).
    return Eigen::AngleAxisf(degrees * float(M_PI) / 180.0f, axis.normalized()).toRotationMatrix();
}

// Builds a region over the whole grid with the given delta on vertex 4 only.
SubMesh centreRegion(const Grid& g, const Eigen::Vector3f& delta, const MIntArray& region)
{
    Eigen::MatrixXf d = Eigen::MatrixXf::Zero(9, 3);
    d.row(4) = delta.transpose();
    const Eigen::MatrixXf offset = g.points + d;
    SubMesh s;
    // This is an EXPECT because the ASSERT macros return without a value and so do not compile in
    // a function that returns one. After a failure the test continues with the region as rebuild
    // left it.
    EXPECT_TRUE(s.rebuild(g.points, offset, g.rings, region, g.triangles, d));
    return s;
}

// Copies into a std::vector, which the test macros can compare element by element and print on
// failure.
std::vector<int> values(const MIntArray& a)
{
    std::vector<int> r;
    for (unsigned int i = 0; i < a.length(); ++i) r.push_back(a[i]);
    return r;
}

const MIntArray kAll = listOf({0, 1, 2, 3, 4, 5, 6, 7, 8});

// A bumpy side x side grid large enough for the region loops to split into several tasks, with
// a region of a disc and scattered single vertices, and an incoming surface bent away from it.
struct BigGrid
{
    // The initializers of points and rings read n, so n has to stay the first member declared:
    // members are initialized in declaration order, not in the order written here.
    explicit BigGrid(int side) : n(side * side), points(n, 3), rings(static_cast<size_t>(n))
    {
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
            {
                const int v = r * side + c;
                points.row(v) << 0.1f * c, 0.1f * r, 0.3f * std::sin(0.21f * c) * std::cos(0.17f * r);
                if (c > 0) rings[v].append(v - 1);
                if (r > 0) rings[v].append(v - side);
                if (c + 1 < side) rings[v].append(v + 1);
                if (r + 1 < side) rings[v].append(v + side);
            }
        for (int r = 0; r + 1 < side; ++r)
            for (int c = 0; c + 1 < side; ++c)
            {
                const int v = r * side + c;
                // Alternate diagonals, so corners see different triangle fans.
                if ((r + c) % 2)
                    for (int k : {v, v + 1, v + side + 1, v, v + side + 1, v + side}) triangles.append(k);
                else
                    for (int k : {v, v + 1, v + side, v + 1, v + side + 1, v + side}) triangles.append(k);
            }
        current = points;
        // Turns each point about the y axis by an angle that grows with x, from 0 at x = 0 to
        // about 5.6 radians at the far edge of a 140-wide grid. The rotation therefore differs
        // from triangle to triangle, and a tangent-space result cannot be matched by one rotation
        // for the whole mesh.
        for (int v = 0; v < n; ++v)
        {
            const Eigen::Vector3f p = points.row(v).transpose();
            const float bend = 0.4f * p.x();
            current.row(v) << p.x() * std::cos(bend) - p.z() * std::sin(bend), p.y() + 0.05f * std::sin(3.0f * p.x()),
                p.x() * std::sin(bend) + p.z() * std::cos(bend);
        }
    }

    // The disc around (cx, cy) of the given radius and every `every`-th vertex elsewhere.
    MIntArray region(float cx, float cy, float radius, int every) const
    {
        // The loop yields ascending indices without duplicates. Vertex 0 is always in the list
        // because 0 % every is 0, and every itself must not be zero. The scattered vertices give
        // the region many members whose neighbours lie outside it.
        MIntArray list;
        for (int v = 0; v < n; ++v)
        {
            const float dx = points(v, 0) - cx, dy = points(v, 1) - cy;
            if (dx * dx + dy * dy < radius * radius || v % every == 0) list.append(v);
        }
        return list;
    }

    Eigen::MatrixXf deltaOn(const MIntArray& list, float seed) const
    {
        Eigen::MatrixXf d = Eigen::MatrixXf::Zero(n, 3);
        for (unsigned int k = 0; k < list.length(); ++k)
        {
            // The z part stays between 0.04 and 0.06, so no listed vertex has a delta near the
            // 1e-8 cutoff. The seed changes only x and y: two tables made for the same list with
            // different seeds agree in z.
            const float v = float(list[k]);
            d.row(list[k]) << 0.02f * std::sin(seed * v), 0.03f * std::cos(1.3f * seed * v), 0.05f + 0.01f * std::sin(v);
        }
        return d;
    }

    int n;
    Eigen::MatrixXf points, current;
    std::vector<MIntArray> rings;
    MIntArray triangles;
};

// One evaluation of a layer: the incoming points with the layer's deltas (in tangent space or
// not) and its smoothing, as the deformer runs it.
Eigen::MatrixXf evaluate(SubMesh& s, const Eigen::MatrixXf& current, bool tangentSpace, int iterations)
{
    // The copy has to hold the incoming points until applyToGlobal, which mixes them with the
    // region's result. The weight 0.8 and the envelope 0.9 are repeated as constants in
    // straightforward(), so a change here needs the same change there.
    Eigen::MatrixXf out = current;
    s.setCurrentPoints(out);
    s.transferSculptDeltas(tangentSpace, 0.8f, out);
    s.deltaMush(iterations);
    s.applyToGlobal(out, 0.9f);
    return out;
}

// The evaluation written plainly, one vertex and one triangle at a time, on per-vertex lists and
// a relax matrix built from its entries.
Eigen::MatrixXf straightforward(const BigGrid& g, const MIntArray& list, const Eigen::MatrixXf& delta, bool tangentSpace,
                                int iterations)
{
    const int h = int(list.length());
    // Maps a global vertex to its position in the list, with -1 for vertices outside the region.
    std::vector<int> toLocal(size_t(g.n), -1);
    for (int k = 0; k < h; ++k) toLocal[size_t(list[k])] = k;
    std::vector<MIntArray> localRings(static_cast<size_t>(h));
    std::vector<bool> fixed(size_t(h), false);
    for (int l = 0; l < h; ++l)
        for (unsigned int k = 0; k < g.rings[size_t(list[l])].length(); ++k)
        {
            // One neighbour outside the region is enough to pin a vertex during smoothing, and
            // outside neighbours never enter the local ring. In the plus-shaped region {1, 3, 4,
            // 5, 7}, vertex 1 has the ring {0, 4, 2}: it is fixed and keeps only the centre, local
            // index 2.
            const int local = toLocal[size_t(g.rings[size_t(list[l])][k])];
            if (local < 0)
                fixed[size_t(l)] = true;
            else
                localRings[size_t(l)].append(local);
        }
    // Only triangles with three corners in the region supply frames for the detail step of the
    // smoothing. The tangent-space step below uses cornersOf instead, which spans the whole mesh.
    std::vector<int> tris;
    for (unsigned int t = 0; 3 * t < g.triangles.length(); ++t)
    {
        const int a = toLocal[size_t(g.triangles[3 * t])], b = toLocal[size_t(g.triangles[3 * t + 1])],
                  c = toLocal[size_t(g.triangles[3 * t + 2])];
        if (a >= 0 && b >= 0 && c >= 0) tris.insert(tris.end(), {a, b, c});
    }
    // For each global vertex, the triangles that touch it and which of their three corners it is.
    // Starting from that corner keeps the vertex itself as the origin of the tangent basis.
    std::vector<std::vector<std::pair<unsigned int, int>>> cornersOf(static_cast<size_t>(g.n));
    for (unsigned int t = 0; 3 * t < g.triangles.length(); ++t)
        for (int c = 0; c < 3; ++c) cornersOf[size_t(g.triangles[3 * t + c])].emplace_back(t, c);
    Eigen::MatrixXf cur(h, 3), off(h, 3);
    for (int l = 0; l < h; ++l)
    {
        const int v = list[l];
        Eigen::Vector3f d = delta.row(v).transpose();
        if (tangentSpace)
        {
            const float length = d.norm();
            Eigen::Vector3f sum = Eigen::Vector3f::Zero();
            int count = 0;
            for (const auto& [t, c] : cornersOf[size_t(v)])
                {
                    const int a = g.triangles[3 * t + (c + 1) % 3], b = g.triangles[3 * t + (c + 2) % 3];
                    const Eigen::Vector3f b0 = g.points.row(v), b1 = g.points.row(a), b2 = g.points.row(b);
                    const Eigen::Vector3f c0 = g.current.row(v), c1 = g.current.row(a), c2 = g.current.row(b);
                    Eigen::Matrix3f from, to;
                    // A triangle that gives no basis in either shape is left out of both the sum
                    // and the count, so it does not pull the mean towards zero.
                    if (!tovrik::buildTangentBasis(b0.data(), b1.data(), b2.data(), from) ||
                        !tovrik::buildTangentBasis(c0.data(), c1.data(), c2.data(), to))
                        continue;
                    // The transposed rest basis expresses the delta in the triangle's rest frame,
                    // and the current basis brings it back out, so the delta turns as the triangle
                    // did.
                    sum += to * from.transpose() * d;
                    ++count;
                }
            // Averaging rotations that disagree shortens the vector, so the mean is scaled back to
            // the original length. When no triangle counted or the mean cancels out, neither
            // branch runs and d remains the object-space delta.
            if (length < 1e-8f)
                d.setZero();
            else if (count > 0 && (sum / float(count)).norm() > 1e-8f)
                d = (sum / float(count)) * length / (sum / float(count)).norm();
        }
        // The weight 0.8 scales only the delta added to the current shape. The offset shape takes
        // the full delta, so the detail measured from it does not depend on the weight.
        cur.row(l) = g.current.row(v) + 0.8f * d.transpose();
        off.row(l) = g.points.row(v) + delta.row(v);
    }
    if (iterations > 0)
    {
        tovrik::EigenUtils::RelaxMatrix relax;
        tovrik::EigenUtils::relaxMatrix(localRings, fixed, relax);
        Eigen::MatrixXf so = off, sc = cur;
        // Both shapes get the same number of passes, and each pass reads only the result of the
        // one before. The two smoothed surfaces therefore correspond, and a detail vector can be
        // carried from one to the other.
        for (int i = 0; i < iterations; ++i)
        {
            so = Eigen::MatrixXf(relax * so);
            sc = Eigen::MatrixXf(relax * sc);
        }
        Eigen::MatrixXf sum = Eigen::MatrixXf::Zero(h, 3);
        std::vector<int> count(size_t(h), 0);
        for (size_t t = 0; t < tris.size(); t += 3)
        {
            const Eigen::Matrix3f f0 = tovrik::EigenUtils::buildMatrixFromVertices(so.row(tris[t]), so.row(tris[t + 1]),
                                                                                   so.row(tris[t + 2]));
            const Eigen::Matrix3f f1 = tovrik::EigenUtils::buildMatrixFromVertices(sc.row(tris[t]), sc.row(tris[t + 1]),
                                                                                   sc.row(tris[t + 2]));
            for (int c = 0; c < 3; ++c)
            {
                const int i = tris[t + size_t(c)];
                // The detail is what smoothing removed from the offset shape. Each region triangle
                // turns it from its smoothed rest frame to its smoothed current frame, and the
                // results are averaged per vertex below.
                sum.row(i) += (f1 * f0.transpose() * (off.row(i) - so.row(i)).transpose()).transpose();
                ++count[size_t(i)];
            }
        }
        for (int l = 0; l < h; ++l)
        {
            // A vertex in no region triangle has a zero sum, which avoids a division by zero and
            // leaves it at its smoothed position. A fixed vertex did not move, so its detail is
            // zero and it keeps its corrected position.
            if (count[size_t(l)] > 0) sum.row(l) /= float(count[size_t(l)]);
            cur.row(l) = sc.row(l) + sum.row(l);
        }
    }
    Eigen::MatrixXf out = g.current;
    for (int l = 0; l < h; ++l) out.row(list[l]) = 0.9f * cur.row(l) + 0.1f * g.current.row(list[l]);
    return out;
}

struct Setting
{
    bool tangentSpace;
    int iterations;
};
// The four settings run plain deltas, tangent space alone, smoothing alone and both together, so a
// mismatch points to the stage that causes it.
const Setting kSettings[] = {{false, 0}, {true, 0}, {false, 3}, {true, 2}};

} // namespace

class SubMeshTest : public hosttest::HostTest {};

TEST_F(SubMeshTest, RebuildMapsRegionAndMarksBorder)
{
    Grid g;
    SubMesh s = centreRegion(g, {0, 0, 1}, listOf({1, 3, 4, 5, 7}));
    ASSERT_EQ(s.m_localToGlobal.length(), 5u);
    // The list {1, 3, 4, 5, 7} gives vertex 4 the local index 2. The expectations below that use
    // index 2 are about the centre.
    EXPECT_EQ(s.m_globalToLocal[4], 2);
    EXPECT_EQ(s.m_globalToLocal[0], -1);
    // Called by hand because the border flags and the relax matrix are read here without a
    // deltaMush call.
    s.buildSmoothingTables();
    // The centre has all four neighbours inside; the edge midpoints reach the corners.
    EXPECT_FALSE(s.m_boundary[2]);
    EXPECT_TRUE(s.m_boundary[0]);
    // Outer index 2 is the centre. Its four entries are its four neighbours, so the vertex itself
    // has no weight in its own mean.
    EXPECT_EQ(s.m_relax.outerIndexPtr()[3] - s.m_relax.outerIndexPtr()[2], 4);
    // Of the grid's triangles only (1, 5, 4) and (3, 4, 7) lie wholly inside the plus.
    EXPECT_EQ(values(s.m_localTriangles), (std::vector<int>{0, 3, 2, 1, 2, 4}));
    ASSERT_NE(s.m_tables, nullptr);
    // This table is indexed by global vertex and counts triangles outside the region too. Six of
    // the eight grid triangles touch vertex 4, although only two lie inside the plus.
    EXPECT_EQ(s.m_tables->cornerStart[5] - s.m_tables->cornerStart[4], 6);
    EXPECT_FALSE(s.shouldRebuild(listOf({1, 3, 4, 5, 7})));
    // A list of the same length with one other index has to be noticed, so comparing lengths alone
    // would not pass.
    EXPECT_TRUE(s.shouldRebuild(listOf({1, 3, 4, 5, 8})));
    EXPECT_TRUE(s.shouldRebuild(listOf({1, 3, 4})));
}

TEST_F(SubMeshTest, RebuildRefusesBadInputButKeepsTheList)
{
    Grid g;
    const Eigen::MatrixXf zero = Eigen::MatrixXf::Zero(9, 3);
    struct Case
    {
        const char* what;
        MIntArray list;
        std::vector<MIntArray> rings;
        Eigen::MatrixXf base, delta;
    } cases[] = {
        {"empty list", MIntArray(), g.rings, g.points, zero},
        {"no base rows", listOf({4}), g.rings, Eigen::MatrixXf(0, 3), zero},
        {"short ring list", listOf({4}), std::vector<MIntArray>(8), g.points, zero},
        {"short delta table", listOf({4}), g.rings, g.points, Eigen::MatrixXf::Zero(8, 3)},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SubMesh s;
        EXPECT_EQ(s.rebuild(c.base, c.base, c.rings, c.list, g.triangles, c.delta).statusCode(), MS::kFailure);
        // The list is remembered although the build failed, so asking again with the same list
        // does not call for another attempt.
        EXPECT_FALSE(s.shouldRebuild(c.list));
        // An unbuilt region changes nothing when applied.
        Eigen::MatrixXf p = g.points;
        s.applyToGlobal(p, 1.0f);
        EXPECT_EQ(p, g.points);
    }
    // The refusals are told by the returned status alone; no status report may be left behind.
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(SubMeshTest, TangentSpaceCarriesTheDeltaWithTheSurface)
{
    Grid g;
    struct Case
    {
        const char* what;
        Eigen::Matrix3f r;
        Eigen::Vector3f delta;
    } cases[] = {
        {"identity", Eigen::Matrix3f::Identity(), {0.2f, -0.1f, 0.5f}},
        {"90 about z", rotation({0, 0, 1}, 90), {1, 0, 0}},
        {"90 about x", rotation({1, 0, 0}, 90), {0, 0, 1}},
        {"37 about a skew axis", rotation({1, 2, 3}, 37), {0.3f, 0.4f, -0.2f}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SubMesh s = centreRegion(g, c.delta, kAll);
        // Points are rows, so multiplying by the transposed rotation on the right rotates each
        // one. The translation is there to show that it does not leak into the rotated deltas.
        const Eigen::MatrixXf current = (g.points * c.r.transpose()).rowwise() + Eigen::RowVector3f(5, -2, 1);
        s.setPointsFromGlobal(SubMesh::kCurrent, current);
        const Eigen::MatrixXf rotated = s.rotateSculptDeltas();
        const Eigen::Vector3f expected = c.r * c.delta;
        EXPECT_NEAR((rotated.row(4).transpose() - expected).norm(), 0.0f, 1e-5f);
        EXPECT_NEAR(rotated.row(4).norm(), c.delta.norm(), 1e-5f);

        // For 90 degrees about z the centre (1, 1, 0) moves to (4, -1, 1) and the delta (1, 0, 0)
        // turns into (0, 1, 0). Half of it gives (4, -0.5, 1).
        s.transferSculptDeltas(true, 0.5f);
        EXPECT_NEAR((s.m_current.row(4).transpose() - (current.row(4).transpose() + 0.5f * expected)).norm(), 0.0f,
                    1e-5f);
    }
}

TEST_F(SubMeshTest, TangentSpaceFallbacks)
{
    Grid g;
    // Every point of the current shape collapsed onto one: all frames are degenerate.
    {
        SubMesh s = centreRegion(g, {0.1f, 0.2f, 0.3f}, kAll);
        s.setPointsFromGlobal(SubMesh::kCurrent, Eigen::MatrixXf::Zero(9, 3));
        EXPECT_NEAR((s.rotateSculptDeltas().row(4) - Eigen::RowVector3f(0.1f, 0.2f, 0.3f)).norm(), 0.0f, 1e-7f);
    }
    // A delta shorter than 1e-8 is dropped in tangent space although it is not exactly zero.
    {
        SubMesh s = centreRegion(g, {5e-9f, 0, 0}, kAll);
        s.setPointsFromGlobal(SubMesh::kCurrent, g.points);
        EXPECT_EQ(s.rotateSculptDeltas().row(4), Eigen::RowVector3f(0, 0, 0));
    }
    // Two triangles around vertex 0 whose rotations send the delta in opposite directions:
    // the mean cancels and the object-space delta is used.
    {
        Eigen::MatrixXf base(5, 3), current(5, 3);
        // Vertices 3 and 4 repeat the positions of 1 and 2, so both triangles have the same rest
        // frame. In the current shape the second one is turned by 180 degrees about z, which sends
        // (1, 0, 0) to (-1, 0, 0) while the first keeps it.
        base << 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0;
        current << 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0;
        std::vector<MIntArray> rings = {listOf({1, 2, 3, 4}), listOf({0}), listOf({0}), listOf({0}), listOf({0})};
        Eigen::MatrixXf d = Eigen::MatrixXf::Zero(5, 3);
        d.row(0) << 1, 0, 0;
        SubMesh s;
        // The region is vertex 0 alone, yet both triangles reach outside it. They still have to
        // count for the tangent frames, or there would be nothing to cancel.
        ASSERT_TRUE(s.rebuild(base, base + d, rings, listOf({0}), listOf({0, 1, 2, 0, 3, 4}), d));
        s.setPointsFromGlobal(SubMesh::kCurrent, current);
        EXPECT_EQ(s.rotateSculptDeltas().row(0), Eigen::RowVector3f(1, 0, 0));
    }
}

TEST_F(SubMeshTest, DeltaMushKeepsBorderAndDoesNothingWithoutIterations)
{
    Grid g;
    // Lift the centre and its four edge neighbours; the edge neighbours touch the corners outside.
    Eigen::MatrixXf d = Eigen::MatrixXf::Zero(9, 3);
    for (int v : {1, 3, 4, 5, 7}) d(v, 2) = 1.0f;
    d(4, 2) = 2.0f;
    const MIntArray region = listOf({1, 3, 4, 5, 7});
    // Quads split from their outer corner to the centre: no triangle lies wholly in the plus.
    const MIntArray cornerSplit = listOf({0, 1, 4, 0, 4, 3, 1, 2, 4, 2, 5, 4, 3, 4, 6, 4, 7, 6, 4, 5, 8, 4, 8, 7});
    for (bool split : {false, true})
        for (int iterations : {-3, 0, 1, 5})
        {
            SCOPED_TRACE(testing::Message() << "corner split " << split << ", iterations " << iterations);
            SubMesh s;
            ASSERT_TRUE(s.rebuild(g.points, g.points + d, g.rings, region, split ? cornerSplit : g.triangles, d));
            // The surface turns by 30 degrees while the deltas are added in object space, so the
            // detail carried by the frames differs from the delta that was applied.
            const Eigen::MatrixXf moved = g.points * rotation({0, 1, 0}, 30).transpose();
            s.setPointsFromGlobal(SubMesh::kCurrent, moved);
            s.transferSculptDeltas(false, 1.0f);
            const Eigen::MatrixXf corrected = s.m_current;
            s.deltaMush(iterations);
            if (iterations <= 0)
            {
                EXPECT_EQ(s.m_current, corrected);
                continue;
            }
            // The comparison is exact: border vertices must come through the smoothing without
            // even a rounding change.
            for (int local = 0; local < 5; ++local)
                if (s.m_boundary[local]) EXPECT_EQ(s.m_current.row(local), corrected.row(local)) << local;
            if (split)
            {
                // The centre is in no region triangle: it ends at its smoothed position, the mean of
                // its fixed neighbours, with no detail added back.
                ASSERT_EQ(s.m_localTriangles.length(), 0u);
                const Eigen::RowVector3f mean =
                    (corrected.row(0) + corrected.row(1) + corrected.row(3) + corrected.row(4)) / 4;
                EXPECT_NEAR((s.m_current.row(2) - mean).norm(), 0.0f, 1e-5f);
            }
            else
            {
                // The centre's detail over its smoothed rest position comes back on top.
                EXPECT_GT((s.m_current.row(2) - corrected.row(2)).norm(), 0.0f);
            }
        }
}

TEST_F(SubMeshTest, IsolatedVertexRegionSmoothsToItself)
{
    Grid g;
    SubMesh s = centreRegion(g, {0, 0, 1}, listOf({4}));
    s.buildSmoothingTables();
    // The only vertex has its neighbours outside the region, so it is fixed and its row holds the
    // single entry that maps it to itself.
    EXPECT_EQ(s.m_relax.nonZeros(), 1);
    s.setPointsFromGlobal(SubMesh::kCurrent, g.points);
    s.transferSculptDeltas(false, 1.0f);
    const Eigen::MatrixXf corrected = s.m_current;
    s.deltaMush(10);
    EXPECT_EQ(s.m_current, corrected);
}

TEST_F(SubMeshTest, ApplyBlendsByEnvelopeOnRegionRowsOnly)
{
    Grid g;
    SubMesh s = centreRegion(g, {0, 0, 4}, listOf({4}));
    for (float envelope : {1.0f, 0.25f})
    {
        Eigen::MatrixXf p = g.points;
        s.setPointsFromGlobal(SubMesh::kCurrent, p);
        s.transferSculptDeltas(false, 1.0f);
        s.applyToGlobal(p, envelope);
        EXPECT_FLOAT_EQ(p(4, 2), 4.0f * envelope);
        // Puts the one region row back so that the whole-table comparison covers the other eight
        // rows, which must be untouched.
        p.row(4) = g.points.row(4);
        EXPECT_EQ(p, g.points);
    }
    // Unlike a refused rebuild, clearing also forgets the list, so the same list asks for a
    // rebuild again.
    s.clear();
    Eigen::MatrixXf p = g.points;
    s.applyToGlobal(p, 1.0f);
    EXPECT_EQ(p, g.points);
    EXPECT_TRUE(s.shouldRebuild(listOf({4})));
}

// The region engine against the evaluation written plainly, on a mesh and region whose loops
// split into several tasks; then the same run on one thread gives the same bits.
TEST_F(SubMeshTest, ParallelEvaluationMatchesThePlainOneAndAOneThreadRun)
{
    const BigGrid g(140);
    const MIntArray list = g.region(7.0f, 7.0f, 7.0f, 3);
    const Eigen::MatrixXf d = g.deltaOn(list, 0.37f);
    // Guards the premise that the loops split. The disc holds roughly 15,400 of the 19,600
    // vertices, and a third of the rest brings the list to about 16,800.
    ASSERT_GT(list.length(), 16384u);
    for (const Setting& setting : kSettings)
    {
        SCOPED_TRACE(testing::Message() << "tangent space " << setting.tangentSpace << ", iterations "
                                        << setting.iterations);
        auto run = [&] {
            SubMesh s;
            EXPECT_TRUE(s.rebuild(g.points, g.points + d, g.rings, list, g.triangles, d));
            return evaluate(s, g.current, setting.tangentSpace, setting.iterations);
        };
        const Eigen::MatrixXf parallel = run();
        const Eigen::MatrixXf plain = straightforward(g, list, d, setting.tangentSpace, setting.iterations);
        // The two evaluations round differently, so a small tolerance is allowed. The check after
        // it makes sure the layer moved the surface at all, since two results that both did
        // nothing would also agree.
        EXPECT_LT((parallel - plain).cwiseAbs().maxCoeff(), 1e-5f);
        EXPECT_GT((parallel - g.current).cwiseAbs().maxCoeff(), 1e-3f);
        Eigen::MatrixXf single;
        {
            // The limit lasts as long as this object, so the inner scope ends it before the last
            // run uses several threads again.
            tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
            single = run();
        }
        // Equality is exact here, so no sum may depend on how the work is divided among tasks.
        EXPECT_EQ(parallel, single);
        EXPECT_EQ(run(), parallel);
    }
}

// A region rebuilt over another one, and a region whose base points or deltas change in place,
// evaluate as a region built afresh from the new arrays.
TEST_F(SubMeshTest, RebuiltAndRefreshedRegionsMatchFreshOnes)
{
    const BigGrid g(100);
    const MIntArray wide = g.region(5.0f, 5.5f, 3.5f, 7);
    const MIntArray narrow = g.region(2.0f, 2.0f, 1.0f, 97);
    const Eigen::MatrixXf dWide = g.deltaOn(wide, 0.37f), dNarrow = g.deltaOn(narrow, 0.11f);
    for (const Setting& setting : kSettings)
    {
        SCOPED_TRACE(testing::Message() << "tangent space " << setting.tangentSpace << ", iterations "
                                        << setting.iterations);
        // Builds the reference from the arrays it is given, in a region with no earlier state. It
        // also evaluates on g.current, so only the region's own inputs differ between calls.
        auto fresh = [&](const Eigen::MatrixXf& base, const MIntArray& list, const Eigen::MatrixXf& d) {
            SubMesh s;
            EXPECT_TRUE(s.rebuild(base, base + d, g.rings, list, g.triangles, d));
            return evaluate(s, g.current, setting.tangentSpace, setting.iterations);
        };
        SubMesh s;
        ASSERT_TRUE(s.rebuild(g.points, g.points + dWide, g.rings, wide, g.triangles, dWide));
        // The result is not needed. The run puts the region through a full evaluation, so that
        // whatever it keeps from one is present when the next rebuild has to replace it.
        evaluate(s, g.current, setting.tangentSpace, setting.iterations);
        // Narrower, then wider again: no entry of the earlier region survives.
        ASSERT_TRUE(s.rebuild(g.points, g.points + dNarrow, g.rings, narrow, g.triangles, dNarrow));
        EXPECT_EQ(evaluate(s, g.current, setting.tangentSpace, setting.iterations), fresh(g.points, narrow, dNarrow));
        int mapped = 0;
        // Counts the vertices still mapped to a local index; a leftover from the wide region would
        // push the count above the narrow list's length.
        for (unsigned int v = 0; v < s.m_globalToLocal.length(); ++v) mapped += s.m_globalToLocal[v] >= 0;
        EXPECT_EQ(mapped, int(narrow.length()));
        ASSERT_TRUE(s.rebuild(g.points, g.points + dWide, g.rings, wide, g.triangles, dWide));
        EXPECT_EQ(evaluate(s, g.current, setting.tangentSpace, setting.iterations), fresh(g.points, wide, dWide));

        // Same region, other deltas: a stroke inside the region.
        Eigen::MatrixXf dOther = g.deltaOn(wide, 0.53f);
        // The offset is base plus delta, so the tables are replaced together to keep them in
        // agreement. No rebuild is called, which is valid because the vertex list stays the same.
        s.setPointsFromGlobal(SubMesh::kBase, g.points);
        s.setPointsFromGlobal(SubMesh::kOffset, g.points + dOther);
        s.setPointsFromGlobal(SubMesh::kDelta, dOther);
        EXPECT_EQ(evaluate(s, g.current, setting.tangentSpace, setting.iterations), fresh(g.points, wide, dOther));

        // Same region and deltas on other base points.
        const Eigen::MatrixXf otherBase = g.points * rotation({0, 0, 1}, 20).transpose();
        s.setPointsFromGlobal(SubMesh::kBase, otherBase);
        s.setPointsFromGlobal(SubMesh::kOffset, otherBase + dOther);
        s.setPointsFromGlobal(SubMesh::kDelta, dOther);
        EXPECT_EQ(evaluate(s, g.current, setting.tangentSpace, setting.iterations), fresh(otherBase, wide, dOther));

        // Built and evaluated without the global points, then switched to keeping them, as the
        // deformer does when tangent space is turned on.
        SubMesh later;
        later.keepGlobalPoints(false);
        ASSERT_TRUE(later.rebuild(g.points, g.points + dWide, g.rings, wide, g.triangles, dWide));
        // Evaluated without tangent space, since that step needs rest points of triangles that
        // reach outside the region and these are not kept yet.
        evaluate(later, g.current, false, setting.iterations);
        EXPECT_EQ(later.m_globalBase.rows(), 0);
        later.keepGlobalPoints(true);
        // Turning the setting on does not bring back points dropped earlier, so base and delta are
        // sent again. The offset from the rebuild still fits them and is left alone.
        later.setPointsFromGlobal(SubMesh::kBase, g.points);
        later.setPointsFromGlobal(SubMesh::kDelta, dWide);
        EXPECT_EQ(evaluate(later, g.current, setting.tangentSpace, setting.iterations), fresh(g.points, wide, dWide));

        // Other iterations on the same region.
        const Setting other{setting.tangentSpace, setting.iterations + 1};
        EXPECT_EQ(evaluate(later, g.current, other.tangentSpace, other.iterations), [&] {
            SubMesh s2;
            EXPECT_TRUE(s2.rebuild(g.points, g.points + dWide, g.rings, wide, g.triangles, dWide));
            return evaluate(s2, g.current, other.tangentSpace, other.iterations);
        }());
    }
}
