// Whole strokes of the sculpt tool: symmetry, strokes at a coarse level, undo, a zero radius,
// stamps off the mesh and a stroke the layer can no longer take.
#include <cmath>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Mesh/Mesh.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class StrokeTest : public SculptRig
{
protected:
    void SetUp() override
    {
        SculptRig::SetUp();
        tovrik::Tool::m_radius2d = 100;
        ASSERT_TRUE(activate());
        ASSERT_TRUE(edit("-b clay"));
        hosttest::clearRecords();
    }
};

// The mirrored brush of a mesh comes right after its unmirrored one and flips the mesh's local
// X; what a stroke on one side does, the other side gets mirrored.
TEST_F(StrokeTest, SymmetryAddsTheMirroredBrushSecond)
{
    ASSERT_TRUE(edit("-s 1"));
    const MPoint from = pixelOf(0.6, 0, 0.5), to = pixelOf(0.8, 0, 0.4);
    ASSERT_TRUE(press(short(from.x), short(from.y)));
    const auto& brushes = sculptTool().m_brushes;
    ASSERT_EQ(brushes.size(), 2u);
    EXPECT_EQ(brushes[0].meshIndex, 0);
    EXPECT_EQ(brushes[1].meshIndex, 0);
    const Eigen::Matrix4f mirror = Eigen::Vector4f(-1, 1, 1, 1).asDiagonal();
    EXPECT_TRUE(brushes[1].toLocal.isApprox(mirror * brushes[0].toLocal));
    // One stamp on the flat grid: both sides read the same flat surface. (Later stamps would see
    // normals of the grid's triangulation, which is not mirror-symmetric.)
    ASSERT_TRUE(drag(short(to.x), short(to.y)));
    ASSERT_TRUE(release(short(to.x), short(to.y)));

    const Points after = offsets();
    float largest = 0.0f;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
        {
            const int v = 5 * j + i, m = 5 * j + (4 - i);
            EXPECT_NEAR(after[3 * v + 1], after[3 * m + 1], 1e-5f) << v;
            largest = std::max(largest, after[3 * v + 1]);
        }
    EXPECT_GT(largest, 0.01f);

    ASSERT_TRUE(edit("-s 0"));
    ASSERT_TRUE(press(short(from.x), short(from.y)));
    EXPECT_EQ(sculptTool().m_brushes.size(), 1u);
}

// A stroke on a coarser level reaches every vertex of the layer through delta subdivision.
TEST_F(StrokeTest, StrokeOnACoarseLevelReachesTheFullResolution)
{
    ASSERT_TRUE(edit("-o down"));
    ASSERT_EQ(multiMesh()->m_currentLevel, 0u);
    ASSERT_EQ(multiMesh()->getCurrentLevel()->m_pointsA.size(), 27u);
    ASSERT_TRUE(stroke(pixelOf(-0.3, 0, 0), pixelOf(0.3, 0, 0), 4));
    const Points after = offsets();
    ASSERT_EQ(after.size(), 75u);
    // (0, 0, 0) is on both levels; (1, 0, 0) only on the fine one, between coarse vertices.
    EXPECT_GT(after[3 * 12 + 1], 0.0f);
    EXPECT_GT(after[3 * 13 + 1], 0.0f);
    EXPECT_LT(after[3 * 13 + 1], after[3 * 12 + 1]);
    // The rig's own mesh shows the layer once the tool is left.
    ASSERT_TRUE(leave());
    const Points shown = cstest::meshPoints("planeShape");
    EXPECT_LT(maxAbsDifference(shown, after), 1e-5f);
}

TEST_F(StrokeTest, UndoingEveryStrokeRestoresTheOffsets)
{
    const char* brushes[] = {"clay", "crease", "inflate", "move", "clay"};
    int k = 0;
    for (const char* brush : brushes)
    {
        ASSERT_TRUE(edit(std::string("-b ") + brush));
        ASSERT_TRUE(stroke(pixelOf(-1 + 0.4 * k, 0, -0.5), pixelOf(0.2 * k, 0, 0.8), 5, k % 2 ? kCtrl : kNone));
        ++k;
    }
    EXPECT_EQ(journalled(), 5u);
    EXPECT_GT(maxAbsDifference(offsets(), m_base), 0.01f);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(mel("undo"));
    // The stroke command adds and subtracts its deltas in single precision.
    EXPECT_LT(maxAbsDifference(offsets(), m_base), 1e-6f);
}

// Radius 0 (the radius tool allows it) gives a stamp spacing of 0: the drag places no stamps and
// ends.
TEST_F(StrokeTest, ZeroRadiusDragEnds)
{
    const MPoint c = pixelOf(0, 0, 0);
    ASSERT_TRUE(press(short(c.x), short(c.y), kMiddle));
    ASSERT_TRUE(drag(short(c.x - 200), short(c.y), kMiddle));
    ASSERT_TRUE(release(short(c.x - 200), short(c.y), kMiddle));
    ASSERT_EQ(tovrik::Tool::m_radius2d, 0);
    ASSERT_TRUE(stroke(pixelOf(-1, 0, 0), pixelOf(1, 0, 0), 4));
    EXPECT_EQ(offsets(), m_base);
}

// A stamp whose ray misses the mesh has no surface point: the surface brushes skip it instead
// of sculpting around an unset point or applying their previous stamp again.
TEST_F(StrokeTest, StampsOffTheMeshLeaveTheSurfaceBrushesAlone)
{
    const MPoint inside = pixelOf(1.7, 0, 0), outside = pixelOf(4.0, 0, 0);
    ASSERT_TRUE(press(short(inside.x), short(inside.y)));
    ASSERT_TRUE(drag(short(inside.x + 16), short(inside.y)));  // one stamp, still on the mesh
    const Points level = multiMesh()->getCurrentLevel()->m_pointsA;
    // Every stamp of this event misses.
    ASSERT_TRUE(drag(short(outside.x), short(outside.y)));
    EXPECT_EQ(multiMesh()->getCurrentLevel()->m_pointsA, level);
    ASSERT_TRUE(release(short(outside.x), short(outside.y)));
    EXPECT_EQ(journalled(), 1u);
}

// A stroke whose command cannot write the layer (its offsets changed length under the stroke)
// reports the failure once, with the command's own message, and makes no undo entry.
TEST_F(StrokeTest, StrokeTheLayerCannotTakeIsNotJournalled)
{
    const MPoint a = pixelOf(-0.5, 0, 0), b = pixelOf(0.5, 0, 0);
    ASSERT_TRUE(press(short(a.x), short(a.y)));
    ASSERT_TRUE(drag(short(b.x), short(b.y)));
    Points longer = m_base;
    longer.insert(longer.end(), {0.0f, 0.0f, 0.0f});
    setOffsets(longer);
    hosttest::clearRecords();
    EXPECT_TRUE(release(short(b.x), short(b.y)));
    EXPECT_EQ(journalled(), 0u);
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"Deltas size does not match offsets size."});
    // (The deformer's own evaluation of the odd layer reports itself.)
    for (const auto& r : hosttest::statusReports()) EXPECT_NE(r.file.rfind("Context/", 0), 0u) << r.file;
    EXPECT_EQ(offsets(), longer);
    // The stroke is over: the tool is released and a second release does nothing.
    EXPECT_FALSE(context()->getActiveTool());
    EXPECT_TRUE(release(short(b.x), short(b.y)));
    EXPECT_EQ(hosttest::errors().size(), 1u);
    // Nothing to undo from this stroke.
    mel("undo");
    EXPECT_EQ(offsets(), longer);
}

TEST_F(StrokeTest, UnknownBrushNameStrokesNothing)
{
    ASSERT_TRUE(edit("-b \"\""));
    hosttest::clearRecords();
    ASSERT_TRUE(stroke(pixelOf(-0.5, 0, 0), pixelOf(0.5, 0, 0), 4));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"SculptTool: Unknown brush name: "});
    EXPECT_EQ(journalled(), 0u);
    EXPECT_EQ(offsets(), m_base);
}

} // namespace

namespace {

// The vector brush's drag draws the last stamp's frame: its three axes from the press point and
// the square its first two span.
TEST_F(StrokeTest, VectorDragDrawsTheStampFrame)
{
    ASSERT_TRUE(edit("-b vector"));
    const MPoint a = pixelOf(0, 0, 0), b = pixelOf(1, 0, 0);
    ASSERT_TRUE(press(short(a.x), short(a.y)));
    ASSERT_TRUE(drag(short(b.x), short(b.y)));
    ASSERT_FALSE(hostimpl::uiRecords().empty());
    const hostimpl::UiFrame& frame = hostimpl::uiRecords().back().frame;
    EXPECT_TRUE(frame.problems.empty());
    std::vector<const hostimpl::UiItem*> lines, squares;
    for (const auto& item : frame.items)
    {
        if (item.kind == hostimpl::UiItem::Line) lines.push_back(&item);
        if (item.kind == hostimpl::UiItem::Mesh) squares.push_back(&item);
    }
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(squares[0]->primitive, MHWRender::MUIDrawManager::kClosedLine);
    EXPECT_EQ(squares[0]->points.size(), 4u);
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(lines[i]->xray);
        EXPECT_FLOAT_EQ(lines[i]->color.r, colours[i][0]);
        EXPECT_FLOAT_EQ(lines[i]->color.g, colours[i][1]);
        EXPECT_FLOAT_EQ(lines[i]->color.b, colours[i][2]);
        // From the press point on the grid, each axis as long as the pointer's way on the plane.
        EXPECT_NEAR(lines[i]->points[0].distanceTo(MPoint(0, 0, 0)), 0.0, 0.02);
        EXPECT_NEAR(lines[i]->points[0].distanceTo(lines[i]->points[1]), 1.0, 0.03);
    }
    ASSERT_TRUE(release(short(b.x), short(b.y)));
}

} // namespace
