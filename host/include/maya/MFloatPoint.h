/*
 * Represents a float position with a fourth coordinate w, which defaults to 1. Adding or
 * subtracting a vector moves the point, while subtracting two points gives the vector between
 * them.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatVector.h>
#include <maya/MStatus.h>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

class MFloatPoint
{
public:
    MFloatPoint() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    MFloatPoint(float xx, float yy, float zz = 0.0f, float ww = 1.0f) : x(xx), y(yy), z(zz), w(ww) {}
    MFloatPoint(const float d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
    MFloatPoint(const MFloatVector& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}
    MFloatPoint(const MPoint& p);

    /* An index above 2 yields w, so an out-of-range index does not fail but aliases w. */
    float& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    MFloatPoint operator+(const MFloatVector& v) const { return MFloatPoint(x + v.x, y + v.y, z + v.z, w); }
    MFloatPoint operator-(const MFloatVector& v) const { return MFloatPoint(x - v.x, y - v.y, z - v.z, w); }
    /* Ignores w on both sides, so the points should share the same w for the difference to be
       meaningful. distanceTo builds on this. */
    MFloatVector operator-(const MFloatPoint& o) const { return MFloatVector(x - o.x, y - o.y, z - o.z); }
    MFloatPoint& operator+=(const MFloatVector& v) { x += v.x; y += v.y; z += v.z; return *this; }
    /* Scales x, y and z but keeps w: (1, 2, 3, 1) * 2 gives (2, 4, 6, 1). */
    MFloatPoint operator*(float s) const { return MFloatPoint(x * s, y * s, z * s, w); }
    MFloatPoint operator*(const MFloatMatrix& m) const;

    /* Exact comparison including w; use isEquivalent after arithmetic that may round. */
    bool operator==(const MFloatPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const MFloatPoint& o) const { return !(*this == o); }

    float distanceTo(const MFloatPoint& o) const { return (*this - o).length(); }
    bool isEquivalent(const MFloatPoint& o, float tolerance = 1.0e-5f) const;
    MStatus get(float d[4]) const { d[0] = x; d[1] = y; d[2] = z; d[3] = w; return MS::kSuccess; }
    MStatus setCast(const MPoint& p);

    static const MFloatPoint origin;

    float x, y, z, w;
};

std::ostream& operator<<(std::ostream& os, const MFloatPoint& p);

MAYA_NAMESPACE_CLOSE
