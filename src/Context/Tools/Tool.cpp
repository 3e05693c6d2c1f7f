/*
 * Holds brush settings that are static and therefore shared by all tools, plus default release,
 * pointer-move and feedback handlers that just report success, so a tool overrides only what it
 * needs.
 */
#include "Context/Tools/Tool.h"

namespace tovrik {

short Tool::m_radius2d = 50;
float Tool::m_intensity = 1.0f;
float Tool::m_radius3d = 0.0f;
bool Tool::m_symmetry = false;

Tool::~Tool() = default;

MStatus Tool::doRelease(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return MS::kSuccess;
}

MStatus Tool::doPtrMoved(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return MS::kSuccess;
}

MStatus Tool::drawFeedback(MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return MS::kSuccess;
}

} // namespace tovrik
