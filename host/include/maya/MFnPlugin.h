/*
 * Declares what a plugin needs to add itself to the host. The host calls initializePlugin with the
 * plugin object; the plugin wraps it in an MFnPlugin and registers nodes, shapes, commands and
 * tool contexts by handing over function pointers. In uninitializePlugin it takes the same
 * registrations back, by type id for nodes and by name for commands.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

// The void pointer drops the type, so nothing checks at compile time that a creator returns the
// kind of object its registration calls for.
typedef void* (*MCreatorFunction)();
typedef MStatus (*MInitializeFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();

MAYA_NAMESPACE_OPEN

class MFnPlugin
{
public:
    MFnPlugin(MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
              const char* requiredApiVersion = "Any", MStatus* ReturnStatus = 0L);
    virtual ~MFnPlugin();

    MString vendor(MStatus* ReturnStatus = NULL) const;
    MString version(MStatus* ReturnStatus = NULL) const;
    MString name(MStatus* ReturnStatus = NULL) const;

    MStatus registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                         MInitializeFunction initFunction, MPxNode::Type type = MPxNode::kDependNode,
                         const MString* classification = NULL);
    MStatus deregisterNode(const MTypeId& typeId);

    // Takes two creators, one for the shape and one for its UI object. Both have the same type, so
    // the compiler does not notice if they are swapped.
    MStatus registerShape(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                          MInitializeFunction initFunction, MCreatorFunction uiCreatorFunction,
                          const MString* classification = NULL);

    MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                            MCreateSyntaxFunction createSyntaxFunction = NULL);
    MStatus deregisterCommand(const MString& commandName);

    MStatus registerContextCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   const MString& toolCmdName, MCreatorFunction toolCmdCreator,
                                   MCreateSyntaxFunction toolCmdSyntax = NULL);
    // Needs both names given at registration, since one call registered the context command and
    // its tool command together.
    MStatus deregisterContextCommand(const MString& commandName, const MString& toolCmdName);

private:
    MObject m_plugin;
    MString m_vendor;
    MString m_version;
};

MAYA_NAMESPACE_CLOSE

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The entry points are C symbols returning a C++ class, as Maya loads them.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
PLUGIN_EXPORT MStatus initializePlugin(MObject obj);
// Deregister everything here before the library is unloaded, because the registered function
// pointers point into its code.
PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
