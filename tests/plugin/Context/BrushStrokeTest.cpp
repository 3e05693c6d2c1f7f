// Each brush through the sculpt tool on the rig's 5 x 5 vertex grid (1 unit apart in XZ, vertex
// 12 at the origin, normals up), with results worked out by hand from the brush formulas.
#include <cmath>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Mesh/Mesh.h"
#include "SculptRig.h"
#include "Utils/EigenUtils.h"

using namespace ctxtest;

namespace {

constexpr int kCenter = 12;  // (0, 0, 0)
constexpr int kRight = 13;   // (1, 0, 0)
constexpr int kLeftV = 11;   // (-1, 0, 0)

class BrushStrokeTest : public SculptRig
{
protected:
    void SetUp() override
    {
        SculptRig::SetUp();
        // Spacing of stamps: 0.15 of the radius, 15 pixels.
        tovrik::Tool::m_radius2d = 100;
    }

    // The world point on the plane y = h under a pixel.
    static Eigen::Vector3f onPlane(short x, short y, float h = 0.0f)
    {
        Eigen::Vector3f origin, direction;
        tovrik::EigenUtils::viewToWorld(x, y, origin, direction);
        const float t = (h - origin.y()) / direction.y();
        return origin + t * direction;
    }

    // One stamp: the press 20 pixels left of `at`, one drag event onto it.
    MStatus oneStamp(const MPoint& at, int modifiers = kNone)
    {
        const short x = short(at.x), y = short(at.y);
        MStatus status = press(short(x - 20), y, kLeft, modifiers);
        if (!status) return status;
        status = drag(x, y, kLeft, modifiers);
        if (!status) return status;
        return release(x, y, kLeft, modifiers);
    }

    static Eigen::Vector3f vertex(const Points& p, int v) { return Eigen::Vector3f(p[3 * v], p[3 * v + 1], p[3 * v + 2]); }

    tovrik::Mesh& level() const { return *multiMesh()->getCurrentLevel(); }
};

// Clay on a flat patch lifts (lowers, with Ctrl) every vertex in the sphere by 0.1 r times its
// falloff weight; inflate pushes each along its unit normal by the same amount.
TEST_F(BrushStrokeTest, ClayAndInflateMoveAlongTheNormalByATenthOfTheRadius)
{
    struct Case
    {
        const char* brush;
        int modifiers;
        float sign;
    };
    const Case cases[] = {{"clay", kNone, 1.0f}, {"clay", kCtrl, -1.0f}, {"inflate", kNone, 1.0f},
                          {"inflate", kCtrl, -1.0f}};
    ASSERT_TRUE(activate());
    const MPoint at = pixelOf(0.3, 0, 0.2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.brush) + (c.modifiers ? " ctrl" : ""));
        setOffsets(m_base);
        evaluate();
        ASSERT_TRUE(edit(std::string("-b ") + c.brush));
        ASSERT_TRUE(oneStamp(at, c.modifiers));
        const float r = tovrik::Tool::m_radius3d;
        ASSERT_GT(r, 1.0f);
        const Eigen::Vector3f center = onPlane(short(at.x), short(at.y));
        const Points after = offsets();
        ASSERT_EQ(after.size(), m_base.size());
        int moved = 0;
        for (int v = 0; v < 25; ++v)
        {
            const Eigen::Vector3f p = vertex(m_base, v);
            const float expected = c.sign * 0.1f * r * tovrik::Brush::calculateFalloff((p - center).norm() / r);
            EXPECT_NEAR(after[3 * v + 1] - m_base[3 * v + 1], expected, 2e-5f) << "vertex " << v;
            EXPECT_FLOAT_EQ(after[3 * v], m_base[3 * v]);
            EXPECT_FLOAT_EQ(after[3 * v + 2], m_base[3 * v + 2]);
            moved += expected != 0.0f;
        }
        EXPECT_GE(moved, 4);
        ASSERT_TRUE(mel("undo"));
    }
}

// One smooth step on a spike: the apex drops onto its neighbours' average, each neighbour rises
// by a quarter of the spike times its weight.
TEST_F(BrushStrokeTest, SmoothFlattensASpike)
{
    Points spike = m_base;
    spike[3 * kCenter + 1] = 1.0f;
    setOffsets(spike);
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b clay"));  // Shift makes every stroke a smooth one
    const MPoint at = pixelOf(0, 1, 0);
    ASSERT_TRUE(oneStamp(at, kShift));
    const float r = tovrik::Tool::m_radius3d;
    const Points after = offsets();
    EXPECT_NEAR(after[3 * kCenter + 1], 0.0f, 0.01f);
    // (1, 0, 0) lies sqrt(2) from the apex.
    const float g = tovrik::Brush::calculateFalloff(std::sqrt(2.0f) / r);
    EXPECT_NEAR(after[3 * kRight + 1], 0.25f * g, 0.01f);
    EXPECT_NEAR(after[3 * kRight], 1.0f - 0.25f * g, 0.01f);
    EXPECT_NEAR(after[3 * kLeftV + 1], 0.25f * g, 0.01f);
}

// The mask grows by a tenth per stamp at the centre and stops at 1, where the vertex freezes;
// Ctrl takes it back down to 0.
TEST_F(BrushStrokeTest, MaskClampsAndFreezes)
{
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b mask"));
    tovrik::Tool::m_radius2d = 40;  // 6-pixel spacing
    const MPoint c = pixelOf(0, 0, 0);
    // Sixty stamps back and forth over the centre.
    ASSERT_TRUE(press(short(c.x - 3), short(c.y)));
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(drag(short(c.x + (i % 2 ? -3 : 4)), short(c.y)));
    ASSERT_TRUE(release(short(c.x), short(c.y)));
    EXPECT_FLOAT_EQ(level().m_vertexColors[4 * kCenter + 2], 1.0f);
    EXPECT_FLOAT_EQ(level().m_freezeWeights[kCenter], 0.0f);
    EXPECT_EQ(offsets(), m_base);

    // A frozen vertex does not move under clay.
    ASSERT_TRUE(edit("-b clay"));
    tovrik::Tool::m_radius2d = 100;
    ASSERT_TRUE(oneStamp(c));
    const Points clayed = offsets();
    EXPECT_FLOAT_EQ(clayed[3 * kCenter + 1], 0.0f);
    EXPECT_GT(clayed[3 * kRight + 1], 0.0f);

    ASSERT_TRUE(edit("-b mask"));
    tovrik::Tool::m_radius2d = 40;
    ASSERT_TRUE(press(short(c.x - 3), short(c.y), kLeft, kCtrl));
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(drag(short(c.x + (i % 2 ? -3 : 4)), short(c.y), kLeft, kCtrl));
    ASSERT_TRUE(release(short(c.x), short(c.y), kLeft, kCtrl));
    EXPECT_FLOAT_EQ(level().m_vertexColors[4 * kCenter + 2], 0.0f);
    EXPECT_FLOAT_EQ(level().m_freezeWeights[kCenter], 1.0f);
}

// Erase pulls the layer's offsets and tweaks back toward the base as it drags; where an event's
// mask reaches 1 they are the base exactly. Undo brings both back.
TEST_F(BrushStrokeTest, EraseReturnsToTheBaseAndUndoRestoresOffsetsAndTweaks)
{
    Points raised = m_base;
    for (int v = 0; v < 25; ++v) raised[3 * v + 1] = 0.5f;
    setOffsets(raised);
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[12] 0 0.25 0"));
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[24] 0 0.75 0"));
    const auto tweaksBefore = tweaks();
    ASSERT_EQ(tweaksBefore.size(), 2u);
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b erase"));
    tovrik::Tool::m_radius2d = 40;
    const MPoint c = pixelOf(0, 0.5f, 0);
    // One drag event across the centre: its ten stamps add up the mask to 1 there. (Later events
    // would sculpt against the surface of the press, which the erased layer has left.)
    ASSERT_TRUE(press(short(c.x - 30), short(c.y)));
    ASSERT_TRUE(drag(short(c.x + 30), short(c.y)));
    ASSERT_TRUE(release(short(c.x + 30), short(c.y)));

    const Points erased = offsets();
    EXPECT_EQ(vertex(erased, kCenter), vertex(m_base, kCenter));
    EXPECT_EQ(erased[3 * 24 + 1], 0.5f);  // the far corner is outside the brush
    const auto tweaksErased = tweaks();
    ASSERT_EQ(tweaksErased.size(), 2u);
    EXPECT_EQ(tweaksErased[0].index, 12u);
    EXPECT_EQ(tweaksErased[0].value[1], 0.0f);
    EXPECT_EQ(tweaksErased[1].value[1], 0.75f);
    EXPECT_EQ(hosttest::journal("toolCommand tovrikCtxToolCmd").size(), 1u);

    ASSERT_TRUE(mel("undo"));
    EXPECT_EQ(offsets(), raised);
    const auto tweaksUndone = tweaks();
    ASSERT_EQ(tweaksUndone.size(), 2u);
    EXPECT_EQ(tweaksUndone[0].value[1], 0.25f);
    EXPECT_EQ(tweaksUndone[1].value[1], 0.75f);

    ASSERT_TRUE(mel("redo"));
    EXPECT_EQ(vertex(offsets(), kCenter), vertex(m_base, kCenter));
    EXPECT_EQ(tweaks()[0].value[1], 0.0f);
}

// The grabbed vertices follow the pointer on the plane through the press point; a pointer that
// comes back brings them back.
TEST_F(BrushStrokeTest, MoveFollowsThePointer)
{
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b move"));
    const MPoint c = pixelOf(0, 0, 0);
    const short x0 = short(c.x), y0 = short(c.y);
    ASSERT_TRUE(press(x0, y0));
    const Eigen::Vector3f grabbed = onPlane(x0, y0);
    Eigen::Vector3f origin, direction;
    tovrik::EigenUtils::viewToWorld(x0, y0, origin, direction);
    const Eigen::Vector3f planeNormal = -direction.normalized();  // the drag plane faces the viewer
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(drag(short(x0 + 10 * i), short(y0 + 5 * i)));
    ASSERT_TRUE(release(short(x0 + 60), short(y0 + 30)));

    tovrik::EigenUtils::viewToWorld(short(x0 + 60), short(y0 + 30), origin, direction);
    direction.normalize();
    const float t = (grabbed - origin).dot(planeNormal) / planeNormal.dot(direction);
    const Eigen::Vector3f target = origin + t * direction;
    const Points moved = offsets();
    const Eigen::Vector3f shift = vertex(moved, kCenter) - vertex(m_base, kCenter);
    // The centre vertex lies a hundredth of a unit from the grab point: weight all but 1.
    EXPECT_LT((shift - (target - grabbed)).norm(), 1e-3f * (target - grabbed).norm());
    // Lesser weights farther out.
    const Eigen::Vector3f side = vertex(moved, kRight) - vertex(m_base, kRight);
    EXPECT_GT(side.norm(), 0.0f);
    EXPECT_LT(side.norm(), shift.norm());
    EXPECT_TRUE((side.normalized() - shift.normalized()).norm() < 1e-4f);
}

} // namespace
