// Reading a Maya mesh into the arrays a sculpt level is built from.
#include <gtest/gtest.h>

#include <maya/MObject.h>

#include "HostTesting.h"
#include "Mesh/MeshExtractor.h"
#include "mesh/Primitives.h"

using tovrik::MeshExtractor;

class MeshExtractorTest : public hosttest::HostTest
{
protected:
    using Lists = std::vector<std::vector<unsigned int>>;
    std::vector<float> points;
    std::vector<unsigned int> connects, counts, triangles;
    Lists neighbors, faces;
};

TEST_F(MeshExtractorTest, ExtractsPointsPolygonsTrianglesAndRings)
{
    MObject plane(std::static_pointer_cast<hostimpl::ObjectImpl>(hostimpl::makePlaneMesh(2.0, 2.0, 2, 1)));
    // Earlier content stays in front, except in the triangles.
    points = {9.0f};
    counts = {7};
    triangles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    neighbors = {{42}};
    ASSERT_TRUE(MeshExtractor::extract(plane, points, connects, counts, triangles, neighbors, faces));

    ASSERT_EQ(points.size(), 1u + 6u * 3u);
    EXPECT_FLOAT_EQ(points[1], -1.0f);  // vertex 0 at (-1, 0, 1)
    EXPECT_FLOAT_EQ(points[3], 1.0f);
    EXPECT_EQ(counts, (std::vector<unsigned int>{7, 4, 4}));
    EXPECT_EQ(connects, (std::vector<unsigned int>{0, 1, 4, 3, 1, 2, 5, 4}));
    EXPECT_EQ(triangles.size(), 2u * 2u * 3u);
    ASSERT_EQ(neighbors.size(), 1u + 6u);
    EXPECT_EQ(neighbors[0], std::vector<unsigned int>{42});
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(faces[1].size(), 2u);  // vertex 1 is shared by both quads
    EXPECT_EQ(neighbors[2].size(), 3u);
}

TEST_F(MeshExtractorTest, NonMeshLeavesTheOutputsAndReportsTheFile)
{
    MObject nothing;
    points = {1.0f};
    EXPECT_FALSE(MeshExtractor::extract(nothing, points, connects, counts, triangles, neighbors, faces));
    EXPECT_EQ(points, std::vector<float>{1.0f});
    EXPECT_TRUE(triangles.empty() && connects.empty() && neighbors.empty());
    const auto& reports = hosttest::statusReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "Mesh/MeshExtractor");
}
