/*
 * Wraps a dependency graph value that is a single MMatrix, read by reference and replaced as a
 * whole through set or a new object from create.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>
#include <maya/MMatrix.h>

MAYA_NAMESPACE_OPEN

class MFnMatrixData : public MFnData
{
public:
    MFnMatrixData();
    MFnMatrixData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnMatrixData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnMatrixData() override;
    MFn::Type type() const override;

    /* Gives a reference, not a copy; copy the matrix if the old value is needed after a set. */
    const MMatrix& matrix(MStatus* ReturnStatus = NULL) const;
    MStatus set(const MMatrix& matrix);
    MObject create(MStatus* ReturnStatus = NULL);
    MObject create(const MMatrix& in, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
