#pragma once
#include <maya/MDataBlock.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>

#include <vector>

namespace tovrik {

// Input gathering, rigid alignment and scaling of the point solver.
class PointSolverUtils
{
public:
    // The mesh's object-space points at the tracked vertex ids, in id order.
    static MStatus getInputPoints(MDataBlock& data, MPointArray& points);
    // The stored poses in array-handle order; each must hold exactly length points.
    static MStatus getFeatures(MDataBlock& data, unsigned int length, std::vector<MPointArray>& features);
    // Rigid motion (Kabsch, never a reflection) carrying source onto target: target ~ source * matrix.
    static MStatus getRigidTransformationMatrix(const MPointArray& source, const MPointArray& target,
                                                MMatrix& matrix);
    static MStatus alignFeature(const MPointArray& reference, MPointArray& feature);
    static MStatus alignFeatures(std::vector<MPointArray>& features, const MPointArray& reference);
    // Scales every feature by 1 over the diagonal of the first feature's bounding box.
    static MStatus scaleFeatures(std::vector<MPointArray>& features, double& scale);
};

} // namespace tovrik
