/*
 * Supplies the base behaviour of the command that creates and edits a tool context. The flag and
 * syntax hooks succeed without doing anything, so a derived command overrides just those it needs.
 * Its setResult overloads all go through one helper that writes to the result of the command now
 * running, and syntax and parser hand out the objects held by this command.
 */
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>

#include "command/CommandEngine.h"

MPxContextCommand::MPxContextCommand() = default;
MPxContextCommand::~MPxContextCommand() = default;

MStatus MPxContextCommand::doEditFlags() { return MS::kSuccess; }
MStatus MPxContextCommand::doQueryFlags() { return MS::kSuccess; }
// Each call allocates a new context; nothing here keeps a pointer to it.
MPxContext* MPxContextCommand::makeObj() { return new MPxContext(); }
MStatus MPxContextCommand::appendSyntax() { return MS::kSuccess; }

namespace {
// Unlike MPxCommand's static setResult, these set the result of this context command's call.
MStatus result(hostimpl::MelResult::Kind kind, int i, double d, const char* s)
{
    auto& r = hostimpl::currentCommandResult();
    // Starting from an empty result means the last setResult wins, with no values left over from
    // an earlier one of another kind.
    r = hostimpl::MelResult();
    r.kind = kind;
    if (kind == hostimpl::MelResult::Int) r.ints = {i};
    if (kind == hostimpl::MelResult::Double) r.doubles = {d};
    // s is null for the other kinds, so it may be read only under this test.
    if (kind == hostimpl::MelResult::String) r.strings = {s};
    return MS::kSuccess;
}
} // namespace

MStatus MPxContextCommand::setResult(bool v) { return result(hostimpl::MelResult::Int, v ? 1 : 0, 0, nullptr); }
MStatus MPxContextCommand::setResult(int v) { return result(hostimpl::MelResult::Int, v, 0, nullptr); }
MStatus MPxContextCommand::setResult(double v) { return result(hostimpl::MelResult::Double, 0, v, nullptr); }
MStatus MPxContextCommand::setResult(const MString& v) { return result(hostimpl::MelResult::String, 0, 0, v.asChar()); }

// The command's own syntax, shared: flags added to the returned object are the command's.
MSyntax MPxContextCommand::syntax(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_syntax.hostShared();
}

MArgParser MPxContextCommand::parser(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_parser;
}
