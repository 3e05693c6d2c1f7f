/*
 * Checks the helpers that move mesh data between flat float arrays, Maya types and Eigen matrices,
 * and the triangle frames and smoothing weights computed from such data. Points are held one per
 * row, while transforms act on column vectors, so several cases pin down where a transpose
 * belongs. The frame tests chain two steps: frames built from rest points are passed back in with
 * moved points to get one rotation per triangle. Bad input is expected to show up as a recorded
 * error, an identity frame or an exception, depending on the helper.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "HostTesting.h"
#include "Utils/EigenUtils.h"

using tovrik::EigenUtils;

class EigenUtilsTest : public hosttest::HostTest {};

TEST_F(EigenUtilsTest, ViewsRejectEmptyAndRaggedArrays)
{
    struct Case
    {
        std::vector<float> data;
        const char* error;
    } cases[] = {
        {{}, "Input vector is empty."},
        {{1, 2, 3, 4}, "Vector size must be a multiple of 3."},
    };
    for (auto& c : cases)
    {
        // Each case counts its errors from zero; leftovers from the previous case would break the
        // size check below.
        hosttest::clearRecords();
        EXPECT_EQ(EigenUtils::asEigen(c.data).rows(), 0);
        EXPECT_EQ(EigenUtils::asEigenConst(c.data).rows(), 0);
        // One error per view call, the writable one and the const one. The assert stops the test
        // before the indexing below could run past the list.
        ASSERT_EQ(hosttest::errors().size(), 2u);
        EXPECT_EQ(hosttest::errors()[0], c.error);
        EXPECT_EQ(hosttest::errors()[1], c.error);
    }
}

TEST_F(EigenUtilsTest, WritableViewWritesThroughToTheArray)
{
    std::vector<float> pts = {0, 1, 2, 3, 4, 5};
    auto v = EigenUtils::asEigen(pts);
    ASSERT_EQ(v.rows(), 2);
    EXPECT_EQ(v(1, 2), 5.0f);
    // Row 1 starts at float 3, so 3 becomes 13 and 5 becomes 15 in the array itself.
    v.row(1) += Eigen::RowVector3f(10, 10, 10);
    EXPECT_EQ(pts[3], 13.0f);
    EXPECT_EQ(pts[5], 15.0f);
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(EigenUtilsTest, TriangleFrames)
{
    using V = Eigen::Vector3f;
    // Right-handed unit triangle: the frame is the identity.
    EXPECT_TRUE(EigenUtils::buildMatrixFromVertices(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0))
                    .isApprox(Eigen::Matrix3f::Identity()));
    // Degenerate corners give the identity as well.
    const Eigen::Matrix3f id = Eigen::Matrix3f::Identity();
    EXPECT_EQ(EigenUtils::buildMatrixFromVertices(V(0, 0, 0), V(1e-7f, 0, 0), V(0, 1, 0)), id);
    EXPECT_EQ(EigenUtils::buildMatrixFromVertices(V(0, 0, 0), V(1, 0, 0), V(0, 1e-7f, 0)), id);
    // Both edges have length here, but they are collinear, so their cross product is zero and
    // gives no normal.
    EXPECT_EQ(EigenUtils::buildMatrixFromVertices(V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)), id);
    // A tilted triangle gives an orthonormal frame whose first column follows the first edge.
    const Eigen::Matrix3f f = EigenUtils::buildMatrixFromVertices(V(1, 1, 1), V(1, 3, 1), V(1, 1, 4));
    EXPECT_TRUE((f.transpose() * f).isApprox(id, 1e-5f));
    EXPECT_TRUE(f.col(0).isApprox(V(0, 1, 0)));
    // The third column is the unit normal: edges (0, 2, 0) and (0, 0, 3) cross to (6, 0, 0), which
    // normalizes to x.
    EXPECT_TRUE(f.col(2).isApprox(V(1, 0, 0)));
}

TEST_F(EigenUtilsTest, RotationsBetweenFrames)
{
    Eigen::MatrixXf pts(4, 3);
    pts << 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0;
    MIntArray tris;
    for (int i : {0, 1, 2, 1, 3, 2, 0}) tris.append(i);  // 2 triangles and a stray index
    const auto frames = EigenUtils::buildTangents(pts, tris);
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& r : EigenUtils::buildRotations(pts, tris, frames))
        EXPECT_TRUE(r.isApprox(Eigen::Matrix3f::Identity(), 1e-5f));

    // Rotating the points by 90 degrees about z gives that rotation for every triangle.
    const Eigen::Matrix3f rz = Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitZ()).toRotationMatrix();
    // Points are rows, so rotating each by rz means multiplying by its transpose on the right.
    const Eigen::MatrixXf turned = pts * rz.transpose();
    for (const auto& r : EigenUtils::buildRotations(turned, tris, frames)) EXPECT_TRUE(r.isApprox(rz, 1e-5f));
    EXPECT_TRUE(EigenUtils::buildTangents(pts, MIntArray()).empty());
}

TEST_F(EigenUtilsTest, MayaMatrixBecomesColumnVectorTransform)
{
    MMatrix m;
    // Maya keeps the translation in the fourth row; it must land in the fourth column for column
    // vectors.
    m[3][0] = 1.0;
    m[3][1] = 2.0;
    m[3][2] = 3.0;
    const Eigen::Matrix4f e = EigenUtils::toEigenMatrix(m);
    EXPECT_TRUE(e.col(3).isApprox(Eigen::Vector4f(1, 2, 3, 1)));
    EXPECT_TRUE(EigenUtils::transformPoint(e, Eigen::Vector3f(1, 1, 1)).isApprox(Eigen::Vector3f(2, 3, 4)));
    EXPECT_TRUE(EigenUtils::transformVector(e, Eigen::Vector3f(1, 1, 1)).isApprox(Eigen::Vector3f(1, 1, 1)));

    // Agrees with Maya's own row-vector product for a general matrix.
    MMatrix g;
    const double vals[4][4] = {{0, 1, 0, 0}, {-2, 0, 0, 0}, {0, 0, 3, 0}, {4, 5, 6, 1}};
    g = MMatrix(vals);
    // By hand: x = 2 * -2 + 4 = 0, y = 1 * 1 + 5 = 6, z = 3 * 3 + 6 = 15.
    const MPoint p = MPoint(1, 2, 3) * g;
    const Eigen::Vector3f q = EigenUtils::transformPoint(EigenUtils::toEigenMatrix(g), Eigen::Vector3f(1, 2, 3));
    EXPECT_TRUE(q.isApprox(EigenUtils::toEigenVec3(p)));
}

TEST_F(EigenUtilsTest, PointTableConversions)
{
    MPointArray pa;
    pa.append(MPoint(1, 2, 3, 7));
    pa.append(MPoint(4, 5, 6));
    const Eigen::MatrixXf m = EigenUtils::toMatrix(pa);
    ASSERT_EQ(m.rows(), 2);
    EXPECT_EQ(m(0, 2), 3.0f);
    const MPointArray back = EigenUtils::toMayaPointArray(m);
    ASSERT_EQ(back.length(), 2u);
    EXPECT_EQ(back[0], MPoint(1, 2, 3, 1));  // w is not carried
    MFloatPointArray fa;
    fa.append(MFloatPoint(4, 5, 6));
    EXPECT_EQ(EigenUtils::toMatrix(fa)(0, 1), 5.0f);
}

TEST_F(EigenUtilsTest, RelaxMatrixRows)
{
    std::vector<MIntArray> rings(5);
    for (int j : {1, 2, 3, 4}) rings[0].append(j);  // free, four neighbours
    rings[1].append(0);                              // fixed with a neighbour
    // rings[2] empty: free without neighbours
    for (int j : {0, 0, 4}) rings[3].append(j);      // the same neighbour twice
    rings[4].append(3);
    const std::vector<bool> fixed = {false, true, false, false, false};
    EigenUtils::RelaxMatrix r;
    ASSERT_TRUE(EigenUtils::relaxMatrix(rings, fixed, r));
    const Eigen::MatrixXf d(r);
    Eigen::MatrixXf expected = Eigen::MatrixXf::Zero(5, 5);
    expected.row(0) << 0, 0.25f, 0.25f, 0.25f, 0.25f;
    expected(1, 1) = 1;
    expected(2, 2) = 1;
    // Each of the three ring entries weighs 1/3, and the repeated neighbour's shares add up
    // instead of overwriting one another.
    expected(3, 0) = 2.0f / 3.0f;
    expected(3, 4) = 1.0f / 3.0f;
    expected(4, 3) = 1;
    EXPECT_TRUE(d.isApprox(expected));
}

TEST_F(EigenUtilsTest, RelaxMatrixSizeMismatchThrows)
{
    std::vector<MIntArray> rings(3);
    EigenUtils::RelaxMatrix r;
    try
    {
        // Three rings against two flags; the call has to throw, or the next line fails the test.
        EigenUtils::relaxMatrix(rings, {false, false}, r);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "relaxMatrix: rings / boundary size mismatch");
    }
}
