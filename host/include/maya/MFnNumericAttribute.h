/*
 * Creates number-valued attributes, either from a unit type and default, as points or colours, or
 * as a compound of existing attributes. Defaults and limits are set afterwards on the attribute
 * the function set is attached to.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

MAYA_NAMESPACE_OPEN

class MFnNumericAttribute : public MFnAttribute
{
public:
    MFnNumericAttribute();
    MFnNumericAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnNumericAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnNumericAttribute() override;
    MFn::Type type() const override;

    /* The default is passed as a double whatever unitType is, so whole numbers beyond 2^53 may be
       rounded on the way in. */
    MObject create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                   double defaultValue = 0, MStatus* ReturnStatus = NULL);
    MObject createPoint(const MString& fullName, const MString& briefName, MStatus* ReturnStatus = NULL);
    MObject createColor(const MString& fullName, const MString& briefName, MStatus* ReturnStatus = NULL);
    /* The children must exist before this call. Leaving child3 null gives a compound of two. */
    MObject create(const MString& fullName, const MString& briefName, const MObject& child1,
                   const MObject& child2, const MObject& child3 = MObject::kNullObj,
                   MStatus* ReturnStatus = NULL);

    MFnNumericData::Type unitType(MStatus* ReturnStatus = NULL) const;

    MStatus setDefault(bool value);
    MStatus setDefault(int value);
    MStatus setDefault(float value);
    MStatus setDefault(double value);
    /* The three-value overloads serve attributes with three components, one value for each. */
    MStatus setDefault(int v1, int v2, int v3);
    MStatus setDefault(float v1, float v2, float v3);
    MStatus setDefault(double v1, double v2, double v3);
    MStatus getDefault(double& value);

    MStatus setMin(double value);
    MStatus setMin(double v1, double v2, double v3);
    MStatus setMax(double value);
    MStatus setMax(double v1, double v2, double v3);
    MStatus setSoftMin(double value);
    MStatus setSoftMax(double value);
    bool hasMin(MStatus* ReturnStatus = NULL) const;
    bool hasMax(MStatus* ReturnStatus = NULL) const;
    /* The limit comes back through the argument and the status through the return value; hasMin
       tells whether there is a limit to ask for. */
    MStatus getMin(double& min) const;
    MStatus getMax(double& max) const;
};

MAYA_NAMESPACE_CLOSE
