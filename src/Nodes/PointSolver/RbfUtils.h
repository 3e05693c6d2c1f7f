#pragma once
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MQuaternion.h>

#include <Eigen/Core>

#include <cstdint>
#include <vector>

namespace tovrik {
namespace rbf {

// Kernels of the fit; the values are the field values of the point solver's rbfFunction enum.
enum RbfFunction : int32_t
{
    Gaussian = 0,
    ThinPlate = 1,
    MultiQuadraticBiharmonic = 2,
    InverseMultiQuadraticBiharmonic = 3,
    BeckertWendlandC2Basis = 4
};

// Which part of a swing-twist split the quaternion distances compare: 0 the swings, else the twists.
enum QuatSpace : int32_t
{
    Swing = 0,
    Twist = 1
};

namespace RbfUtils {

// Replaces every entry, read as a distance r, by the kernel value phi(r).
// Instantiated for Eigen::MatrixXd and Eigen::VectorXd.
template <typename Derived>
void applyRbf(Eigen::MatrixBase<Derived>& matrix, RbfFunction function, double radius);

// Euclidean distance of two points, each divided by its w first; the same number either way round.
double pointDistance(const MPoint& a, const MPoint& b);
// k x k matrix of the distances between every pair of the points.
Eigen::MatrixXd pointsToDistances(const MPointArray& points);
// Distances from one point to each of the points.
Eigen::VectorXd inputDistance(const MPoint& point, const MPointArray& points);

// Orientation helpers. Nothing in the plug-in calls them yet.
float quaternionDot(const MQuaternion& a, const MQuaternion& b);
float quaternionDist(const MQuaternion& a, const MQuaternion& b);
void decomposeSwingTwist(const MQuaternion& q, MQuaternion& swing, MQuaternion& twist);
void swingTwistDistance(const MQuaternion& a, const MQuaternion& b, double& swingDistance, double& twistDistance);
Eigen::VectorXd inputDistance(const MQuaternion& q, const std::vector<MQuaternion>& quats, QuatSpace space);
Eigen::MatrixXd quatsToDistances(const std::vector<MQuaternion>& quats, QuatSpace space);
Eigen::MatrixXd makeOutputMatrix(const std::vector<MPointArray>& features);
// Q holds one quaternion (x, y, z, w) per column, w one weight per column.
Eigen::Vector4d averageQuaternion(const Eigen::MatrixXd& Q, const Eigen::VectorXd& w);

} // namespace RbfUtils
} // namespace rbf
} // namespace tovrik
