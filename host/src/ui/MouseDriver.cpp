/*
 * Turns one mouse input into everything the host does with it. The input is first resolved to a
 * definite button, then journaled, sent to the view widget as a Qt event, and passed to the
 * current context together with a recording draw manager. The context's feedback is drawn next
 * into a second frame, and both frames are stored as one record. The button held since the press
 * and the list of records live in a single shared state that a host reset clears.
 */
#include "ui/MouseDriver.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include "core/HostState.h"
#include "ui/Contexts.h"
#include "ui/QtHost.h"
#include "ui/UiState.h"
#include "ui/Views.h"

namespace hostimpl {

namespace {

struct DriverState
{
    ui::MouseButton pressed = ui::MouseButton::None;  // the held button between press and release
    std::vector<UiEventRecord> records;
};

DriverState& driver()
{
    static DriverState s;
    return s;
}

struct ResetDriver
{
    ResetDriver()
    {
        addResetHook("mouse", [] { driver() = DriverState(); });
    }
} resetDriver;

} // namespace

std::vector<UiEventRecord>& uiRecords() { return driver().records; }

// Points into the record vector, so the pointer is good only until the next event is recorded or
// the records are cleared.
const UiEventRecord* currentUiRecord() { return driver().records.empty() ? nullptr : &driver().records.back(); }

void clearUiRecords() { driver().records.clear(); }

namespace ui {

namespace {

const char* eventName(MouseEvent e)
{
    switch (e)
    {
    case MouseEvent::Press: return "press";
    case MouseEvent::Drag: return "drag";
    case MouseEvent::Release: return "release";
    case MouseEvent::Move: return "move";
    }
    return "";
}

int buttonBits(MouseButton b)
{
    // Right and None both give 0, which deliverMouse uses to keep those presses, drags and
    // releases from the context.
    return b == MouseButton::Left ? MEvent::kLeftMouse : b == MouseButton::Middle ? MEvent::kMiddleMouse : 0;
}

// The same gesture as a Qt event to the view's widget, so event filters on the application
// object see it as they would in Maya.
void sendQtEvent(const MouseInput& in, MouseButton button)
{
    QWidget* view = viewWidget();
    // Without a view widget or an application, as in batch mode, no Qt event is sent, but the
    // context is still served.
    if (!view || !applicationExists()) return;
    // Host y grows upwards and Qt's downwards, so y is flipped, and the half pixel aims at the
    // pixel's centre. In a port 600 high, position (10, 0) becomes (10.5, 599.5), in the bottom
    // row.
    const QPointF local(in.x + 0.5, portHeight() - in.y - 0.5);
    const Qt::MouseButton qb = button == MouseButton::Left     ? Qt::LeftButton
                               : button == MouseButton::Middle ? Qt::MiddleButton
                               : button == MouseButton::Right  ? Qt::RightButton
                                                               : Qt::NoButton;
    Qt::KeyboardModifiers mods;
    if (in.shift) mods |= Qt::ShiftModifier;
    if (in.ctrl) mods |= Qt::ControlModifier;
    const QEvent::Type type = in.event == MouseEvent::Press     ? QEvent::MouseButtonPress
                              : in.event == MouseEvent::Release ? QEvent::MouseButtonRelease
                                                                : QEvent::MouseMove;
    // Qt wants the buttons still down after the event: none after a release, the held one during a
    // drag, and none for a move, whose button is None.
    const Qt::MouseButtons held = in.event == MouseEvent::Release ? Qt::MouseButtons() : Qt::MouseButtons(qb);
    QMouseEvent e(type, local, view->mapToGlobal(local.toPoint()), in.event == MouseEvent::Drag || in.event == MouseEvent::Move ? Qt::NoButton : qb, held, mods);
    QCoreApplication::sendEvent(view, &e);
}

} // namespace

MStatus deliverMouse(const MouseInput& in, bool* delivered)
{
    if (delivered) *delivered = false;
    // The reference stays good even if a reset runs during the event, because the reset assigns to
    // the same static object.
    DriverState& d = driver();
    MouseButton button = in.button;
    if (in.event == MouseEvent::Press)
        d.pressed = button == MouseButton::None ? MouseButton::Left : button;
    // A drag or release that names no button takes the one from the press. After a right press, a
    // plain drag therefore counts as right and stays away from the context. With no press before
    // it the button remains None, and the event is not delivered either.
    if (in.event == MouseEvent::Drag || in.event == MouseEvent::Release)
        if (button == MouseButton::None) button = d.pressed;
    if (in.event == MouseEvent::Press) button = d.pressed;
    if (in.event == MouseEvent::Move) button = MouseButton::None;
    // Cleared only after the release has taken its button from it above.
    if (in.event == MouseEvent::Release) d.pressed = MouseButton::None;

    // Written before any handler runs, so this entry comes ahead of whatever the context journals
    // for the event.
    journal(std::string("mouse ") + eventName(in.event) + " " + std::to_string(in.x) + " " + std::to_string(in.y) +
            (button == MouseButton::Left ? " left" : button == MouseButton::Middle ? " middle"
             : button == MouseButton::Right ? " right" : "") +
            (in.shift ? " shift" : "") + (in.ctrl ? " ctrl" : ""));
    sendQtEvent(in, button);

    ContextRecord* rec = currentContext();
    if (!rec) return MS::kSuccess;
    // The right button is Maya's: the context never sees its press, drags or release.
    if (in.event != MouseEvent::Move && buttonBits(button) == 0) return MS::kSuccess;

    MEvent e = EventAccess::make(in.x, in.y, buttonBits(button),
                                 (in.shift ? MEvent::shiftKey : 0) | (in.ctrl ? MEvent::controlKey : 0));
    // Kept local until the end: while the handlers run, currentUiRecord still gives the previous
    // event's record.
    UiEventRecord r;
    r.event = eventName(in.event);
    r.context = rec->name;
    UiDrawAccess::FrameContext frameContext;
    {
        // The inner scope destroys this draw manager before the one for the feedback is made.
        auto mgr = UiDrawAccess::make(&r.frame);
        MPxContext& ctx = *rec->context;
        switch (in.event)
        {
        case MouseEvent::Press: r.eventStatus = ctx.doPress(e, *mgr, frameContext); break;
        case MouseEvent::Drag: r.eventStatus = ctx.doDrag(e, *mgr, frameContext); break;
        case MouseEvent::Release: r.eventStatus = ctx.doRelease(e, *mgr, frameContext); break;
        case MouseEvent::Move: r.eventStatus = ctx.doPtrMoved(e, *mgr, frameContext); break;
        }
    }
    // The context may have been replaced while it handled the event.
    if (ContextRecord* still = currentContext(); still == rec)
    {
        auto mgr = UiDrawAccess::make(&r.feedback);
        r.feedbackStatus = rec->context->drawFeedback(*mgr, frameContext);
    }
    // Runs after both callbacks, since the context may use its tool command until the event is
    // over.
    sweepToolCommands();
    if (delivered) *delivered = true;
    // Copied out because the next line moves r away.
    const MStatus st = r.eventStatus;
    d.records.push_back(std::move(r));
    return st;
}

} // namespace ui
} // namespace hostimpl
