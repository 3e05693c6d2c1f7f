/*
 * Turns the shared ArrayBase template into an array of float points, with an extra append that
 * builds the point from coordinates.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatPoint.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MFloatPointArray : public hostimpl::ArrayBase<MFloatPoint, MFloatPointArray>
{
    using Base = hostimpl::ArrayBase<MFloatPoint, MFloatPointArray>;
    friend Base;

public:
    MFloatPointArray() = default;
    MFloatPointArray(unsigned int initialSize, const MFloatPoint& initialValue = MFloatPoint()) : Base(initialSize, initialValue) {}
    MFloatPointArray(const MFloatPoint src[], unsigned int count) : Base(src, count) {}
    using Base::append;
    /* This overload would hide the base append without the using-declaration above. append(1, 2)
       stores (1, 2, 0, 1). */
    MStatus append(float x, float y, float z = 0.0f, float w = 1.0f) { return Base::append(MFloatPoint(x, y, z, w)); }
};

std::ostream& operator<<(std::ostream& os, const MFloatPointArray& array);

MAYA_NAMESPACE_CLOSE
