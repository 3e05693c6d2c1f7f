/*
 * Gives an array of MPlug its storage and operations through hostimpl::ArrayBase; MPlug's
 * connection queries take it as their output.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MPlug.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MPlugArray : public hostimpl::ArrayBase<MPlug, MPlugArray>
{
    using Base = hostimpl::ArrayBase<MPlug, MPlugArray>;
    friend Base;

public:
    MPlugArray() = default;
    /* Without a value, the initial element is a default-constructed plug. */
    MPlugArray(unsigned int initialSize, const MPlug& initialValue = MPlug()) : Base(initialSize, initialValue) {}
    MPlugArray(const MPlug src[], unsigned int count) : Base(src, count) {}
};

MAYA_NAMESPACE_CLOSE
