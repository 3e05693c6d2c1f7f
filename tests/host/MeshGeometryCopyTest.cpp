// Copies of mesh geometry share each array until that array is written.
#include <gtest/gtest.h>

#include <vector>

#include "mesh/MeshData.h"
#include "mesh/Primitives.h"

using hostimpl::MeshGeometry;

TEST(MeshGeometryCopy, WritingOneArrayOfACopyLeavesTheOriginalAndSharesTheRest)
{
    const auto data = hostimpl::makePlaneMesh(2.0, 2.0, 2, 2);
    const MeshGeometry& original = *data->geometry;
    const std::vector<MFloatPoint> points = original.points;
    const std::vector<int> connects = original.faceConnects;

    MeshGeometry copy = original;
    EXPECT_TRUE(copy.points.sharesWith(original.points));
    EXPECT_TRUE(copy.faceConnects.sharesWith(original.faceConnects));

    // A point write through the copy (element access, resize, push_back) copies the points only.
    copy.points[4].y = 7.0f;
    EXPECT_FALSE(copy.points.sharesWith(original.points));
    EXPECT_EQ(original.points.get(), points);
    EXPECT_EQ(copy.points[4].y, 7.0f);
    EXPECT_TRUE(copy.faceConnects.sharesWith(original.faceConnects));
    EXPECT_TRUE(copy.uvSets.sharesWith(original.uvSets));

    MeshGeometry second = copy;
    second.faceConnects.push_back(0);
    second.points.resize(2);
    EXPECT_EQ(original.faceConnects.get(), connects);
    EXPECT_EQ(copy.faceConnects.size(), connects.size());
    EXPECT_EQ(copy.points.size(), points.size());
    EXPECT_EQ(second.points.size(), 2u);

    // Reading through a const copy never separates it.
    const MeshGeometry third = original;
    float sum = 0;
    for (const MFloatPoint& p : third.points) sum += p.x;
    EXPECT_FLOAT_EQ(sum, 0.0f);
    EXPECT_TRUE(third.points.sharesWith(original.points));
}
