#pragma once
// Tool contexts: made by context commands, made current by setToolTo, fed by the mouse driver.
#include <memory>
#include <string>
#include <vector>

#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>

namespace hostimpl {

struct CommandInfo;

// One context made by a context command.
struct ContextRecord
{
    std::string name;         // the context's name ("tovrikCtxCmd1")
    std::string commandName;  // the context command that made it
    std::string toolCommandName;
    std::unique_ptr<MPxContextCommand> command;  // kept for -edit and -query
    std::unique_ptr<MPxContext> context;
};

MPxToolCommand* newToolCommandFor(MPxContext& context);
// Tool commands made for contexts that nobody finalized onto the undo queue are deleted here
// (after each mouse event and at reset).
void sweepToolCommands();
// Takes a tool command out of the host's keeping when it goes on the undo queue; false when
// the host did not make it.
bool releaseToolCommand(MPxToolCommand* command);

ContextRecord* findContext(const std::string& name);
// The host's own tools (selectSuperContext, tumbleContext, ...).
bool isHostTool(const std::string& name);
// The current tool's context (null for the host's own tools).
ContextRecord* currentContext();
const std::string& currentToolName();
// setToolTo: the old tool's toolOffCleanup, then the new one's toolOnSetup. Fails for a name
// that is neither a context nor a host tool.
MStatus setToolTo(const std::string& name);
// A context command goes away (its plug-in unloads): its contexts are deleted, a current one
// after its clean-up, the select tool taking over.
void deleteContextsOf(const std::string& commandName);

// tumbleCtx's -localTumble of tumbleContext.
int& tumbleLocal();

} // namespace hostimpl
