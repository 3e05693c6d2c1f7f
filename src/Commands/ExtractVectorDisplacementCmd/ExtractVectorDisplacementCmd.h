#pragma once
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace tovrik {

// tvExtractVectorDisplacement: extracts the vector displacement map of a sculpted patch for the
// vector brush (VectorBrush::m_vectorMap, 1024 x 1024 texels). Not undoable.
class ExtractVectorDisplacementCmd : public MPxCommand
{
public:
    ~ExtractVectorDisplacementCmd() override;

    MStatus doIt(const MArgList& args) override;
    bool isUndoable() const override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;
};

} // namespace tovrik
