/*
 * Supplies the API version macro, short names for small fixed arrays and the coordinate space
 * enum.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <cstddef>
#include <cstdint>

#define MAYA_API_VERSION 20230000

typedef uintptr_t MUintPtrSz;

/* These are array types, so as function parameters they decay to pointers and the callee writes
   into the caller's array. */
typedef short short2[2];
typedef short short3[3];
typedef int int2[2];
typedef int int3[3];
typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef double double4[4];

MAYA_NAMESPACE_OPEN

class MSpace
{
public:
    enum Space
    {
        kInvalid = 0,
        kTransform = 1,
        kPreTransform = 2,
        kPostTransform = 3,
        kWorld = 4,
        kLast = 5,
        kObject = kPreTransform
    };
};

MAYA_NAMESPACE_CLOSE
