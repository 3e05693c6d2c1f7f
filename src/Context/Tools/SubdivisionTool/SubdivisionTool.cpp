/*
 * Turns a horizontal drag into a choice of resolution level. The press lays out a row of screen
 * cells from the mesh with the most levels and changes no mesh; each drag event then picks a cell
 * from the pointer's x, writes that level to the meshes that have it and marks them for redraw.
 * Feedback drawing reads the cells and the selected level that press and drag leave behind, so a
 * press has to come first for there to be a bar. The mesh list is fetched anew at each event
 * rather than kept between them.
 */
#include "Context/Tools/SubdivisionTool/SubdivisionTool.h"

#include <maya/MColor.h>
#include <maya/MEvent.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <maya/MUIDrawManager.h>
#include <maya/MVector.h>

#include <memory>

#include "Context/Context.h"
#include "Context/TvMeshInfo.h"
#include "Context/ViewRefresh.h"
#include "Mesh/MultiMesh/MultiMesh.h"
#include "Utils/Status.h"

namespace tovrik {

SubdivisionTool::SubdivisionTool(Context* context) : m_context(context) {}

SubdivisionTool::~SubdivisionTool() = default;

// Shifts the bar so that the cell of the current level is centred on the pointer, which means a
// drag starts from the level already shown. Old cells are cleared before anything can fail or
// return early, so no bar from an earlier press survives.
MStatus SubdivisionTool::doPress(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    event.getPosition(m_startX, m_startY);
    m_cells.clear();

    std::vector<TvMeshInfo> meshInfos;
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_context->getMeshSwitching().getMeshInfos(meshInfos));

    m_selectedLevel = 0;
    if (meshInfos.empty())
    {
        m_levelCount = 0;
        return MS::kSuccess;
    }

    // The mesh with the most levels lays out the bar; ties keep the earlier mesh.
    std::uint32_t largest = 0;
    for (TvMeshInfo& info : meshInfos)
    {
        const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
        if (!multiMesh)
        {
            MGlobal::displayError("SubdivisionTool: No MultiMesh found.");
            return MS::kFailure;
        }
        const auto count = static_cast<std::uint32_t>(multiMesh->m_levels.size());
        if (count > largest)
        {
            largest = count;
            m_selectedLevel = multiMesh->m_currentLevel;
        }
    }

    m_levelCount = largest;
    // Nothing to lay out, and the division below needs a count above zero.
    if (m_levelCount == 0) return MS::kSuccess;
    const double width = m_barWidth / m_levelCount;
    // With a 300 pixel bar, 4 levels, level 2 current and a press at x = 400, each cell is 75 wide
    // and x0 is 250, the centre of cell 0. Cell 2 is then centred at 250 + 2 * 75 = 400, under the
    // pointer, and spans 362.5 to 437.5.
    const double x0 = m_startX - m_selectedLevel * width;
    for (std::uint32_t i = 0; i < m_levelCount; ++i)
    {
        const double cx = x0 + i * width;
        LevelCell cell;
        cell.minCorner = MPoint(cx - 0.5 * width, m_startY - 0.5 * m_barHeight, 0.0);
        cell.maxCorner = MPoint(cx + 0.5 * width, m_startY + 0.5 * m_barHeight, 0.0);
        cell.isSelected = (i == m_selectedLevel);
        m_cells.push_back(cell);
    }
    return MS::kSuccess;
}

// Updates both the cells' flags, which drawing uses for the fill, and m_selectedLevel, which
// doDrag applies to the meshes. Without cells the loop does not run and the level stays as it was.
void SubdivisionTool::defineSelection(short x, short)
{
    const double px = x;
    const std::size_t n = m_cells.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        LevelCell& cell = m_cells[i];
        bool selected;
        // The end cells reach past the ends of the bar.
        if (i == 0)
            selected = px < cell.maxCorner.x;
        else if (i == n - 1)
            selected = px > cell.minCorner.x;
        else
            selected = px > cell.minCorner.x && px < cell.maxCorner.x;
        cell.isSelected = selected;
        if (selected) m_selectedLevel = static_cast<std::uint32_t>(i);
    }
}

MStatus SubdivisionTool::doDrag(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    short x = 0;
    short y = 0;
    event.getPosition(x, y);
    defineSelection(x, y);

    std::vector<TvMeshInfo> meshInfos;
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_context->getMeshSwitching().getMeshInfos(meshInfos));
    if (meshInfos.empty())
    {
        refreshActiveView();
        return MS::kSuccess;
    }

    for (TvMeshInfo& info : meshInfos)
    {
        const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
        if (!multiMesh)
        {
            MGlobal::displayError("SubdivisionTool: No MultiMesh found.");
            return MS::kFailure;
        }
        // A mesh with fewer levels keeps its level.
        if (m_selectedLevel < multiMesh->m_levels.size()) multiMesh->m_currentLevel = m_selectedLevel;
        // Normals are recomputed for the level about to be shown, including on a mesh that kept
        // its level.
        if (const std::shared_ptr<Mesh> level = multiMesh->getCurrentLevel()) level->computeNormals();
        // Levels differ in vertex count and topology, so everything is marked dirty, not just
        // points and normals.
        info.setDirt(true, true, true);
    }

    refreshActiveView();
    return MS::kSuccess;
}

MStatus SubdivisionTool::drawFeedback(MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext&)
{
    const MVector up(0.0, 1.0, 0.0);
    drawManager.beginDrawable();
    drawManager.beginDrawInXray();
    drawManager.setLineWidth(2.0f);
    drawManager.setPointSize(5.0f);
    for (const LevelCell& cell : m_cells)
    {
        // rect2d takes a centre and half extents, so the stored corners are converted here.
        const MPoint center(0.5 * (cell.minCorner.x + cell.maxCorner.x), 0.5 * (cell.minCorner.y + cell.maxCorner.y), 0.0);
        const double halfWidth = 0.5 * (cell.maxCorner.x - cell.minCorner.x);
        const double halfHeight = 0.5 * (cell.maxCorner.y - cell.minCorner.y);
        if (cell.isSelected)
        {
            // The selected cell gets a translucent fill first, then the same opaque outline as its
            // neighbours on top.
            drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 0.5f));
            drawManager.rect2d(center, up, halfWidth, halfHeight, true);
        }
        drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 1.0f));
        drawManager.rect2d(center, up, halfWidth, halfHeight, false);
    }
    if (!m_cells.empty())
    {
        const LevelCell& first = m_cells.front();
        // Levels count from 0 in the code but from 1 in the label: level 2 reads "Subdiv 3". The
        // text sits 5 pixels above the bar's top left corner.
        drawManager.text2d(MPoint(first.minCorner.x, first.maxCorner.y + 5.0, 0.0),
                           MString("Subdiv ") + double(m_selectedLevel + 1), MHWRender::MUIDrawManager::kLeft);
    }
    drawManager.endDrawInXray();
    drawManager.endDrawable();
    return MS::kSuccess;
}

} // namespace tovrik
