#pragma once
// The host's own MEL commands (createNode, setAttr, polyPlane, loadPlugin, ...). Each host
// domain registers its built-ins at static-initialisation time with registerBuiltin.
#include <functional>
#include <string>
#include <vector>

#include <maya/MArgDatabase.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

#include "command/Mel.h"

namespace hostimpl {

struct BuiltinCall
{
    std::string name;               // the command's name as called
    std::vector<std::string> args;  // words after the name in order: flags keep their '-', strings are unquoted,
                                    // numbers as typed, array values flattened in order
    MelResult result;               // what the command returns to MEL
    // An undoable built-in sets both; the engine puts them on the undo queue when the call is undoable.
    std::function<void()> undo;
    std::function<void()> redo;
};

using BuiltinFn = std::function<MStatus(BuiltinCall&)>;

void registerBuiltin(const std::string& name, BuiltinFn fn);
bool isBuiltin(const std::string& name);
// The registered function (empty when none); tests use it with unregisterBuiltin to stand in
// for a built-in and put the original back.
BuiltinFn builtin(const std::string& name);
void unregisterBuiltin(const std::string& name);
// Runs the built-in named call.name (the command engine's entry).
MStatus runBuiltin(BuiltinCall& call);
// Checks a built-in's words against a syntax the way plug-in commands are checked: a bad call
// shows Maya's error and fails.
MStatus parseBuiltinArgs(const BuiltinCall& call, const MSyntax& syntax, MArgDatabase& out);

// A built-in's result: one string, a string array, one int.
MelResult stringResult(const std::string& s);
MelResult stringsResult(const std::vector<std::string>& s);
MelResult intResult(int v);

// Attributes made paintable with makePaintable, in call order.
struct PaintableAttribute
{
    std::string nodeType;
    std::string attribute;
    std::string attrType;   // -attrType
    std::string shapeMode;  // -shapeMode
};
std::vector<PaintableAttribute>& paintableAttributes();

} // namespace hostimpl
