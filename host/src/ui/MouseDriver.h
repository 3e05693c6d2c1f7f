#pragma once
// The mouse driver: delivers press, drag, release and pointer moves to the current tool's
// context through its Viewport 2.0 overloads, then has it draw its feedback; both draw into
// recording draw managers (uiRecords). As in Maya, only the left and middle buttons reach
// doPress, doDrag and doRelease; a right-button gesture stays with the view's menu.
#include <maya/MStatus.h>

namespace hostimpl {
namespace ui {

enum class MouseEvent { Press, Drag, Release, Move };
enum class MouseButton { None, Left, Middle, Right };

struct MouseInput
{
    MouseEvent event = MouseEvent::Press;
    short x = 0;
    short y = 0;
    MouseButton button = MouseButton::None;  // None: the button of the press (drag, release)
    bool shift = false;
    bool ctrl = false;
};

// The context's status for the event; success when no plug-in context is current or the
// button does not reach it. delivered tells whether the context received it.
MStatus deliverMouse(const MouseInput& input, bool* delivered = nullptr);

} // namespace ui
} // namespace hostimpl
