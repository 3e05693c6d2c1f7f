#pragma once
// Test-only API of the stand-in host: a fixture that resets the whole host, the recorded
// messages, status reports and call journal, and the fault plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "core/HostState.h"
#include "render/Rasterizer.h"
#include "ui/UiState.h"

namespace hosttest {

using hostimpl::Message;
using hostimpl::MessageKind;
using hostimpl::ReportKind;
using hostimpl::StatusReport;

// Every test starts and ends with a fresh host, messages kept off the terminal.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

std::vector<std::string> errors();
// Uses of networked plugs the host refused because the graph had changed since they were found
// (each also shown as an error); HostTest fails a test that leaves any.
std::vector<std::string> staleNetworkedPlugUses();
std::vector<std::string> warnings();
std::vector<std::string> infos();
const std::vector<StatusReport>& statusReports();
std::vector<std::string> perrorTexts();
const std::vector<std::string>& journal();
// Journal entries that start with prefix, in order.
std::vector<std::string> journal(const std::string& prefix);
void clearRecords();

// The named host call fails with code: on its k-th matching call (onCall >= 1) or every time (0),
// only for the given key argument when one is given.
void failCall(const std::string& call, const std::string& arg = std::string(), int onCall = 0,
              MStatus::MStatusCode code = MStatus::kFailure);

// Runs MEL through the host's interpreter, undoable as from the script editor.
MStatus mel(const std::string& source);

// How many times the dependency graph has run the node's compute (0 for a non-node).
int computeCount(const MObject& node);
int computeCount(const std::string& nodeName);

// The plug-in built by this tree.
std::string pluginPath();
MStatus loadPlugin();
MStatus unloadPlugin();

// ---- the view, tools and the mouse ------------------------------------------------------------
// The host has one 3D view ("modelPanel4", 800 x 600 pixels, looking through persp). Port pixel
// (x, y) counts from the bottom left corner, y up, as MEvent and M3dView give it.
bool setPortSize(int width, int height);
// Looks through a camera named by its transform or shape (false when there is none).
bool setViewCamera(const std::string& camera);
// Batch mode: no main window (MQtUtil::mainWindow is null) and no active view.
void setBatchMode(bool batch);
// setToolTo: the old context's toolOffCleanup, then the new one's toolOnSetup.
MStatus setToolTo(const std::string& context);
std::string currentTool();

// Mouse events for the current tool, as hostMouse sends them. Drag and release use the button of
// the press; only left and middle reach the context (the right button is Maya's own). Each
// returns the context's status (success when no plug-in context received the event).
enum class Button { Left, Middle, Right };
MStatus mousePress(short x, short y, Button button = Button::Left, bool shift = false, bool ctrl = false);
MStatus mouseDrag(short x, short y, bool shift = false, bool ctrl = false);
MStatus mouseRelease(short x, short y, bool shift = false, bool ctrl = false);
MStatus mouseMove(short x, short y, bool shift = false, bool ctrl = false);
// A whole gesture: press at (x0, y0), drags in `steps` even steps to (x1, y1), release there.
MStatus mouseStroke(short x0, short y0, short x1, short y1, int steps, Button button = Button::Left,
                    bool shift = false, bool ctrl = false);

// What each event delivered to a context drew: the event's draw manager calls (frame) and its
// drawFeedback after it (feedback), oldest first; cleared at reset and when the tool changes.
const std::vector<hostimpl::UiEventRecord>& uiRecords();
const hostimpl::UiEventRecord* lastUiRecord();

// The context of that name made by a context command (null for none or a host tool).
MPxContext* context(const std::string& name);

// For calling a tool's event handlers directly: an event as the driver makes it, and a draw
// manager with a frame context whose drawing is recorded.
MEvent makeEvent(short x, short y, Button button = Button::Left, bool shift = false, bool ctrl = false);
class UiDrawRecorder
{
public:
    UiDrawRecorder();
    MHWRender::MUIDrawManager& drawManager() { return *m_manager; }
    const MHWRender::MFrameContext& frameContext() const { return m_context; }
    const hostimpl::UiFrame& frame() const { return m_frame; }

private:
    hostimpl::UiFrame m_frame;
    std::unique_ptr<MHWRender::MUIDrawManager, void (*)(MHWRender::MUIDrawManager*)> m_manager;
    hostimpl::UiDrawAccess::FrameContext m_context;
};

// A picture of the active view (its camera and port size, the last event's feedback over it).
hostimpl::render::Image renderView();

} // namespace hosttest
