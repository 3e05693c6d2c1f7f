/*
 * Holds a three-component vector of doubles with its basic arithmetic inline; matrix products,
 * angle, the parallel test, conversions from other Maya types and the named constants are only
 * declared. Binary operators return a new value, while the compound ones change the vector in
 * place and return it for chaining.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <cmath>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

class MVector
{
public:
    MVector() : x(0.0), y(0.0), z(0.0) {}
    MVector(double xx, double yy, double zz = 0.0) : x(xx), y(yy), z(zz) {}
    MVector(const double d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
    MVector(const MPoint& p);
    MVector(const MFloatVector& v);

    // Index 0 gives x and 1 gives y; any other index, 7 included, gives z.
    double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double operator()(unsigned int i) const { return (*this)[i]; }

    MVector operator+(const MVector& o) const { return MVector(x + o.x, y + o.y, z + o.z); }
    MVector operator-(const MVector& o) const { return MVector(x - o.x, y - o.y, z - o.z); }
    MVector operator-() const { return MVector(-x, -y, -z); }
    MVector operator*(double s) const { return MVector(x * s, y * s, z * s); }
    MVector operator/(double s) const { return MVector(x / s, y / s, z / s); }
    // Between two vectors * is the dot product: (1,2,3) * (4,5,6) gives 4 + 10 + 18 = 32.
    double operator*(const MVector& o) const { return x * o.x + y * o.y + z * o.z; }
    // Cross product, so operand order sets the sign: (1,0,0) ^ (0,1,0) is (0,0,1), and swapping
    // them gives (0,0,-1). In C++ ^ binds looser than + and ==, so larger expressions need
    // parentheses.
    MVector operator^(const MVector& o) const
    {
        return MVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    MVector& operator+=(const MVector& o) { x += o.x; y += o.y; z += o.z; return *this; }
    MVector& operator-=(const MVector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    MVector& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    MVector& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
    // Row vector times matrix: direction only, no translation.
    MVector operator*(const MMatrix& m) const;
    MVector& operator*=(const MMatrix& m);

    bool operator==(const MVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const MVector& o) const { return !(*this == o); }

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    MVector normal() const
    {
        const double l = length();
        // A zero vector comes back unchanged, which avoids dividing by zero; (3,0,4) has length 5
        // and gives (0.6,0,0.8).
        return l > 0.0 ? MVector(x / l, y / l, z / l) : *this;
    }
    MStatus normalize()
    {
        const double l = length();
        // A zero vector is left as it is and the call still returns kSuccess, so the status does
        // not tell the two cases apart.
        if (l > 0.0) { x /= l; y /= l; z /= l; }
        return MS::kSuccess;
    }
    double angle(const MVector& o) const;
    bool isEquivalent(const MVector& o, double tolerance = 1.0e-10) const
    {
        // The tolerance bounds the distance between the vectors, not each component: differences
        // of 3 and 4 on two axes count as 5.
        return (*this - o).length() <= tolerance;
    }
    bool isParallel(const MVector& o, double tolerance = 1.0e-10) const;
    MStatus get(double d[3]) const { d[0] = x; d[1] = y; d[2] = z; return MS::kSuccess; }

    static const MVector zero;
    static const MVector one;
    static const MVector xAxis;
    static const MVector yAxis;
    static const MVector zAxis;
    static const MVector xNegAxis;
    static const MVector yNegAxis;
    static const MVector zNegAxis;

    double x, y, z;
};

inline MVector operator*(double s, const MVector& v) { return v * s; }
std::ostream& operator<<(std::ostream& os, const MVector& v);

MAYA_NAMESPACE_CLOSE
