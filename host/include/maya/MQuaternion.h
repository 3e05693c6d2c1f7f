/*
 * Stores a rotation as four public doubles, with the vector part in x, y, z and the scalar part in
 * w. The inline operators work on plain components and do not renormalize, so a caller that adds
 * or edits components has to call normalizeIt before using the result as a rotation.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

// Unit quaternion for rotations. The product follows Maya's matrix convention:
// (a * b).asMatrix() == a.asMatrix() * b.asMatrix(), i.e. a is applied first, then b.
class MQuaternion
{
public:
    // The default is the identity rotation, not four zeros.
    MQuaternion() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    MQuaternion(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
    MQuaternion(const double q[4]) : x(q[0]), y(q[1]), z(q[2]), w(q[3]) {}
    MQuaternion(double angle, const MVector& axis);
    // Shortest rotation carrying a onto b.
    MQuaternion(const MVector& a, const MVector& b);

    // An index above 2 falls through to w, so 3 and 7 both reach it and no range error is raised.
    double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    MQuaternion operator*(const MQuaternion& rhs) const;
    MQuaternion& operator*=(const MQuaternion& rhs);
    MQuaternion operator+(const MQuaternion& rhs) const { return MQuaternion(x + rhs.x, y + rhs.y, z + rhs.z, w + rhs.w); }
    MQuaternion operator-(const MQuaternion& rhs) const { return MQuaternion(x - rhs.x, y - rhs.y, z - rhs.z, w - rhs.w); }
    // Negating all four components gives the same rotation, yet operator== compares exactly and
    // reports q and -q as different.
    MQuaternion operator-() const { return MQuaternion(-x, -y, -z, -w); }
    bool operator==(const MQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const MQuaternion& o) const { return !(*this == o); }
    bool isEquivalent(const MQuaternion& o, double tolerance = 1.0e-10) const;

    MQuaternion normal() const;
    MQuaternion& normalizeIt();
    // Equals the inverse when the length is 1: a quarter turn about z, (0, 0, 0.7071, 0.7071),
    // becomes (0, 0, -0.7071, 0.7071), the quarter turn back.
    MQuaternion conjugate() const { return MQuaternion(-x, -y, -z, w); }
    MQuaternion& conjugateIt();
    MQuaternion inverse() const;
    MQuaternion& invertIt();
    MMatrix asMatrix() const;
    bool getAxisAngle(MVector& axis, double& theta) const;
    MStatus get(double dest[4]) const { dest[0] = x; dest[1] = y; dest[2] = z; dest[3] = w; return MS::kSuccess; }

    static const MQuaternion identity;

    double x, y, z, w;
};

MVector operator*(const MVector& v, const MQuaternion& q);
std::ostream& operator<<(std::ostream& os, const MQuaternion& q);

MAYA_NAMESPACE_CLOSE
