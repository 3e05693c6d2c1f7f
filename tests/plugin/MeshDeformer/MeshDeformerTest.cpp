/*
 * Checks the static MeshDeformer routines on small hand-built meshes whose results can be worked
 * out on paper. Smoothing reads an input matrix and writes a separate output, so those tests look
 * at which rows change and at the returned iteration count. The cloth routine moves its points in
 * place, so those tests compare the matrix passed in with its expected or earlier contents. Both
 * take ids that index per-vertex lists: an id past the lists is skipped, while a negative id or
 * mismatched sizes make the whole call do nothing.
 */
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "MeshDeformer/MeshDeformer.h"
#include "Utils/EigenUtils.h"

using tovrik::EigenUtils;
using tovrik::MeshDeformer;
using Rows = MeshDeformer::RowMatrixX3f;
using Lists = std::vector<std::vector<unsigned int>>;

namespace {
// Each inner list must hold exactly three values: the matrix starts uninitialised, so a shorter
// list would leave garbage in its row.
Rows rows(std::initializer_list<std::initializer_list<float>> r)
{
    Rows m(static_cast<Eigen::Index>(r.size()), 3);
    Eigen::Index i = 0;
    for (auto& row : r)
    {
        Eigen::Index j = 0;
        for (float x : row) m(i, j++) = x;
        ++i;
    }
    return m;
}
} // namespace

class MeshDeformerTest : public hosttest::HostTest {};

TEST_F(MeshDeformerTest, SmoothAveragesTheListedVerticesOnly)
{
    const Rows in = rows({{5, 5, 5}, {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {9, 9, 9}});
    // Vertex 0 becomes the mean of vertices 1, 2 and 3: ((0+2+1)/3, (0+0+3)/3, 0) = (1, 1, 0). Its
    // own (5, 5, 5) takes no part.
    const Lists rings = {{1, 2, 3}, {0}, {0}, {0}, {}};
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        int iterations;
        Rows expected;
    } cases[] = {
        {"one pass", {0}, 1, rows({{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {9, 9, 9}})},
        {"no pass", {0}, 0, in},
        {"no ids", {}, 3, in},
        {"empty ring keeps its place", {4}, 2, in},
        {"id beyond the rings is skipped", {7}, 1, in},
        // Jacobi: a pass reads the previous pass only, whatever the id order.
        {"snapshot reads", {1, 0}, 1, rows({{1, 1, 0}, {5, 5, 5}, {2, 0, 0}, {1, 3, 0}, {9, 9, 9}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The -1 fill shows that rows outside the ids are copied from the input, even when no pass
        // runs.
        Rows out = Rows::Constant(5, 3, -1.0f);
        EXPECT_EQ(MeshDeformer::smoothPoints(in, out, rings, c.ids, c.iterations), c.iterations);
        // In "snapshot reads" vertex 1 becomes (5, 5, 5) first, yet vertex 0 still averages the
        // old (0, 0, 0). Reading the new value would give x = (5+2+1)/3 instead of 1.
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(MeshDeformerTest, SmoothRingEntriesBeyondTheRowsStillCount)
{
    const Rows in = rows({{0, 0, 0}, {3, 0, 0}});
    Rows out(2, 3);
    // Entry 99 has no row and adds nothing to the sum, but the divisor stays the ring size: 3 / 2
    // = 1.5, not 3.
    MeshDeformer::smoothPoints(in, out, {{1, 99}, {}}, {0}, 1);
    EXPECT_EQ(out.row(0), Eigen::RowVector3f(1.5f, 0, 0));
}

TEST_F(MeshDeformerTest, SmoothWorksOnViewsOfFlatArrays)
{
    std::vector<float> inFlat = {0, 0, 0, 2, 0, 0, 1, 3, 0, 7, 7, 7};
    std::vector<float> outFlat(12, 0.0f);
    MeshDeformer::smoothPoints(EigenUtils::asEigenConst(inFlat), EigenUtils::asEigen(outFlat),
                               {{}, {}, {}, {0, 1, 2}}, {3}, 1);
    EXPECT_EQ(outFlat, (std::vector<float>{0, 0, 0, 2, 0, 0, 1, 3, 0, 1, 1, 0}));
}

TEST_F(MeshDeformerTest, ClothRelaxesTowardTheRestLength)
{
    const Rows rest = rows({{0, 0, 0}, {1, 0, 0}});
    Rows pts = rows({{0, 0, 0}, {2, 0, 0}});
    // The spring is stored once, under vertex 0. Its length is 2 against a rest length of 1, and
    // one full-strength iteration moves each end by a quarter of that excess: 0 to 0.25 and 2 to
    // 1.75.
    MeshDeformer::simulateCloth(pts, {{1}, {}}, rest, {0, 1}, {1.0f, 1.0f}, 1, 1.0f);
    EXPECT_TRUE(pts.row(0).isApprox(Eigen::RowVector3f(0.25f, 0, 0)));
    EXPECT_TRUE(pts.row(1).isApprox(Eigen::RowVector3f(1.75f, 0, 0)));

    struct Case
    {
        const char* name;
        Rows points;
        std::vector<int> ids;
        std::vector<float> weights;
        float strength;
        Rows expected;
    } cases[] = {
        {"at rest length", rows({{0, 0, 0}, {1, 0, 0}}), {0, 1}, {1, 1}, 1.0f, rows({{0, 0, 0}, {1, 0, 0}})},
        {"coincident partners", rows({{1, 1, 1}, {1, 1, 1}}), {0, 1}, {1, 1}, 1.0f, rows({{1, 1, 1}, {1, 1, 1}})},
        {"strength 0", rows({{0, 0, 0}, {2, 0, 0}}), {0, 1}, {1, 1}, 0.0f, rows({{0, 0, 0}, {2, 0, 0}})},
        // The partner moves in the working copy but is not written back, nor is a zero weight.
        {"weight 0 and unlisted partner", rows({{0, 0, 0}, {2, 0, 0}}), {0}, {0}, 1.0f, rows({{0, 0, 0}, {2, 0, 0}})},
        {"partner not listed", rows({{0, 0, 0}, {2, 0, 0}}), {0}, {1}, 1.0f, rows({{0.25f, 0, 0}, {2, 0, 0}})},
        {"id beyond the springs", rows({{0, 0, 0}, {2, 0, 0}}), {5}, {1}, 1.0f, rows({{0, 0, 0}, {2, 0, 0}})},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshDeformer::simulateCloth(c.points, {{1}, {}}, rest, c.ids, c.weights, 1, c.strength);
        // isApprox is relative to the norm of the whole matrix, so zero coordinates are fine as
        // long as the expected matrix isn't all zero.
        EXPECT_TRUE(c.points.isApprox(c.expected)) << c.points;
    }
}

TEST_F(MeshDeformerTest, MismatchedSizesTouchNothing)
{
    // Smooth: an input with fewer rows than the output, or a negative id.
    const Rows small = rows({{1, 1, 1}});
    Rows out = Rows::Constant(2, 3, 4.0f);
    EXPECT_EQ(MeshDeformer::smoothPoints(small, out, {{1}, {0}}, {0}, 1), 0);
    EXPECT_EQ(out, Rows::Constant(2, 3, 4.0f));
    const Rows in = rows({{0, 0, 0}, {2, 0, 0}});
    // Here the row counts agree, so the negative id alone causes the 0 result.
    EXPECT_EQ(MeshDeformer::smoothPoints(in, out, {{1}, {0}}, {-1}, 1), 0);
    EXPECT_EQ(out, Rows::Constant(2, 3, 4.0f));

    // Cloth: points or rest shorter than the spring lists, weights not matching the ids,
    // a negative id.
    const Rows rest = rows({{0, 0, 0}, {1, 0, 0}});
    const Lists springs = {{1}, {0}};
    struct Case
    {
        const char* name;
        Rows points;
        Rows rest;
        std::vector<int> ids;
        std::vector<float> weights;
    } cases[] = {
        {"short points", rows({{0, 0, 0}}), rest, {0}, {1}},
        {"short rest", rows({{0, 0, 0}, {2, 0, 0}}), rows({{0, 0, 0}}), {0}, {1}},
        {"weights short", rows({{0, 0, 0}, {2, 0, 0}}), rest, {0, 1}, {1}},
        {"negative id", rows({{0, 0, 0}, {2, 0, 0}}), rest, {-1}, {1}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The call works in place, so a copy is needed to prove that no row moved.
        const Rows before = c.points;
        MeshDeformer::simulateCloth(c.points, springs, c.rest, c.ids, c.weights, 3, 1.0f);
        EXPECT_EQ(c.points, before);
    }
}
