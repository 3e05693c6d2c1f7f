#include "Commands/TestCommand/EigenTests.h"

#include <maya/MGlobal.h>

#include <Eigen/Core>

#include <cmath>
#include <vector>

#include "Utils/EigenUtils.h"
#include "Utils/Utils.h"

namespace tovrik {

// Flat x, y, z arrays are read as N x 3 row-major views: a column edit must land on the y values.
bool EigenTests::testRowMajorMapping()
{
    std::vector<float> points = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    auto view = EigenUtils::asEigen(points);
    view.col(1).array() += 1.0f;
    const float tolerance = std::ldexp(1.0f, -20);
    bool ok = Utils::check(Utils::almostEqual(points[1], 1.0f, tolerance), "rowMajor Y0 wrong");
    ok = Utils::check(Utils::almostEqual(points[4], 2.0f, tolerance), "rowMajor Y1 wrong") && ok;
    ok = Utils::check(Utils::almostEqual(points[7], 3.0f, tolerance), "rowMajor Y2 wrong") && ok;
    return ok;
}

MStatus EigenTests::run()
{
    if (testRowMajorMapping())
    {
        MGlobal::displayInfo("EigenTests PASSED");
        return MS::kSuccess;
    }
    MGlobal::displayError("EigenTests FAILED");
    return MS::kFailure;
}

} // namespace tovrik
