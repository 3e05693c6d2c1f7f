#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Carries the fine detail of the mesh's reference (Brush::sReferencePointsArray) onto the sculpt,
// turned with the smoothed sculpted surface.
class CloneBrush : public Brush
{
public:
    MString getName() const override { return "clone"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
};

} // namespace tovrik
