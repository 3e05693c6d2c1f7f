#pragma once
// The command engine: runs built-ins and plug-in commands by name and keeps the undo queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>

#include "command/Mel.h"

namespace hostimpl {

struct CommandInfo;

// Runs one call. Unknown names show "Cannot find procedure" and fail with kNotFound.
// undoable: an undoable command goes on the undo queue after it succeeds.
MStatus runCommand(const std::string& name, const std::vector<std::string>& words, bool undoable,
                   MelResult& result);
// A built-in or a registered plug-in command of that name exists.
bool commandExists(const std::string& name);

// Context commands (registered with MFnPlugin::registerContextCommand) are run by the tool
// context domain; until it installs its runner they fail.
using ContextCommandRunner =
    std::function<MStatus(const CommandInfo& info, const std::vector<std::string>& words, MelResult& result)>;
void setContextCommandRunner(ContextCommandRunner runner);

// Undo queue. Entries own their command; a new entry after an undo drops the redo part.
struct UndoEntry
{
    std::string commandLine;
    std::unique_ptr<MPxCommand> command;  // plug-in command: undoIt/redoIt
    std::function<void()> undo;           // built-in: its closures
    std::function<void()> redo;
};
void pushUndo(UndoEntry entry);
// Puts a finished command (a tool command's finalize) on the queue; the queue owns it.
void queueUndoableCommand(MPxCommand* command, const std::string& commandLine);
MStatus undoLast();
MStatus redoNext();
void flushUndoQueue();
// Takes the newest `count` done entries off the queue (an MDGModifier keeps the commands it ran).
std::vector<UndoEntry> takeUndoEntries(size_t count);
// Entries that can be undone, oldest first; and how many can be redone.
std::vector<std::string> undoableCommands();
size_t redoableCount();

// Where MPxCommand::setResult writes: the innermost running command's result.
MelResult& currentCommandResult();

} // namespace hostimpl
