/*
 * Checks string formatting and splitting, recorded status reports, row-vector matrix products and
 * integer arrays against fixed expected values. Each test builds its own values and needs no scene
 * nodes or plug-in. Just the status test reads host state: perror and pAPIerror append to the
 * report list, which it then checks in call order.
 */
#include <gtest/gtest.h>

#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include "HostTesting.h"

class CoreTypesTest : public hosttest::HostTest {};

TEST_F(CoreTypesTest, StringFormatAndConcatenation)
{
    MString s;
    s.format("moduleInfo -path -moduleName \"^1s\";", "tovrik");
    EXPECT_STREQ(s.asChar(), "moduleInfo -path -moduleName \"tovrik\";");
    // The digit picks the argument, counting from one, and may repeat or run out of order: ^2s
    // gives b, each ^1s gives a.
    s.format("^2s-^1s-^1s", MString("a"), MString("b"));
    EXPECT_STREQ(s.asChar(), "b-a-a");

    MString t("layer");
    t += 3;
    t += 2u;
    EXPECT_STREQ(t.asChar(), "layer32");
    EXPECT_STREQ((MString("x") + 0.5).asChar(), "x0.5");
    EXPECT_STREQ(("a" + MString("b") + "c").asChar(), "abc");

    MStringArray parts;
    MString("a|b||c").split('|', parts);
    // The empty field between the two bars is dropped, so c lands at index 2.
    ASSERT_EQ(parts.length(), 3u);
    EXPECT_STREQ(parts[2].asChar(), "c");
}

TEST_F(CoreTypesTest, StatusReportsAreRecorded)
{
    MStatus st(MS::kInvalidParameter);
    EXPECT_FALSE(st);
    st.perror("registerCommand: tovrik::AddLayerCmd");
    st.pAPIerror("Utils/Utils", 12);
    const auto& r = hosttest::statusReports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, hosttest::ReportKind::PError);
    EXPECT_EQ(r[0].text, "registerCommand: tovrik::AddLayerCmd");
    EXPECT_EQ(r[0].code, MS::kInvalidParameter);
    EXPECT_EQ(r[1].kind, hosttest::ReportKind::PAPIError);
    EXPECT_EQ(r[1].file, "Utils/Utils");
}

TEST_F(CoreTypesTest, MatricesUseRowVectors)
{
    MMatrix m;
    m[3][0] = 5.0;  // translation in the last row
    EXPECT_EQ(MPoint(1, 1, 1) * m, MPoint(6, 1, 1));
    EXPECT_EQ(MVector(1, 1, 1) * m, MVector(1, 1, 1));
    const double v[4][4] = {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 1, 1, 0}, {1, 2, 3, 1}};
    const MMatrix a(v);
    EXPECT_TRUE((a * a.inverse()).isEquivalent(MMatrix::identity, 1e-12));
}

TEST_F(CoreTypesTest, ArraysBehaveLikeMayas)
{
    MIntArray a(3, 7);
    a.append(1);
    // Value first, then index: 7 7 7 1 becomes 0 7 7 7 1.
    a.insert(0, 0);
    EXPECT_EQ(a.length(), 5u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[4], 1);
    EXPECT_FALSE(a.remove(9));
    a.setLength(2);
    EXPECT_EQ(a.length(), 2u);
}
