#pragma once
#include <maya/MApiNamespace.h>

#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MIntArray : public hostimpl::ArrayBase<int, MIntArray>
{
    using Base = hostimpl::ArrayBase<int, MIntArray>;
    friend Base;

public:
    MIntArray() = default;
    MIntArray(unsigned int initialSize, const int& initialValue = 0) : Base(initialSize, initialValue) {}
    MIntArray(const int src[], unsigned int count) : Base(src, count) {}

};

std::ostream& operator<<(std::ostream& os, const MIntArray& array);

MAYA_NAMESPACE_CLOSE
