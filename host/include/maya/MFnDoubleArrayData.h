/*
 * Creates and edits attribute data that holds an array of doubles, moving it to and from
 * MDoubleArray. Either attach to existing data or call create first.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>
#include <maya/MDoubleArray.h>

MAYA_NAMESPACE_OPEN

class MFnDoubleArrayData : public MFnData
{
public:
    MFnDoubleArrayData();
    MFnDoubleArrayData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnDoubleArrayData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnDoubleArrayData() override;
    MFn::Type type() const override;

    unsigned int length(MStatus* ReturnStatus = NULL) const;
    MStatus setLength(unsigned int length);
    MStatus copyTo(MDoubleArray& dest) const;
    MStatus set(const MDoubleArray& newArray);
    MDoubleArray array(MStatus* ReturnStatus = NULL);
    /* Gives a reference for writing in place, while the const overload returns a copy of the
       element. */
    double& operator[](unsigned int index);
    double operator[](unsigned int index) const;
    MObject create(MStatus* ReturnStatus = NULL);
    MObject create(const MDoubleArray& in, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
