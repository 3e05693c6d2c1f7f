/*
 * Keeps one process-wide set of registration tables and searches them linearly, so the earliest
 * registered match wins and a miss returns null.
 */
#include "plugin/Registry.h"

#include <algorithm>

namespace hostimpl {

Registry& Registry::get()
{
    static Registry r;
    return r;
}

std::shared_ptr<NodeTypeInfo> Registry::nodeType(const std::string& name) const
{
    for (const auto& t : nodeTypes)
        if (t->name == name) return t;
    return nullptr;
}

std::shared_ptr<NodeTypeInfo> Registry::nodeType(const MTypeId& id) const
{
    for (const auto& t : nodeTypes)
        if (t->id == id) return t;
    return nullptr;
}

std::shared_ptr<CommandInfo> Registry::command(const std::string& name) const
{
    for (const auto& c : commands)
        if (c->name == name) return c;
    return nullptr;
}

// The pointer refers to an element inside the vector, so adding or clearing overrides can
// invalidate it. Use it at once and don't store it.
const GeometryOverrideInfo* Registry::geometryOverride(const std::string& classification) const
{
    for (const auto& g : geometryOverrides)
        if (g.classification == classification) return &g;
    return nullptr;
}

// Node types and commands with an empty plugin name belong to the host and stay. Overrides and
// user events have no such test and go completely.
void Registry::clearPluginEntries()
{
    nodeTypes.erase(std::remove_if(nodeTypes.begin(), nodeTypes.end(),
                                   [](const std::shared_ptr<NodeTypeInfo>& t) { return !t->plugin.empty(); }),
                    nodeTypes.end());
    commands.erase(std::remove_if(commands.begin(), commands.end(),
                                  [](const std::shared_ptr<CommandInfo>& c) { return !c->plugin.empty(); }),
                   commands.end());
    geometryOverrides.clear();
    userEvents.clear();
    initializing = nullptr;
    currentPlugin.clear();
}

} // namespace hostimpl
