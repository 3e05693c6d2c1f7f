/*
 * Lets a plugin read and write a dependency graph value that is an array of ints: the function set
 * is attached to an existing data object, or create makes one, and the elements then pass as a
 * whole MIntArray or singly by index.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>
#include <maya/MIntArray.h>

MAYA_NAMESPACE_OPEN

class MFnIntArrayData : public MFnData
{
public:
    MFnIntArrayData();
    MFnIntArrayData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnIntArrayData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnIntArrayData() override;
    MFn::Type type() const override;

    unsigned int length(MStatus* ReturnStatus = NULL) const;
    MStatus setLength(unsigned int length);
    MStatus copyTo(MIntArray& dest) const;
    MStatus set(const MIntArray& newArray);
    MIntArray array(MStatus* ReturnStatus = NULL);
    /* Returns a reference, so assigning through it changes the element; the const overload returns
       a plain int. */
    int& operator[](unsigned int index);
    int operator[](unsigned int index) const;
    MObject create(MStatus* ReturnStatus = NULL);
    MObject create(const MIntArray& in, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
