// Long undo and redo chains through the deformer's creation: the strokes and layers made on it
// come back with it, and a stroke's undo holds after the scene changed around it.
#include "SculptRig.h"

using namespace ctxtest;

namespace {

// The rig of SculptRig, with the deformer, its layer and the layer's selection made undoably.
class UndoChainTest : public SculptRig
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_settings.reset(new SettingsGuard());
        tovrik::Tool::m_radius2d = 100;
        tovrik::Tool::m_intensity = 1.0f;
        tovrik::Tool::m_symmetry = false;
        ASSERT_TRUE(hosttest::loadPlugin());
        ASSERT_TRUE(mel("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n plane"));
        m_flat = cstest::meshPoints("planeShape");
        ASSERT_TRUE(hosttest::mel("deformer -type tvCorrectiveShape plane"));
        m_deformerName = "tvCorrectiveShape1";
        m_deformer = cstest::nodeNamed(m_deformerName.c_str());
        ASSERT_FALSE(m_deformer.isNull());
        ASSERT_TRUE(hosttest::mel("tvAddLayer -d " + m_deformerName));
        ASSERT_TRUE(hosttest::mel("setAttr " + m_deformerName + ".layer[0].selected 1"));
        m_base = offsets();
        lookDown(10.0);
        m_context = melString("tovrikCtxCmd -d " + m_deformerName);
        ASSERT_FALSE(m_context.empty());
        hosttest::clearRecords();
    }
    MStatus sculpt(const char* brush, double x0, double x1)
    {
        MStatus status = edit(std::string("-b ") + brush);
        if (status) status = stroke(pixelOf(x0, 0, -0.5), pixelOf(x1, 0, 0.5), 6);
        return status;
    }
    Points m_flat;
};

TEST_F(UndoChainTest, StrokesAndLayerComeBackWithTheDeformer)
{
    ASSERT_TRUE(activate());
    ASSERT_TRUE(sculpt("clay", -1.0, 0.5));
    ASSERT_TRUE(sculpt("erase", -0.5, 0.0));
    ASSERT_TRUE(leave());
    const Points sculpted = offsets();
    ASSERT_GT(maxAbsDifference(sculpted, m_base), 0.01f);
    const Points shown = cstest::meshPoints("planeShape");
    ASSERT_GT(maxAbsDifference(shown, m_flat), 0.01f);

    // Two strokes, the selection, the layer and the deformer.
    const int steps = 5;
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(hosttest::mel("undo")) << round << " " << i;
        EXPECT_TRUE(cstest::nodeNamed(m_deformerName.c_str()).isNull());
        EXPECT_EQ(cstest::meshPoints("planeShape"), m_flat);
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(hosttest::mel("redo")) << round << " " << i;
        EXPECT_TRUE(cstest::nodeNamed(m_deformerName.c_str()) == m_deformer);
        EXPECT_LT(maxAbsDifference(offsets(), sculpted), 1e-5f);
        EXPECT_LT(maxAbsDifference(cstest::meshPoints("planeShape"), shown), 1e-5f);
    }

    // The tool sculpts the deformer that came back, and that stroke undoes too.
    ASSERT_TRUE(activate());
    ASSERT_TRUE(sculpt("clay", 0.0, 1.0));
    ASSERT_TRUE(leave());
    EXPECT_GT(maxAbsDifference(offsets(), sculpted), 0.01f);
    ASSERT_TRUE(hosttest::mel("undo"));
    EXPECT_LT(maxAbsDifference(offsets(), sculpted), 1e-5f);
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}

// Leaving the tool deletes the sculpt shapes, and other commands connect and create nodes: the
// strokes' undo and redo find the layer's plugs again.
TEST_F(UndoChainTest, StrokeUndoAndRedoAfterTheGraphChanged)
{
    const char* brushes[] = {"clay", "erase"};
    for (const char* brush : brushes)
    {
        SCOPED_TRACE(brush);
        ASSERT_TRUE(activate());
        const Points before = offsets();
        ASSERT_TRUE(sculpt("clay", -1.0, 1.0));  // something for the erase brush to take away
        const Points middle = offsets();
        ASSERT_TRUE(sculpt(brush, -0.5, 0.5));
        const Points after = offsets();
        ASSERT_GT(maxAbsDifference(after, middle), 1e-3f);
        ASSERT_TRUE(leave());
        ASSERT_TRUE(mel("createNode transform -n other; connectAttr plane.translateX other.translateX;"));

        ASSERT_TRUE(hosttest::mel("undo"));
        EXPECT_LT(maxAbsDifference(offsets(), middle), 1e-5f);
        ASSERT_TRUE(mel("delete other"));
        ASSERT_TRUE(hosttest::mel("redo"));
        EXPECT_LT(maxAbsDifference(offsets(), after), 1e-5f);
        ASSERT_TRUE(hosttest::mel("undo; undo;"));
        EXPECT_LT(maxAbsDifference(offsets(), before), 1e-5f);
    }
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
    EXPECT_TRUE(hosttest::staleNetworkedPlugUses().empty());
}

} // namespace
