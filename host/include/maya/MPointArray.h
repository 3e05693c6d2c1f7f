/*
 * Gives an array of MPoint its storage and operations through hostimpl::ArrayBase, with an extra
 * append that takes coordinates.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MPoint.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MPointArray : public hostimpl::ArrayBase<MPoint, MPointArray>
{
    using Base = hostimpl::ArrayBase<MPoint, MPointArray>;
    friend Base;

public:
    MPointArray() = default;
    MPointArray(unsigned int initialSize, const MPoint& initialValue = MPoint()) : Base(initialSize, initialValue) {}
    MPointArray(const MPoint src[], unsigned int count) : Base(src, count) {}
    using Base::append;
    /* The using declaration above keeps the inherited append visible beside this overload.
       append(1, 2) adds the point (1, 2, 0, 1). */
    MStatus append(double x, double y, double z = 0.0, double w = 1.0) { return Base::append(MPoint(x, y, z, w)); }
};

std::ostream& operator<<(std::ostream& os, const MPointArray& array);

MAYA_NAMESPACE_CLOSE
