/*
 * Holds the enum of numeric types, which MFnNumericAttribute also uses as its unit types, and a
 * function set for numeric data objects.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>

MAYA_NAMESPACE_OPEN

class MFnNumericData : public MFnData
{
public:
    enum Type
    {
        kInvalid,
        kBoolean,
        kByte,
        kChar,
        kShort,
        k2Short,
        k3Short,
        kLong,
        /* An alias, so kInt and kLong are both 7 and cannot both be case labels in one switch. */
        kInt = kLong,
        k2Long,
        k2Int = k2Long,
        k3Long,
        k3Int = k3Long,
        kInt64,
        kFloat,
        k2Float,
        k3Float,
        kDouble,
        k2Double,
        k3Double,
        k4Double,
        kAddr,
        kLast
    };

    MFnNumericData();
    MFnNumericData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnNumericData() override;
    MFn::Type type() const override;
};

MAYA_NAMESPACE_CLOSE
