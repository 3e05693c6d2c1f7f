/*
 * Implements a three-component float vector, mostly inline: arithmetic, dot and cross products,
 * length and normalisation. The operators are overloaded by operand, so * means scaling with a
 * float, a dot product with a vector and a transform with a matrix, while ^ is the cross product.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <cmath>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

class MFloatVector
{
public:
    MFloatVector() : x(0.0f), y(0.0f), z(0.0f) {}
    MFloatVector(float xx, float yy, float zz = 0.0f) : x(xx), y(yy), z(zz) {}
    MFloatVector(const float d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
    MFloatVector(const MVector& v);
    MFloatVector(const MFloatPoint& p);

    /* An index above 1 yields z, so an out-of-range index is not reported. */
    float& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    MFloatVector operator+(const MFloatVector& o) const { return MFloatVector(x + o.x, y + o.y, z + o.z); }
    MFloatVector operator-(const MFloatVector& o) const { return MFloatVector(x - o.x, y - o.y, z - o.z); }
    MFloatVector operator-() const { return MFloatVector(-x, -y, -z); }
    MFloatVector operator*(float s) const { return MFloatVector(x * s, y * s, z * s); }
    /* Does not check for zero; dividing by 0 gives infinities or NaN under IEEE floats. */
    MFloatVector operator/(float s) const { return MFloatVector(x / s, y / s, z / s); }
    float operator*(const MFloatVector& o) const { return x * o.x + y * o.y + z * o.z; }
    /* C++ gives ^ a lower precedence than +, * and ==, so put the cross product in parentheses
       inside larger expressions. */
    MFloatVector operator^(const MFloatVector& o) const
    {
        /* Right-handed order: (1, 0, 0) ^ (0, 1, 0) gives (0, 0, 1), and swapping the operands
           flips the sign. */
        return MFloatVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    MFloatVector& operator+=(const MFloatVector& o) { x += o.x; y += o.y; z += o.z; return *this; }
    MFloatVector& operator-=(const MFloatVector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    MFloatVector& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    MFloatVector operator*(const MFloatMatrix& m) const;

    bool operator==(const MFloatVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const MFloatVector& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    MFloatVector normal() const
    {
        const float l = length();
        /* A zero-length vector is returned unchanged, which avoids a division by zero. (3, 0, 4)
           has length 5 and gives (0.6, 0, 0.8). */
        return l > 0.0f ? MFloatVector(x / l, y / l, z / l) : *this;
    }
    MStatus normalize()
    {
        const float l = length();
        /* A zero vector stays zero and the call still returns success, so the status does not tell
           a caller that the result lacks unit length. */
        if (l > 0.0f) { x /= l; y /= l; z /= l; }
        return MS::kSuccess;
    }
    bool isEquivalent(const MFloatVector& o, float tolerance = 1.0e-5f) const
    {
        /* Tolerance bounds the length of the difference, not the gap per component. */
        return (*this - o).length() <= tolerance;
    }
    MStatus get(float d[3]) const { d[0] = x; d[1] = y; d[2] = z; return MS::kSuccess; }

    static const MFloatVector zero;
    static const MFloatVector one;
    static const MFloatVector xAxis;
    static const MFloatVector yAxis;
    static const MFloatVector zAxis;

    float x, y, z;
};

inline MFloatVector operator*(float s, const MFloatVector& v) { return v * s; }
std::ostream& operator<<(std::ostream& os, const MFloatVector& v);

MAYA_NAMESPACE_CLOSE
