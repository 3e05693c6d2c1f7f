/*
 * Sets the shared screen radius of the brush, Tool::m_radius2d, from horizontal pointer motion.
 * The press keeps the pointer position and the radius at that moment; each drag event adds the
 * distance from the press to that stored radius. drawFeedback draws the current radius around the
 * press point, so the circle grows in place while the pointer moves away.
 */
#include "Context/Tools/RadiusTool.h"

#include <maya/MColor.h>
#include <maya/MEvent.h>
#include <maya/MPoint.h>
#include <maya/MString.h>
#include <maya/MUIDrawManager.h>

namespace tovrik {

namespace {
const short kMaxRadius = 400;
}

MStatus RadiusTool::doPress(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    event.getPosition(m_startX, m_startY);
    m_startRadius = Tool::m_radius2d;
    return MS::kSuccess;
}

MStatus RadiusTool::doDrag(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    short x = 0;
    short y = 0;
    event.getPosition(x, y);
    // Computed in 16 bits, as the radius is stored.
    short radius = static_cast<short>(m_startRadius + static_cast<short>(x - m_startX));
    // From a start of 50, a drag of 30 pixels to the right gives 80 and one of 70 to the left
    // gives -20, held at 0.
    if (radius > kMaxRadius) radius = kMaxRadius;
    if (radius < 0) radius = 0;
    Tool::m_radius2d = radius;
    return MS::kSuccess;
}

MStatus RadiusTool::drawFeedback(MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext&)
{
    const MPoint center(m_startX, m_startY, 0.0);
    const double radius = Tool::m_radius2d;

    drawManager.beginDrawable();
    drawManager.beginDrawInXray();
    drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 0.25f));
    // Back to front: a faint disc, a wide half-transparent outline, then a thin opaque one that
    // keeps the rim sharp.
    drawManager.circle2d(center, radius, true);
    drawManager.setLineWidth(2.0f);
    drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 0.5f));
    drawManager.circle2d(center, radius, false);
    drawManager.setLineWidth(1.0f);
    drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 1.0f));
    drawManager.circle2d(center, radius, false);
    drawManager.setPointSize(5.0f);
    drawManager.point2d(center);
    drawManager.text2d(MPoint(m_startX, m_startY + 5, 0.0), MString("Radius: ") + double(Tool::m_radius2d),
                       MHWRender::MUIDrawManager::kLeft);
    drawManager.endDrawInXray();
    drawManager.endDrawable();
    return MS::kSuccess;
}

} // namespace tovrik
