#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Drags the vertices grabbed at the press by the pointer's motion on the view plane through the
// press point (along the press normal with Ctrl).
class MoveBrush : public Brush
{
public:
    MString getName() const override { return "move"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    bool followsPointer() const override { return true; }
    virtual bool continuousStroke() const { return false; }

    Eigen::Vector3f computeDragDelta(const SculptData& data);

    Eigen::Vector3f m_planePoint = Eigen::Vector3f::Zero();
    Eigen::Vector3f m_planeNormal = Eigen::Vector3f(0.0f, 1.0f, 0.0f);
    SculptData m_startData;
    std::vector<float> m_startWeights;
    std::vector<std::int32_t> m_startIndices;
    Eigen::Vector3f m_lastHit = Eigen::Vector3f::Zero();
    bool m_invert = false;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

} // namespace tovrik
