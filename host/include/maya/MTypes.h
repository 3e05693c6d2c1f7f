#pragma once
#include <cstddef>
#include <cstdint>

#define MAYA_API_VERSION 20230000

typedef uintptr_t MUintPtrSz;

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
