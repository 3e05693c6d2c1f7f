#pragma once
#include <maya/M3dView.h>

namespace tovrik {

// The active 3D view only, not forced: what a tool asks for after each event.
inline void refreshActiveView()
{
    M3dView view = M3dView::active3dView();
    view.refresh(false, false);
}

// All views, forced: after a finished gesture or a change of level.
inline void refreshAllViews()
{
    M3dView view = M3dView::active3dView();
    view.refresh(true, true);
}

} // namespace tovrik
