#pragma once
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace tovrik {

// tvSetReferenceMesh: loads the object-space points of the named mesh shapes as the reference
// shapes of the clone and wrinkle brushes, the k-th for the k-th sculpted mesh. Not undoable.
class SetReferenceMeshCmd : public MPxCommand
{
public:
    ~SetReferenceMeshCmd() override;

    MStatus doIt(const MArgList& args) override;
    bool isUndoable() const override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;
};

} // namespace tovrik
