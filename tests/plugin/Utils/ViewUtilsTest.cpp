#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <QtCore/QByteArray>

#include <cmath>
#include <string>

#include "HostTesting.h"
#include "Utils/EigenUtils.h"
#include "Utils/Utils.h"

using tovrik::EigenUtils;
using tovrik::Utils;

namespace {

// The default persp camera moved to (0, 0, 10), looking down -Z at the origin, through an
// 800 x 600 port.
class ViewUtilsTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::setPortSize(800, 600));
        ASSERT_TRUE(MGlobal::executeCommand("setAttr persp.translate 0 0 10"));
        ASSERT_TRUE(MGlobal::executeCommand("setAttr persp.rotate 0 0 0"));
    }
};

TEST_F(ViewUtilsTest, PixelRayGoesThroughThePixel)
{
    Eigen::Vector3f origin, direction;
    EigenUtils::viewToWorld(400, 300, origin, direction);
    ASSERT_GT(direction.norm(), 0.0f);
    EXPECT_TRUE(direction.normalized().isApprox(Eigen::Vector3f(0, 0, -1), 1e-3f)) << direction.transpose();
    // Back to the screen: a point along the ray lands on the same pixel.
    short x = 0, y = 0;
    ASSERT_TRUE(EigenUtils::worldToView(origin + 7.0f * direction.normalized(), x, y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    // Right and up on the screen are +X and +Y in this view.
    Eigen::Vector3f o2, d2;
    EigenUtils::viewToWorld(700, 500, o2, d2);
    EXPECT_GT(d2.x(), 0.0f);
    EXPECT_GT(d2.y(), 0.0f);
}

// Without a view the ray's outputs stay, the radius is 0 and projections fail with a report.
TEST_F(ViewUtilsTest, NoActiveView)
{
    hosttest::setBatchMode(true);
    Eigen::Vector3f origin(1, 2, 3), direction(4, 5, 6);
    EigenUtils::viewToWorld(400, 300, origin, direction);
    EXPECT_EQ(origin, Eigen::Vector3f(1, 2, 3));
    EXPECT_EQ(direction, Eigen::Vector3f(4, 5, 6));
    EXPECT_EQ(EigenUtils::screenRadiusToWorld(400, 300, 50, Eigen::Vector3f::Zero()), 0.0f);

    Eigen::Vector2f normal(7, 7);
    EXPECT_FALSE(EigenUtils::worldToViewNormal(Eigen::Vector3f::Zero(), Eigen::Vector3f(1, 0, 0), normal));
    EXPECT_EQ(normal, Eigen::Vector2f(0, 0));
    EXPECT_FALSE(hosttest::statusReports().empty());

    Eigen::Matrix<float, 4, 4, Eigen::RowMajor> mvp;
    unsigned int x = 0, y = 0, w = 0, h = 0;
    EXPECT_FALSE(Utils::getMVPMatrix(mvp, x, y, w, h));
}

TEST_F(ViewUtilsTest, ScreenRadiusInWorldUnits)
{
    EXPECT_EQ(EigenUtils::screenRadiusToWorld(400, 300, 0, Eigen::Vector3f::Zero()), 0.0f);

    // Perspective: twice as far, about twice as long.
    const float near = EigenUtils::screenRadiusToWorld(400, 300, 50, Eigen::Vector3f(0, 0, 0));
    const float far = EigenUtils::screenRadiusToWorld(400, 300, 50, Eigen::Vector3f(0, 0, -10));
    ASSERT_GT(near, 0.0f);
    EXPECT_NEAR(far / near, 2.0f, 0.02f);

    // Orthographic: the same at any distance.
    ASSERT_TRUE(MGlobal::executeCommand("setAttr perspShape.orthographic 1"));
    ASSERT_TRUE(MGlobal::executeCommand("setAttr perspShape.orthographicWidth 8"));
    const float orthoNear = EigenUtils::screenRadiusToWorld(400, 300, 50, Eigen::Vector3f(0, 0, 0));
    const float orthoFar = EigenUtils::screenRadiusToWorld(400, 300, 50, Eigen::Vector3f(0, 0, -10));
    EXPECT_GT(orthoNear, 0.0f);
    EXPECT_NEAR(orthoFar, orthoNear, 1e-5f);
}

TEST_F(ViewUtilsTest, ScreenDirectionOfANormal)
{
    struct Case
    {
        Eigen::Vector3f normal;
        Eigen::Vector2f expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0}},    // along the view: no direction
        {{0, 0, -3}, {0, 0}},
        {{1, 0, 0}, {1, 0}},    // right on the screen
        {{0, 2, 0}, {0, 1}},    // up (y grows upward)
        {{-1, 0, 0}, {-1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.normal.transpose());
        Eigen::Vector2f out(9, 9);
        ASSERT_TRUE(EigenUtils::worldToViewNormal(Eigen::Vector3f(0, 0, 0), c.normal, out));
        EXPECT_TRUE((out - c.expected).norm() < 1e-5f) << out.transpose();
    }
}

// Row-vector product of the view's matrices: a world point through it lands on its pixel.
TEST_F(ViewUtilsTest, ModelViewProjectionMatchesTheView)
{
    Eigen::Matrix<float, 4, 4, Eigen::RowMajor> mvp;
    unsigned int x = 9, y = 9, w = 0, h = 0;
    ASSERT_TRUE(Utils::getMVPMatrix(mvp, x, y, w, h));
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    const Eigen::Vector3f world(1.0f, -0.5f, 2.0f);
    const Eigen::RowVector4f clip = Eigen::RowVector4f(world.x(), world.y(), world.z(), 1.0f) * mvp;
    const float px = x + (clip.x() / clip.w() * 0.5f + 0.5f) * w;
    const float py = y + (clip.y() / clip.w() * 0.5f + 0.5f) * h;
    short sx = 0, sy = 0;
    ASSERT_TRUE(EigenUtils::worldToView(world, sx, sy));
    EXPECT_EQ(static_cast<short>(std::floor(px)), sx);
    EXPECT_EQ(static_cast<short>(std::floor(py)), sy);
}

TEST_F(ViewUtilsTest, PixelRatioOfTheMainWindow)
{
    hosttest::setBatchMode(true);
    EXPECT_EQ(Utils::pixelRatio(), 1.0f);
    hosttest::setBatchMode(false);
    EXPECT_EQ(Utils::pixelRatio(), 1.0f);

    // Qt reads its scale setting when the application is made: a fresh host makes a new one.
    const QByteArray before = qgetenv("QT_SCALE_FACTOR");
    qputenv("QT_SCALE_FACTOR", "2");
    hosttest::HostTest::SetUp();
    EXPECT_EQ(Utils::pixelRatio(), 2.0f);
    if (before.isEmpty())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", before);
    hosttest::HostTest::SetUp();
}

Eigen::Vector3d tumblePivot(const char* cameraShape)
{
    MSelectionList list;
    MObject node;
    if (!list.add(cameraShape) || !list.getDependNode(0, node)) return Eigen::Vector3d::Constant(-99);
    const MPlug pivot = MFnDependencyNode(node).findPlug("tumblePivot", true);
    return {pivot.child(0).asDouble(), pivot.child(1).asDouble(), pivot.child(2).asDouble()};
}

// The MEL line sets the tumble pivot of the camera the focused model panel looks through.
TEST_F(ViewUtilsTest, CameraInterestIsTheViewCamerasTumblePivot)
{
    ASSERT_TRUE(Utils::setCameraInterest(Eigen::Vector3f(1.5f, -2.0f, 0.25f)));
    EXPECT_TRUE(tumblePivot("perspShape").isApprox(Eigen::Vector3d(1.5, -2.0, 0.25))) << tumblePivot("perspShape");

    MStringArray made;
    ASSERT_TRUE(MGlobal::executeCommand("camera -n side", made));
    ASSERT_EQ(made.length(), 2u);
    ASSERT_TRUE(hosttest::setViewCamera(made[0].asChar()));
    ASSERT_TRUE(Utils::setCameraInterest(Eigen::Vector3f(0.0f, 3.0f, 0.0f)));
    EXPECT_TRUE(tumblePivot(made[1].asChar()).isApprox(Eigen::Vector3d(0, 3, 0)));
    EXPECT_TRUE(tumblePivot("perspShape").isApprox(Eigen::Vector3d(1.5, -2.0, 0.25)));
    EXPECT_TRUE(hosttest::errors().empty());
}

} // namespace
