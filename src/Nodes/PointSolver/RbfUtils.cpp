/*
 * Supplies the distances and kernels that the radial-basis fit is built from, along with
 * quaternion and matrix helpers. Points go through pointDistance into a matrix or vector of
 * distances, which applyRbf then turns into kernel values in place. The quaternion path splits
 * each orientation into swing and twist, measures both on a scale from 0 to 1 and keeps the one
 * asked for. The functions share no state.
 */
#include "Nodes/PointSolver/RbfUtils.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace tovrik {
namespace rbf {
namespace RbfUtils {

double pointDistance(const MPoint& a, const MPoint& b)
{
    MPoint ca(a), cb(b);
    // A w of 1 needs no division and a w of 0 allows none, so in both cases x, y and z are used as
    // they are.
    if (ca.w != 1.0 && ca.w != 0.0) ca.cartesianize();
    if (cb.w != 1.0 && cb.w != 0.0) cb.cartesianize();
    const double dx = ca.x - cb.x, dy = ca.y - cb.y, dz = ca.z - cb.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

double kernel(double r, RbfFunction function, double radius)
{
    const double a = radius > 0.0 ? radius : 0.001;
    switch (function)
    {
    case Gaussian:
    {
        // Radius 0.2 gives sigma 0.08, so r = 0.2 yields exp(-3.125), about 0.044. The fallback is
        // 0.4 times the 0.001 used above and keeps the divisor above zero.
        const double sigma = radius > 0.0 ? 0.4 * radius : 0.0004;
        return std::exp(-(r * r) / (2.0 * sigma * sigma));
    }
    case ThinPlate:
    {
        const double q = r / a;
        // At distance zero the logarithm is minus infinity and the product would be NaN, so q
        // itself, 0, is returned.
        return q > 0.0 ? q * q * std::log(q) : q;
    }
    case MultiQuadraticBiharmonic:
        return std::sqrt(r * r + radius * radius);
    case InverseMultiQuadraticBiharmonic:
        return 1.0 / std::sqrt(r * r + radius * radius);
    case BeckertWendlandC2Basis:
    {
        const double q = r / a;
        // Compact support: from the radius outwards the value is exactly 0. Halfway, q = 0.5 gives
        // 3 * 0.5^4 = 0.1875, and q = 0 gives 1.
        if (q >= 1.0) return 0.0;
        const double o = 1.0 - q;
        return (4.0 * q + 1.0) * o * o * o * o;
    }
    }
    return r;
}

} // namespace

template <typename Derived>
void applyRbf(Eigen::MatrixBase<Derived>& matrix, RbfFunction function, double radius)
{
    // A value outside the enum leaves the distances unchanged, so the closing return in kernel is
    // not reached from here.
    if (function < Gaussian || function > BeckertWendlandC2Basis) return;
    for (Eigen::Index c = 0; c < matrix.cols(); ++c)
        for (Eigen::Index r = 0; r < matrix.rows(); ++r) matrix(r, c) = kernel(matrix(r, c), function, radius);
}

// The template body is visible only in this file, so using another matrix type needs a further
// instantiation here, or linking fails.
template void applyRbf<Eigen::MatrixXd>(Eigen::MatrixBase<Eigen::MatrixXd>&, RbfFunction, double);
template void applyRbf<Eigen::VectorXd>(Eigen::MatrixBase<Eigen::VectorXd>&, RbfFunction, double);

Eigen::MatrixXd pointsToDistances(const MPointArray& points)
{
    const unsigned int k = points.length();
    Eigen::MatrixXd d(k, k);
    for (unsigned int a = 0; a < k; ++a)
        for (unsigned int b = 0; b < k; ++b) d(a, b) = pointDistance(points[a], points[b]);
    return d;
}

Eigen::VectorXd inputDistance(const MPoint& point, const MPointArray& points)
{
    const unsigned int k = points.length();
    Eigen::VectorXd d(k);
    for (unsigned int a = 0; a < k; ++a) d(a) = pointDistance(point, points[a]);
    return d;
}

float quaternionDot(const MQuaternion& a, const MQuaternion& b)
{
    const double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return static_cast<float>(std::clamp(d, -1.0, 1.0));
}

float quaternionDist(const MQuaternion& a, const MQuaternion& b)
{
    // The dot is squared below, so q and -q, which are the same orientation, have distance 0. Unit
    // quaternions 90 degrees apart give dot 0.707, cosine 0 and distance 0.5; 180 degrees apart
    // gives 1.
    const float dot = quaternionDot(a, b);
    // 2 dot^2 - 1 is the cosine of the angle between the orientations; keep acos in its domain.
    const double c = std::clamp(2.0 * double(dot) * double(dot) - 1.0, -1.0, 1.0);
    return static_cast<float>(std::acos(c) / M_PI);
}

void decomposeSwingTwist(const MQuaternion& q, MQuaternion& swing, MQuaternion& twist)
{
    // Keeping only x and w leaves the rotation about the x axis, which is the twist axis here. The
    // swing is the remainder, so swing * twist gives q back.
    twist = MQuaternion(q.x, 0.0, 0.0, q.w).normal();
    swing = q * twist.inverse();
}

void swingTwistDistance(const MQuaternion& a, const MQuaternion& b, double& swingDistance, double& twistDistance)
{
    MQuaternion swingA, twistA, swingB, twistB;
    decomposeSwingTwist(a, swingA, twistA);
    decomposeSwingTwist(b, swingB, twistB);
    swingDistance = quaternionDist(swingA, swingB);
    twistDistance = quaternionDist(twistA, twistB);
}

Eigen::VectorXd inputDistance(const MQuaternion& q, const std::vector<MQuaternion>& quats, QuatSpace space)
{
    Eigen::VectorXd d(static_cast<Eigen::Index>(quats.size()));
    for (size_t i = 0; i < quats.size(); ++i)
    {
        double swingDistance = 0.0, twistDistance = 0.0;
        swingTwistDistance(q, quats[i], swingDistance, twistDistance);
        d(static_cast<Eigen::Index>(i)) = space != Swing ? twistDistance : swingDistance;
    }
    return d;
}

Eigen::MatrixXd quatsToDistances(const std::vector<MQuaternion>& quats, QuatSpace space)
{
    const auto k = static_cast<Eigen::Index>(quats.size());
    Eigen::MatrixXd d(k, k);
    for (Eigen::Index a = 0; a < k; ++a)
        d.row(a) = inputDistance(quats[static_cast<size_t>(a)], quats, space).transpose();
    return d;
}

Eigen::MatrixXd makeOutputMatrix(const std::vector<MPointArray>& features)
{
    if (features.empty() || features[0].length() == 0) return Eigen::MatrixXd();
    const unsigned int m = features[0].length();
    Eigen::MatrixXd out = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(features.size()), 3 * m);
    // Each feature is a row and point i takes columns 3i to 3i + 2, so point 2 fills columns 6, 7
    // and 8. A feature shorter than the first keeps zeros at its end, and points beyond the first
    // feature's count are dropped.
    for (size_t f = 0; f < features.size(); ++f)
        for (unsigned int i = 0; i < m && i < features[f].length(); ++i)
        {
            const MPoint& p = features[f][i];
            out(static_cast<Eigen::Index>(f), 3 * i) = p.x;
            out(static_cast<Eigen::Index>(f), 3 * i + 1) = p.y;
            out(static_cast<Eigen::Index>(f), 3 * i + 2) = p.z;
        }
    return out;
}

Eigen::Vector4d averageQuaternion(const Eigen::MatrixXd& Q, const Eigen::VectorXd& w)
{
    const Eigen::Vector4d v = Q * w;
    // This product has rank one: its only nonzero eigenvalue is the squared length of v, with v's
    // direction as eigenvector. The result is therefore the normalised weighted sum, up to its
    // sign.
    const Eigen::Matrix4d outer = v * v.transpose();
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> solver(outer);
    // Eigenvalues come in increasing order; take the first of the largest.
    const Eigen::Vector4d& values = solver.eigenvalues();
    Eigen::Index best = 0;
    for (Eigen::Index i = 1; i < 4; ++i)
        if (values(i) > values(best)) best = i;
    return solver.eigenvectors().col(best);
}

} // namespace RbfUtils
} // namespace rbf
} // namespace tovrik
