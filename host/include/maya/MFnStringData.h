/*
 * Wraps a dependency graph value that is one string, read with string, replaced with set, or made
 * anew by create with or without initial text.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>
#include <maya/MString.h>

MAYA_NAMESPACE_OPEN

class MFnStringData : public MFnData
{
public:
    MFnStringData();
    MFnStringData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnStringData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnStringData() override;
    MFn::Type type() const override;

    /* Returned by value, so changing the result does not change the data; use set for that. */
    MString string(MStatus* ReturnStatus = NULL) const;
    MStatus set(const MString& newString);
    MObject create(const MString& str, MStatus* ReturnStatus = NULL);
    MObject create(MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
