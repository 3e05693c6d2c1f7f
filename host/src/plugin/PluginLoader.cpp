/*
 * Finds plug-in libraries, loads them and runs their entry points. A name is resolved against the
 * directories from MAYA_PLUG_IN_PATH, followed by those that module files add. Each library whose
 * entry points are found gets a LoadedPlugin record, and the record's initialized flag decides
 * whether it counts as loaded. Registry::currentPlugin holds the plug-in's name while an entry
 * point runs, so that registrations can be attributed to it.
 */
#include "plugin/PluginLoader.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <maya/MGlobal.h>

#include "core/HostState.h"
#include "core/ObjectImpl.h"
#include "plugin/Registry.h"

namespace hostimpl {

namespace {

// The object handed to the entry points. It points back to its record without owning it, so it
// must not be used to reach the record once plugins() has been cleared.
class PluginObject : public ObjectImpl
{
public:
    explicit PluginObject(LoadedPlugin* p) : plugin(p) {}
    MFn::Type apiType() const override { return MFn::kPlugin; }
    const char* typeName() const override { return "kPlugin"; }
    LoadedPlugin* plugin;
};

// Held through unique_ptr so that a record keeps its address when the vector grows; PluginObject
// and loadedPlugins() hand out raw pointers to it.
std::vector<std::unique_ptr<LoadedPlugin>>& plugins()
{
    static std::vector<std::unique_ptr<LoadedPlugin>> p;
    return p;
}

// Splits at colons and drops empty items: "a::b" gives a and b. An unset variable gives an empty
// list.
std::vector<std::string> envDirs(const char* variable)
{
    std::vector<std::string> d;
    if (const char* env = std::getenv(variable))
    {
        std::stringstream ss(env);
        std::string item;
        while (std::getline(ss, item, ':'))
            if (!item.empty()) d.push_back(item);
    }
    return d;
}

// The environment is read once, on first use; later changes to it have no effect, while
// setPluginPath replaces the whole list.
std::vector<std::string>& pathDirs()
{
    static std::vector<std::string> dirs = [] {
        std::vector<std::string> d = envDirs("MAYA_PLUG_IN_PATH");
        const std::vector<std::string> modules = modulePluginDirs(envDirs("MAYA_MODULE_PATH"));
        d.insert(d.end(), modules.begin(), modules.end());
        return d;
    }();
    return dirs;
}

// The plug-ins folder of one module line, or empty when the line is not for this Maya.
std::string moduleLinePluginDir(const std::string& line, const std::string& modFolder)
{
    // In folder /mods, "+ MAYAVERSION:2023 PLATFORM:linux tool 1.0 ./pkg" gives
    // /mods/pkg/plug-ins.
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "+") return std::string();
    std::vector<std::string> rest;
    while (words >> word)
    {
        const auto colon = word.find(':');
        // Conditions are recognised only before the module name, so a colon in a later word is
        // kept as text. Keys other than the two tested are skipped without effect.
        if (rest.empty() && colon != std::string::npos && colon > 0)
        {
            const std::string key = word.substr(0, colon), value = word.substr(colon + 1);
            if ((key == "MAYAVERSION" && value != "2023") || (key == "PLATFORM" && value != "linux"))
                return std::string();
            continue;
        }
        rest.push_back(word);
    }
    if (rest.size() < 3) return std::string();  // name, version, path
    std::string path = rest[2];
    for (size_t i = 3; i < rest.size(); ++i) path += " " + rest[i];  // a path with spaces
    while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
    if (path[0] != '/') path = modFolder + "/" + path;
    return path + "/plug-ins";
}

} // namespace

std::vector<std::string> modulePluginDirs(const std::vector<std::string>& moduleDirs)
{
    std::vector<std::string> found;
    for (const std::string& dir : moduleDirs)
    {
        DIR* folder = ::opendir(dir.c_str());
        // A module directory that cannot be opened is passed over.
        if (!folder) continue;
        std::vector<std::string> modFiles;
        while (const dirent* entry = ::readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mod") == 0) modFiles.push_back(name);
        }
        ::closedir(folder);
        // readdir returns entries in no defined order; sorting makes the search order repeatable.
        std::sort(modFiles.begin(), modFiles.end());
        for (const std::string& file : modFiles)
        {
            std::ifstream in(dir + "/" + file);
            std::string line;
            while (std::getline(in, line))
            {
                const std::string plugins = moduleLinePluginDir(line, dir);
                if (!plugins.empty()) found.push_back(plugins);
            }
        }
    }
    return found;
}

namespace {

bool fileExists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "/a/b/tool.so" gives "tool" and "a.b.so" gives "a.b". Without a slash find_last_of returns npos,
// and adding 1 wraps to 0, which keeps the whole string.
std::string baseName(const std::string& path)
{
    std::string n = path.substr(path.find_last_of('/') + 1);
    const auto dot = n.rfind('.');
    if (dot != std::string::npos && dot > 0) n = n.substr(0, dot);
    return n;
}

typedef MStatus (*EntryPoint)(MObject);

struct ResetPlugins
{
    ResetPlugins()
    {
        addResetHook("plugins", [] {
            // Tests start from a host with no plug-in loaded.
            const bool e = echo();
            setEcho(false);
            // Unloading comes before the records are cleared, because uninitializePlugin needs
            // them. The loop runs over a separate list of pointers. Whatever the plug-ins left
            // registered is removed last.
            for (auto* p : loadedPlugins()) unloadPlugin(p->name);
            setEcho(e);
            plugins().clear();
            Registry::get().clearPluginEntries();
        });
    }
} resetPlugins;

} // namespace

void setPluginPath(const std::vector<std::string>& dirs) { pathDirs() = dirs; }
const std::vector<std::string>& pluginPath() { return pathDirs(); }

// A name with a slash is taken as a path and not searched for. Otherwise ".so" is added if absent
// and the first directory that has the file wins; an empty result means not found.
std::string resolvePluginPath(const std::string& nameOrPath)
{
    if (nameOrPath.find('/') != std::string::npos) return fileExists(nameOrPath) ? nameOrPath : std::string();
    const std::string file =
        nameOrPath.size() > 3 && nameOrPath.compare(nameOrPath.size() - 3, 3, ".so") == 0 ? nameOrPath
                                                                                         : nameOrPath + ".so";
    for (const std::string& d : pathDirs())
        if (fileExists(d + "/" + file)) return d + "/" + file;
    return std::string();
}

// A record whose initializePlugin failed, or that has been unloaded, stays in the list but does
// not count.
bool isPluginLoaded(const std::string& name)
{
    for (auto& p : plugins())
        if (p->name == name && p->initialized) return true;
    return false;
}

std::vector<LoadedPlugin*> loadedPlugins()
{
    std::vector<LoadedPlugin*> r;
    for (auto& p : plugins())
        if (p->initialized) r.push_back(p.get());
    return r;
}

// The type check comes first because the static_cast relies on kPlugin objects being PluginObject.
LoadedPlugin* pluginFromObject(const MObject& object)
{
    if (!object.impl() || object.apiType() != MFn::kPlugin) return nullptr;
    return static_cast<PluginObject*>(object.impl().get())->plugin;
}

// Resolves, opens, records and then initialises the library. loadedName is written as soon as the
// path is resolved, so it is set even when a later step fails.
MStatus loadPlugin(const std::string& nameOrPath, std::string* loadedName)
{
    const std::string path = resolvePluginPath(nameOrPath);
    if (path.empty())
    {
        MGlobal::displayError(MString("Plug-in, \"") + nameOrPath.c_str() + "\", was not found on MAYA_PLUG_IN_PATH.");
        return MS::kNotFound;
    }
    const std::string name = baseName(path);
    if (loadedName) *loadedName = name;
    if (isPluginLoaded(name)) return MS::kSuccess;  // Maya leaves a loaded plug-in alone

    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call. RTLD_LOCAL
    // keeps the library's symbols out of the lookup for others, since every plug-in defines the
    // same entry points.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        MGlobal::displayError(MString("Unable to dynamically load : ") + path.c_str() + "\n" + ::dlerror());
        return MS::kFailure;
    }
    auto init = reinterpret_cast<EntryPoint>(::dlsym(handle, "initializePlugin"));
    auto uninit = reinterpret_cast<EntryPoint>(::dlsym(handle, "uninitializePlugin"));
    // Both entry points are required up front, before a record exists, so the library can simply
    // be closed again.
    if (!init || !uninit)
    {
        MGlobal::displayError(MString("Plug-in ") + name.c_str() + " has no initializePlugin/uninitializePlugin.");
        ::dlclose(handle);
        return MS::kFailure;
    }

    auto plugin = std::make_unique<LoadedPlugin>();
    plugin->name = name;
    plugin->path = path;
    plugin->handle = handle;
    plugin->object = MObject(std::make_shared<PluginObject>(plugin.get()));
    // Moving the unique_ptr leaves the record where it is, so this pointer and the one inside
    // PluginObject stay valid.
    LoadedPlugin* p = plugin.get();
    plugins().push_back(std::move(plugin));

    journal("loadPlugin " + name);
    Registry& reg = Registry::get();
    reg.currentPlugin = name;
    const MStatus st = init(p->object);
    reg.currentPlugin.clear();
    if (!st)
    {
        // Maya keeps what the failed initializePlugin registered; the library stays mapped for it.
        MGlobal::displayError(MString("initializePlugin function failed (") + name.c_str() + ")");
        return st;
    }
    p->initialized = true;
    return MS::kSuccess;
}

// Runs uninitializePlugin and, if it succeeds, marks the record as not loaded. On failure the
// plug-in still counts as loaded and can be unloaded again.
MStatus unloadPlugin(const std::string& name)
{
    LoadedPlugin* p = nullptr;
    for (auto& lp : plugins())
        if (lp->name == name && lp->initialized) p = lp.get();
    if (!p)
    {
        MGlobal::displayError(MString("Plug-in \"") + name.c_str() + "\" is not loaded.");
        return MS::kFailure;
    }
    auto uninit = reinterpret_cast<EntryPoint>(::dlsym(p->handle, "uninitializePlugin"));
    journal("unloadPlugin " + name);
    Registry& reg = Registry::get();
    reg.currentPlugin = name;
    const MStatus st = uninit(p->object);
    reg.currentPlugin.clear();
    if (!st)
    {
        MGlobal::displayError(MString("uninitializePlugin function failed (") + name.c_str() + ")");
        return st;
    }
    // The record stays as well; loading the plug-in again adds a new one. As the library is still
    // mapped, its globals keep their values across that reload.
    p->initialized = false;
    // The library stays mapped: objects made by it may still be referenced by the scene's undo queue.
    return MS::kSuccess;
}

} // namespace hostimpl
