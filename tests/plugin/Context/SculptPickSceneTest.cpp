// Runs examples/sculpt_pick.mel with the sculpt state made and the pick done where the script
// marks it, then checks the pick against the view and the picture of the view.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Context/ContextToolCmd.h"
#include "Context/MeshSwitching.h"
#include "Context/Tools/Tool.h"
#include "SculptScene.h"
#include "Utils/EigenUtils.h"
#include "render/Rasterizer.h"

using tovrik::EigenUtils;
using tovrik::MeshSwitching;
using tovrik::TvMeshInfo;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isBackground(const float* rgb)
{
    // The picture is 8-bit: the background grey to within one step.
    for (int c = 0; c < 3; ++c)
        if (std::fabs(rgb[c] - hostimpl::render::kBackground) > 1.0f / 255.0f) return false;
    return true;
}

class SculptPickSceneTest : public sculpttest::SculptSceneTest
{
};

TEST_F(SculptPickSceneTest, SculptStateMadePickedAndRendered)
{
    const std::string script = readFile(std::string(TOVRIK_SOURCE_DIR) + "/examples/sculpt_pick.mel");
    const std::string marker = "// -- sculpt --";
    const size_t split = script.find(marker);
    ASSERT_NE(split, std::string::npos);
    // The script loads the plug-in by name, as from a scene: this tree's build is on the path.
    const std::string plugin = hosttest::pluginPath();
    setenv("MAYA_PLUG_IN_PATH", plugin.substr(0, plugin.rfind('/')).c_str(), 1);
    ASSERT_TRUE(hosttest::mel(script.substr(0, split))) << testing::PrintToString(hosttest::errors());

    // The sculpt state of the scene's deformer.
    const std::vector<std::string> deformers = sculpttest::nodesOfType("tvCorrectiveShape");
    ASSERT_EQ(deformers.size(), 1u);
    m_deformerName = deformers[0].c_str();
    m_deformer = sculpttest::nodeNamed(m_deformerName);
    MeshSwitching state;
    ASSERT_TRUE(state.initSculpt(m_deformerName));
    ASSERT_TRUE(state.updateSelectedLayerData());
    std::vector<TvMeshInfo> infos;
    ASSERT_TRUE(state.getMeshInfos(infos));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_FALSE(visible("groundShape"));
    // The first pull of the shape's output builds its levels, as its first frame would.
    evaluate(infos[0].m_node);

    // Pick the surface under the pixel.
    const short px = 500, py = 350;
    Eigen::Vector3f origin, direction, hit, normal;
    EigenUtils::viewToWorld(px, py, origin, direction);
    ASSERT_EQ(MeshSwitching::hitMeshes(infos, origin, direction, hit, normal), 0);
    EXPECT_NEAR(hit.y(), 0.0f, 1e-4f);
    EXPECT_LT(std::fabs(hit.x()), 3.0f);
    EXPECT_LT(std::fabs(hit.z()), 3.0f);
    EXPECT_TRUE(normal.isApprox(Eigen::Vector3f(0, 1, 0), 1e-4f)) << normal.transpose();
    short sx = 0, sy = 0;
    ASSERT_TRUE(EigenUtils::worldToView(hit, sx, sy));
    EXPECT_EQ(sx, px);
    EXPECT_EQ(sy, py);

    // A stroke at the pick: the layer rises within the brush's world radius, so the picture
    // shows where the pixel was.
    const float radius = EigenUtils::screenRadiusToWorld(px, py, tovrik::Tool::m_radius2d, hit);
    ASSERT_GT(radius, 0.0f);
    ASSERT_TRUE(infos[0].cachePoints(TvMeshInfo::kMeshPoints));
    const std::vector<float>& points = infos[0].m_cachedPoints;
    std::vector<float> deltas(points.size(), 0.0f);
    for (size_t v = 0; v + 2 < points.size(); v += 3)
    {
        const float d = Eigen::Vector2f(points[v] - hit.x(), points[v + 2] - hit.z()).norm() / radius;
        if (d < 1.0f) deltas[v + 1] = 0.6f * (1.0f - 4.0f * d * d * d + 3.0f * d * d * d * d);
    }
    auto* command = static_cast<tovrik::ContextToolCmd*>(tovrik::ContextToolCmd::creator());
    command->m_commandData = {{infos[0].m_offsetPlug, deltas}};
    ASSERT_TRUE(command->redoIt());
    ASSERT_TRUE(command->finalize());

    // The rest of the script renders the view: the surface is under the
    // picked pixel and the background in a far corner.
    // The picture gets a name of its own: the scene's own CTest may write sculpt_pick.png into
    // the same folder at the same time.
    std::string rest = script.substr(split + marker.size());
    for (size_t at = rest.find("sculpt_pick.png"); at != std::string::npos; at = rest.find("sculpt_pick.png", at))
        rest.replace(at, 15, "sculpt_pick_test.png");
    ASSERT_TRUE(hosttest::mel(rest)) << testing::PrintToString(hosttest::errors());
    hostimpl::render::Image image;
    ASSERT_TRUE(hostimpl::render::readPng("sculpt_pick_test.png", image));
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    EXPECT_FALSE(isBackground(image.pixel(px, image.height - 1 - py)));
    EXPECT_TRUE(isBackground(image.pixel(5, 5)));
    ASSERT_TRUE(state.finishSculpting());
    EXPECT_TRUE(visible("groundShape"));
}

} // namespace
