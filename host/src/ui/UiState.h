#pragma once
// The interactive side of the stand-in host: mouse events, tool contexts, the feedback draw
// recording and the views. Host code reaches the private parts of the Maya classes through the
// Access structs below.
#include <maya/MColor.h>
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MPoint.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MUIDrawManager.h>
#include <maya/MVector.h>

#include <memory>
#include <string>
#include <vector>

namespace hostimpl {

struct EventAccess
{
    static MEvent make(short x, short y, int button, int modifiers)
    {
        MEvent e;
        e.m_x = x;
        e.m_y = y;
        e.m_button = button;
        e.m_modifiers = modifiers;
        return e;
    }
};

struct ContextAccess
{
    static const MString& helpString(const MPxContext& c) { return c.m_helpString; }
    static const MString& titleString(const MPxContext& c) { return c.m_titleString; }
    static const char* cursor(const MPxContext& c) { return c.m_cursor; }
    static void*& host(MPxContext& c) { return c.m_host; }
    static MSyntax& syntax(MPxContextCommand& c) { return c.m_syntax; }
    static MArgParser& parser(MPxContextCommand& c) { return c.m_parser; }
};

// One recorded MUIDrawManager call that draws, with the state it was drawn in.
struct UiItem
{
    enum Kind { Line, LineStrip, LineList, Mesh, Point, Rect, Circle, Text };
    Kind kind = Line;
    bool is2d = false;
    MHWRender::MUIDrawManager::Primitive primitive = MHWRender::MUIDrawManager::kLines;
    std::vector<MPoint> points;  // line ends, strip/list/mesh positions, the point
    std::vector<unsigned> indices;  // mesh index list (empty: in order)
    MPoint center;               // rect, circle, text position
    MVector up, normal;          // rect up and normal, circle normal
    double scaleX = 0, scaleY = 0, radius = 0;
    bool filled = false;
    std::string text;
    MHWRender::MUIDrawManager::TextAlignment alignment = MHWRender::MUIDrawManager::kLeft;
    // State at the call.
    MColor color;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    unsigned depthPriority = 0;
    bool xray = false;
};

// What one feedback pass drew: the items in call order and every call by name.
struct UiFrame
{
    std::vector<UiItem> items;
    std::vector<std::string> calls;  // "beginDrawInXray", "setColor 1 1 1 0.5", "circle2d 400 300 50 filled", ...
    // Misuse, each also reported as an error: a call outside a drawable, unbalanced begin and end.
    std::vector<std::string> problems;

    // Drawing state.
    bool open = false;
    bool xrayOpen = false;
    MColor color;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    unsigned depthPriority = 0;
    void resetState();
};

// One mouse event delivered to the current context and what it drew: the event's own draw
// manager calls, then the context's drawFeedback, into one frame.
struct UiEventRecord
{
    std::string event;  // "press", "drag", "release", "move"
    std::string context;
    MStatus eventStatus;
    MStatus feedbackStatus;
    UiFrame frame;     // drawn through the event's draw manager
    UiFrame feedback;  // drawn by drawFeedback after the event
};

// Records since the last reset or tool change, oldest first.
std::vector<UiEventRecord>& uiRecords();
// What the view shows over the scene: the newest record's frames (null without one).
const UiEventRecord* currentUiRecord();
void clearUiRecords();

struct UiDrawAccess
{
    static std::unique_ptr<MHWRender::MUIDrawManager, void (*)(MHWRender::MUIDrawManager*)> make(UiFrame* frame)
    {
        return {new MHWRender::MUIDrawManager(frame), [](MHWRender::MUIDrawManager* m) { delete m; }};
    }
    struct FrameContext : MHWRender::MFrameContext
    {
    };
};

} // namespace hostimpl
