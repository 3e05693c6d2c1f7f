#pragma once
#include <maya/MStatus.h>

#include "Context/Tools/Tool.h"

namespace tovrik {

class Context;

// Left button with Ctrl and Shift: a click isolates the mesh under the pointer (or shows all on
// empty space); a drag hides the vertices outside (Shift still held) or inside (Shift let go) a
// screen rectangle on every level of every sculpt mesh.
class ShowHideTool : public Tool
{
public:
    explicit ShowHideTool(Context* context);

    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                    const MHWRender::MFrameContext& frameContext) override;
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                   const MHWRender::MFrameContext& frameContext) override;
    MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext) override;
    MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager,
                         const MHWRender::MFrameContext& frameContext) override;

    short m_startX = 0;
    short m_startY = 0;
    short m_endX = 0;
    short m_endY = 0;
    bool m_hideInside = false;
    Context* m_context;
};

} // namespace tovrik
