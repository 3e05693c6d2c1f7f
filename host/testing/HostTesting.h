#pragma once
// Test-only API of the stand-in host: a fixture that resets the whole host, the recorded
// messages, status reports and call journal, and the fault plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "core/HostState.h"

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

} // namespace hosttest
