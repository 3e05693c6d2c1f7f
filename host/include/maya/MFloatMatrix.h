/*
 * Holds a 4x4 float matrix with element access, product, transpose, inverse and comparison.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

// 4x4 float matrix, row-major storage, row-vector convention like MMatrix.
class MFloatMatrix
{
public:
    MFloatMatrix();
    // The compiler sees a pointer to rows of four floats, so the caller must supply four full
    // rows.
    MFloatMatrix(const float m[4][4]);
    MFloatMatrix(const double m[4][4]);

    float& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
    float operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    // Yields a pointer to the row's first float, so m[3][0] and m(3, 0) are the same element.
    // Indices are not checked and must be 0 to 3.
    float* operator[](unsigned int row) { return matrix[row]; }
    const float* operator[](unsigned int row) const { return matrix[row]; }

    MFloatMatrix operator*(const MFloatMatrix& o) const;
    bool operator==(const MFloatMatrix& o) const;
    bool operator!=(const MFloatMatrix& o) const { return !(*this == o); }

    MFloatMatrix transpose() const;
    MFloatMatrix inverse() const;
    MFloatMatrix& setToIdentity();
    bool isEquivalent(const MFloatMatrix& o, float tolerance = 1.0e-5f) const;
    MStatus get(float dest[4][4]) const;

    float matrix[4][4];
};

std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m);

MAYA_NAMESPACE_CLOSE
