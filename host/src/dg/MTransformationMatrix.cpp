/*
 * Keeps a transformation as one 4 x 4 matrix and works out its parts when asked. Points are row
 * vectors, so the translation sits in row 3 and the axes in rows 0 to 2. getScale takes the
 * lengths of those axis rows, and rotation divides them out before it turns the rest into a
 * quaternion.
 */
#include <maya/MTransformationMatrix.h>

#include <cmath>

#include "core/HostState.h"

const MTransformationMatrix MTransformationMatrix::identity;

MTransformationMatrix::MTransformationMatrix() = default;
MTransformationMatrix::MTransformationMatrix(const MMatrix& matrix) : m_matrix(matrix) {}

MMatrix MTransformationMatrix::asMatrix() const { return m_matrix; }

MVector MTransformationMatrix::getTranslation(MSpace::Space space, MStatus* ReturnStatus) const
{
    MStatus st = hostimpl::faultFor("MTransformationMatrix::getTranslation");
    if (ReturnStatus) *ReturnStatus = st;
    if (!st) return MVector();
    return MVector(m_matrix[3][0], m_matrix[3][1], m_matrix[3][2]);
}

MStatus MTransformationMatrix::setTranslation(const MVector& v, MSpace::Space)
{
    m_matrix[3][0] = v.x;
    m_matrix[3][1] = v.y;
    m_matrix[3][2] = v.z;
    return MS::kSuccess;
}

MStatus MTransformationMatrix::getScale(double scale[3], MSpace::Space) const
{
    if (MStatus st = hostimpl::faultFor("MTransformationMatrix::getScale"); !st) return st;
    for (int r = 0; r < 3; ++r)
        scale[r] = std::sqrt(m_matrix[r][0] * m_matrix[r][0] + m_matrix[r][1] * m_matrix[r][1] +
                             m_matrix[r][2] * m_matrix[r][2]);
    // A mirroring matrix cannot be a rotation times positive scales: as in Maya's decomposition
    // one factor turns negative (here x), and the rotation left over is a proper one.
    const double det = m_matrix[0][0] * (m_matrix[1][1] * m_matrix[2][2] - m_matrix[1][2] * m_matrix[2][1]) -
                       m_matrix[0][1] * (m_matrix[1][0] * m_matrix[2][2] - m_matrix[1][2] * m_matrix[2][0]) +
                       m_matrix[0][2] * (m_matrix[1][0] * m_matrix[2][1] - m_matrix[1][1] * m_matrix[2][0]);
    // For diag(2, 3, -4) the lengths are 2, 3, 4 and the determinant is -24, giving scales -2, 3,
    // 4; rotation is then left with diag(-1, 1, -1), a half turn about y.
    if (det < 0.0) scale[0] = -scale[0];
    return MS::kSuccess;
}

// Rotation of the upper 3 x 3 block with its scale divided out (row-vector convention).
MQuaternion MTransformationMatrix::rotation(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    double s[3];
    getScale(s, MSpace::kTransform);
    double m[3][3];
    // A row of zero length has no direction to recover, so it becomes the identity's row and a
    // division by zero is avoided.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = s[r] != 0.0 ? m_matrix[r][c] / s[r] : (r == c ? 1.0 : 0.0);
    // m is the transpose of the column-convention rotation R: R(i, j) = m[j][i].
    auto R = [&](int i, int j) { return m[j][i]; };
    MQuaternion q;
    const double tr = R(0, 0) + R(1, 1) + R(2, 2);
    // Each branch computes t as four times one quaternion component and divides by it. Testing the
    // trace and then the largest diagonal entry picks a component of at least one half, so t is 2
    // or more for a proper rotation. For a quarter turn about z the trace is 1, t is about 2.83,
    // and z and w both come to about 0.707.
    if (tr > 0.0)
    {
        const double t = std::sqrt(tr + 1.0) * 2.0;
        q = MQuaternion((R(2, 1) - R(1, 2)) / t, (R(0, 2) - R(2, 0)) / t, (R(1, 0) - R(0, 1)) / t, 0.25 * t);
    }
    else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2))
    {
        const double t = std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2)) * 2.0;
        q = MQuaternion(0.25 * t, (R(0, 1) + R(1, 0)) / t, (R(0, 2) + R(2, 0)) / t, (R(2, 1) - R(1, 2)) / t);
    }
    else if (R(1, 1) > R(2, 2))
    {
        const double t = std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2)) * 2.0;
        q = MQuaternion((R(0, 1) + R(1, 0)) / t, 0.25 * t, (R(1, 2) + R(2, 1)) / t, (R(0, 2) - R(2, 0)) / t);
    }
    else
    {
        const double t = std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1)) * 2.0;
        q = MQuaternion((R(0, 2) + R(2, 0)) / t, (R(1, 2) + R(2, 1)) / t, 0.25 * t, (R(1, 0) - R(0, 1)) / t);
    }
    return q.normalizeIt();
}
