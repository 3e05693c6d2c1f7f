#pragma once
// What the data-command tests read back after a call.
#include <string>
#include <vector>

#include "HostTesting.h"

namespace cmdtest {

// The source files named by the pAPIerror reports since the records were last cleared, in order.
inline std::vector<std::string> reportFiles()
{
    std::vector<std::string> files;
    for (const auto& r : hosttest::statusReports()) files.push_back(r.file);
    return files;
}

} // namespace cmdtest
