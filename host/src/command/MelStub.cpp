// Placeholder until the MEL interpreter lands: journals the line and fails.
#include "command/Mel.h"
#include "core/HostState.h"

namespace hostimpl {

MStatus melExecute(const std::string& source, bool display, bool undoable, MelResult* result)
{
    journal("mel " + source + (display ? " [display]" : "") + (undoable ? " [undo]" : ""));
    return MS::kFailure;
}

} // namespace hostimpl
