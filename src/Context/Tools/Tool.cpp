/*
 * Holds the one copy of the brush settings shared by all tools, and the empty handlers that a tool
 * inherits when it has no use for release, pointer movement or feedback.
 */
#include "Context/Tools/Tool.h"

namespace tovrik {

namespace {
// Used by both the static initialisers and resetSettings, so the two cannot drift apart.
const short kRadius2dAtLoad = 50;
const float kIntensityAtLoad = 1.0f;
} // namespace

short Tool::m_radius2d = kRadius2dAtLoad;
float Tool::m_intensity = kIntensityAtLoad;
float Tool::m_radius3d = 0.0f;
bool Tool::m_symmetry = false;

void Tool::resetSettings()
{
    m_radius2d = kRadius2dAtLoad;
    m_intensity = kIntensityAtLoad;
    m_radius3d = 0.0f;
    m_symmetry = false;
}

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
