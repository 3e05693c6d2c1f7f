#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

namespace hostimpl { struct EventAccess; }

MAYA_NAMESPACE_OPEN

// A mouse event in a 3D view as the tool contexts receive it: position in viewport pixels
// (origin bottom left, y up), the button and the modifier keys.
class MEvent
{
public:
    enum ModifierType
    {
        shiftKey = 1 << 0,
        controlKey = 1 << 2
    };
    enum MouseButtonType
    {
        kLeftMouse = 1 << 6,
        kMiddleMouse = kLeftMouse << 1
    };

    MEvent();
    virtual ~MEvent();

    MStatus getPosition(short& x_pos, short& y_pos) const;
    MStatus setPosition(short x_pos, short y_pos);
    MStatus getWindowPosition(short& x_pos, short& y_pos) const;
    MouseButtonType mouseButton(MStatus* ReturnStatus = NULL) const;
    bool isModifierNone(MStatus* ReturnStatus = NULL) const;
    bool isModifierShift(MStatus* ReturnStatus = NULL) const;
    bool isModifierControl(MStatus* ReturnStatus = NULL) const;
    bool isModifierKeyRelease(MStatus* ReturnStatus = NULL) const;
    bool isModifierLeftMouseButton(MStatus* ReturnStatus = NULL) const;
    bool isModifierMiddleMouseButton(MStatus* ReturnStatus = NULL) const;
    ModifierType modifiers(MStatus* ReturnStatus = NULL) const;
    MStatus setModifiers(const ModifierType& modType);

private:
    friend struct hostimpl::EventAccess;
    short m_x = 0;
    short m_y = 0;
    int m_button = 0;  // a MouseButtonType, or 0 for a pointer move without a button
    int m_modifiers = 0;
};

MAYA_NAMESPACE_CLOSE
