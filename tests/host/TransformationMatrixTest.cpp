/*
 * Checks that quaternions and transformation matrices agree with plain matrix arithmetic. The
 * decomposition tests build a matrix from a known rotation, scale its rows, hand it to
 * MTransformationMatrix and compare the factors that come back. failCall is used last in a test,
 * since it makes the named query report failure.
 */
#include <gtest/gtest.h>

#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <cmath>

#include "HostTesting.h"

class TransformationMatrixTest : public hosttest::HostTest {};

TEST_F(TransformationMatrixTest, QuaternionProductComposesLikeMatrices)
{
    const MQuaternion a(0.7, MVector(0, 0.6, 0.8)), b(-1.1, MVector(1, 2, 3));
    // a first, then b, as p * A * B does for Maya's row-vector matrices.
    EXPECT_TRUE((a * b).asMatrix().isEquivalent(a.asMatrix() * b.asMatrix(), 1e-12));
    EXPECT_TRUE((a * a.inverse()).isEquivalent(MQuaternion::identity, 1e-12));
    // A quarter turn about Z carries X onto Y.
    const MVector v = MVector(1, 0, 0) * MQuaternion(M_PI / 2, MVector(0, 0, 1));
    EXPECT_TRUE(v.isEquivalent(MVector(0, 1, 0), 1e-12));
    // The two-vector constructor gives the turn from the first direction to the second. The target
    // has length 2, yet X lands on unit Z, because the quaternion only rotates.
    EXPECT_TRUE((MVector(1, 0, 0) * MQuaternion(MVector(1, 0, 0), MVector(0, 0, 2))).isEquivalent(MVector(0, 0, 1), 1e-12));
}

TEST_F(TransformationMatrixTest, TranslationRotationAndScale)
{
    const MQuaternion r(0.5, MVector(1, 1, 0));
    MMatrix m = r.asMatrix();
    // Scaling rows, not columns, applies the scale before the rotation. Row 1 is left alone, hence
    // the 1.0 expected for Y.
    for (int c = 0; c < 3; ++c)
    {
        m[0][c] *= 2.0;
        m[2][c] *= 3.0;
    }
    m[3][0] = 1;
    m[3][1] = -2;
    m[3][2] = 5;
    MTransformationMatrix t(m);
    MStatus st;
    EXPECT_TRUE(t.getTranslation(MSpace::kWorld, &st).isEquivalent(MVector(1, -2, 5)));
    EXPECT_TRUE(st);
    double s[3];
    t.getScale(s, MSpace::kWorld);
    EXPECT_NEAR(s[0], 2.0, 1e-12);
    EXPECT_NEAR(s[1], 1.0, 1e-12);
    EXPECT_NEAR(s[2], 3.0, 1e-12);
    EXPECT_TRUE(t.rotation().isEquivalent(r, 1e-12)) << t.rotation();
    EXPECT_TRUE(t.asMatrix() == m);
    t.setTranslation(MVector(0, 0, 0), MSpace::kTransform);
    EXPECT_TRUE(t.getTranslation(MSpace::kWorld).isEquivalent(MVector()));

    hosttest::failCall("MTransformationMatrix::getTranslation");
    t.getTranslation(MSpace::kWorld, &st);
    EXPECT_FALSE(st);
}

// A mirroring matrix decomposes into one negative scale factor and a proper rotation that
// rebuild it; a failed query is reported by its status.
TEST_F(TransformationMatrixTest, MirroredScaleIsNegativeWithAProperRotation)
{
    const MQuaternion r(0.7, MVector(0, 1, 1));
    MMatrix m = r.asMatrix();
    // The factors 2, -1, 3 come back as -2, 1, 3. The sign moves to X, and the rotation takes up a
    // half turn about Z that negates rows 0 and 1, so the product of scale and rotation is
    // unchanged.
    const double factors[3] = {2.0, -1.0, 3.0};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m[row][c] *= factors[row];
    MTransformationMatrix t(m);
    double s[3];
    ASSERT_TRUE(t.getScale(s, MSpace::kObject));
    EXPECT_NEAR(s[0], -2.0, 1e-12);
    EXPECT_NEAR(s[1], 1.0, 1e-12);
    EXPECT_NEAR(s[2], 3.0, 1e-12);
    const MMatrix rot = t.rotation().asMatrix();
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(s[row] * rot[row][c], m[row][c], 1e-12) << row << c;

    hosttest::failCall("MTransformationMatrix::getScale");
    EXPECT_FALSE(t.getScale(s, MSpace::kObject));
}
