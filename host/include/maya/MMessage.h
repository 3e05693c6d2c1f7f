#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>

typedef MUintPtrSz MCallbackId;

class MMessage
{
public:
    typedef void (*MBasicFunction)(void* clientData);
    static MStatus removeCallback(MCallbackId id);
};
