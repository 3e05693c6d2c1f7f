// The radius and intensity tools: their drags set the shared brush settings, their feedback is
// recorded by the host's draw manager.
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MUIDrawManager.h>

#include <string>

#include "Context/Tools/IntensityTool.h"
#include "Context/Tools/RadiusTool.h"
#include "Context/Tools/SculptTool/SculptTool.h"
#include "Context/Tools/Tool.h"
#include "HostTesting.h"
#include "ui/UiState.h"

using namespace tovrik;

namespace {

// The tools are handed these events directly, with no mouse driver or active context in between,
// so a test exercises only the tool's own handling.
MEvent at(short x, short y)
{
    return hostimpl::EventAccess::make(x, y, MEvent::kMiddleMouse, 0);
}

// The brush settings are statics of Tool, shared by the whole process. They are saved before each
// test and put back after it, so a radius or intensity set here doesn't leak into later tests.
class SettingToolsTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_radius = Tool::m_radius2d;
        m_intensity = Tool::m_intensity;
    }
    void TearDown() override
    {
        Tool::m_radius2d = m_radius;
        Tool::m_intensity = m_intensity;
        HostTest::TearDown();
    }

    // Runs fn with a recording draw manager and returns what it drew.
    template <typename Fn>
    hostimpl::UiFrame draw(Fn fn)
    {
        // The manager records through a pointer to this frame, so the frame is declared first and
        // outlives it. fn runs before draw returns, which lets callers capture their locals by
        // reference.
        hostimpl::UiFrame frame;
        auto manager = hostimpl::UiDrawAccess::make(&frame);
        hostimpl::UiDrawAccess::FrameContext context;
        fn(*manager, context);
        return frame;
    }

    short m_radius = 50;
    float m_intensity = 1.0f;
};

// Gives the first text item only. With no text drawn the result is empty, which fails the
// comparison with the expected label.
std::string textOf(const hostimpl::UiFrame& frame)
{
    for (const hostimpl::UiItem& item : frame.items)
        if (item.kind == hostimpl::UiItem::Text) return item.text;
    return std::string();
}

TEST_F(SettingToolsTest, RadiusDragIsClampedToZeroAndFourHundred)
{
    struct Case
    {
        short dx;
        short expected;
    };
    // The result is 50 + dx held to 0..400: +500 gives 550, cut to 400, and -80 gives -30, raised
    // to 0. +350 and -50 land exactly on the limits.
    const Case cases[] = {{+500, 400}, {-80, 0}, {+30, 80}, {0, 50}, {+350, 400}, {-50, 0}};
    for (const Case& c : cases)
    {
        // The drag leaves its result in the static, so without this reset the second case would
        // start from 400.
        Tool::m_radius2d = 50;
        RadiusTool tool;
        // A failed ASSERT inside the lambda leaves only the lambda; the check after draw still
        // runs.
        draw([&](MHWRender::MUIDrawManager& dm, const MHWRender::MFrameContext& fc) {
            MEvent press = at(200, 100);
            ASSERT_TRUE(tool.doPress(press, dm, fc));
            // The pointer also moves 40 pixels in y, yet the expected radii depend on dx alone.
            MEvent drag = at(static_cast<short>(200 + c.dx), 140);
            ASSERT_TRUE(tool.doDrag(drag, dm, fc));
            ASSERT_TRUE(tool.doRelease(drag, dm, fc));
        });
        EXPECT_EQ(Tool::m_radius2d, c.expected) << "dx " << c.dx;
    }
}

TEST_F(SettingToolsTest, RadiusFeedbackDrawsCirclesAtThePressPoint)
{
    Tool::m_radius2d = 50;
    RadiusTool tool;
    const hostimpl::UiFrame frame = draw([&](MHWRender::MUIDrawManager& dm, const MHWRender::MFrameContext& fc) {
        MEvent press = at(300, 200);
        tool.doPress(press, dm, fc);
        // 30 pixels to the right takes the radius from 50 to 80. The circles must stay centred on
        // the press at (300, 200), not follow the pointer.
        MEvent drag = at(330, 250);
        tool.doDrag(drag, dm, fc);
        ASSERT_TRUE(tool.drawFeedback(dm, fc));
    });
    EXPECT_TRUE(frame.problems.empty());
    int circles = 0, filled = 0;
    for (const hostimpl::UiItem& item : frame.items)
    {
        if (item.kind != hostimpl::UiItem::Circle) continue;
        ++circles;
        filled += item.filled;
        EXPECT_TRUE(item.is2d);
        EXPECT_TRUE(item.xray);
        EXPECT_DOUBLE_EQ(item.center.x, 300);
        EXPECT_DOUBLE_EQ(item.center.y, 200);
        EXPECT_DOUBLE_EQ(item.radius, 80);
    }
    EXPECT_EQ(circles, 3);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(textOf(frame), "Radius: 80");
}

TEST_F(SettingToolsTest, IntensityFollowsTheBarAndItsText)
{
    struct Case
    {
        short dx;
        float intensity;
        const char* text;
    };
    // From a full bar of 300 pixels.
    const Case cases[] = {{-300, 0.0f, "Intensity 0"},
                          {-290, 10.0f / 300.0f, "Intensity 3"},
                          {-150, 0.5f, "Intensity 50"},
                          {+30, 1.0f, "Intensity 100"},
                          {-400, 0.0f, "Intensity 0"}};
    for (const Case& c : cases)
    {
        // A new tool starts with a full bar. Tool::m_intensity isn't reset between cases: the
        // second begins with it at 0 and still expects 10/300, so the start value comes from the
        // bar.
        IntensityTool tool;
        const hostimpl::UiFrame frame = draw([&](MHWRender::MUIDrawManager& dm, const MHWRender::MFrameContext& fc) {
            MEvent press = at(500, 300);
            ASSERT_TRUE(tool.doPress(press, dm, fc));
            // The intensity is (300 + dx) / 300 held to 0..1, and the text is a whole percentage:
            // -290 leaves 10 pixels, 0.033, shown as 3.
            MEvent drag = at(static_cast<short>(500 + c.dx), 300);
            ASSERT_TRUE(tool.doDrag(drag, dm, fc));
            ASSERT_TRUE(tool.drawFeedback(dm, fc));
        });
        EXPECT_FLOAT_EQ(Tool::m_intensity, c.intensity) << "dx " << c.dx;
        EXPECT_EQ(textOf(frame), c.text) << "dx " << c.dx;
    }
}

TEST_F(SettingToolsTest, IntensityBarStartsWhereThePressLeftTheFilledPart)
{
    IntensityTool tool;
    tool.m_barValue = 150;
    const hostimpl::UiFrame frame = draw([&](MHWRender::MUIDrawManager& dm, const MHWRender::MFrameContext& fc) {
        MEvent press = at(400, 200);
        tool.doPress(press, dm, fc);
        MEvent drag = at(430, 200);
        tool.doDrag(drag, dm, fc);
        tool.drawFeedback(dm, fc);
    });
    EXPECT_EQ(tool.m_barValue, 180);
    // Bar from x = 250 (press point minus the value at press); filled part 180 wide.
    std::vector<hostimpl::UiItem> rects;
    for (const hostimpl::UiItem& item : frame.items)
        if (item.kind == hostimpl::UiItem::Rect) rects.push_back(item);
    // Stops here on a wrong count, as the checks below index both items: the filled part first,
    // then the outline.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(rects[0].filled);
    EXPECT_DOUBLE_EQ(rects[0].center.x - rects[0].scaleX, 250);
    // scaleX is half the width: 90 for the 180 filled pixels, 150 for the outline of the full 300.
    EXPECT_DOUBLE_EQ(rects[0].scaleX, 90);
    EXPECT_FALSE(rects[1].filled);
    EXPECT_DOUBLE_EQ(rects[1].center.x - rects[1].scaleX, 250);
    EXPECT_DOUBLE_EQ(rects[1].scaleX, 150);
    EXPECT_DOUBLE_EQ(rects[1].scaleY, 8);
}

TEST(StampPositions, SpacingAlongTheDrag)
{
    struct Case
    {
        float spacing;
        float distance;
        std::vector<float> along;  // stamp distances from the start
    };
    // Stamps are spread evenly so that the last one meets the pointer: 25 / 10 is cut to 2 stamps,
    // 12.5 apart. The start point itself gets none.
    const Case cases[] = {
        {10.0f, 10.0f, {}},                // exactly one spacing: no stamp yet
        {10.0f, 9.0f, {}},
        {10.0f, 25.0f, {12.5f, 25.0f}},    // 2.5 spacings: two stamps, the last at the pointer
        {10.0f, 30.0f, {10.0f, 20.0f, 30.0f}},
        {0.0f, 25.0f, {}},                 // radius 0: no stamps, no endless loop
        {-3.0f, 25.0f, {}},
        {0.0f, 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        const auto stamps = SculptTool::stampPositions(Eigen::Vector2f(5.0f, 7.0f), Eigen::Vector2f(c.distance, 0.0f),
                                                       c.spacing);
        ASSERT_EQ(stamps.size(), c.along.size()) << "spacing " << c.spacing << " distance " << c.distance;
        for (size_t i = 0; i < stamps.size(); ++i)
        {
            EXPECT_FLOAT_EQ(stamps[i].x, 5.0f + c.along[i]);
            EXPECT_FLOAT_EQ(stamps[i].y, 7.0f);
        }
    }
}

TEST(StampPositions, LongDragsEndExactlyAtThePointerWithTheWholeCount)
{
    // Steps of 1/n summed in single precision drift; the count is whole and the last stamp is
    // the pointer itself.
    for (int n : {3, 7, 10, 49, 333, 1000})
    {
        const Eigen::Vector2f delta(0.1f * n + 0.05f, -0.03f * n);
        // Makes the drag n + 0.5 spacings long, so a small rounding error can't tip the truncated
        // count to n - 1 or n + 1.
        const float spacing = delta.norm() / (static_cast<float>(n) + 0.5f);
        const auto stamps = SculptTool::stampPositions(Eigen::Vector2f(100.0f, 100.0f), delta, spacing);
        ASSERT_EQ(stamps.size(), static_cast<size_t>(n));
        // Compared exactly, since a last stamp reached by adding up steps could be slightly off.
        EXPECT_EQ(stamps.back().x, 100.0f + delta.x());
        EXPECT_EQ(stamps.back().y, 100.0f + delta.y());
    }
}

} // namespace
