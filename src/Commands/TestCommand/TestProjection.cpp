/*
 * Prints, for two fixed points, the pixel position worked out by hand from the matrix and viewport
 * of Utils::getMVPMatrix, next to the one M3dView reports. If the matrix cannot be had, it returns
 * that status before printing either point.
 */
#include "Commands/TestCommand/TestProjection.h"

#include <maya/M3dView.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MString.h>

#include <Eigen/Core>

#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

MStatus TestProjection::testEigen()
{
    MGlobal::displayInfo("testEigen:");

    Eigen::Matrix<float, 4, 4, Eigen::RowMajor> mvp;
    unsigned int x = 0, y = 0, width = 0, height = 0;
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getMVPMatrix(mvp, x, y, width, height));
    M3dView view = M3dView::active3dView();

    const Eigen::RowVector4f points[2] = {{12.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 2; ++i)
    {
        // Both projections start at 0, so one that fails prints 0 rather than an unset value.
        double screenX = 0.0, screenY = 0.0;
        // The point is a row vector on the left of the matrix, matching Maya's convention of
        // translation in the last row.
        const Eigen::RowVector4f clip = points[i] * mvp;
        if (clip.w() != 0.0f)
        {
            // Maps -1..1 to pixels: with clip x/w 0.5, width 800 and x 0, (0.5 + 1) * 0.5 * 800
            // gives 600.
            screenX = (clip.x() / clip.w() + 1.0) * 0.5 * width + x;
            screenY = (clip.y() / clip.w() + 1.0) * 0.5 * height + y;
        }
        short viewX = 0, viewY = 0;
        MStatus viewStatus;
        view.worldToView(MPoint(points[i].x(), points[i].y(), points[i].z()), viewX, viewY, &viewStatus);
        if (!viewStatus) viewX = viewY = 0;

        MGlobal::displayInfo(MString("Vertex ") + static_cast<double>(i) + ":");
        MGlobal::displayInfo(MString("  Screen-space: (") + screenX + ", " + screenY + ")");
        MGlobal::displayInfo(MString("  worldToView:  (") + static_cast<double>(viewX) + ", " +
                             static_cast<double>(viewY) + ")");
    }
    return MS::kSuccess;
}

} // namespace tovrik
