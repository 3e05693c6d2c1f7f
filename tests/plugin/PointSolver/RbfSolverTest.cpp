/*
 * Checks the RBF solver and its helper functions against results worked out by hand or by a second
 * calculation. A solver is first given its features with setFeatures and then asked with solve,
 * which answers with one weight per feature. Both steps rest on the same quantity: the kernel of
 * the distance between points of equal index, averaged over the points. Two tests rebuild the
 * whole fit, one from a kernel written here and one from the helpers in RbfUtils, while the rest
 * pin down edge cases, kernel values, distances and the quaternion functions.
 */
#include <gtest/gtest.h>

#include <maya/MPointArray.h>
#include <maya/MQuaternion.h>

#include <Eigen/Dense>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "HostTesting.h"
#include "Nodes/PointSolver/RbfSolver.h"
#include "Nodes/PointSolver/RbfUtils.h"

using namespace tovrik;
using rbf::RbfFunction;

namespace {

// Builds n features of m points with coordinates from -1 up to 1. A fixed seed repeats the data on
// one toolchain, but the three draws within one append run in an unspecified order, so no
// expectation may rest on particular coordinates.
std::vector<MPointArray> randomFeatures(int n, int m, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<MPointArray> features(static_cast<size_t>(n));
    for (auto& f : features)
        for (int i = 0; i < m; ++i) f.append(u(gen), u(gen), u(gen));
    return features;
}

double refKernel(double r, RbfFunction f, double R)
{
    const double a = R > 0 ? R : 0.001;
    switch (f)
    {
    case rbf::Gaussian: { const double s = R > 0 ? 0.4 * R : 0.0004; return std::exp(-r * r / (2 * s * s)); }
    // At zero distance q * q * log(q) would be 0 times minus infinity, which is NaN, so that case
    // returns q itself, which is 0.
    case rbf::ThinPlate: { const double q = r / a; return q > 0 ? q * q * std::log(q) : q; }
    case rbf::MultiQuadraticBiharmonic: return std::sqrt(r * r + R * R);
    case rbf::InverseMultiQuadraticBiharmonic: return 1 / std::sqrt(r * r + R * R);
    case rbf::BeckertWendlandC2Basis: { const double q = r / a; return q < 1 ? (4 * q + 1) * std::pow(1 - q, 4) : 0; }
    }
    // A value outside the enumeration returns the distance unchanged, the same result KernelValues
    // expects of applyRbf.
    return r;
}

} // namespace

class RbfSolverTest : public hosttest::HostTest {};

// The solver's weights against a fit written out directly: the mean kernel matrix over the points,
// then the regularised normal equations solved densely.
TEST_F(RbfSolverTest, FitMatchesAnIndependentDenseSolve)
{
    const int n = 5, m = 4;
    const double lambda = 0.05, R = 1.3;
    const auto features = randomFeatures(n, m, 7);
    const MPointArray query = randomFeatures(1, m, 99)[0];
    for (RbfFunction f : {rbf::Gaussian, rbf::ThinPlate, rbf::MultiQuadraticBiharmonic,
                          rbf::InverseMultiQuadraticBiharmonic, rbf::BeckertWendlandC2Basis})
    {
        SCOPED_TRACE(int(f));
        Eigen::MatrixXd phi = Eigen::MatrixXd::Zero(n, n);
        Eigen::VectorXd k = Eigen::VectorXd::Zero(n);
        for (int a = 0; a < n; ++a)
        {
            // Point i of the query meets point i of the feature and no other point. Dividing each
            // term by m makes the sum a mean, so the number of points does not scale the kernel.
            for (int i = 0; i < m; ++i) k(a) += refKernel(query[i].distanceTo(features[a][i]), f, R) / m;
            for (int b = 0; b < n; ++b)
                for (int i = 0; i < m; ++i) phi(a, b) += refKernel(features[a][i].distanceTo(features[b][i]), f, R) / m;
        }
        // phi^T * phi has no negative eigenvalues, so adding lambda = 0.05 on the diagonal keeps
        // all of them at 0.05 or more. That makes the system invertible and lets a plain LU solve
        // stand as the reference.
        const Eigen::MatrixXd A = phi.transpose() * phi + lambda * Eigen::MatrixXd::Identity(n, n);
        // The target outputs are the identity, one column per feature, which is why no separate
        // output matrix appears. Row a of W turns the kernel vector into the weight of feature a.
        const Eigen::MatrixXd W = A.fullPivLu().solve(phi.transpose()).transpose();
        const Eigen::VectorXd expected = W * k;

        rbf::Solver solver;
        solver.setFeatures(features, lambda, R, f);
        const std::vector<double> y = solver.solve(query);
        ASSERT_EQ(y.size(), size_t(n));
        // The two routes round differently, so the tolerance is absolute for values up to 1 and
        // relative above that.
        for (int a = 0; a < n; ++a) EXPECT_NEAR(y[a], expected(a), 1e-8 * std::max(1.0, std::fabs(expected(a))));
    }
}

// The fit computes each pair of features once; the weights are bit for bit those of the whole
// distance and kernel matrices, summed point by point.
TEST_F(RbfSolverTest, FitIsTheWholeMatrixFitExactly)
{
    const int n = 9, m = 13;
    const auto features = randomFeatures(n, m, 17);
    const auto queries = randomFeatures(3, m, 18);
    for (RbfFunction f : {rbf::Gaussian, rbf::ThinPlate, rbf::MultiQuadraticBiharmonic,
                          rbf::InverseMultiQuadraticBiharmonic, rbf::BeckertWendlandC2Basis})
        for (double lambda : {0.0, 0.02})
        {
            SCOPED_TRACE(std::to_string(int(f)) + " " + std::to_string(lambda));
            const double R = 1.1;
            // Regroups the data by point: byPoint[i] holds point i of all nine features, so one
            // call to pointsToDistances yields the full 9 x 9 distance matrix for that point.
            std::vector<MPointArray> byPoint(m);
            for (const MPointArray& feature : features)
                for (int i = 0; i < m; ++i) byPoint[i].append(feature[i]);
            Eigen::MatrixXd phi = Eigen::MatrixXd::Zero(n, n);
            for (const MPointArray& p : byPoint)
            {
                Eigen::MatrixXd d = rbf::RbfUtils::pointsToDistances(p);
                rbf::RbfUtils::applyRbf(d, f, R);
                // The matrices are summed in point order and divided once at the end.
                // Floating-point addition is not associative, so another order could change the
                // last bits and break the exact comparison below.
                phi += d;
            }
            phi /= double(m);
            const Eigen::MatrixXd normal = phi.transpose() * phi + lambda * Eigen::MatrixXd::Identity(n, n);
            // With lambda 0 nothing guards against a singular matrix. The pseudo-inverse still
            // gives an answer then, the minimum-norm one.
            const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(normal);
            // The grouping of these products is part of the expectation, since regrouping them can
            // round differently.
            const Eigen::MatrixXd W = (cod.pseudoInverse() * phi.transpose() * Eigen::MatrixXd::Identity(n, n)).transpose();

            rbf::Solver solver;
            solver.setFeatures(features, lambda, R, f);
            for (const MPointArray& q : queries)
            {
                Eigen::VectorXd k = Eigen::VectorXd::Zero(n);
                for (int i = 0; i < m; ++i)
                {
                    Eigen::VectorXd d = rbf::RbfUtils::inputDistance(q[i], byPoint[i]);
                    rbf::RbfUtils::applyRbf(d, f, R);
                    k += d;
                }
                k /= double(m);
                const Eigen::VectorXd y = W * k;
                const std::vector<double> got = solver.solve(q);
                ASSERT_EQ(got.size(), size_t(n));
                // Exact equality on purpose, with no tolerance. A NaN or infinite expected weight
                // is compared as 0, because the solver replaces such values.
                for (int a = 0; a < n; ++a) EXPECT_EQ(got[a], std::isfinite(y(a)) ? y(a) : 0.0) << a;
            }
        }
}

// With lambda 0 and an invertible symmetric phi, W reduces to the inverse of phi. The kernel
// vector of feature q is column q of phi, so the product is 1 at q and 0 elsewhere. Forming phi^T
// * phi squares the condition number, hence a tolerance of 1e-7 rather than one near machine
// precision.
TEST_F(RbfSolverTest, ExactFitReturnsOneForTheMatchingFeature)
{
    const auto features = randomFeatures(6, 3, 3);
    for (RbfFunction f : {rbf::Gaussian, rbf::MultiQuadraticBiharmonic, rbf::InverseMultiQuadraticBiharmonic})
    {
        rbf::Solver solver;
        solver.setFeatures(features, 0.0, 1.0, f);
        for (size_t q = 0; q < features.size(); ++q)
        {
            const std::vector<double> y = solver.solve(features[q]);
            ASSERT_EQ(y.size(), features.size());
            for (size_t a = 0; a < y.size(); ++a) EXPECT_NEAR(y[a], a == q ? 1.0 : 0.0, 1e-7) << f << " " << q;
        }
    }
}

TEST_F(RbfSolverTest, DegenerateInputs)
{
    // A solver that was never fitted answers with an empty vector, even for a query that has
    // points.
    rbf::Solver never;
    EXPECT_TRUE(never.solve(MPointArray(3)).empty());

    rbf::Solver empty;
    empty.setFeatures({}, 0.0, 1.0, rbf::Gaussian);
    EXPECT_TRUE(empty.solve(MPointArray()).empty());
    // Two features without points count as no fit: the answer is empty, not two zeros.
    empty.setFeatures({MPointArray(), MPointArray()}, 0.0, 1.0, rbf::Gaussian);
    EXPECT_TRUE(empty.solve(MPointArray()).empty());

    // A refit with no points forgets the previous fit.
    rbf::Solver refit;
    // The later query has two points, the length this first fit expects, so a fit that survived
    // the second call would show up as two weights.
    refit.setFeatures(randomFeatures(2, 2, 1), 0.0, 1.0, rbf::Gaussian);
    refit.setFeatures({MPointArray()}, 0.0, 1.0, rbf::Gaussian);
    EXPECT_TRUE(refit.solve(MPointArray(2)).empty());

    // A query of another length gives n zeros.
    rbf::Solver s;
    s.setFeatures(randomFeatures(3, 4, 2), 0.0, 1.0, rbf::Gaussian);
    // The result keeps the number of features, 3, and not the number of points in the fit or in
    // the query.
    EXPECT_EQ(s.solve(MPointArray(3)), std::vector<double>(3, 0.0));
}

TEST_F(RbfSolverTest, RepeatedAndSingleFeatures)
{
    const auto one = randomFeatures(1, 4, 5);
    // Two equal features share the weight (minimum-norm solution of the singular system).
    rbf::Solver twin;
    // The kernel matrix is all ones, so the normal matrix is all twos and has no inverse. Its
    // pseudo-inverse has 1/8 in every entry, W then has 1/4, and the kernel vector (1, 1) gives
    // 0.25 + 0.25 = 0.5 for both.
    twin.setFeatures({one[0], one[0]}, 0.0, 1.0, rbf::Gaussian);
    const auto y = twin.solve(one[0]);
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y[0], 0.5, 1e-9);
    EXPECT_NEAR(y[1], 0.5, 1e-9);

    // One thin-plate feature: the kernel is 0 at zero distance, so the weight is 0.
    rbf::Solver thin;
    // Here phi is 0 and the normal matrix is just lambda, 0.3, so the weight is 0 / 0.3 whatever
    // the query is. That is why the result can be compared exactly.
    thin.setFeatures(one, 0.3, 1.0, rbf::ThinPlate);
    EXPECT_EQ(thin.solve(randomFeatures(1, 4, 6)[0]), std::vector<double>{0.0});

    // One Gaussian feature: the weight is the mean kernel of the query's point distances.
    const MPointArray query = randomFeatures(1, 4, 8)[0];
    const double R = 2.0, sigma = 0.4 * R;
    double expected = 0.0;
    for (unsigned i = 0; i < 4; ++i)
    {
        const double r = query[i].distanceTo(one[0][i]);
        expected += std::exp(-r * r / (2 * sigma * sigma)) / 4.0;
    }
    rbf::Solver gauss;
    // The kernel of the feature with itself is 1 and lambda is 0, so W is 1 and the solver returns
    // the mean kernel unchanged.
    gauss.setFeatures(one, 0.0, R, rbf::Gaussian);
    EXPECT_NEAR(gauss.solve(query)[0], expected, 1e-12);

    // Non-finite weights become 0: the inverse multiquadric with R = 0 at zero distance is infinite.
    rbf::Solver inf;
    inf.setFeatures(one, 0.0, 0.0, rbf::InverseMultiQuadraticBiharmonic);
    EXPECT_EQ(inf.solve(one[0]), std::vector<double>{0.0});
}

TEST_F(RbfSolverTest, KernelValues)
{
    // Radii of zero and below are listed because the kernels treat them differently: the Gaussian
    // falls back to a fixed sigma, while the multiquadrics square R, so -4 and 3 still give
    // sqrt(16 + 9) = 5.
    struct Case
    {
        RbfFunction f;
        double R, r, expected;
    } cases[] = {
        {rbf::Gaussian, 1.0, 0.4, std::exp(-0.5)},
        {rbf::Gaussian, 0.0, 0.0004, std::exp(-0.5)},   // sigma 0.0004 without a radius
        {rbf::Gaussian, -1.0, 0.0, 1.0},
        {rbf::ThinPlate, 2.0, 2.0 * M_E, M_E * M_E},    // q = e: q^2 ln q
        {rbf::ThinPlate, 0.0, 0.001 * M_E, M_E * M_E},  // a = 0.001 without a radius
        {rbf::ThinPlate, 1.0, 0.0, 0.0},
        {rbf::MultiQuadraticBiharmonic, 4.0, 3.0, 5.0},
        {rbf::MultiQuadraticBiharmonic, -4.0, 3.0, 5.0},
        {rbf::InverseMultiQuadraticBiharmonic, -4.0, 3.0, 0.2},
        {rbf::BeckertWendlandC2Basis, 2.0, 1.0, 3.0 / 16.0},  // q = 0.5: 3 * 0.5^4
        {rbf::BeckertWendlandC2Basis, 2.0, 2.0, 0.0},
        {rbf::BeckertWendlandC2Basis, 2.0, 5.0, 0.0},
        {rbf::BeckertWendlandC2Basis, 0.0, 0.0005, 3.0 / 16.0},
        {static_cast<RbfFunction>(7), 1.0, 0.25, 0.25},  // unknown kernel leaves the entry
    };
    for (const Case& c : cases)
    {
        Eigen::VectorXd v(1);
        v(0) = c.r;
        rbf::RbfUtils::applyRbf(v, c.f, c.R);
        EXPECT_NEAR(v(0), c.expected, 1e-12) << c.f << " R=" << c.R << " r=" << c.r;
        // The matrix is not square and holds one repeated distance, so its six entries must equal
        // the vector result exactly.
        Eigen::MatrixXd m = Eigen::MatrixXd::Constant(2, 3, c.r);
        rbf::RbfUtils::applyRbf(m, c.f, c.R);
        EXPECT_TRUE((m.array() - v(0)).abs().maxCoeff() == 0.0);
    }
}

TEST_F(RbfSolverTest, DistancesDivideByW)
{
    MPointArray pts;
    pts.append(0, 0, 0);
    // Without the division by w this point would lie 10 from the origin instead of 5.
    pts.append(6, 8, 0, 2);  // (3, 4, 0)
    pts.append(0, 0, 1);
    const Eigen::MatrixXd d = rbf::RbfUtils::pointsToDistances(pts);
    ASSERT_EQ(d.rows(), 3);
    EXPECT_DOUBLE_EQ(d(0, 1), 5.0);
    EXPECT_DOUBLE_EQ(d(1, 0), 5.0);
    EXPECT_DOUBLE_EQ(d(0, 2), 1.0);
    EXPECT_DOUBLE_EQ(d(1, 1), 0.0);
    const Eigen::VectorXd v = rbf::RbfUtils::inputDistance(MPoint(3, 4, 1), pts);
    EXPECT_DOUBLE_EQ(v(0), std::sqrt(26.0));
    EXPECT_DOUBLE_EQ(v(1), 1.0);
    EXPECT_TRUE(rbf::RbfUtils::pointsToDistances(MPointArray()).size() == 0);
}

TEST_F(RbfSolverTest, QuaternionDistances)
{
    using namespace rbf::RbfUtils;
    const MQuaternion id;
    const MQuaternion quarterY(M_PI / 2, MVector(0, 1, 0));
    // The distance is the angle between two orientations as a share of half a turn: 90 degrees
    // gives 0.5 and 180 degrees gives 1.
    EXPECT_FLOAT_EQ(quaternionDist(id, quarterY), 0.5f);
    EXPECT_FLOAT_EQ(quaternionDist(quarterY, -quarterY), 0.0f);  // the same orientation
    EXPECT_FLOAT_EQ(quaternionDist(id, MQuaternion(M_PI, MVector(1, 0, 0))), 1.0f);
    // The dot product is clamped (unnormalised input).
    EXPECT_EQ(quaternionDot(MQuaternion(0, 0, 0, 2), id), 1.0f);
    // The clamp keeps the sign, so -2 becomes -1 and not 1.
    EXPECT_EQ(quaternionDot(MQuaternion(0, 0, 0, -2), id), -1.0f);
    EXPECT_FLOAT_EQ(quaternionDist(MQuaternion(0, 0, 0, 2), id), 0.0f);

    // A swing perpendicular to X followed by a twist about X splits back into the two.
    const MQuaternion swing(0.7, MVector(0, 0.6, 0.8));
    const MQuaternion twist(0.4, MVector(1, 0, 0));
    MQuaternion s, t;
    // The factor order matters, since quaternion products do not commute. The axis (0, 0.6, 0.8)
    // has unit length and no X part, so the swing contributes no twist of its own.
    decomposeSwingTwist(swing * twist, s, t);
    EXPECT_TRUE(t.isEquivalent(twist, 1e-12)) << t;
    EXPECT_TRUE(s.isEquivalent(swing, 1e-12)) << s;
    decomposeSwingTwist(twist, s, t);
    EXPECT_TRUE(s.isEquivalent(MQuaternion::identity, 1e-12));

    // Both start at -1, which no expected distance comes near, so an output left unwritten fails
    // the checks.
    double sd = -1, td = -1;
    swingTwistDistance(swing * twist, twist, sd, td);
    EXPECT_NEAR(sd, 0.7 / M_PI, 1e-6);
    EXPECT_NEAR(td, 0.0, 1e-6);
    swingTwistDistance(swing * twist, swing, sd, td);
    EXPECT_NEAR(sd, 0.0, 1e-6);
    EXPECT_NEAR(td, 0.4 / M_PI, 1e-6);

    // The checks below index by this order: 0 has neither part, 1 has just the twist and 2 just
    // the swing. The input therefore differs from entry 0 by 0.4 in twist, and from entry 1 by 0.7
    // in swing.
    const std::vector<MQuaternion> list = {id, twist, swing};
    const Eigen::VectorXd tw = inputDistance(swing * twist, list, rbf::Twist);
    const Eigen::VectorXd sw = inputDistance(swing * twist, list, rbf::Swing);
    EXPECT_NEAR(tw(0), 0.4 / M_PI, 1e-6);
    EXPECT_NEAR(tw(1), 0.0, 1e-6);
    EXPECT_NEAR(sw(2), 0.0, 1e-6);
    EXPECT_NEAR(sw(1), 0.7 / M_PI, 1e-6);
    const Eigen::MatrixXd d = quatsToDistances(list, rbf::Swing);
    ASSERT_EQ(d.rows(), 3);
    EXPECT_TRUE(d.isApprox(d.transpose()));
    EXPECT_NEAR(d.diagonal().cwiseAbs().maxCoeff(), 0.0, 1e-6);
    EXPECT_NEAR(d(0, 2), 0.7 / M_PI, 1e-6);
}

TEST_F(RbfSolverTest, OutputMatrixAndAverageQuaternion)
{
    using namespace rbf::RbfUtils;
    EXPECT_EQ(makeOutputMatrix({}).size(), 0);
    // An empty first array yields an empty matrix although the second one has points.
    EXPECT_EQ(makeOutputMatrix({MPointArray(), MPointArray(2)}).size(), 0);
    MPointArray a, b;
    a.append(1, 2, 3);
    a.append(4, 5, 6);
    b.append(7, 8, 9);
    b.append(10, 11, 12);
    // Each array becomes one row with the x, y, z of its points laid end to end, so two points
    // make six columns.
    const Eigen::MatrixXd out = makeOutputMatrix({a, b});
    ASSERT_EQ(out.rows(), 2);
    ASSERT_EQ(out.cols(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(out(0, i), 1 + i);
        EXPECT_EQ(out(1, i), 7 + i);
    }

    // The weighted average of two nearby orientations lies along their weighted sum.
    const MQuaternion q0(0.2, MVector(0, 1, 0)), q1(0.4, MVector(0, 1, 0));
    // One quaternion per column in x, y, z, w order, with one weight per column.
    Eigen::MatrixXd Q(4, 2);
    Q.col(0) << q0.x, q0.y, q0.z, q0.w;
    Q.col(1) << q1.x, q1.y, q1.z, q1.w;
    const Eigen::Vector4d avg = averageQuaternion(Q, Eigen::Vector2d(0.5, 0.5));
    const MQuaternion mid(0.3, MVector(0, 1, 0));
    const Eigen::Vector4d expected(mid.x, mid.y, mid.z, mid.w);
    // The absolute value accepts either sign, as q and -q are the same orientation. The tolerance
    // still tells the average from its inputs: q0 is 0.1 radians from mid, so their dot product is
    // cos(0.05), about 0.99875, which misses 1 by more than 0.001.
    EXPECT_NEAR(std::fabs(avg.dot(expected)), 1.0, 1e-3);
    EXPECT_NEAR(avg.norm(), 1.0, 1e-12);
}

TEST_F(RbfSolverTest, WendlandFeaturesBeyondTheRadiusDoNotInteract)
{
    // Features 10 apart at every point with R = 1: the kernel matrix is the identity.
    std::vector<MPointArray> features(3);
    // The features sit at x = 0, 10 and 20. The y offset plays no part, because points of equal
    // index share it.
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 2; ++i) features[size_t(f)].append(10.0 * f, i, 0.0);
    rbf::Solver solver;
    solver.setFeatures(features, 0.0, 1.0, rbf::BeckertWendlandC2Basis);
    for (size_t q = 0; q < features.size(); ++q)
    {
        const std::vector<double> y = solver.solve(features[q]);
        ASSERT_EQ(y.size(), 3u);
        for (size_t a = 0; a < y.size(); ++a) EXPECT_NEAR(y[a], a == q ? 1.0 : 0.0, 1e-12) << q << " " << a;
    }
    // Half a radius from feature 1 at both points: its weight is the kernel there, 3/16.
    MPointArray near;
    // The other two features are 10.5 and 9.5 away, well past the radius, so they get no weight. W
    // is the identity here, so the kernel vector comes back as it is.
    near.append(10.5, 0.0, 0.0);
    near.append(10.5, 1.0, 0.0);
    const std::vector<double> y = solver.solve(near);
    EXPECT_NEAR(y[0], 0.0, 1e-12);
    EXPECT_NEAR(y[1], 3.0 / 16.0, 1e-12);
    EXPECT_NEAR(y[2], 0.0, 1e-12);
}
