/*
 * Creates attributes that carry no data: create takes just the names, with no type or default, so
 * such an attribute serves to connect nodes and not to pass values.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnAttribute.h>

MAYA_NAMESPACE_OPEN

class MFnMessageAttribute : public MFnAttribute
{
public:
    MFnMessageAttribute();
    MFnMessageAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnMessageAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnMessageAttribute() override;
    MFn::Type type() const override;

    MObject create(const MString& fullName, const MString& briefName, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
