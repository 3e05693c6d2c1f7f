#pragma once
#include <maya/MApiNamespace.h>

MAYA_NAMESPACE_OPEN

// The context of an evaluation; the stand-in evaluates in the normal context only.
class MDGContext
{
public:
    MDGContext();
    bool isNormal() const { return true; }
    static MDGContext fsNormal;
};

MAYA_NAMESPACE_CLOSE
