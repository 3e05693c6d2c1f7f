/*
 * Fits weights to a set of stored poses so that a new pose can be expressed as one number per
 * stored pose. setFeatures regroups the poses by point, averages a kernel matrix over the points
 * and solves a regularised least-squares system. solve builds the matching averaged kernel vector
 * for a query and multiplies it by those weights, so it depends on the counts, kernel and radius
 * that the last fit stored.
 */
#include "Nodes/PointSolver/RbfSolver.h"

#include <Eigen/QR>

#include <cmath>
#include <utility>

namespace tovrik {
namespace rbf {

void Solver::setFeatures(const std::vector<MPointArray>& features, double regularization, double radius,
                         RbfFunction function)
{
    // With nothing to fit, the zero feature count makes solve return an empty result; the weights
    // and kernel settings of an earlier fit stay in place but are not read.
    if (features.empty() || features[0].length() == 0)
    {
        m_numFeatures = 0;
        m_numPoints = 0;
        m_pointFeatures.clear();
        return;
    }

    m_function = function;
    m_regularization = regularization;
    m_radius = radius;
    m_numFeatures = static_cast<int32_t>(features.size());
    m_numPoints = static_cast<int32_t>(features[0].length());
    const Eigen::Index n = m_numFeatures;

    std::vector<MPointArray> byPoint(static_cast<size_t>(m_numPoints));
    for (const MPointArray& feature : features)
        for (int32_t i = 0; i < m_numPoints; ++i) byPoint[static_cast<size_t>(i)].append(feature[i]);
    m_pointFeatures = std::move(byPoint);

    // Mean over the tracked points of the kernel of the distances between features. Distance and
    // kernel are the same numbers for (f, g) and (g, f), so each pair is computed once and added
    // to both entries, in the same order as the whole matrices would be.
    Eigen::MatrixXd phi = Eigen::MatrixXd::Zero(n, n);
    // Packed upper triangle, column by column: three features give (0,0), (0,1), (1,1), (0,2),
    // (1,2), (2,2). Both loops below must walk it in this order.
    Eigen::VectorXd pairs(n * (n + 1) / 2);
    for (const MPointArray& p : m_pointFeatures)
    {
        Eigen::Index k = 0;
        for (Eigen::Index g = 0; g < n; ++g)
            for (Eigen::Index f = 0; f <= g; ++f)
                pairs(k++) = RbfUtils::pointDistance(p[static_cast<unsigned int>(f)], p[static_cast<unsigned int>(g)]);
        RbfUtils::applyRbf(pairs, m_function, m_radius);
        k = 0;
        for (Eigen::Index g = 0; g < n; ++g)
            for (Eigen::Index f = 0; f <= g; ++f, ++k)
            {
                phi(f, g) += pairs(k);
                if (f != g) phi(g, f) += pairs(k);
            }
    }
    phi /= static_cast<double>(m_numPoints);

    const Eigen::MatrixXd normal = phi.transpose() * phi + m_regularization * Eigen::MatrixXd::Identity(n, n);
    const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(normal);
    const Eigen::MatrixXd targets = Eigen::MatrixXd::Identity(n, n);
    // The identity targets ask each stored pose to answer 1 for itself and 0 for the others. With
    // one feature whose kernel value is 1, regularization 0 gives weight 1, and regularization 1
    // gives 1 / (1 + 1) = 0.5.
    m_weights = (cod.pseudoInverse() * phi.transpose() * targets).transpose();
}

std::vector<double> Solver::solve(const MPointArray& query) const
{
    if (m_numFeatures == 0) return {};
    std::vector<double> result(static_cast<size_t>(m_numFeatures), 0.0);
    if (m_numPoints == 0 || query.length() != static_cast<unsigned int>(m_numPoints)) return result;

    Eigen::VectorXd k = Eigen::VectorXd::Zero(m_numFeatures);
    for (int32_t i = 0; i < m_numPoints; ++i)
    {
        Eigen::VectorXd d = RbfUtils::inputDistance(query[static_cast<unsigned int>(i)],
                                                    m_pointFeatures[static_cast<size_t>(i)]);
        // The kernel is applied per point and the mean taken afterwards, as in the fit; averaging
        // the distances first would not match the weights.
        RbfUtils::applyRbf(d, m_function, m_radius);
        k += d;
    }
    k /= static_cast<double>(m_numPoints);

    const Eigen::VectorXd y = m_weights * k;
    for (Eigen::Index f = 0; f < y.size(); ++f)
        result[static_cast<size_t>(f)] = std::isfinite(y(f)) ? y(f) : 0.0;
    return result;
}

} // namespace rbf
} // namespace tovrik
