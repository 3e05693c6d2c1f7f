/*
 * Prepares the point solver's data: it reads the tracked points and stored poses from the data
 * block, then brings poses into a common position, orientation and size. Points are paired purely
 * by index, so the order of the vertex ids must match the order used when the poses were stored.
 * Alignment finds a best-fit rotation and translation from a singular value decomposition and
 * applies it in place. Scaling follows alignment and reports its factor, so that the caller can
 * treat the current points alike.
 */
#include "Nodes/PointSolver/PointSolverUtils.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MBoundingBox.h>
#include <maya/MDataHandle.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPointArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MTypes.h>

#include <Eigen/Dense>

#include "Nodes/PointSolver/PointSolver.h"
#include "Utils/Status.h"

namespace tovrik {

MStatus PointSolverUtils::getInputPoints(MDataBlock& data, MPointArray& points)
{
    MStatus status;
    points.clear();

    MDataHandle idsHandle = data.inputValue(PointSolver::aInputVertexIds, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject idsData = idsHandle.data();
    // The data object is null when the attribute holds no value, which is reported before a
    // function set is attached to it.
    if (idsData.isNull())
    {
        MGlobal::displayError("Invalid input vertex ids.");
        return MS::kFailure;
    }
    MFnIntArrayData idsFn(idsData, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray ids;
    TV_CHECK_MSTATUS_AND_RETURN_IT(idsFn.copyTo(ids));

    MDataHandle meshHandle = data.inputValue(PointSolver::aInputMesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject mesh = meshHandle.asMesh();
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPointArray meshPoints;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(meshPoints, MSpace::kObject));

    for (unsigned int i = 0; i < ids.length(); ++i)
    {
        // The cast lets one comparison reject negative ids too: -1 becomes 4294967295, beyond the
        // end of the mesh. A repeated id is allowed and yields its point twice.
        const unsigned int vertex = static_cast<unsigned int>(ids[i]);
        if (vertex >= meshPoints.length())
        {
            MGlobal::displayError("Invalid input vertex ids.");
            return MS::kFailure;
        }
        points.append(meshPoints[vertex]);
    }
    return MS::kSuccess;
}

MStatus PointSolverUtils::getFeatures(MDataBlock& data, unsigned int length, std::vector<MPointArray>& features)
{
    MStatus status;
    MArrayDataHandle featuresHandle = data.inputArrayValue(PointSolver::aFeatures, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const unsigned int count = featuresHandle.elementCount(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    features.clear();
    for (unsigned int i = 0; i < count; ++i)
    {
        // Steps by physical position, so gaps in the logical indices are skipped and do not
        // produce empty poses.
        featuresHandle.jumpToArrayElement(i);
        MObject pointData = featuresHandle.inputValue().data();
        MFnPointArrayData pointFn(pointData);
        const MPointArray feature = pointFn.array();
        // One pose of the wrong length rejects the entire set, as points could no longer be paired
        // by index.
        if (feature.length() != length)
        {
            features.clear();
            return MS::kFailure;
        }
        features.push_back(feature);
    }
    return features.empty() ? MS::kFailure : MS::kSuccess;
}

MStatus PointSolverUtils::getRigidTransformationMatrix(const MPointArray& source, const MPointArray& target,
                                                       MMatrix& matrix)
{
    if (source.length() != target.length())
    {
        MGlobal::displayError("getRigidTransformationMatrix error: Source and target points have different sizes.");
        return MS::kFailure;
    }

    const Eigen::Index k = source.length();
    Eigen::MatrixX3d s(k, 3), t(k, 3);
    for (Eigen::Index i = 0; i < k; ++i)
    {
        const MPoint& ps = source[static_cast<unsigned int>(i)];
        const MPoint& pt = target[static_cast<unsigned int>(i)];
        s.row(i) << ps.x, ps.y, ps.z;
        t.row(i) << pt.x, pt.y, pt.z;
    }
    // Removing both centroids separates the problem: the rotation is found from the centred points
    // alone and the translation follows from it.
    const Eigen::RowVector3d cs = s.colwise().mean();
    const Eigen::RowVector3d ct = t.colwise().mean();
    s.rowwise() -= cs;
    t.rowwise() -= ct;

    // h sums the products of paired source and target coordinates. With h = U S V^T, the rotation
    // that brings the pairs closest in the least-squares sense is V U^T.
    const Eigen::Matrix3d h = s.transpose() * t;
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d v = svd.matrixV();
    Eigen::Matrix3d r = v * svd.matrixU().transpose();
    // A negative determinant means a mirror image. Singular values are sorted in decreasing order,
    // so flipping the last column of V changes the direction that matters least to the fit.
    if (r.determinant() < 0.0)
    {
        // A proper rotation, never a reflection.
        v.col(2) *= -1.0;
        r = v * svd.matrixU().transpose();
    }
    // Sends the source centroid onto the target centroid. For a quarter turn about z with
    // centroids (1, 0, 0) and (0, 2, 0), the rotated centroid is (0, 1, 0) and the translation is
    // (0, 1, 0).
    const Eigen::Vector3d translation = ct.transpose() - r * cs.transpose();

    // Maya points are row vectors: p * M = R p + t, so the upper block holds R transposed.
    double m[4][4] = {{r(0, 0), r(1, 0), r(2, 0), 0.0},
                      {r(0, 1), r(1, 1), r(2, 1), 0.0},
                      {r(0, 2), r(1, 2), r(2, 2), 0.0},
                      {translation(0), translation(1), translation(2), 1.0}};
    matrix = MMatrix(m);
    return MS::kSuccess;
}

MStatus PointSolverUtils::alignFeature(const MPointArray& reference, MPointArray& feature)
{
    if (reference.length() != feature.length()) return MS::kFailure;
    MMatrix matrix;
    // The feature is the source and the reference the target; swapping them would give the inverse
    // motion.
    TV_CHECK_MSTATUS_AND_RETURN_IT(getRigidTransformationMatrix(feature, reference, matrix));
    for (unsigned int i = 0; i < feature.length(); ++i) feature[i] = feature[i] * matrix;
    return MS::kSuccess;
}

MStatus PointSolverUtils::alignFeatures(std::vector<MPointArray>& features, const MPointArray& reference)
{
    // Stops at the first failure, with earlier features already moved.
    for (MPointArray& feature : features) TV_CHECK_MSTATUS_AND_RETURN_IT(alignFeature(reference, feature));
    return MS::kSuccess;
}

MStatus PointSolverUtils::scaleFeatures(std::vector<MPointArray>& features, double& scale)
{
    scale = 1.0;
    if (features.empty()) return MS::kSuccess;

    MBoundingBox box;
    const MPointArray& first = features[0];
    for (unsigned int i = 0; i < first.length(); ++i) box.expand(first[i]);
    // The first feature alone sets the factor, so size differences between poses survive. A box
    // from (0, 0, 0) to (3, 4, 0) has diagonal 5 and gives 0.2.
    const double diagonal = box.max().distanceTo(box.min());
    // Points that nearly coincide have no usable size. Failing here leaves the features unchanged
    // and scale at 1.
    if (diagonal <= 1e-5) return MS::kFailure;

    scale = 1.0 / diagonal;
    for (MPointArray& feature : features)
        for (unsigned int i = 0; i < feature.length(); ++i)
        {
            feature[i].x *= scale;
            feature[i].y *= scale;
            feature[i].z *= scale;
        }
    return MS::kSuccess;
}

} // namespace tovrik
