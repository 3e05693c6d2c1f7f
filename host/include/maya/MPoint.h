/*
 * Implements a homogeneous point whose w defaults to 1. Sums, differences and scaling work on x, y
 * and z as stored and never divide by w, so bring points to w = 1 before mixing them. Subtracting
 * two points gives an MVector, and adding a vector to a point gives a point.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

class MPoint
{
public:
    MPoint() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    MPoint(double xx, double yy, double zz = 0.0, double ww = 1.0) : x(xx), y(yy), z(zz), w(ww) {}
    // Reads four doubles; the compiler does not check the length of the source array.
    MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
    MPoint(const MVector& v) : x(v.x), y(v.y), z(v.z), w(1.0) {}
    MPoint(const MFloatPoint& p);

    // Any index above 2 selects w, so p[7] is w rather than an access out of range.
    double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    MPoint operator+(const MVector& v) const { return MPoint(x + v.x, y + v.y, z + v.z, w); }
    MPoint operator-(const MVector& v) const { return MPoint(x - v.x, y - v.y, z - v.z, w); }
    MVector operator-(const MPoint& o) const { return MVector(x - o.x, y - o.y, z - o.z); }
    MPoint& operator+=(const MVector& v) { x += v.x; y += v.y; z += v.z; return *this; }
    MPoint& operator-=(const MVector& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    // Leaves w alone, since scaling it too would cancel the effect: (2, 4, 6, 1) * 0.5 gives (1,
    // 2, 3, 1).
    MPoint operator*(double s) const { return MPoint(x * s, y * s, z * s, w); }
    MPoint operator/(double s) const { return MPoint(x / s, y / s, z / s, w); }
    MPoint& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    // Row vector times matrix, with translation.
    MPoint operator*(const MMatrix& m) const;
    MPoint& operator*=(const MMatrix& m);

    // Exact and includes w, so (1, 2, 3, 1) and (2, 4, 6, 2) differ although they name the same
    // position.
    bool operator==(const MPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const MPoint& o) const { return !(*this == o); }

    double distanceTo(const MPoint& o) const { return (*this - o).length(); }
    MPoint& cartesianize();
    MPoint& homogenize();
    bool isEquivalent(const MPoint& o, double tolerance = 1.0e-10) const;
    MStatus get(double d[4]) const { d[0] = x; d[1] = y; d[2] = z; d[3] = w; return MS::kSuccess; }

    static const MPoint origin;

    double x, y, z, w;
};

inline MPoint operator*(double s, const MPoint& p) { return p * s; }
std::ostream& operator<<(std::ostream& os, const MPoint& p);

MAYA_NAMESPACE_CLOSE
