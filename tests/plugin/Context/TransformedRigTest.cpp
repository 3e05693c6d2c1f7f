// The sculpt tool on a transformed rig: the rig's grid keeps its world size under a uniformly
// scaled, a mirrored, a non-uniformly scaled and a singular transform, and the brushes work in
// its object space.
#include <cmath>
#include <map>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Mesh/Mesh.h"
#include "SculptRig.h"
#include "Utils/EigenUtils.h"

using namespace ctxtest;

namespace {

void clearBrushData()
{
    tovrik::Brush::sReferencePointsArray.clear();
    tovrik::VectorBrush::m_vectorMap.clear();
    tovrik::VectorBrush::m_mapResolution = 0;
}

Eigen::Vector3f vertex(const Points& p, size_t v) { return Eigen::Vector3f(p[3 * v], p[3 * v + 1], p[3 * v + 2]); }

class TransformedRigTest : public SculptRig
{
protected:
    void SetUp() override { clearBrushData(); }
    void TearDown() override
    {
        clearBrushData();
        SculptRig::TearDown();
    }

    // A 4 x 4 grid of 17 x 17 vertices under the transform, seen from above at 45 degrees, so
    // that the surface normal has a direction on screen (Ctrl+move follows it), through an
    // orthographic camera: the screen radius measured toward +x then gives the same world radius
    // on both sides of the view, and a stroke mirrored on screen is the mirror image of the other.
    void build(const RigScale& scale)
    {
        clearBrushData();
        buildRig(16, 4.0, scale);
        ASSERT_TRUE(mel("camera -orthographic true -orthographicWidth 6 -n rigCamera"));
        ASSERT_TRUE(mel("setAttr rigCamera.translate 0 7 7"));
        ASSERT_TRUE(mel("setAttr rigCamera.rotate -45 0 0"));
        ASSERT_TRUE(mel("hostView -camera rigCamera"));
        tovrik::Tool::m_radius2d = 80;
    }

    Eigen::Matrix4f world() const
    {
        Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
        m.diagonal() << float(m_scale.x), float(m_scale.y), float(m_scale.z), 1.0f;
        return m;
    }

    tovrik::Mesh& level() const { return *multiMesh()->getCurrentLevel(); }

    RigScale m_scale;
};

// --- a singular transform ---

// A press on a mesh scaled to zero (all of it or along X only) is a miss with a warning: no brush,
// no change, nothing journalled, and the drags and the release that follow do nothing.
TEST_F(TransformedRigTest, PressOnASingularTransformIsAMissWithAWarning)
{
    for (const RigScale& scale : {RigScale{0, 0, 0}, RigScale{0, 1, 1}})
    {
        SCOPED_TRACE("scale " + scale.mel());
        build(scale);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(activate());
        for (const char* brush : {"clay", "move", "vector"})
        {
            SCOPED_TRACE(brush);
            ASSERT_TRUE(edit(std::string("-b ") + brush));
            hosttest::clearRecords();
            const MPoint c = pixelOf(0, 0, 0);
            EXPECT_TRUE(stroke(c, c + MVector(60, -30), 3, kCtrl));
            EXPECT_TRUE(sculptTool().m_brushes.empty());
            EXPECT_EQ(hosttest::warnings(),
                      std::vector<std::string>{
                          "SculptTool: The transform of plane is singular (scaled to zero); its mesh is not sculpted."});
            EXPECT_TRUE(hosttest::errors().empty());
            EXPECT_TRUE(hosttest::journal("toolCommand tovrikCtxToolCmd").empty());
            EXPECT_EQ(offsets(), m_base);
        }
    }
}

// Beside a mesh scaled to zero, the deformer's other mesh sculpts as before: the singular one
// gets no brush (its records would not be finite), keeps its layer and is named once per press.
TEST_F(TransformedRigTest, ASingularMeshBesideAnotherGetsNoBrush)
{
    build(RigScale{});
    ASSERT_FALSE(HasFatalFailure());
    // The rig again, with a second, singular plane under the same deformer.
    ASSERT_TRUE(mel("delete " + m_deformerName));
    ASSERT_TRUE(mel("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n flat"));
    ASSERT_TRUE(mel("setAttr flat.scale 0 1 1"));
    MStringArray result;
    ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane flat", result));
    m_deformerName = result[0].asChar();
    m_deformer = cstest::nodeNamed(result[0]);
    ASSERT_TRUE(mel("tvAddLayer -d " + m_deformerName));
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].selected 1"));
    m_context = melString("tovrikCtxCmd -d " + m_deformerName);
    const Points flatBase = offsets(1);
    ASSERT_FALSE(flatBase.empty());
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b clay -s 1"));
    hosttest::clearRecords();

    const MPoint c = pixelOf(0.3, 0, 0.2);
    ASSERT_TRUE(press(short(c.x), short(c.y)));
    ASSERT_EQ(sculptTool().m_brushes.size(), 2u);  // the plane's two symmetry sides
    for (const auto& entry : sculptTool().m_brushes) EXPECT_EQ(entry.meshIndex, 0);
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(drag(short(c.x + 15 * i), short(c.y)));
    ASSERT_TRUE(release(short(c.x + 60), short(c.y)));
    EXPECT_EQ(hosttest::warnings(),
              std::vector<std::string>{
                  "SculptTool: The transform of flat is singular (scaled to zero); its mesh is not sculpted."});
    EXPECT_GT(maxAbsDifference(offsets(0), m_base), 0.01f);
    EXPECT_EQ(offsets(1), flatBase);
    for (float v : offsets(0)) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(hosttest::journal("toolCommand tovrikCtxToolCmd").size(), 1u);
}

} // namespace
