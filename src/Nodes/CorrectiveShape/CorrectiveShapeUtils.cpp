#include "Nodes/CorrectiveShape/CorrectiveShapeUtils.h"

#include <maya/MFloatArray.h>
#include <maya/MFn.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MTypes.h>

#include <algorithm>

#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Status.h"

namespace tovrik {

MStatus CorrectiveShapeUtils::getPoints(MDataHandle handle, Eigen::MatrixXf& points, int numVertices)
{
    MFloatArray values;
    MObject data = handle.data();
    if (!data.isNull() && data.hasFn(MFn::kFloatArrayData))
    {
        MStatus status;
        MFnFloatArrayData dataFn(data, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        values = dataFn.array(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    }
    if (numVertices < 0 || values.length() / 3 != static_cast<unsigned int>(numVertices)) return MS::kFailure;

    points.resize(numVertices, 3);
    for (int j = 0; j < numVertices; ++j)
    {
        const unsigned int k = 3 * static_cast<unsigned int>(j);
        points(j, 0) = values[k];
        points(j, 1) = values[k + 1];
        points(j, 2) = values[k + 2];
    }
    return MS::kSuccess;
}

MStatus CorrectiveShapeUtils::addTweaks(MArrayDataHandle& tweaks, Eigen::MatrixXf& points)
{
    const unsigned int count = tweaks.elementCount();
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
    iterations = std::min(std::max(handle.asInt(), 0), 300);
    return MS::kSuccess;
}

} // namespace tovrik
