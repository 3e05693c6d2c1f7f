// A stamp that would compute a bad number (from a reference point at infinity, a map texel that
// is not a number, or an intensity that is infinite or not a number) leaves that vertex as it was: nothing non-finite
// reaches the level's points, its mask or the erase mask, and so nothing reaches the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "BrushFixtures.h"
#include "Context/Tools/SculptTool/Brushes/ClayBrush.h"
#include "Context/Tools/SculptTool/Brushes/CloneBrush.h"
#include "Context/Tools/SculptTool/Brushes/CreaseBrush.h"
#include "Context/Tools/SculptTool/Brushes/EraseBrush.h"
#include "Context/Tools/SculptTool/Brushes/InflateBrush.h"
#include "Context/Tools/SculptTool/Brushes/MaskBrush.h"
#include "Context/Tools/SculptTool/Brushes/SmoothBrush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Context/Tools/SculptTool/Brushes/WrinkleBrush.h"

using namespace tovrik;
using brushfix::point;
using brushfix::stamp;
using brushfix::vid;

namespace {

using NonFiniteStamp = brushfix::BrushTest;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An empty array counts as finite, since the loop then finds nothing to reject.
bool allFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}


} // namespace

TEST_F(NonFiniteStamp, NoBrushWritesABadNumber)
{
    const Eigen::Vector3f c(4, 4, 0);
    struct Case
    {
        const char* name;
        // A factory rather than a ready brush, so each case gets a new one, built only after
        // prepare has set the shared data.
        std::function<BrushPtr()> make;
        std::function<void(Mesh&)> prepare;  // the bad input
        float intensity;
    };
    // Shrinking every coordinate to 0.8 makes the reference differ from the sculpt. Only the z of
    // the vertex under the stamp's centre is infinite: vid(8, 4, 4) = 4 * 9 + 4 = 40, so that is
    // float 3 * 40 + 2 = 122.
    const auto referenceWithInfinity = [](Mesh& mesh) {
        std::vector<float> ref = mesh.activePoints();
        for (float& x : ref) x *= 0.8f;
        ref[3 * static_cast<size_t>(vid(8, 4, 4)) + 2] = kInf;
        Brush::sReferencePointsArray = {ref};
    };
    const auto nothing = [](Mesh&) {};
    const Case cases[] = {
        {"wrinkle toward a reference point at infinity", [] { return std::make_shared<WrinkleBrush>(); },
         referenceWithInfinity, 1.0f},
        {"clone of a reference point at infinity", [] { return std::make_shared<CloneBrush>(); },
         referenceWithInfinity, 1.0f},
        {"vector map with texels that are not numbers", [] { return std::make_shared<VectorBrush>(); },
         [](Mesh&) {
             // Columns 0 to 7 get a z that is not a number while their x and y stay 0.25; columns
             // 8 to 15 are good throughout. One bad component must be enough to hold the whole
             // vertex.
             const int res = 16;
             VectorBrush::m_mapResolution = res;
             VectorBrush::m_vectorMap.assign(3 * res * res, 0.25f);
             for (int y = 0; y < res; ++y)
                 for (int x = 0; x < res / 2; ++x) VectorBrush::m_vectorMap[3 * (size_t(y) * res + x) + 2] = kNaN;
         },
         1.0f},
        {"smooth with an infinite intensity", [] { return std::make_shared<SmoothBrush>(); }, nothing, kInf},
        {"inflate with an infinite intensity", [] { return std::make_shared<InflateBrush>(); }, nothing, kInf},
        {"clay with an infinite intensity", [] { return std::make_shared<ClayBrush>(); }, nothing, kInf},
        {"crease with an infinite intensity", [] { return std::make_shared<CreaseBrush>(); }, nothing, kInf},
        {"mask with an intensity that is not a number", [] { return std::make_shared<MaskBrush>(); }, nothing, kNaN},
        {"erase with an intensity that is not a number", [] { return std::make_shared<EraseBrush>(); }, nothing,
         kNaN},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The fixture empties this shared data only after the whole test, so without clearing it
        // here a case would inherit the reference or map of an earlier one.
        Brush::sReferencePointsArray.clear();
        VectorBrush::m_vectorMap.clear();
        VectorBrush::m_mapResolution = 0;
        auto mesh = brushfix::wavedGrid();
        k.prepare(*mesh);
        const std::vector<float> before = mesh->activePoints();

        BrushPtr brush = k.make();
        SculptData s = stamp(c, 3.0f, k.intensity);
        brush->initStroke(mesh.get(), s);
        // Scale 3 and origin c match the stamp's radius and centre, so the map spans x = 1 (u = 0)
        // to x = 7 (u = 1).
        Eigen::Matrix4f frame = Eigen::Matrix4f::Identity();
        frame.topLeftCorner<3, 3>() *= 3.0f;
        frame.col(3).head<3>() = c;
        s.brushFrame = frame;
        // Later rounds start from what earlier ones left, so a bad number written once could also
        // spread through the stamps after it.
        for (int i = 0; i < 3; ++i)
        {
            brush->stroke(s);
            brush->applyStrokeDeltas();
        }

        EXPECT_TRUE(allFinite(mesh->activePoints()));
        EXPECT_TRUE(allFinite(mesh->m_vertexColors));
        EXPECT_TRUE(allFinite(mesh->m_freezeWeights));
        if (auto* erase = dynamic_cast<EraseBrush*>(brush.get())) EXPECT_TRUE(allFinite(erase->m_mask));
        // A vertex whose result would be bad stays exactly where it was.
        const auto moved = brushfix::moved(before, mesh->activePoints());
        if (std::string(k.name).rfind("vector", 0) == 0)
            for (std::int32_t v = 0; v < 81; ++v)
            {
                // The start position decides the texel: u = 0.5 * (x - 4) / 3 + 0.5, times 15 for
                // the column. x = 4 gives column 7.5, half of it bad column 7; x = 5 gives column
                // 10 and a move of about 0.75 along each axis.
                const Eigen::Vector3f p(before[3 * v], before[3 * v + 1], before[3 * v + 2]);
                if ((p - c).norm() > 3.0f) continue;
                // Columns u < 1/2 sample the bad texels; u = 1/2 blends into them.
                if (p.x() <= c.x()) EXPECT_EQ(moved[v], Eigen::Vector3f::Zero()) << v;
                else if (p.x() > c.x() + 0.5f) EXPECT_GT(moved[v].norm(), 0.1f) << v;
            }
    }
}
