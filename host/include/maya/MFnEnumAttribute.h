/*
 * Creates enum attributes, whose value is a short with a named field for each choice. The fields
 * are added after create, so the default passed there is a number and not a name.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnAttribute.h>

MAYA_NAMESPACE_OPEN

class MFnEnumAttribute : public MFnAttribute
{
public:
    MFnEnumAttribute();
    MFnEnumAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnEnumAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnEnumAttribute() override;
    MFn::Type type() const override;

    MObject create(const MString& fullName, const MString& briefName, short defaultValue = 0,
                   MStatus* ReturnStatus = NULL);
    MStatus addField(const MString& fieldString, short index);
    MString fieldName(short index, MStatus* ReturnStatus = NULL) const;
    short fieldIndex(const MString& fieldString, MStatus* ReturnStatus = NULL) const;
    MStatus setDefault(short index);
    /* Delivers the default through the argument; check the returned status before using it. */
    MStatus getDefault(short& index) const;
};

MAYA_NAMESPACE_CLOSE
