// The sculpt tool on a transformed rig: the rig's grid keeps its world size under a uniformly
// scaled, a mirrored, a non-uniformly scaled and a singular transform, and the brushes work in
// its object space.
#include <algorithm>
#include <cmath>
#include <map>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/MoveBrush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Mesh/Mesh.h"
#include "SculptRig.h"
#include "Utils/EigenUtils.h"

using namespace ctxtest;

namespace {

Eigen::Vector3f vertex(const Points& p, size_t v) { return Eigen::Vector3f(p[3 * v], p[3 * v + 1], p[3 * v + 2]); }

class TransformedRigTest : public SculptRig
{
protected:
    void SetUp() override { clearBrushData(); }
    void TearDown() override
    {
        clearBrushData();
        SculptRig::TearDown();
    }

    // A grid of 17 x 17 vertices, `size` wide in the world, under the transform, seen through an
    // orthographic camera `width` wide: from above at 45 degrees, so that the surface normal has a
    // direction on screen (Ctrl+move follows it), or straight down. Orthographic, the screen radius
    // measured toward +x gives the same world radius on both sides of the view, and a stroke
    // mirrored on screen is the mirror image of the other.
    void build(const RigScale& scale, double size = 4.0, bool oblique = true, double width = 6.0)
    {
        clearBrushData();
        buildRig(16, size, scale);
        ASSERT_TRUE(mel("camera -orthographic true -orthographicWidth " + std::to_string(width) + " -n rigCamera"));
        ASSERT_TRUE(mel(oblique ? "setAttr rigCamera.translate 0 7 7" : "setAttr rigCamera.translate 0 10 0"));
        ASSERT_TRUE(mel(oblique ? "setAttr rigCamera.rotate -45 0 0" : "setAttr rigCamera.rotate -90 0 0"));
        ASSERT_TRUE(mel("hostView -camera rigCamera"));
        tovrik::Tool::m_radius2d = 80;
    }

    Eigen::Matrix4f world() const
    {
        Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
        m.diagonal() << float(m_scale.x), float(m_scale.y), float(m_scale.z), 1.0f;
        return m;
    }

    tovrik::Mesh& level() const { return *multiMesh()->getCurrentLevel(); }

    RigScale m_scale;
};

// --- every brush on a scaled, a mirrored and a non-uniformly scaled rig ---

// A gentle wave in world units, so that the pick's normal and the brushes' vertex normals vary.
float wave(const Eigen::Vector3f& p) { return 0.15f * std::sin(1.3f * p.x() + 0.4f) * std::cos(0.9f * p.z()); }

struct BrushCase
{
    const char* name;
    const char* brush;
    int modifiers;
    enum Start { kWave, kRaised, kFlat } start;
};

const BrushCase kBrushCases[] = {
    {"clay", "clay", kNone, BrushCase::kWave},       {"clay ctrl", "clay", kCtrl, BrushCase::kWave},
    {"crease", "crease", kNone, BrushCase::kWave},   {"crease ctrl", "crease", kCtrl, BrushCase::kWave},
    {"inflate", "inflate", kNone, BrushCase::kWave}, {"inflate ctrl", "inflate", kCtrl, BrushCase::kWave},
    {"move", "move", kNone, BrushCase::kWave},       {"move ctrl", "move", kCtrl, BrushCase::kWave},
    {"smooth", "clay", kShift, BrushCase::kWave},    {"erase", "erase", kNone, BrushCase::kRaised},
    {"clone", "clone", kNone, BrushCase::kWave},     {"wrinkle", "wrinkle", kNone, BrushCase::kWave},
    {"vector", "vector", kNone, BrushCase::kFlat},   {"mask", "mask", kNone, BrushCase::kWave},
};

// One rig of a comparison: its transform and world size, the view, and the stroke.
struct RigRun
{
    RigScale scale;
    double size = 4.0;
    // The start surface (the wave and the erase case's raised layer) is laid in the world of a rig
    // under this scale, each vertex's height divided by its Y factor in object space.
    RigScale startScale;
    bool oblique = true;  // 45 degrees from above; else straight down
    double cameraWidth = 6.0;
    short radius2d = 80;
    bool mirrored = false;  // the stroke mirrored on screen
    double fromX = -0.5, fromZ = 0.4;  // world point of the press
    MVector step;                      // pixels per drag event, six of them
};

// What every brush case leaves on one rig: the layer's object-space points, the largest change
// and the mask.
struct RigResults
{
    std::map<std::string, Points> points;
    std::map<std::string, float> changed;
    std::vector<float> mask;
};

class EveryBrushTest : public TransformedRigTest
{
protected:
    // Each case from its start on the rig, with the reference and the vector map loaded in the
    // rig's object space. The mask goes last: it freezes what it paints.
    RigResults sculptEveryBrush(const RigRun& run)
    {
        RigResults results;
        build(run.scale, run.size, run.oblique, run.cameraWidth);
        if (HasFatalFailure()) return results;
        tovrik::Tool::m_radius2d = run.radius2d;

        const Eigen::Vector3f toWorld(float(std::fabs(run.startScale.x)), float(std::fabs(run.startScale.y)),
                                      float(std::fabs(run.startScale.z)));
        const float sy = toWorld.y();
        Points wavy = m_base, raised = m_base;
        for (size_t v = 0; v < m_base.size() / 3; ++v)
        {
            wavy[3 * v + 1] += wave(toWorld.cwiseProduct(vertex(m_base, v))) / sy;
            raised[3 * v + 1] += 0.5f / sy;
        }
        // The reference: the wave with one bump near the stroke.
        const int bumped = 8 * 17 + 7;
        EXPECT_TRUE(mel("polyPlane -w 4 -h 4 -sx 16 -sy 16 -n ref"));
        cstest::setMeshPoints("refShape", cstest::moved(wavy, bumped, 1, 0.3f / sy));
        EXPECT_TRUE(mel("setAttr ref.translate 20 0 0"));
        EXPECT_TRUE(mel("tvSetReferenceMesh -me refShape"));
        // The vector map: a round bump, made exactly symmetric across u = 0.5 (x flips sign
        // there), as the round patch nearly is, so that a mirrored stroke stamps the mirror image.
        EXPECT_TRUE(mel("polyPlane -w 2 -h 2 -sx 16 -sy 16 -n patch"));
        Points patch = cstest::meshPoints("patchShape");
        for (size_t i = 0; i < patch.size(); i += 3)
            patch[i + 1] = 0.3f * std::max(0.0f, 1.0f - float(patch[i] * patch[i] + patch[i + 2] * patch[i + 2]));
        cstest::setMeshPoints("patchShape", patch);
        EXPECT_TRUE(mel("setAttr patch.translate -20 0 0"));
        EXPECT_TRUE(mel("tvExtractVectorDisplacement -m patchShape"));
        std::vector<float>& map = tovrik::VectorBrush::m_vectorMap;
        const int res = tovrik::VectorBrush::m_mapResolution;
        EXPECT_EQ(res, 1024);
        for (int y = 0; y < res && map.size() == size_t(3 * res * res); ++y)
            for (int x = 0; x < res / 2; ++x)
            {
                float* a = &map[3 * (y * res + x)];
                float* b = &map[3 * (y * res + res - 1 - x)];
                const float ax = 0.5f * (a[0] - b[0]), ay = 0.5f * (a[1] + b[1]), az = 0.5f * (a[2] + b[2]);
                a[0] = ax, b[0] = -ax, a[1] = b[1] = ay, a[2] = b[2] = az;
            }

        EXPECT_TRUE(activate());
        // Drag events of whole pixels whose stamps land on whole pixels, so that a stroke mirrored
        // on screen stamps the mirror of the other's.
        MPoint from = pixelOf(run.fromX, 0, run.fromZ);
        MVector step = run.step;
        if (run.mirrored)
        {
            from.x = M3dView::active3dView().portWidth() - 1 - from.x;
            step.x = -step.x;
        }
        const MPoint to = from + 6 * step;
        for (const BrushCase& c : kBrushCases)
        {
            SCOPED_TRACE(c.name);
            setOffsets(c.start == BrushCase::kRaised ? raised : c.start == BrushCase::kFlat ? m_base : wavy);
            evaluate();
            hosttest::clearRecords();
            EXPECT_TRUE(edit(std::string("-b ") + c.brush));
            const Points start = offsets();
            EXPECT_TRUE(stroke(from, to, 6, c.modifiers));
            EXPECT_TRUE(hosttest::warnings().empty()) << hosttest::warnings().front();
            EXPECT_TRUE(hosttest::errors().empty()) << hosttest::errors().front();
            results.points[c.name] = offsets();
            results.changed[c.name] = maxAbsDifference(results.points[c.name], start);
        }
        const std::vector<float>& colors = level().m_vertexColors;
        for (size_t v = 2; v < colors.size(); v += 4) results.mask.push_back(colors[v]);
        return results;
    }

    static Points scaled(Points p, const RigScale& by)
    {
        for (size_t i = 0; i < p.size(); i += 3)
        {
            p[i] *= float(by.x);
            p[i + 1] *= float(by.y);
            p[i + 2] *= float(by.z);
        }
        return p;
    }

    // Float picks through a transform and back agree to a few units in the last place.
    static void expectSame(const Points& a, const Points& b, const char* name)
    {
        EXPECT_LT(maxAbsDifference(a, b), 2e-4f) << name;
    }
    static void expectSameMask(const std::vector<float>& a, const std::vector<float>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t v = 0; v < a.size(); ++v) EXPECT_NEAR(a[v], b[v], 1e-4f) << "mask of vertex " << v;
    }
};

// The same world-size grid and the same screen stroke give every brush the same world result
// under a uniform scale; under a mirror, with the stroke mirrored on screen, the mirror image
// (which the magnitudes of the factors turn back into the unmirrored world result). Crease and
// Ctrl+move read the pick's normal, the others the points and their normals.
TEST_F(EveryBrushTest, UniformScaleGivesTheUnscaledWorldResult)
{
    RigRun unscaledRun;
    unscaledRun.step = MVector(24, -12);  // two stamps of 12 pixels per event
    const RigResults unscaled = sculptEveryBrush(unscaledRun);
    ASSERT_FALSE(HasFailure());
    for (const BrushCase& c : kBrushCases)
        if (std::string(c.name) != "mask") EXPECT_GT(unscaled.changed.at(c.name), 0.005f) << c.name;
    EXPECT_GT(*std::max_element(unscaled.mask.begin(), unscaled.mask.end()), 0.1f);

    const RigScale scales[] = {{2.5, 2.5, 2.5}, {0.5, 0.5, 0.5}, {-1, 1, 1}, {-2.5, 2.5, 2.5}};
    for (const RigScale& scale : scales)
    {
        SCOPED_TRACE("scale " + scale.mel());
        RigRun run = unscaledRun;
        run.scale = run.startScale = scale;
        run.mirrored = scale.x < 0.0;
        const RigScale magnitude{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
        const RigResults result = sculptEveryBrush(run);
        ASSERT_FALSE(HasFatalFailure());
        for (const BrushCase& c : kBrushCases)
            if (std::string(c.name) != "mask")
                expectSame(scaled(result.points.at(c.name), magnitude), unscaled.points.at(c.name), c.name);
        expectSameMask(result.mask, unscaled.mask);
    }
}

// Under a non-uniform scale diag(a, b, a) the brushes work in object space, with the world radius
// over the mean scale and the unit object-space normal: seen straight down, through an
// orthographic camera, each leaves the object-space result of an unscaled rig that is that object
// space (its grid as wide, its camera 1/a as wide, its screen radius a / mean times as large, one
// stamp per event in both). The vector brush's stamp frame is the world's (a square of the drag's
// length on the world surface, as high as that length): on the flat grid it leaves the world
// result of the rig without the scale. Ctrl+move has no screen direction to follow straight down.
TEST_F(EveryBrushTest, NonUniformScaleSculptsAsItsObjectSpaceWould)
{
    RigRun worldRun;
    worldRun.oblique = false;
    worldRun.step = MVector(16, -8);  // one stamp per event at either screen radius below
    const RigResults world = sculptEveryBrush(worldRun);
    ASSERT_FALSE(HasFailure());

    struct Case
    {
        RigScale scale;
        short equivalentRadius;  // 80 a / mean
    };
    const Case cases[] = {{{1.25, 0.5, 1.25}, 100}, {{0.75, 1.5, 0.75}, 60}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("scale " + c.scale.mel());
        RigRun run = worldRun;
        run.scale = run.startScale = c.scale;
        const RigResults result = sculptEveryBrush(run);
        ASSERT_FALSE(HasFatalFailure());

        RigRun objectRun = run;
        objectRun.scale = RigScale{};
        objectRun.size = worldRun.size / c.scale.x;
        objectRun.cameraWidth = worldRun.cameraWidth / c.scale.x;
        objectRun.radius2d = c.equivalentRadius;
        objectRun.fromX /= c.scale.x;
        objectRun.fromZ /= c.scale.z;
        const RigResults object = sculptEveryBrush(objectRun);
        ASSERT_FALSE(HasFatalFailure());

        for (const BrushCase& b : kBrushCases)
        {
            const std::string name = b.name;
            if (name == "mask" || name == "move ctrl") continue;
            if (name == "vector")
                expectSame(scaled(result.points.at(b.name), c.scale), world.points.at(b.name), b.name);
            else
            {
                EXPECT_GT(object.changed.at(b.name), 0.002f) << b.name;
                expectSame(result.points.at(b.name), object.points.at(b.name), b.name);
            }
        }
        expectSameMask(result.mask, object.mask);
    }
}

// --- a non-uniform scale: the brushes work in object space with the unit surface normal ---

// One stamp of clay, crease and inflate on the grid (flat, or tilted to the object-space plane
// y = k x) under a non-uniform transform, worked out in object space from the brush formulas with
// the object-space radius (world radius over the mean scale) and the unit object-space normal of
// the surface. The world normal goes through the inverse transpose and comes back that unit
// normal; Ctrl+move's press record carries it too.
TEST_F(TransformedRigTest, NonUniformScaleSculptsAlongTheUnitObjectSpaceNormal)
{
    struct Case
    {
        RigScale scale;
        float tilt;
    };
    const Case cases[] = {
        {{1, 3, 1}, 0.0f}, {{1, 0.4, 1}, 0.0f}, {{2, 1, 1}, 0.5f}, {{-2, 1, 1}, 0.5f}, {{1, 2.5, 0.5}, -0.4f},
    };
    struct Stamp
    {
        const char* brush;
        int modifiers;
    };
    const Stamp stamps[] = {{"clay", kNone}, {"clay", kCtrl}, {"crease", kNone}, {"crease", kCtrl}, {"inflate", kNone}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("scale " + c.scale.mel() + " tilt " + std::to_string(c.tilt));
        m_scale = c.scale;
        build(c.scale);
        ASSERT_FALSE(HasFatalFailure());
        tovrik::Tool::m_radius2d = 100;  // 15-pixel spacing: a 20-pixel drag is one stamp
        Points tilted = m_base;
        for (size_t v = 0; v < tilted.size() / 3; ++v) tilted[3 * v + 1] = c.tilt * tilted[3 * v];
        const Eigen::Vector3f n = Eigen::Vector3f(-c.tilt, 1, 0).normalized();
        const float meanScale = float(std::fabs(c.scale.x) + std::fabs(c.scale.y) + std::fabs(c.scale.z)) / 3.0f;
        ASSERT_TRUE(activate());
        const MPoint at = pixelOf(0.2, 0, 0.1);
        const short x = short(at.x), y = short(at.y);

        // The stamp's object-space centre: the pointer ray taken into object space, on the plane.
        Eigen::Vector3f origin, direction;
        tovrik::EigenUtils::viewToWorld(x, y, origin, direction);
        const Eigen::Matrix4f toLocal = world().inverse();
        const Eigen::Vector3f o = tovrik::EigenUtils::transformPoint(toLocal, origin);
        const Eigen::Vector3f d = tovrik::EigenUtils::transformVector(toLocal, direction);
        const Eigen::Vector3f center = o - (o.dot(n) / d.dot(n)) * d;

        for (const Stamp& stamp : stamps)
        {
            const bool ctrl = stamp.modifiers == kCtrl;
            SCOPED_TRACE(std::string(stamp.brush) + (ctrl ? " ctrl" : ""));
            setOffsets(tilted);
            evaluate();
            ASSERT_TRUE(edit(std::string("-b ") + stamp.brush));
            ASSERT_TRUE(press(short(x - 20), y, kLeft, stamp.modifiers));
            ASSERT_TRUE(drag(x, y, kLeft, stamp.modifiers));
            ASSERT_TRUE(release(x, y, kLeft, stamp.modifiers));
            const float r = tovrik::Tool::m_radius3d / meanScale;
            ASSERT_GT(r, 0.3f);
            const float sign = ctrl ? -1.0f : 1.0f;
            const Points after = offsets();
            int moved = 0;
            for (size_t v = 0; v < after.size() / 3; ++v)
            {
                const Eigen::Vector3f p = vertex(tilted, v);
                const float F = tovrik::Brush::calculateFalloff((p - center).norm() / r);
                Eigen::Vector3f expected = 0.1f * r * sign * F * n;
                if (std::string(stamp.brush) == "crease")
                    expected = 0.07f * F * (center - p) + 0.07f * r * sign * std::pow(F, 5.0f) * n;
                EXPECT_LT((vertex(after, v) - p - expected).norm(), 1e-4f * r)
                    << "vertex " << v << ": " << (vertex(after, v) - p).transpose() << " for " << expected.transpose();
                moved += F > 0.0f;
            }
            EXPECT_GE(moved, 5);
        }

        setOffsets(tilted);
        evaluate();
        ASSERT_TRUE(edit("-b move"));
        ASSERT_TRUE(press(x, y, kLeft, kCtrl));
        ASSERT_EQ(sculptTool().m_brushes.size(), 1u);
        const auto* move = dynamic_cast<tovrik::MoveBrush*>(sculptTool().m_brushes[0].brush.get());
        ASSERT_NE(move, nullptr);
        EXPECT_TRUE(move->m_startData.normal.isApprox(n, 1e-5f)) << move->m_startData.normal.transpose();
        ASSERT_TRUE(release(x, y, kLeft, kCtrl));
    }
}

// --- a singular transform ---

// A press on a mesh scaled to zero (all of it or along X only) is a miss with a warning: no brush,
// no change, nothing journalled, and the drags and the release that follow do nothing.
TEST_F(TransformedRigTest, PressOnASingularTransformIsAMissWithAWarning)
{
    for (const RigScale& scale : {RigScale{0, 0, 0}, RigScale{0, 1, 1}})
    {
        SCOPED_TRACE("scale " + scale.mel());
        build(scale);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(activate());
        for (const char* brush : {"clay", "move", "vector"})
        {
            SCOPED_TRACE(brush);
            ASSERT_TRUE(edit(std::string("-b ") + brush));
            hosttest::clearRecords();
            const MPoint c = pixelOf(0, 0, 0);
            EXPECT_TRUE(stroke(c, c + MVector(60, -30), 3, kCtrl));
            EXPECT_TRUE(sculptTool().m_brushes.empty());
            EXPECT_EQ(hosttest::warnings(),
                      std::vector<std::string>{
                          "SculptTool: The transform of plane is singular (scaled to zero); its mesh is not sculpted."});
            EXPECT_TRUE(hosttest::errors().empty());
            EXPECT_TRUE(hosttest::journal("toolCommand tovrikCtxToolCmd").empty());
            EXPECT_EQ(offsets(), m_base);
        }
    }
}

// Beside a mesh scaled to zero, the deformer's other mesh sculpts as before: the singular one
// gets no brush (its records would not be finite), keeps its layer and is named once per press.
TEST_F(TransformedRigTest, ASingularMeshBesideAnotherGetsNoBrush)
{
    build(RigScale{});
    ASSERT_FALSE(HasFatalFailure());
    // The rig again, with a second, singular plane under the same deformer.
    ASSERT_TRUE(mel("delete " + m_deformerName));
    ASSERT_TRUE(mel("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n flat"));
    ASSERT_TRUE(mel("setAttr flat.scale 0 1 1"));
    MStringArray result;
    ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane flat", result));
    m_deformerName = result[0].asChar();
    m_deformer = cstest::nodeNamed(result[0]);
    ASSERT_TRUE(mel("tvAddLayer -d " + m_deformerName));
    ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].selected 1"));
    m_context = melString("tovrikCtxCmd -d " + m_deformerName);
    const Points flatBase = offsets(1);
    ASSERT_FALSE(flatBase.empty());
    ASSERT_TRUE(activate());
    ASSERT_TRUE(edit("-b clay -s 1"));
    hosttest::clearRecords();

    const MPoint c = pixelOf(0.3, 0, 0.2);
    ASSERT_TRUE(press(short(c.x), short(c.y)));
    ASSERT_EQ(sculptTool().m_brushes.size(), 2u);  // the plane's two symmetry sides
    for (const auto& entry : sculptTool().m_brushes) EXPECT_EQ(entry.meshIndex, 0);
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(drag(short(c.x + 15 * i), short(c.y)));
    ASSERT_TRUE(release(short(c.x + 60), short(c.y)));
    EXPECT_EQ(hosttest::warnings(),
              std::vector<std::string>{
                  "SculptTool: The transform of flat is singular (scaled to zero); its mesh is not sculpted."});
    EXPECT_GT(maxAbsDifference(offsets(0), m_base), 0.01f);
    EXPECT_EQ(offsets(1), flatBase);
    for (float v : offsets(0)) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(hosttest::journal("toolCommand tovrikCtxToolCmd").size(), 1u);
}

} // namespace
