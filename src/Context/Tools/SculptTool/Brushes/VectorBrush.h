#pragma once
#include "Context/Tools/SculptTool/Brushes/Brush.h"

namespace tovrik {

// Bilinear sample of a map laid out like VectorBrush::m_vectorMap at u, v in 0..1; texels outside
// the map read as zero.
Eigen::Vector3f sampleVectorMapBilinear(float u, float v, const std::vector<float>& map, int resolution);

// Stamps the vector displacement map, sized and turned by the stamp frame. Every stamp starts from
// the points taken at the press, so a drag re-stamps rather than accumulates.
class VectorBrush : public Brush
{
public:
    MString getName() const override { return "vector"; }
    void initStroke(Mesh* mesh, const SculptData& data) override;
    void stroke(const SculptData& data) override;
    bool followsPointer() const override { return true; }
    bool drawsStampFrame() const override { return true; }

    // resolution x resolution texels of 3 floats, texel (x, y) at 3 * (y * resolution + x), in stamp
    // units (x, y along the stamp's X and Y axes, z along its normal; one unit is half the side).
    static std::vector<float> m_vectorMap;
    static std::int32_t m_mapResolution;

    std::vector<float> m_startPoints;       // active points at the press
    std::vector<std::int32_t> m_lastIndices; // vertices the previous stamp changed
    Eigen::Vector3f m_startCenter = Eigen::Vector3f::Zero();
};

} // namespace tovrik
