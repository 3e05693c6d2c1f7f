#include <maya/MArgDatabase.h>

MArgDatabase::MArgDatabase() = default;
MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus)
    : MArgParser(syntax, argList, ReturnStatus)
{
}
MArgDatabase::MArgDatabase(const MArgDatabase& other) = default;
MArgDatabase& MArgDatabase::operator=(const MArgDatabase& other) = default;
MArgDatabase::~MArgDatabase() = default;

// getObjects(MSelectionList&) comes with MSelectionList (dependency-graph domain).
