/*
 * Turns the shared ArrayBase template into an array of DAG paths. Storage and element operations
 * come from the base, and the constructors here forward to it.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDagPath.h>
#include <maya/hostimpl/ArrayBase.h>

MAYA_NAMESPACE_OPEN

class MDagPathArray : public hostimpl::ArrayBase<MDagPath, MDagPathArray>
{
    using Base = hostimpl::ArrayBase<MDagPath, MDagPathArray>;
    friend Base;

public:
    MDagPathArray() = default;
    MDagPathArray(unsigned int initialSize, const MDagPath& initialValue = MDagPath()) : Base(initialSize, initialValue) {}
    MDagPathArray(const MDagPath src[], unsigned int count) : Base(src, count) {}
};

MAYA_NAMESPACE_CLOSE
