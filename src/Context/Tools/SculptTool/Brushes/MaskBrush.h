#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Paints the freeze mask into the third colour channel (and the alpha, which shows it) and the
// freeze weights. Writes directly.
class MaskBrush : public Brush
{
public:
    MString getName() const override { return "mask"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    bool paintsMask() const override { return true; }
};

} // namespace tovrik
