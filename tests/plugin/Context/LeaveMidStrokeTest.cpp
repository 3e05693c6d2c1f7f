// Leaving the sculpt context in the middle of a stroke: the tool's clean-up deletes the sculpt
// shapes, so the stroke in progress ends there. Drags and the release that follow a re-entry
// have no live press behind them and change nothing; the layer stays as it was before the press.
#include <string>
#include <vector>

#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Mesh/Mesh.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class LeaveMidStrokeTest : public SculptRig
{
protected:
    void SetUp() override
    {
        SculptRig::SetUp();
        // The vector brush stamps only with a map: a plain upward push.
        std::vector<float>& map = tovrik::VectorBrush::m_vectorMap;
        map.assign(3 * 4 * 4, 0.0f);
        for (size_t i = 2; i < map.size(); i += 3) map[i] = 0.5f;
        tovrik::VectorBrush::m_mapResolution = 4;
        // Tweaks for the erase brush to scale.
        ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[12] 0 0.2 0"));
        ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].perGeo[0].tweakLocation[7] 0.1 0 0"));
        m_tweaks = tweaks();
    }
    void TearDown() override
    {
        tovrik::VectorBrush::m_vectorMap.clear();
        tovrik::VectorBrush::m_mapResolution = 0;
        SculptRig::TearDown();
    }
    void expectLayerAsBefore()
    {
        EXPECT_EQ(offsets(), m_base);
        const auto now = tweaks();
        ASSERT_EQ(now.size(), m_tweaks.size());
        for (size_t i = 0; i < now.size(); ++i)
        {
            EXPECT_EQ(now[i].index, m_tweaks[i].index);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(now[i].value[c], m_tweaks[i].value[c]);
        }
    }
    std::vector<tovrik::TweakValue> m_tweaks;
};

// Every brush (Shift gives the smooth brush) and every way of holding the keys: press and drag
// on the mesh, leave and re-enter, then drags (one with Ctrl and Shift held) and a release.
TEST_F(LeaveMidStrokeTest, EveryBrushDropsItsStrokeWhenTheToolIsLeft)
{
    struct Case
    {
        const char* brush;
        int modifiers;
    };
    const Case cases[] = {{"clay", kNone},    {"crease", kNone}, {"inflate", kNone}, {"move", kNone},
                          {"move", kCtrl},    {"vector", kNone}, {"vector", kCtrl},  {"erase", kNone},
                          {"mask", kNone},    {"clone", kNone},  {"wrinkle", kNone}, {"clay", kShift}};
    const MPoint a = pixelOf(-0.5, 0, 0.3), b = pixelOf(0.6, 0, -0.2), c = pixelOf(1.0, 0, 0.8);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.brush) + " " + std::to_string(k.modifiers));
        for (const bool dragBeforeLeaving : {false, true})
        {
            SCOPED_TRACE(dragBeforeLeaving);
            ASSERT_TRUE(activate());
            ASSERT_TRUE(edit(std::string("-b ") + k.brush));
            const size_t before = journalled();
            ASSERT_TRUE(press(short(a.x), short(a.y), kLeft, k.modifiers));
            if (dragBeforeLeaving) ASSERT_TRUE(drag(short(b.x), short(b.y), kLeft, k.modifiers));
            ASSERT_TRUE(leave());
            EXPECT_FALSE(context()->getActiveTool());
            EXPECT_TRUE(sculptTool().m_brushes.empty());
            EXPECT_TRUE(sculptTool().m_meshInfos.empty());
            expectLayerAsBefore();

            ASSERT_TRUE(activate());
            const Points level = multiMesh()->getCurrentLevel()->m_pointsA;
            EXPECT_TRUE(drag(short(c.x), short(c.y), kLeft, kCtrlShift));
            EXPECT_TRUE(drag(short(b.x), short(b.y), kLeft, k.modifiers));
            EXPECT_TRUE(release(short(b.x), short(b.y), kLeft, k.modifiers));
            EXPECT_EQ(multiMesh()->getCurrentLevel()->m_pointsA, level);
            EXPECT_EQ(journalled(), before);
            expectLayerAsBefore();
            ASSERT_TRUE(leave());
        }
    }
}

// The setting tools, the show-hide tool and the subdivision tool: a drag or release after the
// re-entry changes neither the brush settings, nor what is shown, nor the level.
TEST_F(LeaveMidStrokeTest, EveryOtherToolIgnoresDragsAfterTheToolIsLeft)
{
    struct Case
    {
        const char* tool;
        int button;
        int modifiers;
        double x, z;  // where a drag would change what the tool sets
    };
    const Case cases[] = {{"radius", kMiddle, kNone, 2.0, 0.0},
                          {"intensity", kMiddle, kShift, -2.0, 0.0},
                          {"subdivision", kMiddle, kCtrl, 2.0, 0.0},
                          {"show-hide", kLeft, kCtrlShift, 2.5, 2.5}};
    const MPoint p = pixelOf(-0.5, 0, -0.5);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.tool);
        ASSERT_TRUE(activate());
        ASSERT_TRUE(edit("-o down"));  // a coarser level for the subdivision tool
        ASSERT_TRUE(press(short(p.x), short(p.y), k.button, k.modifiers));
        ASSERT_TRUE(leave());
        ASSERT_TRUE(activate());
        ASSERT_TRUE(edit("-o down"));
        const short radius = tovrik::Tool::m_radius2d;
        const float intensity = tovrik::Tool::m_intensity;
        const auto levels = multiMesh();
        ASSERT_TRUE(levels);
        ASSERT_EQ(levels->m_levels.size(), 2u);
        ASSERT_EQ(levels->m_currentLevel, 0u);
        const MPoint to = pixelOf(k.x, 0, k.z);
        const short x = short(to.x), y = short(to.y);
        EXPECT_TRUE(drag(x, y, k.button, k.modifiers));
        EXPECT_TRUE(release(x, y, k.button, k.modifiers));
        EXPECT_EQ(tovrik::Tool::m_radius2d, radius);
        EXPECT_EQ(tovrik::Tool::m_intensity, intensity);
        EXPECT_EQ(levels->m_currentLevel, 0u);
        for (const auto& level : levels->m_levels)
            for (const bool visible : level->m_visibility) EXPECT_TRUE(visible);
        ASSERT_TRUE(leave());
    }
}

// The same through MEL, as a user's script runs it.
TEST_F(LeaveMidStrokeTest, MoveAndVectorThroughMelLines)
{
    ASSERT_TRUE(activate());
    for (const char* brush : {"vector", "move"})
    {
        SCOPED_TRACE(brush);
        ASSERT_TRUE(edit(std::string("-b ") + brush));
        const MPoint p = pixelOf(0.2, 0, 0.1);
        ASSERT_TRUE(mel("hostMouse -press " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y))));
        ASSERT_TRUE(mel("setToolTo selectSuperContext"));
        ASSERT_TRUE(mel("setToolTo " + m_context));
        evaluate();
        ASSERT_TRUE(mel("hostMouse -drag " + std::to_string(int(p.x) + 30) + " " + std::to_string(int(p.y) + 20) +
                        " -shift -ctrl"));
        ASSERT_TRUE(mel("hostMouse -release " + std::to_string(int(p.x) + 30) + " " + std::to_string(int(p.y) + 20)));
        EXPECT_EQ(offsets(), m_base);
    }
    ASSERT_TRUE(leave());
}

} // namespace
