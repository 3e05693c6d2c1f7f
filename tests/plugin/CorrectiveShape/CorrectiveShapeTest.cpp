/*
 * Feeds a nine-vertex plane through the deformer and compares the points that come out with points
 * worked out from the input. A test writes base and offset arrays into a layer with setLayer, sets
 * the layer's plugs, and pulls an evaluation with output(). The node's cache, m_perGeometry, is
 * refreshed in that evaluation, so checks on it come after the pull. Vertex 4 is the centre of the
 * plane, 1, 3, 5 and 7 are its edge neighbours and 0, 2, 6 and 8 the corners.
 */
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MPxGeometryFilter.h>

#include <Eigen/Geometry>

#include <cmath>
#include <limits>

#include "CorrectiveShapeFixture.h"
#include "dg/DgAccess.h"
#include "mesh/Primitives.h"

using tovrik::CorrectiveShape;
using namespace cstest;

namespace {

// Incoming points: the plane's points under a 3 x 3 transform plus a translation.
Points transformed(const Points& points, const Eigen::Matrix3f& m, const Eigen::Vector3f& t)
{
    Points result(points.size());
    // Only whole triples are transformed. With 29 floats the loop ends after i = 24, and the last
    // two entries of the result stay at the zero they were created with.
    for (size_t i = 0; i + 2 < points.size(); i += 3)
    {
        const Eigen::Vector3f p = m * Eigen::Vector3f(points[i], points[i + 1], points[i + 2]) + t;
        for (int k = 0; k < 3; ++k) result[i + k] = p[k];
    }
    return result;
}

// The axis may have any length but zero: AngleAxis needs a unit vector, and {1, 1, 0.5} for one
// has length 1.5, so it is normalised here.
Eigen::Matrix3f rotation(const Eigen::Vector3f& axis, float degrees)
{
    return Eigen::AngleAxisf(degrees * float(M_PI) / 180.0f, axis.normalized()).toRotationMatrix();
}

// Coordinates are packed x, y, z, so vertex 4 is read from floats 12 to 14. There is no range
// check; v must be below the vertex count.
Eigen::Vector3f vertex(const Points& p, int v)
{
    return Eigen::Vector3f(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
}

} // namespace

// Starts each test with the deformer in place but no layer on it, so a test's own setLayer calls
// decide what is applied.
class CorrectiveShapeTest : public DeformerTest
{
protected:
    void SetUp() override
    {
        DeformerTest::SetUp();
        addDeformer();
    }
};

TEST_F(CorrectiveShapeTest, WithoutLayersThePointsPassThrough)
{
    EXPECT_EQ(output(), m_input);
    EXPECT_TRUE(hosttest::statusReports().empty());
}

// The centre moves by envelope x intensity x delta: 0.5 x 0.25 x 0.5 gives 0.0625. A NaN envelope
// or intensity has to count as zero instead of spreading into the points. The last two rows pin
// the change threshold between 1e-5, which is ignored, and 2e-5, which is applied.
TEST_F(CorrectiveShapeTest, LayerGates)
{
    struct Case
    {
        const char* what;
        float envelope;
        bool visible;
        float intensity;
        float delta;     // on y of the centre vertex
        float expected;  // the centre's move
    } cases[] = {
        {"whole layer", 1.0f, true, 1.0f, 0.5f, 0.5f},
        {"half envelope", 0.5f, true, 1.0f, 0.5f, 0.25f},
        {"envelope 0", 0.0f, true, 1.0f, 0.5f, 0.0f},
        {"NaN envelope", std::nanf(""), true, 1.0f, 0.5f, 0.0f},
        {"NaN intensity", 1.0f, true, std::nanf(""), 0.5f, 0.0f},
        {"hidden", 1.0f, false, 1.0f, 0.5f, 0.0f},
        {"intensity 0", 1.0f, true, 0.0f, 0.5f, 0.0f},
        {"quarter intensity, half envelope", 0.5f, true, 0.25f, 0.5f, 0.0625f},
        {"delta of 1e-5 is no change", 1.0f, true, 1.0f, 1e-5f, 0.0f},
        {"delta of 2e-5 is a change", 1.0f, true, 1.0f, 2e-5f, 2e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One node and one layer serve the whole table, so each pass writes all of the gates
        // again; otherwise the NaN or the hidden state of an earlier row would leak into the next.
        ASSERT_TRUE(deformerPlug(MPxGeometryFilter::envelope).setFloat(c.envelope));
        ASSERT_TRUE(layerChild(0, CorrectiveShape::aVisibility).setBool(c.visible));
        ASSERT_TRUE(layerChild(0, CorrectiveShape::aIntensity).setFloat(c.intensity));
        setLayer(0, 0, m_input, moved(m_input, 4, 1, c.delta));
        EXPECT_EQ(output(), moved(m_input, 4, 1, c.expected));
    }
    EXPECT_TRUE(hosttest::statusReports().empty());
}

// A layer whose region is empty (offsets equal to base, or a region emptied again) changes no
// point, whatever its smoothing and tangent-space settings.
TEST_F(CorrectiveShapeTest, EmptyRegionChangesNothing)
{
    const struct
    {
        const char* what;
        bool tangentSpace;
        int iterations;
    } cases[] = {
        {"object space, no smoothing", false, 0},
        {"object space, smoothing", false, 3},
        {"tangent space, smoothing", true, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(layerChild(0, CorrectiveShape::aTangentSpace).setBool(c.tangentSpace));
        ASSERT_TRUE(layerChild(0, CorrectiveShape::aIterations).setInt(c.iterations));
        setLayer(0, 0, m_input, m_input);
        EXPECT_EQ(output(), m_input);
        setLayer(0, 0, m_input, moved(m_input, 4, 1, 0.5f));
        // Shows that these settings do deform once there is a delta. Without it, a layer that did
        // nothing at all would pass, and the emptied region below would have had nothing to drop.
        EXPECT_NE(output(), m_input);
        setLayer(0, 0, m_input, m_input);
        EXPECT_EQ(output(), m_input);
    }
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(CorrectiveShapeTest, SameRegionIsRefreshedFromTheArrays)
{
    setLayer(0, 0, m_input, moved(m_input, 4, 1, 0.5f));
    EXPECT_EQ(output(), moved(m_input, 4, 1, 0.5f));
    // Taken by value, since the next evaluation works on the cached array itself and the
    // comparison needs the state from before it.
    const MIntArray built = node()->m_perGeometry.at(0).m_subMeshes.at(0).m_regionVertices;

    // The same vertex changes, by another amount and from another base: no rebuild, new delta.
    setLayer(0, 0, moved(m_input, 4, 1, 0.25f), moved(m_input, 4, 1, 0.5f));
    EXPECT_EQ(output(), moved(m_input, 4, 1, 0.25f));
    const tovrik::SubMesh& region = node()->m_perGeometry.at(0).m_subMeshes.at(0);
    ASSERT_EQ(region.m_regionVertices.length(), built.length());
    // Rows of m_base follow the region, so row 0 is vertex 4 here, while m_globalBase further down
    // is indexed by mesh vertex and has the same value in row 4.
    EXPECT_FLOAT_EQ(region.m_base(0, 1), 0.25f);
    // Only tangent space keeps the whole base, refreshed with the rest.
    EXPECT_EQ(region.m_globalBase.rows(), 0);
    ASSERT_TRUE(layerChild(0, CorrectiveShape::aTangentSpace).setBool(true));
    // Called for its side effect: the evaluation fills m_globalBase, and the reference held in
    // region shows the new rows without being fetched again.
    output();
    ASSERT_EQ(region.m_globalBase.rows(), 9);
    EXPECT_FLOAT_EQ(region.m_globalBase(4, 1), 0.25f);
}

// A comparison such as "difference > limit" is false for NaN and would leave the vertex out of the
// region. The test demands that the vertex is taken in and its NaN reaches the output.
TEST_F(CorrectiveShapeTest, NotANumberDeltaCountsAsAChange)
{
    Points offset = m_input;
    offset[3 * 4] = std::numeric_limits<float>::quiet_NaN();
    setLayer(0, 0, m_input, offset);
    const Points out = output();
    EXPECT_TRUE(std::isnan(out[3 * 4]));
    // NaN is unequal to itself, so comparing the arrays as they are would fail. The one bad float
    // is put back first, and the other 26 must then match the input exactly.
    Points rest = out;
    rest[3 * 4] = m_input[3 * 4];
    EXPECT_EQ(rest, m_input);
}

TEST_F(CorrectiveShapeTest, LayersAddUpInOrderAndSkipGeometriesTheyLack)
{
    setLayer(0, 0, m_input, moved(m_input, 4, 1, 0.5f));
    setLayer(1, 0, m_input, moved(moved(m_input, 4, 1, 0.25f), 0, 0, 1.0f));
    // A layer that only has an element for another geometry index leaves this one alone.
    setLayer(2, 5, m_input, moved(m_input, 4, 1, 7.0f));
    EXPECT_EQ(output(), moved(moved(m_input, 4, 1, 0.75f), 0, 0, 1.0f));
}

TEST_F(CorrectiveShapeTest, TweaksAddToTheOffset)
{
    // Base and offset are equal, so the region can only come from the tweak.
    setLayer(0, 0, m_input, m_input);
    MPlug tweaks = perGeo(0, 0).child(CorrectiveShape::aTweakLocation);
    // The logical index of a tweak is the vertex number, which makes the array sparse: it ends up
    // with elements 4 and 100 and nothing between them.
    MPlug tweak = tweaks.elementByLogicalIndex(4);
    ASSERT_TRUE(tweak.child(1).setFloat(0.3f));
    // A tweak past the vertex count is ignored.
    MPlug far = tweaks.elementByLogicalIndex(100);
    for (unsigned int k = 0; k < 3; ++k) ASSERT_TRUE(far.child(k).setFloat(1.0f));
    EXPECT_EQ(output(), moved(m_input, 4, 1, 0.3f));
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(CorrectiveShapeTest, ArrayLengths)
{
    // 3n + 2 floats: the two trailing values are ignored.
    Points longBase = m_input;
    longBase.push_back(9.0f);
    longBase.push_back(9.0f);
    setLayer(0, 0, longBase, moved(m_input, 4, 1, 0.5f));
    EXPECT_EQ(output(), moved(m_input, 4, 1, 0.5f));
    EXPECT_TRUE(hosttest::statusReports().empty());

    // 3n - 1 floats: the refresh fails at this layer and the layer keeps its previous region,
    // while the later layers keep theirs too.
    setLayer(1, 0, m_input, moved(m_input, 0, 1, 1.0f));
    EXPECT_EQ(output(), moved(moved(m_input, 4, 1, 0.5f), 0, 1, 1.0f));
    // 26 floats hold eight whole vertices and two spare values, one vertex short of the plane. The
    // longer array above, with 29, still covers all nine.
    Points shortBase(m_input.begin(), m_input.end() - 1);
    setLayer(0, 0, shortBase, moved(m_input, 2, 1, 3.0f));
    setLayer(1, 0, m_input, moved(m_input, 8, 1, 3.0f));
    hosttest::clearRecords();
    // Vertices 2 and 8 must not move. Layer 1 received valid new arrays, but the refresh stops at
    // layer 0, so both layers are applied with the regions of the last evaluation that succeeded.
    EXPECT_EQ(output(), moved(moved(m_input, 4, 1, 0.5f), 0, 1, 1.0f));
    ASSERT_FALSE(hosttest::statusReports().empty());
    EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
    EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/CorrectiveShape/PerGeoDeformer");
}

TEST_F(CorrectiveShapeTest, RemovingEveryLayerDiscardsTheRegions)
{
    setLayer(0, 0, m_input, moved(m_input, 4, 1, 0.5f));
    setLayer(3, 0, m_input, moved(m_input, 1, 1, 0.5f));
    EXPECT_EQ(output(), moved(moved(m_input, 4, 1, 0.5f), 1, 1, 0.5f));
    ASSERT_NE(node(), nullptr);
    // The cache holds one entry per existing layer element, not one per index: layers 0 and 3 give
    // two entries, not four.
    EXPECT_EQ(node()->m_perGeometry.at(0).m_subMeshes.size(), 2u);

    MDGModifier modifier;
    ASSERT_TRUE(modifier.removeMultiInstance(layer(0), true));
    ASSERT_TRUE(modifier.removeMultiInstance(layer(3), true));
    ASSERT_TRUE(modifier.doIt());
    // The pull has to come before the check on the cache, because the regions are discarded during
    // the evaluation and not when the elements are removed.
    EXPECT_EQ(output(), m_input);
    EXPECT_TRUE(node()->m_perGeometry.at(0).m_subMeshes.empty());
}

TEST_F(CorrectiveShapeTest, PointCountOtherThanTheCachedOneSkipsTheLayers)
{
    setLayer(0, 0, m_input, moved(m_input, 4, 1, 0.5f));
    EXPECT_EQ(output(), moved(m_input, 4, 1, 0.5f));

    // The input mesh's topology changes after the first evaluation: 16 vertices instead of 9.
    MFnGeometryFilter filterFn(m_deformer);
    // The visible shape is the deformer's output and would be overwritten, so the new topology
    // goes into the shape that feeds the deformer.
    const MObject original = filterFn.inputShapeAtIndex(0);
    ASSERT_FALSE(original.isNull());
    ASSERT_TRUE(hostimpl::setShapeGeometry(original, hostimpl::makePlaneMesh(2, 2, 3, 3)));
    hosttest::clearRecords();
    const Points out = output();
    ASSERT_EQ(out.size(), 48u);
    EXPECT_EQ(out, meshPoints(MFnDependencyNode(original).name()));
    ASSERT_FALSE(hosttest::warnings().empty());
    EXPECT_EQ(hosttest::warnings()[0],
              std::string("tvCorrectiveShape: ") + m_deformerName.asChar() +
                  " geometry 0 has 16 points instead of 9; its layers are skipped.");
}

// Incoming surface moved away from the base surface the layer was sculpted on.
class TangentSpaceTest : public DeformerTest
{
protected:
    // The plane's points are kept as the sculpting base before the mesh is moved, and the mesh is
    // moved before the deformer is added, so that the deformer receives the moved points as its
    // input. Once it is attached, new input goes in through setInputPoints.
    void deformIncoming(const Eigen::Matrix3f& m, const Eigen::Vector3f& t)
    {
        m_base = m_input;
        m_incoming = transformed(m_input, m, t);
        setMeshPoints(m_shape, m_incoming);
        addDeformer();
    }
    Points m_base, m_incoming;
};

// In tangent space the delta turns with the surface: 90 degrees about x takes (0.1, 0.5, 0) to
// (0.1, 0, 0.5). The translation must not show, since moves are measured from the incoming points.
// A collapsed surface gives no frame to turn by, so the delta is used as it is.
TEST_F(TangentSpaceTest, DeltaRidesOnTheIncomingSurface)
{
    struct Case
    {
        const char* what;
        Eigen::Matrix3f m;
        Eigen::Vector3f expected;  // the centre's tangent-space move for a delta of (0.1, 0.5, 0)
    } cases[] = {
        {"90 degrees about x", rotation({1, 0, 0}, 90), rotation({1, 0, 0}, 90) * Eigen::Vector3f(0.1f, 0.5f, 0)},
        {"45 degrees about z", rotation({0, 0, 1}, 45), rotation({0, 0, 1}, 45) * Eigen::Vector3f(0.1f, 0.5f, 0)},
        {"30 degrees about a skew axis", rotation({1, 1, 0.5f}, 30),
         rotation({1, 1, 0.5f}, 30) * Eigen::Vector3f(0.1f, 0.5f, 0)},
        // Every triangle degenerate on the incoming surface: the object-space delta.
        {"collapsed surface", Eigen::Matrix3f::Zero(), Eigen::Vector3f(0.1f, 0.5f, 0)},
    };
    const Eigen::Vector3f t(3, -1, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // deformIncoming adds a deformer on each call, so every case starts from an empty host.
        // The order then matters: plug-in, plane, moved points and deformer, and the layer last.
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        ASSERT_TRUE(hosttest::loadPlugin());
        makePlane("plane");
        deformIncoming(c.m, t);
        setLayer(0, 0, m_base, moved(moved(m_base, 4, 0, 0.1f), 4, 1, 0.5f));

        ASSERT_TRUE(layerChild(0, CorrectiveShape::aTangentSpace).setBool(true));
        Points out = output();
        const Eigen::Vector3f move = vertex(out, 4) - vertex(m_incoming, 4);
        EXPECT_NEAR((move - c.expected).norm(), 0.0f, 1e-5f);
        EXPECT_NEAR(move.norm(), Eigen::Vector3f(0.1f, 0.5f, 0).norm(), 1e-5f);
        for (int v = 0; v < 9; ++v)
            if (v != 4) EXPECT_EQ(vertex(out, v), vertex(m_incoming, v)) << v;

        // The same layer with the switch off must give the plain delta, which shows that the turn
        // above came from the tangent-space setting and not from the stored arrays.
        ASSERT_TRUE(layerChild(0, CorrectiveShape::aTangentSpace).setBool(false));
        out = output();
        EXPECT_NEAR((vertex(out, 4) - vertex(m_incoming, 4) - Eigen::Vector3f(0.1f, 0.5f, 0)).norm(), 0.0f, 1e-6f);
    }
}

TEST_F(TangentSpaceTest, DeltaMushKeepsTheBorderOfTheRegion)
{
    deformIncoming(rotation({0, 1, 1}, 40), Eigen::Vector3f(0, 1, 0));
    // The centre and its edge neighbours; the neighbours border the unchanged corners.
    Points offset = m_base;
    // The centre is raised by 0.6 and its neighbours by 0.2. Equal deltas would leave the
    // smoothing little to change, and the check on the centre below needs a visible difference.
    for (int v : {1, 3, 5, 7}) offset[3 * v + 1] += 0.2f;
    offset[3 * 4 + 1] += 0.6f;
    setLayer(0, 0, m_base, offset);

    const Points objectSpace = output();
    for (int v : {1, 3, 4, 5, 7})
        EXPECT_NEAR((vertex(objectSpace, v) - vertex(m_incoming, v) - (vertex(offset, v) - vertex(m_base, v))).norm(),
                    0.0f, 1e-6f);

    // Negative iterations arrive through a connection (the attribute's minimum stops setAttr).
    ASSERT_TRUE(MGlobal::executeCommand("setAttr plane.translateX -3"));
    MDGModifier modifier;
    ASSERT_TRUE(modifier.connect(MPlug(nodeNamed("plane"), MFnDependencyNode(nodeNamed("plane")).attribute("translateX")),
                                 layerChild(0, CorrectiveShape::aIterations)));
    ASSERT_TRUE(modifier.doIt());
    // Makes sure the negative value really arrives, as the comparison after it would also hold if
    // the count had simply stayed at zero.
    EXPECT_EQ(layerChild(0, CorrectiveShape::aIterations).asInt(), -3);
    EXPECT_EQ(output(), objectSpace);
    // The connection has to go before the count is set below, because a connected plug takes its
    // value from its source.
    ASSERT_TRUE(modifier.undoIt());

    ASSERT_TRUE(layerChild(0, CorrectiveShape::aIterations).setInt(0));
    EXPECT_EQ(output(), objectSpace);

    ASSERT_TRUE(layerChild(0, CorrectiveShape::aIterations).setInt(4));
    const Points mushed = output();
    // Border vertices are held exactly, not just closely: smoothing may change the centre, the one
    // region vertex whose neighbours all belong to the region.
    for (int v : {1, 3, 5, 7}) EXPECT_EQ(vertex(mushed, v), vertex(objectSpace, v)) << v;
    EXPECT_GT((vertex(mushed, 4) - vertex(objectSpace, 4)).norm(), 1e-4f);
    for (int v : {0, 2, 6, 8}) EXPECT_EQ(vertex(mushed, v), vertex(m_incoming, v)) << v;
}

// An animation: the layer stays, the incoming points move every frame. Each frame's result
// depends on that frame alone, and the evaluation works in the same buffers every frame.
TEST_F(TangentSpaceTest, AnAnimationReusesTheEvaluationBuffers)
{
    deformIncoming(rotation({0, 1, 1}, 40), Eigen::Vector3f(0, 1, 0));
    Points offset = m_base;
    for (int v : {1, 3, 4, 5, 7}) offset[3 * v + 1] += v == 4 ? 0.6f : 0.2f;
    setLayer(0, 0, m_base, offset);
    ASSERT_TRUE(layerChild(0, CorrectiveShape::aTangentSpace).setBool(true));
    ASSERT_TRUE(layerChild(0, CorrectiveShape::aIterations).setInt(2));

    // This first evaluation sizes the buffers, so their addresses are recorded after it. Tangent
    // space and smoothing are both on to bring their buffers into use.
    const Points frameA = output();
    const tovrik::PerGeoDeformer& cache = node()->m_perGeometry.at(0);
    const tovrik::SubMesh& region = cache.m_subMeshes.at(0);
    const std::vector<const void*> buffers = {
        cache.m_points.data(), cache.m_base.data(),         cache.m_offset.data(),     cache.m_delta.data(),
        &cache.m_positions[0], region.m_current.data(),     region.m_globalCurrent.data(),
        region.m_globalBase.data(), region.m_delta.data(), region.m_offset.data()};

    const Points incomingA = m_incoming;
    const Points incomingB = transformed(m_input, rotation({1, 0, 0}, 25), Eigen::Vector3f(0, 0, 1));
    setInputPoints(0, incomingB);
    const Points frameB = output();
    // If both frames gave equal points, the repeats below could not tell a stale result from a
    // fresh one.
    EXPECT_NE(frameB, frameA);
    setInputPoints(0, incomingA);
    EXPECT_EQ(output(), frameA);
    setInputPoints(0, incomingB);
    EXPECT_EQ(output(), frameB);

    const std::vector<const void*> after = {
        cache.m_points.data(), cache.m_base.data(),         cache.m_offset.data(),     cache.m_delta.data(),
        &cache.m_positions[0], region.m_current.data(),     region.m_globalCurrent.data(),
        region.m_globalBase.data(), region.m_delta.data(), region.m_offset.data()};
    // Equal addresses mean that no buffer was reallocated in the four later evaluations, and also
    // that the cache entry and its region stayed where they were.
    EXPECT_EQ(after, buffers);
}

// Built on DeformerTest because the failure has to be armed before a deformer exists;
// CorrectiveShapeTest would already have added one.
TEST_F(DeformerTest, FailedFirstInitialisationIsTriedAgain)
{
    // The ring query fails at the first evaluation only: the deformer fails before it touches
    // the points and keeps no cache for the geometry.
    hosttest::failCall("MItMeshVertex::getConnectedVertices", "", 1);
    addDeformer();
    setLayer(0, 0, m_input, moved(m_input, 4, 1, 0.5f));
    hosttest::clearRecords();
    EXPECT_EQ(output(), m_input);
    // The failure is reported twice, innermost first: by the per-geometry code where the call
    // failed, then by the node that passes it on.
    ASSERT_EQ(hosttest::statusReports().size(), 2u);
    EXPECT_EQ(hosttest::statusReports()[0].file, "Nodes/CorrectiveShape/PerGeoDeformer");
    EXPECT_EQ(hosttest::statusReports()[1].file, "Nodes/CorrectiveShape/CorrectiveShape");
    ASSERT_NE(node(), nullptr);
    // A half-built entry left here would be taken for an initialised one at the next evaluation,
    // and the layer would never be applied properly.
    EXPECT_TRUE(node()->m_perGeometry.empty());

    // The next evaluation initialises the cache and applies the layer.
    ASSERT_TRUE(layerChild(0, CorrectiveShape::aIntensity).setFloat(1.0f));
    // The intensity was 1 by default, so writing 1 changes no value; it only makes the node
    // evaluate again.
    EXPECT_EQ(output(), moved(m_input, 4, 1, 0.5f));
    EXPECT_EQ(node()->m_perGeometry.size(), 1u);
}
