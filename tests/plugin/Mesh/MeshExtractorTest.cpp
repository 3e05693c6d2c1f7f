// Reading a Maya mesh into the arrays a sculpt level is built from.
#include <gtest/gtest.h>

#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>

#include "HostTesting.h"
#include "Mesh/MeshExtractor.h"
#include "PolyFixtures.h"
#include "mesh/Primitives.h"

using tovrik::MeshExtractor;

namespace {

// Mesh data holding m, as a mesh attribute would.
MObject meshData(const polyfix::PolyMesh& m)
{
    // Maya's create takes the data object as the owner, so the polygons are written into it and no
    // node is added to the scene.
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFloatPointArray pts;
    for (unsigned i = 0; i < m.numVertices(); ++i)
        pts.append(MFloatPoint(m.points[3 * i], m.points[3 * i + 1], m.points[3 * i + 2]));
    MIntArray counts, connects;
    for (unsigned c : m.counts) counts.append(int(c));
    for (unsigned c : m.connects) connects.append(int(c));
    MFnMesh fn;
    MStatus status;
    fn.create(int(m.numVertices()), int(m.counts.size()), pts, counts, connects, data, &status);
    // An EXPECT rather than an ASSERT, because the ASSERT macros return without a value and this
    // helper has to return an object.
    EXPECT_EQ(status, MS::kSuccess);
    return data;
}

} // namespace

// Googletest makes a new fixture object per test, so these arrays start empty in each one. A test
// that reads several meshes has to clear them itself, since extract appends to all of them but the
// triangles.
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
    // 13 entries, one more than the plane's 12, so neither appending nor overwriting just the
    // front of the array would give the size expected below.
    triangles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    neighbors = {{42}};
    ASSERT_TRUE(MeshExtractor::extract(plane, points, connects, counts, triangles, neighbors, faces));

    ASSERT_EQ(points.size(), 1u + 6u * 3u);
    EXPECT_FLOAT_EQ(points[1], -1.0f);  // vertex 0 at (-1, 0, 1)
    EXPECT_FLOAT_EQ(points[3], 1.0f);
    EXPECT_EQ(counts, (std::vector<unsigned int>{7, 4, 4}));
    // Vertex ids are not shifted by the float that was already in points: the first quad still
    // starts at id 0.
    EXPECT_EQ(connects, (std::vector<unsigned int>{0, 1, 4, 3, 1, 2, 5, 4}));
    EXPECT_EQ(triangles.size(), 2u * 2u * 3u);
    ASSERT_EQ(neighbors.size(), 1u + 6u);
    EXPECT_EQ(neighbors[0], std::vector<unsigned int>{42});
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(faces[1].size(), 2u);  // vertex 1 is shared by both quads
    // The list {42} in front shifts this table by one, so entry 2 belongs to vertex 1, with
    // neighbours 0, 2 and 4. The faces table started empty and has no such shift.
    EXPECT_EQ(neighbors[2].size(), 3u);
}

TEST_F(MeshExtractorTest, NonMeshLeavesTheOutputsAndReportsTheFile)
{
    MObject nothing;
    points = {1.0f};
    // A null object is refused before these arrays are written: points keeps its one float and the
    // others stay empty.
    EXPECT_FALSE(MeshExtractor::extract(nothing, points, connects, counts, triangles, neighbors, faces));
    EXPECT_EQ(points, std::vector<float>{1.0f});
    EXPECT_TRUE(triangles.empty() && connects.empty() && neighbors.empty());
    const auto& reports = hosttest::statusReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "Mesh/MeshExtractor");
}

TEST_F(MeshExtractorTest, RingsKeepTheVertexIteratorsRotationalOrder)
{
    // The test ring builder lists faces clockwise with neighbour k before the vertex in face k;
    // the levels of the multi-resolution tests rely on it matching the host.
    for (const polyfix::PolyMesh& m : {polyfix::cube(), polyfix::grid(3, 2)})
    {
        MObject data = meshData(m);
        // The triangles are left out because extract replaces them.
        points.clear(), connects.clear(), counts.clear(), neighbors.clear(), faces.clear();
        ASSERT_EQ(MeshExtractor::extract(data, points, connects, counts, triangles, neighbors, faces), MS::kSuccess);
        EXPECT_EQ(points, m.points);
        EXPECT_EQ(connects, m.connects);
        EXPECT_EQ(counts, m.counts);
        std::vector<unsigned int> fans;
        // Each polygon is split from its first corner: corners 0 1 2 3 give the triangles 0 1 2
        // and 0 2 3.
        for (const auto& f : m.faces())
            for (size_t i = 2; i < f.size(); ++i) fans.insert(fans.end(), {f[0], f[i - 1], f[i]});
        EXPECT_EQ(triangles, fans);
        Lists rings, vertexFaces;
        polyfix::buildRings(m, rings, vertexFaces);
        // The lists are compared in order, so a ring that starts at another neighbour or runs the
        // other way fails.
        EXPECT_EQ(neighbors, rings);
        EXPECT_EQ(faces, vertexFaces);
    }
}

TEST_F(MeshExtractorTest, FailedRingQueryKeepsWhatCameBefore)
{
    for (const char* call : {"MItMeshVertex::getConnectedVertices", "MItMeshVertex::getConnectedFaces"})
    {
        SCOPED_TRACE(call);
        // Without this, the first pass's fault would still be set in the second, and its report
        // would be counted again below.
        hostimpl::clearFaults();
        hosttest::clearRecords();
        MObject data = meshData(polyfix::grid(2, 1));
        hosttest::failCall(call, "2");
        points.clear(), connects.clear(), counts.clear(), neighbors.clear(), faces.clear();
        EXPECT_FALSE(MeshExtractor::extract(data, points, connects, counts, triangles, neighbors, faces));
        // Points, counts and triangles are complete (6 vertices, 2 quads, 4 triangles) although
        // the ring query failed. Both ring tables end with two lists whichever call fails, so a
        // vertex enters both or neither.
        EXPECT_EQ(points.size(), 18u);
        EXPECT_EQ(counts.size(), 2u);
        EXPECT_EQ(triangles.size(), 12u);
        EXPECT_EQ(neighbors.size(), 2u);
        EXPECT_EQ(faces.size(), 2u);
        ASSERT_EQ(hosttest::statusReports().size(), 1u);
        EXPECT_EQ(hosttest::statusReports()[0].file, "Mesh/MeshExtractor");
    }
}

// The shape reads the rings and vertex-face lists into flat tables: the same lists as the nested
// form, appended after what the tables held, and on a failed query the vertices before it.
TEST_F(MeshExtractorTest, FlatTablesHoldTheNestedLists)
{
    for (const polyfix::PolyMesh& m : {polyfix::cube(), polyfix::grid(3, 2)})
    {
        MObject data = meshData(m);
        points.clear(), connects.clear(), counts.clear(), neighbors.clear(), faces.clear();
        ASSERT_TRUE(MeshExtractor::extract(data, points, connects, counts, triangles, neighbors, faces));
        std::vector<float> flatPoints;
        std::vector<unsigned int> flatConnects, flatCounts, flatTriangles;
        tovrik::ListTable flatNeighbors(Lists{{42}}), flatFaces;
        ASSERT_TRUE(MeshExtractor::extract(data, flatPoints, flatConnects, flatCounts, flatTriangles, flatNeighbors,
                                           flatFaces));
        EXPECT_EQ(flatPoints, points);
        EXPECT_EQ(flatConnects, connects);
        EXPECT_EQ(flatCounts, counts);
        EXPECT_EQ(flatTriangles, triangles);
        Lists expectedNeighbors = {{42}};
        expectedNeighbors.insert(expectedNeighbors.end(), neighbors.begin(), neighbors.end());
        EXPECT_EQ(flatNeighbors, expectedNeighbors);
        EXPECT_EQ(flatFaces, faces);
    }
    // The fault is set after the two meshes above have been read. From here on only the lengths of
    // the ring tables matter, so the other arrays are passed again uncleared.
    hosttest::failCall("MItMeshVertex::getConnectedFaces", "2");
    MObject data = meshData(polyfix::grid(2, 1));
    tovrik::ListTable flatNeighbors, flatFaces;
    EXPECT_FALSE(MeshExtractor::extract(data, points, connects, counts, triangles, flatNeighbors, flatFaces));
    EXPECT_EQ(flatNeighbors.size(), 2u);
    EXPECT_EQ(flatFaces.size(), 2u);
}
