#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Pinches toward the stamp centre and cuts or raises a ridge along the stamp normal.
class CreaseBrush : public Brush
{
public:
    MString getName() const override { return "crease"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    virtual bool continuousStroke() const { return true; }
};

} // namespace tovrik
