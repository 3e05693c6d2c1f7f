#pragma once
// Loading and unloading plug-in libraries the way Maya's plug-in manager does.
#include <string>
#include <vector>

#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace hostimpl {

struct LoadedPlugin
{
    std::string name;  // file name without directory and extension ("tovrik")
    std::string path;
    std::string vendor;
    std::string version;
    void* handle = nullptr;
    MObject object;
    bool initialized = false;
};

// The plug-ins folders of the modules that the .mod files in the given folders describe
// (MAYA_MODULE_PATH): for each "+ [KEY:value]... name version path" line whose MAYAVERSION and
// PLATFORM tags, where given, are 2023 and linux, <path>/plug-ins, a relative path taken from the
// .mod file's folder. The plug-in path starts with MAYA_PLUG_IN_PATH, then these.
std::vector<std::string> modulePluginDirs(const std::vector<std::string>& moduleDirs);

// Finds the library: an existing path as given, else <dir>/<name>.so on the plug-in path.
std::string resolvePluginPath(const std::string& nameOrPath);
void setPluginPath(const std::vector<std::string>& dirs);
const std::vector<std::string>& pluginPath();

MStatus loadPlugin(const std::string& nameOrPath, std::string* loadedName = nullptr);
MStatus unloadPlugin(const std::string& name);
bool isPluginLoaded(const std::string& name);
std::vector<LoadedPlugin*> loadedPlugins();
LoadedPlugin* pluginFromObject(const MObject& object);

} // namespace hostimpl
