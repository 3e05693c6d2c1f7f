#pragma once
// Failure reporting shared by the plug-in: a failed Maya call is reported with
// MStatus::pAPIerror, naming the source path below src/ without extension, and its
// status is returned at once. Maya's own CHECK_MSTATUS_AND_RETURN_IT evaluates its
// argument a second time on failure, so the plug-in uses these instead.
#include <maya/MStatus.h>

#include <string>

namespace tovrik {
namespace detail {

// "/any/where/src/Utils/EigenUtils.cpp" -> "Utils/EigenUtils"
inline std::string sourcePath(const char* file)
{
    std::string p = file ? file : "";
    const auto src = p.rfind("/src/");
    if (src != std::string::npos)
        p = p.substr(src + 5);
    else if (p.compare(0, 4, "src/") == 0)
        p = p.substr(4);
    const auto slash = p.find_last_of('/');
    const auto dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p = p.substr(0, dot);
    return p;
}

} // namespace detail
} // namespace tovrik

#define TV_SOURCE_FILE()                                                                  \
    ([]() -> const char* {                                                                \
        static const std::string tvSourcePath = ::tovrik::detail::sourcePath(__FILE__);   \
        return tvSourcePath.c_str();                                                      \
    }())

// Reports a failed status held or returned by expr and returns it from the enclosing function.
#define TV_CHECK_MSTATUS_AND_RETURN_IT(expr)                  \
    do                                                        \
    {                                                         \
        const MStatus tvStatus_ = (expr);                     \
        if (!tvStatus_)                                       \
        {                                                     \
            tvStatus_.pAPIerror(TV_SOURCE_FILE(), __LINE__);  \
            return tvStatus_;                                 \
        }                                                     \
    } while (0)

// Same report, returning retval (for functions that do not return MStatus).
#define TV_CHECK_MSTATUS_AND_RETURN(expr, retval)             \
    do                                                        \
    {                                                         \
        const MStatus tvStatus_ = (expr);                     \
        if (!tvStatus_)                                       \
        {                                                     \
            tvStatus_.pAPIerror(TV_SOURCE_FILE(), __LINE__);  \
            return retval;                                    \
        }                                                     \
    } while (0)

// Reports a failed status and goes on.
#define TV_CHECK_MSTATUS(expr)                                \
    do                                                        \
    {                                                         \
        const MStatus tvStatus_ = (expr);                     \
        if (!tvStatus_) tvStatus_.pAPIerror(TV_SOURCE_FILE(), __LINE__); \
    } while (0)
