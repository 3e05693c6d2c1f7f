/*
 * Supplies a growable array of MVector by deriving from ArrayBase, which holds the elements and
 * does the work; sized construction fills with zero vectors unless given another value.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MVector.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MVectorArray : public hostimpl::ArrayBase<MVector, MVectorArray>
{
    using Base = hostimpl::ArrayBase<MVector, MVectorArray>;
    friend Base;

public:
    MVectorArray() = default;
    MVectorArray(unsigned int initialSize, const MVector& initialValue = MVector()) : Base(initialSize, initialValue) {}
    MVectorArray(const MVector src[], unsigned int count) : Base(src, count) {}

};

std::ostream& operator<<(std::ostream& os, const MVectorArray& array);

MAYA_NAMESPACE_CLOSE
