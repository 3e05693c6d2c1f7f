#pragma once
// Process-wide bookkeeping of the stand-in host that tests read and reset:
// user messages, status reports, the call journal, the fault plan and reset hooks.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <maya/MStatus.h>

namespace hostimpl {

enum class MessageKind { Error, Warning, Info };

struct Message
{
    MessageKind kind;
    std::string text;
};

enum class ReportKind { PError, PAPIError };

struct StatusReport
{
    ReportKind kind;
    MStatus::MStatusCode code;
    std::string text;   // perror text (empty for pAPIerror)
    std::string file;   // pAPIerror file name as given
    int line = 0;       // pAPIerror line
};

void recordMessage(MessageKind kind, const std::string& text);
void recordStatusReport(const StatusReport& report);
std::vector<Message>& messages();
std::vector<StatusReport>& statusReports();

// One ordered journal of host calls ("registerCommand tvAddLayer", "mel makePaintable ...").
void journal(const std::string& entry);
std::vector<std::string>& journalEntries();

// Fault plan: makes a named host call fail.
struct FaultRule
{
    std::string call;                // e.g. "MFnPlugin::registerCommand"
    std::optional<std::string> arg;  // only when the call's key argument equals this
    int onCall = 0;                  // 1-based k-th matching call; 0 = every matching call
    MStatus::MStatusCode code = MStatus::kFailure;
    int seen = 0;
};
void addFault(const FaultRule& rule);
void clearFaults();
// Returns the failure to give when the plan says this call fails; kSuccess otherwise.
MStatus faultFor(const std::string& call, const std::string& arg = std::string());
// True when any fault is planned: per-element queries test it before they build the key strings.
bool faultsPlanned();

// Quiet mode keeps messages out of the terminal (they are still recorded).
void setEcho(bool echo);
bool echo();

// Reset of the whole host between tests. Subsystems add their own hooks at static-init time.
void addResetHook(const std::string& name, std::function<void()> hook);
void resetHost();

} // namespace hostimpl
