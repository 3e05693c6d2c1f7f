#pragma once
#include <maya/MStatus.h>

namespace tovrik {

// Developer checks of the Eigen views the sculpting relies on. Not reachable from Maya.
class EigenTests
{
public:
    static bool testRowMajorMapping();
    static MStatus run();
};

} // namespace tovrik
