/*
 * Holds sixteen doubles by value in a public array, so copies are independent. Binary operators
 * return a new matrix, while the compound product and setToIdentity return a reference.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

// 4x4 double matrix, row-major storage; points are row vectors (p * M), translation in row 3.
class MMatrix
{
public:
    MMatrix();
    MMatrix(const double m[4][4]);
    MMatrix(const float m[4][4]);

    // Indices are not checked and must be 0 to 3. m(3, 0) and m[3][0] are the same element, the x
    // translation.
    double& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
    double operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    double* operator[](unsigned int row) { return matrix[row]; }
    const double* operator[](unsigned int row) const { return matrix[row]; }

    // With row vectors the left factor applies first: p * (A * B) equals (p * A) * B.
    MMatrix operator*(const MMatrix& o) const;
    MMatrix& operator*=(const MMatrix& o);
    MMatrix operator*(double s) const;
    MMatrix operator+(const MMatrix& o) const;
    MMatrix operator-(const MMatrix& o) const;
    bool operator==(const MMatrix& o) const;
    bool operator!=(const MMatrix& o) const { return !(*this == o); }

    MMatrix transpose() const;
    MMatrix inverse() const;
    double det4x4() const;
    double det3x3() const;
    MMatrix& setToIdentity();
    // Suits computed matrices, where rounding makes exact equality unreliable.
    bool isEquivalent(const MMatrix& o, double tolerance = 1.0e-10) const;
    bool isSingular() const;
    MStatus get(double dest[4][4]) const;

    static const MMatrix identity;

    double matrix[4][4];
};

std::ostream& operator<<(std::ostream& os, const MMatrix& m);

MAYA_NAMESPACE_CLOSE
