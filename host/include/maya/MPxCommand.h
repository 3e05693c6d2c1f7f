#pragma once
#include <maya/MStatus.h>
#include <maya/MString.h>

class MArgList;

// Base of plug-in commands. The command engine fills in the rest.
class MPxCommand
{
public:
    MPxCommand();
    virtual ~MPxCommand();
    virtual MStatus doIt(const MArgList& args) = 0;
    virtual MStatus undoIt() { return MS::kFailure; }
    virtual MStatus redoIt() { return MS::kFailure; }
    virtual bool isUndoable() const { return false; }
};
