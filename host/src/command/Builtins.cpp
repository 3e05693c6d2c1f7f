// The host's own MEL commands of the command domain: plug-in loading, undo, print and queries.
#include "command/Builtins.h"

#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <map>

#include "command/CommandEngine.h"
#include "core/HostState.h"
#include "plugin/PluginLoader.h"
#include "plugin/Registry.h"

namespace hostimpl {

namespace {

// The function-local static is built on first use, so static initialisers in other source files
// can register built-ins whatever order they run in.
std::map<std::string, BuiltinFn>& builtins()
{
    static std::map<std::string, BuiltinFn> b;
    return b;
}

// "tovrik", "tovrik.so" and ".../tovrik.so" name the same plug-in.
std::string pluginName(const std::string& word)
{
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole word is
    // kept.
    std::string n = word.substr(word.find_last_of('/') + 1);
    // The size must exceed 3, so a word that is just ".so" stays as it is instead of becoming
    // empty.
    if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0) n.erase(n.size() - 3);
    return n;
}

std::vector<std::string> objectsOf(const MArgDatabase& db)
{
    MStringArray objs;
    db.getObjects(objs);
    std::vector<std::string> r;
    for (unsigned int i = 0; i < objs.length(); ++i) r.push_back(objs[i].asChar());
    return r;
}

// The plug-in names given to loadPlugin/unloadPlugin, whose one flag changes nothing here.
MStatus pluginWords(const BuiltinCall& call, const char* shortFlag, const char* longFlag,
                    std::vector<std::string>& plugins)
{
    MSyntax syntax;
    syntax.addFlag(shortFlag, longFlag);
    syntax.setObjectType(MSyntax::kStringObjects, 1);
    MArgDatabase db;
    // On a failed parse the caller's list is left untouched, and both callers return before using
    // it.
    if (MStatus st = parseBuiltinArgs(call, syntax, db); !st) return st;
    plugins = objectsOf(db);
    return MS::kSuccess;
}

MStatus loadPluginCmd(BuiltinCall& call)
{
    std::vector<std::string> plugins, loaded;
    if (MStatus st = pluginWords(call, "-qt", "-quiet", plugins); !st) return st;
    for (const std::string& p : plugins)
    {
        std::string name;
        // The first failure ends the call: plug-ins loaded earlier in the loop are not unloaded
        // again, and no result is set.
        if (MStatus st = loadPlugin(p, &name); !st) return st;
        loaded.push_back(name);
    }
    // Returns the names reported by loadPlugin, in the order given, not the words the user typed.
    call.result = stringsResult(loaded);
    return MS::kSuccess;
}

MStatus unloadPluginCmd(BuiltinCall& call)
{
    std::vector<std::string> plugins;
    if (MStatus st = pluginWords(call, "-f", "-force", plugins); !st) return st;
    for (const std::string& p : plugins)
    {
        // The queue may hold commands of the plug-in; Maya flushes it on unload.
        flushUndoQueue();
        // The flush has to come first: it destroys the queued commands, and their destructors need
        // the plug-in's code. It also drops the undo history of other commands, even if this
        // unload then fails.
        if (MStatus st = unloadPlugin(pluginName(p)); !st) return st;
    }
    return MS::kSuccess;
}

// Leaves call.undo and call.redo empty, so runCommand does not put the undo itself on the queue.
MStatus undoCmd(BuiltinCall& call)
{
    MArgDatabase db;
    // Parsing against an empty syntax checks the words before the queue is touched; a bad call
    // leaves the history alone.
    if (MStatus st = parseBuiltinArgs(call, MSyntax(), db); !st) return st;
    return undoLast();
}

// Like undoCmd it sets no closures, which matters here because a new queue entry would discard the
// remaining redo entries.
MStatus redoCmd(BuiltinCall& call)
{
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, MSyntax(), db); !st) return st;
    return redoNext();
}

// Used when print is called with plain words; the interpreter prints typed values itself.
MStatus printCmd(BuiltinCall& call)
{
    std::string text;
    // Words are joined with nothing between them, so "a" and "b" print as "ab", and no newline is
    // added here.
    for (const std::string& a : call.args) text += a;
    melPrint(text);
    return MS::kSuccess;
}

// The one word a single-argument built-in takes.
MStatus singleWord(const BuiltinCall& call, std::string& word)
{
    MSyntax syntax;
    syntax.setObjectType(MSyntax::kStringObjects, 1, 1);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, syntax, db); !st) return st;
    // Relies on the minimum and maximum of 1 set above: a successful parse must leave one object
    // to index.
    word = objectsOf(db)[0];
    return MS::kSuccess;
}

MStatus sizeCmd(BuiltinCall& call)
{
    std::string word;
    if (MStatus st = singleWord(call, word); !st) return st;
    // Counts bytes, so a character encoded in several bytes adds more than 1.
    call.result = intResult(static_cast<int>(word.size()));
    return MS::kSuccess;
}

MStatus existsCmd(BuiltinCall& call)
{
    std::string word;
    if (MStatus st = singleWord(call, word); !st) return st;
    // A missing command is an answer of 0, not a failure; built-ins and registered plug-in
    // commands both count as existing.
    call.result = intResult(commandExists(word) ? 1 : 0);
    return MS::kSuccess;
}

// Takes two words in fixed order, node type then attribute, records them in the host-wide list and
// also updates the node type if it is already registered.
MStatus makePaintableCmd(BuiltinCall& call)
{
    MSyntax syntax;
    syntax.addFlag("-at", "-attrType", MSyntax::kString);
    syntax.addFlag("-sm", "-shapeMode", MSyntax::kString);
    syntax.setObjectType(MSyntax::kStringObjects, 2, 2);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, syntax, db); !st) return st;
    const std::vector<std::string> objs = objectsOf(db);
    PaintableAttribute a;
    a.nodeType = objs[0];
    a.attribute = objs[1];
    MString s;
    // A flag that was not given makes getFlagArgument fail, and its field then stays empty.
    if (db.getFlagArgument("-at", 0, s)) a.attrType = s.asChar();
    if (db.getFlagArgument("-sm", 0, s)) a.shapeMode = s.asChar();
    // Recorded even when the node type is unknown, and repeated calls add repeated entries.
    paintableAttributes().push_back(a);
    if (auto type = Registry::get().nodeType(a.nodeType))
    {
        bool known = false;
        // Unlike the host-wide list, the type's own list takes each attribute name from here only
        // once.
        for (const std::string& p : type->paintable) known = known || p == a.attribute;
        if (!known) type->paintable.push_back(a.attribute);
    }
    return MS::kSuccess;
}

// Finds the loaded plug-in first and then answers one query flag, so a plug-in that is not loaded
// is reported before a wrong flag combination.
MStatus pluginInfoCmd(BuiltinCall& call)
{
    MSyntax syntax;
    syntax.enableQuery();
    syntax.addFlag("-v", "-version");
    syntax.addFlag("-vd", "-vendor");
    syntax.addFlag("-dn", "-dependNode");
    syntax.addFlag("-c", "-command");
    syntax.addFlag("-p", "-path");
    syntax.setObjectType(MSyntax::kStringObjects, 1, 1);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, syntax, db); !st) return st;
    // Reduced the same way as for unloadPlugin, so a path or a ".so" ending is accepted here too.
    const std::string name = pluginName(objectsOf(db)[0]);
    LoadedPlugin* plugin = nullptr;
    for (LoadedPlugin* p : loadedPlugins())
        if (p->name == name) plugin = p;
    if (!plugin)
    {
        MGlobal::displayError(MString("Plug-in, \"") + name.c_str() + "\", is not loaded.");
        return MS::kFailure;
    }
    // One flag per call, because the result holds a single answer whose kind depends on the flag.
    if (!db.isQuery() || db.numberOfFlagsUsed() != 1)
    {
        MGlobal::displayError("pluginInfo: use -query with one of -version, -vendor, -path, -dependNode, -command.");
        return MS::kInvalidParameter;
    }
    const Registry& reg = Registry::get();
    MelResult r;
    if (db.isFlagSet("-v") || db.isFlagSet("-vd") || db.isFlagSet("-p"))
    {
        r.kind = MelResult::String;
        // One of the three flags is known to be set here, so path is what remains after version
        // and vendor are ruled out.
        r.strings = {db.isFlagSet("-v") ? plugin->version : db.isFlagSet("-vd") ? plugin->vendor : plugin->path};
    }
    else if (db.isFlagSet("-dn"))
    {
        r.kind = MelResult::StringArray;
        for (const auto& t : reg.nodeTypes)
            if (t->plugin == name) r.strings.push_back(t->name);
    }
    else
    {
        // Plain commands only: context and tool commands are listed apart in Maya.
        r.kind = MelResult::StringArray;
        // Reached for -command, the one declared flag not tested by the branches above.
        for (const auto& c : reg.commands)
            if (c->plugin == name && !c->isContextCommand && !c->isToolCommand) r.strings.push_back(c->name);
    }
    call.result = r;
    return MS::kSuccess;
}

// The object declared with this struct runs the constructor during static initialisation, which is
// what puts these built-ins in the map.
struct RegisterCommandBuiltins
{
    RegisterCommandBuiltins()
    {
        registerBuiltin("loadPlugin", loadPluginCmd);
        registerBuiltin("unloadPlugin", unloadPluginCmd);
        registerBuiltin("undo", undoCmd);
        registerBuiltin("redo", redoCmd);
        registerBuiltin("print", printCmd);
        registerBuiltin("size", sizeCmd);
        registerBuiltin("exists", existsCmd);
        registerBuiltin("makePaintable", makePaintableCmd);
        registerBuiltin("pluginInfo", pluginInfoCmd);
        addResetHook("paintable", [] { paintableAttributes().clear(); });
    }
} registerCommandBuiltins;

} // namespace

// Only the field matching kind is filled, here and in the two helpers below, so readers must look
// at kind first.
MelResult stringResult(const std::string& s)
{
    MelResult r;
    r.kind = MelResult::String;
    r.strings = {s};
    return r;
}

MelResult stringsResult(const std::vector<std::string>& s)
{
    MelResult r;
    r.kind = MelResult::StringArray;
    r.strings = s;
    return r;
}

MelResult intResult(int v)
{
    MelResult r;
    r.kind = MelResult::Int;
    r.ints = {v};
    return r;
}

// Registering a name again replaces the earlier function without notice.
void registerBuiltin(const std::string& name, BuiltinFn fn) { builtins()[name] = std::move(fn); }

bool isBuiltin(const std::string& name) { return builtins().count(name) != 0; }

// Returns a copy, which stays usable after the name is unregistered or replaced. Calling the empty
// function returned for an unknown name throws std::bad_function_call.
BuiltinFn builtin(const std::string& name)
{
    auto it = builtins().find(name);
    return it != builtins().end() ? it->second : BuiltinFn();
}

void unregisterBuiltin(const std::string& name) { builtins().erase(name); }

// An unknown name gives kNotFound with no message. Otherwise the function fills the result and any
// undo closures in call, which the engine reads afterwards.
MStatus runBuiltin(BuiltinCall& call)
{
    auto it = builtins().find(call.name);
    if (it == builtins().end()) return MS::kNotFound;
    return it->second(call);
}

MStatus parseBuiltinArgs(const BuiltinCall& call, const MSyntax& syntax, MArgDatabase& out)
{
    MArgList args;
    args.hostSetWords(call.args);
    MStatus st;
    // out is replaced even when the parse fails, so callers must test the returned status before
    // reading it.
    out = MArgDatabase(syntax, args, &st);
    return st;
}

// Returns the live list, which makePaintable appends to and the reset hook clears.
std::vector<PaintableAttribute>& paintableAttributes()
{
    static std::vector<PaintableAttribute> p;
    return p;
}

} // namespace hostimpl
