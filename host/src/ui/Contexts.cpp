/*
 * Makes, edits, queries, switches and deletes tool contexts, and keeps the tool commands made for
 * them. Context commands arrive at runContextCommand through a runner installed during static
 * initialization. Creation stores the context and its command object together in a ContextRecord,
 * so later edits and queries reach that same object. setToolTo switches by name and calls the
 * contexts' clean-up and setup. Tool commands wait in a pending list until one is released to a
 * new owner or a sweep deletes them.
 */
#include "ui/Contexts.h"

#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MPxToolCommand.h>
#include <maya/MStringArray.h>

#include <algorithm>
#include <set>

#include "command/ArgParsing.h"
#include "command/CommandEngine.h"
#include "core/HostState.h"
#include "plugin/Registry.h"
#include "ui/QtHost.h"
#include "ui/UiState.h"

namespace hostimpl {

using ui::ensureApplication;

namespace {

// New contexts may not take these names, and setToolTo accepts them although they have no record.
const char* const kHostTools[] = {"selectSuperContext", "moveSuperContext", "RotateSuperContext",
                                  "scaleSuperContext", "tumbleContext", "trackContext", "dollyContext"};

struct ContextState
{
    std::vector<std::unique_ptr<ContextRecord>> contexts;
    // The current tool is held by name, not by pointer, so a host tool can be current and
    // currentContext then finds no record.
    std::string current = "selectSuperContext";
    std::vector<std::unique_ptr<MPxToolCommand>> pendingToolCommands;
    int tumbleLocal = 1;
};

ContextState& state()
{
    static ContextState s;
    return s;
}

// Leaves a null pointer in the caller's slot, so the caller still has to drop that slot from the
// list.
void destroyRecord(std::unique_ptr<ContextRecord>& rec)
{
    // The context goes before the command object that made it.
    rec->context.reset();
    rec->command.reset();
    rec.reset();
}

// The context command's syntax with what every context command takes: -edit, -query and the
// context's name.
MSyntax callSyntax(MPxContextCommand& cmd)
{
    MSyntax s = ContextAccess::syntax(cmd);  // a copy: the command's own stays as appendSyntax left it
    s.enableEdit();
    s.enableQuery();
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
}

// Checks the words with parseArguments first, so that bad input is reported under the command's
// name. Only then is the command's own parser replaced, which is where its flag methods and
// getObjects find the arguments of this call.
bool parse(MPxContextCommand& cmd, const CommandInfo& info, const std::vector<std::string>& words)
{
    const MSyntax s = callSyntax(cmd);
    ParsedArgs parsed;
    std::string error;
    if (!parseArguments(s.hostData(), words, parsed, error))
    {
        MGlobal::displayError(MString((info.name + ": " + error).c_str()));
        return false;
    }
    MArgList args;
    args.hostSetWords(words);
    MStatus st;
    ContextAccess::parser(cmd) = MArgParser(s, args, &st);
    return st == MS::kSuccess;
}

// Counts up from 1 until the name is free: a base of "fooCtx" gives "fooCtx1", or "fooCtx2" while
// the first exists. The number of a deleted context can come back.
std::string uniqueContextName(const std::string& base)
{
    for (int i = 1;; ++i)
    {
        const std::string n = base + std::to_string(i);
        if (!findContext(n) && !isHostTool(n)) return n;
    }
}

// Runs a context command: creation (makeObj, then the flags through doEditFlags), -edit
// (doEditFlags of the command object that made the named context) or -query (doQueryFlags).
MStatus runContextCommand(const CommandInfo& info, const std::vector<std::string>& words, MelResult& result)
{
    bool edit = false, query = false;
    for (const std::string& w : words)
    {
        edit = edit || w == "-e" || w == "-edit";
        query = query || w == "-q" || w == "-query";
    }
    // The context's name is the last word that is neither a flag nor a flag's argument; the
    // parser finds it.
    const MelResult saved = currentCommandResult();
    // The command starts with an empty result, so a query returns just what it set itself. Restore
    // puts the surrounding command's result back on each way out, early returns included.
    currentCommandResult() = MelResult();
    struct Restore
    {
        MelResult saved;
        ~Restore() { currentCommandResult() = saved; }
    } restore{saved};

    if (edit || query)
    {
        // The kept command object cannot be found before the name is known, and the name cannot be
        // parsed without the syntax. A short-lived object of the same command supplies that
        // syntax.
        std::unique_ptr<MPxContextCommand> probe(static_cast<MPxContextCommand*>(info.creator()));
        if (!probe) return MS::kFailure;
        if (!probe->appendSyntax()) return MS::kFailure;
        const MSyntax s = callSyntax(*probe);
        ParsedArgs parsed;
        std::string error;
        if (!parseArguments(s.hostData(), words, parsed, error))
        {
            MGlobal::displayError(MString((info.name + ": " + error).c_str()));
            return MS::kInvalidParameter;
        }
        const std::string name = parsed.objects.empty() ? std::string() : parsed.objects[0];
        ContextRecord* rec = findContext(name);
        // The context must have been made by this same command; one made by another counts as not
        // found. A call without a name ends here too, since creation never stores an empty name.
        if (!rec || rec->commandName != info.name)
        {
            MGlobal::displayError(MString((info.name + ": Object '" + name + "' not found.").c_str()));
            return MS::kInvalidParameter;
        }
        // The kept command still holds the arguments of its previous call, so it gets the new
        // words before its flag methods run.
        if (!parse(*rec->command, info, words)) return MS::kInvalidParameter;
        journal(std::string(edit ? "contextEdit " : "contextQuery ") + info.name + " " + name);
        const MStatus st = edit ? rec->command->doEditFlags() : rec->command->doQueryFlags();
        // Has to be copied before returning, because Restore then overwrites the current result.
        if (query) result = currentCommandResult();
        return st;
    }

    std::unique_ptr<MPxContextCommand> cmd(static_cast<MPxContextCommand*>(info.creator()));
    if (!cmd) return MS::kFailure;
    if (MStatus st = cmd->appendSyntax(); !st) return st;
    if (!parse(*cmd, info, words)) return MS::kInvalidParameter;
    MStringArray objects;
    ContextAccess::parser(*cmd).getObjects(objects);
    std::string name = objects.length() ? objects[0].asChar() : std::string();
    // The name is checked before makeObj, so a refused name leaves no context behind.
    if (!name.empty() && (findContext(name) || isHostTool(name)))
    {
        MGlobal::displayError(MString((info.name + ": Context '" + name + "' already exists.").c_str()));
        return MS::kInvalidParameter;
    }
    if (name.empty()) name = uniqueContextName(info.name);
    MPxContext* made = cmd->makeObj();
    if (!made)
    {
        MGlobal::displayError(MString((info.name + ": the context could not be made.").c_str()));
        return MS::kFailure;
    }
    auto rec = std::make_unique<ContextRecord>();
    rec->name = name;
    rec->commandName = info.name;
    rec->toolCommandName = info.toolName;
    rec->context.reset(made);
    // The context points back to its record, which newToolCommandFor relies on. The record is on
    // the heap, so its address holds when the vector grows or moves its pointers.
    ContextAccess::host(*made) = rec.get();
    rec->command = std::move(cmd);
    // The next line empties rec, so a plain pointer is kept for the flags and the status.
    ContextRecord* r = rec.get();
    state().contexts.push_back(std::move(rec));
    journal("contextCreate " + info.name + " " + name);
    // Flags given at creation are applied as in an edit.
    const MStatus st = r->command->doEditFlags();
    if (!st) return st;
    // The call answers with the context's name, which is how a script learns a generated one.
    result = MelResult();
    result.kind = MelResult::String;
    result.strings = {name};
    return MS::kSuccess;
}

struct Install
{
    Install()
    {
        setContextCommandRunner(runContextCommand);
        addResetHook("contexts", [] {
            ContextState& s = state();
            // Unlike deleteContextsOf, a reset destroys contexts without calling toolOffCleanup.
            // The fresh state makes the select tool current again.
            s.pendingToolCommands.clear();
            for (auto& rec : s.contexts) destroyRecord(rec);
            s = ContextState();
        });
    }
} install;

} // namespace

// Gives null when the context has no record or tool command name, when that command is not
// registered with a creator, or when faultFor refuses. The pending list owns the returned object,
// so the pointer lasts until the next sweep unless releaseToolCommand takes it out.
MPxToolCommand* newToolCommandFor(MPxContext& context)
{
    auto* rec = static_cast<ContextRecord*>(ContextAccess::host(context));
    if (!rec || rec->toolCommandName.empty()) return nullptr;
    const auto info = Registry::get().command(rec->toolCommandName);
    if (!info || !info->creator) return nullptr;
    if (!faultFor("MPxContext::newToolCommand", rec->toolCommandName)) return nullptr;
    auto* cmd = static_cast<MPxToolCommand*>(info->creator());
    if (!cmd) return nullptr;
    state().pendingToolCommands.emplace_back(cmd);
    journal("newToolCommand " + rec->toolCommandName);
    return cmd;
}

void sweepToolCommands() { state().pendingToolCommands.clear(); }

bool releaseToolCommand(MPxToolCommand* command)
{
    auto& p = state().pendingToolCommands;
    for (auto it = p.begin(); it != p.end(); ++it)
        if (it->get() == command)
        {
            // The pointer must let go before the erase, which would otherwise delete the command
            // its new owner is about to hold.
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

bool isHostTool(const std::string& name)
{
    return std::find(std::begin(kHostTools), std::end(kHostTools), name) != std::end(kHostTools);
}

ContextRecord* currentContext() { return findContext(state().current); }
const std::string& currentToolName() { return state().current; }

MStatus setToolTo(const std::string& name)
{
    // Looked up before anything changes, so an unknown name leaves the old tool in place.
    ContextRecord* next = findContext(name);
    if (!next && !isHostTool(name))
    {
        MGlobal::displayError(MString(("setToolTo: Context " + name + " does not exist.").c_str()));
        return MS::kInvalidParameter;
    }
    ContextState& s = state();
    // Choosing the current tool again runs neither clean-up nor setup.
    if (name == s.current) return MS::kSuccess;
    if (ContextRecord* old = currentContext())
    {
        journal("toolOffCleanup " + old->name);
        // Runs while the old name is still current, so code called from the clean-up sees its own
        // context as the current one.
        old->context->toolOffCleanup();
        sweepToolCommands();
    }
    clearUiRecords();
    s.current = name;
    journal("setToolTo " + name);
    // A host tool has no record, so for it the switch ends with the name.
    if (next)
    {
        ensureApplication();
        MEvent e;
        journal("toolOnSetup " + next->name);
        next->context->toolOnSetup(e);
        sweepToolCommands();
    }
    return MS::kSuccess;
}

void deleteContextsOf(const std::string& commandName)
{
    ContextState& s = state();
    // A current context is switched away from first, while it and its command still exist, because
    // its clean-up has to run on a live object.
    if (ContextRecord* cur = currentContext(); cur && cur->commandName == commandName) setToolTo("selectSuperContext");
    for (auto it = s.contexts.begin(); it != s.contexts.end();)
    {
        if ((*it)->commandName == commandName)
        {
            journal("contextDelete " + (*it)->name);
            destroyRecord(*it);
            // The erase gives the following entry, so the loop moves on by itself only when
            // nothing was removed.
            it = s.contexts.erase(it);
        }
        else
            ++it;
    }
}

int& tumbleLocal() { return state().tumbleLocal; }

} // namespace hostimpl
