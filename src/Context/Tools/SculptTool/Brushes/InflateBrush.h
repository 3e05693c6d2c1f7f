#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Pushes each vertex along its own unit normal (inward with Ctrl).
class InflateBrush : public Brush
{
public:
    MString getName() const override { return "inflate"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
};

} // namespace tovrik
