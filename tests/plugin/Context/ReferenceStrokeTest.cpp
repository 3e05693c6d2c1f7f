// The brushes that work from loaded data, end to end: data made by the commands, strokes made
// through the context's mouse driver, results read back from the selected layer.
#include <cmath>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class ReferenceStrokeTest : public SculptRig
{
protected:
    // A 4 x 4 grid of 33 x 33 vertices (spacing 0.125) under the camera.
    void SetUp() override
    {
        clearBrushData();
        buildRig(32, 4.0);
    }
    void TearDown() override
    {
        clearBrushData();
        SculptRig::TearDown();
    }
};

// A smooth round bump of height h and radius R around the patch's centre, flat beyond R.
float bump(float r)
{
    const float h = 0.5f, R = 0.6f;
    if (r >= R) return 0.0f;
    const float q = 1.0f - (r * r) / (R * R);
    return h * q * q;
}

// A patch 2 wide with the bump on it is extracted into the map; a vector stroke on the rig's flat
// grid then stamps that shape. Every stamp works from the press-time points in the frame of the
// last drag (origin at the press point, axes as long as the drag distance L, Z the press
// normal), so a vertex at in-plane offset q from the press point (|q| < L) must end at
//   press + q / 1.05 + Z * bump(|q| / L) / 1.05
// (the patch spans 2 / 1.05 of the map's square: its half side is the bump's unit), and every
// vertex beyond L must stay put.
//
// Tolerance along the normal, in units of L: the patch is a piecewise-linear copy of the bump
// (spacing 1/16, |bump''| <= 8h/R^2 = 11.1, so at most 11.1 * (sqrt(2)/16)^2 / 8 = 0.011) and the
// map is read half a texel off the written UV (about 1/1024 of the UV square, times the slope
// |bump'| <= 1.3: 0.003); 0.02 covers both. In the plane only that texel offset acts on the
// padding's pull (0.048 per unit): 1e-3 is ample.
TEST_F(ReferenceStrokeTest, AVectorStrokeStampsTheExtractedPatch)
{
    ASSERT_TRUE(mel("polyPlane -w 2 -h 2 -sx 32 -sy 32 -n patch"));
    Points patch = cstest::meshPoints("patchShape");
    for (size_t i = 0; i < patch.size(); i += 3) patch[i + 1] = bump(std::hypot(patch[i], patch[i + 2]));
    cstest::setMeshPoints("patchShape", patch);
    // Out of the rig's way: the extraction works in the patch's object space.
    ASSERT_TRUE(mel("setAttr patch.translate 10 0 0"));
    ASSERT_TRUE(mel("tvExtractVectorDisplacement -m patchShape"));
    ASSERT_EQ(tovrik::VectorBrush::m_mapResolution, 1024);

    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b vector"));
    const float L = 1.2f;
    ASSERT_TRUE(stroke(pixelOf(0, 0, 0), pixelOf(0, 0, L), 4));
    ASSERT_EQ(sculptTool().m_brushFrames.size(), 1u);
    const Eigen::Matrix4f F = sculptTool().m_brushFrames[0];
    const Eigen::Vector3f Y = F.block<3, 1>(0, 1), Z = F.block<3, 1>(0, 2);
    const Eigen::Vector3f press = F.block<3, 1>(0, 3);
    const float length = Y.norm();
    ASSERT_NEAR(length, L, 0.05f);  // the pointer's pixels only approximate the world point
    ASSERT_GT(Z.normalized().y(), 0.999f);  // the bump rises toward the camera

    const Points after = offsets();
    ASSERT_EQ(after.size(), m_base.size());
    int stamped = 0;
    float highest = 0.0f;
    for (size_t i = 0; i < m_base.size(); i += 3)
    {
        const Eigen::Vector3f start(m_base[i], m_base[i + 1], m_base[i + 2]);
        const Eigen::Vector3f end(after[i], after[i + 1], after[i + 2]);
        const Eigen::Vector3f q = start - press;
        const float r = q.norm() / length;
        if (std::fabs(r - 1.0f) < 0.01f) continue;  // on the stamp's rim either answer is right
        if (r > 1.0f)
        {
            EXPECT_LT((end - start).norm(), 1e-6f) << "vertex " << i / 3 << " beyond the stamp";
            continue;
        }
        ++stamped;
        const Eigen::Vector3f n = Z.normalized();
        const Eigen::Vector3f moved = end - press;
        const float height = moved.dot(n), expectedHeight = length * bump(r) / 1.05f;
        EXPECT_NEAR(height, expectedHeight, 0.02f * length) << "vertex " << i / 3 << " at r " << r;
        const Eigen::Vector3f inPlane = moved - height * n;
        EXPECT_LT((inPlane - q / 1.05f).norm(), 1e-3f * length) << "vertex " << i / 3 << " at r " << r;
        highest = std::max(highest, height);
    }
    EXPECT_GT(stamped, 250);  // pi * (1.2 / 0.125)^2 is about 290
    EXPECT_NEAR(highest, length * 0.5f / 1.05f, 0.02f * length);
}

// A reference copy of the grid with one vertex raised: a clone stroke across it brings that
// detail into the layer, on that vertex and along the surface normal, and leaves the grid away
// from the stroke alone.
TEST_F(ReferenceStrokeTest, ACloneStrokeCarriesTheReferenceBumpIntoTheLayer)
{
    const int centre = 16 * 33 + 16;
    const float raised = 0.3f;
    ASSERT_TRUE(mel("polyPlane -w 4 -h 4 -sx 32 -sy 32 -n ref"));
    cstest::setMeshPoints("refShape", cstest::moved(cstest::meshPoints("refShape"), centre, 1, raised));
    ASSERT_TRUE(mel("setAttr ref.translate 10 0 0"));  // object space is what the brush reads
    ASSERT_TRUE(mel("tvSetReferenceMesh -me refShape"));
    ASSERT_EQ(tovrik::Brush::sReferencePointsArray.size(), 1u);

    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b clone"));
    ASSERT_TRUE(stroke(pixelOf(-0.8, 0, 0), pixelOf(0.8, 0, 0), 8));
    EXPECT_TRUE(hosttest::warnings().empty());

    const Points after = offsets();
    ASSERT_EQ(after.size(), m_base.size());
    const float* c = &after[3 * centre];
    const float* b = &m_base[3 * centre];
    const float rise = c[1] - b[1];
    // Each stamp pulls toward the smoothed sculpt plus the reference's detail; the stroke's
    // overlapping stamps bring the vertex nearly all the way to the reference, never past it.
    EXPECT_GT(rise, 0.8f * raised);
    EXPECT_LT(rise, 1.02f * raised);
    EXPECT_NEAR(c[0], b[0], 0.02f * raised);
    EXPECT_NEAR(c[2], b[2], 0.02f * raised);
    float otherLargest = 0.0f;
    for (size_t v = 0; v < m_base.size() / 3; ++v)
    {
        if (static_cast<int>(v) == centre) continue;
        const float d = std::sqrt(std::pow(after[3 * v] - m_base[3 * v], 2.0f) +
                                  std::pow(after[3 * v + 1] - m_base[3 * v + 1], 2.0f) +
                                  std::pow(after[3 * v + 2] - m_base[3 * v + 2], 2.0f));
        otherLargest = std::max(otherLargest, d);
        // The grid's corners lie far outside every stamp.
        if (std::fabs(m_base[3 * v]) > 1.9f && std::fabs(m_base[3 * v + 2]) > 1.9f) EXPECT_EQ(d, 0.0f) << v;
    }
    EXPECT_LT(otherLargest, 0.05f * raised);  // the bump is the reference's only detail
}

} // namespace
