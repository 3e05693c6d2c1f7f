/*
 * Replays one finished stroke on the deformer's layers. Doing and redoing add the stored deltas,
 * undoing subtracts them, and both directions run through applyDeltas, which first reads and
 * checks the records and then writes them. The stroke's data has to be in m_commandData before the
 * command runs, because an empty list is an error.
 */
#include "Context/ContextToolCmd.h"

#include <maya/M3dView.h>
#include <maya/MFloatArray.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MGlobal.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Context/Tools/SculptTool/SculptTool.h"
#include "Utils/Status.h"

namespace tovrik {

MString ContextToolCmd::name = "tovrikCtxToolCmd";

ContextToolCmd::ContextToolCmd() { setCommandString(name); }

ContextToolCmd::~ContextToolCmd() = default;

void* ContextToolCmd::creator() { return new ContextToolCmd(); }

MStatus ContextToolCmd::doIt(const MArgList&) { return redoIt(); }

// A stroke still held is cancelled first, here and in redoIt, so it does not go on over offsets
// that change beneath it.
MStatus ContextToolCmd::undoIt()
{
    SculptTool::cancelHeldStroke();
    return applyDeltas(false);
}

MStatus ContextToolCmd::redoIt()
{
    SculptTool::cancelHeldStroke();
    return applyDeltas(true);
}

bool ContextToolCmd::isUndoable() const { return true; }

// The recorded command line is the bare command name; the deltas stay in m_commandData and are not
// written out as arguments.
MStatus ContextToolCmd::finalize()
{
    MArgList command;
    command.addArg(commandString());
    return _doFinalize(command);
}

MStatus ContextToolCmd::applyDeltas(bool add)
{
    if (m_commandData.empty())
    {
        MGlobal::displayError("[ContextToolCmd] command data is empty.");
        return MS::kFailure;
    }

    // Every record is read and checked before any is written, so a stroke that can no longer
    // be undone or redone leaves every layer as it is.
    std::vector<MFloatArray> offsets(m_commandData.size());
    for (size_t r = 0; r < m_commandData.size(); ++r)
    {
        MStatus status;
        MObject data;
        TV_CHECK_MSTATUS_AND_RETURN_IT(m_commandData[r].offsetPlug.getValue(data));
        MFnFloatArrayData dataFn(data, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(dataFn.copyTo(offsets[r]));
        // Deltas pair with offsets by index, so the lengths must be equal. This holds for mask and
        // erase records too: each needs a valid offsetPlug and a full-length delta list.
        if (offsets[r].length() != m_commandData[r].deltas.size())
        {
            MGlobal::displayError("Deltas size does not match offsets size.");
            return MS::kFailure;
        }
    }

    for (size_t r = 0; r < m_commandData.size(); ++r)
    {
        // Bound outside the lambda, whose own r is a block range and hides the record index. With
        // an offset of 0.5 and a delta of 0.25, redo gives 0.75 and undo brings back 0.5.
        CommandData& record = m_commandData[r];
        MFloatArray& offset = offsets[r];
        const float sign = add ? 1.0f : -1.0f;
        // The whole layer at every stroke, undo and redo: in blocks, each element on its own.
        tbb::parallel_for(tbb::blocked_range<unsigned int>(0, offset.length(), 1u << 16),
                          [&](const tbb::blocked_range<unsigned int>& r) {
                              for (unsigned int i = r.begin(); i < r.end(); ++i) offset[i] += sign * record.deltas[i];
                          });

        MStatus status;
        MFnFloatArrayData dataFn;
        MObject data = dataFn.create(offset, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(record.offsetPlug.setValue(data));

        // A null plug marks a record without tweaks, so the layer's tweaks are left alone.
        if (!record.tweakPlug.isNull())
            TV_CHECK_MSTATUS_AND_RETURN_IT(setTweaksOnPlug(record.tweakPlug, add ? record.tweaksAfter : record.tweaksBefore));
        if (!record.mask.after.empty()) restoreMask(record.mask, add);
    }

    M3dView view = M3dView::active3dView();
    view.refresh(false, false);
    return MS::kSuccess;
}

} // namespace tovrik
