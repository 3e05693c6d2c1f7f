/*
 * Moves layer data out of Maya's data handles into Eigen matrices and plain values. Points are
 * stored as flat float arrays, three values per vertex, and become one row per vertex; tweaks are
 * added onto a matrix that is already filled.
 */
#include "Nodes/CorrectiveShape/CorrectiveShapeUtils.h"

#include <maya/MFloatArray.h>
#include <maya/MFn.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MTypes.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Status.h"

namespace tovrik {

MStatus CorrectiveShapeUtils::getPoints(MDataHandle handle, Eigen::MatrixXf& points, int numVertices)
{
    MFloatArray values;
    return getPoints(handle, points, numVertices, values);
}

// The values array is scratch space that a caller can keep for reuse. The matrix is written only
// after the length check, so a failed read leaves it unchanged.
MStatus CorrectiveShapeUtils::getPoints(MDataHandle handle, Eigen::MatrixXf& points, int numVertices,
                                        MFloatArray& values)
{
    // Emptied first, so that missing data is not mistaken for the values of an earlier call.
    values.setLength(0);
    MObject data = handle.data();
    if (!data.isNull() && data.hasFn(MFn::kFloatArrayData))
    {
        MStatus status;
        MFnFloatArrayData dataFn(data, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(dataFn.copyTo(values));
    }
    // The division rounds down: for 4 vertices, 12 values pass, while 11 give 3 and fail. A
    // negative count is refused before the cast, which would turn it into a huge unsigned number.
    if (numVertices < 0 || values.length() / 3 != static_cast<unsigned int>(numVertices)) return MS::kFailure;

    if (points.rows() != numVertices || points.cols() != 3) points.resize(numVertices, 3);
    const MFloatArray& source = values;
    // Each task writes only its own rows, so no locking is needed. Ranges of up to 16384 vertices
    // are not split.
    tbb::parallel_for(tbb::blocked_range<int>(0, numVertices, 16384), [&](const tbb::blocked_range<int>& r) {
        for (int j = r.begin(); j < r.end(); ++j)
        {
            const unsigned int k = 3 * static_cast<unsigned int>(j);
            points(j, 0) = source[k];
            points(j, 1) = source[k + 1];
            points(j, 2) = source[k + 2];
        }
    });
    return MS::kSuccess;
}

MStatus CorrectiveShapeUtils::addTweaks(MArrayDataHandle& tweaks, Eigen::MatrixXf& points)
{
    const unsigned int count = tweaks.elementCount();
    // Here i counts the stored elements and v is an element's own index: with elements 5 and 12, i
    // runs over 0 and 1 and rows 5 and 12 change. Indices beyond the last row are skipped.
    for (unsigned int i = 0; i < count; ++i)
    {
        tweaks.jumpToArrayElement(i);
        const unsigned int v = tweaks.elementIndex();
        if (v >= static_cast<unsigned int>(points.rows())) continue;
        const float3& tweak = tweaks.inputValue().asFloat3();
        points(v, 0) += tweak[0];
        points(v, 1) += tweak[1];
        points(v, 2) += tweak[2];
    }
    return MS::kSuccess;
}

MStatus CorrectiveShapeUtils::getTangentSpace(MDataBlock& data, bool& tangentSpace)
{
    MStatus status;
    MDataHandle handle = data.inputValue(CorrectiveShape::aTangentSpace, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    tangentSpace = handle.asBool();
    return MS::kSuccess;
}

MStatus CorrectiveShapeUtils::getIterations(MDataBlock& data, int& iterations)
{
    MStatus status;
    MDataHandle handle = data.inputValue(CorrectiveShape::aIterations, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Kept within 0 to 300, so 500 becomes 300 and -4 becomes 0; the attribute itself sets only a
    // minimum.
    iterations = std::min(std::max(handle.asInt(), 0), 300);
    return MS::kSuccess;
}

} // namespace tovrik
