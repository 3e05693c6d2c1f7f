/*
 * Gives unsigned integers a growable array by passing itself to ArrayBase as the derived type;
 * storage and operations live in that base, and only constructors are added here.
 */
#pragma once
#include <maya/MApiNamespace.h>

#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MUintArray : public hostimpl::ArrayBase<unsigned int, MUintArray>
{
    using Base = hostimpl::ArrayBase<unsigned int, MUintArray>;
    friend Base;

public:
    MUintArray() = default;
    MUintArray(unsigned int initialSize, const unsigned int& initialValue = 0u) : Base(initialSize, initialValue) {}
    MUintArray(const unsigned int src[], unsigned int count) : Base(src, count) {}

};

std::ostream& operator<<(std::ostream& os, const MUintArray& array);

MAYA_NAMESPACE_CLOSE
