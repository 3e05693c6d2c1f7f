#include "Commands/TestCommand/TestCommand.h"

#include "Commands/TestCommand/TestProjection.h"

namespace tovrik {

MString TestCommand::name("tvTest");

TestCommand::~TestCommand() = default;

MSyntax TestCommand::newSyntax()
{
    return MSyntax();
}

bool TestCommand::isUndoable() const
{
    return false;
}

// A diagnostic: what it found is in the printed lines, so the command itself never fails.
MStatus TestCommand::doIt(const MArgList&)
{
    TestProjection::testEigen();
    return MS::kSuccess;
}

} // namespace tovrik
