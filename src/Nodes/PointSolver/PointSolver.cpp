/*
 * Compares the current positions of tracked vertices with a list of stored poses and outputs one
 * weight per pose. compute gathers the points and poses, aligns and scales both into one common
 * frame, fits an RBF solver to the poses and evaluates it at the current points. The gathering and
 * geometry are done by PointSolverUtils and the fit by rbf::Solver. The solver is local to
 * compute, so it is fitted afresh on each evaluation and the node keeps no state between them.
 */
#include "Nodes/PointSolver/PointSolver.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPointArray.h>

#include <vector>

#include "Nodes/PointSolver/PointSolverUtils.h"
#include "Nodes/PointSolver/RbfSolver.h"
#include "Utils/Status.h"

namespace tovrik {

MString PointSolver::name("tvPointSolver");
// Binary scenes identify the node type by this number, so changing it breaks files that use the
// node.
MTypeId PointSolver::id(0x126242);

MObject PointSolver::aInputMesh;
MObject PointSolver::aInputVertexIds;
MObject PointSolver::aFeatures;
MObject PointSolver::aOutput;
MObject PointSolver::aRbfFunction;
MObject PointSolver::aRegularization;
MObject PointSolver::aRadius;

PointSolver::PointSolver() = default;
PointSolver::~PointSolver() = default;

void* PointSolver::creator() { return new PointSolver(); }

MStatus PointSolver::initialize()
{
    MFnTypedAttribute tAttr;
    MFnNumericAttribute nAttr;
    MFnEnumAttribute eAttr;

    aInputMesh = tAttr.create("inMesh", "im", MFnData::kMesh);
    tAttr.setStorable(true);
    tAttr.setWritable(true);
    addAttribute(aInputMesh);

    aInputVertexIds = tAttr.create("inVertexIds", "ivi", MFnData::kIntArray);
    tAttr.setStorable(true);
    tAttr.setWritable(true);
    addAttribute(aInputVertexIds);

    aFeatures = tAttr.create("features", "ft", MFnData::kPointArray);
    tAttr.setArray(true);
    tAttr.setStorable(true);
    tAttr.setWritable(true);
    addAttribute(aFeatures);

    // compute casts the stored number straight to rbf::RbfFunction, so these field values must
    // stay equal to that enum's values.
    aRbfFunction = eAttr.create("rbfFunction", "rbf", 0);
    eAttr.addField("Gaussian", 0);
    eAttr.addField("ThinPlate", 1);
    eAttr.addField("MultiQuadraticBiharmonic", 2);
    eAttr.addField("InverseMultiQuadraticBiharmonic", 3);
    eAttr.addField("BeckertWendlandC2Basis", 4);
    addAttribute(aRbfFunction);

    aRegularization = nAttr.create("regularization", "reg", MFnNumericData::kFloat, 0.0);
    addAttribute(aRegularization);

    aRadius = nAttr.create("radius", "rad", MFnNumericData::kFloat, 1.0);
    addAttribute(aRadius);

    aOutput = nAttr.create("output", "out", MFnNumericData::kFloat, 0.0);
    nAttr.setArray(true);
    // Needed because compute fills the output through an MArrayDataBuilder.
    nAttr.setUsesArrayDataBuilder(true);
    nAttr.setStorable(false);
    nAttr.setWritable(false);
    nAttr.setKeyable(false);
    addAttribute(aOutput);

    // Changing an input marks the output dirty only through these relations; an input added
    // without one would leave stale weights.
    attributeAffects(aInputMesh, aOutput);
    attributeAffects(aInputVertexIds, aOutput);
    attributeAffects(aFeatures, aOutput);
    attributeAffects(aRbfFunction, aOutput);
    attributeAffects(aRegularization, aOutput);
    attributeAffects(aRadius, aOutput);
    return MS::kSuccess;
}

MStatus PointSolver::compute(const MPlug& plug, MDataBlock& data)
{
    if (plug != aOutput && plug.parent() != aOutput) return MS::kUnknownParameter;

    MStatus status;
    MPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::getInputPoints(data, points));

    std::vector<MPointArray> features;
    // The current point count is the length each pose must have. An empty pose list fails here, so
    // features[0] below exists.
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::getFeatures(data, points.length(), features));

    // Every pose is carried rigidly onto the first and scaled to a common size, so the weights
    // answer the shape of the point set, not where it sits or how it is turned.
    const MPointArray reference = features[0];
    // reference is a separate copy because features[0] is itself moved here and rescaled next,
    // while the current points still have to be aligned to the unscaled pose.
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::alignFeatures(features, reference));

    double scale = 1.0;
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::scaleFeatures(features, scale));

    // Align first, scale second, as for the poses: the rigid fit does not change size, and
    // reference is unscaled. With a scale of 0.25 an aligned point (2, 4, 0) becomes (0.5, 1, 0).
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::alignFeature(reference, points));
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        points[i].x *= scale;
        points[i].y *= scale;
        points[i].z *= scale;
    }

    MDataHandle functionHandle = data.inputValue(aRbfFunction, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const short function = functionHandle.asShort();
    MDataHandle regularizationHandle = data.inputValue(aRegularization, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const float regularization = regularizationHandle.asFloat();
    MDataHandle radiusHandle = data.inputValue(aRadius, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const float radius = radiusHandle.asFloat();

    rbf::Solver solver;
    solver.setFeatures(features, static_cast<double>(regularization), static_cast<double>(radius),
                       static_cast<rbf::RbfFunction>(function));
    const std::vector<double> weights = solver.solve(points);

    MArrayDataHandle outputHandle = data.outputArrayValue(aOutput, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MArrayDataBuilder builder(&data, aOutput, static_cast<unsigned int>(weights.size()), &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Weights are numbered by position in the gathered list, not by the logical index of the pose:
    // poses at features[0], [2] and [5] give output[0], [1] and [2].
    for (unsigned int f = 0; f < weights.size(); ++f)
    {
        MDataHandle element = builder.addElement(f);
        element.setFloat(static_cast<float>(weights[f]));
    }
    outputHandle.set(builder);
    data.setClean(plug);
    return MS::kSuccess;
}

} // namespace tovrik
