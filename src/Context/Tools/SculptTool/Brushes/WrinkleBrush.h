#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Relaxes the springs of the stamp's vertices toward their lengths in the mesh's reference
// (Brush::sReferencePointsArray). Writes the points directly.
class WrinkleBrush : public Brush
{
public:
    MString getName() const override { return "wrinkle"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
};

} // namespace tovrik
