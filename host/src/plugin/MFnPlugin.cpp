/*
 * Records the node types, shapes and commands that a plug-in registers in the shared Registry, and
 * takes them out again. Each registration is tagged with reg.currentPlugin, which the plug-in
 * loader sets while it runs an entry point. The register and deregister calls ask faultFor before
 * they change anything and write to the journal once they have succeeded.
 */
#include <maya/MFnPlugin.h>

#include "core/HostState.h"
#include "plugin/PluginLoader.h"
#include "plugin/Registry.h"
#include "ui/Contexts.h"

using hostimpl::Registry;

// Journals the arguments, with null ones as empty text, and stores the vendor and version in the
// loader's record. An object that is not a plug-in has no record and is passed over, still with
// success.
MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version, const char* requiredApiVersion,
                     MStatus* ReturnStatus)
    : m_plugin(object), m_vendor(vendor), m_version(version)
{
    hostimpl::journal(std::string("MFnPlugin ") + (vendor ? vendor : "") + " " + (version ? version : "") + " " +
                      (requiredApiVersion ? requiredApiVersion : ""));
    if (auto* p = hostimpl::pluginFromObject(object))
    {
        // The load's identity is the one Maya shows; the unload's "Unknown" does not replace it.
        if (!p->initialized)
        {
            p->vendor = vendor ? vendor : "";
            p->version = version ? version : "";
        }
    }
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
}

MFnPlugin::~MFnPlugin() = default;

MString MFnPlugin::vendor(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_vendor;
}
MString MFnPlugin::version(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_version;
}
// Looks the name up in the loader's record, where it comes from the library's file name; without a
// record the result is an empty string.
MString MFnPlugin::name(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    auto* p = hostimpl::pluginFromObject(m_plugin);
    return p ? MString(p->name.c_str()) : MString();
}

namespace {

// Shared by registerNode and registerShape; call is the name used for the fault lookup and the
// journal. Both the type name and the id must be unused, and a creator is required, while init,
// classification and uiCreator may be null.
MStatus addNodeType(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                    MInitializeFunction init, MPxNode::Type type, const MString* classification, bool isShape,
                    MCreatorFunction uiCreator, const char* call)
{
    Registry& reg = Registry::get();
    const std::string name = typeName.asChar();
    if (MStatus f = hostimpl::faultFor(call, name); !f) return f;
    if (name.empty() || !creator || reg.nodeType(name) || reg.nodeType(typeId)) return MS::kFailure;

    auto info = std::make_shared<hostimpl::NodeTypeInfo>();
    info->name = name;
    info->id = typeId;
    info->creator = creator;
    info->init = init;
    info->type = type;
    info->classification = classification ? classification->asChar() : "";
    info->isShape = isShape;
    info->uiCreator = uiCreator;
    // Outside a plug-in's entry points currentPlugin is empty. The placeholder keeps the field
    // non-empty, because deregisterNode refuses types without a plug-in.
    info->plugin = reg.currentPlugin.empty() ? "<unknown>" : reg.currentPlugin;
    reg.nodeTypes.push_back(info);

    // Maya runs the type's initialize during registration; a failing one fails it.
    if (init)
    {
        // init takes no arguments, so this pointer identifies the type being set up while it runs.
        // It must be cleared on success and on failure alike.
        reg.initializing = info.get();
        const MStatus st = init();
        reg.initializing = nullptr;
        if (!st)
        {
            // Takes back the entry pushed above. This relies on it still being the last one, so
            // init must not register further types.
            reg.nodeTypes.pop_back();
            return st;
        }
    }
    hostimpl::journal(std::string(call) + " " + name);
    return MS::kSuccess;
}

} // namespace

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                MInitializeFunction initFunction, MPxNode::Type type,
                                const MString* classification)
{
    return addNodeType(typeName, typeId, creatorFunction, initFunction, type, classification, false, nullptr,
                       "MFnPlugin::registerNode");
}

// Differs from registerNode in that the type is fixed to kSurfaceShape, the entry is marked as a
// shape and a UI creator is stored with it.
MStatus MFnPlugin::registerShape(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                 MInitializeFunction initFunction, MCreatorFunction uiCreatorFunction,
                                 const MString* classification)
{
    return addNodeType(typeName, typeId, creatorFunction, initFunction, MPxNode::kSurfaceShape, classification,
                       true, uiCreatorFunction, "MFnPlugin::registerShape");
}

MStatus MFnPlugin::deregisterNode(const MTypeId& typeId)
{
    Registry& reg = Registry::get();
    auto info = reg.nodeType(typeId);
    // An unknown id is named by its decimal value, so an id of 0x100 gives "256" for the fault
    // lookup. The name is copied because the journal needs it after the entry is gone.
    const std::string name = info ? info->name : std::to_string(typeId.id());
    if (MStatus f = hostimpl::faultFor("MFnPlugin::deregisterNode", name); !f) return f;
    // Types with an empty plugin field did not come through addNodeType and cannot be removed
    // here.
    if (!info || info->plugin.empty()) return MS::kFailure;
    for (auto it = reg.nodeTypes.begin(); it != reg.nodeTypes.end(); ++it)
        if (*it == info)
        {
            reg.nodeTypes.erase(it);
            break;
        }
    hostimpl::journal("MFnPlugin::deregisterNode " + name);
    return MS::kSuccess;
}

// Command names share one list with context and tool commands, so a name used by any of them is
// refused. The syntax function is optional and is stored unchecked.
MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction createSyntaxFunction)
{
    Registry& reg = Registry::get();
    const std::string name = commandName.asChar();
    if (MStatus f = hostimpl::faultFor("MFnPlugin::registerCommand", name); !f) return f;
    if (name.empty() || !creatorFunction || reg.command(name)) return MS::kFailure;
    auto info = std::make_shared<hostimpl::CommandInfo>();
    info->name = name;
    info->creator = creatorFunction;
    info->syntax = createSyntaxFunction;
    info->plugin = reg.currentPlugin.empty() ? "<unknown>" : reg.currentPlugin;
    reg.commands.push_back(info);
    hostimpl::journal("MFnPlugin::registerCommand " + name);
    return MS::kSuccess;
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName)
{
    Registry& reg = Registry::get();
    const std::string name = commandName.asChar();
    if (MStatus f = hostimpl::faultFor("MFnPlugin::deregisterCommand", name); !f) return f;
    auto info = reg.command(name);
    // Context commands and their tool commands are refused here, as deregisterContextCommand
    // removes them together.
    if (!info || info->plugin.empty() || info->isContextCommand || info->isToolCommand) return MS::kFailure;
    for (auto it = reg.commands.begin(); it != reg.commands.end(); ++it)
        if (*it == info)
        {
            reg.commands.erase(it);
            break;
        }
    hostimpl::journal("MFnPlugin::deregisterCommand " + name);
    return MS::kSuccess;
}

// Adds one entry for the context command and, when a tool name is given, a second one for its tool
// command. Every check comes before the first push, so a refused call leaves neither behind.
MStatus MFnPlugin::registerContextCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                          const MString& toolCmdName, MCreatorFunction toolCmdCreator,
                                          MCreateSyntaxFunction toolCmdSyntax)
{
    Registry& reg = Registry::get();
    const std::string name = commandName.asChar();
    const std::string tool = toolCmdName.asChar();
    if (MStatus f = hostimpl::faultFor("MFnPlugin::registerContextCommand", name); !f) return f;
    if (name.empty() || !creatorFunction || reg.command(name)) return MS::kFailure;
    // The comparison with name is needed because neither command is in the registry yet, so
    // looking up tool would not reveal the clash.
    if (!tool.empty() && (!toolCmdCreator || reg.command(tool) || tool == name)) return MS::kFailure;
    const std::string plugin = reg.currentPlugin.empty() ? "<unknown>" : reg.currentPlugin;
    auto ctx = std::make_shared<hostimpl::CommandInfo>();
    ctx->name = name;
    ctx->creator = creatorFunction;
    ctx->isContextCommand = true;
    ctx->toolName = tool;
    ctx->plugin = plugin;
    reg.commands.push_back(ctx);
    if (!tool.empty())
    {
        auto t = std::make_shared<hostimpl::CommandInfo>();
        t->name = tool;
        t->creator = toolCmdCreator;
        t->syntax = toolCmdSyntax;
        t->isToolCommand = true;
        t->plugin = plugin;
        reg.commands.push_back(t);
    }
    hostimpl::journal("MFnPlugin::registerContextCommand " + name + " " + tool);
    return MS::kSuccess;
}

// The tool name must equal the one given at registration, or be empty if there was none; otherwise
// nothing is removed. The contexts made by the command are deleted while its entry is still
// registered.
MStatus MFnPlugin::deregisterContextCommand(const MString& commandName, const MString& toolCmdName)
{
    Registry& reg = Registry::get();
    const std::string name = commandName.asChar();
    const std::string tool = toolCmdName.asChar();
    if (MStatus f = hostimpl::faultFor("MFnPlugin::deregisterContextCommand", name); !f) return f;
    auto ctx = reg.command(name);
    if (!ctx || !ctx->isContextCommand || ctx->toolName != tool) return MS::kFailure;
    hostimpl::deleteContextsOf(name);
    for (auto it = reg.commands.begin(); it != reg.commands.end();)
    {
        // Removes both entries in one pass. erase returns the next element, so the iterator
        // advances only when nothing was erased.
        if ((*it)->name == name || (!tool.empty() && (*it)->name == tool))
            it = reg.commands.erase(it);
        else
            ++it;
    }
    hostimpl::journal("MFnPlugin::deregisterContextCommand " + name + " " + tool);
    return MS::kSuccess;
}
