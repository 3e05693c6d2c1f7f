#pragma once
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace tovrik {

// Runs the developer checks of EigenTests. Not registered with Maya.
class TestCmd : public MPxCommand
{
public:
    MStatus doIt(const MArgList& args) override;

    static MString name;
};

} // namespace tovrik
