/*
 * Announces the test run with an info message, then returns the status of EigenTests::run.
 */
#include "Commands/TestCommand/TestCmd.h"

#include <maya/MGlobal.h>

#include "Commands/TestCommand/EigenTests.h"

namespace tovrik {

MString TestCmd::name("tovrikTests");

MStatus TestCmd::doIt(const MArgList&)
{
    MGlobal::displayInfo("Runing tovrik tests.");
    return EigenTests::run();
}

} // namespace tovrik
