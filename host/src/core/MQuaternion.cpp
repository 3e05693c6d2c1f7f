/*
 * Implements rotations as quaternions with w as the real part. Products and matrices follow the
 * row-vector convention, so q1 * q2 and v * q1 * q2 both apply q1 first. asMatrix and getAxisAngle
 * normalise a copy before they use it, while the product works on the raw values.
 */
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>

#include <cmath>
#include <ostream>

const MQuaternion MQuaternion::identity(0, 0, 0, 1);

MQuaternion::MQuaternion(double angle, const MVector& axis)
{
    const MVector a = axis.normal();
    // A quaternion stores half the angle: pi about z gives sin(pi/2) = 1 and cos(pi/2) = 0, so (0,
    // 0, 1, 0).
    const double s = std::sin(angle * 0.5);
    x = a.x * s;
    y = a.y * s;
    z = a.z * s;
    w = std::cos(angle * 0.5);
}

MQuaternion::MQuaternion(const MVector& a, const MVector& b)
{
    const MVector na = a.normal(), nb = b.normal();
    const double d = na * nb;
    // For opposite vectors the cross product and 1 + d both reach 0, which leaves the general
    // formula nothing to normalise.
    if (d < -1.0 + 1e-12)
    {
        // Opposite: any perpendicular axis, half a turn.
        MVector axis = na ^ MVector::xAxis;
        // The cross product with x vanishes when na lies along x; y is then perpendicular to it.
        if (axis.length() < 1e-6) axis = na ^ MVector::yAxis;
        *this = MQuaternion(M_PI, axis);
        return;
    }
    // With t as the angle between the vectors, c has length sin t and w is 1 + cos t. That is the
    // half-angle quaternion scaled by 2 * cos(t/2), so normalising finishes it without
    // trigonometry. From x to y, (0, 0, 1, 1) becomes about (0, 0, 0.707, 0.707).
    const MVector c = na ^ nb;
    x = c.x;
    y = c.y;
    z = c.z;
    w = 1.0 + d;
    normalizeIt();
}

// Maya's order: this rotation first, then rhs (the Hamilton product rhs * this).
MQuaternion MQuaternion::operator*(const MQuaternion& r) const
{
    return MQuaternion(r.w * x + w * r.x + (r.y * z - r.z * y),
                       r.w * y + w * r.y + (r.z * x - r.x * z),
                       r.w * z + w * r.z + (r.x * y - r.y * x),
                       r.w * w - (r.x * x + r.y * y + r.z * z));
}

MQuaternion& MQuaternion::operator*=(const MQuaternion& rhs) { return *this = *this * rhs; }

bool MQuaternion::isEquivalent(const MQuaternion& o, double tol) const
{
    // Compares component by component, so the unit quaternions q and -q differ here although they
    // describe the same rotation.
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
           std::fabs(w - o.w) <= tol;
}

MQuaternion MQuaternion::normal() const
{
    MQuaternion q(*this);
    return q.normalizeIt();
}

MQuaternion& MQuaternion::normalizeIt()
{
    const double l = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion has no direction and stays zero.
    if (l > 0.0)
    {
        x /= l;
        y /= l;
        z /= l;
        w /= l;
    }
    return *this;
}

MQuaternion& MQuaternion::conjugateIt() { return *this = conjugate(); }

MQuaternion MQuaternion::inverse() const
{
    // Dividing the conjugate by the squared length also inverts quaternions that are not of unit
    // length: (0, 0, 0, 2) gives (0, 0, 0, 0.5).
    const double n = x * x + y * y + z * z + w * w;
    if (n <= 0.0) return *this;
    return MQuaternion(-x / n, -y / n, -z / n, w / n);
}

MQuaternion& MQuaternion::invertIt() { return *this = inverse(); }

// Row-vector rotation matrix: v * M rotates v.
MMatrix MQuaternion::asMatrix() const
{
    const MQuaternion q = normal();
    const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    MMatrix m;
    // Just the 3x3 part is written; the last row and column keep the identity values from the
    // default constructor.
    m[0][0] = 1 - 2 * (yy + zz); m[0][1] = 2 * (xy + wz);     m[0][2] = 2 * (xz - wy);
    m[1][0] = 2 * (xy - wz);     m[1][1] = 1 - 2 * (xx + zz); m[1][2] = 2 * (yz + wx);
    m[2][0] = 2 * (xz + wy);     m[2][1] = 2 * (yz - wx);     m[2][2] = 1 - 2 * (xx + yy);
    return m;
}

bool MQuaternion::getAxisAngle(MVector& axis, double& theta) const
{
    const MQuaternion q = normal();
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    theta = 2.0 * std::atan2(s, q.w);
    // Without a usable axis the caller gets z and false. theta is already set by then: 0 for w = 1
    // and 2 * pi for w = -1.
    if (s < 1e-12)
    {
        axis = MVector(0, 0, 1);
        return false;
    }
    axis = MVector(q.x / s, q.y / s, q.z / s);
    return true;
}

MVector MAYA_NAMESPACE::operator*(const MVector& v, const MQuaternion& q) { return v * q.asMatrix(); }

std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MQuaternion& q)
{
    return os << q.x << " " << q.y << " " << q.z << " " << q.w;
}
