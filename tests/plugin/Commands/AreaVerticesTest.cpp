// tvGetAreaVertices and its farthest-point sampling.
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPxGeometryFilter.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../CorrectiveShape/CorrectiveShapeFixture.h"
#include "AreaSamplingReference.h"
#include "CommandChecks.h"
#include "Commands/GetAreaVertices/ComputeAreaVertices.h"

using tovrik::ComputeAreaVertices;
using tovrik::CorrectiveShape;
using namespace cstest;

namespace {

// Checks the sampling class on hand-built ring lists first, then the command on polygon planes
// under a deformer in the test host. The direct tests hold ComputeAreaVertices to fixed lists and
// to arearef::sample, order included. The command tests share a fixture: sculpt writes the layers,
// run makes the call, and the recorded errors, infos and reports are compared afterwards. Those
// records pile up until cleared, so a test clears them after building its scene and before the
// call it judges.
std::vector<int> toVector(const MIntArray& a)
{
    std::vector<int> v;
    for (unsigned int i = 0; i < a.length(); ++i) v.push_back(a[i]);
    return v;
}

MIntArray toArray(std::initializer_list<int> values)
{
    MIntArray a;
    for (int v : values) a.append(v);
    return a;
}

// Ring lists of numVertices vertices joined by the given edges.
std::vector<MIntArray> ringsOf(int numVertices, std::initializer_list<std::pair<int, int>> edges)
{
    // Each edge goes into the rings of both its ends, so a ring lists its neighbours in edge
    // order: {0, 1}, {1, 2} gives {1}, {0, 2}, {1}. The ends index the list directly and must lie
    // in 0 .. numVertices - 1.
    std::vector<MIntArray> rings(static_cast<size_t>(numVertices));
    for (const auto& e : edges)
    {
        rings[static_cast<size_t>(e.first)].append(e.second);
        rings[static_cast<size_t>(e.second)].append(e.first);
    }
    return rings;
}

std::vector<int> existing(MPlug plug)
{
    // Logical indices, not a count: an array with one element at 2 gives {2}, which is how the
    // tests below see whether a read has added an element.
    MIntArray indices;
    plug.getExistingArrayAttributeIndices(indices);
    return toVector(indices);
}

} // namespace

TEST(ComputeAreaVerticesTest, FarthestPointSampling)
{
    // The chain 10-11-12-13-14, tied to vertices outside the area (9, 15, 20) that must not count.
    const auto chain = ringsOf(21, {{9, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {12, 20}});
    // Two chains 0-1-2 and 5-6-7 with nothing between them.
    const auto islands = ringsOf(8, {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {5, 6}, {6, 7}});
    struct Case
    {
        const char* name;
        const std::vector<MIntArray>& rings;
        // The values stay alive as long as cases only because Case is an aggregate filled in
        // place; with a constructor taking the list they would be gone after it returns.
        std::initializer_list<int> area;
        int count;
        // On the chain the distances from 10 are 0 1 2 3 4, so 14 is next; the nearest distances
        // become 0 1 2 1 0, so 12 follows, then 11 before 13 on a tie at 1. On the islands vertex
        // 3 is outside the area, so 5, 6 and 7 are infinitely far from 0 and the first of them, 5,
        // is taken; 2 and 7 then tie at distance 2.
        std::vector<int> expected;
    } cases[] = {
        {"chain, three samples: both ends, then the middle", chain, {10, 11, 12, 13, 14}, 3, {10, 14, 12}},
        {"one sample is the lowest vertex", chain, {10, 11, 12, 13, 14}, 1, {10}},
        {"zero counts as one", chain, {10, 11, 12, 13, 14}, 0, {10}},
        {"a negative count as one", chain, {10, 11, 12, 13, 14}, -4, {10}},
        {"more than the area: every vertex once, ties to the lowest", chain, {10, 11, 12, 13, 14}, 50,
         {10, 14, 12, 11, 13}},
        {"an unreachable vertex comes before every reachable one", islands, {0, 1, 2, 5, 6, 7}, 2, {0, 5}},
        {"then the far ends of both islands", islands, {0, 1, 2, 5, 6, 7}, 4, {0, 5, 2, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ComputeAreaVertices sampler;
        // The stale 99 must be gone from the result, so compute has to replace the array's
        // contents, not append to them.
        MIntArray samples = toArray({99});
        ASSERT_TRUE(sampler.compute(toArray(c.area), c.rings, c.count, samples));
        EXPECT_EQ(toVector(samples), c.expected);
        // The size of the whole area, whatever the count: 5 for the chain even when one sample is
        // asked for.
        EXPECT_EQ(sampler.m_subsetSize, c.area.size());
    }
}

// The sampling picks exactly what the plain algorithm picks: on grids full of ties, on areas in
// several pieces, and on an area listed out of order with a vertex twice.
TEST(ComputeAreaVerticesTest, MatchesThePlainSampling)
{
    // The seed is fixed, but the standard leaves the algorithm of bernoulli_distribution open, so
    // the holes may differ between libraries. That does no harm, since both samplers get the same
    // list.
    std::mt19937 random(7);
    std::bernoulli_distribution keep(0.6);
    const auto square = arearef::gridRings(12, 12);
    const auto wide = arearef::gridRings(40, 25);
    std::vector<int> all, holes, pieces;
    for (int v = 0; v < 144; ++v) all.push_back(v);
    for (int v = 0; v < 1000; ++v)
        if (keep(random)) holes.push_back(v);
    // Columns 0 .. 11 and 31 .. 39 of every row, and the whole of row 20. Vertex 20 in row 0 is
    // left out while 820 in row 20 is kept, so a path from one band to the other has to run
    // through that row.
    for (int v = 0; v < 1000; ++v)
        if (v % 40 < 12 || v % 40 > 30 || v / 40 == 20) pieces.push_back(v);  // two bands joined by a row
    struct Case
    {
        const char* name;
        const std::vector<MIntArray>& rings;
        // In the last area vertex 4 stands at positions 2 and 9. The reference maps it to 9, so
        // position 2 has no neighbours, stays infinitely far away and is picked second; a count of
        // 14 or more returns vertex 4 twice.
        std::vector<int> area;
    } cases[] = {
        {"a square grid", square, all},
        {"random holes", wide, holes},
        {"two bands and a bridge", wide, pieces},
        {"out of order, one vertex twice", square, {50, 3, 4, 5, 17, 16, 29, 28, 27, 4, 40, 41, 52, 51}},
    };
    // The counts cover both sides of one sample and of the whole area; 100000 is above the size of
    // every area here, which have at most 1000 vertices.
    for (const Case& c : cases)
        for (int count : {0, 1, 2, 3, 17, static_cast<int>(c.area.size()) - 1, static_cast<int>(c.area.size()),
                          100000})
        {
            SCOPED_TRACE(std::string(c.name) + ", count " + std::to_string(count));
            MIntArray area, samples;
            for (int v : c.area) area.append(v);
            ComputeAreaVertices sampler;
            ASSERT_TRUE(sampler.compute(area, c.rings, count, samples));
            // Compared as ordered lists, so a tie broken differently fails even if the same
            // vertices come back.
            EXPECT_EQ(toVector(samples), arearef::sample(c.area, c.rings, count));
        }
}

TEST(ComputeAreaVerticesTest, RefusesSmallAreasAndVerticesOutsideTheRings)
{
    const auto rings = ringsOf(4, {{0, 1}, {1, 2}, {2, 3}});
    // A copy, so the stray neighbour does not reach the cases that use rings. Vertex 1 is in that
    // case's area, so its ring has to be read.
    auto withStray = rings;
    withStray[1].append(7);  // a neighbour the ring list does not hold
    struct Case
    {
        const char* name;
        const std::vector<MIntArray>& rings;
        std::initializer_list<int> area;
    } cases[] = {
        {"two vertices", rings, {1, 2}},
        {"no vertex", rings, {}},
        {"an area vertex past the ring list", rings, {1, 2, 4}},
        {"a negative area vertex", rings, {-1, 1, 2}},
        {"a neighbour past the ring list", withStray, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ComputeAreaVertices sampler;
        MIntArray samples = toArray({99});
        EXPECT_FALSE(sampler.compute(toArray(c.area), c.rings, 3, samples));
        // A refusal must empty the output, not just leave it alone: the 99 put in above may not
        // survive.
        EXPECT_EQ(samples.length(), 0u);
    }
}

// A 5 x 5 vertex plane (vertex row r holds 5r .. 5r + 4, so 10 .. 14 is a chain along the middle
// row) under a tvCorrectiveShape.
class AreaVerticesCommandTest : public hosttest::HostTest
{
public:
    // Also called directly by RefusedCalls for each of its cases, so it has to build the whole
    // scene from an empty host and set every member anew.
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n plane"));
        m_points = meshPoints("planeShape");
        // 25 vertices with three floats each.
        ASSERT_EQ(m_points.size(), 75u);
        MStringArray result;
        ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane", result));
        m_deformerName = result[0].asChar();
        m_deformer = nodeNamed(result[0]);
        hosttest::clearRecords();
    }

    MPlug layer(unsigned int l) const { return MPlug(m_deformer, CorrectiveShape::aLayer).elementByLogicalIndex(l); }
    MPlug perGeo(unsigned int l, unsigned int g) const
    {
        return layer(l).child(CorrectiveShape::aPerGeometry).elementByLogicalIndex(g);
    }

    // A layer on geometry g whose offset moves the given vertices up by `by`.
    void sculpt(unsigned int l, std::initializer_list<int> vertices, float by = 0.5f, bool selected = true,
                unsigned int g = 0)
    {
        // Base and offset differ only at the listed vertices, along y. An empty list therefore
        // gives a layer that has data but changes nothing.
        Points offset = m_points;
        for (int v : vertices) offset = moved(offset, v, 1, by);
        setFloats(perGeo(l, g).child(CorrectiveShape::aBasePoints), m_points);
        setFloats(perGeo(l, g).child(CorrectiveShape::aOffsetPoints), offset);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(layer(l).child(CorrectiveShape::aSelected).setBool(selected));
    }

    MStatus run(const std::string& flags, std::vector<int>& result)
    {
        MIntArray values;
        const MStatus status = MGlobal::executeCommand(("tvGetAreaVertices " + flags).c_str(), values);
        // Replaced on failure too, so a test never compares the list of an earlier call.
        result = toVector(values);
        return status;
    }
    MStatus run(const std::string& flags)
    {
        std::vector<int> ignored;
        return run(flags, ignored);
    }
    // Reads the name at the time of the call, so a test that changes m_deformerName gets flags for
    // the new node.
    std::string d() const { return "-d " + m_deformerName; }

    Points m_points;
    std::string m_deformerName;
    MObject m_deformer;
};

TEST_F(AreaVerticesCommandTest, SamplesTheChangedVerticesOfTheSelectedLayers)
{
    // The middle row has the same indices and links as the chain in the sampling test, so the same
    // samples are expected.
    sculpt(0, {10, 11, 12, 13, 14});
    std::vector<int> result;
    ASSERT_TRUE(run(d() + " -nv 3", result));
    EXPECT_EQ(result, (std::vector<int>{10, 14, 12}));
    EXPECT_TRUE(hosttest::infos().empty());

    struct Case
    {
        const char* flags;
        std::vector<int> expected;
    } counts[] = {{" -nv 1", {10}}, {" -numVertices 0", {10}}, {" -nv -3", {10}}, {" -nv 9", {10, 14, 12, 11, 13}}};
    for (const Case& c : counts)
    {
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(run(d() + c.flags, result));
        EXPECT_EQ(result, c.expected);
    }

    // Without -nv at most 16 come back, after an info line.
    hosttest::clearRecords();
    // These 20 vertices and the five of layer 0 make up the whole plane of 25, so the area is
    // larger than the default and the limit of 16 shows.
    sculpt(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    ASSERT_TRUE(run("-deformer " + m_deformerName, result));
    EXPECT_EQ(hosttest::infos(), std::vector<std::string>{"Using default number of vertices: 16"});
    EXPECT_EQ(result.size(), 16u);
    EXPECT_EQ(result[0], 0);
    // A set drops duplicates, so a size of 16 means no vertex came back twice.
    EXPECT_EQ(std::set<int>(result.begin(), result.end()).size(), 16u);
}

TEST_F(AreaVerticesCommandTest, AreaIsTheUnionOfTheSelectedLayersAboveTheThreshold)
{
    // Unselected layers do not count; exactly 1e-4 does not count, 1.5e-4 does.
    sculpt(0, {0, 1, 2}, 1.5e-4f);
    sculpt(1, {3, 4}, 1e-4f);
    sculpt(2, {20, 21, 22});
    sculpt(3, {12}, 0.5f, false);
    std::vector<int> result;
    // More than the area can hold, so every vertex of it is returned and the set below is the area
    // itself.
    ASSERT_TRUE(run(d() + " -nv 100", result));
    EXPECT_EQ(std::set<int>(result.begin(), result.end()), (std::set<int>{0, 1, 2, 20, 21, 22}));
    // The two islands: the second sample is in the one without the first.
    ASSERT_TRUE(run(d() + " -nv 2", result));
    // 0 .. 2 lie in row 0 and 20 .. 22 in row 4, with no area vertex between, so 20 is the first
    // vertex that cannot be reached from 0.
    EXPECT_EQ(result, (std::vector<int>{0, 20}));
}

TEST_F(AreaVerticesCommandTest, RefusedCalls)
{
    struct Case
    {
        const char* name;
        std::function<void(AreaVerticesCommandTest&)> scene;
        std::string flags;
        std::vector<std::string> errors;
        std::vector<std::string> reportFiles;  // pAPIerror reports, in order
    };
    const std::string area = "Commands/GetAreaVertices/GetAreaVertices";
    // The flags are built once, from the deformer name of the first SetUp, so the repeated SetUp
    // calls must give the deformer that same name.
    const Case cases[] = {
        {"no -d", [](AreaVerticesCommandTest& t) { t.sculpt(0, {1, 2, 3}); }, "-nv 3",
         {"Please provide the deformer name with -d flag."}, {}},
        {"no layer selected", [](AreaVerticesCommandTest& t) { t.sculpt(0, {1, 2, 3}, 0.5f, false); }, d(),
         {"No vertices selected for area computation."}, {}},
        {"a fresh layer changes nothing", [](AreaVerticesCommandTest& t) { t.sculpt(0, {}); }, d(),
         {"No vertices selected for area computation."}, {}},
        {"a selected layer without per-geometry data",
         [](AreaVerticesCommandTest& t) { ASSERT_TRUE(t.layer(0).child(CorrectiveShape::aSelected).setBool(true)); },
         d(), {"No per geometry data found for the selected layer."}, {}},
        {"base and offset of different lengths",
         [](AreaVerticesCommandTest& t) {
             t.sculpt(0, {1, 2, 3});
             // Three points of offset against 25 of base.
             setFloats(t.perGeo(0, 0).child(CorrectiveShape::aOffsetPoints), Points(9, 1.0f));
         },
         d(), {}, {}},
        {"an area of two vertices", [](AreaVerticesCommandTest& t) { t.sculpt(0, {6, 7}); }, d(), {}, {area}},
        {"a node that is not a corrective shape", [](AreaVerticesCommandTest& t) { t.sculpt(0, {1, 2, 3}); },
         "-d planeShape", {}, {area}},
        {"a name that matches nothing", [](AreaVerticesCommandTest& t) { t.sculpt(0, {1, 2, 3}); }, "-d nothing",
         {}, {area, area}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the reset, names such as plane would already be taken and a layer of the
        // previous case could still supply an area.
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        SetUp();
        c.scene(*this);
        // Drops whatever the scene function recorded, so the comparisons see this one call only.
        hosttest::clearRecords();
        EXPECT_FALSE(run(c.flags));
        EXPECT_EQ(hosttest::errors(), c.errors);
        EXPECT_EQ(cmdtest::reportFiles(), c.reportFiles);
    }
}

TEST_F(AreaVerticesCommandTest, TweaksAloneMakeNoArea)
{
    sculpt(0, {});
    MPlug tweak = perGeo(0, 0).child(CorrectiveShape::aTweakLocation).elementByLogicalIndex(12);
    ASSERT_TRUE(tweak.child(1).setFloat(2.0f));
    // Shows that the tweak really is stored, so the refusal below is not due to a value that was
    // never set.
    ASSERT_EQ(tweak.child(1).asFloat(), 2.0f);
    EXPECT_FALSE(run(d()));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"No vertices selected for area computation."});
}

// A deformer whose only geometry sits at index 2 is read there; reading adds no element at 0.
TEST_F(AreaVerticesCommandTest, WorksFromTheExistingGeometryIndexAndAddsNoElement)
{
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n sparse"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n sparseOrig"));
    ASSERT_TRUE(MGlobal::executeCommand("setAttr sparseOrigShape.intermediateObject 1"));
    MString created;
    ASSERT_TRUE(MGlobal::executeCommand("createNode tvCorrectiveShape -n sparseLayers", created));
    // From here layer, perGeo, sculpt and d work on the new node instead of the one SetUp made.
    m_deformer = nodeNamed("sparseLayers");
    m_deformerName = "sparseLayers";
    MFnDependencyNode deformerFn(m_deformer);
    MDGModifier wiring;
    // Input and output use the same logical index, because a geometry filter computes output 2
    // from input 2.
    ASSERT_TRUE(wiring.connect(MFnDependencyNode(nodeNamed("sparseOrigShape")).findPlug("outMesh", true),
                               MPlug(m_deformer, MPxGeometryFilter::input)
                                   .elementByLogicalIndex(2)
                                   .child(MPxGeometryFilter::inputGeom)));
    ASSERT_TRUE(wiring.connect(MPlug(m_deformer, MPxGeometryFilter::outputGeom).elementByLogicalIndex(2),
                               MFnDependencyNode(nodeNamed("sparseShape")).findPlug("inMesh", true)));
    // The connections are only queued until this call.
    ASSERT_TRUE(wiring.doIt());
    // The offsets start from m_points, the points of the fixture's plane; they fit because this
    // plane is made with the same size and divisions.
    sculpt(0, {10, 11, 12, 13, 14}, 0.5f, true, 2);

    std::vector<int> result;
    ASSERT_TRUE(run(d() + " -nv 3", result));
    EXPECT_EQ(result, (std::vector<int>{10, 14, 12}));
    EXPECT_EQ(existing(MPlug(m_deformer, MPxGeometryFilter::outputGeom)), std::vector<int>{2});
    EXPECT_EQ(existing(layer(0).child(CorrectiveShape::aPerGeometry)), std::vector<int>{2});

    // A layer with data only for another geometry has none for this one.
    sculpt(1, {1, 2, 3}, 0.5f, true, 0);
    hosttest::clearRecords();
    // Layer 0 still has data for geometry 2, yet one selected layer without it fails the whole
    // call.
    EXPECT_FALSE(run(d()));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"No per geometry data found for the selected layer."});
    EXPECT_EQ(existing(MPlug(m_deformer, MPxGeometryFilter::outputGeom)), std::vector<int>{2});
}

// The first geometry is the first output that still drives a mesh: an output element whose
// mesh was deleted is passed over, and with no output at all there is no area.
TEST_F(AreaVerticesCommandTest, ReadsTheFirstConnectedOutput)
{
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n second"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n secondOrig"));
    ASSERT_TRUE(MGlobal::executeCommand("setAttr secondOrigShape.intermediateObject 1"));
    MDGModifier wiring;
    ASSERT_TRUE(wiring.connect(MFnDependencyNode(nodeNamed("secondOrigShape")).findPlug("outMesh", true),
                               MPlug(m_deformer, MPxGeometryFilter::input)
                                   .elementByLogicalIndex(3)
                                   .child(MPxGeometryFilter::inputGeom)));
    ASSERT_TRUE(wiring.connect(MPlug(m_deformer, MPxGeometryFilter::outputGeom).elementByLogicalIndex(3),
                               MFnDependencyNode(nodeNamed("secondShape")).findPlug("inMesh", true)));
    ASSERT_TRUE(wiring.doIt());
    ASSERT_TRUE(MGlobal::executeCommand("delete plane"));
    // Element 0 outlives its mesh, so the existing indices alone cannot tell which geometry to
    // read.
    ASSERT_EQ(existing(MPlug(m_deformer, MPxGeometryFilter::outputGeom)), (std::vector<int>{0, 3}));
    // Only geometry 3 gets data; choosing the dead element 0 would find none.
    sculpt(0, {10, 11, 12, 13, 14}, 0.5f, true, 3);
    hosttest::clearRecords();

    std::vector<int> result;
    ASSERT_TRUE(run(d() + " -nv 3", result));
    EXPECT_EQ(result, (std::vector<int>{10, 14, 12}));
    EXPECT_TRUE(hosttest::errors().empty());

    ASSERT_TRUE(MGlobal::executeCommand("delete second"));
    hosttest::clearRecords();
    EXPECT_FALSE(run(d() + " -nv 3"));
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"No vertices selected for area computation."});
    // Having no output left is an ordinary refusal: an error message, but no pAPIerror report.
    EXPECT_TRUE(cmdtest::reportFiles().empty());
}
