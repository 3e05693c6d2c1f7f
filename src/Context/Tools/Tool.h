#pragma once
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MStatus.h>
#include <maya/MUIDrawManager.h>

namespace tovrik {

// What the sculpt context hands mouse events and feedback drawing to, and the brush settings
// every tool shares for the life of the library.
class Tool
{
public:
    virtual ~Tool();

    virtual MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                            const MHWRender::MFrameContext& context) = 0;
    virtual MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                           const MHWRender::MFrameContext& context) = 0;
    virtual MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                              const MHWRender::MFrameContext& context);
    virtual MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                               const MHWRender::MFrameContext& context);
    // Tools draw their feedback in X-ray mode inside a drawable (beginDrawable, beginDrawInXray, ...,
    // endDrawInXray, endDrawable): Maya draws nothing, and sets no state, outside a drawable.
    virtual MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext& context);

    // Puts the four settings back to their values at load.
    static void resetSettings();

    // Screen radius of the brush in viewport pixels.
    static short m_radius2d;
    // Brush strength, 0 to 1.
    static float m_intensity;
    // World radius of the current stroke, set at each press.
    static float m_radius3d;
    // Mirror strokes across X.
    static bool m_symmetry;
};

} // namespace tovrik
