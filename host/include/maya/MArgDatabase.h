#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MArgParser.h>

MAYA_NAMESPACE_OPEN

// MArgParser that also hands out objects as a selection list.
class MArgDatabase : public MArgParser
{
public:
    MArgDatabase();
    MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus = NULL);
    MArgDatabase(const MArgDatabase& other);
    MArgDatabase& operator=(const MArgDatabase& other);
    ~MArgDatabase() override;

    using MArgParser::getObjects;
    MStatus getObjects(MSelectionList& result) const;
};

MAYA_NAMESPACE_CLOSE
