/*
 * Creates and edits attribute data that holds an array of floats, moving it to and from
 * MFloatArray. Either attach to existing data or call create first.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>
#include <maya/MFloatArray.h>

MAYA_NAMESPACE_OPEN

class MFnFloatArrayData : public MFnData
{
public:
    MFnFloatArrayData();
    MFnFloatArrayData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnFloatArrayData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnFloatArrayData() override;
    MFn::Type type() const override;

    unsigned int length(MStatus* ReturnStatus = NULL) const;
    MStatus setLength(unsigned int length);
    MStatus copyTo(MFloatArray& dest) const;
    MStatus set(const MFloatArray& newArray);
    MFloatArray array(MStatus* ReturnStatus = NULL);
    /* Gives a reference for writing in place, while the const overload returns a copy of the
       element. */
    float& operator[](unsigned int index);
    float operator[](unsigned int index) const;
    MObject create(MStatus* ReturnStatus = NULL);
    MObject create(const MFloatArray& in, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
