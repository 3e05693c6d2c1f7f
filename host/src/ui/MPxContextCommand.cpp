#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>

#include "command/CommandEngine.h"

MPxContextCommand::MPxContextCommand() = default;
MPxContextCommand::~MPxContextCommand() = default;

MStatus MPxContextCommand::doEditFlags() { return MS::kSuccess; }
MStatus MPxContextCommand::doQueryFlags() { return MS::kSuccess; }
MPxContext* MPxContextCommand::makeObj() { return new MPxContext(); }
MStatus MPxContextCommand::appendSyntax() { return MS::kSuccess; }

// Unlike MPxCommand's static setResult, these set the result of this context command's call.
MStatus MPxContextCommand::setResult(bool result)
{
    auto& r = hostimpl::currentCommandResult();
    r = hostimpl::MelResult();
    r.kind = hostimpl::MelResult::Int;
    r.ints = {result ? 1 : 0};
    return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(int result)
{
    auto& r = hostimpl::currentCommandResult();
    r = hostimpl::MelResult();
    r.kind = hostimpl::MelResult::Int;
    r.ints = {result};
    return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(double result)
{
    auto& r = hostimpl::currentCommandResult();
    r = hostimpl::MelResult();
    r.kind = hostimpl::MelResult::Double;
    r.doubles = {result};
    return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(const MString& result)
{
    auto& r = hostimpl::currentCommandResult();
    r = hostimpl::MelResult();
    r.kind = hostimpl::MelResult::String;
    r.strings = {result.asChar()};
    return MS::kSuccess;
}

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
