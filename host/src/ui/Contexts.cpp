#include "ui/Contexts.h"

#include <maya/MPxToolCommand.h>

#include <algorithm>
#include <map>

#include "command/CommandEngine.h"
#include "core/HostState.h"
#include "plugin/Registry.h"
#include "ui/UiState.h"

namespace hostimpl {

namespace {

struct ContextState
{
    std::vector<std::unique_ptr<ContextRecord>> contexts;
    std::string current = "selectSuperContext";
    std::vector<std::unique_ptr<MPxToolCommand>> pendingToolCommands;
};

ContextState& state()
{
    static ContextState s;
    return s;
}

} // namespace

MPxToolCommand* newToolCommandFor(MPxContext& context)
{
    auto* rec = static_cast<ContextRecord*>(ContextAccess::host(context));
    if (!rec || rec->toolCommandName.empty()) return nullptr;
    const auto info = Registry::get().command(rec->toolCommandName);
    if (!info || !info->creator) return nullptr;
    auto* cmd = static_cast<MPxToolCommand*>(info->creator());
    if (!cmd) return nullptr;
    state().pendingToolCommands.emplace_back(cmd);
    return cmd;
}

void sweepToolCommands() { state().pendingToolCommands.clear(); }

bool releaseToolCommand(MPxToolCommand* command)
{
    auto& p = state().pendingToolCommands;
    for (auto it = p.begin(); it != p.end(); ++it)
        if (it->get() == command)
        {
            it->release();
            p.erase(it);
            return true;
        }
    return false;
}

ContextRecord* findContext(const std::string& name)
{
    for (auto& c : state().contexts)
        if (c->name == name) return c.get();
    return nullptr;
}

ContextRecord* currentContext() { return findContext(state().current); }
const std::string& currentToolName() { return state().current; }

} // namespace hostimpl
