#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Paints an erase amount per vertex; the sculpt tool applies it to the layer after each drag event
// and then clears it.
class EraseBrush : public Brush
{
public:
    MString getName() const override { return "erase"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    bool writesLayer() const override { return true; }
    // Applies this event's mask to the layer, then clears it.
    void endDragEvent(TvMeshInfo& info) override;
    void resetMask();

    std::vector<float> m_mask; // one erase amount in 0..1 per vertex of the level
};

} // namespace tovrik
