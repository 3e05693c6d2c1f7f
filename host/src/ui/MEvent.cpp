/*
 * Holds one mouse event as plain state: a position, one button value and a set of modifier bits. A
 * context reads them through the getters, and position and modifiers can be changed afterwards
 * through the setters. The button and the modifier bits are separate fields, so a query about one
 * says nothing of the other.
 */
#include <maya/MEvent.h>

MEvent::MEvent() = default;
MEvent::~MEvent() = default;

MStatus MEvent::getPosition(short& x_pos, short& y_pos) const
{
    x_pos = m_x;
    y_pos = m_y;
    return MS::kSuccess;
}

MStatus MEvent::setPosition(short x_pos, short y_pos)
{
    m_x = x_pos;
    m_y = y_pos;
    return MS::kSuccess;
}

// The host's views fill their window, so window and port positions agree.
MStatus MEvent::getWindowPosition(short& x_pos, short& y_pos) const { return getPosition(x_pos, y_pos); }

// The status pointer is optional, so a null one is skipped.
static void ok(MStatus* st)
{
    if (st) *st = MS::kSuccess;
}

MEvent::MouseButtonType MEvent::mouseButton(MStatus* ReturnStatus) const
{
    // A pointer move carries no button; Maya then reports a failed status.
    if (ReturnStatus) *ReturnStatus = m_button ? MS::kSuccess : MS::kFailure;
    return static_cast<MouseButtonType>(m_button);
}

bool MEvent::isModifierNone(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    // Only the shift and control bits count: with any other bit set this still returns true.
    return (m_modifiers & (shiftKey | controlKey)) == 0;
}

bool MEvent::isModifierShift(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    return (m_modifiers & shiftKey) != 0;
}

bool MEvent::isModifierControl(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    return (m_modifiers & controlKey) != 0;
}

bool MEvent::isModifierKeyRelease(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    return false;
}

bool MEvent::isModifierLeftMouseButton(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    // Looks at the button field, not at m_modifiers, despite sharing the modifier queries' naming.
    return m_button == kLeftMouse;
}

bool MEvent::isModifierMiddleMouseButton(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    return m_button == kMiddleMouse;
}

MEvent::ModifierType MEvent::modifiers(MStatus* ReturnStatus) const
{
    ok(ReturnStatus);
    return static_cast<ModifierType>(m_modifiers);
}

MStatus MEvent::setModifiers(const ModifierType& modType)
{
    m_modifiers = modType;
    return MS::kSuccess;
}
