/*
 * Gives an array of MObject handles its storage and operations through hostimpl::ArrayBase, adding
 * only constructors.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MObjectArray : public hostimpl::ArrayBase<MObject, MObjectArray>
{
    using Base = hostimpl::ArrayBase<MObject, MObjectArray>;
    friend Base;

public:
    MObjectArray() = default;
    /* The default initial value is a null handle, so callers need not supply an object to size the
       array. */
    MObjectArray(unsigned int initialSize, const MObject& initialValue = MObject()) : Base(initialSize, initialValue) {}
    MObjectArray(const MObject src[], unsigned int count) : Base(src, count) {}

};

std::ostream& operator<<(std::ostream& os, const MObjectArray& array);

MAYA_NAMESPACE_CLOSE
