/*
 * Lets a test drive the host and read back what it did, mostly by forwarding to hostimpl. A test
 * prepares the host (faults, port size, camera, tool), acts through MEL, the plug-in loader or the
 * mouse, then reads messages, status reports, the journal, compute counts and feedback records.
 * That state belongs to the host and is shared by these functions, so the fixture resets the host
 * on both sides of a test. The mouse functions end in one helper that hands a MouseInput to the
 * driver.
 */
#include "HostTesting.h"

#include "render/FrameDriver.h"
#include "ui/Contexts.h"
#include "ui/MouseDriver.h"
#include "ui/QtHost.h"
#include "ui/Views.h"

#include "command/Mel.h"
#include "dg/Dg.h"
#include "plugin/PluginLoader.h"

namespace hosttest {

void HostTest::SetUp()
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
}

// A test that provokes a stale plug use on purpose has to call clearRecords before it ends,
// because that empties the list this loop turns into failures.
void HostTest::TearDown()
{
    // Maya gives no such safety net: any use of a networked plug after a graph change is a fault.
    for (const std::string& use : hostimpl::staleNetworkedPlugUses()) ADD_FAILURE() << use;
    hostimpl::resetHost();
    hostimpl::setEcho(true);
}

namespace {
std::vector<std::string> messagesOf(MessageKind kind)
{
    std::vector<std::string> r;
    for (const auto& m : hostimpl::messages())
        if (m.kind == kind) r.push_back(m.text);
    return r;
}
} // namespace

std::vector<std::string> errors() { return messagesOf(MessageKind::Error); }
std::vector<std::string> staleNetworkedPlugUses() { return hostimpl::staleNetworkedPlugUses(); }
std::vector<std::string> warnings() { return messagesOf(MessageKind::Warning); }
std::vector<std::string> infos() { return messagesOf(MessageKind::Info); }
const std::vector<StatusReport>& statusReports() { return hostimpl::statusReports(); }

std::vector<std::string> perrorTexts()
{
    std::vector<std::string> r;
    for (const auto& s : hostimpl::statusReports())
        if (s.kind == ReportKind::PError) r.push_back(s.text);
    return r;
}

const std::vector<std::string>& journal() { return hostimpl::journalEntries(); }

// Matches leading text only: "refresh" finds "refresh all force", an entry shorter than the prefix
// is passed over, and an empty prefix returns the whole journal.
std::vector<std::string> journal(const std::string& prefix)
{
    std::vector<std::string> r;
    for (const auto& e : hostimpl::journalEntries())
        if (e.compare(0, prefix.size(), prefix) == 0) r.push_back(e);
    return r;
}

// Empties four logs in place, so a reference taken earlier from statusReports() or journal() sees
// them emptied too. Planned faults, feedback records and compute counts are not touched here;
// compare a count with one taken earlier.
void clearRecords()
{
    hostimpl::staleNetworkedPlugUses().clear();
    hostimpl::messages().clear();
    hostimpl::statusReports().clear();
    hostimpl::journalEntries().clear();
}

void failCall(const std::string& call, const std::string& arg, int onCall, MStatus::MStatusCode code)
{
    hostimpl::FaultRule rule;
    rule.call = call;
    // Left unset, the rule matches whatever the argument is, so an empty string cannot be singled
    // out as the argument.
    if (!arg.empty()) rule.arg = arg;
    rule.onCall = onCall;
    rule.code = code;
    hostimpl::addFault(rule);
}

MStatus mel(const std::string& source) { return hostimpl::melExecute(source, false, true, nullptr); }

// A result of 0 can mean a missing node as well as one that has not been computed yet.
int computeCount(const MObject& node)
{
    const hostimpl::NodeImpl* n = hostimpl::nodePtr(node);
    return n ? n->computeCount : 0;
}

int computeCount(const std::string& nodeName)
{
    const hostimpl::NodeImpl* n = hostimpl::findNode(nodeName);
    return n ? n->computeCount : 0;
}

std::string pluginPath()
{
#ifdef TOVRIK_PLUGIN_PATH
    return TOVRIK_PLUGIN_PATH;
#else
    return std::string();
#endif
}

MStatus loadPlugin() { return hostimpl::loadPlugin(pluginPath()); }
MStatus unloadPlugin() { return hostimpl::unloadPlugin("tovrik"); }

} // namespace hosttest

namespace hosttest {

bool setPortSize(int width, int height) { return hostimpl::ui::setPortSize(width, height); }
bool setViewCamera(const std::string& camera) { return hostimpl::ui::setViewCamera(camera); }
void setBatchMode(bool batch) { hostimpl::ui::setBatchMode(batch); }
MStatus setToolTo(const std::string& context) { return hostimpl::setToolTo(context); }
std::string currentTool() { return hostimpl::currentToolName(); }

namespace {
MStatus mouse(hostimpl::ui::MouseEvent e, short x, short y, hostimpl::ui::MouseButton b, bool shift, bool ctrl)
{
    hostimpl::ui::MouseInput in;
    in.event = e;
    in.x = x;
    in.y = y;
    in.button = b;
    in.shift = shift;
    in.ctrl = ctrl;
    return hostimpl::ui::deliverMouse(in);
}
hostimpl::ui::MouseButton toButton(Button b)
{
    return b == Button::Left ? hostimpl::ui::MouseButton::Left
                             : b == Button::Middle ? hostimpl::ui::MouseButton::Middle : hostimpl::ui::MouseButton::Right;
}
} // namespace

MStatus mousePress(short x, short y, Button button, bool shift, bool ctrl)
{
    return mouse(hostimpl::ui::MouseEvent::Press, x, y, toButton(button), shift, ctrl);
}
MStatus mouseDrag(short x, short y, bool shift, bool ctrl)
{
    return mouse(hostimpl::ui::MouseEvent::Drag, x, y, hostimpl::ui::MouseButton::None, shift, ctrl);
}
MStatus mouseRelease(short x, short y, bool shift, bool ctrl)
{
    return mouse(hostimpl::ui::MouseEvent::Release, x, y, hostimpl::ui::MouseButton::None, shift, ctrl);
}
MStatus mouseMove(short x, short y, bool shift, bool ctrl)
{
    return mouse(hostimpl::ui::MouseEvent::Move, x, y, hostimpl::ui::MouseButton::None, shift, ctrl);
}

MStatus mouseStroke(short x0, short y0, short x1, short y1, int steps, Button button, bool shift, bool ctrl)
{
    if (MStatus st = mousePress(x0, y0, button, shift, ctrl); !st) return st;
    // Integer steps, truncated toward zero: x from 10 to 20 in 4 steps drags to 12, 15, 17 and 20.
    // The last step lands exactly on the end point, where the release follows. With steps of 0 or
    // less there are no drags, just press and release. A failed press or drag ends the stroke with
    // its status and no release is sent.
    for (int i = 1; i <= steps; ++i)
    {
        const short x = static_cast<short>(x0 + (x1 - x0) * i / steps);
        const short y = static_cast<short>(y0 + (y1 - y0) * i / steps);
        if (MStatus st = mouseDrag(x, y, shift, ctrl); !st) return st;
    }
    return mouseRelease(x1, y1, shift, ctrl);
}

const std::vector<hostimpl::UiEventRecord>& uiRecords() { return hostimpl::uiRecords(); }
const hostimpl::UiEventRecord* lastUiRecord() { return hostimpl::currentUiRecord(); }

// The pointer is borrowed: the context record keeps ownership, so do not delete it.
MPxContext* context(const std::string& name)
{
    hostimpl::ContextRecord* rec = hostimpl::findContext(name);
    return rec ? rec->context.get() : nullptr;
}

MEvent makeEvent(short x, short y, Button button, bool shift, bool ctrl)
{
    // The right button gives no button bits at all, only the modifiers.
    const int bits = button == Button::Left ? MEvent::kLeftMouse : button == Button::Middle ? MEvent::kMiddleMouse : 0;
    return hostimpl::EventAccess::make(x, y, bits, (shift ? MEvent::shiftKey : 0) | (ctrl ? MEvent::controlKey : 0));
}

// The manager records into m_frame through its address, so m_frame must stay declared before
// m_manager: it is then built first and destroyed last.
UiDrawRecorder::UiDrawRecorder() : m_manager(hostimpl::UiDrawAccess::make(&m_frame)) {}

hostimpl::render::Image renderView() { return hostimpl::render::renderView(hostimpl::render::DisplayMode::Shaded); }

} // namespace hosttest

