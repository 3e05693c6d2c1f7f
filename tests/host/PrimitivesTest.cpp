// polyPlane / polyCube layouts of the host's primitives.
#include <gtest/gtest.h>

#include <maya/MFloatVector.h>

#include <vector>

#include "HostTesting.h"
#include "mesh/MeshTopology.h"
#include "mesh/Primitives.h"

using hostimpl::MeshGeometry;

namespace {

// Newell's method: it sums one term per side, so no single corner decides the result. The
// direction follows the corner order by the right-hand rule, and the length is twice the face's
// area. For the first plane face below, corners 0, 1, 4, 3 of a 1 by 2 rectangle give (0, 4, 0).
MFloatVector faceNormal(const MeshGeometry& g, int begin, int n)
{
    MFloatVector sum;
    for (int k = 0; k < n; ++k)
    {
        const MFloatPoint& a = g.points[g.faceConnects[begin + k]];
        // The remainder joins the last corner back to the first, since the sum needs a closed
        // outline.
        const MFloatPoint& b = g.points[g.faceConnects[begin + (k + 1) % n]];
        sum += MFloatVector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return sum;
}

} // namespace

class PrimitivesTest : public hosttest::HostTest {};

TEST_F(PrimitivesTest, PlaneIsLaidOutRowByRowFacingUp)
{
    const auto plane = hostimpl::makePlaneMesh(2.0, 4.0, 2, 2);
    const MeshGeometry& g = *plane->geometry;
    ASSERT_EQ(g.points.size(), 9u);
    // Two by two faces need three by three points. x runs fastest from -1 to 1 and the rows go
    // from z 2 to -2, so index 8 is row 2, column 2.
    EXPECT_EQ(g.points[0], MFloatPoint(-1, 0, 2));
    EXPECT_EQ(g.points[2], MFloatPoint(1, 0, 2));
    EXPECT_EQ(g.points[8], MFloatPoint(1, 0, -2));
    EXPECT_EQ(g.faceCounts, (std::vector<int>(4, 4)));
    EXPECT_EQ(std::vector<int>(g.faceConnects.begin(), g.faceConnects.begin() + 4), (std::vector<int>{0, 1, 4, 3}));
    for (int f = 0; f < 4; ++f)
    {
        const MFloatVector n = faceNormal(g, 4 * f, 4);
        EXPECT_GT(n.y, 0.0f);
        EXPECT_FLOAT_EQ(n.x, 0.0f);
    }
    ASSERT_EQ(g.uvSets.size(), 1u);
    EXPECT_EQ(g.uvSets[0].name, "map1");
    EXPECT_EQ(g.uvSets[0].uvIds, g.faceConnects);
    // Point 5 is row 1, column 2 of the grid, so u is 2/2 and v is 1/2.
    EXPECT_FLOAT_EQ(g.uvSets[0].u[5], 1.0f);
    EXPECT_FLOAT_EQ(g.uvSets[0].v[5], 0.5f);
}

TEST_F(PrimitivesTest, UnitCubeMatchesMayasLayout)
{
    const auto cube = hostimpl::makeCubeMesh(1, 1, 1, 1, 1, 1);
    const MeshGeometry& g = *cube->geometry;
    const std::vector<MFloatPoint> points = {{-.5f, -.5f, .5f}, {.5f, -.5f, .5f}, {-.5f, .5f, .5f},
                                             {.5f, .5f, .5f},   {-.5f, .5f, -.5f}, {.5f, .5f, -.5f},
                                             {-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}};
    EXPECT_EQ(g.points, points);
    // The faces come in the order front, top, back, bottom, right, left, and the first four form a
    // strip around the cube.
    EXPECT_EQ(g.faceConnects,
              (std::vector<int>{0, 1, 3, 2, 2, 3, 5, 4, 4, 5, 7, 6, 6, 7, 1, 0, 1, 7, 5, 3, 6, 0, 2, 4}));
    const auto& uv = g.uvSets[0];
    // The 8 points need 14 UVs because the unfolded strip does not close on itself: its five rows
    // of two make 10, and each side face adds 2 more.
    ASSERT_EQ(uv.u.size(), 14u);
    EXPECT_EQ(uv.uvIds,
              (std::vector<int>{0, 1, 3, 2, 2, 3, 5, 4, 4, 5, 7, 6, 6, 7, 9, 8, 1, 10, 11, 3, 12, 0, 2, 13}));
    EXPECT_FLOAT_EQ(uv.u[10], 0.875f);
    EXPECT_FLOAT_EQ(uv.v[9], 1.0f);
    EXPECT_FLOAT_EQ(uv.u[12], 0.125f);
    EXPECT_FLOAT_EQ(uv.v[13], 0.25f);
}

TEST_F(PrimitivesTest, SubdividedCubesAreClosedAndFaceOutwards)
{
    struct Case { int sx, sy, sz; };
    for (const Case c : {Case{1, 1, 1}, Case{2, 3, 4}, Case{3, 1, 2}})
    {
        const auto cube = hostimpl::makeCubeMesh(2, 3, 4, c.sx, c.sy, c.sz);
        const MeshGeometry& g = *cube->geometry;
        // Opposite sides have equal grids, hence the factor 2. For 2, 3, 4 this is 2 * (6 + 12 +
        // 8) = 52 faces, with 54 points and 104 edges.
        const int faces = 2 * (c.sx * c.sy + c.sy * c.sz + c.sz * c.sx);
        EXPECT_EQ(static_cast<int>(g.faceCounts.size()), faces);
        EXPECT_EQ(static_cast<int>(g.points.size()), faces + 2);  // Euler: V - E + F = 2, E = 2F
        const auto t = hostimpl::meshTopology(g);
        EXPECT_EQ(t->numEdges(), 2 * faces);
        // Two faces on each edge means that the surface has no border and that the sides of the
        // cube share their points along the seams.
        for (int e = 0; e < t->numEdges(); ++e) EXPECT_EQ(t->edgeFaceOffsets[e + 1] - t->edgeFaceOffsets[e], 2);
        for (int f = 0; f < faces; ++f)
        {
            MFloatVector centre;
            for (int k = 0; k < 4; ++k)
            {
                const MFloatPoint& p = g.points[g.faceConnects[4 * f + k]];
                centre += MFloatVector(p.x, p.y, p.z) * 0.25f;
            }
            // The cube lies around the origin, so the vector to a face's centre points outwards,
            // and a positive dot product means that the normal does too.
            EXPECT_GT(faceNormal(g, 4 * f, 4) * centre, 0.0f) << "face " << f;
        }
        // Every corner's UV lies in the cross layout and stays inside 0..1.
        const auto& uv = g.uvSets[0];
        ASSERT_EQ(uv.uvIds.size(), g.faceConnects.size());
        for (int id : uv.uvIds)
        {
            // The range is asserted before the id is used as an index.
            ASSERT_GE(id, 0);
            ASSERT_LT(id, static_cast<int>(uv.u.size()));
            EXPECT_GE(uv.u[id], 0.125f - 1e-6f);
            EXPECT_LE(uv.u[id], 0.875f + 1e-6f);
            EXPECT_GE(uv.v[id], -1e-6f);
            EXPECT_LE(uv.v[id], 1.0f + 1e-6f);
        }
        // ...and no face is flipped in UV space.
        for (int f = 0; f < faces; ++f)
        {
            float area = 0;
            for (int k = 0; k < 4; ++k)
            {
                const int a = uv.uvIds[4 * f + k], b = uv.uvIds[4 * f + (k + 1) % 4];
                // This is the shoelace sum, twice the signed area of the face in UV space. It is
                // positive when the corners run counter-clockwise.
                area += uv.u[a] * uv.v[b] - uv.u[b] * uv.v[a];
            }
            EXPECT_GT(area, 0.0f) << "face " << f;
        }
    }
}
