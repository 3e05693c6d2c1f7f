#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>

MAYA_NAMESPACE_OPEN

// The context of an evaluation; the stand-in evaluates in the normal context only.
class MDGContext
{
public:
    MDGContext();
    bool isNormal(MStatus* ReturnStatus = NULL) const { if (ReturnStatus) *ReturnStatus = MS::kSuccess; return true; }
    static MDGContext fsNormal;
};

MAYA_NAMESPACE_CLOSE
