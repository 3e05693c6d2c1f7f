#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MPxCommand.h>

MAYA_NAMESPACE_OPEN

// A command a tool context makes (MPxContext::newToolCommand) to put its work on the undo
// queue. finalize journals it: doFinalize with the command's words puts it on the queue.
class MPxToolCommand : public MPxCommand
{
public:
    MPxToolCommand();
    ~MPxToolCommand() override;

    MStatus doIt(const MArgList& args) override = 0;
    virtual MStatus cancel();
    virtual MStatus finalize();

    MStatus _doFinalize(MArgList& command) { return doFinalize(command); }

protected:
    MStatus doFinalize(MArgList& command);

private:
    bool m_finalized = false;
};

MAYA_NAMESPACE_CLOSE
