#include "Context/Tools/SculptTool/SculptTool.h"

#include <maya/MColor.h>
#include <maya/MEvent.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MPxToolCommand.h>
#include <maya/MUIDrawManager.h>

#include <cmath>

#include "Context/Context.h"
#include "Context/ContextToolCmd.h"
#include "Context/MeshSwitching.h"
#include "Context/ViewRefresh.h"
#include "Context/Tools/SculptTool/Brushes/ClayBrush.h"
#include "Context/Tools/SculptTool/Brushes/CloneBrush.h"
#include "Context/Tools/SculptTool/Brushes/CreaseBrush.h"
#include "Context/Tools/SculptTool/Brushes/EraseBrush.h"
#include "Context/Tools/SculptTool/Brushes/InflateBrush.h"
#include "Context/Tools/SculptTool/Brushes/MaskBrush.h"
#include "Context/Tools/SculptTool/Brushes/MoveBrush.h"
#include "Context/Tools/SculptTool/Brushes/SmoothBrush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Context/Tools/SculptTool/Brushes/WrinkleBrush.h"
#include "Mesh/Mesh.h"
#include "Mesh/MultiMesh/MultiMesh.h"
#include "Utils/EigenUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

namespace {

// Gap between stamps as a share of the brush's pixel radius: a radius of 20 at pixel ratio 1 gives
// 3 pixels.
const float kStampSpacing = 0.15f;

// The sculpt tool whose stroke is held, if any: an undo or redo of a stroke ends it first.
SculptTool* sHeldStroke = nullptr;

template <typename V>
V unitOrSelf(const V& v)
{
    const float n2 = v.squaredNorm();
    // A zero vector comes back unchanged, so a still pointer or a missing normal gives zeros
    // instead of NaN.
    return n2 > 0.0f ? V(v / std::sqrt(n2)) : v;
}

// The record's normal in a brush's space. The pick gives the unit world normal (through the
// inverse transpose, as the stroke plane and the view direction need it); carried as a vector
// through toLocal, as transformSculptData carries it, that comes back 1/scale long under a scaled
// transform. Through the inverse transpose of toLocal it is the unit surface normal of the brush's
// space under any invertible transform, mirrored or not, on either symmetry side.
Eigen::Vector3f brushNormal(const Eigen::Matrix4f& toLocal, const Eigen::Vector3f& worldNormal)
{
    const Eigen::Matrix3f fromLocal = toLocal.topLeftCorner<3, 3>().inverse();
    return unitOrSelf(Eigen::Vector3f(fromLocal.transpose() * worldNormal));
}

// The name of the transform above a record's shape, for messages.
MString transformName(const TvMeshInfo& info)
{
    const MFnDagNode shapeFn(info.m_node);
    return shapeFn.parentCount() > 0 ? MFnDependencyNode(shapeFn.parent(0)).name() : shapeFn.name();
}

template <typename B>
std::shared_ptr<Brush> make()
{
    return std::make_shared<B>();
}

// The brushes by the names the context command gives; what each does in a stroke it states itself.
const struct
{
    const char* name;
    std::shared_ptr<Brush> (*make)();
} kBrushes[] = {
    {"move", make<MoveBrush>},   {"inflate", make<InflateBrush>}, {"crease", make<CreaseBrush>},
    {"clay", make<ClayBrush>},   {"wrinkle", make<WrinkleBrush>}, {"clone", make<CloneBrush>},
    {"mask", make<MaskBrush>},   {"vector", make<VectorBrush>},   {"erase", make<EraseBrush>},
};

// A new brush of the class the name selects; empty for any other name.
std::shared_ptr<Brush> makeBrush(const MString& name)
{
    for (const auto& entry : kBrushes)
        if (name == entry.name) return entry.make();
    return nullptr;
}

// The current level of a record's sculpt mesh; a record without one fails the event.
MStatus currentLevel(TvMeshInfo& info, std::shared_ptr<Mesh>& level)
{
    const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
    if (!multiMesh)
    {
        MGlobal::displayError("SculptTool: No MultiMesh found.");
        return MS::kFailure;
    }
    level = multiMesh->getCurrentLevel();
    return level ? MS::kSuccess : MS::kFailure;
}

} // namespace

SculptTool::SculptTool(Context* context) : m_context(context) {}

SculptTool::~SculptTool()
{
    if (sHeldStroke == this) sHeldStroke = nullptr;
}

void SculptTool::setStrokeActive(bool active)
{
    m_strokeActive = active;
    if (active)
        sHeldStroke = this;
    else if (sHeldStroke == this)
        sHeldStroke = nullptr;
}

void SculptTool::cancelHeldStroke()
{
    if (sHeldStroke) sHeldStroke->cancelStroke();
}

std::shared_ptr<Brush> SculptTool::getBrush(bool shiftHeld)
{
    if (shiftHeld) return std::make_shared<SmoothBrush>();
    std::shared_ptr<Brush> brush = makeBrush(m_brushName);
    if (!brush) MGlobal::displayError(MString("SculptTool: Unknown brush name: ") + m_brushName);
    return brush;
}

MStatus SculptTool::doPress(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    setStrokeActive(false);
    m_brushes.clear();
    m_meshInfos.clear();

    short x = 0;
    short y = 0;
    event.getPosition(x, y);
    m_ctrlHeld = event.isModifierControl();
    m_shiftHeld = event.isModifierShift();
    // Shift makes every stroke a smooth one.
    const std::shared_ptr<Brush> named = makeBrush(m_brushName);
    m_pressedBrush = named;
    m_eraseMode = named && named->writesLayer() && !m_shiftHeld;
    m_lastScreenPos = Eigen::Vector2f(x, y);
    m_pixelRatio = Utils::pixelRatio();

    Eigen::Vector3f origin = Eigen::Vector3f::Zero();
    Eigen::Vector3f direction = Eigen::Vector3f::Zero();
    EigenUtils::viewToWorld(x, y, origin, direction);

    TV_CHECK_MSTATUS_AND_RETURN_IT(m_context->getMeshSwitching().getMeshInfos(m_meshInfos));

    // The pick and every sphere query of the stroke use an index of the points at the press.
    for (TvMeshInfo& info : m_meshInfos)
    {
        std::shared_ptr<Mesh> level;
        if (!currentLevel(info, level)) return MS::kFailure;
        level->rebuildAccel();
        // A transform scaled to zero has no inverse: the pick passes its shape by and it gets no
        // brush, so nothing of the stroke reaches it.
        if (!info.getTransform().inverse().allFinite())
            MGlobal::displayWarning(MString("SculptTool: The transform of ") + transformName(info) +
                                    " is singular (scaled to zero); its mesh is not sculpted.");
    }

    if (MeshSwitching::hitMeshes(m_meshInfos, origin, direction, m_hitPoint, m_hitNormal) < 0)
    {
        m_meshInfos.clear();
        return MS::kSuccess;
    }

    m_planePoint = m_hitPoint;
    m_planeNormal = unitOrSelf(m_hitNormal);

    if (!EigenUtils::worldToViewNormal(m_hitPoint, m_hitNormal, m_viewNormal))
    {
        MGlobal::displayError("SculptTool: Failed to convert world hit normal to view normal.");
        return MS::kFailure;
    }

    Utils::setCameraInterest(m_hitPoint);
    Tool::m_radius3d = EigenUtils::screenRadiusToWorld(x, y, Tool::m_radius2d, m_hitPoint);

    for (std::size_t k = 0; k < m_meshInfos.size(); ++k)
    {
        TvMeshInfo& info = m_meshInfos[k];
        const std::shared_ptr<Mesh> level = info.getMultiMesh()->getCurrentLevel();
        const float scale = info.getScale();
        const Eigen::Matrix4f world = info.getTransform();

        SculptData press;
        press.center = m_hitPoint;
        press.normal = m_hitNormal;
        press.rayOrigin = origin;
        press.rayDirection = unitOrSelf(direction);
        press.radius = Tool::m_radius3d / scale;
        press.radius2d = Tool::m_radius2d;
        press.intensity = Tool::m_intensity;
        press.normalDragFactor = 0.0f;
        press.invert = m_ctrlHeld;
        press.brushFrame = Eigen::Matrix4f::Identity();
        press.meshIndex = static_cast<std::int32_t>(k);

        // The mirror side flips the mesh's local X axis.
        std::vector<Eigen::Matrix4f> sides(1, Eigen::Matrix4f::Identity());
        if (Tool::m_symmetry) sides.push_back(Eigen::Vector4f(-1.0f, 1.0f, 1.0f, 1.0f).asDiagonal());

        const Eigen::Matrix4f worldInverse = world.inverse();
        // A singular transform (warned about above) gets no brush.
        if (!worldInverse.allFinite()) sides.clear();
        for (const Eigen::Matrix4f& side : sides)
        {
            BrushInfo entry;
            entry.toLocal = side * worldInverse;
            entry.brush = getBrush(m_shiftHeld);
            if (!entry.brush) continue;
            SculptData local = transformSculptData(press, entry.toLocal);
            local.normal = brushNormal(entry.toLocal, press.normal);
            entry.brush->initStroke(level.get(), local);
            entry.scale = scale;
            entry.meshIndex = static_cast<std::int32_t>(k);
            m_brushes.push_back(entry);
        }

        // What the release measures the stroke against.
        info.cachePoints(m_eraseMode ? TvMeshInfo::kOffsetPoints : TvMeshInfo::kMeshPoints);
        // The mask brush paints the level itself: its undo record needs the mask of the press.
        if (named && named->paintsMask() && !m_shiftHeld) info.cacheMask();
    }
    setStrokeActive(true);
    return MS::kSuccess;
}

void SculptTool::cancelStroke()
{
    // An erase stroke has written into the layer at every drag event; without its release
    // nothing could undo that, so the layer goes back to what the press saw.
    if (m_strokeActive && m_eraseMode)
        for (TvMeshInfo& info : m_meshInfos) info.restoreOffsetPoints();
    setStrokeActive(false);
    // The brushes and records point into the sculpt shapes, which the caller is about to delete.
    m_pressedBrush.reset();
    m_brushes.clear();
    m_meshInfos.clear();
    m_brushFrames.clear();
}

// Spreads the stamps evenly, leaving out the start and ending on the pointer. A distance of 10
// with spacing 3 gives three stamps, at 3.33, 6.67 and 10. The real gap is at least the spacing
// and less than twice it.
std::vector<SculptTool::pixel> SculptTool::stampPositions(const Eigen::Vector2f& from, const Eigen::Vector2f& delta,
                                                          float spacing)
{
    std::vector<pixel> stamps;
    const float distance = delta.norm();
    // A zero radius gives a zero spacing: no stamps rather than an endless division.
    if (!(spacing > 0.0f) || spacing >= distance) return stamps;
    // Counted in whole stamps, so rounding along the way neither drops nor adds the last one.
    const auto count = static_cast<std::size_t>(std::floor(distance / spacing));
    stamps.reserve(count);
    for (std::size_t i = 1; i <= count; ++i)
    {
        const Eigen::Vector2f q = from + delta * (static_cast<float>(i) / static_cast<float>(count));
        stamps.push_back(pixel{q.x(), q.y()});
    }
    return stamps;
}

MStatus SculptTool::doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext&)
{
    if (!m_strokeActive || m_brushes.empty()) return MS::kSuccess;

    short x = 0;
    short y = 0;
    event.getPosition(x, y);
    const Eigen::Vector2f p(x, y);
    const Eigen::Vector2f d = p - m_lastScreenPos;
    const float factor = unitOrSelf(d).dot(m_viewNormal);

    // Stamping and drawing follow the brush named at the press, also when Shift made the stroke a
    // smooth one.
    const std::shared_ptr<Brush>& named = m_pressedBrush;
    std::vector<pixel> stamps;
    if (named && named->followsPointer())
    {
        stamps.push_back(pixel{p.x(), p.y()});
    }
    else
    {
        stamps = stampPositions(m_lastScreenPos, d, static_cast<float>(Tool::m_radius2d) * kStampSpacing * m_pixelRatio);
        if (stamps.empty()) return MS::kSuccess;
        // Normals are recomputed for what this event's stamps touch.
        for (TvMeshInfo& info : m_meshInfos)
        {
            const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh();
            if (!multiMesh) continue;
            if (const std::shared_ptr<Mesh> level = multiMesh->getCurrentLevel()) level->m_changedVertices.clear();
        }
    }

    m_lastScreenPos = p;
    for (const pixel& stamp : stamps)
        if (!makeStroke(stamp.x, stamp.y, factor)) break;

    for (TvMeshInfo& info : m_meshInfos)
    {
        std::shared_ptr<Mesh> level;
        if (!currentLevel(info, level)) return MS::kFailure;

        for (BrushInfo& entry : m_brushes)
            if (entry.brush->m_mesh == level.get()) entry.brush->endDragEvent(info);
        level->computeNormals(level->m_changedVertices);
        info.setDirt(true, true, false);
        if (named && named->paintsMask()) info.setColorDirt();
    }

    refreshActiveView();
    if (named && named->drawsStampFrame()) drawBrushMatrices(drawManager);
    return MS::kSuccess;
}

bool SculptTool::makeStroke(float x, float y, float dragFactor)
{
    Eigen::Vector3f origin = Eigen::Vector3f::Zero();
    Eigen::Vector3f direction = Eigen::Vector3f::Zero();
    EigenUtils::viewToWorld(static_cast<short>(x), static_cast<short>(y), origin, direction);
    const Eigen::Vector3f dir = unitOrSelf(direction);

    const float denom = dir.dot(m_planeNormal);
    const float t = std::fabs(denom) < 1e-6f ? 0.0f : (m_planePoint - origin).dot(m_planeNormal) / denom;
    if (std::fabs(denom) < 1e-6f || t < 0.0f)
    {
        MGlobal::displayInfo("no intersection with plane");
        return false;
    }
    const Eigen::Vector3f onPlane = origin + t * dir;
    const Eigen::Vector3f v = onPlane - m_planePoint;
    const float length = v.norm();
    if (length < 1e-6f) return false;

    // Anchored at the press point, Y from the pointer back to it, axes as long as that distance.
    const Eigen::Vector3f w = -v / length;
    const Eigen::Vector3f n = unitOrSelf(m_planeNormal);
    const Eigen::Vector3f a = unitOrSelf(Eigen::Vector3f(w.cross(n)));
    Eigen::Matrix4f frame = Eigen::Matrix4f::Zero();
    frame.block<3, 1>(0, 0) = a * length;
    frame.block<3, 1>(0, 1) = w * length;
    frame.block<3, 1>(0, 2) = n * length;
    frame.block<3, 1>(0, 3) = m_planePoint;
    frame(3, 3) = 1.0f;
    m_brushFrames.assign(1, frame);

    Eigen::Vector3f surfacePoint = Eigen::Vector3f::Zero();
    Eigen::Vector3f surfaceNormal = Eigen::Vector3f::Zero();
    const bool onSurface = MeshSwitching::hitMeshes(m_meshInfos, origin, direction, surfacePoint, surfaceNormal) >= 0;

    SculptData stamp;
    stamp.center = surfacePoint;
    stamp.normal = surfaceNormal;
    stamp.rayOrigin = origin;
    stamp.rayDirection = dir;
    stamp.radius = Tool::m_radius3d;
    stamp.radius2d = Tool::m_radius2d;
    stamp.intensity = Tool::m_intensity;
    stamp.normalDragFactor = dragFactor;
    stamp.invert = m_ctrlHeld;
    stamp.brushFrame = frame;
    stamp.meshIndex = 0;

    // Off the surface there is no stamp point: only the brushes that work from the ray and
    // the frame take such a stamp; the others would apply their previous stamp again.
    std::vector<bool> takesStamp(m_brushes.size(), true);
    for (std::size_t i = 0; i < m_brushes.size(); ++i)
    {
        BrushInfo& entry = m_brushes[i];
        if (!onSurface && !entry.brush->followsPointer())
        {
            takesStamp[i] = false;
            continue;
        }
        SculptData local = transformSculptData(stamp, entry.toLocal);
        local.normal = brushNormal(entry.toLocal, stamp.normal);
        local.meshIndex = entry.meshIndex;
        local.radius = Tool::m_radius3d / entry.scale;
        entry.brush->stroke(local);
    }
    // Every brush computes from the points before this stamp; only then are the deltas added.
    for (std::size_t i = 0; i < m_brushes.size(); ++i)
        if (takesStamp[i]) m_brushes[i].brush->applyStrokeDeltas();
    return true;
}

MStatus SculptTool::doRelease(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    if (!m_strokeActive || m_brushes.empty()) return MS::kSuccess;
    // Whatever happens below, the stroke ends with this release.
    setStrokeActive(false);

    std::vector<ContextToolCmd::CommandData> records;
    for (TvMeshInfo& info : m_meshInfos)
    {
        ContextToolCmd::CommandData record;
        TV_CHECK_MSTATUS_AND_RETURN_IT(info.getSculptDeltas(record.deltas));
        record.offsetPlug = info.m_offsetPlug;
        if (m_eraseMode)
        {
            // The erase brush scaled the layer's tweaks as well: undo puts them back.
            record.tweakPlug = info.m_tweakPlug;
            TV_CHECK_MSTATUS_AND_RETURN_IT(info.getTweakChange(record.tweaksBefore, record.tweaksAfter));
        }
        info.getMaskChange(record.mask);
        if (const std::shared_ptr<MultiMesh> multiMesh = info.getMultiMesh()) multiMesh->subdivideDeltas(record.deltas);
        records.push_back(std::move(record));
    }
    if (records.empty()) return MS::kSuccess;

    auto* command = dynamic_cast<ContextToolCmd*>(m_context->_newToolCommand());
    if (!command)
    {
        MGlobal::displayError("SculptTool: Could not create the stroke command.");
        return MS::kFailure;
    }
    command->m_commandData = std::move(records);
    // The erase brush has written its change into the layer already: the command only records it.
    if (!m_eraseMode)
    {
        // A stroke that could not be written to the layer is not journalled: its undo would
        // take back what was never applied. The command has said why; the release is done.
        if (!command->redoIt())
        {
            command->cancel();
            return MS::kSuccess;
        }
    }
    command->finalize();
    return MS::kSuccess;
}

// Pointer motion outside a stroke leaves the stroke state as it is.
MStatus SculptTool::doPtrMoved(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return MS::kSuccess;
}

void SculptTool::drawBrushMatrices(MHWRender::MUIDrawManager& drawManager)
{
    auto toPoint = [](const Eigen::Vector3f& v) { return MPoint(v.x(), v.y(), v.z()); };
    drawManager.beginDrawable();
    drawManager.beginDrawInXray();
    for (const Eigen::Matrix4f& frame : m_brushFrames)
    {
        const Eigen::Vector3f o = frame.block<3, 1>(0, 3);
        const Eigen::Vector3f c0 = frame.block<3, 1>(0, 0);
        const Eigen::Vector3f c1 = frame.block<3, 1>(0, 1);
        const Eigen::Vector3f c2 = frame.block<3, 1>(0, 2);
        drawManager.setLineWidth(2.0f);
        drawManager.setColor(MColor(1.0f, 0.0f, 0.0f, 0.8f));
        drawManager.line(toPoint(o), toPoint(o + c0));
        drawManager.setColor(MColor(0.0f, 1.0f, 0.0f, 0.8f));
        drawManager.line(toPoint(o), toPoint(o + c1));
        drawManager.setColor(MColor(0.0f, 0.0f, 1.0f, 0.8f));
        drawManager.line(toPoint(o), toPoint(o + c2));

        MPointArray square;
        square.append(toPoint(o - c0 - c1));
        square.append(toPoint(o + c0 - c1));
        square.append(toPoint(o + c0 + c1));
        square.append(toPoint(o - c0 + c1));
        drawManager.setColor(MColor(1.0f, 1.0f, 0.0f, 0.3f));
        drawManager.mesh(MHWRender::MUIDrawManager::kClosedLine, square);
    }
    drawManager.endDrawInXray();
    drawManager.endDrawable();
}

void SculptTool::drawSingleVertex(const MPoint& point, MHWRender::MUIDrawManager& drawManager)
{
    drawManager.beginDrawable();
    drawManager.beginDrawInXray();
    drawManager.setColor(MColor(1.0f, 0.0f, 0.0f, 0.5f));
    drawManager.setPointSize(5.0f);
    drawManager.point(point);
    drawManager.endDrawInXray();
    drawManager.endDrawable();
}

} // namespace tovrik
