#pragma once
// A small sculpting rig for the context's tests: a polyPlane grid in the XZ plane deformed by a
// tvCorrectiveShape with one selected layer, the sculpt context made by tovrikCtxCmd and made
// current, the persp camera looking straight down at the grid. Mouse events go through the
// host's driver; each event's feedback drawing is recorded.
#include <gtest/gtest.h>

#include <maya/M3dView.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MStringArray.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../CorrectiveShape/CorrectiveShapeFixture.h"
#include "SculptScene.h"
#include "Context/Context.h"
#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Context/Tools/SculptTool/SculptTool.h"
#include "Context/Tools/Tool.h"
#include "Context/TvMeshInfo.h"
#include "HostTesting.h"
#include "MeshNode/MeshNode.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "ui/Contexts.h"
#include "ui/MouseDriver.h"
#include "ui/UiState.h"

namespace ctxtest {

using Points = std::vector<float>;

enum Button
{
    kLeft = MEvent::kLeftMouse,
    kMiddle = MEvent::kMiddleMouse,
    kRight = 1 << 9  // not a button Maya hands to a context's press
};
enum Modifiers
{
    kNone = 0,
    kShift = MEvent::shiftKey,
    kCtrl = MEvent::controlKey,
    kCtrlShift = MEvent::shiftKey | MEvent::controlKey
};

// The brush settings are process-wide: every test starts from the values at load and puts
// them back.
struct SettingsGuard
{
    SettingsGuard()
        : radius(tovrik::Tool::m_radius2d), intensity(tovrik::Tool::m_intensity),
          radius3d(tovrik::Tool::m_radius3d), symmetry(tovrik::Tool::m_symmetry)
    {
    }
    ~SettingsGuard()
    {
        tovrik::Tool::m_radius2d = radius;
        tovrik::Tool::m_intensity = intensity;
        tovrik::Tool::m_radius3d = radius3d;
        tovrik::Tool::m_symmetry = symmetry;
    }
    short radius;
    float intensity;
    float radius3d;
    bool symmetry;
};

// The process-wide brush data start and end empty.
inline void clearBrushData()
{
    tovrik::Brush::sReferencePointsArray.clear();
    tovrik::VectorBrush::m_vectorMap.clear();
    tovrik::VectorBrush::m_mapResolution = 0;
}

inline MStatus mel(const std::string& line)
{
    return MGlobal::executeCommand(line.c_str(), false, false);
}

inline std::string melString(const std::string& line)
{
    MString result;
    MGlobal::executeCommand(line.c_str(), result, false, false);
    return result.asChar();
}

// Scale factors of the rig plane's transform; a negative factor mirrors, a zero one flattens.
struct RigScale
{
    double x = 1.0, y = 1.0, z = 1.0;
    std::string mel() const { return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z); }
};

class SculptRig : public hosttest::HostTest
{
protected:
    // A grid of (segments + 1)^2 vertices, `size` units wide.
    void SetUp() override { buildRig(4, 4.0); }

    // Under a scaled transform the grid keeps its world size: the polyPlane is made size / |factor|
    // wide along X and Z (size where the factor is 0). A test may build the rig again.
    void buildRig(int segments, double size, const RigScale& scale = RigScale())
    {
        m_settings.reset();
        HostTest::SetUp();
        m_settings.reset(new SettingsGuard());
        tovrik::Tool::m_radius2d = 50;
        tovrik::Tool::m_intensity = 1.0f;
        tovrik::Tool::m_symmetry = false;
        ASSERT_TRUE(hosttest::loadPlugin());
        buildScene(segments, size, scale);
    }

    // The grid, its deformer with one selected layer, the camera and a context for the deformer.
    void buildScene(int segments, double size, const RigScale& scale = RigScale())
    {
        const auto localSize = [size](double factor) { return factor == 0.0 ? size : size / std::fabs(factor); };
        ASSERT_TRUE(mel("polyPlane -w " + std::to_string(localSize(scale.x)) + " -h " +
                        std::to_string(localSize(scale.z)) + " -sx " + std::to_string(segments) + " -sy " +
                        std::to_string(segments) + " -n plane"));
        ASSERT_TRUE(mel("setAttr plane.scale " + scale.mel()));
        MStringArray result;
        ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane", result));
        ASSERT_EQ(result.length(), 1u);
        m_deformerName = result[0].asChar();
        m_deformer = cstest::nodeNamed(result[0]);
        ASSERT_TRUE(mel("tvAddLayer -d " + m_deformerName));
        ASSERT_TRUE(mel("setAttr " + m_deformerName + ".layer[0].selected 1"));
        m_base = offsets();
        lookDown(10.0);
        m_context = melString("tovrikCtxCmd -d " + m_deformerName);
        ASSERT_FALSE(m_context.empty());
        hosttest::clearRecords();
    }

    void TearDown() override
    {
        m_settings.reset();
        HostTest::TearDown();
    }

    // Unloads and loads the plug-in the way Maya allows it, with none of its nodes in the scene:
    // the rig goes first and is built again after the load, with a new context (not current).
    void reloadPlugin(int segments, double size)
    {
        if (hostimpl::currentToolName() == m_context) ASSERT_TRUE(leave());
        ASSERT_TRUE(mel("delete plane " + m_deformerName));
        ASSERT_TRUE(mel("unloadPlugin tovrik"));
        ASSERT_TRUE(hosttest::loadPlugin());
        buildScene(segments, size);
    }

    // The persp camera straight above the origin, looking down -Y.
    void lookDown(double height)
    {
        ASSERT_TRUE(mel("setAttr persp.translate 0 " + std::to_string(height) + " 0"));
        ASSERT_TRUE(mel("setAttr persp.rotate -90 0 0"));
    }

    // Activates the context and draws a frame, which builds the sculpt shapes' levels.
    MStatus activate()
    {
        const MStatus status = hostimpl::setToolTo(m_context);
        evaluate();
        return status;
    }
    MStatus leave() { return hostimpl::setToolTo("selectSuperContext"); }
    MStatus edit(const std::string& flags) { return mel("tovrikCtxCmd -e " + flags + " " + m_context); }

    tovrik::Context* context() const
    {
        hostimpl::ContextRecord* rec = hostimpl::findContext(m_context);
        return rec ? dynamic_cast<tovrik::Context*>(rec->context.get()) : nullptr;
    }
    tovrik::SculptTool& sculptTool() const { return context()->getSculptTool(); }

    // Pixel of a world point in the active view.
    MPoint pixelOf(double x, double y, double z) const
    {
        short px = 0, py = 0;
        M3dView::active3dView().worldToView(MPoint(x, y, z), px, py);
        return MPoint(px, py);
    }

    // --- mouse ---
    static MStatus deliver(hostimpl::ui::MouseEvent kind, short x, short y, int button, int modifiers)
    {
        hostimpl::ui::MouseInput input;
        input.event = kind;
        input.x = x;
        input.y = y;
        input.button = button == kLeft     ? hostimpl::ui::MouseButton::Left
                       : button == kMiddle ? hostimpl::ui::MouseButton::Middle
                       : button == kRight  ? hostimpl::ui::MouseButton::Right
                                           : hostimpl::ui::MouseButton::None;
        input.shift = (modifiers & kShift) != 0;
        input.ctrl = (modifiers & kCtrl) != 0;
        return hostimpl::ui::deliverMouse(input);
    }
    MStatus press(short x, short y, int button = kLeft, int modifiers = kNone)
    {
        return deliver(hostimpl::ui::MouseEvent::Press, x, y, button, modifiers);
    }
    MStatus drag(short x, short y, int button = kLeft, int modifiers = kNone)
    {
        return deliver(hostimpl::ui::MouseEvent::Drag, x, y, button, modifiers);
    }
    MStatus release(short x, short y, int button = kLeft, int modifiers = kNone)
    {
        return deliver(hostimpl::ui::MouseEvent::Release, x, y, button, modifiers);
    }
    MStatus move(short x, short y) { return deliver(hostimpl::ui::MouseEvent::Move, x, y, 0, kNone); }
    // What the context drew after the last event.
    static const hostimpl::UiFrame* lastFeedback()
    {
        const auto& records = hostimpl::uiRecords();
        return records.empty() ? nullptr : &records.back().feedback;
    }

    // A left stroke from (x0, y0) to (x1, y1) in `steps` drag events.
    MStatus stroke(MPoint from, MPoint to, int steps = 8, int modifiers = kNone)
    {
        MStatus status = press(short(from.x), short(from.y), kLeft, modifiers);
        if (!status) return status;
        for (int i = 1; i <= steps; ++i)
        {
            const double t = double(i) / steps;
            status = drag(short(from.x + t * (to.x - from.x)), short(from.y + t * (to.y - from.y)), kLeft, modifiers);
            if (!status) return status;
        }
        return release(short(to.x), short(to.y), kLeft, modifiers);
    }

    // --- layer ---
    MPlug perGeoChild(MObject& attribute, unsigned geometry = 0) const
    {
        return sculpttest::perGeoChild(m_deformer, 0, geometry, attribute);
    }
    Points offsets(unsigned geometry = 0) const
    {
        return sculpttest::floats(perGeoChild(tovrik::CorrectiveShape::aOffsetPoints, geometry));
    }
    Points basePoints(unsigned geometry = 0) const
    {
        return sculpttest::floats(perGeoChild(tovrik::CorrectiveShape::aBasePoints, geometry));
    }
    std::vector<tovrik::TweakValue> tweaks(unsigned geometry = 0) const
    {
        std::vector<tovrik::TweakValue> t;
        tovrik::getTweaksFromPlug(perGeoChild(tovrik::CorrectiveShape::aTweakLocation, geometry), t);
        return t;
    }
    void setOffsets(const Points& values, unsigned geometry = 0)
    {
        cstest::setFloats(perGeoChild(tovrik::CorrectiveShape::aOffsetPoints, geometry), values);
    }

    // The sculpt shape standing in for the plane while the context is active.
    tovrik::MeshNode* sculptNode() const
    {
        tovrik::Context* ctx = context();
        if (!ctx || ctx->getMeshSwitching().m_tvMeshes.length() == 0) return nullptr;
        MFnDependencyNode fn(ctx->getMeshSwitching().m_tvMeshes[0]);
        return dynamic_cast<tovrik::MeshNode*>(fn.userNode());
    }
    std::shared_ptr<tovrik::MultiMesh> multiMesh() const
    {
        tovrik::MeshNode* node = sculptNode();
        return node ? node->m_multiMesh : nullptr;
    }
    // Evaluates the scene as a frame would (the sculpt shape pulls its input).
    void evaluate() { mel("refresh"); }
    // The sculpt strokes journalled so far.
    size_t journalled() const { return hosttest::journal("toolCommand tovrikCtxToolCmd").size(); }

    std::unique_ptr<SettingsGuard> m_settings;
    std::string m_deformerName;
    MObject m_deformer;
    std::string m_context;
    Points m_base;
};

inline float maxAbsDifference(const Points& a, const Points& b)
{
    if (a.size() != b.size()) return 1e30f;
    float m = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

} // namespace ctxtest
