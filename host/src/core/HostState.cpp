/*
 * Keeps one process-wide record of messages, status reports, journal entries and planned faults in
 * function-local statics, so code that runs during static initialisation can already use it. The
 * record functions append under one mutex, while the accessors hand out references to the live
 * vectors without taking it. resetHost runs the registered hooks and then clears the lists, but
 * leaves the echo flag as it was.
 */
#include "core/HostState.h"

#include <map>
#include <mutex>

namespace hostimpl {

namespace {
struct State
{
    std::vector<Message> messages;
    std::vector<StatusReport> reports;
    std::vector<std::string> journal;
    std::vector<FaultRule> faults;
    bool echo = true;
};
State& state()
{
    static State s;
    return s;
}
std::vector<std::pair<std::string, std::function<void()>>>& hooks()
{
    static std::vector<std::pair<std::string, std::function<void()>>> h;
    return h;
}
std::mutex& recordMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

void recordMessage(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    state().messages.push_back({kind, text});
}
void recordStatusReport(const StatusReport& report)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    state().reports.push_back(report);
}
std::vector<Message>& messages() { return state().messages; }
std::vector<StatusReport>& statusReports() { return state().reports; }

void journal(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    state().journal.push_back(entry);
}
std::vector<std::string>& journalEntries() { return state().journal; }

void addFault(const FaultRule& rule) { state().faults.push_back(rule); }
void clearFaults() { state().faults.clear(); }

MStatus faultFor(const std::string& call, const std::string& arg)
{
    // Rules are tried in order, and a matching rule counts the call even when it does not fire.
    // The first one that fires ends the scan, so later rules do not count that call. With onCall =
    // 2, the first match raises seen to 1 and passes, and the second returns the code.
    for (FaultRule& r : state().faults)
    {
        if (r.call != call) continue;
        if (r.arg && *r.arg != arg) continue;
        ++r.seen;
        if (r.onCall == 0 || r.onCall == r.seen) return MStatus(r.code);
    }
    return MS::kSuccess;
}

bool faultsPlanned() { return !state().faults.empty(); }

void setEcho(bool e) { state().echo = e; }
bool echo() { return state().echo; }

void addResetHook(const std::string& name, std::function<void()> hook)
{
    // A name registered again keeps its place in the reset order; just its function is replaced.
    for (auto& h : hooks())
        if (h.first == name) { h.second = std::move(hook); return; }
    hooks().emplace_back(name, std::move(hook));
}

void resetHost()
{
    // Later subsystems were registered later; reset them first.
    for (auto it = hooks().rbegin(); it != hooks().rend(); ++it) it->second();
    State& s = state();
    s.messages.clear();
    s.reports.clear();
    s.journal.clear();
    s.faults.clear();
}

} // namespace hostimpl
