/*
 * Turns horizontal pointer motion into a brush intensity between 0 and 1. The press stores the
 * pointer position and the current fill of the bar, and each drag event recomputes the fill from
 * those two values, not from the previous event. The drag stores the result both as the bar's fill
 * and as Tool::m_intensity, and drawFeedback reads these together with the press position.
 */
#include "Context/Tools/IntensityTool.h"

#include <maya/MColor.h>
#include <maya/MEvent.h>
#include <maya/MPoint.h>
#include <maya/MString.h>
#include <maya/MUIDrawManager.h>
#include <maya/MVector.h>

namespace tovrik {

MStatus IntensityTool::doPress(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    event.getPosition(m_startX, m_startY);
    m_startValue = m_barValue;
    return MS::kSuccess;
}

MStatus IntensityTool::doDrag(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    short x = 0;
    short y = 0;
    event.getPosition(x, y);
    // Measured from the press: with a start of 300, 60 pixels to the left give 240 and an
    // intensity of 0.8. Past either end the value is held until the pointer comes back over that
    // end.
    short value = static_cast<short>(m_startValue + static_cast<short>(x - m_startX));
    if (value < 0) value = 0;
    if (value > m_barLength) value = m_barLength;
    m_barValue = value;
    Tool::m_intensity = static_cast<float>(value) / static_cast<float>(m_barLength);
    return MS::kSuccess;
}

MStatus IntensityTool::drawFeedback(MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext&)
{
    // The press point sits at the end of the filled part as it was at the press.
    const int left = m_startX - m_startValue;
    const int bottom = m_startY - m_barHeight / 2;
    const int top = bottom + m_barHeight;
    const MVector up(0.0, 1.0, 0.0);
    const double centerY = 0.5 * (bottom + top);

    drawManager.beginDrawable();
    drawManager.beginDrawInXray();
    drawManager.setLineWidth(2.0f);
    drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 0.5f));
    // rect2d takes a centre and half extents, so the centre lies half the fill to the right of the
    // left edge.
    drawManager.rect2d(MPoint(left + 0.5 * m_barValue, centerY, 0.0), up, static_cast<double>(m_barValue / 2),
                       static_cast<double>(m_barHeight / 2), true);
    drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 1.0f));
    drawManager.rect2d(MPoint(left + 0.5 * m_barLength, centerY, 0.0), up, static_cast<double>(m_barLength / 2),
                       static_cast<double>(m_barHeight / 2), false);

    // Truncated, not rounded: a fill of 200 out of 300 reads 66.
    int percent = static_cast<int>(Tool::m_intensity * 100.0f);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    drawManager.text2d(MPoint(left, top + 5, 0.0), MString("Intensity ") + double(percent),
                       MHWRender::MUIDrawManager::kLeft);
    drawManager.endDrawInXray();
    drawManager.endDrawable();
    return MS::kSuccess;
}

} // namespace tovrik
