/*
 * Turns the shared ArrayBase template into an array of doubles, with constructors that forward to
 * the base and a stream operator for printing. A sized array is filled with 0.0 by default.
 */
#pragma once
#include <maya/MApiNamespace.h>

#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MDoubleArray : public hostimpl::ArrayBase<double, MDoubleArray>
{
    using Base = hostimpl::ArrayBase<double, MDoubleArray>;
    friend Base;

public:
    MDoubleArray() = default;
    MDoubleArray(unsigned int initialSize, const double& initialValue = 0.0) : Base(initialSize, initialValue) {}
    MDoubleArray(const double src[], unsigned int count) : Base(src, count) {}

};

std::ostream& operator<<(std::ostream& os, const MDoubleArray& array);

MAYA_NAMESPACE_CLOSE
