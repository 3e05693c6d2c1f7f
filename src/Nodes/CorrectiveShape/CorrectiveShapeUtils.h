#pragma once
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MStatus.h>

#include <Eigen/Core>

namespace tovrik {

// Readers of the layer attributes of tvCorrectiveShape.
class CorrectiveShapeUtils
{
public:
    // Fills an n x 3 table from float-array data of at least 3n (and fewer than 3n + 3) floats.
    static MStatus getPoints(MDataHandle handle, Eigen::MatrixXf& points, int numVertices);
    // The same, reading the attribute through a caller-kept array so repeated reads of one size
    // allocate nothing.
    static MStatus getPoints(MDataHandle handle, Eigen::MatrixXf& points, int numVertices, MFloatArray& values);
    // Adds each tweakLocation element to the row of its logical index; rows past the table are ignored.
    static MStatus addTweaks(MArrayDataHandle& tweaks, Eigen::MatrixXf& points);
    static MStatus getTangentSpace(MDataBlock& data, bool& tangentSpace);
    static MStatus getIterations(MDataBlock& data, int& iterations);
};

} // namespace tovrik
