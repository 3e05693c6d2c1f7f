/*
 * Computes weights from how the tracked points compare with the stored poses, keeping the costly
 * parts between evaluations. Each compute reads points and poses, then refreshes two dependent
 * caches when needed: the aligned and scaled poses, and the solver fitted to them. New poses drop
 * both, while a changed setting drops only the fit. The tracked points go through the same
 * alignment target and the same scale as the poses before the solver sees them, since otherwise
 * the two could not be compared.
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

#include <cstring>
#include <vector>

#include "Nodes/PointSolver/PointSolverUtils.h"
#include "Nodes/PointSolver/RbfSolver.h"
#include "Utils/Status.h"

namespace tovrik {

MString PointSolver::name("tvPointSolver");
// Saved scenes identify the node type by this number, so it has to stay as it is.
MTypeId PointSolver::id(0x126242);

MObject PointSolver::aInputMesh;
MObject PointSolver::aInputVertexIds;
MObject PointSolver::aFeatures;
MObject PointSolver::aOutput;
MObject PointSolver::aRbfFunction;
MObject PointSolver::aRegularization;
MObject PointSolver::aRadius;

namespace {

// Compares representation and not value. A NaN equals an identical NaN, so it does not force a new
// fit on each compute, while 0.0 and -0.0 differ, which costs one extra fit at most per change.
template <class T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The same poses, bit for bit: what is made from them is then the same too.
bool samePoses(const std::vector<MPointArray>& a, const std::vector<MPointArray>& b)
{
    // Order counts: the same poses in another sequence are a difference, as the first one is the
    // alignment reference.
    if (a.size() != b.size()) return false;
    for (size_t f = 0; f < a.size(); ++f)
    {
        const unsigned int n = a[f].length();
        if (n != b[f].length()) return false;
        for (unsigned int i = 0; i < n; ++i)
        {
            const MPoint p = a[f][i], q = b[f][i];
            if (!sameBits(p.x, q.x) || !sameBits(p.y, q.y) || !sameBits(p.z, q.z) || !sameBits(p.w, q.w))
                return false;
        }
    }
    return true;
}

} // namespace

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

    // The stored number is cast straight to rbf::RbfFunction in compute, so these values must keep
    // matching that enum, and renumbering them would change the meaning of saved scenes.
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
    // Needed for compute to build the output array through an MArrayDataBuilder.
    nAttr.setUsesArrayDataBuilder(true);
    nAttr.setStorable(false);
    nAttr.setWritable(false);
    nAttr.setKeyable(false);
    addAttribute(aOutput);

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
    // The plug is compared with the attribute, so a request for a single element is accepted too;
    // whichever is asked for, the whole array is filled.
    if (plug != aOutput && plug.parent() != aOutput) return MS::kUnknownParameter;

    MStatus status;
    MPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::getInputPoints(data, points));

    std::vector<MPointArray> features;
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::getFeatures(data, points.length(), features));

    if (!m_posesValid || !samePoses(features, m_poses))
    {
        // Both flags fall before any step that can return early. If alignment or scaling fails,
        // the next compute starts over and does not trust half-made data.
        m_posesValid = false;
        m_fitValid = false;
        // Alignment and scaling rewrite features in place, so the poses as read are copied first;
        // the next compute needs them for its comparison.
        std::vector<MPointArray> poses = features;
        // Every pose is carried rigidly onto the first and scaled to a common size, so the weights
        // answer the shape of the point set, not where it sits or how it is turned.
        const MPointArray& reference = poses[0];
        // The reference belongs to the copy, so it stays fixed while features, its own first entry
        // included, is being rewritten.
        TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::alignFeatures(features, reference));
        double scale = 1.0;
        TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::scaleFeatures(features, scale));
        // The members are replaced only once both steps have succeeded, and features is not read
        // after the move.
        m_poses = std::move(poses);
        m_alignedPoses = std::move(features);
        m_scale = scale;
        m_posesValid = true;
    }

    // The target is the first pose as read, still unscaled, which is why alignment comes before
    // the scaling below.
    TV_CHECK_MSTATUS_AND_RETURN_IT(PointSolverUtils::alignFeature(m_poses[0], points));
    // The poses' own scale is reused, not one measured on these points, so a real change of size
    // still shows. With a scale of 0.25 a coordinate of 2 becomes 0.5. Scaling w as well would
    // cancel the effect, so it is left alone.
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        points[i].x *= m_scale;
        points[i].y *= m_scale;
        points[i].z *= m_scale;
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

    if (!m_fitValid || function != m_function || !sameBits(regularization, m_regularization) ||
        !sameBits(radius, m_radius))
    {
        // Starting from a new solver keeps anything of the previous fit from carrying over. The
        // settings are recorded beside it for the next comparison, and the flag is raised last.
        m_solver = rbf::Solver();
        m_solver.setFeatures(m_alignedPoses, static_cast<double>(regularization), static_cast<double>(radius),
                             static_cast<rbf::RbfFunction>(function));
        m_function = function;
        m_regularization = regularization;
        m_radius = radius;
        m_fitValid = true;
    }
    // Runs on every compute, as the tracked points may have moved even when the fit is reused.
    const std::vector<double> weights = m_solver.solve(points);

    MArrayDataHandle outputHandle = data.outputArrayValue(aOutput, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // The builder starts empty, so elements left from an earlier, longer result do not survive:
    // going from 5 weights to 4 drops output[4].
    MArrayDataBuilder builder(&data, aOutput, static_cast<unsigned int>(weights.size()), &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    for (unsigned int f = 0; f < weights.size(); ++f)
    {
        // Elements are numbered 0, 1, 2 and so on without gaps, even where the features array has
        // gaps in its own indices.
        MDataHandle element = builder.addElement(f);
        element.setFloat(static_cast<float>(weights[f]));
    }
    outputHandle.set(builder);
    data.setClean(plug);
    return MS::kSuccess;
}

} // namespace tovrik
