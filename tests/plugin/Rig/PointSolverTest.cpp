/*
 * Drives a tvPointSolver node end to end, and calls the PointSolverUtils helpers directly where
 * the node would hide their results. The fixture wires a seven-vertex mesh into the node; tests
 * then store poses as features, move the tracked vertices and read the weights back. Nothing
 * computes until an output plug is read, so inputs come first and the read last. The fixture's id
 * list decides which mesh vertex each pose point lands on, so it has to be set before the mesh is
 * posed.
 */
#include <gtest/gtest.h>

#include <maya/MFnIntArrayData.h>
#include <maya/MFnPointArrayData.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>

#include <cmath>
#include <functional>
#include <random>

#include "HostTesting.h"
#include "Nodes/PointSolver/PointSolver.h"
#include "Nodes/PointSolver/PointSolverUtils.h"
#include "RigScene.h"

using namespace tovrik;

namespace {

MPointArray randomShape(unsigned count, unsigned seed)
{
    // A fixed seed gives the same shape on each call within a run, so a test can rebuild a pose
    // instead of keeping it.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    MPointArray pts;
    // The order in which the three arguments draw from the generator is up to the compiler, so the
    // coordinates may differ between builds. Tests should compare shapes with each other, not with
    // literal values.
    for (unsigned i = 0; i < count; ++i) pts.append(u(gen), u(gen), u(gen));
    return pts;
}

MMatrix rigidMotion(double angle, const MVector& axis, const MVector& t)
{
    MMatrix m = MQuaternion(angle, axis).asMatrix();
    // Maya multiplies points as row vectors (p * m), so the translation sits in row 3 and is
    // applied after the rotation.
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
    return m;
}

class PointSolverTest : public hosttest::HostTest
{
public:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        // The node type is registered by the plugin, so this has to succeed before createNode
        // below.
        ASSERT_TRUE(hosttest::loadPlugin());
        // Seven vertices; the solver tracks five of them in a scrambled order.
        mesh = rigscene::makeMesh(randomShape(7, 1), {3, 4}, {0, 1, 2, 3, 4, 5, 6});
        solver = rigscene::createNode("tvPointSolver");
        ASSERT_FALSE(solver.isNull());
        ASSERT_TRUE(rigscene::connect(rigscene::plug(mesh.shape, "outMesh"), rigscene::plug(solver, "inMesh")));
        // Needs the solver to exist already. Point k of a feature belongs to the k-th id, so point
        // 0 is vertex 4 and point 1 is vertex 0; vertices 1 and 3 stay untracked.
        setIds({4, 0, 6, 2, 5});
    }

    void setIds(const std::vector<int>& idList)
    {
        // The member and the plug are written together because pose() maps points through the
        // member while the node reads the plug.
        ids.clear();
        for (int i : idList) ids.append(i);
        MFnIntArrayData fn;
        rigscene::plug(solver, "inVertexIds").setMObject(fn.create(ids));
    }

    void setFeature(unsigned logical, const MPointArray& pts)
    {
        MFnPointArrayData fn;
        // The element is addressed by logical index, so features can be sparse and set in any
        // order.
        rigscene::plug(solver, "features").elementByLogicalIndex(logical).setMObject(fn.create(pts));
    }

    // Puts the tracked vertices of the mesh at pts (in id order), carried by matrix.
    void pose(const MPointArray& pts, const MMatrix& matrix = MMatrix::identity)
    {
        // Starts from the current points so that untracked vertices stay where they are. With ids
        // {4, 0, 6, 2, 5}, pts[2] ends up at vertex 6. pts needs at least as many points as there
        // are ids.
        MPointArray all = rigscene::points(mesh.shape);
        for (unsigned i = 0; i < ids.length(); ++i) all[unsigned(ids[i])] = pts[i] * matrix;
        rigscene::setPoints(mesh.shape, all);
    }

    std::vector<float> outputs(MStatus* st = nullptr)
    {
        MPlug out = rigscene::plug(solver, "output");
        MStatus s;
        // Reading element 0 triggers the compute and yields its status; only after that is the
        // element count meaningful. The value is reused in the loop rather than read again.
        const float first = out.elementByLogicalIndex(0).asFloat(&s);
        if (st) *st = s;
        std::vector<float> values;
        const unsigned n = out.evaluateNumElements();
        for (unsigned i = 0; i < n; ++i)
        {
            MPlug e = out.elementByPhysicalIndex(i);
            // Outputs are expected to be packed from 0 without gaps, even when the feature indices
            // are sparse.
            EXPECT_EQ(e.logicalIndex(), i);
            values.push_back(i == 0 ? first : e.asFloat());
        }
        return values;
    }

    rigscene::Mesh mesh;
    MObject solver;
    MIntArray ids;
};

} // namespace

TEST_F(PointSolverTest, PoseEqualToAStoredOneUpToARigidMotionGetsWeightOne)
{
    const std::vector<MPointArray> shapes = {randomShape(5, 10), randomShape(5, 11), randomShape(5, 12),
                                             randomShape(5, 13)};
    for (unsigned f = 0; f < shapes.size(); ++f) setFeature(f, shapes[f]);
    rigscene::plug(solver, "radius").setFloat(2.0f);

    for (unsigned f = 0; f < shapes.size(); ++f)
    {
        // Each pose gets its own angle (0.3, 1.3, 2.3, 3.3 radians), so a match can only come from
        // removing the motion, not from equal coordinates.
        pose(shapes[f], rigidMotion(0.3 + f, MVector(1, 2, 3), MVector(5, -2, 1)));
        const std::vector<float> w = outputs();
        ASSERT_EQ(w.size(), shapes.size());
        // Over the outer loop this checks an identity matrix: 1 for the feature being posed and 0
        // for the rest.
        for (unsigned g = 0; g < w.size(); ++g) EXPECT_NEAR(w[g], f == g ? 1.0f : 0.0f, 1e-4f) << f << " " << g;
    }
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(PointSolverTest, OutputsFollowThePhysicalOrderOfSparseFeatures)
{
    const MPointArray a = randomShape(5, 20), b = randomShape(5, 21), c = randomShape(5, 22);
    // Set out of order on purpose: sorted by logical index the features are a (0), b (3), c (7),
    // so posing c must light output 2, neither output 7 nor output 0.
    setFeature(7, c);
    setFeature(0, a);
    setFeature(3, b);
    pose(c);
    const std::vector<float> w = outputs();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 0.0f, 1e-4f);
    EXPECT_NEAR(w[1], 0.0f, 1e-4f);
    EXPECT_NEAR(w[2], 1.0f, 1e-4f);

    // Without the middle feature the output holds two elements, the last for feature 7.
    ASSERT_TRUE(hosttest::mel(std::string("removeMultiInstance -b true ") +
                              MFnDependencyNode(solver).name().asChar() + ".features[3];"));
    const std::vector<float> two = outputs();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0], 0.0f, 1e-4f);
    EXPECT_NEAR(two[1], 1.0f, 1e-4f);
}

TEST_F(PointSolverTest, RigidCopiesShareTheWeight)
{
    const MPointArray a = randomShape(5, 30);
    MPointArray moved;
    const MMatrix m = rigidMotion(1.0, MVector(0, 1, 0), MVector(1, 1, 1));
    // Once aligned to the first feature this copy coincides with it, so the driver matches both
    // equally and the weight of 1 splits into two halves.
    for (unsigned i = 0; i < a.length(); ++i) moved.append(a[i] * m);
    setFeature(0, a);
    setFeature(1, moved);
    pose(a);
    const std::vector<float> w = outputs();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0], 0.5f, 1e-4f);
    EXPECT_NEAR(w[1], 0.5f, 1e-4f);
}

TEST_F(PointSolverTest, FailuresAreReportedWithTheirMessages)
{
    struct Case
    {
        const char* what;
        // Takes the fixture as an argument and runs after a fresh SetUp, so it only needs to break
        // one thing in a working scene.
        std::function<void(PointSolverTest&)> setUp;
        const char* error;  // nullptr: no message of the node's own
    } cases[] = {
        {"ids never set",
         [](PointSolverTest& t) {
             // Replaces the solver made by SetUp with one whose inVertexIds was never written;
             // only the mesh is connected again.
             t.solver = rigscene::createNode("tvPointSolver");
             rigscene::connect(rigscene::plug(t.mesh.shape, "outMesh"), rigscene::plug(t.solver, "inMesh"));
         },
         "Invalid input vertex ids."},
        {"id equal to the vertex count", [](PointSolverTest& t) { t.setIds({0, 1, 7, 2, 3}); },
         "Invalid input vertex ids."},
        {"negative id", [](PointSolverTest& t) { t.setIds({0, 1, -1, 2, 3}); }, "Invalid input vertex ids."},
        {"no features", [](PointSolverTest&) {}, nullptr},
        {"feature of another length", [](PointSolverTest& t) { t.setFeature(0, randomShape(5, 1)); t.setFeature(1, randomShape(4, 2)); },
         nullptr},
        {"first feature at one spot", [](PointSolverTest& t) { t.setFeature(0, MPointArray(5, MPoint(1, 2, 3))); },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a new scene. The framework has already run SetUp once and will run
        // TearDown after the last case, so this pair keeps the calls balanced.
        TearDown();
        SetUp();
        c.setUp(*this);
        // Drops whatever the setup recorded, so the checks below see only what the compute
        // reports.
        hosttest::clearRecords();
        // The value is irrelevant; the read is what forces the compute.
        rigscene::plug(solver, "output").elementByLogicalIndex(0).asFloat();
        if (c.error)
        {
            ASSERT_EQ(hosttest::errors().size(), 1u);
            EXPECT_EQ(hosttest::errors()[0], c.error);
        }
        else
            EXPECT_TRUE(hosttest::errors().empty());
        ASSERT_FALSE(hosttest::statusReports().empty());
        EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
        EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/PointSolver/PointSolver");
    }
}

TEST_F(PointSolverTest, RigidFitNeverMirrors)
{
    const MPointArray target = randomShape(6, 40);
    // A rigid copy comes back exactly.
    MPointArray moved;
    const MMatrix m = rigidMotion(-0.7, MVector(1, 0, 1), MVector(0, 3, 0));
    for (unsigned i = 0; i < target.length(); ++i) moved.append(target[i] * m);
    // alignFeature moves its second argument in place, so it works on a copy.
    MPointArray aligned = moved;
    ASSERT_TRUE(PointSolverUtils::alignFeature(target, aligned));
    for (unsigned i = 0; i < target.length(); ++i) EXPECT_TRUE(aligned[i].isEquivalent(target[i], 1e-9));

    // The mirror image is turned by a proper rotation, not reflected back.
    MPointArray mirrored;
    for (unsigned i = 0; i < target.length(); ++i) mirrored.append(-target[i].x, target[i].y, target[i].z);
    MMatrix fit;
    ASSERT_TRUE(PointSolverUtils::getRigidTransformationMatrix(mirrored, target, fit));
    // A rotation has determinant +1 and a reflection -1. Mapping the mirror image exactly onto the
    // target would take the latter, so the best fit here leaves a residual.
    EXPECT_NEAR(fit.det3x3(), 1.0, 1e-9);
    EXPECT_EQ(fit[0][3], 0.0);
    EXPECT_EQ(fit[3][3], 1.0);

    MPointArray shorter(3);
    // A length mismatch makes alignFeature fail silently, while the direct call below logs one
    // error. The empty check has to sit between the two calls.
    EXPECT_FALSE(PointSolverUtils::alignFeature(target, shorter));
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_FALSE(PointSolverUtils::getRigidTransformationMatrix(target, MPointArray(3), fit));
    ASSERT_EQ(hosttest::errors().size(), 1u);
    EXPECT_EQ(hosttest::errors()[0],
              "getRigidTransformationMatrix error: Source and target points have different sizes.");
}

TEST_F(PointSolverTest, ScaleIsOneOverTheFirstFeaturesDiagonal)
{
    MPointArray a;
    a.append(0, 0, 0);
    a.append(3, 4, 0);
    std::vector<MPointArray> features = {a, a};
    double scale = 0.0;
    ASSERT_TRUE(PointSolverUtils::scaleFeatures(features, scale));
    // The two points span a 3 x 4 x 0 box with diagonal 5, so the scale is 1 / 5 = 0.2 and (3, 4,
    // 0) becomes (0.6, 0.8, 0). The second feature is scaled by the same factor.
    EXPECT_DOUBLE_EQ(scale, 0.2);
    EXPECT_TRUE(features[1][1].isEquivalent(MPoint(0.6, 0.8, 0.0)));
    std::vector<MPointArray> none;
    // No features counts as success, and the 0.2 left from the call above is overwritten with 1.
    EXPECT_TRUE(PointSolverUtils::scaleFeatures(none, scale));
    EXPECT_EQ(scale, 1.0);
    std::vector<MPointArray> spot = {MPointArray(3, MPoint(1, 1, 1))};
    // Coincident points have a zero diagonal, which leaves nothing to divide by.
    EXPECT_FALSE(PointSolverUtils::scaleFeatures(spot, scale));
    EXPECT_EQ(scale, 1.0);
}

TEST_F(PointSolverTest, FailedReadsAreReportedWhereTheyHappen)
{
    const struct
    {
        const char* call;
        const char* attr;
        // Reads made inside the utilities are reported there and again by the node, giving two
        // entries; reads the node makes itself give one.
        std::vector<std::string> files;  // the reports, innermost first
    } cases[] = {
        {"MDataBlock::inputValue", "inVertexIds", {"Nodes/PointSolver/PointSolverUtils", "Nodes/PointSolver/PointSolver"}},
        {"MDataBlock::inputValue", "inMesh", {"Nodes/PointSolver/PointSolverUtils", "Nodes/PointSolver/PointSolver"}},
        {"MDataBlock::inputArrayValue", "features",
         {"Nodes/PointSolver/PointSolverUtils", "Nodes/PointSolver/PointSolver"}},
        {"MDataBlock::inputValue", "rbfFunction", {"Nodes/PointSolver/PointSolver"}},
        {"MDataBlock::inputValue", "regularization", {"Nodes/PointSolver/PointSolver"}},
        {"MDataBlock::inputValue", "radius", {"Nodes/PointSolver/PointSolver"}},
        {"MDataBlock::outputArrayValue", "output", {"Nodes/PointSolver/PointSolver"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attr);
        TearDown();
        SetUp();
        setFeature(0, randomShape(5, 50));
        setFeature(1, randomShape(5, 51));
        // Armed after the features are written, so the failure hits the compute's read and not the
        // scene building.
        hosttest::failCall(c.call, c.attr);
        hosttest::clearRecords();
        rigscene::plug(solver, "output").elementByLogicalIndex(0).asFloat();
        std::vector<std::string> files;
        for (const auto& r : hosttest::statusReports())
        {
            EXPECT_EQ(r.kind, hosttest::ReportKind::PAPIError);
            files.push_back(r.file);
        }
        // Comparing the whole list also proves that the compute stops at the failed read, since
        // later steps would add entries.
        EXPECT_EQ(files, c.files);
        EXPECT_TRUE(hosttest::errors().empty());
    }
}

// The node keeps the aligned poses and the fit between computes: after any edit its output must
// be what a new node gives for the same inputs, bit for bit.
TEST_F(PointSolverTest, KeptFitFollowsEveryEditOfThePosesAndSettings)
{
    // A new node with every input of the solver copied, read once.
    const auto fresh = [this](MStatus* status) {
        MObject other = rigscene::createNode("tvPointSolver");
        EXPECT_TRUE(rigscene::connect(rigscene::plug(mesh.shape, "outMesh"), rigscene::plug(other, "inMesh")));
        rigscene::plug(other, "inVertexIds").setMObject(rigscene::plug(solver, "inVertexIds").asMObject());
        MPlug from = rigscene::plug(solver, "features"), to = rigscene::plug(other, "features");
        MIntArray logical;
        // Copies by logical index, because the gaps left by added and removed poses must exist in
        // the new node too.
        from.getExistingArrayAttributeIndices(logical);
        for (unsigned i = 0; i < logical.length(); ++i)
            to.elementByLogicalIndex(unsigned(logical[i]))
                .setMObject(from.elementByLogicalIndex(unsigned(logical[i])).asMObject());
        rigscene::plug(other, "rbfFunction").setShort(rigscene::plug(solver, "rbfFunction").asShort());
        rigscene::plug(other, "regularization").setFloat(rigscene::plug(solver, "regularization").asFloat());
        rigscene::plug(other, "radius").setFloat(rigscene::plug(solver, "radius").asFloat());
        // outputs() reads the solver member, so the new node takes its place for one read. After
        // the second swap, other is the new node again, and that is the one deleted.
        std::swap(other, solver);
        const std::vector<float> values = outputs(status);
        std::swap(other, solver);
        MDGModifier removal;
        removal.deleteNode(other);
        removal.doIt();
        return values;
    };
    const auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        MStatus kept, made;
        const std::vector<float> w = outputs(&kept);
        const std::vector<float> expected = fresh(&made);
        // Steps where both nodes fail would also agree, so the status is compared along with the
        // values.
        EXPECT_EQ(bool(kept), bool(made));
        // Exact comparison, with no tolerance: a fit kept from before the edit would show even as
        // a tiny difference.
        EXPECT_EQ(w, expected);
        return w;
    };

    std::vector<MPointArray> shapes;
    for (unsigned f = 0; f < 4; ++f)
    {
        shapes.push_back(randomShape(5, 60 + f));
        setFeature(f, shapes[f]);
    }
    rigscene::plug(solver, "regularization").setFloat(0.05f);
    pose(shapes[2], rigidMotion(0.4, MVector(0, 1, 1), MVector(1, 0, 2)));
    const std::vector<float> first = expectFresh("first compute");
    ASSERT_EQ(first.size(), 4u);

    pose(shapes[1], rigidMotion(1.1, MVector(1, 0, 1), MVector(0, 3, 0)));
    expectFresh("the driver moved");

    MPointArray edited = shapes[2];
    edited[3].y += 0.25;
    setFeature(2, edited);
    const std::vector<float> afterEdit = expectFresh("a point of a pose moved");
    EXPECT_NE(afterEdit, first);

    MPointArray reference = shapes[0];
    reference[0].x -= 0.5;
    setFeature(0, reference);
    expectFresh("the first pose, the one the others are aligned to, moved");

    // Index 9 leaves a gap after 3, yet the output grows by just one element, to five.
    setFeature(9, randomShape(5, 70));
    EXPECT_EQ(expectFresh("a pose added").size(), 5u);
    MDGModifier removal;
    // Leaves features 0, 2, 3 and 9, hence four outputs.
    ASSERT_TRUE(removal.removeMultiInstance(rigscene::plug(solver, "features").elementByLogicalIndex(1), true));
    ASSERT_TRUE(removal.doIt());
    EXPECT_EQ(expectFresh("a pose removed").size(), 4u);

    rigscene::plug(solver, "rbfFunction").setShort(4);
    expectFresh("another kernel");
    rigscene::plug(solver, "radius").setFloat(3.0f);
    expectFresh("another radius");
    rigscene::plug(solver, "regularization").setFloat(0.0f);
    expectFresh("another regularization");

    // The same five vertices in another order: the lengths still match the poses, but each pose
    // point now pairs with a different vertex, so a check on the count alone would miss the
    // change.
    setIds({6, 4, 0, 2, 5});
    expectFresh("other vertices tracked");

    // The first pose at one spot: the compute fails and keeps nothing; back again, it works.
    setFeature(0, MPointArray(5, MPoint(1, 2, 3)));
    hosttest::clearRecords();
    MStatus status;
    outputs(&status);
    EXPECT_FALSE(hosttest::statusReports().empty());
    // Puts back exactly the values used before the failure, so a fit wrongly kept from the failed
    // compute would show up here.
    setFeature(0, reference);
    expectFresh("the first pose restored");
    setFeature(2, shapes[2]);
    expectFresh("an edit taken back");

    // Tracking fewer vertices than the poses hold fails on every compute, then poses of the new
    // length are fitted.
    setIds({6, 4, 0, 2});
    hosttest::clearRecords();
    outputs(&status);
    EXPECT_FALSE(hosttest::statusReports().empty());
    MIntArray logical;
    rigscene::plug(solver, "features").getExistingArrayAttributeIndices(logical);
    // Every remaining feature is rewritten with four points, because a single one left at five
    // would still not match the four ids.
    for (unsigned i = 0; i < logical.length(); ++i) setFeature(unsigned(logical[i]), randomShape(4, 80 + i));
    EXPECT_EQ(expectFresh("poses of the new length").size(), logical.length());
}
