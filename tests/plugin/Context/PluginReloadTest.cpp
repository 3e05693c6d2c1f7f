// The brush settings and the brush data are process-wide and the library may stay mapped when
// the plug-in is unloaded: an unload forgets them and a load starts from the values at load.
#include <algorithm>
#include <string>
#include <vector>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class PluginReloadTest : public SculptRig
{
protected:
    void TearDown() override
    {
        clearBrushData();
        SculptRig::TearDown();
    }

    // What a session leaves behind: settings from the tools and the context command, a
    // reference mesh and a vector map.
    void leaveStateBehind()
    {
        ASSERT_TRUE(edit("-s 1"));
        tovrik::Tool::m_radius2d = 120;
        tovrik::Tool::m_intensity = 0.3f;
        tovrik::Tool::m_radius3d = 2.5f;
        ASSERT_TRUE(mel("tvSetReferenceMesh -me planeShape"));
        ASSERT_EQ(tovrik::Brush::sReferencePointsArray.size(), 1u);
        tovrik::VectorBrush::m_vectorMap.assign(3 * 4 * 4, 0.5f);
        tovrik::VectorBrush::m_mapResolution = 4;
    }
    static void expectStateAtLoad()
    {
        EXPECT_EQ(tovrik::Tool::m_radius2d, 50);
        EXPECT_EQ(tovrik::Tool::m_intensity, 1.0f);
        EXPECT_EQ(tovrik::Tool::m_radius3d, 0.0f);
        EXPECT_FALSE(tovrik::Tool::m_symmetry);
        EXPECT_TRUE(tovrik::Brush::sReferencePointsArray.empty());
        EXPECT_TRUE(tovrik::VectorBrush::m_vectorMap.empty());
        EXPECT_EQ(tovrik::VectorBrush::m_mapResolution, 0);
    }
};

TEST_F(PluginReloadTest, UnloadForgetsSettingsAndBrushDataAndLoadStartsFromTheValuesAtLoad)
{
    leaveStateBehind();
    ASSERT_TRUE(mel("unloadPlugin tovrik"));
    expectStateAtLoad();

    // Whatever the statics hold while the library stays mapped, a load starts afresh.
    tovrik::Tool::m_symmetry = true;
    tovrik::Tool::m_radius2d = 7;
    tovrik::Tool::m_intensity = 0.1f;
    tovrik::Tool::m_radius3d = 1.0f;
    tovrik::Brush::sReferencePointsArray.assign(1, std::vector<float>(75, 1.0f));
    tovrik::VectorBrush::m_vectorMap.assign(3, 1.0f);
    tovrik::VectorBrush::m_mapResolution = 1;
    ASSERT_TRUE(hosttest::loadPlugin());
    expectStateAtLoad();
}

// A whole session: after symmetry, a reference and a map, an unload and a load, a new
// context without the flag sculpts one side only, and the clone and vector brushes find no data.
TEST_F(PluginReloadTest, AReloadedPlugInSculptsWithoutTheOldSymmetryReferenceOrMap)
{
    ASSERT_TRUE(activate());
    leaveStateBehind();
    reloadPlugin(4, 4.0);
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b clay"));

    ASSERT_TRUE(stroke(pixelOf(1.0, 0, -0.5), pixelOf(1.0, 0, 0.5), 6));
    const Points after = offsets();
    ASSERT_EQ(after.size(), m_base.size());
    float right = 0.0f, left = 0.0f;
    for (size_t i = 0; i < after.size(); i += 3)
    {
        const float moved = std::fabs(after[i + 1] - m_base[i + 1]);
        (m_base[i] > 0.0f ? right : left) = std::max(m_base[i] > 0.0f ? right : left, moved);
    }
    EXPECT_GT(right, 1e-3f);
    EXPECT_EQ(left, 0.0f);

    hosttest::clearRecords();
    ASSERT_TRUE(edit("-b clone"));
    ASSERT_TRUE(stroke(pixelOf(-1.0, 0, -0.5), pixelOf(-1.0, 0, 0.5), 4));
    const auto warnings = hosttest::warnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "CloneBrush: Reference points empty.");

    hosttest::clearRecords();
    ASSERT_TRUE(edit("-b vector"));
    ASSERT_TRUE(stroke(pixelOf(-1.0, 0, 0), pixelOf(-1.0, 0, 0.8), 3));
    const auto infos = hosttest::infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "empty vector map"), infos.end());
    EXPECT_LT(maxAbsDifference(offsets(), after), 1e-6f);
    ASSERT_TRUE(leave());
}

} // namespace
