#pragma once
// What plug-ins (and the host itself) have registered: node types, commands,
// geometry-override creators and user events.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MTypeId.h>

namespace hostimpl {

struct NodeTypeInfo
{
    std::string name;
    MTypeId id;
    MCreatorFunction creator = nullptr;
    MInitializeFunction init = nullptr;
    MPxNode::Type type = MPxNode::kDependNode;
    std::string classification;
    bool isShape = false;
    MCreatorFunction uiCreator = nullptr;
    std::string plugin;  // empty for the host's built-in types
    // Filled while the type's initialize runs (MPxNode::addAttribute / attributeAffects).
    std::vector<MObject> attributes;
    std::vector<std::pair<MObject, MObject>> affects;
    std::vector<std::string> paintable;  // attributes made paintable (makePaintable)
};

struct CommandInfo
{
    std::string name;
    MCreatorFunction creator = nullptr;
    MCreateSyntaxFunction syntax = nullptr;
    bool isContextCommand = false;
    bool isToolCommand = false;
    std::string toolName;  // the tool command of a context command
    std::string plugin;
};

struct GeometryOverrideInfo
{
    std::string classification;
    std::string registrant;
    MHWRender::MDrawRegistry::GeometryOverrideCreator creator = nullptr;
};

class Registry
{
public:
    static Registry& get();

    std::vector<std::shared_ptr<NodeTypeInfo>> nodeTypes;  // registration order
    std::vector<std::shared_ptr<CommandInfo>> commands;
    std::vector<GeometryOverrideInfo> geometryOverrides;
    std::vector<std::string> userEvents;

    std::shared_ptr<NodeTypeInfo> nodeType(const std::string& name) const;
    std::shared_ptr<NodeTypeInfo> nodeType(const MTypeId& id) const;
    std::shared_ptr<CommandInfo> command(const std::string& name) const;
    const GeometryOverrideInfo* geometryOverride(const std::string& classification) const;

    // The type whose initialize is running; MPxNode::addAttribute adds to it.
    NodeTypeInfo* initializing = nullptr;
    // The plug-in whose initializePlugin/uninitializePlugin is running.
    std::string currentPlugin;

    void clearPluginEntries();
};

} // namespace hostimpl
