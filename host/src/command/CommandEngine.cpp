/*
 * Runs commands by name and keeps the history that undo and redo walk through. runCommand tries
 * built-ins first, then registered plug-in commands, and hands context commands to the installed
 * runner. Built-ins and plug-in commands that succeed and can be undone end in pushUndo. The
 * history is one deque split by a position, and a stack of results lets one command run another
 * without mixing their results. A reset hook clears both.
 */
#include "command/CommandEngine.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <algorithm>
#include <deque>

#include "command/Builtins.h"
#include "core/HostState.h"
#include "plugin/Registry.h"

namespace hostimpl {

namespace {

// position stays between 0 and entries.size(). With 3 entries and one undo it is 2: entry 1 is
// next to undo and entry 2 next to redo.
struct UndoQueue
{
    std::deque<UndoEntry> entries;
    size_t position = 0;  // entries before it are done, from it on undone
};
UndoQueue& queue()
{
    static UndoQueue q;
    return q;
}

// One result per running command; the bottom one takes results set outside any command.
std::vector<MelResult>& resultStack()
{
    static std::vector<MelResult> s(1);
    return s;
}

ContextCommandRunner& contextRunner()
{
    static ContextCommandRunner r;
    return r;
}

struct ResetEngine
{
    ResetEngine()
    {
        addResetHook("commandEngine", [] {
            flushUndoQueue();
            // Leaves one empty result rather than none, because currentCommandResult calls back()
            // and needs a non-empty stack.
            resultStack().assign(1, MelResult());
        });
    }
} resetEngine;

// Words are joined by single spaces without quoting, so a word containing a space cannot be told
// from two words.
std::string commandLine(const std::string& name, const std::vector<std::string>& words)
{
    std::string line = name;
    for (const std::string& w : words) line += " " + w;
    return line;
}

// Runs a plug-in command the way Maya does: create, check the call against its syntax, doIt,
// then keep it for undo or delete it.
MStatus runPluginCommand(const CommandInfo& info, const std::vector<std::string>& words, bool undoable,
                         MelResult& result)
{
    // The command is owned here and deleted on every return path except the one that moves it into
    // an undo entry.
    std::unique_ptr<MPxCommand> cmd(static_cast<MPxCommand*>(info.creator()));
    if (!cmd) return MS::kFailure;
    const std::string line = commandLine(info.name, words);
    cmd->setCommandString(line.c_str());
    MArgList args;
    args.hostSetWords(words);
    if (info.syntax && cmd->hasSyntax())
    {
        const MSyntax syntax = info.syntax();
        cmd->hostSetSyntax(syntax);
        MStatus parsed;
        MArgDatabase check(syntax, args, &parsed);  // shows the parse error
        if (!parsed) return parsed;
    }
    // Gives this doIt its own slot, so a command it runs in turn writes to another one and leaves
    // this result alone.
    resultStack().emplace_back();
    const MStatus st = cmd->doIt(args);
    // Copied before the pop destroys it and before the status check, so a failed command's result
    // reaches the caller too.
    result = resultStack().back();
    resultStack().pop_back();
    if (!st) return st;
    // Asked after doIt, so a command can let what it did decide whether it is undoable.
    if (undoable && cmd->isUndoable())
    {
        UndoEntry e;
        e.commandLine = line;
        e.command = std::move(cmd);
        pushUndo(std::move(e));
    }
    return MS::kSuccess;
}

} // namespace

MelResult& currentCommandResult() { return resultStack().back(); }

void setContextCommandRunner(ContextCommandRunner runner) { contextRunner() = std::move(runner); }

bool commandExists(const std::string& name) { return isBuiltin(name) || Registry::get().command(name) != nullptr; }

MStatus runCommand(const std::string& name, const std::vector<std::string>& words, bool undoable,
                   MelResult& result)
{
    result = MelResult();
    // A built-in hides a plug-in command of the same name.
    if (isBuiltin(name))
    {
        BuiltinCall call;
        call.name = name;
        call.args = words;
        const MStatus st = runBuiltin(call);
        result = call.result;
        // Both closures are required, since an entry must be able to move in either direction.
        if (st && undoable && call.undo && call.redo)
        {
            UndoEntry e;
            e.commandLine = commandLine(name, words);
            e.undo = call.undo;
            e.redo = call.redo;
            pushUndo(std::move(e));
        }
        return st;
    }
    const auto info = Registry::get().command(name);
    if (!info)
    {
        MGlobal::displayError(MString("Cannot find procedure \"") + name.c_str() + "\".");
        return MS::kNotFound;
    }
    if (info->isContextCommand)
    {
        if (!contextRunner())
        {
            MGlobal::displayError(MString("Context command \"") + name.c_str() + "\" cannot run in this host.");
            return MS::kFailure;
        }
        return contextRunner()(*info, words, result);
    }
    return runPluginCommand(*info, words, undoable, result);
}

void pushUndo(UndoEntry entry)
{
    UndoQueue& q = queue();
    // Drops the undone tail. With 5 entries and position 3, entries 3 and 4 go, the new one lands
    // at index 3 and position becomes 4.
    q.entries.erase(q.entries.begin() + static_cast<long>(q.position), q.entries.end());
    q.entries.push_back(std::move(entry));
    q.position = q.entries.size();
}

void queueUndoableCommand(MPxCommand* command, const std::string& line)
{
    UndoEntry e;
    e.commandLine = line;
    // Ownership passes to the entry, so the caller must not delete the command afterwards.
    e.command.reset(command);
    pushUndo(std::move(e));
}

MStatus undoLast()
{
    UndoQueue& q = queue();
    // An empty history is only a warning and counts as success, so a script calling undo does not
    // fail.
    if (q.position == 0)
    {
        MGlobal::displayWarning("There are no more commands to undo.");
        return MS::kSuccess;
    }
    UndoEntry& e = q.entries[q.position - 1];
    if (e.command)
    {
        const MStatus st = e.command->undoIt();
        // The position has not moved yet, so after a failure the same entry is still next to undo.
        if (!st) return st;
    }
    else if (e.undo)
        e.undo();
    --q.position;
    return MS::kSuccess;
}

MStatus redoNext()
{
    UndoQueue& q = queue();
    if (q.position >= q.entries.size())
    {
        MGlobal::displayWarning("There are no more commands to redo.");
        return MS::kSuccess;
    }
    UndoEntry& e = q.entries[q.position];
    if (e.command)
    {
        const MStatus st = e.command->redoIt();
        // As with undo, a failed redo leaves the position alone and the entry can be tried again.
        if (!st) return st;
    }
    else if (e.redo)
        e.redo();
    ++q.position;
    return MS::kSuccess;
}

void flushUndoQueue()
{
    UndoQueue& q = queue();
    q.entries.clear();
    q.position = 0;
}

// The count is capped at the done entries. With position 5 and count 2, entries 3 and 4 are moved
// out oldest first and position becomes 3; undone entries behind them remain redoable.
std::vector<UndoEntry> takeUndoEntries(size_t count)
{
    UndoQueue& q = queue();
    count = std::min(count, q.position);
    std::vector<UndoEntry> r;
    const auto first = q.entries.begin() + static_cast<long>(q.position - count);
    const auto last = q.entries.begin() + static_cast<long>(q.position);
    for (auto it = first; it != last; ++it) r.push_back(std::move(*it));
    q.entries.erase(first, last);
    q.position -= count;
    return r;
}

std::vector<std::string> undoableCommands()
{
    std::vector<std::string> r;
    const UndoQueue& q = queue();
    for (size_t i = 0; i < q.position; ++i) r.push_back(q.entries[i].commandLine);
    return r;
}

size_t redoableCount() { return queue().entries.size() - queue().position; }

} // namespace hostimpl
