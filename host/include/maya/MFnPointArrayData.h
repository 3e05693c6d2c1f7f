/*
 * Lets a plugin read and write a dependency graph value that is an array of points: the function
 * set is attached to an existing data object, or create makes one, and the points then pass as a
 * whole MPointArray or singly by index.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>
#include <maya/MPointArray.h>

MAYA_NAMESPACE_OPEN

class MFnPointArrayData : public MFnData
{
public:
    MFnPointArrayData();
    MFnPointArrayData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnPointArrayData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnPointArrayData() override;
    MFn::Type type() const override;

    unsigned int length(MStatus* ReturnStatus = NULL) const;
    MStatus setLength(unsigned int length);
    MStatus copyTo(MPointArray& dest) const;
    MStatus set(const MPointArray& newArray);
    MPointArray array(MStatus* ReturnStatus = NULL);
    /* Returns a reference, so assigning through it changes the stored point; the const overload
       returns a copy. */
    MPoint& operator[](unsigned int index);
    MPoint operator[](unsigned int index) const;
    MObject create(MStatus* ReturnStatus = NULL);
    MObject create(const MPointArray& in, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
