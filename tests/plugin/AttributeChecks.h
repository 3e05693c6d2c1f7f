#pragma once
// Checks of attribute definitions shared by the node attribute tests.
#include <gtest/gtest.h>

#include <maya/MFn.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MObject.h>

#include <cmath>
#include <string>

namespace attrcheck {

// Stands for "not set" among defaults and limits.
const double kNone = std::nan("");

// The attribute's names and whether it is an array.
inline void expectNamed(const MObject& attr, const char* longName, const char* shortName, bool array)
{
    ASSERT_FALSE(attr.isNull());
    MFnAttribute fn(attr);
    EXPECT_EQ(std::string(fn.name().asChar()), longName);
    EXPECT_EQ(std::string(fn.shortName().asChar()), shortName);
    EXPECT_EQ(fn.isArray(), array);
}

// A numeric attribute of the unit type, with the default (unless kNone) and exactly the limits
// given (kNone: no limit).
inline void expectNumeric(const MObject& attr, int type, double defaultValue, double min, double max)
{
    ASSERT_TRUE(attr.hasFn(MFn::kNumericAttribute));
    MFnNumericAttribute numeric(attr);
    EXPECT_EQ(numeric.unitType(), static_cast<MFnNumericData::Type>(type));
    if (!std::isnan(defaultValue))
    {
        double value = -1;
        ASSERT_TRUE(numeric.getDefault(value));
        EXPECT_EQ(value, defaultValue);
    }
    EXPECT_EQ(numeric.hasMin(), !std::isnan(min));
    EXPECT_EQ(numeric.hasMax(), !std::isnan(max));
    double limit = 0;
    if (numeric.hasMin() && numeric.getMin(limit)) EXPECT_EQ(limit, min);
    if (numeric.hasMax() && numeric.getMax(limit)) EXPECT_EQ(limit, max);
}

inline void expectTyped(const MObject& attr, int type)
{
    ASSERT_TRUE(attr.hasFn(MFn::kTypedAttribute));
    EXPECT_EQ(MFnTypedAttribute(attr).attrType(), static_cast<MFnData::Type>(type));
}

} // namespace attrcheck
