#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

MAYA_NAMESPACE_OPEN

// A transform decomposed into scale, rotation and translation (no shear or pivots in the
// stand-in). Built from a matrix, it keeps that matrix exactly.
class MTransformationMatrix
{
public:
    MTransformationMatrix();
    MTransformationMatrix(const MMatrix& matrix);

    MMatrix asMatrix() const;
    MVector getTranslation(MSpace::Space space, MStatus* ReturnStatus = NULL) const;
    MStatus setTranslation(const MVector& vector, MSpace::Space space);
    MQuaternion rotation(MStatus* ReturnStatus = NULL) const;
    MStatus getScale(double scale[3], MSpace::Space space) const;

    static const MTransformationMatrix identity;

private:
    MMatrix m_matrix;
};

MAYA_NAMESPACE_CLOSE
