#pragma once
#include <maya/MPoint.h>
#include <maya/MStatus.h>

#include <cstdint>
#include <vector>

#include "Context/Tools/Tool.h"

namespace tovrik {

class Context;

// Middle button with Ctrl: a bar of one cell per resolution level; the cell under the pointer
// becomes the displayed level of every sculpt mesh while the pointer moves.
class SubdivisionTool : public Tool
{
public:
    struct LevelCell
    {
        MPoint minCorner;
        MPoint maxCorner;
        bool isSelected = false;
    };

    explicit SubdivisionTool(Context* context);
    ~SubdivisionTool() override;

    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                    const MHWRender::MFrameContext& frameContext) override;
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                   const MHWRender::MFrameContext& frameContext) override;
    MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager,
                         const MHWRender::MFrameContext& frameContext) override;

    // Marks the cell under the pointer's x; y is not read.
    void defineSelection(short x, short y);

    short m_startX = 0;
    short m_startY = 0;
    std::uint32_t m_levelCount = 0;
    std::uint32_t m_selectedLevel = 0;
    double m_barWidth = 300.0;
    double m_barHeight = 16.0;
    std::vector<LevelCell> m_cells;
    Context* m_context;
};

} // namespace tovrik
