#pragma once
#include <maya/MStatus.h>

#include "Context/Tools/Tool.h"

namespace tovrik {

// Middle button without modifiers: horizontal pointer motion sets the screen radius of the brush.
class RadiusTool : public Tool
{
public:
    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                    const MHWRender::MFrameContext& frameContext) override;
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                   const MHWRender::MFrameContext& frameContext) override;
    MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager,
                         const MHWRender::MFrameContext& frameContext) override;

    short m_startX = 0;
    short m_startY = 0;
    short m_startRadius = 50;
};

} // namespace tovrik
