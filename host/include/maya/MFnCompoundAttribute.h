/*
 * Creates attributes that group other attributes and manages their children. The usual order is to
 * create the children first, then the compound, and then add them with addChild; child() takes
 * indices from 0 to numChildren() - 1.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnAttribute.h>

MAYA_NAMESPACE_OPEN

class MFnCompoundAttribute : public MFnAttribute
{
public:
    MFnCompoundAttribute();
    MFnCompoundAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnCompoundAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnCompoundAttribute() override;
    MFn::Type type() const override;

    MObject create(const MString& full, const MString& brief, MStatus* ReturnStatus = NULL);
    MStatus addChild(const MObject& child);
    MStatus removeChild(const MObject& child);
    unsigned int numChildren(MStatus* ReturnStatus = NULL) const;
    MObject child(unsigned int index, MStatus* ReturnStatus = NULL) const;
};

MAYA_NAMESPACE_CLOSE
