#include <gtest/gtest.h>

#include <maya/MFnIntArrayData.h>
#include <maya/MFnMeshData.h>

#include <memory>

#include "HostTesting.h"
#include "RigScene.h"
#include "dg/DgAccess.h"

namespace {

// Two lips of 2 x 1 quads each, lying flat over the XZ rectangle [0, 2] x [0, 1]: the lower lip
// (faces 0, 1; vertices 0-5) faces up at height lowerY, the upper lip (faces 2, 3; vertices
// 6-11) faces down at height upperY. Optionally a loose triangle (vertices 12-14) beside them.
struct LipsGeometry
{
    MPointArray points;
    std::vector<int> counts, connects;
};

LipsGeometry lipsGeometry(double lowerY, double upperY, bool extraTriangle = false)
{
    LipsGeometry g;
    for (double y : {lowerY, upperY})
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 2; ++i) g.points.append(i, y, j);
    for (int lip = 0; lip < 2; ++lip)
        for (int i = 0; i < 2; ++i)
        {
            const int base = 6 * lip, a = base + i, b = a + 1, c = a + 4, d = a + 3;
            g.counts.push_back(4);
            if (lip == 0)
                g.connects.insert(g.connects.end(), {a, d, c, b});  // normal +Y
            else
                g.connects.insert(g.connects.end(), {a, b, c, d});  // normal -Y
        }
    if (extraTriangle)
    {
        g.points.append(5, 0, 0);
        g.points.append(6, 0, 0);
        g.points.append(5, 0, 1);
        g.counts.push_back(3);
        g.connects.insert(g.connects.end(), {12, 14, 13});
    }
    return g;
}

class StickyLipsTest : public hosttest::HostTest
{
public:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        const LipsGeometry g = lipsGeometry(0.0, 0.01);
        mesh = rigscene::makeMesh(g.points, g.counts, g.connects);
        lips = rigscene::addDeformer("tvStickyLips", mesh);
        ASSERT_FALSE(lips.isNull());
        MSelectionList l;
        l.add((mesh.shapeName + "Orig").c_str());
        l.getDependNode(0, orig);
        ASSERT_FALSE(orig.isNull());
        setFaces("upperPolys", {2, 3});
        setFaces("lowerPolys", {0, 1});
        rigscene::plug(lips, "outerSmooth").setInt(0);
    }

    void setFaces(const char* attr, const std::vector<int>& faces)
    {
        MIntArray a;
        for (int f : faces) a.append(f);
        MFnIntArrayData fn;
        rigscene::plug(lips, attr).setMObject(fn.create(a));
    }

    // Moves the lips' input to the given heights and evaluates the deformer once.
    MPointArray evaluate(double lowerY, double upperY)
    {
        MPointArray pts = lipsGeometry(lowerY, upperY).points;
        rigscene::setPoints(orig, pts);
        return rigscene::points(mesh.shape);
    }

    static void expectHeights(const MPointArray& pts, double lowerY, double upperY, const char* what)
    {
        ASSERT_GE(pts.length(), 12u) << what;
        for (unsigned v = 0; v < 12; ++v) EXPECT_NEAR(pts[v].y, v < 6 ? lowerY : upperY, 1e-6) << what << " " << v;
        for (unsigned v = 0; v < 12; ++v)
        {
            EXPECT_NEAR(pts[v].x, double(v % 3), 1e-6) << what << " " << v;
            EXPECT_NEAR(pts[v].z, double((v / 3) % 2), 1e-6) << what << " " << v;
        }
    }

    rigscene::Mesh mesh;
    MObject lips, orig;
};

} // namespace

TEST_F(StickyLipsTest, LipsStickThenPartOverTheDampingSequence)
{
    // 0.01 apart, closer than stickyDistance: each lip lands on the other's surface as it was.
    expectHeights(evaluate(0.0, 0.01), 0.01, 0.0, "touching");

    // Parted by 0.11 (beyond stickyDistance, within maxDistance): stickiness 0.3, 0.09, 0.027
    // still pulls; 0.0081 lets go.
    expectHeights(evaluate(-0.1, 0.01), 0.01, -0.1, "after 1");
    expectHeights(evaluate(-0.1, 0.01), 0.01, -0.1, "after 2");
    expectHeights(evaluate(-0.1, 0.01), 0.01, -0.1, "after 3");
    expectHeights(evaluate(-0.1, 0.01), -0.1, 0.01, "after 4");
    expectHeights(evaluate(-0.1, 0.01), -0.1, 0.01, "after 5");
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(StickyLipsTest, EnvelopeSwitchesAndDampingExtremes)
{
    evaluate(0.0, 0.01);
    // Envelope 0: the mesh passes and the stickiness keeps its value.
    rigscene::plug(lips, "envelope").setFloat(0.0f);
    expectHeights(evaluate(-0.1, 0.01), -0.1, 0.01, "envelope 0");
    // Any envelope above 0 is the full effect; the decay resumes at 0.3.
    rigscene::plug(lips, "envelope").setFloat(0.5f);
    expectHeights(evaluate(-0.1, 0.01), 0.01, -0.1, "envelope 0.5");

    // Damping 0 lets go at the first evaluation without contact.
    rigscene::plug(lips, "damping").setFloat(0.0f);
    expectHeights(evaluate(-0.1, 0.01), -0.1, 0.01, "damping 0");

    // Damping 0.01: the first evaluation after contact leaves exactly 0.01, which neither pulls
    // nor takes part in the fixed sweeps; with no outer sweep the lips are free at once.
    rigscene::plug(lips, "damping").setFloat(0.01f);
    evaluate(0.0, 0.01);
    expectHeights(evaluate(-0.1, 0.01), -0.1, 0.01, "damping 0.01");

    // Damping 1 keeps a stuck vertex stuck while within maxDistance.
    rigscene::plug(lips, "damping").setFloat(1.0f);
    evaluate(0.0, 0.01);
    for (int i = 0; i < 6; ++i) expectHeights(evaluate(-0.1, 0.01), 0.01, -0.1, "damping 1");
    // Beyond maxDistance nothing is pulled.
    expectHeights(evaluate(-0.3, 0.01), -0.3, 0.01, "beyond maxDistance");
}

TEST_F(StickyLipsTest, LipsThatNeverTouchAndLipsThatPassThrough)
{
    expectHeights(evaluate(-0.1, 0.01), -0.1, 0.01, "never touched");

    // Passed through by more than maxDistance: sticking, but not pulled.
    expectHeights(evaluate(0.5, 0.01), 0.5, 0.01, "passed through");
    // Released the next moment it is within reach, stickiness 1 * 0.3 still pulls.
    expectHeights(evaluate(-0.1, 0.01), 0.01, -0.1, "still sticking");
}

TEST_F(StickyLipsTest, WeightZeroIsNeverPulledButSmoothed)
{
    // Vertex 1 (middle of the lower lip's near edge) has weight 0.
    MPlug w = rigscene::plug(lips, "weightList").elementByLogicalIndex(0).child(0).elementByLogicalIndex(1);
    w.setFloat(0.0f);
    MPointArray pts = evaluate(0.0, 0.01);
    EXPECT_NEAR(pts[1].y, 0.0, 1e-9);
    EXPECT_NEAR(pts[0].y, 0.01, 1e-6);

    // One outer sweep over the lip in first-met order 0, 3, 4, 1, 5, 2, in place: vertex 0 gets
    // (0.01 + 0) / 2, 3 gets (0.005 + 0.01) / 2, 4 gets (0.0075 + 0.01 + 0) / 3, and 1 the mean of
    // its neighbours 0, 4 and 2 as they stand by then.
    rigscene::plug(lips, "outerSmooth").setInt(1);
    pts = evaluate(0.0, 0.01);
    const double o0 = 0.005, o3 = (o0 + 0.01) / 2, o4 = (o3 + 0.01 + 0.0) / 3;
    EXPECT_NEAR(pts[0].y, o0, 1e-6);
    EXPECT_NEAR(pts[4].y, o4, 1e-6);
    EXPECT_NEAR(pts[1].y, (o0 + o4 + 0.01) / 3, 1e-6);
}

TEST_F(StickyLipsTest, MissingAndBadFaceLists)
{
    // Face ids outside the mesh name no face.
    setFaces("upperPolys", {2, 99, 3, -1});
    expectHeights(evaluate(0.0, 0.01), 0.01, 0.0, "bad ids ignored");

    // An empty lip has no surface: neither pass changes anything.
    setFaces("lowerPolys", {});
    expectHeights(evaluate(0.0, 0.01), 0.0, 0.01, "empty lower lip");
    EXPECT_TRUE(hosttest::statusReports().empty());

    // A face list never set fails the evaluation with a report.
    MObject other = rigscene::addDeformer("tvStickyLips", rigscene::grid(1, 1, 1.0));
    ASSERT_FALSE(other.isNull());
    hosttest::clearRecords();
    rigscene::plug(other, "outputGeometry").elementByLogicalIndex(0).asMObject();
    ASSERT_FALSE(hosttest::statusReports().empty());
    EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
    EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/StickyLips/StickyLips");
}

TEST_F(StickyLipsTest, AMeshOfAnotherVertexCountStartsAfresh)
{
    evaluate(0.0, 0.01);
    evaluate(-0.1, 0.01);  // stickiness 0.3

    // Same lips plus a loose triangle: the state is rebuilt for 15 vertices, nothing is stuck.
    const LipsGeometry g = lipsGeometry(-0.1, 0.01, true);
    MIntArray counts, connects;
    for (int c : g.counts) counts.append(c);
    for (int c : g.connects) connects.append(c);
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh meshFn;
    meshFn.create(int(g.points.length()), int(g.counts.size()), g.points, counts, connects, data);
    ASSERT_TRUE(hostimpl::setShapeGeometry(orig, std::dynamic_pointer_cast<hostimpl::DataImpl>(data.impl())));
    const MPointArray pts = rigscene::points(mesh.shape);
    ASSERT_EQ(pts.length(), 15u);
    expectHeights(pts, -0.1, 0.01, "fresh state");
    EXPECT_TRUE(pts[13].isEquivalent(MPoint(6, 0, 0)));

    // And it sticks again on contact.
    MPointArray touching = lipsGeometry(0.0, 0.01, true).points;
    rigscene::setPoints(orig, touching);
    expectHeights(rigscene::points(mesh.shape), 0.01, 0.0, "touching again");
}
