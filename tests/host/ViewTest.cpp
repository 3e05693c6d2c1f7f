// The host's 3D view: the default persp camera, M3dView's conversions between port pixels and
// world space in Maya's row-vector convention, cameras moved and changed through MEL, refreshes,
// batch mode, and pictures of the view whose pixels are the port's.
#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MQtUtil.h>
#include <maya/MVector.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdlib>

#include "HostTesting.h"
#include "command/Mel.h"

namespace {

using ViewTest = hosttest::HostTest;

// Runs a script and returns its result. A failure is recorded with the script's text, but the
// result is still returned, so a caller that indexes into it depends on the script having
// succeeded.
hostimpl::MelResult run(const std::string& mel)
{
    hostimpl::MelResult r;
    EXPECT_TRUE(hostimpl::melExecute(mel, false, false, &r)) << mel;
    return r;
}

// Clip coordinates of a world point as a row vector times model-view times projection.
void clipOf(const M3dView& view, const MPoint& p, double c[4])
{
    // A failed ASSERT leaves only this helper, not the calling test, and c is then left unwritten.
    MMatrix mv, pr;
    ASSERT_TRUE(view.modelViewMatrix(mv));
    ASSERT_TRUE(view.projectionMatrix(pr));
    // With row vectors the model-view matrix goes on the left, so it is applied first. The point's
    // w is taken as 1, which is why the fourth row is added unscaled below.
    const MMatrix m = mv * pr;
    for (int j = 0; j < 4; ++j) c[j] = p.x * m(0, j) + p.y * m(1, j) + p.z * m(2, j) + m(3, j);
}

TEST_F(ViewTest, NewSceneLooksThroughPerspAt800By600)
{
    MStatus st;
    M3dView view = M3dView::active3dView(&st);
    ASSERT_TRUE(st);
    EXPECT_EQ(view.portWidth(), 800);
    EXPECT_EQ(view.portHeight(), 600);
    // x and y start at 9 so that the expected zeros can only come from the call having written
    // them.
    unsigned x = 9, y = 9, w = 0, h = 0;
    ASSERT_TRUE(view.viewport(x, y, w, h));
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    MDagPath cam;
    ASSERT_TRUE(view.getCamera(cam));
    EXPECT_EQ(cam.fullPathName(), MString("|persp|perspShape"));
    EXPECT_EQ(run("getPanel -wf;").strings, std::vector<std::string>{"modelPanel4"});
    EXPECT_EQ(run("modelEditor -q -camera modelPanel4;").strings, std::vector<std::string>{"persp"});
    EXPECT_EQ(run("getPanel -to modelPanel4;").strings, std::vector<std::string>{"modelPanel"});
    EXPECT_EQ(run("getAttr persp.translate;").doubles, (std::vector<double>{28.0, 21.0, 28.0}));
    // persp looks at the origin: it projects to the middle of the port, inside the view.
    short px = 0, py = 0;
    // The exact middle, 400.0 by 300.0, lies on the border between two pixels, so the checks below
    // allow one pixel of rounding either way.
    EXPECT_TRUE(view.worldToView(MPoint(0.0, 0.0, 0.0), px, py, &st));
    EXPECT_TRUE(st);
    EXPECT_NEAR(px, 400, 1);
    EXPECT_NEAR(py, 300, 1);
}

TEST_F(ViewTest, PixelRaysAndProjectionsAgree)
{
    // The camera is turned about all three axes and the port is not the default 800 by 600, so a
    // swapped axis, a wrong rotation order or a fixed port size would show up.
    ASSERT_TRUE(hosttest::mel("setAttr persp.translate 3 -2 9; setAttr persp.rotate 10 25 5;"));
    ASSERT_TRUE(hosttest::setPortSize(640, 360));
    M3dView view = M3dView::active3dView();
    // The pixels are the first and last of the port, its middle and one off centre, with x and y
    // kept different where possible.
    for (const auto& px : std::vector<std::pair<short, short>>{{0, 0}, {320, 180}, {639, 359}, {17, 300}})
    {
        MPoint o;
        MVector d;
        // This overload gives a ray, an origin with a unit direction, while the one below gives
        // the points on the near and far planes. The two must describe the same line, and the ray
        // must start on the near plane.
        ASSERT_TRUE(view.viewToWorld(px.first, px.second, o, d));
        EXPECT_NEAR(d.length(), 1.0, 1e-12);
        MPoint nearPt, farPt;
        ASSERT_TRUE(view.viewToWorld(px.first, px.second, nearPt, farPt));
        EXPECT_NEAR((nearPt - o).length(), 0.0, 1e-9);
        MVector nf = farPt - nearPt;
        nf.normalize();
        EXPECT_NEAR((nf - d).length(), 0.0, 1e-9);
        // A point anywhere along the ray is seen in the same pixel, and so does the row-vector
        // product of model-view and projection put it there.
        for (double t : {0.5, 10.0, 300.0})
        {
            // As d has unit length and o lies on the near plane, t is the distance in world units
            // beyond that plane.
            const MPoint p = o + d * t;
            short x = 0, y = 0;
            EXPECT_TRUE(view.worldToView(p, x, y));
            EXPECT_EQ(x, px.first);
            EXPECT_EQ(y, px.second);
            double c[4];
            clipOf(view, p, c);
            // Dividing by w gives -1 to 1 across the port, which is then mapped to pixels. The ray
            // passes through the pixel's centre, so pixel 17 must come out as 17.5, not 17.
            EXPECT_NEAR((c[0] / c[3] + 1.0) * 0.5 * 640, px.first + 0.5, 1e-6);
            EXPECT_NEAR((c[1] / c[3] + 1.0) * 0.5 * 360, px.second + 0.5, 1e-6);
        }
    }
}

TEST_F(ViewTest, WorldToViewTellsWhetherThePointIsInTheView)
{
    M3dView view = M3dView::active3dView();
    // This is the default position of persp, written out, so the cases below hold only while that
    // camera has not been moved.
    MPoint eye(28.0, 21.0, 28.0);
    MVector forward = MPoint(0.0, 0.0, 0.0) - eye;
    forward.normalize();
    struct Case
    {
        const char* what;
        MPoint p;
        bool inside;
    };
    // The near and far cases lie on the line of sight, so only their depth can rule them out. The
    // side case moves at right angles to that line: about 88 units across at a depth of about 45,
    // well outside the picture but between the clipping planes.
    const Case cases[] = {
        {"in front", MPoint(1.0, 0.0, -1.0), true},
        {"behind the camera", eye - forward * 5.0, false},
        {"before the near plane", eye + forward * 0.05, false},
        {"beyond the far plane", eye + forward * 20000.0, false},
        {"off to the side", MPoint(0.0, 0.0, 0.0) + (forward ^ MVector(0.0, 1.0, 0.0)) * 100.0, false},
    };
    for (const Case& c : cases)
    {
        short x = 0, y = 0;
        MStatus st;
        // The return value and the status answer different questions. A point outside the view
        // returns false, yet its status is still success because it could be projected.
        EXPECT_EQ(view.worldToView(c.p, x, y, &st), c.inside) << c.what;
        EXPECT_TRUE(st) << c.what;
    }
    // A point on the camera's eye plane cannot be projected at all.
    short x = 0, y = 0;
    MStatus st;
    // At the eye the clip w is zero and the division has no result, so here the status fails as
    // well as the return value.
    EXPECT_FALSE(view.worldToView(eye, x, y, &st));
    EXPECT_FALSE(st);
}

TEST_F(ViewTest, OrthographicCameraCastsParallelRaysOverItsWidth)
{
    // The command returns two names, the transform first and the shape second. The transform's
    // name is used both to look through the camera and to move it.
    const auto names = run("camera -orthographic 1 -orthographicWidth 20;").strings;
    ASSERT_EQ(names.size(), 2u);
    ASSERT_TRUE(hosttest::mel("modelEditor -e -camera " + names[0] + " modelPanel4;"));
    ASSERT_TRUE(hosttest::mel("setAttr " + names[0] + ".translateZ 50;"));
    M3dView view = M3dView::active3dView();
    MPoint o1, o2;
    MVector d1, d2;
    // The leftmost and rightmost pixels of one row are compared. In a perspective view their
    // directions would differ; here both must be -Z, as the camera has been moved but not turned.
    ASSERT_TRUE(view.viewToWorld(0, 300, o1, d1));
    ASSERT_TRUE(view.viewToWorld(799, 300, o2, d2));
    EXPECT_NEAR((d1 - d2).length(), 0.0, 1e-12);
    EXPECT_NEAR((d1 - MVector(0.0, 0.0, -1.0)).length(), 0.0, 1e-12);
    // The 20 units across fill the 800 pixels (pixel centres half a pixel in from the edges).
    EXPECT_NEAR(o2.x - o1.x, 20.0 * 799.0 / 800.0, 1e-9);
    // At 800 pixels for 20 units, one unit is 40 pixels, so x = 5 lands at 400 + 5 * 40 = 600. The
    // depth of -100 has no effect on the position.
    short x = 0, y = 0;
    EXPECT_TRUE(view.worldToView(MPoint(5.0, 0.0, -100.0), x, y));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 300);
}

TEST_F(ViewTest, CameraCommandTakesAnAngleOfViewOrAFocalLength)
{
    const auto a = run("camera -hfv 54.43;").strings;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1], a[0] + "Shape");
    // An angle of 54.43 degrees and a focal length of 35 fit a film width of 2 * 35 * tan(27.215
    // degrees), about 36. The angle is rounded to two decimals, hence the wider tolerance.
    EXPECT_NEAR(run("getAttr " + a[1] + ".focalLength;").doubles[0], 35.0, 0.01);
    const auto b = run("camera -n closeUp -focalLength 85;").strings;
    EXPECT_EQ(b[0], "closeUp");
    EXPECT_NEAR(run("getAttr closeUp.focalLength;").doubles[0], 85.0, 1e-9);
    // Both ends of the angle's range are refused, as are a negative focal length and a zero width,
    // since none of them describes a usable projection.
    for (const char* bad : {"camera -hfv 0;", "camera -hfv 180;", "camera -focalLength -2;", "camera -ow 0;"})
        EXPECT_FALSE(hosttest::mel(bad)) << bad;
    // The next three name a camera that does not exist, a port without width, and a node that is a
    // shading group and not a camera.
    EXPECT_FALSE(hosttest::mel("modelEditor -e -camera nothing modelPanel4;"));
    EXPECT_FALSE(hosttest::mel("hostView -size 0 10;"));
    EXPECT_FALSE(hosttest::mel("hostView -camera initialShadingGroup;"));
}

TEST_F(ViewTest, TumblePivotIsSetThroughTheFocusedPanelsCamera)
{
    // The sculpt tool's line, with Maya's float formatting of the three coordinates.
    ASSERT_TRUE(hosttest::mel("string $panel = `getPanel -wf`;if( \"modelPanel\" == `getPanel -to $panel` )"
                              "{setAttr (`modelEditor -q -camera $panel`+\".tumblePivot\") 1.5 -2 0.25;}"));
    EXPECT_EQ(run("getAttr perspShape.tumblePivot;").doubles, (std::vector<double>{1.5, -2.0, 0.25}));
    // In batch mode there is no panel with focus, so the line does nothing.
    hosttest::setBatchMode(true);
    ASSERT_TRUE(hosttest::mel("string $panel = `getPanel -wf`;if( \"modelPanel\" == \"\" + $panel )"
                              "{setAttr (`modelEditor -q -camera $panel`+\".tumblePivot\") 0 0 0;}"));
    EXPECT_EQ(run("getAttr perspShape.tumblePivot;").doubles, (std::vector<double>{1.5, -2.0, 0.25}));
}

TEST_F(ViewTest, RefreshesAreJournalled)
{
    M3dView view = M3dView::active3dView();
    ASSERT_TRUE(view.refresh());
    ASSERT_TRUE(view.refresh(true, true));
    ASSERT_TRUE(view.scheduleRefresh());
    ASSERT_TRUE(M3dView::scheduleRefreshAllViews());
    ASSERT_TRUE(hosttest::mel("refresh;"));
    // The entries must come in call order, and refresh without arguments must be recorded with
    // both flags off.
    EXPECT_EQ(hosttest::journal("M3dView::"),
              (std::vector<std::string>{"M3dView::refresh all=0 force=0", "M3dView::refresh all=1 force=1",
                                        "M3dView::scheduleRefresh", "M3dView::scheduleRefreshAllViews"}));
    // The single match is the MEL command's entry. The filter must go by the start of an entry,
    // because M3dView::refresh contains the word too.
    EXPECT_EQ(hosttest::journal("refresh").size(), 1u);
}

TEST_F(ViewTest, ViewsFailWithoutACameraAndInBatchMode)
{
    M3dView unbound;  // not made by active3dView
    MPoint p;
    MVector v;
    EXPECT_FALSE(unbound.viewToWorld(1, 1, p, v));
    EXPECT_FALSE(unbound.refresh());

    // The view is obtained while persp still exists, so the failures below come from the camera
    // having gone and show that an existing view notices it.
    M3dView view = M3dView::active3dView();
    ASSERT_TRUE(hosttest::mel("delete persp;"));
    EXPECT_FALSE(view.viewToWorld(1, 1, p, v));
    MMatrix m;
    EXPECT_FALSE(view.modelViewMatrix(m));
    MDagPath cam;
    EXPECT_FALSE(view.getCamera(cam));

    // Batch mode is switched on only after the camera checks, so that it cannot be the cause of
    // their failures.
    hosttest::setBatchMode(true);
    MStatus st;
    M3dView::active3dView(&st);
    EXPECT_FALSE(st);
    EXPECT_EQ(MQtUtil::mainWindow(), nullptr);
    // The query still succeeds in batch mode and yields one empty string, not an empty list.
    EXPECT_EQ(run("getPanel -wf;").strings, std::vector<std::string>{""});
}

TEST_F(ViewTest, MainWindowIsARealWidgetWithAWindow)
{
    QWidget* w = MQtUtil::mainWindow();
    ASSERT_NE(w, nullptr);
    // Repeated calls must return the same widget, not build a new window each time.
    EXPECT_EQ(w, MQtUtil::mainWindow());
    // Qt gives a widget a window handle only once its native window has been created, so this
    // tells a realised window from a bare QWidget.
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->devicePixelRatio(), 1.0);
    EXPECT_EQ(M3dView::active3dView().devicePixelRatio(), 1.0);
    EXPECT_NE(M3dView::active3dView().widget(), nullptr);
}

// An application event filter sees what Qt delivers, the view's mouse events among them.
class Watcher : public QObject
{
public:
    // Counts the events of interest and returns false, which lets each event go on to its
    // receiver, so watching changes nothing.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        if (e->type() == QEvent::User) ++user;
        return false;
    }
    int presses = 0;
    int user = 0;
};

TEST_F(ViewTest, ApplicationEventFiltersSeeTheEvents)
{
    QWidget* w = MQtUtil::mainWindow();
    ASSERT_NE(w, nullptr);
    Watcher watcher;
    QCoreApplication::instance()->installEventFilter(&watcher);
    QEvent e(QEvent::User);
    // sendEvent delivers before it returns, so the count is ready without running an event loop.
    QCoreApplication::sendEvent(w, &e);
    ASSERT_TRUE(hosttest::mel("hostMouse -press 10 10;"));
    // The filter is removed before the counts are read, and each must be exactly 1: an event
    // delivered twice would fail the test as surely as a lost one.
    QCoreApplication::instance()->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.user, 1);
    EXPECT_EQ(watcher.presses, 1);
}

TEST_F(ViewTest, PixelRatioFollowsQtsScaleSetting)
{
    // A new application after the reset reads the setting.
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    hostimpl::resetHost();
    // The window is requested while the variable is still set, because Qt reads it when the
    // application starts up. The variable is cleared before the first ASSERT, so a failure cannot
    // leave it behind for later tests.
    QWidget* w = MQtUtil::mainWindow();
    ::unsetenv("QT_SCALE_FACTOR");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->devicePixelRatio(), 2.0);
    EXPECT_EQ(M3dView::active3dView().devicePixelRatio(), 2.0);
    // The second reset drops the application that runs at ratio 2. Without it later tests would
    // inherit that scale.
    hostimpl::resetHost();
    ASSERT_NE(MQtUtil::mainWindow(), nullptr);
    EXPECT_EQ(MQtUtil::mainWindow()->windowHandle()->devicePixelRatio(), 1.0);
}

} // namespace
