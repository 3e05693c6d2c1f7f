#pragma once
#include <maya/MPointArray.h>

#include <Eigen/Core>

#include <cstdint>
#include <vector>

#include "Nodes/PointSolver/RbfUtils.h"

namespace tovrik {
namespace rbf {

// Regularised radial-basis-function fit over stored poses (features) of one point set.
// Evaluating a query pose gives one weight per feature.
class Solver
{
public:
    // Every feature must hold as many points as the first.
    void setFeatures(const std::vector<MPointArray>& features, double regularization, double radius,
                     RbfFunction function);
    std::vector<double> solve(const MPointArray& query) const;

private:
    RbfFunction m_function;
    double m_regularization = 0.0;
    double m_radius = 0.2;
    int32_t m_numFeatures = 0;
    int32_t m_numPoints = 0;
    Eigen::MatrixXd m_weights;
    // One array per tracked point: that point in every feature, in feature order.
    std::vector<MPointArray> m_pointFeatures;
};

} // namespace rbf
} // namespace tovrik
