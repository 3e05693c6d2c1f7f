/*
 * Keeps named user events and the callbacks attached to them, and runs those callbacks when an
 * event is posted. The event names live in the shared Registry, the callbacks in a list of this
 * file. An event must be registered before callbacks can be added or posts succeed.
 */
#include <maya/MUserEventMessage.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/HostState.h"
#include "plugin/Registry.h"

namespace {
struct Callback
{
    MCallbackId id;
    std::string event;
    MMessage::MBasicFunction func;
    void* clientData;
};
std::vector<Callback>& callbacks()
{
    static std::vector<Callback> c;
    return c;
}
// Ids start at 1, which leaves 0 free as the failure result of addUserEventCallback.
MCallbackId& nextId()
{
    static MCallbackId id = 1;
    return id;
}
std::vector<std::string>& events() { return hostimpl::Registry::get().userEvents; }
bool hasEvent(const std::string& e) { return std::find(events().begin(), events().end(), e) != events().end(); }

// The static instance installs the hook during static initialisation. The id counter is not reset,
// so an id from before a reset cannot match a later callback.
struct ResetCallbacks
{
    ResetCallbacks()
    {
        hostimpl::addResetHook("userEventCallbacks", [] { callbacks().clear(); });
    }
} resetCallbacks;
} // namespace

MStatus MUserEventMessage::registerUserEvent(const MString& event)
{
    const std::string e = event.asChar();
    if (MStatus f = hostimpl::faultFor("MUserEventMessage::registerUserEvent", e); !f) return f;
    if (e.empty() || hasEvent(e)) return MS::kFailure;
    events().push_back(e);
    hostimpl::journal("MUserEventMessage::registerUserEvent " + e);
    return MS::kSuccess;
}

bool MUserEventMessage::isUserEvent(const MString& event) { return hasEvent(event.asChar()); }

MStatus MUserEventMessage::deregisterUserEvent(const MString& event)
{
    const std::string e = event.asChar();
    if (MStatus f = hostimpl::faultFor("MUserEventMessage::deregisterUserEvent", e); !f) return f;
    auto it = std::find(events().begin(), events().end(), e);
    if (it == events().end()) return MS::kFailure;
    events().erase(it);
    auto& cbs = callbacks();
    // The event's callbacks go with it, so registering the same name again starts with none.
    cbs.erase(std::remove_if(cbs.begin(), cbs.end(), [&](const Callback& c) { return c.event == e; }), cbs.end());
    hostimpl::journal("MUserEventMessage::deregisterUserEvent " + e);
    return MS::kSuccess;
}

MStatus MUserEventMessage::postUserEvent(const MString& event, void* clientData)
{
    const std::string e = event.asChar();
    if (!hasEvent(e)) return MS::kFailure;
    hostimpl::journal("MUserEventMessage::postUserEvent " + e);
    // A callback may add or remove callbacks, which would invalidate iterators into the live list.
    // With the copy, one added during the post waits for the next post, and one removed during it
    // still runs.
    const std::vector<Callback> snapshot = callbacks();
    for (const Callback& c : snapshot)
        if (c.event == e && c.func) c.func(clientData ? clientData : c.clientData);
    return MS::kSuccess;
}

MCallbackId MUserEventMessage::addUserEventCallback(const MString& event, MMessage::MBasicFunction func,
                                                    void* clientData, MStatus* ReturnStatus)
{
    if (!hasEvent(event.asChar()) || !func)
    {
        if (ReturnStatus) *ReturnStatus = MS::kFailure;
        return 0;
    }
    const MCallbackId id = nextId()++;
    callbacks().push_back({id, event.asChar(), func, clientData});
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return id;
}

// Searches the user event callbacks; an unknown or already removed id fails.
MStatus MMessage::removeCallback(MCallbackId id)
{
    auto& cbs = callbacks();
    auto it = std::find_if(cbs.begin(), cbs.end(), [&](const Callback& c) { return c.id == id; });
    if (it == cbs.end()) return MS::kFailure;
    cbs.erase(it);
    return MS::kSuccess;
}
