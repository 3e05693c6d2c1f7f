/*
 * Runs the pointPosition command on small planes and checks the local and world coordinates it
 * returns, then the bad targets it must refuse with one error of its own.
 */
#include <gtest/gtest.h>

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>

#include <vector>

#include "HostTesting.h"

class PointPositionTest : public hosttest::HostTest {};

namespace {
std::vector<double> position(const char* line)
{
    MDoubleArray result;
    EXPECT_TRUE(MGlobal::executeCommand(line, result)) << line;
    return std::vector<double>(result.hostData().begin(), result.hostData().end());
}
} // namespace

TEST_F(PointPositionTest, LocalAndWorldPositionOfAVertex)
{
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n p"));
    ASSERT_TRUE(MGlobal::executeCommand("setAttr p.translateY 3"));
    // The plane has three vertices per row, so index 2 ends the first row at x 1, z 1. The lift of
    // 3 on the transform shows up in the world position alone.
    EXPECT_EQ(position("pointPosition -l p.vtx[2]"), (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(position("pointPosition -local pShape.vtx[2]"), (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(position("pointPosition p.vtx[2]"), (std::vector<double>{1, 3, 1}));
}

TEST_F(PointPositionTest, Refusals)
{
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -sx 1 -sy 1 -n p"));
    ASSERT_TRUE(MGlobal::executeCommand("createNode transform -n empty"));
    // A plane of one face has vertices 0 to 3, so index 4 is just past the end.
    const char* lines[] = {"pointPosition p.vtx[4]", "pointPosition p.vtx[-1]", "pointPosition p",
                           "pointPosition nothing.vtx[0]", "pointPosition empty.vtx[0]"};
    for (const char* line : lines)
    {
        // Clearing first makes the count of one error belong to this line alone.
        hosttest::clearRecords();
        EXPECT_FALSE(MGlobal::executeCommand(line)) << line;
        ASSERT_EQ(hosttest::errors().size(), 1u) << line;
        EXPECT_EQ(hosttest::errors()[0].rfind("pointPosition: ", 0), 0u) << line;
    }
}
