#pragma once
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace tovrik {

// tvTest: prints the screen projection of two fixed world points computed from the view's
// matrices and by Maya's own conversion, for comparing the two. Always succeeds.
class TestCommand : public MPxCommand
{
public:
    ~TestCommand() override;

    MStatus doIt(const MArgList& args) override;
    bool isUndoable() const override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;
};

} // namespace tovrik
