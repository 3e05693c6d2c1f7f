/*
 * Holds the arithmetic of the vector, point, matrix and bounding-box classes and the printing of
 * these and of the arrays. Vectors are rows that stand left of the matrix, so in A * B the effect
 * of A comes first and a translation sits in row 3; points pick it up through w, while vectors
 * leave it out. Both matrix classes hand their 4x4 arrays to one set of templates. The bounding
 * box keeps a flag for emptiness, which its tests and sizes check before they use the corners.
 */
#include <maya/MBoundingBox.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MObjectArray.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>
#include <maya/MUintArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

// ---- vectors and points -------------------------------------------------------

const MVector MVector::zero(0, 0, 0);
const MVector MVector::one(1, 1, 1);
const MVector MVector::xAxis(1, 0, 0);
const MVector MVector::yAxis(0, 1, 0);
const MVector MVector::zAxis(0, 0, 1);
const MVector MVector::xNegAxis(-1, 0, 0);
const MVector MVector::yNegAxis(0, -1, 0);
const MVector MVector::zNegAxis(0, 0, -1);
const MFloatVector MFloatVector::zero(0, 0, 0);
const MFloatVector MFloatVector::one(1, 1, 1);
const MFloatVector MFloatVector::xAxis(1, 0, 0);
const MFloatVector MFloatVector::yAxis(0, 1, 0);
const MFloatVector MFloatVector::zAxis(0, 0, 1);
// With w = 1 a point takes on a matrix's translation row when it is multiplied.
const MPoint MPoint::origin(0, 0, 0, 1);
const MFloatPoint MFloatPoint::origin(0, 0, 0, 1);

// w is dropped without a division: the point (2, 4, 6, 2) gives the vector (2, 4, 6). Call
// cartesianize first where the divided position is wanted.
MVector::MVector(const MPoint& p) : x(p.x), y(p.y), z(p.z) {}
MVector::MVector(const MFloatVector& v) : x(v.x), y(v.y), z(v.z) {}
MFloatVector::MFloatVector(const MVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}
MFloatVector::MFloatVector(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z) {}
MPoint::MPoint(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z), w(p.w) {}
MFloatPoint::MFloatPoint(const MPoint& p)
    : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)), w(static_cast<float>(p.w)) {}

MVector MVector::operator*(const MMatrix& m) const
{
    // Row 3 is left out, so a direction is turned and scaled but not moved.
    return MVector(x * m[0][0] + y * m[1][0] + z * m[2][0],
                   x * m[0][1] + y * m[1][1] + z * m[2][1],
                   x * m[0][2] + y * m[1][2] + z * m[2][2]);
}
MVector& MVector::operator*=(const MMatrix& m) { return *this = *this * m; }

double MVector::angle(const MVector& o) const
{
    const double l = length() * o.length();
    // A zero vector has no direction; returning 0 here avoids the division by zero below.
    if (l <= 0.0) return 0.0;
    double c = (*this * o) / l;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    c = std::max(-1.0, std::min(1.0, c));
    return std::acos(c);
}
bool MVector::isParallel(const MVector& o, double tolerance) const
{
    // The cross product of two unit vectors has the sine of their angle as its length, so opposite
    // vectors count as parallel too. For small values the tolerance is close to an angle in
    // radians.
    return (normal() ^ o.normal()).length() <= tolerance;
}

MFloatVector MFloatVector::operator*(const MFloatMatrix& m) const
{
    return MFloatVector(x * m[0][0] + y * m[1][0] + z * m[2][0],
                        x * m[0][1] + y * m[1][1] + z * m[2][1],
                        x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

MPoint MPoint::operator*(const MMatrix& m) const
{
    MPoint r;
    // w scales the translation in row 3: the point (1, 2, 3, 1) with a row 3 of (10, 0, 0, 1) and
    // an identity 3x3 part becomes (11, 2, 3, 1).
    r.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0];
    r.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1];
    r.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2];
    // A projection matrix can make w differ from 1. No division happens here; cartesianize does
    // it.
    r.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3];
    return r;
}
// Each result coordinate needs the old x, y, z and w, so the product is complete before it is
// assigned.
MPoint& MPoint::operator*=(const MMatrix& m) { return *this = *this * m; }
MPoint& MPoint::cartesianize()
{
    // (2, 4, 6, 2) becomes (1, 2, 3, 1). A point with w = 0 lies at infinity and cannot be
    // divided, so it stays as it is.
    if (w != 0.0 && w != 1.0) { x /= w; y /= w; z /= w; w = 1.0; }
    return *this;
}
MPoint& MPoint::homogenize()
{
    // Keeps w, so (1, 2, 3, 2) becomes (2, 4, 6, 2), which cartesianize turns back into the
    // position (1, 2, 3).
    x *= w; y *= w; z *= w;
    return *this;
}
bool MPoint::isEquivalent(const MPoint& o, double tol) const
{
    // w is compared like the others, so (1, 2, 3, 1) and (2, 4, 6, 2) differ although they
    // describe the same position.
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
           std::fabs(w - o.w) <= tol;
}

MFloatPoint MFloatPoint::operator*(const MFloatMatrix& m) const
{
    MFloatPoint r;
    // Same row-vector product as for MPoint, but summed in float.
    r.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0];
    r.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1];
    r.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2];
    r.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3];
    return r;
}
bool MFloatPoint::isEquivalent(const MFloatPoint& o, float tol) const
{
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
           std::fabs(w - o.w) <= tol;
}
MStatus MFloatPoint::setCast(const MPoint& p)
{
    *this = MFloatPoint(p);
    return MS::kSuccess;
}

// ---- matrices -----------------------------------------------------------------

namespace {
template <class T>
void setIdentity(T m[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = (r == c) ? T(1) : T(0);
}

// General 4x4 inverse by cofactors. A singular matrix is returned unchanged.
template <class T>
bool invert4(const T a[4][4], T out[4][4])
{
    // The input is copied to double first, which gives float matrices the same working precision
    // and lets out be the same array as a.
    double m[16], inv[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r * 4 + c] = a[r][c];
    // Each entry is a signed 3x3 minor, stored already transposed: inv[4], which is row 1 and
    // column 0 of the result, holds the cofactor of m[1]. That leaves just the division by the
    // determinant at the end.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along row 0 and reuses four of the cofactors from above.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // An exact zero is the only value refused. A diagonal of four times 1e-4 has a determinant of
    // 1e-16, which MMatrix::isSingular calls singular, yet it is inverted here to a diagonal of
    // 1e4.
    if (det == 0.0)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out[r][c] = a[r][c];
        return false;
    }
    // Unpacks the flat index: i = 6 goes to row 1, column 2.
    for (int i = 0; i < 16; ++i) out[i / 4][i % 4] = static_cast<T>(inv[i] / det);
    return true;
}

// Both matrix classes share one body; T is the element type.
template <class T, class S>
void copy4(T dst[4][4], const S src[4][4])
{
    // Converting double to float rounds each element to float precision.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) dst[r][c] = static_cast<T>(src[r][c]);
}
template <class T>
void multiply4(const T a[4][4], const T b[4][4], T out[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // Sums row i of a against column j of b. out must be a different array from a and b,
            // since writing out[i][j] would destroy inputs that later sums still read.
            T s = T(0);
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
}
template <class T>
void transpose4(const T a[4][4], T out[4][4])
{
    // out must not be a: an element would be overwritten before its mirror position has read it.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = a[j][i];
}
template <class T>
bool equal4(const T a[4][4], const T b[4][4])
{
    // An exact comparison; matrices that differ by rounding alone are unequal, and within4 is
    // there for those.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a[i][j] != b[i][j]) return false;
    return true;
}
template <class T>
bool within4(const T a[4][4], const T b[4][4], T tol)
{
    // The tolerance applies to each element by itself, and a difference equal to it still passes.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > tol) return false;
    return true;
}
} // namespace

// Relies on the default constructor, which builds the identity.
const MMatrix MMatrix::identity;

MMatrix::MMatrix() { setIdentity(matrix); }
MMatrix::MMatrix(const double m[4][4]) { copy4(matrix, m); }
MMatrix::MMatrix(const float m[4][4]) { copy4(matrix, m); }
MMatrix MMatrix::operator*(const MMatrix& o) const
{
    MMatrix r;
    multiply4(matrix, o.matrix, r.matrix);
    return r;
}
// operator* fills a fresh matrix, so m *= m also works.
MMatrix& MMatrix::operator*=(const MMatrix& o) { return *this = *this * o; }
MMatrix MMatrix::operator*(double s) const
{
    MMatrix r(*this);
    for (auto& row : r.matrix)
        for (double& v : row) v *= s;
    return r;
}
MMatrix MMatrix::operator+(const MMatrix& o) const
{
    MMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + o.matrix[i][j];
    return r;
}
MMatrix MMatrix::operator-(const MMatrix& o) const { return *this + o * -1.0; }
bool MMatrix::operator==(const MMatrix& o) const { return equal4(matrix, o.matrix); }
MMatrix MMatrix::transpose() const
{
    MMatrix r;
    transpose4(matrix, r.matrix);
    return r;
}
MMatrix MMatrix::inverse() const
{
    MMatrix r;
    // The returned flag is dropped, so a singular matrix comes back as a plain copy of itself; a
    // caller that must tell the cases apart has to test the matrix.
    invert4(matrix, r.matrix);
    return r;
}
double MMatrix::det3x3() const
{
    const auto& m = matrix;
    // Uses just the upper-left 3x3 part, so translation has no influence. A negative value means
    // that the matrix mirrors.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
double MMatrix::det4x4() const
{
    double d = 0.0;
    // Expands along row 0: for each column c, rows 1 to 3 without that column form the minor.
    for (int c = 0; c < 4; ++c)
    {
        double minor[3][3];
        for (int r = 1; r < 4; ++r)
        {
            int mc = 0;
            // mc moves on only for columns that are kept: with c = 1, columns 0, 2 and 3 land in
            // 0, 1 and 2.
            for (int k = 0; k < 4; ++k)
                if (k != c) minor[r - 1][mc++] = matrix[r][k];
        }
        const double m3 = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                          minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                          minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
        // The cofactor signs along row 0 alternate, starting with plus.
        d += ((c % 2) ? -1.0 : 1.0) * matrix[0][c] * m3;
    }
    return d;
}
MMatrix& MMatrix::setToIdentity()
{
    setIdentity(matrix);
    return *this;
}
bool MMatrix::isEquivalent(const MMatrix& o, double tol) const { return within4(matrix, o.matrix, tol); }
bool MMatrix::isSingular() const { return std::fabs(det4x4()) < 1e-12; }
MStatus MMatrix::get(double dest[4][4]) const
{
    copy4(dest, matrix);
    return MS::kSuccess;
}

MFloatMatrix::MFloatMatrix() { setIdentity(matrix); }
MFloatMatrix::MFloatMatrix(const float m[4][4]) { copy4(matrix, m); }
MFloatMatrix::MFloatMatrix(const double m[4][4]) { copy4(matrix, m); }
MFloatMatrix MFloatMatrix::operator*(const MFloatMatrix& o) const
{
    MFloatMatrix r;
    multiply4(matrix, o.matrix, r.matrix);
    return r;
}
bool MFloatMatrix::operator==(const MFloatMatrix& o) const { return equal4(matrix, o.matrix); }
MFloatMatrix MFloatMatrix::transpose() const
{
    MFloatMatrix r;
    transpose4(matrix, r.matrix);
    return r;
}
MFloatMatrix MFloatMatrix::inverse() const
{
    MFloatMatrix r;
    // The cofactors are computed in double and narrowed to float when they are stored.
    invert4(matrix, r.matrix);
    return r;
}
MFloatMatrix& MFloatMatrix::setToIdentity()
{
    setIdentity(matrix);
    return *this;
}
bool MFloatMatrix::isEquivalent(const MFloatMatrix& o, float tol) const { return within4(matrix, o.matrix, tol); }
MStatus MFloatMatrix::get(float dest[4][4]) const
{
    copy4(dest, matrix);
    return MS::kSuccess;
}

// ---- bounding box -------------------------------------------------------------

MBoundingBox::MBoundingBox() : m_empty(true) {}
// The corners may come in any order: (3, 0, 5) and (1, 2, 4) give the minimum (1, 0, 4) and the
// maximum (3, 2, 5).
MBoundingBox::MBoundingBox(const MPoint& a, const MPoint& b)
    : m_min(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
      m_max(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)), m_empty(false) {}
void MBoundingBox::clear()
{
    m_min = m_max = MPoint();
    m_empty = true;
}
void MBoundingBox::expand(const MPoint& p)
{
    if (m_empty)
    {
        // The first point becomes both corners. Taking minimum and maximum against the corners of
        // an empty box would pull those into the result. w is not carried over.
        m_min = m_max = MPoint(p.x, p.y, p.z);
        m_empty = false;
        return;
    }
    m_min = MPoint(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
    m_max = MPoint(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
}
void MBoundingBox::expand(const MBoundingBox& b)
{
    // An empty box must add nothing, and its stored corners would otherwise count as points.
    if (b.m_empty) return;
    // Two opposite corners are enough, because both boxes are aligned to the axes.
    expand(b.m_min);
    expand(b.m_max);
}
bool MBoundingBox::contains(const MPoint& p) const
{
    // Points on the border count as inside.
    return !m_empty && p.x >= m_min.x && p.x <= m_max.x && p.y >= m_min.y && p.y <= m_max.y && p.z >= m_min.z &&
           p.z <= m_max.z;
}
bool MBoundingBox::intersects(const MBoundingBox& b, double tol) const
{
    if (m_empty || b.m_empty) return false;
    // Two boxes meet when their ranges overlap on all three axes, and touching faces count. With
    // tol = 0.1 the ranges 0 to 1 and 1.05 to 2 still meet.
    return m_min.x <= b.m_max.x + tol && b.m_min.x <= m_max.x + tol && m_min.y <= b.m_max.y + tol &&
           b.m_min.y <= m_max.y + tol && m_min.z <= b.m_max.z + tol && b.m_min.z <= m_max.z + tol;
}
void MBoundingBox::transformUsing(const MMatrix& m)
{
    if (m_empty) return;
    // Copies, because expand overwrites m_min and m_max while the loop still needs the old
    // corners.
    const MPoint lo = m_min, hi = m_max;
    // Makes the first transformed corner start a new box in place of growing the old one.
    m_empty = true;
    // The bits of i choose the corner: i = 5 takes hi.x, lo.y and hi.z. All eight are needed,
    // since a rotation can make a different one the outermost. The result encloses them along the
    // axes and can grow: a unit square turned by 45 degrees becomes about 1.414 wide.
    for (int i = 0; i < 8; ++i)
        expand(MPoint((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z) * m);
}
// An empty box reports 0, the same as a box around a single point.
double MBoundingBox::width() const { return m_empty ? 0.0 : m_max.x - m_min.x; }
double MBoundingBox::height() const { return m_empty ? 0.0 : m_max.y - m_min.y; }
double MBoundingBox::depth() const { return m_empty ? 0.0 : m_max.z - m_min.z; }
MPoint MBoundingBox::center() const
{
    return MPoint((m_min.x + m_max.x) * 0.5, (m_min.y + m_max.y) * 0.5, (m_min.z + m_max.z) * 0.5);
}
MPoint MBoundingBox::min() const { return m_min; }
MPoint MBoundingBox::max() const { return m_max; }

// ---- printing -----------------------------------------------------------------

std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MVector& v) { return os << "[" << v.x << ", " << v.y << ", " << v.z << "]"; }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MFloatVector& v) { return os << "[" << v.x << ", " << v.y << ", " << v.z << "]"; }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MPoint& p) { return os << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]"; }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MFloatPoint& p) { return os << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]"; }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MMatrix& m)
{
    // Rows follow each other without a separator, so the identity starts with "[[1, 0, 0, 0][0, 1,
    // 0, 0]".
    os << "[";
    for (int i = 0; i < 4; ++i)
    {
        os << "[";
        for (int j = 0; j < 4; ++j) os << m[i][j] << (j < 3 ? ", " : "");
        os << "]";
    }
    return os << "]";
}
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MFloatMatrix& m)
{
    os << "[";
    for (int i = 0; i < 4; ++i)
    {
        os << "[";
        for (int j = 0; j < 4; ++j) os << m[i][j] << (j < 3 ? ", " : "");
        os << "]";
    }
    return os << "]";
}

namespace {
// Needs just length(), operator[] and elements that can be streamed, which lets the array classes
// below share it.
template <class A>
std::ostream& printArray(std::ostream& os, const A& a)
{
    os << "[";
    // The separator goes before each element except the first, so {1, 2} prints as "[1, 2]" and an
    // empty array as "[]".
    for (unsigned i = 0; i < a.length(); ++i) os << (i ? ", " : "") << a[i];
    return os << "]";
}
} // namespace
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MIntArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MUintArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MFloatArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MDoubleArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MStringArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MVectorArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MFloatVectorArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MPointArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MFloatPointArray& a) { return printArray(os, a); }
std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MObjectArray& a)
{
    // Prints the count in place of the elements, for example "[3 objects]".
    return os << "[" << a.length() << " objects]";
}
