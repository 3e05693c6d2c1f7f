/*
 * Turns a press, drag and release into a change of which faces of the sculpt meshes are shown.
 * Press and drag only record two screen corners and the modifier choice, drawFeedback paints the
 * rectangle from them, and the meshes change at the release. A release close to the press is a
 * click, which isolates the picked shape or, on a miss, shows everything. A larger rectangle masks
 * vertices on the levels of each shape by where they project in the viewport.
 */
#include "Context/Tools/ShowHideTool/ShowHideTool.h"

#include <maya/MColor.h>
#include <maya/MEvent.h>
#include <maya/MPoint.h>
#include <maya/MUIDrawManager.h>
#include <maya/MVector.h>

#include <Eigen/Core>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Context/Context.h"
#include "Context/MeshSwitching.h"
#include "Context/TvMeshInfo.h"
#include "Context/ViewRefresh.h"
#include "Mesh/Mesh.h"
#include "Mesh/MultiMesh/MultiMesh.h"
#include "Utils/EigenUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

namespace {

// Clears hiding left by earlier rectangles as well, so a rectangle that empties the view ends with
// everything shown, not with the state before the drag.
void showAll(std::vector<TvMeshInfo>& meshInfos)
{
    for (TvMeshInfo& info : meshInfos)
    {
        const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
        if (!multiMesh) continue;
        multiMesh->showAllFaces();
        info.setDirt(true, true, true);
    }
}

} // namespace

ShowHideTool::ShowHideTool(Context* context) : m_context(context) {}

MStatus ShowHideTool::doPress(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    event.getPosition(m_startX, m_startY);
    // The end corner starts at the press, so a release without a drag counts as a click instead of
    // reusing the end of the previous rectangle.
    m_endX = m_startX;
    m_endY = m_startY;
    return MS::kSuccess;
}

MStatus ShowHideTool::doDrag(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    event.getPosition(m_endX, m_endY);
    // Control alone hides what lies inside; any other combination, Control with Shift included,
    // hides what lies outside. The release uses the value of the last drag event and does not read
    // the keys again.
    m_hideInside = event.isModifierControl() && !event.isModifierShift();
    return MS::kSuccess;
}

MStatus ShowHideTool::drawFeedback(MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext&)
{
    const double minX = std::min(m_startX, m_endX);
    const double maxX = std::max(m_startX, m_endX);
    const double minY = std::min(m_startY, m_endY);
    const double maxY = std::max(m_startY, m_endY);
    // A drag may run in any direction, hence the sorted corners; rect2d wants a centre and half
    // sizes. Corners (10, 40) and (50, 20) give centre (30, 30), half width 20 and half height 10.
    const MPoint center(0.5 * (minX + maxX), 0.5 * (minY + maxY), 0.0);
    const MVector up(0.0, 1.0, 0.0);
    const double halfWidth = 0.5 * (maxX - minX);
    const double halfHeight = 0.5 * (maxY - minY);

    drawManager.beginDrawable();
    drawManager.beginDrawInXray();
    // Red fill means the inside will be hidden, green that it will be kept. The outline comes
    // second so that it lies over the fill.
    drawManager.setColor(m_hideInside ? MColor(1.0f, 0.0f, 0.0f, 0.5f) : MColor(0.0f, 1.0f, 0.0f, 0.5f));
    drawManager.rect2d(center, up, halfWidth, halfHeight, true);
    drawManager.setLineWidth(2.0f);
    drawManager.setColor(MColor(1.0f, 1.0f, 1.0f, 1.0f));
    drawManager.rect2d(center, up, halfWidth, halfHeight, false);
    drawManager.endDrawInXray();
    drawManager.endDrawable();
    return MS::kSuccess;
}

MStatus ShowHideTool::doRelease(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    std::vector<TvMeshInfo> meshInfos;
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_context->getMeshSwitching().getMeshInfos(meshInfos));
    if (meshInfos.empty())
    {
        refreshActiveView();
        return MS::kSuccess;
    }

    // Both axes must stay within one pixel: (100, 100) to (101, 99) is a click, while (100, 100)
    // to (102, 100) is already a rectangle, though a flat one.
    const bool isClick = std::abs(m_endX - m_startX) <= 1 && std::abs(m_endY - m_startY) <= 1;
    if (isClick)
    {
        Eigen::Vector3f origin(0.0f, 0.0f, 0.0f);
        Eigen::Vector3f direction(0.0f, 0.0f, 0.0f);
        EigenUtils::viewToWorld(m_startX, m_startY, origin, direction);
        // The ray index keeps the faces of its last build: the click picks what is shown now.
        for (TvMeshInfo& info : meshInfos)
        {
            // A shape without a level (not computed yet) is a miss for the pick as well.
            const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
            if (!multiMesh || multiMesh->m_currentLevel >= multiMesh->m_levels.size()) continue;
            const std::shared_ptr<Mesh>& level = multiMesh->m_levels[multiMesh->m_currentLevel];
            if (level) level->rebuildAccel();
        }
        Eigen::Vector3f hitPoint(0.0f, 0.0f, 0.0f);
        Eigen::Vector3f hitNormal(0.0f, 0.0f, 0.0f);
        const int hit = MeshSwitching::hitMeshes(meshInfos, origin, direction, hitPoint, hitNormal);
        for (std::size_t i = 0; i < meshInfos.size(); ++i)
        {
            // A shape without a sculpt mesh has nothing to show or hide.
            const std::shared_ptr<MultiMesh> multiMesh = meshInfos[i].getMultiMesh();
            if (!multiMesh) continue;
            // The hit is an index into meshInfos, negative for a miss. With three shapes, picking
            // shape 1 shows it and hides 0 and 2; clicking beside them shows all three.
            if (hit < 0 || static_cast<std::size_t>(hit) == i)
                multiMesh->showAllFaces();
            else
                multiMesh->hideAllFaces();
            meshInfos[i].setDirt(true, true, true);
        }
        refreshActiveView();
        return MS::kSuccess;
    }

    const double minX = std::min(m_startX, m_endX);
    const double maxX = std::max(m_startX, m_endX);
    const double minY = std::min(m_startY, m_endY);
    const double maxY = std::max(m_startY, m_endY);

    // What the user sees is each shape's current level: when none of them keeps a visible
    // face, the rectangle is undone below rather than leaving an invisible mesh.
    unsigned int visibleOnCurrentLevels = 0;
    for (TvMeshInfo& info : meshInfos)
    {
        const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
        if (!multiMesh) continue;
        const Eigen::Matrix4f world = info.getTransform();
        // Levels have their own points, so each gets its own mask and the hiding is not limited to
        // the level now displayed.
        for (std::size_t levelIndex = 0; levelIndex < multiMesh->m_levels.size(); ++levelIndex)
        {
            const std::shared_ptr<Mesh>& level = multiMesh->m_levels[levelIndex];
            if (!level) continue;

            Eigen::Matrix<float, 4, 4, Eigen::RowMajor> mvp;
            unsigned int portX = 0;
            unsigned int portY = 0;
            unsigned int portWidth = 0;
            unsigned int portHeight = 0;
            TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getMVPMatrix(mvp, portX, portY, portWidth, portHeight));

            const std::vector<float>& points = level->activePoints();
            const std::size_t vertexCount = points.size() / 3;
            // Starts from the current mask, and the loop below only writes false, so successive
            // rectangles add to what is hidden. Vertices without an entry yet count as visible.
            std::vector<bool> visibility = level->m_visibility;
            visibility.resize(vertexCount, true);
            for (std::size_t v = 0; v < vertexCount; ++v)
            {
                const Eigen::Vector4f local(points[3 * v], points[3 * v + 1], points[3 * v + 2], 1.0f);
                // The shape's matrix multiplies a column vector from the left, unlike the view
                // matrix below, which therefore receives world points.
                const Eigen::Vector4f worldPoint = world * local;
                // Maya's row-vector convention: clip = [x y z 1] * MVP.
                const Eigen::Matrix<float, 1, 4> clip = worldPoint.transpose() * mvp;
                // Maps -1..1 after the divide to port pixels: 0.5 in a port 800 wide starting at 0
                // gives (0.5 + 1) * 0.5 * 800 = 600, comparable with the event positions.
                const double sx = (double(clip(0)) / clip(3) + 1.0) * 0.5 * portWidth + portX;
                const double sy = (double(clip(1)) / clip(3) + 1.0) * 0.5 * portHeight + portY;
                const bool inside = minX <= sx && sx <= maxX && minY <= sy && sy <= maxY;
                if (m_hideInside ? inside : !inside) visibility[v] = false;
            }
            const unsigned int visibleFaces = level->setVisibility(visibility);
            if (levelIndex == multiMesh->m_currentLevel) visibleOnCurrentLevels += visibleFaces;
        }
        info.setDirt(true, true, true);
    }

    // The count sums over the shapes, so one may vanish entirely while another keeps a face; this
    // can only be judged after the loop has masked them all.
    if (visibleOnCurrentLevels == 0) showAll(meshInfos);

    refreshActiveView();
    return MS::kSuccess;
}

} // namespace tovrik
