#include <gtest/gtest.h>

#include <maya/MFloatArray.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>

#include <cmath>

#include "HostTesting.h"
#include "RigScene.h"

namespace {

// Eye at the origin, a unit cube as eyeball (top face at y = 0.5) and a 2 x 2 quad lid at
// y = 0.8 over it: every ray from the centre to a lid vertex meets the cube's top face at
// 0.625 of the vertex's distance, so each vertex sits 0.375 of its distance above the eyeball.
class EyelidDeformerTest : public hosttest::HostTest
{
public:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        ASSERT_TRUE(hosttest::mel("createNode transform -n eye; polyCube -n eyeball;"));
        eye = node("eye");
        eyeball = rigscene::finish(node("eyeball"));
        lid = rigscene::grid(2, 2, 0.8, 0.8, -0.4, -0.4);
        rest = rigscene::points(lid.shape);
    }

    static MObject node(const char* name)
    {
        MSelectionList l;
        l.add(name);
        MObject o;
        l.getDependNode(0, o);
        return o;
    }

    MStatus setUp(MString& result)
    {
        rigscene::select({eye, eyeball.transform, lid.transform});
        return MGlobal::executeCommand("tvEyelidDeformerCmd", result);
    }

    MObject setUpDeformer()
    {
        MString name;
        EXPECT_TRUE(setUp(name));
        deformer = node(name.asChar());
        return deformer;
    }

    MFloatArray distances()
    {
        MObject data = rigscene::plug(deformer, "hitDistances").asMObject();
        return MFnFloatArrayData(data).array();
    }

    void scaleEyeball(double s)
    {
        MPointArray pts = rigscene::points(eyeball.shape);
        for (unsigned i = 0; i < pts.length(); ++i) pts[i] = MPoint(pts[i].x * s, pts[i].y * s, pts[i].z * s);
        rigscene::setPoints(eyeball.shape, pts);
    }

    MObject eye, deformer;
    rigscene::Mesh eyeball, lid;
    MPointArray rest;
};

void expectPoints(const MPointArray& actual, const MPointArray& expected, double tol = 1e-5)
{
    ASSERT_EQ(actual.length(), expected.length());
    for (unsigned i = 0; i < actual.length(); ++i)
        EXPECT_TRUE(actual[i].isEquivalent(expected[i], tol)) << i << ": " << actual[i] << " vs " << expected[i];
}

MPointArray scaled(const MPointArray& pts, double s)
{
    MPointArray out;
    for (unsigned i = 0; i < pts.length(); ++i) out.append(pts[i].x * s, pts[i].y * s, pts[i].z * s);
    return out;
}

} // namespace

TEST_F(EyelidDeformerTest, SetUpMeasuresHeightsAndTheLidKeepsThemWhenTheEyeballScales)
{
    MString name;
    ASSERT_TRUE(setUp(name));
    deformer = node(name.asChar());
    ASSERT_FALSE(deformer.isNull());
    EXPECT_EQ(MFnDependencyNode(deformer).typeName(), "tvEyelidDeformer");
    EXPECT_EQ(hosttest::journal("mel deformer"),
              std::vector<std::string>{"mel deformer -type tvEyelidDeformer; [undo]"});

    // Only the face mesh stays selected.
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    ASSERT_EQ(sel.length(), 1u);
    MDagPath selected;
    sel.getDagPath(0, selected);
    EXPECT_TRUE(selected.node() == lid.transform || selected.node() == lid.shape);

    // Connections to the eye and the eyeball.
    MPlugArray sources;
    rigscene::plug(deformer, "eyeTransform").connectedTo(sources, true, false);
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_TRUE(sources[0].node() == eye);
    rigscene::plug(deformer, "eyeMesh").connectedTo(sources, true, false);
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_TRUE(sources[0].node() == eyeball.shape);

    const MFloatArray d = distances();
    ASSERT_EQ(d.length(), rest.length());
    for (unsigned i = 0; i < rest.length(); ++i)
        EXPECT_NEAR(d[i], 0.375 * rest[i].distanceTo(MPoint::origin), 1e-5) << i;

    // Right after set-up nothing visibly moves.
    expectPoints(rigscene::points(lid.shape), rest);

    // A larger eyeball carries the lid out along the rays, keeping the stored heights:
    // the hit is now at 0.75 of the rest distance, the lid at 0.75 + 0.375.
    scaleEyeball(1.2);
    expectPoints(rigscene::points(lid.shape), scaled(rest, 1.125));
    EXPECT_TRUE(hosttest::statusReports().empty());
    EXPECT_TRUE(hosttest::warnings().empty());
}

TEST_F(EyelidDeformerTest, WeightsEnvelopeAndHeights)
{
    setUpDeformer();
    scaleEyeball(1.2);
    const MPointArray full = scaled(rest, 1.125);

    // Half weight on vertex 4 (the centre), half envelope: each moves half-way.
    MPlug w = rigscene::plug(deformer, "weightList").elementByLogicalIndex(0).child(0).elementByLogicalIndex(4);
    w.setFloat(0.5f);
    MPointArray expected = full;
    expected[4] = rest[4] + (full[4] - rest[4]) * 0.5;
    expectPoints(rigscene::points(lid.shape), expected);

    w.setFloat(0.0f);
    expected[4] = rest[4];
    expectPoints(rigscene::points(lid.shape), expected);
    w.setFloat(1.0f);

    rigscene::plug(deformer, "envelope").setFloat(0.5f);
    MPointArray half;
    for (unsigned i = 0; i < rest.length(); ++i) half.append(rest[i] + (full[i] - rest[i]) * 0.5);
    expectPoints(rigscene::points(lid.shape), half);

    // Envelope 0 and NaN leave the lid as it is.
    for (float envelope : {0.0f, std::nanf("")})
    {
        rigscene::plug(deformer, "envelope").setFloat(envelope);
        expectPoints(rigscene::points(lid.shape), rest, 0.0);
    }
    rigscene::plug(deformer, "envelope").setFloat(1.0f);

    // Height 0 puts a vertex on the eyeball, a negative one inside.
    MFloatArray d = distances();
    d[0] = 0.0f;
    d[1] = -0.1f;
    MFnFloatArrayData fn;
    rigscene::plug(deformer, "hitDistances").setMObject(fn.create(d));
    const MPointArray pts = rigscene::points(lid.shape);
    EXPECT_NEAR(pts[0].y, 0.6, 1e-5);
    const MVector dir1 = MVector(rest[1]).normal();
    EXPECT_TRUE(pts[1].isEquivalent(MPoint(dir1 * (0.75 * MVector(rest[1]).length() - 0.1)), 1e-5)) << pts[1];
}

TEST_F(EyelidDeformerTest, NodeEdgeCases)
{
    setUpDeformer();
    scaleEyeball(1.2);

    // One distance short: the warning names both counts, the mesh passes through.
    MFloatArray d = distances();
    d.remove(d.length() - 1);
    MFnFloatArrayData fn;
    rigscene::plug(deformer, "hitDistances").setMObject(fn.create(d));
    hosttest::clearRecords();
    expectPoints(rigscene::points(lid.shape), rest, 0.0);
    ASSERT_FALSE(hosttest::warnings().empty());
    EXPECT_EQ(hosttest::warnings()[0], MFnDependencyNode(deformer).name().asChar() +
                                           std::string(" aborting, hit distances length different than number of "
                                                       "vertices.8, 9"));

    // No distances at all: passes through, silently.
    rigscene::plug(deformer, "hitDistances").setMObject(MObject());
    hosttest::clearRecords();
    expectPoints(rigscene::points(lid.shape), rest, 0.0);
    EXPECT_TRUE(hosttest::warnings().empty());
    rigscene::plug(deformer, "hitDistances").setMObject(fn.create(MFloatArray(9, 0.1f)));

    // The eye centre on a lid vertex: that vertex has no ray and stays; the others' rays run
    // flat above the eyeball and miss it.
    ASSERT_TRUE(hosttest::mel("setAttr eye.translate 0 0.8 0;"));
    expectPoints(rigscene::points(lid.shape), rest, 0.0);

    // An eyeball far below: every ray misses, nothing moves.
    ASSERT_TRUE(hosttest::mel("setAttr eye.translate 0 0 0;"));
    MPointArray pts = rigscene::points(eyeball.shape);
    for (unsigned i = 0; i < pts.length(); ++i) pts[i].y -= 10.0;
    rigscene::setPoints(eyeball.shape, pts);
    expectPoints(rigscene::points(lid.shape), rest, 0.0);
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(EyelidDeformerTest, CommandHelpAndSelectionErrors)
{
    MString result;
    rigscene::select({eye});
    ASSERT_TRUE(MGlobal::executeCommand("tvEyelidDeformerCmd -help", result));
    EXPECT_EQ(std::string(result.asChar()),
              "\n Select the following objects, in this order:\n(1) The eye transform, normally a joint in the "
              "center of the eye.\n(2) The eyeball mesh, normally a deformed sphere that includes the bulge of\n"
              " the cornea. (3) The face mesh.");

    ASSERT_TRUE(hosttest::mel("createNode transform -n other;"));
    for (const std::vector<MObject>& sel : {std::vector<MObject>{eye, lid.transform},
                                            std::vector<MObject>{eye, eyeball.transform, lid.transform, node("other")}})
    {
        hosttest::clearRecords();
        rigscene::select(sel);
        EXPECT_FALSE(MGlobal::executeCommand("tvEyelidDeformerCmd", result));
        EXPECT_EQ(hosttest::errors(),
                  std::vector<std::string>{"Invalid selection. Select one transform, one eye mesh and the face mesh."});
    }

    // The eyeball's shape serves as well as its transform.
    rigscene::select({eye, eyeball.shape, lid.transform});
    ASSERT_TRUE(MGlobal::executeCommand("tvEyelidDeformerCmd", result));
    const MObject first = node(result.asChar());
    ASSERT_FALSE(first.isNull());

    // A second set-up on the same face (the other eye) makes a second deformer and names it: the
    // first eyelid deformer met upstream of the face shape is the newest.
    MString second;
    ASSERT_TRUE(setUp(second));
    EXPECT_NE(std::string(second.asChar()), std::string(result.asChar()));
    const MObject other = node(second.asChar());
    EXPECT_EQ(MFnDependencyNode(other).typeName(), "tvEyelidDeformer");
    MPlugArray sources;
    rigscene::plug(other, "eyeMesh").connectedTo(sources, true, false);
    EXPECT_EQ(sources.length(), 1u);
    EXPECT_EQ(MFnFloatArrayData(rigscene::plug(other, "hitDistances").asMObject()).array().length(), 9u);
    expectPoints(rigscene::points(lid.shape), rest);
}

TEST_F(EyelidDeformerTest, CommandFailuresAreReported)
{
    // A transform whose only mesh shape is intermediate is no eyeball.
    rigscene::plug(eyeball.shape, "intermediateObject").setBool(true);
    MString result;
    hosttest::clearRecords();
    EXPECT_FALSE(setUp(result));
    ASSERT_EQ(hosttest::statusReports().size(), 1u);
    EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/EyelidDeformer/EyelidDeformerCmd");
    rigscene::plug(eyeball.shape, "intermediateObject").setBool(false);

    // A failed Maya call fails the command with one report; so do a failed connection and a
    // failed write of the distances.
    const struct
    {
        const char* call;
        const char* arg;
        int onCall;
    } cases[] = {
        {"MSelectionList::getDagPath", "0", 0},
        {"MSelectionList::getDagPath", "2", 0},
        {"MDGModifier::doIt", "", 1},
        {"MFnDependencyNode::findPlug", "worldMatrix", 0},
        {"MTransformationMatrix::getTranslation", "", 0},
        {"MFnDependencyNode::findPlug", "outMesh", 0},
        // The host's deformer command makes the first two connections (one face mesh); the
        // command's own are the third (eye transform) and the fourth (eye mesh).
        {"MDGModifier::connect", "", 3},
        {"MDGModifier::connect", "", 4},
        {"MPlug::setMObject", "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + c.arg + " " + std::to_string(c.onCall));
        TearDown();
        SetUp();
        hosttest::failCall(c.call, c.arg, c.onCall);
        hosttest::clearRecords();
        EXPECT_FALSE(setUp(result));
        ASSERT_EQ(hosttest::statusReports().size(), 1u);
        EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
        EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/EyelidDeformer/EyelidDeformerCmd");
        if (std::string(c.call) == "MDGModifier::connect")  // the deformer itself went in
            EXPECT_TRUE(hosttest::errors().empty()) << hosttest::errors()[0];
    }
}

TEST_F(EyelidDeformerTest, HelpAndRefusedSelectionsLeaveTheSceneAsItWas)
{
    MString result;
    rigscene::select({eye, eyeball.transform, lid.transform});
    ASSERT_TRUE(MGlobal::executeCommand("tvEyelidDeformerCmd -h", result));
    EXPECT_EQ(std::string(result.asChar()).rfind("\n Select the following objects", 0), 0u);
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    EXPECT_EQ(sel.length(), 3u);

    rigscene::select({eye, lid.transform});
    EXPECT_FALSE(MGlobal::executeCommand("tvEyelidDeformerCmd", result));
    MGlobal::getActiveSelectionList(sel);
    EXPECT_EQ(sel.length(), 2u);

    // No deformer was put on the face mesh.
    EXPECT_FALSE(rigscene::plug(lid.shape, "inMesh").isDestination());
    EXPECT_TRUE(hosttest::journal("mel deformer").empty());
}

TEST_F(EyelidDeformerTest, MissedAndOnSurfaceVerticesMeasureZero)
{
    // Set up while the eyeball is far below: every ray misses and every height is 0.
    MPointArray pts = rigscene::points(eyeball.shape);
    const MPointArray ballRest = pts;
    for (unsigned i = 0; i < pts.length(); ++i) pts[i].y -= 10.0;
    rigscene::setPoints(eyeball.shape, pts);
    setUpDeformer();
    const MFloatArray d = distances();
    ASSERT_EQ(d.length(), rest.length());
    for (unsigned i = 0; i < d.length(); ++i) EXPECT_EQ(d[i], 0.0f) << i;
    expectPoints(rigscene::points(lid.shape), rest, 0.0);

    // Back in place, the rays hit the top face and pull each vertex onto it (0.625 of the way).
    rigscene::setPoints(eyeball.shape, ballRest);
    expectPoints(rigscene::points(lid.shape), scaled(rest, 0.625));

    // A lid lying on the eyeball's surface measures 0.
    const rigscene::Mesh onSurface = rigscene::grid(2, 2, 0.8, 0.5, -0.4, -0.4);
    rigscene::select({eye, eyeball.transform, onSurface.transform});
    MString name;
    ASSERT_TRUE(MGlobal::executeCommand("tvEyelidDeformerCmd", name));
    deformer = node(name.asChar());
    const MFloatArray zero = distances();
    ASSERT_EQ(zero.length(), 9u);
    for (unsigned i = 0; i < zero.length(); ++i) EXPECT_NEAR(zero[i], 0.0f, 1e-6f) << i;
}

TEST_F(EyelidDeformerTest, FailedReadsAreReportedAndLeaveThePoints)
{
    setUpDeformer();
    scaleEyeball(1.2);
    const struct
    {
        const char* call;
        const char* arg;
    } cases[] = {
        {"MDataBlock::inputValue", "envelope"},
        {"MDataBlock::inputValue", "eyeMesh"},
        {"MDataBlock::outputArrayValue", "input"},
        {"MArrayDataHandle::jumpToElement", "0"},
        {"MTransformationMatrix::getTranslation", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + c.arg);
        hosttest::failCall(c.call, c.arg);
        hosttest::clearRecords();
        // A fresh input: the eyeball moves a hair, so the deformer runs again.
        scaleEyeball(1.0 + 1e-9);
        expectPoints(rigscene::points(lid.shape), rest, 0.0);
        ASSERT_FALSE(hosttest::statusReports().empty());
        EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
        EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/EyelidDeformer/EyelidDeformer");
        hostimpl::clearFaults();
    }
}
