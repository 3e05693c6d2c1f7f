// The show-hide tool through the context: rectangles hide inside or outside, clicks isolate or
// show everything, and the user never ends with nothing shown.
#include <maya/MObjectArray.h>

#include <algorithm>

#include "Mesh/Mesh.h"
#include "SculptRig.h"

using namespace ctxtest;

namespace {

class ShowHideToolTest : public SculptRig
{
protected:
    void SetUp() override
    {
        SculptRig::SetUp();
        ASSERT_TRUE(activate());
    }

    // A Ctrl+Shift gesture from a to b; Shift let go during the drag hides inside.
    MStatus gesture(const MPoint& a, const MPoint& b, bool hideInside)
    {
        MStatus status = press(short(a.x), short(a.y), kLeft, kCtrlShift);
        if (!status) return status;
        status = drag(short(b.x), short(b.y), kLeft, hideInside ? kCtrl : kCtrlShift);
        if (!status) return status;
        return release(short(b.x), short(b.y), kLeft, hideInside ? kCtrl : kCtrlShift);
    }

    std::vector<int> hidden(const tovrik::Mesh& level) const
    {
        std::vector<int> out;
        for (size_t v = 0; v < level.m_visibility.size(); ++v)
            if (!level.m_visibility[v]) out.push_back(int(v));
        return out;
    }
    size_t visibleTriangles(const tovrik::Mesh& level) const { return level.m_triangles.size() / 3; }
    tovrik::Mesh& current() const { return *multiMesh()->getCurrentLevel(); }
};

TEST_F(ShowHideToolTest, RectangleHidesOutsideOrInside)
{
    // Around the middle 3 x 3 vertices (x and z from -1 to 1), bounds half a unit out.
    const MPoint a = pixelOf(-1.5, 0, -1.5), b = pixelOf(1.5, 0, 1.5);
    ASSERT_TRUE(gesture(a, b, false));
    const std::vector<int> middle = {6, 7, 8, 11, 12, 13, 16, 17, 18};
    std::vector<int> outside;
    for (int v = 0; v < 25; ++v)
        if (!std::count(middle.begin(), middle.end(), v)) outside.push_back(v);
    EXPECT_EQ(hidden(current()), outside);
    EXPECT_EQ(visibleTriangles(current()), 8u);  // the four middle quads

    // Shown again by a click on empty space, then the inside hidden.
    const MPoint empty = pixelOf(6, 0, 0);
    ASSERT_TRUE(gesture(empty, empty, false));
    EXPECT_TRUE(hidden(current()).empty());
    // Inside: around the centre vertex alone, whose four quads go.
    ASSERT_TRUE(gesture(pixelOf(-0.5, 0, -0.5), pixelOf(0.5, 0, 0.5), true));
    EXPECT_EQ(hidden(current()), std::vector<int>{12});
    EXPECT_EQ(visibleTriangles(current()), 24u);
    // Hidden vertices stay hidden under a later rectangle that does not reach them.
    ASSERT_TRUE(gesture(pixelOf(1.5, 0, 1.5), pixelOf(2.5, 0, 2.5), true));
    EXPECT_EQ(hidden(current()), (std::vector<int>{4, 12}));
    // Hiding the middle inside would hide every quad: everything is shown instead.
    ASSERT_TRUE(gesture(a, b, true));
    EXPECT_TRUE(hidden(current()).empty());
}

TEST_F(ShowHideToolTest, FeedbackIsGreenForOutsideAndRedForInside)
{
    const MPoint a = pixelOf(-1, 0, -1), b = pixelOf(1, 0, 1);
    for (bool hideInside : {false, true})
    {
        ASSERT_TRUE(press(short(a.x), short(a.y), kLeft, kCtrlShift));
        ASSERT_TRUE(drag(short(b.x), short(b.y), kLeft, hideInside ? kCtrl : kCtrlShift));
        const hostimpl::UiFrame* frame = lastFeedback();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->problems.empty());
        std::vector<const hostimpl::UiItem*> rects;
        for (const auto& item : frame->items)
            if (item.kind == hostimpl::UiItem::Rect) rects.push_back(&item);
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_TRUE(rects[0]->filled);
        EXPECT_FLOAT_EQ(rects[0]->color.r, hideInside ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(rects[0]->color.g, hideInside ? 0.0f : 1.0f);
        EXPECT_FALSE(rects[1]->filled);
        EXPECT_DOUBLE_EQ(rects[1]->center.x, 0.5 * (a.x + b.x));
        EXPECT_DOUBLE_EQ(rects[1]->scaleX, 0.5 * std::fabs(b.x - a.x));
        ASSERT_TRUE(release(short(b.x), short(b.y), kLeft, kCtrlShift));
    }
}

TEST_F(ShowHideToolTest, ClickIsolatesOrShowsAllAndTwoPixelsAreARectangle)
{
    const MPoint on = pixelOf(0.2, 0, 0.2);
    // A click with a one-pixel motion isolates the mesh under the pointer: its one mesh stays.
    ASSERT_TRUE(press(short(on.x), short(on.y), kLeft, kCtrlShift));
    ASSERT_TRUE(drag(short(on.x + 1), short(on.y + 1), kLeft, kCtrlShift));
    ASSERT_TRUE(release(short(on.x + 1), short(on.y + 1), kLeft, kCtrlShift));
    EXPECT_TRUE(hidden(current()).empty());
    // Two pixels make a rectangle around no vertex: hiding everything outside it would leave
    // nothing, so everything is shown.
    ASSERT_TRUE(press(short(on.x), short(on.y), kLeft, kCtrlShift));
    ASSERT_TRUE(drag(short(on.x + 2), short(on.y), kLeft, kCtrlShift));
    ASSERT_TRUE(release(short(on.x + 2), short(on.y), kLeft, kCtrlShift));
    EXPECT_TRUE(hidden(current()).empty());
    EXPECT_EQ(visibleTriangles(current()), 32u);
}

// On two levels with the coarse one shown, a rectangle that keeps a face of the fine level but
// none of the shown level would leave an invisible mesh: everything is shown instead.
TEST_F(ShowHideToolTest, NothingLeftOnTheShownLevelShowsEverything)
{
    ASSERT_TRUE(edit("-o down"));
    ASSERT_EQ(multiMesh()->m_levels.size(), 2u);
    ASSERT_EQ(multiMesh()->m_currentLevel, 0u);
    // Around the fine quad from (0, 0) to (1, 1): one coarse vertex inside, no coarse face.
    ASSERT_TRUE(gesture(pixelOf(-0.2, 0, -0.2), pixelOf(1.2, 0, 1.2), false));
    for (const auto& level : multiMesh()->m_levels) EXPECT_TRUE(hidden(*level).empty());
    EXPECT_GT(visibleTriangles(current()), 0u);
}

// A listed shape without a sculpt mesh is passed over by the rectangle and the click.
TEST_F(ShowHideToolTest, ShapeWithoutAMultiMeshIsSkipped)
{
    tovrik::MeshSwitching& state = context()->getMeshSwitching();
    state.m_tvMeshes.append(cstest::nodeNamed("planeShape"));
    ASSERT_TRUE(gesture(pixelOf(-1.5, 0, -1.5), pixelOf(1.5, 0, 1.5), false));
    EXPECT_EQ(hidden(current()).size(), 16u);
    const MPoint empty = pixelOf(6, 0, 0);
    ASSERT_TRUE(gesture(empty, empty, false));
    EXPECT_TRUE(hidden(current()).empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
    MObjectArray shapes;
    for (unsigned i = 0; i + 1 < state.m_tvMeshes.length(); ++i) shapes.append(state.m_tvMeshes[i]);
    state.m_tvMeshes = shapes;
}

} // namespace

namespace {

// Two planes under one deformer, side by side: "plane" at the origin, "other" 5 units along X.
class ShowHideTwoMeshesTest : public ShowHideToolTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_settings.reset(new SettingsGuard());
        ASSERT_TRUE(hosttest::loadPlugin());
        ASSERT_TRUE(mel("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n plane"));
        ASSERT_TRUE(mel("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n other"));
        ASSERT_TRUE(mel("setAttr other.translateX 5"));
        MStringArray result;
        ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane other", result));
        ASSERT_EQ(result.length(), 1u);
        m_deformerName = result[0].asChar();
        m_deformer = cstest::nodeNamed(result[0]);
        ASSERT_TRUE(mel("tvAddLayer -d " + m_deformerName));
        ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].selected 1"));
        ASSERT_TRUE(mel("setAttr persp.translate 2.5 15 0"));
        ASSERT_TRUE(mel("setAttr persp.rotate -90 0 0"));
        m_context = melString("tovrikCtxCmd -d " + m_deformerName);
        ASSERT_FALSE(m_context.empty());
        ASSERT_TRUE(activate());
        ASSERT_EQ(context()->getMeshSwitching().m_tvMeshes.length(), 2u);
    }

    tovrik::Mesh& levelOf(unsigned shape) const
    {
        MFnDependencyNode fn(context()->getMeshSwitching().m_tvMeshes[shape]);
        return *dynamic_cast<tovrik::MeshNode*>(fn.userNode())->m_multiMesh->getCurrentLevel();
    }
    MStatus click(const MPoint& at) { return gesture(at, at, false); }
};

} // namespace

// The click picks what is shown: on the place of a face a rectangle hid it finds empty space and
// shows everything, where the faces the ray index was built with would isolate the plane.
TEST_F(ShowHideTwoMeshesTest, ClickWhereFacesWereHiddenShowsEverything)
{
    // A click on the plane isolates it (and builds both meshes' ray indices); one on empty
    // space, beyond both, shows both again.
    ASSERT_TRUE(click(pixelOf(0.2, 0, 0.2)));
    EXPECT_TRUE(hidden(levelOf(0)).empty());
    EXPECT_EQ(hidden(levelOf(1)).size(), 25u);
    ASSERT_TRUE(click(pixelOf(2.5, 0, 4)));
    EXPECT_TRUE(hidden(levelOf(1)).empty());

    // Hide the plane's corner vertex (-2, 0, 2): its first quad goes.
    ASSERT_TRUE(gesture(pixelOf(-2.3, 0, 1.7), pixelOf(-1.7, 0, 2.3), true));
    EXPECT_EQ(hidden(levelOf(0)), std::vector<int>{0});
    EXPECT_EQ(visibleTriangles(levelOf(0)), 30u);

    ASSERT_TRUE(click(pixelOf(-1.5, 0, 1.5)));
    EXPECT_TRUE(hidden(levelOf(0)).empty());
    EXPECT_TRUE(hidden(levelOf(1)).empty());
    EXPECT_EQ(visibleTriangles(levelOf(1)), 32u);
}
