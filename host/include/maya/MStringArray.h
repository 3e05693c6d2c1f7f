/*
 * Instantiates the shared array template for strings, passing the class itself as the second
 * template argument, and redefines indexing so that constness decides between copy and reference.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MString.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MStringArray : public hostimpl::ArrayBase<MString, MStringArray>
{
    using Base = hostimpl::ArrayBase<MString, MStringArray>;
    // Gives the base template access to this class's non-public members.
    friend Base;

public:
    MStringArray() = default;
    MStringArray(unsigned int initialSize, const MString& initialValue) : Base(initialSize, initialValue) {}
    MStringArray(const MString src[], unsigned int count) : Base(src, count) {}

    // As in Maya, a const array hands out a copy of the element.
    MString operator[](unsigned int index) const { return Base::operator[](index); }
    // Returns the element itself, so array[i] = s writes into the array.
    MString& operator[](unsigned int index) { return Base::operator[](index); }
};

std::ostream& operator<<(std::ostream& os, const MStringArray& array);

MAYA_NAMESPACE_CLOSE
