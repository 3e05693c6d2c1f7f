#pragma once
#include <maya/MArgParser.h>

class MSelectionList;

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
