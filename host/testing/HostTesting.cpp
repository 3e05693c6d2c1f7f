#include "HostTesting.h"

#include "command/Mel.h"
#include "dg/Dg.h"
#include "plugin/PluginLoader.h"

namespace hosttest {

void HostTest::SetUp()
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
}

void HostTest::TearDown()
{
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

std::vector<std::string> journal(const std::string& prefix)
{
    std::vector<std::string> r;
    for (const auto& e : hostimpl::journalEntries())
        if (e.compare(0, prefix.size(), prefix) == 0) r.push_back(e);
    return r;
}

void clearRecords()
{
    hostimpl::messages().clear();
    hostimpl::statusReports().clear();
    hostimpl::journalEntries().clear();
}

void failCall(const std::string& call, const std::string& arg, int onCall, MStatus::MStatusCode code)
{
    hostimpl::FaultRule rule;
    rule.call = call;
    if (!arg.empty()) rule.arg = arg;
    rule.onCall = onCall;
    rule.code = code;
    hostimpl::addFault(rule);
}

MStatus mel(const std::string& source) { return hostimpl::melExecute(source, false, true, nullptr); }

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
