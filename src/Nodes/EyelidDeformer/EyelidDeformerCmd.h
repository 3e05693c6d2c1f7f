#pragma once
#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace tovrik {

// Sets up one eyelid deformer from a selection of eye transform, eyeball mesh and face mesh:
// creates the deformer, connects the eye and measures each face vertex's height above the eyeball.
class EyelidDeformerCmd : public MPxCommand
{
public:
    ~EyelidDeformerCmd() override;

    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;
    static const char* const helpFlagShort;
    static const char* const helpFlag;

private:
    MDGModifier m_dgModifier;
};

} // namespace tovrik
