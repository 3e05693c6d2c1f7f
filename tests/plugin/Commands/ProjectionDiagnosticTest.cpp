// tvTest, the projection diagnostic, and the unregistered Eigen checks beside it.
#include <gtest/gtest.h>

#include <maya/M3dView.h>
#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands/TestCommand/EigenTests.h"
#include "Commands/TestCommand/TestCmd.h"
#include "HostTesting.h"
#include "ui/QtHost.h"

namespace {

// One point as tvTest prints it: the position computed from the matrices, and the pixel that
// worldToView gives.
struct Printed
{
    double screen[2] = {0, 0};
    double view[2] = {0, 0};
};

// The six lines printed after "testEigen:", two points of three lines each.
std::vector<Printed> parse(const std::vector<std::string>& infos)
{
    std::vector<Printed> points;
    // Starts at 1 to skip the heading. Seven lines give i = 1 and i = 4, so two points; an
    // incomplete group at the end is dropped, which is why the caller checks the number of points.
    for (size_t i = 1; i + 2 < infos.size(); i += 3)
    {
        Printed p;
        EXPECT_EQ(infos[i], "Vertex " + std::to_string(points.size()) + ":");
        // sscanf returns the number of values it converted, so 2 means that the label matched and
        // both coordinates were read. On a mismatch the unread ones stay 0.
        EXPECT_EQ(std::sscanf(infos[i + 1].c_str(), "  Screen-space: (%lf, %lf)", &p.screen[0], &p.screen[1]), 2)
            << infos[i + 1];
        EXPECT_EQ(std::sscanf(infos[i + 2].c_str(), "  worldToView:  (%lf, %lf)", &p.view[0], &p.view[1]), 2)
            << infos[i + 2];
        points.push_back(p);
    }
    return points;
}

} // namespace

class ProjectionDiagnosticTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        hosttest::clearRecords();
    }
};

TEST_F(ProjectionDiagnosticTest, PrintsBothProjectionsOfTheTwoPoints)
{
    ASSERT_TRUE(MGlobal::executeCommand("tvTest"));
    const auto infos = hosttest::infos();
    // The heading and three lines for each of two points.
    ASSERT_EQ(infos.size(), 7u);
    EXPECT_EQ(infos[0], "testEigen:");
    const auto printed = parse(infos);
    ASSERT_EQ(printed.size(), 2u);

    M3dView view = M3dView::active3dView();
    MMatrix modelView, projection;
    ASSERT_TRUE(view.modelViewMatrix(modelView));
    ASSERT_TRUE(view.projectionMatrix(projection));
    unsigned int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(view.viewport(x, y, width, height));
    const MPoint points[2] = {MPoint(12, 0, 0), MPoint(0, 0, 0)};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Maya multiplies points as row vectors, so the model-view matrix comes before the
        // projection.
        const MPoint clip = points[i] * (modelView * projection);
        // Dividing by w gives -1 .. 1 across the viewport, which is then scaled to pixels. A point
        // at 0 lands at half the width plus x.
        const double sx = (clip.x / clip.w + 1) * 0.5 * width + x, sy = (clip.y / clip.w + 1) * 0.5 * height + y;
        // Six significant digits are printed.
        EXPECT_NEAR(printed[i].screen[0], sx, 1e-5 * std::fabs(sx) + 1e-3);
        // The relative part allows for the rounding of the printed digits, and the fixed 1e-3
        // keeps the tolerance above zero when the coordinate is near 0.
        EXPECT_NEAR(printed[i].screen[1], sy, 1e-5 * std::fabs(sy) + 1e-3);
        short vx = -1, vy = -1;
        view.worldToView(points[i], vx, vy);
        EXPECT_EQ(printed[i].view[0], vx);
        EXPECT_EQ(printed[i].view[1], vy);
        // Both ways agree to the pixel (the conversion truncates to whole pixels).
        EXPECT_NEAR(printed[i].screen[0], vx + 0.5, 0.5 + 1e-3);
        // Centred on the middle of the pixel: a vy of 200 accepts 200 to 201, widened by 1e-3 for
        // the printed rounding.
        EXPECT_NEAR(printed[i].screen[1], vy + 0.5, 0.5 + 1e-3);
    }
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}

// A camera standing at the origin looking down -Z has both points on its eye plane: neither
// projection can be made, and both print 0.
TEST_F(ProjectionDiagnosticTest, PointsThatCannotBeProjectedPrintZero)
{
    // With this camera the eye-space depth of both points is 0, and so is the clip w, so there is
    // nothing to divide by.
    ASSERT_TRUE(MGlobal::executeCommand("setAttr persp.translate 0 0 0"));
    ASSERT_TRUE(MGlobal::executeCommand("setAttr persp.rotate 0 0 0"));
    hosttest::clearRecords();
    ASSERT_TRUE(MGlobal::executeCommand("tvTest"));
    EXPECT_EQ(hosttest::infos(), (std::vector<std::string>{"testEigen:", "Vertex 0:", "  Screen-space: (0, 0)",
                                                           "  worldToView:  (0, 0)", "Vertex 1:",
                                                           "  Screen-space: (0, 0)", "  worldToView:  (0, 0)"}));
}

TEST_F(ProjectionDiagnosticTest, WithoutAViewTheFailureIsReportedAndTheCommandSucceeds)
{
    hostimpl::ui::setBatchMode(true);
    EXPECT_TRUE(MGlobal::executeCommand("tvTest"));
    // Switched back before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise skip this.
    hostimpl::ui::setBatchMode(false);
    // The heading is printed before the view is needed, so it appears even though no point
    // follows.
    EXPECT_EQ(hosttest::infos(), std::vector<std::string>{"testEigen:"});
    ASSERT_EQ(hosttest::statusReports().size(), 1u);
    EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
    EXPECT_EQ(hosttest::statusReports()[0].file, "Commands/TestCommand/TestProjection");
}

TEST_F(ProjectionDiagnosticTest, EigenChecksPass)
{
    // Runs the command object directly, because the plug-in does not register it under its name.
    tovrik::TestCmd command;
    EXPECT_TRUE(command.doIt(MArgList()));
    EXPECT_EQ(hosttest::infos(), (std::vector<std::string>{"Runing tovrik tests.", "EigenTests PASSED"}));
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_EQ(tovrik::TestCmd::name, MString("tovrikTests"));
    // Not reachable from Maya.
    EXPECT_FALSE(MGlobal::executeCommand("tovrikTests"));
}
