#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// One weighted neighbour-averaging step per stamp, written directly (the brush of Shift strokes).
class SmoothBrush : public Brush
{
public:
    MString getName() const override { return "smooth"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    virtual bool continuousStroke() const { return true; }
};

} // namespace tovrik
