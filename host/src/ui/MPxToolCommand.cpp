#include <maya/MArgList.h>
#include <maya/MPxToolCommand.h>

#include "command/CommandEngine.h"
#include "core/HostState.h"
#include "ui/Contexts.h"

MPxToolCommand::MPxToolCommand() = default;
MPxToolCommand::~MPxToolCommand() = default;

MStatus MPxToolCommand::cancel() { return MS::kSuccess; }

// A tool command that does not override finalize journals its command string alone.
MStatus MPxToolCommand::finalize()
{
    MArgList command;
    command.addArg(commandString());
    return doFinalize(command);
}

// Journals the command and puts it on the undo queue, which owns it from then on (Maya deletes
// a finalized tool command when the queue drops it). Not undoable: nothing is queued and the
// caller keeps the object.
MStatus MPxToolCommand::doFinalize(MArgList& command)
{
    if (m_finalized) return MS::kFailure;
    std::string line;
    for (unsigned i = 0; i < command.length(); ++i)
    {
        if (i) line += " ";
        line += command.asString(i).asChar();
    }
    if (MStatus f = hostimpl::faultFor("MPxToolCommand::doFinalize", line); !f) return f;
    m_finalized = true;
    hostimpl::journal("toolCommand " + line);
    if (isUndoable())
    {
        hostimpl::releaseToolCommand(this);
        hostimpl::queueUndoableCommand(this, line);
    }
    return MS::kSuccess;
}
