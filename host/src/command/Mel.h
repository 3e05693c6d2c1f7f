#pragma once
// Entry point of the host's MEL interpreter, used by MGlobal::executeCommand.
#include <string>
#include <vector>

#include <maya/MStatus.h>

namespace hostimpl {

struct MelResult
{
    enum Kind { None, Int, Double, String, IntArray, DoubleArray, StringArray };
    Kind kind = None;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
};

// Runs MEL source. display echoes the command as Maya's script editor does; undoable puts
// undoable commands on the undo queue.
MStatus melExecute(const std::string& source, bool display, bool undoable, MelResult* result);

// Everything print wrote since the host was reset (it also goes to standard output while echo is on).
std::string& melOutput();
void melPrint(const std::string& text);

} // namespace hostimpl
