#include <gtest/gtest.h>

#include <maya/MFnMeshData.h>
#include <maya/MFnStringData.h>

#include <limits>
#include <memory>
#include <set>
#include <thread>

#include "HostTesting.h"
#include "Nodes/uvDeltaTransfer/uvDeltaTransfer.h"
#include "RigScene.h"
#include "dg/DgAccess.h"

namespace {

MPointArray moved(const MPointArray& pts, const MVector& by)
{
    MPointArray out;
    for (unsigned i = 0; i < pts.length(); ++i) out.append(pts[i] + by);
    return out;
}

// A failed ASSERT leaves this helper but not the calling test; here it keeps the loop from
// indexing past a shorter expected array. A tol of 0 is used where the deformer must not have
// touched the points.
void expectPoints(const MPointArray& actual, const MPointArray& expected, double tol = 1e-5)
{
    ASSERT_EQ(actual.length(), expected.length());
    for (unsigned i = 0; i < actual.length(); ++i)
        EXPECT_TRUE(actual[i].isEquivalent(expected[i], tol)) << i << ": " << actual[i] << " vs " << expected[i];
}

// A 4 x 4 source grid over [0, 1]^2 with its bind copy, and a target grid of its own
// resolution beside them (x from 3 to 4), all with UVs (x - x0, z).
class UvDeltaTransferTest : public hosttest::HostTest
{
public:
    // The plugin has to be loaded before a deformer of its type can be created; if that fails, the
    // fatal assertion keeps the test body from running.
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
    }

    // Source and bind start out identical, so the deltas are zero until the source is displaced.
    // With targetRes 4 the target has the source's 25 vertices and UVs; with the default 7 it has
    // 64 vertices, most of whose UVs fall inside source triangles and need interpolation.
    void build(int targetRes = 7, float uvScale = 1.0f)
    {
        source = rigscene::grid(4, 4, 1.0, 0.0, 0.0, 0.0, uvScale);
        bind = rigscene::grid(4, 4, 1.0, 0.0, 0.0, 0.0, uvScale);
        target = rigscene::grid(targetRes, targetRes, 1.0, 0.0, 3.0, 0.0, uvScale);
        attach(target);
    }

    // Can be called again for another target: target, rest and node then refer to the new one,
    // while source and bind, with any displacement already made, are shared. Both must exist
    // before the call.
    void attach(const rigscene::Mesh& mesh)
    {
        target = mesh;
        // Read before the deformer is added, so these are the undeformed points that expectations
        // are built on.
        rest = rigscene::points(target.shape);
        node = rigscene::addDeformer("tvUvDeltaTransfer", target);
        ASSERT_FALSE(node.isNull());
        ASSERT_TRUE(rigscene::connect(rigscene::plug(source.shape, "outMesh"), rigscene::plug(node, "sourceMesh")));
        ASSERT_TRUE(rigscene::connect(rigscene::plug(bind.shape, "outMesh"), rigscene::plug(node, "sourceMeshBind")));
    }

    // Displaces every source vertex by f(bind point).
    template <class F>
    void displaceSource(F f)
    {
        // Starts from the bind points and not from the source's present ones, so a second call
        // replaces the first displacement instead of adding to it.
        MPointArray pts = rigscene::points(bind.shape);
        for (unsigned i = 0; i < pts.length(); ++i) pts[i] += f(pts[i], i);
        rigscene::setPoints(source.shape, pts);
    }

    MPointArray result() { return rigscene::points(target.shape); }

    rigscene::Mesh source, bind, target;
    MObject node;
    MPointArray rest;
};

} // namespace

TEST_F(UvDeltaTransferTest, AUvMatchedCopyFollowsTheSourceDisplacement)
{
    build();
    // Nothing moved: nothing changes.
    expectPoints(result(), rest, 0.0);

    // A translation of the whole source moves every target vertex by it, averaged or not.
    const MVector shift(0.2, 1.0, -0.3);
    displaceSource([&](const MPoint&, unsigned) { return shift; });
    expectPoints(result(), moved(rest, shift));
    // The mean of equal deltas is the same delta, so three rounds of averaging must not change a
    // uniform shift.
    rigscene::plug(node, "averageIterations").setInt(3);
    expectPoints(result(), moved(rest, shift));
    rigscene::plug(node, "averageIterations").setInt(0);

    // A displacement linear over the UVs is carried exactly by the barycentric matches.
    displaceSource([](const MPoint& p, unsigned) { return MVector(0.0, p.x + 2.0 * p.z, 0.5 * p.x); });
    MPointArray expected;
    for (unsigned i = 0; i < rest.length(); ++i)
    {
        // Recovers a vertex's UVs from its position, as the target starts at x = 3. A vertex at
        // (3.5, 0, 0.25) has u = 0.5 and v = 0.25, so its delta is (0, 1, 0.25).
        const double u = rest[i].x - 3.0, v = rest[i].z;
        expected.append(rest[i] + MVector(0.0, u + 2.0 * v, 0.5 * u));
    }
    expectPoints(result(), expected);

    // The envelope scales the deltas; 0 leaves the mesh as it came in.
    rigscene::plug(node, "envelope").setFloat(0.5f);
    MPointArray half;
    for (unsigned i = 0; i < rest.length(); ++i) half.append(rest[i] + (expected[i] - rest[i]) * 0.5);
    expectPoints(result(), half);
    rigscene::plug(node, "envelope").setFloat(0.0f);
    expectPoints(result(), rest, 0.0);
    // The records were not cleared in this test, so this covers all the evaluations above.
    EXPECT_TRUE(hosttest::warnings().empty());
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(UvDeltaTransferTest, AveragingSpreadsADeltaOverTheNeighbours)
{
    build(4);  // the target matches the source vertex for vertex
    // Vertices are numbered row by row, five to a row, so index 6 is row 1, column 1.
    const unsigned spike = 6;  // (1, 1): interior, neighbours 5 and 1 on the border, 7 and 11 inside
    displaceSource([&](const MPoint&, unsigned i) { return i == spike ? MVector(0, 1, 0) : MVector(); });
    MPointArray pts = result();
    // Checks the plain transfer first: the spike must arrive at one vertex only, which also
    // requires that no averaging runs until it is asked for.
    for (unsigned i = 0; i < pts.length(); ++i) EXPECT_NEAR(pts[i].y, i == spike ? 1.0 : 0.0, 1e-6) << i;

    rigscene::plug(node, "averageIterations").setInt(1);
    pts = result();
    // The values hold only if a round reads the deltas as they were before it. Updated in place,
    // vertex 6 would drop to 0 first and vertex 7 would then find no spike to average; from the
    // old values it gets (0 + 1 + 0 + 0) / 4 = 0.25.
    for (unsigned i = 0; i < pts.length(); ++i)
    {
        // Interior neighbours get the spike over their own 4 neighbours; the spike itself the
        // mean of its neighbours (0); border vertices keep their own delta (0).
        const double expected = (i == 7 || i == 11) ? 0.25 : 0.0;
        EXPECT_NEAR(pts[i].y, expected, 1e-6) << i;
    }
}

TEST_F(UvDeltaTransferTest, UnmatchedVerticesStayAndAreCounted)
{
    source = rigscene::grid(4, 4, 1.0);
    bind = rigscene::grid(4, 4, 1.0);
    // A strip of 5 x 2 vertices whose last column reaches past the UV layout.
    auto strip = [](float lastU0, float lastU1) {
        MPointArray pts;
        std::vector<float> uvs;
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 4; ++i)
            {
                pts.append(3.0 + i, 0.0, j);
                uvs.push_back(i < 4 ? 0.25f * i : (j == 0 ? lastU0 : lastU1));
                uvs.push_back(0.5f * j);
            }
        std::vector<int> counts(4, 4), connects;
        for (int i = 0; i < 4; ++i) connects.insert(connects.end(), {i, i + 5, i + 6, i + 1});
        return rigscene::makeMesh(pts, counts, connects, uvs);
    };

    attach(strip(1.2f, 1.3f));
    displaceSource([](const MPoint&, unsigned) { return MVector(0, 1, 0); });
    hosttest::clearRecords();
    const MPointArray pts = result();
    for (unsigned i = 0; i < pts.length(); ++i) EXPECT_NEAR(pts[i].y, (i % 5 == 4) ? 0.0 : 1.0, 1e-6) << i;
    EXPECT_EQ(hosttest::warnings(), std::vector<std::string>{"uvDeltaTransfer: Failed to match 2 vertices (20%). "
                                                             "This exceeds the error threshold of 10%."});

    // One of ten (ratio 0.1, not above the threshold) is no warning.
    attach(strip(1.2f, 1.0f));
    hosttest::clearRecords();
    result();
    EXPECT_TRUE(hosttest::warnings().empty());

    // A UV that is not a number matches nothing (and its ray never reaches Embree).
    attach(strip(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    displaceSource([](const MPoint&, unsigned) { return MVector(0, 1, 0); });
    hosttest::clearRecords();
    const MPointArray nan = result();
    for (unsigned i = 0; i < nan.length(); ++i) EXPECT_NEAR(nan[i].y, i == 4 ? 0.0 : 1.0, 1e-6) << i;
    EXPECT_TRUE(hosttest::warnings().empty());
}

TEST_F(UvDeltaTransferTest, UvSetErrors)
{
    build();
    displaceSource([](const MPoint&, unsigned) { return MVector(0, 1, 0); });

    // "extra" exists on both sources without any UVs; "filled" holds map1's UVs on the bind only.
    for (const rigscene::Mesh* m : {&source, &bind}) MFnMesh(m->shape).createUVSetWithName("extra");
    {
        MFnMesh bindFn(bind.shape);
        const MString filled = bindFn.createUVSetWithName("filled");
        MFloatArray u, v;
        bindFn.getUVs(u, v);
        MIntArray counts, ids;
        // Without a set name these calls read the current set, map1. The UV values are then stored
        // in the new set before the faces are assigned to them, because the ids index those
        // values.
        bindFn.getAssignedUVs(counts, ids);
        bindFn.setUVs(u, v, &filled);
        bindFn.assignUVs(counts, ids, &filled);
    }
    // The messages expected for one value of uvSet; an empty list means that none may appear. The
    // list of available sets names "filled", which only the bind has, so the source's sets are
    // looked up on the bind mesh. "extra" is missing on the target too, yet only the source's lack
    // of triangles is reported, so the source is handled first.
    struct Case
    {
        const char* set;
        std::vector<std::string> errors;
        std::vector<std::string> infos;
    } cases[] = {
        {"nope",
         {"Requested UV set 'nope' does not exist on source mesh. Available sets: \"map1\", \"extra\", \"filled\""},
         {}},
        {"extra",
         {"Failed to gather any triangles with UVs from the source mesh"},
         {"Source Mesh has 3 UV set(s): \"map1\", \"extra\", \"filled\""}},
        {"filled", {"Requested UV set 'filled' does not exist on input mesh. Available sets: \"map1\""}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        MFnStringData sd;
        rigscene::plug(node, "uvSet").setMObject(sd.create(c.set));
        // A new bind object forces a new match.
        rigscene::setPoints(bind.shape, rigscene::points(bind.shape));
        hosttest::clearRecords();
        // The source stays displaced by 1 in y throughout, so matches left from an earlier
        // evaluation would show up as moved points.
        expectPoints(result(), rest, 0.0);
        EXPECT_EQ(hosttest::errors(), c.errors);
        EXPECT_EQ(hosttest::infos(), c.infos);
        // Fatal, because the next lines index the first report.
        ASSERT_FALSE(hosttest::statusReports().empty());
        EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
        EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/uvDeltaTransfer/uvDeltaTransfer");
    }

    // Back on the current sets the match is made again.
    MFnStringData sd;
    rigscene::plug(node, "uvSet").setMObject(sd.create(""));
    // Succeeds without displacing the source again, which shows that a failed match does not block
    // later ones.
    expectPoints(result(), moved(rest, MVector(0, 1, 0)));
}

TEST_F(UvDeltaTransferTest, ASourceOfAnotherVertexCountThanItsBindIsRefused)
{
    build();
    const rigscene::Mesh coarse = rigscene::grid(2, 2, 1.0);
    // The input plug takes one connection at a time, so the old source is disconnected before the
    // coarse one is connected. The bind keeps its 25 vertices while the new source has 3 x 3 = 9.
    MDGModifier mod;
    mod.disconnect(rigscene::plug(source.shape, "outMesh"), rigscene::plug(node, "sourceMesh"));
    mod.connect(rigscene::plug(coarse.shape, "outMesh"), rigscene::plug(node, "sourceMesh"));
    ASSERT_TRUE(mod.doIt());
    hosttest::clearRecords();
    expectPoints(result(), rest, 0.0);
    EXPECT_EQ(hosttest::errors(),
              std::vector<std::string>{"uvDeltaTransfer: Source mesh has 9 vertices but its bind mesh has 25"});
}

TEST_F(UvDeltaTransferTest, ATargetOfAnotherVertexCountGetsNewMatchesAndSmoothing)
{
    build(4);
    rigscene::plug(node, "averageIterations").setInt(2);
    const MVector shift(0, 1, 0);
    displaceSource([&](const MPoint&, unsigned) { return shift; });
    // This evaluation makes the matches and smoothing data for 25 vertices; without it there would
    // be nothing outdated for the new input to replace.
    expectPoints(result(), moved(rest, shift));

    // The target's input becomes a 6 x 6 grid: matches and relax matrix follow its 49 vertices.
    MSelectionList l;
    // Adding a deformer keeps the undeformed geometry in a shape with this suffix, and that shape
    // feeds the deformer. Changing the visible shape would not change the deformer's input.
    l.add((target.shapeName + "Orig").c_str());
    MObject orig;
    l.getDependNode(0, orig);
    const rigscene::Mesh finer = rigscene::grid(6, 6, 1.0, 0.0, 3.0);
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh(finer.shape).copy(MFnMesh(finer.shape).object(), data);
    ASSERT_TRUE(hostimpl::setShapeGeometry(orig, std::dynamic_pointer_cast<hostimpl::DataImpl>(data.impl())));
    const MPointArray pts = result();
    // The finer grid covers the same place and UV range, so all its vertices have a match. A
    // uniform shift passes through averaging unchanged, so the two rounds set above do not alter
    // the expected points.
    expectPoints(pts, moved(rigscene::points(finer.shape), shift));
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(UvDeltaTransferTest, FineUvLayoutsStillMatch)
{
    // UV triangles of about 2.5e-4 a side, and target UVs a hair outside the layout's left edge:
    // the relative degeneracy test of the scan still takes them.
    source = rigscene::grid(4, 4, 1.0, 0.0, 0.0, 0.0, 1e-3f);
    bind = rigscene::grid(4, 4, 1.0, 0.0, 0.0, 0.0, 1e-3f);
    MPointArray pts;
    std::vector<float> uvs;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
        {
            pts.append(3.0 + i, 0.0, j);
            // The target's u values are -1e-10, 4e-4 and 8e-4 and its v values 1e-4, 5e-4 and
            // 9e-4, against a layout that ends at 1e-3. Only the first column lies outside, by far
            // less than a triangle's side.
            uvs.push_back(i == 0 ? -1e-10f : 4e-4f * i);
            uvs.push_back(4e-4f * j + 1e-4f);
        }
    std::vector<int> counts(4, 4), connects;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
        {
            const int a = 3 * j + i;
            connects.insert(connects.end(), {a, a + 3, a + 4, a + 1});
        }
    attach(rigscene::makeMesh(pts, counts, connects, uvs));
    // With a threshold of 0 a single unmatched vertex out of nine would already give a warning.
    rigscene::plug(node, "errorThreshold").setFloat(0.0f);
    displaceSource([](const MPoint&, unsigned) { return MVector(0, 1, 0); });
    hosttest::clearRecords();
    expectPoints(result(), moved(rest, MVector(0, 1, 0)));
    EXPECT_TRUE(hosttest::warnings().empty());
}

TEST_F(UvDeltaTransferTest, OneDeviceWhateverTheThreads)
{
    // Each thread writes an element of its own, so no lock is needed, and the joins below come
    // before the first read.
    std::vector<RTCDevice> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = tovrik::uvDeltaTransfer::device(); });
    for (auto& t : threads) t.join();
    // Without this check, eight null results would pass as one common device.
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(std::set<RTCDevice>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(tovrik::uvDeltaTransfer::device(), seen[0]);
}

TEST_F(UvDeltaTransferTest, EveryCacheBuildStartsFromNoMatches)
{
    build(4);
    const MVector shift(0, 1, 0);
    displaceSource([&](const MPoint&, unsigned) { return shift; });
    expectPoints(result(), moved(rest, shift));

    // The bind layout shrinks to [0, 0.5]^2: the target vertices outside it lose their matches
    // and stay, the others still follow the source.
    MFnMesh bindFn(bind.shape);
    MFloatArray u, v;
    bindFn.getUVs(u, v);
    // Halving the UVs leaves the bind points as they are, so the source's deltas stay equal to the
    // shift.
    for (unsigned i = 0; i < u.length(); ++i)
    {
        u[i] *= 0.5f;
        v[i] *= 0.5f;
    }
    bindFn.setUVs(u, v);
    // Writing the same points back gives the node a new bind object, and with it a new match on
    // the changed UVs.
    rigscene::setPoints(bind.shape, rigscene::points(bind.shape));
    const MPointArray pts = result();
    ASSERT_EQ(pts.length(), rest.length());
    for (unsigned i = 0; i < pts.length(); ++i)
    {
        // Columns and rows at 0, 0.25 and 0.5 are inside, which makes 3 x 3 = 9 matched vertices
        // and leaves 16 of 25, or 64%. The small margin keeps rounding from excluding those at
        // 0.5.
        const bool inside = rest[i].x - 3.0 <= 0.5 + 1e-9 && rest[i].z <= 0.5 + 1e-9;
        EXPECT_TRUE(pts[i].isEquivalent(inside ? rest[i] + shift : rest[i], 1e-5)) << i << ": " << pts[i];
    }
    // The records also hold the first evaluation, so a single warning means that one matched all
    // its vertices.
    EXPECT_EQ(hosttest::warnings(), std::vector<std::string>{"uvDeltaTransfer: Failed to match 16 vertices (64%). "
                                                             "This exceeds the error threshold of 10%."});
}

TEST_F(UvDeltaTransferTest, AFailedMeshIteratorIsReportedByTheCacheBuildAndTheEvaluation)
{
    for (const char* call : {"MItMeshPolygon::MItMeshPolygon", "MItMeshVertex::MItMeshVertex"})
    {
        SCOPED_TRACE(call);
        // Replaces the host that the framework, or the previous round, set up, so that neither the
        // scene nor an armed failure carries over to the next call.
        TearDown();
        SetUp();
        build(4);
        displaceSource([](const MPoint&, unsigned) { return MVector(0, 1, 0); });
        // Armed after the scene is complete, so that the failure is met by the deformer's
        // evaluation and not by the setup.
        hosttest::failCall(call);
        hosttest::clearRecords();
        expectPoints(result(), rest, 0.0);
        EXPECT_TRUE(hosttest::errors().empty());
        // One failure gives two reports, the first where the cache is built and the second where
        // the evaluation passes the status on. Neither goes through the error messages checked
        // above.
        ASSERT_EQ(hosttest::statusReports().size(), 2u);
        for (const auto& report : hosttest::statusReports())
        {
            EXPECT_EQ(report.kind, hosttest::ReportKind::PAPIError);
            EXPECT_EQ(report.file, "Nodes/uvDeltaTransfer/uvDeltaTransfer");
        }
    }
}
