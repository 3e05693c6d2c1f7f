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

// A writer of every element gets storage of its own without a copy: a large storage let go by
// its last owner is handed to the next such writer of its size, never one still in use.
TEST(MeshGeometryCopy, OverwritingGetsStorageOfItsOwnAndReusesReleasedOnes)
{
    const size_t n = 300007;  // a size no other storage of the run has
    hostimpl::CowVector<MFloatPoint> original(n, MFloatPoint(1.0f, 2.0f, 3.0f));
    const MFloatPoint* originalStorage = original.get().data();
    const MFloatPoint* released = nullptr;
    {
        hostimpl::CowVector<MFloatPoint> copy = original;
        std::vector<MFloatPoint>& out = copy.overwrite();
        ASSERT_EQ(out.size(), n);
        EXPECT_NE(out.data(), originalStorage);
        for (MFloatPoint& p : out) p = MFloatPoint(4.0f, 5.0f, 6.0f);
        released = copy.get().data();
        // A storage of its own is written in place.
        EXPECT_EQ(copy.overwrite().data(), released);
    }
    for (size_t i = 0; i < n; i += 997) ASSERT_EQ(original.get()[i], MFloatPoint(1.0f, 2.0f, 3.0f));

    hostimpl::CowVector<MFloatPoint> held = original;
    hostimpl::CowVector<MFloatPoint> again = original;
    std::vector<MFloatPoint>& reused = again.overwrite();
    EXPECT_EQ(reused.data(), released);
    EXPECT_EQ(reused.size(), n);
    // The next writer cannot get the storage in use.
    hostimpl::CowVector<MFloatPoint> third = original;
    EXPECT_NE(third.overwrite().data(), reused.data());
    EXPECT_EQ(held.get().data(), originalStorage);
    EXPECT_EQ(original.get().data(), originalStorage);
}
