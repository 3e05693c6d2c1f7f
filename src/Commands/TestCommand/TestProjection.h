#pragma once
#include <maya/MStatus.h>

namespace tovrik {

// Projects two fixed world points into the active view, once through the model-view-projection
// matrix the show-hide tool uses and once through M3dView::worldToView, and prints both.
class TestProjection
{
public:
    static MStatus testEigen();
};

} // namespace tovrik
