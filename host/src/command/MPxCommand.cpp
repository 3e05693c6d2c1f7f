/*
 * Gives commands their default behaviour and the means to report a result. The result is kept
 * outside the command object, in the slot that hostimpl::currentCommandResult() returns. setResult
 * replaces what is there, while appendToResult builds up an array step by step. The default
 * virtual methods describe a command that cannot be undone and does no work of its own.
 */
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStringArray.h>

#include "command/CommandEngine.h"

using hostimpl::MelResult;

MPxCommand::MPxCommand() = default;
MPxCommand::~MPxCommand() = default;

MStatus MPxCommand::undoIt() { return MS::kSuccess; }
// Every command of a plug-in overrides doIt; the base one does nothing.
MStatus MPxCommand::doIt(const MArgList&) { return MS::kNotImplemented; }
MStatus MPxCommand::redoIt() { return MS::kSuccess; }
bool MPxCommand::isUndoable() const { return false; }
bool MPxCommand::hasSyntax() const { return true; }

MSyntax MPxCommand::syntax() const { return m_syntax; }

MString MPxCommand::commandString() const { return m_commandString; }

MStatus MPxCommand::setCommandString(const MString& str)
{
    m_commandString = str;
    return MS::kSuccess;
}

void MPxCommand::displayInfo(const MString& theInfo) { MGlobal::displayInfo(theInfo); }
void MPxCommand::displayWarning(const MString& theWarning, bool) { MGlobal::displayWarning(theWarning); }
void MPxCommand::displayError(const MString& theError, bool) { MGlobal::displayError(theError); }

namespace {
MelResult& result() { return hostimpl::currentCommandResult(); }

// Only the argument that belongs to kind is stored; callers pass dummies for the others. Starting
// from a fresh MelResult drops whatever was set before. The value goes into a one-element vector,
// which is what lets append extend a scalar.
void setScalar(MelResult::Kind kind, int i, double d, const char* s)
{
    MelResult r;
    r.kind = kind;
    if (kind == MelResult::Int) r.ints = {i};
    if (kind == MelResult::Double) r.doubles = {d};
    if (kind == MelResult::String) r.strings = {s ? s : ""};
    result() = r;
}

// Appending turns the result into an array of the appended kind (a scalar already there joins it).
void append(MelResult::Kind arrayKind, int i, double d, const char* s)
{
    MelResult& r = result();
    const MelResult::Kind scalar = arrayKind == MelResult::IntArray      ? MelResult::Int
                                   : arrayKind == MelResult::DoubleArray ? MelResult::Double
                                                                         : MelResult::String;
    // A result of another type is dropped, not converted. Int 1 followed by an appended 2 becomes
    // {1, 2}; appending 2.5 then starts over with {2.5}.
    if (r.kind != arrayKind && r.kind != scalar) r = MelResult();
    r.kind = arrayKind;
    if (arrayKind == MelResult::IntArray) r.ints.push_back(i);
    if (arrayKind == MelResult::DoubleArray) r.doubles.push_back(d);
    if (arrayKind == MelResult::StringArray) r.strings.push_back(s ? s : "");
}
} // namespace

void MPxCommand::clearResult() { result() = MelResult(); }
// MelResult has no boolean kind, so true is stored as the int 1.
void MPxCommand::setResult(bool v) { setScalar(MelResult::Int, v ? 1 : 0, 0.0, nullptr); }
void MPxCommand::setResult(int v) { setScalar(MelResult::Int, v, 0.0, nullptr); }
void MPxCommand::setResult(unsigned int v) { setScalar(MelResult::Int, static_cast<int>(v), 0.0, nullptr); }
void MPxCommand::setResult(double v) { setScalar(MelResult::Double, 0, v, nullptr); }
void MPxCommand::setResult(const char* v) { setScalar(MelResult::String, 0, 0.0, v); }
void MPxCommand::setResult(const MString& v) { setScalar(MelResult::String, 0, 0.0, v.asChar()); }

void MPxCommand::setResult(const MIntArray& v)
{
    MelResult r;
    r.kind = MelResult::IntArray;
    r.ints = v.hostData();
    result() = r;
}
void MPxCommand::setResult(const MDoubleArray& v)
{
    MelResult r;
    r.kind = MelResult::DoubleArray;
    r.doubles = v.hostData();
    result() = r;
}
void MPxCommand::setResult(const MStringArray& v)
{
    MelResult r;
    r.kind = MelResult::StringArray;
    // MelResult holds std::string, so the strings are converted one by one, while the int and
    // double arrays above are assigned whole.
    for (unsigned int i = 0; i < v.length(); ++i) r.strings.push_back(v[i].asChar());
    result() = r;
}

void MPxCommand::appendToResult(bool v) { append(MelResult::IntArray, v ? 1 : 0, 0.0, nullptr); }
void MPxCommand::appendToResult(int v) { append(MelResult::IntArray, v, 0.0, nullptr); }
void MPxCommand::appendToResult(double v) { append(MelResult::DoubleArray, 0, v, nullptr); }
void MPxCommand::appendToResult(const char* v) { append(MelResult::StringArray, 0, 0.0, v); }
void MPxCommand::appendToResult(const MString& v) { append(MelResult::StringArray, 0, 0.0, v.asChar()); }
void MPxCommand::appendToResult(const MStringArray& v)
{
    // An empty array appends nothing and leaves the result and its kind untouched.
    for (unsigned int i = 0; i < v.length(); ++i) append(MelResult::StringArray, 0, 0.0, v[i].asChar());
}
