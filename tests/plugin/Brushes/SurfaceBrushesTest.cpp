/*
 * Checks the brushes that need no reference points, along with the falloff, the weights and the
 * stamp transform they build on. A brush gets its mesh from initStroke; stroke then finds the
 * vertices in the stamp's sphere, and applyStrokeDeltas adds the resulting deltas to the active
 * points. Smooth writes points directly, mask writes vertex colours and freeze weights, and erase
 * fills its own m_mask, so for these the apply step adds no motion. Most expected values are
 * worked out by hand from falloff, intensity and freeze weight on a flat grid, then compared with
 * the mesh before and after a stamp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "BrushFixtures.h"
#include "Context/Tools/SculptTool/Brushes/ClayBrush.h"
#include "Context/Tools/SculptTool/Brushes/CreaseBrush.h"
#include "Context/Tools/SculptTool/Brushes/EraseBrush.h"
#include "Context/Tools/SculptTool/Brushes/InflateBrush.h"
#include "Context/Tools/SculptTool/Brushes/MaskBrush.h"
#include "Context/Tools/SculptTool/Brushes/MoveBrush.h"
#include "Context/Tools/SculptTool/Brushes/SmoothBrush.h"
#include "HostTesting.h"

using namespace tovrik;
using brushfix::point;
using brushfix::stamp;
using brushfix::vid;

namespace {

using SurfaceBrushes = brushfix::BrushTest;

// The tolerance holds for each axis on its own, not for the distance between the points.
void expectNear(const Eigen::Vector3f& a, const Eigen::Vector3f& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// Runs one stamp through the brush as the sculpt tool does: stroke, then apply.
void stampOnce(Brush& brush, const SculptData& data)
{
    // The caller must have run initStroke first. Stroke only fills m_indices and m_deltas for
    // brushes that work by deltas, so their points move in the second call.
    brush.stroke(data);
    brush.applyStrokeDeltas();
}

} // namespace

TEST_F(SurfaceBrushes, FalloffIsOneAtTheCentreAndZeroFromTheRimOn)
{
    // The values up to the rim fit 3d^4 - 4d^3 + 1; at d = 0.5 that is 0.1875 - 0.5 + 1 = 0.6875.
    // At 1.5 the same formula would climb to 2.6875, so distances past the rim have to be cut off
    // at zero.
    const struct { float d, f; } cases[] = {{0.0f, 1.0f}, {0.5f, 0.6875f}, {0.75f, 0.26171875f},
                                            {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Brush::calculateFalloff(c.d), c.f) << "d = " << c.d;
}

TEST_F(SurfaceBrushes, WeightsFollowTheFalloffWithTheOneVertexAndZeroRadiusRules)
{
    auto mesh = brushfix::grid(4);
    const Eigen::Vector3f c(2.0f, 2.0f, 0.0f);
    // One vertex well outside the radius still gets the full weight when asked to.
    EXPECT_EQ(Brush::getWeights({vid(4, 0, 0)}, mesh.get(), c, 0.5f, true), std::vector<float>({1.0f}));
    // The same vertex without the flag: it lies 2.83 from the centre against a radius of 0.5, so
    // the falloff gives nothing.
    EXPECT_EQ(Brush::getWeights({vid(4, 0, 0)}, mesh.get(), c, 0.5f, false), std::vector<float>({0.0f}));
    // With radius 0 the vertex at the centre would mean 0 / 0, so the rule must give plain zeros
    // instead of NaN.
    EXPECT_EQ(Brush::getWeights({vid(4, 2, 2), vid(4, 3, 2)}, mesh.get(), c, 0.0f, false),
              std::vector<float>({0.0f, 0.0f}));
    // The flag is on, but with three vertices it has no effect. They lie at 0, 1 and 2 from the
    // centre, which is d = 0, 0.5 and 1.
    const std::vector<float> w = Brush::getWeights({vid(4, 2, 2), vid(4, 3, 2), vid(4, 4, 2)}, mesh.get(), c, 2.0f, true);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_FLOAT_EQ(w[1], 0.6875f);
    EXPECT_FLOAT_EQ(w[2], 0.0f);
}

TEST_F(SurfaceBrushes, TransformCarriesPointsAndVectorsAndPrependsTheFrame)
{
    SculptData d;
    EXPECT_EQ(d.rayDirection, Eigen::Vector3f(0, 0, 1));
    EXPECT_TRUE(d.brushFrame.isIdentity());
    EXPECT_EQ(d.radius, 0.0f);
    EXPECT_EQ(d.meshIndex, 0);

    d.center = Eigen::Vector3f(1, 2, 3);
    d.rayOrigin = Eigen::Vector3f(0, 0, 5);
    d.normal = Eigen::Vector3f(0, 0, 1);
    d.rayDirection = Eigen::Vector3f(1, 0, 0);
    d.radius = 0.5f;
    d.intensity = 0.3f;
    d.invert = true;
    d.meshIndex = 2;
    d.brushFrame(0, 3) = 7.0f;
    // Doubles sizes and shifts by 10 in x, so points, vectors and the frame each show a different
    // result. The centre, for instance, becomes 2 * (1, 2, 3) + (10, 0, 0).
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m.diagonal() << 2.0f, 2.0f, 2.0f, 1.0f;
    m.col(3).head<3>() = Eigen::Vector3f(10, 0, 0);

    const SculptData t = transformSculptData(d, m);
    expectNear(t.center, Eigen::Vector3f(12, 4, 6));
    expectNear(t.rayOrigin, Eigen::Vector3f(10, 0, 10));
    expectNear(t.normal, Eigen::Vector3f(0, 0, 2)); // carried, not renormalised, not translated
    expectNear(t.rayDirection, Eigen::Vector3f(2, 0, 0));
    // The order of the product matters: m on the left turns the frame's offset of 7 into 2 * 7 +
    // 10 = 24, while the other order would give 17.
    EXPECT_TRUE(t.brushFrame.isApprox(m * d.brushFrame));
    EXPECT_EQ(t.radius, 0.5f); // the caller sets the per-mesh radius
    EXPECT_EQ(t.intensity, 0.3f);
    EXPECT_TRUE(t.invert);
    EXPECT_EQ(t.meshIndex, 2);
}

TEST_F(SurfaceBrushes, DeltasAreAddedOnlyWhenTheyMatchTheIndices)
{
    auto mesh = brushfix::grid(2);
    InflateBrush brush;
    brush.applyStrokeDeltas(); // no mesh yet
    brush.initStroke(mesh.get(), SculptData());
    const std::vector<float> before = mesh->activePoints();

    // Two indices with one delta. Nothing may be written, not even the pair that would fit.
    brush.m_indices = {0, 4};
    brush.m_deltas = {Eigen::Vector3f(1, 0, 0)};
    brush.applyStrokeDeltas();
    EXPECT_EQ(mesh->activePoints(), before);

    // The lists match now. Index 4 is the middle vertex of the 3 x 3 points, which starts at (1,
    // 1, 0).
    brush.m_deltas.push_back(Eigen::Vector3f(0, 0, 2));
    brush.applyStrokeDeltas();
    expectNear(point(*mesh, 0), Eigen::Vector3f(1, 0, 0));
    expectNear(point(*mesh, 4), Eigen::Vector3f(1, 1, 2));

    // The active array is the one written.
    mesh->m_usePointsB = true;
    // Element 14 is the z of vertex 4. The first apply wrote only m_pointsA, so m_pointsB goes
    // from 0 to 2 here, and m_pointsA must stay at 2 and not reach 4.
    brush.applyStrokeDeltas();
    EXPECT_FLOAT_EQ(mesh->m_pointsB[14], 2.0f);
    EXPECT_FLOAT_EQ(mesh->m_pointsA[14], 2.0f);
}

TEST_F(SurfaceBrushes, ClayRaisesAFlatPatchToAPlaneATenthOfTheRadiusAbove)
{
    for (const bool invert : {false, true})
    {
        auto mesh = brushfix::grid(6);
        const std::int32_t half = vid(6, 4, 3);
        // One vertex is held by half, to show that the freeze weight scales the motion.
        mesh->m_freezeWeights[static_cast<size_t>(half)] = 0.5f;
        const std::vector<float> before = mesh->activePoints();
        const Eigen::Vector3f c(3, 3, 0);
        const float r = 2.5f, intensity = 0.5f;

        ClayBrush brush;
        brush.initStroke(mesh.get(), stamp(c, r, intensity, invert));
        stampOnce(brush, stamp(c, r, intensity, invert));

        const auto moved = brushfix::moved(before, mesh->activePoints());
        // Walks the whole mesh, not just the stamp: outside the radius the falloff is 0, so the
        // same formula demands no motion there.
        for (std::int32_t v = 0; v < 49; ++v)
        {
            const Eigen::Vector3f start(before[3 * v], before[3 * v + 1], before[3 * v + 2]);
            const float d = (start - c).norm() / r;
            const float w = v == half ? 0.5f : 1.0f;
            // On a flat patch the plane lies 0.1 * 2.5 = 0.25 above or below. The centre moves
            // half of that, 0.125, for intensity 0.5. The half-held vertex has d = 0.4 and falloff
            // 0.8208, so it moves 0.25 * 0.8208 * 0.5 * 0.5, about 0.051.
            const float expected = (invert ? -1.0f : 1.0f) * 0.1f * r * Brush::calculateFalloff(d) * intensity * w;
            expectNear(moved[v], Eigen::Vector3f(0, 0, expected));
        }
    }
}

TEST_F(SurfaceBrushes, ClayLeavesVerticesBeyondItsPlaneAlone)
{
    auto mesh = brushfix::grid(6);
    const std::int32_t peak = vid(6, 3, 3);
    // The peak lifts the weighted mean height, but the plane still ends up below it. Pulling it to
    // the plane would lower it, which a raising stamp must not do.
    brushfix::setPoint(*mesh, peak, Eigen::Vector3f(3, 3, 1));
    mesh->rebuildAccel();
    const std::vector<float> before = mesh->activePoints();
    const Eigen::Vector3f c(3, 3, 0);
    const float r = 2.5f;

    ClayBrush brush;
    brush.initStroke(mesh.get(), stamp(c, r));
    // Stroke and apply are kept apart here, since the plane has to be worked out from the points
    // as they were before the stamp.
    brush.stroke(stamp(c, r));
    // Normals are all +z, so the plane is z = centroid height + 0.25.
    const std::vector<float> g = Brush::getWeights(brush.m_indices, mesh.get(), c, r, false);
    float G = 0.0f, Cz = 0.0f;
    for (size_t k = 0; k < g.size(); ++k)
    {
        G += g[k];
        Cz += g[k] * point(*mesh, brush.m_indices[k]).z();
    }
    // A weighted mean height plus a tenth of the radius. The other vertices start at z = 0, so
    // each rises by planeZ times its weight.
    const float planeZ = Cz / G + 0.25f;
    brush.applyStrokeDeltas();

    const auto moved = brushfix::moved(before, mesh->activePoints());
    EXPECT_EQ(moved[peak], Eigen::Vector3f::Zero());
    for (size_t k = 0; k < brush.m_indices.size(); ++k)
        if (brush.m_indices[k] != peak)
            expectNear(moved[brush.m_indices[k]], Eigen::Vector3f(0, 0, planeZ * g[k]));
}

TEST_F(SurfaceBrushes, CreasePinchesTowardTheCentreAndPushesAlongTheStampNormal)
{
    for (const bool invert : {false, true})
    {
        auto mesh = brushfix::grid(6);
        const std::vector<float> before = mesh->activePoints();
        SculptData s = stamp(Eigen::Vector3f(3, 3, 0), 2.0f, 1.0f, invert);
        s.normal = Eigen::Vector3f(0, 0, 2); // used at its own length
        CreaseBrush brush;
        brush.initStroke(mesh.get(), s);
        stampOnce(brush, s);

        const auto moved = brushfix::moved(before, mesh->activePoints());
        const float sign = invert ? -1.0f : 1.0f;
        // The depth scales with the radius: 0.07 * 2 = 0.14. The normal's length of 2 then doubles
        // it, so the centre moves 0.28.
        const float push = 0.07f * 2.0f * sign;
        expectNear(moved[vid(6, 3, 3)], Eigen::Vector3f(0, 0, push * 2.0f));
        const float F = 0.6875f; // d = 0.5
        // The push uses the fifth power of the falloff, which makes it much narrower than the
        // pinch: here 0.154 against 0.6875. The pinch carries no sign, so an inverted stamp still
        // draws inward.
        expectNear(moved[vid(6, 4, 3)], Eigen::Vector3f(-0.07f * F, 0, push * std::pow(F, 5.0f) * 2.0f));
        expectNear(moved[vid(6, 3, 2)], Eigen::Vector3f(0, 0.07f * F, push * std::pow(F, 5.0f) * 2.0f));
        EXPECT_EQ(moved[vid(6, 5, 3)], Eigen::Vector3f::Zero()); // on the rim
    }
}

TEST_F(SurfaceBrushes, InflatePushesAlongEachUnitNormal)
{
    for (const bool invert : {false, true})
    {
        auto mesh = brushfix::grid(4);
        const std::int32_t centre = vid(4, 2, 2), side = vid(4, 3, 2);
        mesh->m_normals[3 * centre + 2] = 3.0f; // not unit: the brush normalises
        // The side vertex's normal is turned to +x, so its motion shows that each vertex follows
        // its own normal and not the stamp's.
        mesh->m_normals[3 * side] = 1.0f;
        mesh->m_normals[3 * side + 2] = 0.0f;
        const std::vector<float> before = mesh->activePoints();
        const float r = 1.5f;
        InflateBrush brush;
        brush.initStroke(mesh.get(), stamp(point(*mesh, centre), r, 1.0f, invert));
        stampOnce(brush, stamp(point(*mesh, centre), r, 1.0f, invert));

        const auto moved = brushfix::moved(before, mesh->activePoints());
        const float sign = invert ? -1.0f : 1.0f;
        // The distance is 0.1 * 1.5 = 0.15. Using the normal at its stored length of 3 would give
        // 0.45.
        expectNear(moved[centre], Eigen::Vector3f(0, 0, sign * 0.1f * r));
        expectNear(moved[side], Eigen::Vector3f(sign * 0.1f * r * Brush::calculateFalloff(1.0f / r), 0, 0));
    }
}

TEST_F(SurfaceBrushes, SmoothFlattensASpikeFromThePositionsBeforeTheStamp)
{
    auto mesh = brushfix::grid(4);
    const std::int32_t spike = vid(4, 2, 2);
    brushfix::setPoint(*mesh, spike, Eigen::Vector3f(2, 2, 1));
    mesh->rebuildAccel();
    const std::vector<float> before = mesh->activePoints();
    const float r = 1.5f;

    SmoothBrush brush;
    brush.initStroke(mesh.get(), stamp(Eigen::Vector3f(2, 2, 1), r));
    stampOnce(brush, stamp(Eigen::Vector3f(2, 2, 1), r));
    EXPECT_TRUE(brush.continuousStroke());
    for (const auto& d : brush.m_deltas) EXPECT_EQ(d, Eigen::Vector3f::Zero()); // written directly

    const auto moved = brushfix::moved(before, mesh->activePoints());
    // The spike goes to the mean of its four flat neighbours; each neighbour rises by a quarter of
    // the spike (one of its four neighbours) times its weight; the diagonals lie outside the sphere.
    expectNear(point(*mesh, spike), Eigen::Vector3f(2, 2, 0));
    // The neighbours lie one unit across and one down from the raised centre, so d = 1.414 / 1.5 =
    // 0.943 and the weight is about 0.018. Each rises by roughly 0.0045. Had the spike been
    // flattened first and then read, they would not rise at all.
    const float g = Brush::calculateFalloff(std::sqrt(2.0f) / r);
    for (const std::int32_t n : {vid(4, 1, 2), vid(4, 3, 2), vid(4, 2, 1), vid(4, 2, 3)})
        expectNear(moved[n], Eigen::Vector3f(0, 0, 0.25f * g));
    EXPECT_EQ(moved[vid(4, 1, 1)], Eigen::Vector3f::Zero());
    EXPECT_EQ(moved[vid(4, 3, 3)], Eigen::Vector3f::Zero());
}

TEST_F(SurfaceBrushes, MaskAddsATenthPerStampClampedAndSetsTheFreezeWeight)
{
    // The step is 0.1 in either direction, and the freeze weight ends as one minus the mask.
    // Starting at 0.95 or 0.05 would overshoot, so these two cases test the clamps.
    const struct { float start; bool invert; float mask, freeze; } cases[] = {
        {0.5f, false, 0.6f, 0.4f}, {0.95f, false, 1.0f, 0.0f}, {0.05f, true, 0.0f, 1.0f}, {0.3f, true, 0.2f, 0.8f}};
    for (const auto& c : cases)
    {
        auto mesh = brushfix::grid(4);
        const std::int32_t centre = vid(4, 2, 2);
        // Colours are packed four floats to a vertex, and the mask sits in the third.
        mesh->m_vertexColors[4 * centre + 2] = c.start;
        MaskBrush brush;
        brush.initStroke(mesh.get(), stamp(point(*mesh, centre), 1.5f, 1.0f, c.invert));
        stampOnce(brush, stamp(point(*mesh, centre), 1.5f, 1.0f, c.invert));
        EXPECT_NEAR(mesh->m_vertexColors[4 * centre + 2], c.mask, 1e-6f) << c.start;
        EXPECT_NEAR(mesh->m_freezeWeights[centre], c.freeze, 1e-6f) << c.start;
        // Off-centre vertices get the falloff share; other channels stay.
        EXPECT_NEAR(mesh->m_vertexColors[4 * vid(4, 3, 2) + 2],
                    (c.invert ? 0.0f : 0.1f * Brush::calculateFalloff(1.0f / 1.5f)), 1e-6f);
        EXPECT_EQ(mesh->m_vertexColors[4 * centre], 0.0f);
        // The two point arrays start equal and stay so, since this brush writes neither.
        EXPECT_EQ(mesh->m_pointsA, mesh->m_pointsB);
    }
}

TEST_F(SurfaceBrushes, AFullyMaskedVertexNoLongerMoves)
{
    auto mesh = brushfix::grid(4);
    const std::int32_t centre = vid(4, 2, 2);
    const SculptData s = stamp(point(*mesh, centre), 1.5f);
    MaskBrush mask;
    mask.initStroke(mesh.get(), s);
    // Ten steps of 0.1 would reach 1 on paper, but float sums may fall just short. Two more
    // strokes make sure of the clamp and of the exact values compared below. No apply is needed,
    // because stroke writes the mask itself.
    for (int i = 0; i < 12; ++i) mask.stroke(s);
    EXPECT_EQ(mesh->m_vertexColors[4 * centre + 2], 1.0f);
    EXPECT_EQ(mesh->m_freezeWeights[centre], 0.0f);

    const std::vector<float> before = mesh->activePoints();
    std::shared_ptr<Brush> brushes[] = {std::make_shared<ClayBrush>(), std::make_shared<InflateBrush>(),
                                        std::make_shared<CreaseBrush>(), std::make_shared<SmoothBrush>()};
    // The brushes work one after another on the same mesh, so the centre has to hold against the
    // combined result of all four.
    for (auto& b : brushes)
    {
        b->initStroke(mesh.get(), s);
        stampOnce(*b, s);
    }
    EXPECT_EQ(point(*mesh, centre), Eigen::Vector3f(before[3 * centre], before[3 * centre + 1], before[3 * centre + 2]));
    EXPECT_NE(mesh->activePoints(), before); // its unmasked neighbours did move
}

TEST_F(SurfaceBrushes, MaskRefusesColoursOrWeightsOfTheWrongSize)
{
    for (const bool colours : {true, false})
    {
        hosttest::clearRecords();
        auto mesh = brushfix::grid(2);
        // Nine vertices need 36 colour floats and nine freeze weights. One round shortens the
        // colours and the other adds a tenth weight, and either mismatch alone must stop the
        // stroke.
        if (colours) mesh->m_vertexColors.resize(5);
        else mesh->m_freezeWeights.push_back(1.0f);
        const auto colorsBefore = mesh->m_vertexColors;
        const auto freezeBefore = mesh->m_freezeWeights;
        MaskBrush brush;
        brush.initStroke(mesh.get(), stamp(Eigen::Vector3f(1, 1, 0), 1.5f));
        stampOnce(brush, stamp(Eigen::Vector3f(1, 1, 0), 1.5f));
        EXPECT_EQ(hosttest::errors(), std::vector<std::string>({"MaskBrush: number of vertices and colors do not match"}));
        EXPECT_EQ(mesh->m_vertexColors, colorsBefore);
        EXPECT_EQ(mesh->m_freezeWeights, freezeBefore);
        EXPECT_TRUE(mesh->m_changedVertices.empty()); // refused before the sphere query
    }
}

TEST_F(SurfaceBrushes, ErasePaintsItsMaskTowardOneAndIgnoresCtrl)
{
    auto mesh = brushfix::grid(4);
    const std::int32_t centre = vid(4, 2, 2), side = vid(4, 3, 2), held = vid(4, 2, 3);
    mesh->m_freezeWeights[held] = 0.5f;
    const std::vector<float> before = mesh->activePoints();
    EraseBrush brush;
    brush.initStroke(mesh.get(), stamp(point(*mesh, centre), 1.5f));
    // The mask is sized by initStroke, one zero for each of the 25 vertices.
    ASSERT_EQ(brush.m_mask, std::vector<float>(25, 0.0f));

    const float F = Brush::calculateFalloff(1.0f / 1.5f);
    // The amount added is intensity times falloff times freeze weight. At the side that is 0.4 *
    // 0.407, about 0.163, and the half-held vertex at the same distance gets half as much.
    stampOnce(brush, stamp(point(*mesh, centre), 1.5f, 0.4f));
    EXPECT_FLOAT_EQ(brush.m_mask[centre], 0.4f);
    EXPECT_FLOAT_EQ(brush.m_mask[side], 0.4f * F);
    EXPECT_FLOAT_EQ(brush.m_mask[held], 0.2f * F);
    EXPECT_EQ(brush.m_mask[vid(4, 0, 0)], 0.0f);

    // Were the inverted stamp to subtract, the centre would fall back to 0 instead of reaching
    // 0.8.
    stampOnce(brush, stamp(point(*mesh, centre), 1.5f, 0.4f, true)); // Ctrl: still toward the base
    EXPECT_FLOAT_EQ(brush.m_mask[centre], 0.8f);
    // The third stamp would bring the sum to 1.2 and is clamped at 1.
    stampOnce(brush, stamp(point(*mesh, centre), 1.5f, 0.4f));
    EXPECT_FLOAT_EQ(brush.m_mask[centre], 1.0f);
    EXPECT_EQ(mesh->activePoints(), before); // the layer, not the points, takes the mask

    brush.resetMask();
    EXPECT_EQ(brush.m_mask, std::vector<float>(25, 0.0f));
}

TEST_F(SurfaceBrushes, EraseRefusesAMaskOfTheWrongSize)
{
    auto mesh = brushfix::grid(4);
    EraseBrush brush;
    brush.initStroke(mesh.get(), stamp(Eigen::Vector3f(2, 2, 0), 1.5f));
    // This must come after initStroke, which sizes the mask to the mesh.
    brush.m_mask.resize(3, 0.0f);
    brush.stroke(stamp(Eigen::Vector3f(2, 2, 0), 1.5f));
    EXPECT_EQ(hosttest::errors(),
              std::vector<std::string>({"EraseBrush: Number of vertices in mesh 25, number of mask vertices 3"}));
    EXPECT_EQ(brush.m_mask, std::vector<float>(3, 0.0f));
    EXPECT_TRUE(brush.m_indices.empty());
}

TEST_F(SurfaceBrushes, MoveFollowsThePointerOnTheViewPlaneAndReturnsWithIt)
{
    auto mesh = brushfix::grid(6);
    const std::vector<float> before = mesh->activePoints();
    const Eigen::Vector3f c(3, 3, 0);
    const float r = 1.5f;
    MoveBrush brush;
    // The vertices and their weights are chosen once, at the press, and kept for the whole drag.
    brush.initStroke(mesh.get(), stamp(c, r, 0.5f));
    EXPECT_FALSE(brush.continuousStroke());
    // The stamp's ray runs along -z, so the plane through the pressed point faces back along it.
    EXPECT_EQ(brush.m_planeNormal, Eigen::Vector3f(0, 0, 1)); // faces the viewer
    const std::vector<std::int32_t> grabbed = brush.m_startIndices;
    ASSERT_EQ(grabbed.size(), 9u); // centre, four sides, four diagonals (1.41 < 1.5)

    auto dragTo = [&](const Eigen::Vector3f& p) {
        SculptData s = stamp(p, r, 0.5f);
        // The pointer position comes from the ray meeting the plane. If the centre were read, the
        // NaN would spread into the points and fail the comparisons.
        s.center = Eigen::Vector3f::Constant(std::numeric_limits<float>::quiet_NaN()); // not read
        stampOnce(brush, s);
    };
    dragTo(Eigen::Vector3f(4, 3.5f, 0));
    auto moved = brushfix::moved(before, mesh->activePoints());
    // The pointer goes from (3, 3) to (4, 3.5), a motion of (1, 0.5), which intensity 0.5 halves
    // to (0.5, 0.25) before the weight.
    for (size_t i = 0; i < grabbed.size(); ++i)
        expectNear(moved[grabbed[i]], Eigen::Vector3f(0.5f, 0.25f, 0) * brush.m_startWeights[i]);
    EXPECT_EQ(moved[vid(6, 5, 3)], Eigen::Vector3f::Zero());

    // Each step adds the motion since the previous hit, so a path that ends where it began sums to
    // zero. This works only because the weights stay those of the press; weights taken anew at
    // each step would leave a remainder.
    dragTo(Eigen::Vector3f(2, 1, 0));
    dragTo(c);
    moved = brushfix::moved(before, mesh->activePoints());
    for (const auto& m : moved) expectNear(m, Eigen::Vector3f::Zero());
}

TEST_F(SurfaceBrushes, MoveWithCtrlGoesAlongThePressNormalByTheDragFactor)
{
    auto mesh = brushfix::grid(6);
    const std::vector<float> before = mesh->activePoints();
    const Eigen::Vector3f c(3, 3, 0);
    MoveBrush brush;
    brush.initStroke(mesh.get(), stamp(c, 1.5f, 1.0f, true));
    SculptData s = stamp(Eigen::Vector3f(5, 3, 0), 1.5f, 1.0f, true);
    s.normalDragFactor = -0.5f; // moving against the normal's screen direction: inward
    stampOnce(brush, s);
    const auto moved = brushfix::moved(before, mesh->activePoints());
    // The pointer travels 2 units, and the factor -0.5 turns that into -1 along the press normal.
    // The centre has full weight, and nothing of the sideways motion remains.
    expectNear(moved[vid(6, 3, 3)], Eigen::Vector3f(0, 0, -1.0f));
}

TEST_F(SurfaceBrushes, MoveMakesNoMotionForARayAlongItsPlaneOrBehindTheViewer)
{
    auto mesh = brushfix::grid(6);
    const Eigen::Vector3f c(3, 3, 0);
    MoveBrush brush;
    brush.initStroke(mesh.get(), stamp(c, 1.5f));
    SculptData along = stamp(Eigen::Vector3f(4, 3, 0), 1.5f);
    // The ray starts at z = 10 and runs parallel to the plane at z = 0, so they never meet and a
    // division by the slope would have no finite result.
    along.rayDirection = Eigen::Vector3f(1, 0, 0);
    EXPECT_EQ(brush.computeDragDelta(along), Eigen::Vector3f::Zero());
    SculptData behind = stamp(Eigen::Vector3f(4, 3, 0), 1.5f);
    // Here the line does meet the plane, but ten units behind the ray's origin.
    behind.rayDirection = Eigen::Vector3f(0, 0, 1);
    EXPECT_EQ(brush.computeDragDelta(behind), Eigen::Vector3f::Zero());
    // A failed ray must not shift the remembered hit, or the next good ray would measure its
    // motion from a wrong place.
    EXPECT_EQ(brush.m_lastHit, c);
}

TEST_F(SurfaceBrushes, MoveGivesAOneVertexGrabFullWeightBelowATwoPixelScreenRadius)
{
    // The only vertex in reach lies 0.3 from the centre with radius 0.5, so d = 0.6 and its
    // falloff is about 0.525. The next one along the row is 0.7 away. A screen radius of 2 already
    // uses the falloff; just below it does the weight become 1.
    const struct { std::int16_t radius2d; float weight; } cases[] = {{1, 1.0f}, {2, Brush::calculateFalloff(0.6f)}};
    for (const auto& c : cases)
    {
        auto mesh = brushfix::grid(6);
        SculptData s = stamp(Eigen::Vector3f(3.3f, 3, 0), 0.5f);
        s.radius2d = c.radius2d;
        MoveBrush brush;
        brush.initStroke(mesh.get(), s);
        ASSERT_EQ(brush.m_startIndices, std::vector<std::int32_t>({vid(6, 3, 3)}));
        EXPECT_FLOAT_EQ(brush.m_startWeights[0], c.weight);
    }
}

TEST_F(SurfaceBrushes, AStampWithoutMeshRadiusOrFiniteCentreAddsNothing)
{
    using Make = std::function<std::shared_ptr<Brush>()>;
    // Factories rather than objects, because each brush kind is needed twice in a fresh state:
    // once without a mesh and once with.
    const Make makers[] = {[] { return std::make_shared<ClayBrush>(); }, [] { return std::make_shared<CreaseBrush>(); },
                           [] { return std::make_shared<InflateBrush>(); }, [] { return std::make_shared<SmoothBrush>(); },
                           [] { return std::make_shared<MaskBrush>(); }, [] { return std::make_shared<EraseBrush>(); }};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& make : makers)
    {
        auto mesh = brushfix::grid(4);
        const SculptData good = stamp(Eigen::Vector3f(2, 2, 0), 1.5f);
        auto unset = make();
        unset->stroke(good); // never given a mesh
        unset->applyStrokeDeltas();

        auto brush = make();
        brush->initStroke(mesh.get(), good);
        // A good stroke comes first and is not applied, so m_indices and m_deltas are filled. The
        // bad stamps below must empty them, or the apply in stampOnce would add the old deltas.
        brush->stroke(good);
        // Taken after the good stroke, since smooth and mask have already written to the mesh by
        // then.
        const std::vector<float> before = mesh->activePoints();
        const auto colours = mesh->m_vertexColors;
        SculptData tiny = good, lost = good;
        // Small but not zero, so a plain comparison with 0 would let it through.
        tiny.radius = 1e-7f;
        lost.center = Eigen::Vector3f(nan, nan, nan); // a stamp whose pick found no surface
        for (const SculptData& s : {tiny, lost})
        {
            stampOnce(*brush, s);
            EXPECT_TRUE(brush->m_indices.empty()) << brush->getName().asChar();
            // NaN never equals itself, so this comparison also fails if the lost centre leaks into
            // any point.
            EXPECT_EQ(mesh->activePoints(), before) << brush->getName().asChar();
            EXPECT_EQ(mesh->m_vertexColors, colours) << brush->getName().asChar();
        }
    }
}
