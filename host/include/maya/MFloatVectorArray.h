/*
 * Turns the shared ArrayBase template into an array of float vectors. Constructors forward to the
 * base, a sized array is filled with zero vectors by default, and a stream operator is declared
 * for printing.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatVector.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MFloatVectorArray : public hostimpl::ArrayBase<MFloatVector, MFloatVectorArray>
{
    using Base = hostimpl::ArrayBase<MFloatVector, MFloatVectorArray>;
    friend Base;

public:
    MFloatVectorArray() = default;
    MFloatVectorArray(unsigned int initialSize, const MFloatVector& initialValue = MFloatVector()) : Base(initialSize, initialValue) {}
    MFloatVectorArray(const MFloatVector src[], unsigned int count) : Base(src, count) {}

};

std::ostream& operator<<(std::ostream& os, const MFloatVectorArray& array);

MAYA_NAMESPACE_CLOSE
