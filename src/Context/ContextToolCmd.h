#pragma once
#include <maya/MArgList.h>
#include <maya/MPlug.h>
#include <maya/MPxToolCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

#include "Context/TvMeshInfo.h"

namespace tovrik {

// The undoable tool command of one finished stroke: redo adds each record's deltas to its
// layer's offsetPoints, undo subtracts them.
class ContextToolCmd : public MPxToolCommand
{
public:
    struct CommandData
    {
        MPlug offsetPlug;
        std::vector<float> deltas;
        // Erase strokes change the layer's tweaks too: the tweakLocation plug with the values
        // seen at the press (restored by undo) and at the release (restored by redo). Empty for
        // other strokes.
        MPlug tweakPlug;
        std::vector<TweakValue> tweaksBefore;
        std::vector<TweakValue> tweaksAfter;
        // Mask strokes change the painted level's colours and freeze weights instead of the
        // layer: undo puts the press values back, redo the release values.
        MaskChange mask;
    };

    ContextToolCmd();
    ~ContextToolCmd() override;

    static void* creator();

    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override;
    MStatus finalize() override;

    MStatus applyDeltas(bool add);

    static MString name;

    std::vector<CommandData> m_commandData;
};

} // namespace tovrik
