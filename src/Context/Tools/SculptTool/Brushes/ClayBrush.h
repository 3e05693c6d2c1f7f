#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Flattens toward a plane held a little above the weighted centroid of the stamp (below with Ctrl).
class ClayBrush : public Brush
{
public:
    MString getName() const override { return "clay"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    virtual bool continuousStroke() const { return true; }
};

} // namespace tovrik
