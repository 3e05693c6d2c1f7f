#pragma once
#include <maya/MStatus.h>

#include "Context/Tools/Tool.h"

namespace tovrik {

// Middle button with Shift: horizontal pointer motion fills a bar that sets the brush intensity.
class IntensityTool : public Tool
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
    short m_barLength = 300;
    short m_barValue = 300;
    short m_startValue = 300;
    short m_barHeight = 16;
};

} // namespace tovrik
