#include <gtest/gtest.h>

#include <cmath>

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
                const int v = r * 3 + c;
                if (c > 0) rings[v].append(v - 1);
                if (r > 0) rings[v].append(v - 3);
                if (c < 2) rings[v].append(v + 1);
                if (r < 2) rings[v].append(v + 3);
            }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                const int v = r * 3 + c;
                for (int k : {v, v + 1, v + 4, v, v + 4, v + 3}) triangles.append(k);
            }
    }
};

MIntArray listOf(std::initializer_list<int> values)
{
    MIntArray a;
    for (int v : values) a.append(v);
    return a;
}

Eigen::Matrix3f rotation(const Eigen::Vector3f& axis, float degrees)
{
    return Eigen::AngleAxisf(degrees * float(M_PI) / 180.0f, axis.normalized()).toRotationMatrix();
}

// Builds a region over the whole grid with the given delta on vertex 4 only.
SubMesh centreRegion(const Grid& g, const Eigen::Vector3f& delta, const MIntArray& region)
{
    Eigen::MatrixXf d = Eigen::MatrixXf::Zero(9, 3);
    d.row(4) = delta.transpose();
    const Eigen::MatrixXf offset = g.points + d;
    SubMesh s;
    EXPECT_TRUE(s.rebuild(g.points, offset, g.rings, region, g.triangles, d));
    return s;
}

std::vector<int> values(const MIntArray& a)
{
    std::vector<int> r;
    for (unsigned int i = 0; i < a.length(); ++i) r.push_back(a[i]);
    return r;
}

const MIntArray kAll = listOf({0, 1, 2, 3, 4, 5, 6, 7, 8});

} // namespace

class SubMeshTest : public hosttest::HostTest {};

TEST_F(SubMeshTest, RebuildMapsRegionAndMarksBorder)
{
    Grid g;
    SubMesh s = centreRegion(g, {0, 0, 1}, listOf({1, 3, 4, 5, 7}));
    ASSERT_EQ(s.m_localToGlobal.length(), 5u);
    EXPECT_EQ(s.m_globalToLocal[4], 2);
    EXPECT_EQ(s.m_globalToLocal[0], -1);
    // The centre has all four neighbours inside; the edge midpoints reach the corners.
    EXPECT_FALSE(s.m_boundary[2]);
    EXPECT_TRUE(s.m_boundary[0]);
    EXPECT_EQ(s.m_localRings[2].length(), 4u);
    // Of the grid's triangles only (1, 5, 4) and (3, 4, 7) lie wholly inside the plus.
    EXPECT_EQ(values(s.m_localTriangles), (std::vector<int>{0, 3, 2, 1, 2, 4}));
    EXPECT_EQ(s.m_vertexGlobalTriangles[2].length(), 6u);
    EXPECT_FALSE(s.shouldRebuild(listOf({1, 3, 4, 5, 7})));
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
        EXPECT_FALSE(s.shouldRebuild(c.list));
        // An unbuilt region changes nothing when applied.
        Eigen::MatrixXf p = g.points;
        s.applyToGlobal(p, 1.0f);
        EXPECT_EQ(p, g.points);
    }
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
        const Eigen::MatrixXf current = (g.points * c.r.transpose()).rowwise() + Eigen::RowVector3f(5, -2, 1);
        s.setPointsFromGlobal(SubMesh::kCurrent, current);
        const Eigen::MatrixXf rotated = s.rotateSculptDeltas();
        const Eigen::Vector3f expected = c.r * c.delta;
        EXPECT_NEAR((rotated.row(4).transpose() - expected).norm(), 0.0f, 1e-5f);
        EXPECT_NEAR(rotated.row(4).norm(), c.delta.norm(), 1e-5f);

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
        base << 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0;
        current << 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0;
        std::vector<MIntArray> rings = {listOf({1, 2, 3, 4}), listOf({0}), listOf({0}), listOf({0}), listOf({0})};
        Eigen::MatrixXf d = Eigen::MatrixXf::Zero(5, 3);
        d.row(0) << 1, 0, 0;
        SubMesh s;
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
        p.row(4) = g.points.row(4);
        EXPECT_EQ(p, g.points);
    }
    s.clear();
    Eigen::MatrixXf p = g.points;
    s.applyToGlobal(p, 1.0f);
    EXPECT_EQ(p, g.points);
    EXPECT_TRUE(s.shouldRebuild(listOf({4})));
}
