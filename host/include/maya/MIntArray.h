/*
 * Gives an array of ints its storage and operations through hostimpl::ArrayBase, which receives
 * this class as a template argument.
 */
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

    // As in Maya, a const array hands out a copy of the element.
    int operator[](unsigned int index) const { return Base::operator[](index); }
    // Both index operators are declared here because either one hides the inherited versions;
    // without this one, a[i] = 3 would not compile.
    int& operator[](unsigned int index) { return Base::operator[](index); }
};

std::ostream& operator<<(std::ostream& os, const MIntArray& array);

MAYA_NAMESPACE_CLOSE
