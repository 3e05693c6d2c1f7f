/*
 * Turns the shared ArrayBase template into an array of floats, adding forwarding constructors, its
 * own element access and a stream operator.
 */
#pragma once
#include <maya/MApiNamespace.h>

#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MFloatArray : public hostimpl::ArrayBase<float, MFloatArray>
{
    using Base = hostimpl::ArrayBase<float, MFloatArray>;
    friend Base;

public:
    MFloatArray() = default;
    MFloatArray(unsigned int initialSize, const float& initialValue = 0.0f) : Base(initialSize, initialValue) {}
    MFloatArray(const float src[], unsigned int count) : Base(src, count) {}

    // As in Maya, a const array hands out a copy of the element.
    float operator[](unsigned int index) const { return Base::operator[](index); }
    // Both overloads are needed: declaring one operator[] here hides the versions in the base.
    float& operator[](unsigned int index) { return Base::operator[](index); }
};

std::ostream& operator<<(std::ostream& os, const MFloatArray& array);

MAYA_NAMESPACE_CLOSE
