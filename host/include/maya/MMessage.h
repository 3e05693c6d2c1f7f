/*
 * Defines the id type, the basic function signature and the removal call for callbacks.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

typedef MUintPtrSz MCallbackId;

MAYA_NAMESPACE_OPEN

class MMessage
{
public:
    typedef void (*MBasicFunction)(void* clientData);
    static MStatus removeCallback(MCallbackId id);
};

MAYA_NAMESPACE_CLOSE
