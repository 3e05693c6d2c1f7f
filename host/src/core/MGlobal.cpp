/*
 * Carries out messages, option variables and MEL execution on top of the host's own state. Each
 * executeCommand overload goes through run, which asks the fault plan first and then calls
 * melExecute; the overload then converts the MelResult to the caller's type. The option variables
 * live in one map, which a reset hook empties.
 */
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>

#include <iostream>

#include "command/Mel.h"
#include "core/HostState.h"
#include "core/OptionVars.h"

namespace hostimpl {
// Built on first use, so the map is ready whatever order the static objects of other source files
// start in.
std::map<std::string, OptionVarValue>& optionVars()
{
    static std::map<std::string, OptionVarValue> v;
    return v;
}
namespace {
struct ResetOptionVars
{
    // Constructing the static object below is what registers the hook, before any test calls
    // resetHost.
    ResetOptionVars() { addResetHook("optionVars", [] { optionVars().clear(); }); }
} resetOptionVars;
} // namespace
} // namespace hostimpl

// Messages appear as Maya's script editor shows them.
void MGlobal::displayInfo(const MString& m)
{
    hostimpl::recordMessage(hostimpl::MessageKind::Info, m.asChar());
    if (hostimpl::echo()) std::cout << m.asChar() << std::endl;
}
void MGlobal::displayWarning(const MString& m)
{
    hostimpl::recordMessage(hostimpl::MessageKind::Warning, m.asChar());
    if (hostimpl::echo()) std::cerr << "// Warning: " << m.asChar() << std::endl;
}
void MGlobal::displayError(const MString& m)
{
    hostimpl::recordMessage(hostimpl::MessageKind::Error, m.asChar());
    if (hostimpl::echo()) std::cerr << "// Error: " << m.asChar() << std::endl;
}

bool MGlobal::setOptionVarValue(const MString& name, int value)
{
    // An empty name is refused before operator[] could create an entry for it.
    if (name.length() == 0) return false;
    hostimpl::optionVars()[name.asChar()] = value;
    return true;
}
bool MGlobal::setOptionVarValue(const MString& name, double value)
{
    if (name.length() == 0) return false;
    hostimpl::optionVars()[name.asChar()] = value;
    return true;
}
bool MGlobal::setOptionVarValue(const MString& name, const MString& value)
{
    if (name.length() == 0) return false;
    // The text is copied into a std::string, so the entry does not point into the caller's
    // MString.
    hostimpl::optionVars()[name.asChar()] = std::string(value.asChar());
    return true;
}

namespace {
MStatus run(const MString& command, bool display, bool undo, hostimpl::MelResult* r)
{
    // A failing MStatus tests as false, so a planned fault returns here before the command runs
    // and r stays as the caller built it.
    if (MStatus f = hostimpl::faultFor("MGlobal::executeCommand", command.asChar()); !f) return f;
    return hostimpl::melExecute(command.asChar(), display, undo, r);
}
} // namespace

MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool undoEnabled)
{
    return run(command, displayEnabled, undoEnabled, nullptr);
}

MStatus MGlobal::executeCommand(const MString& command, MString& result, bool displayEnabled, bool undoEnabled)
{
    hostimpl::MelResult r;
    MStatus st = run(command, displayEnabled, undoEnabled, &r);
    // An array gives its first element. An empty result, or a kind not listed here such as an int
    // array, leaves the caller's string untouched. Ints go through += on a cleared string because
    // that keeps all digits: 1234567 stays 1234567, where the double formatting would give
    // 1.23457e+06.
    if (r.kind == hostimpl::MelResult::String && !r.strings.empty()) result = r.strings[0].c_str();
    else if (r.kind == hostimpl::MelResult::StringArray && !r.strings.empty()) result = r.strings[0].c_str();
    else if (r.kind == hostimpl::MelResult::Int && !r.ints.empty()) { result.clear(); result += r.ints[0]; }
    else if (r.kind == hostimpl::MelResult::Double && !r.doubles.empty()) { result.clear(); result += r.doubles[0]; }
    return st;
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool displayEnabled, bool undoEnabled)
{
    hostimpl::MelResult r;
    MStatus st = run(command, displayEnabled, undoEnabled, &r);
    // A double is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Without a number in the
    // result the caller's value is kept.
    if (r.kind == hostimpl::MelResult::Int && !r.ints.empty()) result = r.ints[0];
    else if (r.kind == hostimpl::MelResult::Double && !r.doubles.empty()) result = static_cast<int>(r.doubles[0]);
    return st;
}

MStatus MGlobal::executeCommand(const MString& command, double& result, bool displayEnabled, bool undoEnabled)
{
    hostimpl::MelResult r;
    MStatus st = run(command, displayEnabled, undoEnabled, &r);
    // The int branch lets a command that returns 3 fill the double with 3.0.
    if (r.kind == hostimpl::MelResult::Double && !r.doubles.empty()) result = r.doubles[0];
    else if (r.kind == hostimpl::MelResult::Int && !r.ints.empty()) result = r.ints[0];
    return st;
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool displayEnabled, bool undoEnabled)
{
    hostimpl::MelResult r;
    MStatus st = run(command, displayEnabled, undoEnabled, &r);
    // Emptied whatever the status is, so elements from before the call do not mix with new ones.
    result.clear();
    for (const auto& s : r.strings) result.append(MString(s.c_str()));
    return st;
}

MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool displayEnabled, bool undoEnabled)
{
    hostimpl::MelResult r;
    MStatus st = run(command, displayEnabled, undoEnabled, &r);
    result.clear();
    for (int v : r.ints) result.append(v);
    return st;
}

MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled, bool undoEnabled)
{
    hostimpl::MelResult r;
    MStatus st = run(command, displayEnabled, undoEnabled, &r);
    result.clear();
    for (double v : r.doubles) result.append(v);
    // Int results are widened, so a command returning {1, 2} fills the array with 1.0 and 2.0.
    for (int v : r.ints) result.append(v);
    return st;
}

MString MGlobal::executeCommandStringResult(const MString& command, bool displayEnabled, bool undoEnabled,
                                            MStatus* ReturnStatus)
{
    MString result;
    // A failed command can leave result empty, just as an empty answer does; the status is what
    // tells the two apart.
    MStatus st = executeCommand(command, result, displayEnabled, undoEnabled);
    if (ReturnStatus) *ReturnStatus = st;
    return result;
}
