/*
 * Connects a stroke to the Maya data it edits: points come either from the shape's current sculpt
 * level or from a layer's offset plug, as chosen by the mode given to cachePoints. A snapshot is
 * taken first, the stroke then changes the live data, and the deltas, tweak changes or mask
 * changes are found by comparing that data with the snapshot. The comparisons therefore depend on
 * the matching cache call having run before the stroke. Edits to a level become visible through
 * dirty flags on the shape's node together with a draw request to Viewport 2.0.
 */
#include "Context/TvMeshInfo.h"

#include <maya/MDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MTypes.h>
#include <maya/MViewport2Renderer.h>

#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "MeshNode/MeshNode.h"
#include "Utils/EigenUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

// The plug is read completely before points is touched, so a failed read leaves the caller's
// vector as it was.
MStatus getPointsFromPlug(const MPlug& plug, std::vector<float>& points)
{
    MStatus status;
    MObject data;
    TV_CHECK_MSTATUS_AND_RETURN_IT(plug.getValue(data));
    MFnFloatArrayData dataFn(data, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFloatArray array;
    TV_CHECK_MSTATUS_AND_RETURN_IT(dataFn.copyTo(array));
    points.assign(array.length(), 0.0f);
    for (unsigned int i = 0; i < array.length(); ++i) points[i] = array[i];
    return MS::kSuccess;
}

namespace {
// Sets the plug to a float-array value holding points.
MStatus setPointsOnPlug(MPlug& plug, const std::vector<float>& points)
{
    MStatus status;
    MFloatArray array(static_cast<unsigned int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) array[static_cast<unsigned int>(i)] = points[i];
    MFnFloatArrayData dataFn;
    MObject data = dataFn.create(array, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(plug.setValue(data));
    return MS::kSuccess;
}
} // namespace

// The array is sparse, so physical position and vertex index differ: if only vertices 5 and 900
// have elements, they are physical elements 0 and 1, and the result holds the indices 5 and 900.
MStatus getTweaksFromPlug(const MPlug& plug, std::vector<TweakValue>& tweaks)
{
    MStatus status;
    tweaks.clear();
    const unsigned int count = plug.numElements(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    for (unsigned int i = 0; i < count; ++i)
    {
        const MPlug element = plug.elementByPhysicalIndex(i, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TweakValue tweak;
        tweak.index = element.logicalIndex(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MDataHandle handle;
        TV_CHECK_MSTATUS_AND_RETURN_IT(element.getValue(handle));
        // This refers to data owned by the handle, so the values are copied out before
        // destructHandle releases it.
        const float3& value = handle.asFloat3();
        for (int c = 0; c < 3; ++c) tweak.value[c] = value[c];
        element.destructHandle(handle);
        tweaks.push_back(tweak);
    }
    return MS::kSuccess;
}

// Elements are addressed by logical index, the vertex, so the order of tweaks does not matter.
// Elements that tweaks does not list keep their values.
MStatus setTweaksOnPlug(const MPlug& plug, const std::vector<TweakValue>& tweaks)
{
    MStatus status;
    for (const TweakValue& tweak : tweaks)
    {
        MPlug element = plug.elementByLogicalIndex(tweak.index, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MDataHandle handle;
        TV_CHECK_MSTATUS_AND_RETURN_IT(element.getValue(handle));
        handle.set3Float(tweak.value[0], tweak.value[1], tweak.value[2]);
        // The status is checked after the handle is released, so a failed write does not leak the
        // handle.
        status = element.setValue(handle);
        element.destructHandle(handle);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    }
    return MS::kSuccess;
}

TvMeshInfo::TvMeshInfo(const MObject& node, const MPlug& basePlug, const MPlug& offsetPlug, const MPlug& tweakPlug)
    : m_node(node), m_basePlug(basePlug), m_offsetPlug(offsetPlug), m_tweakPlug(tweakPlug)
{
}

// Leaves the three plugs null, which suits work on the shape itself, such as marking it dirty, but
// not calls that read or write the layer.
TvMeshInfo::TvMeshInfo(const MObject& node) : m_node(node) {}

Eigen::Matrix4f TvMeshInfo::getTransform() const
{
    MMatrix world;
    Utils::getTransform(m_node, world);
    return EigenUtils::toEigenMatrix(world);
}

float TvMeshInfo::getScale() const
{
    MMatrix world;
    Utils::getTransform(m_node, world);
    const MTransformationMatrix transformation(world);
    double scale[3] = {1.0, 1.0, 1.0};
    if (!transformation.getScale(scale, MSpace::kObject))
    {
        MGlobal::displayError("TvMeshInfo: Failed to get scale from MTransformationMatrix.");
        return 1.0f;
    }
    // A mirrored axis scales lengths by its magnitude: a negative factor must neither shrink
    // the mean nor flip its sign.
    const double mean = (std::fabs(scale[0]) + std::fabs(scale[1]) + std::fabs(scale[2])) / 3.0;
    // Scale factors of (-2, 2, 2) give 2, where a signed mean would give about 0.67. A shape
    // flattened to zero scale falls back to 1.
    return mean > 0.0 ? static_cast<float>(mean) : 1.0f;
}

// Gives null when the object is no dependency node or its user node is of another type; callers
// have to test for it. The node belongs to Maya, so the pointer is not to be deleted.
MeshNode* TvMeshInfo::getMeshNode()
{
    MStatus status;
    MFnDependencyNode nodeFn(m_node, &status);
    if (!status) return nullptr;
    return dynamic_cast<MeshNode*>(nodeFn.userNode());
}

std::shared_ptr<MultiMesh> TvMeshInfo::getMultiMesh()
{
    MeshNode* node = getMeshNode();
    if (!node) return std::shared_ptr<MultiMesh>();
    return node->m_multiMesh;
}

// On success points refers either to scratch or to the level's live array, depending on
// m_deltasMode. In the second case scratch is left alone, and the data changes as the level is
// sculpted.
MStatus TvMeshInfo::readCurrentPoints(std::vector<float>& scratch, const std::vector<float>*& points)
{
    if (m_deltasMode == kOffsetPoints)
    {
        TV_CHECK_MSTATUS_AND_RETURN_IT(getPointsFromPlug(m_offsetPlug, scratch));
        points = &scratch;
        return MS::kSuccess;
    }
    // A shape not yet computed has no level to measure.
    const std::shared_ptr<MultiMesh> multiMesh = getMultiMesh();
    if (!multiMesh) return MS::kFailure;
    const std::shared_ptr<Mesh> level = multiMesh->getCurrentLevel();
    if (!level) return MS::kFailure;
    // The shape keeps the level: its points are read in place rather than copied.
    points = &level->activePoints();
    return MS::kSuccess;
}

MStatus TvMeshInfo::cachePoints(DeltasMode mode)
{
    // Has to be set before the read, because readCurrentPoints picks its source by it.
    m_deltasMode = mode;
    m_cachedTweaks.clear();
    const std::vector<float>* points = nullptr;
    const MStatus status = readCurrentPoints(m_cachedPoints, points);
    if (!status) return status;
    // In offset mode the read has already filled m_cachedPoints, which was passed as the scratch.
    // In mesh mode points is the live array that the stroke will alter, so the snapshot needs its
    // own copy.
    if (points != &m_cachedPoints) m_cachedPoints = *points;
    // The erase brush also scales the tweaks; their values at the press let the stroke's undo
    // put them back.
    if (mode == kOffsetPoints && !m_tweakPlug.isNull())
        TV_CHECK_MSTATUS_AND_RETURN_IT(getTweaksFromPlug(m_tweakPlug, m_cachedTweaks));
    return MS::kSuccess;
}

// Yields current minus snapshot for each coordinate: 1.0 at the press and 1.25 now gives 0.25.
// Uses the mode stored by cachePoints, so both sides come from the same source.
MStatus TvMeshInfo::getSculptDeltas(std::vector<float>& deltas)
{
    std::vector<float> scratch;
    const std::vector<float>* points = nullptr;
    const MStatus status = readCurrentPoints(scratch, points);
    if (!status) return status;
    const std::vector<float>& current = *points;
    // A differing size means the two arrays do not describe the same points, for instance after a
    // change of level, and no difference can be formed.
    if (current.size() != m_cachedPoints.size()) return MS::kFailure;
    deltas.resize(current.size());
    // The whole level at every release: in blocks, each element on its own.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, current.size(), 1 << 16), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) deltas[i] = current[i] - m_cachedPoints[i];
    });
    return MS::kSuccess;
}

MStatus TvMeshInfo::getTweakChange(std::vector<TweakValue>& before, std::vector<TweakValue>& after)
{
    before.clear();
    after.clear();
    if (m_deltasMode != kOffsetPoints || m_tweakPlug.isNull()) return MS::kSuccess;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getTweaksFromPlug(m_tweakPlug, after));
    before = m_cachedTweaks;
    return MS::kSuccess;
}

MStatus TvMeshInfo::cacheMask()
{
    const std::shared_ptr<MultiMesh> multiMesh = getMultiMesh();
    const std::shared_ptr<Mesh> level = multiMesh ? multiMesh->getCurrentLevel() : nullptr;
    if (!level) return MS::kFailure;
    // A weak reference: the snapshot does not keep a discarded level alive, and getMaskChange
    // compares against this very level even if another has become current.
    m_cachedMaskLevel = level;
    m_cachedColors = level->m_vertexColors;
    m_cachedFreeze = level->m_freezeWeights;
    return MS::kSuccess;
}

void TvMeshInfo::getMaskChange(MaskChange& change)
{
    change = MaskChange();
    const std::shared_ptr<Mesh> level = m_cachedMaskLevel.lock();
    if (!level) return;
    const std::vector<float>& colors = level->m_vertexColors;
    const std::vector<float>& freeze = level->m_freezeWeights;
    const size_t n = m_cachedFreeze.size();
    // Colours hold four floats per vertex and freeze weights one. Arrays that no longer match the
    // snapshot yield an empty change.
    if (colors.size() != m_cachedColors.size() || freeze.size() != n || colors.size() != 4 * n) return;
    for (size_t v = 0; v < n; ++v)
    {
        const float* c0 = &m_cachedColors[4 * v];
        const float* c1 = &colors[4 * v];
        // Exact comparison is intended for floats here: a value nobody wrote is still identical to
        // its copy. If only vertex 1 of 3 was painted, before and after each get a single entry
        // with index 1.
        if (freeze[v] == m_cachedFreeze[v] && c1[0] == c0[0] && c1[1] == c0[1] && c1[2] == c0[2] && c1[3] == c0[3])
            continue;
        MaskValue before, after;
        before.index = after.index = static_cast<unsigned int>(v);
        for (int k = 0; k < 4; ++k)
        {
            before.color[k] = c0[k];
            after.color[k] = c1[k];
        }
        before.freeze = m_cachedFreeze[v];
        after.freeze = freeze[v];
        change.before.push_back(before);
        change.after.push_back(after);
    }
    // Leaves node and level unset as well, so restoreMask returns at once for such a change.
    if (change.after.empty()) return;
    change.node = m_node;
    change.level = level;
}

void restoreMask(const MaskChange& change, bool after)
{
    // A level the shape no longer has (sculpting ended, its mesh rebuilt) has nothing to restore.
    const std::shared_ptr<Mesh> level = change.level.lock();
    if (!level) return;
    std::vector<float>& colors = level->m_vertexColors;
    std::vector<float>& freeze = level->m_freezeWeights;
    for (const MaskValue& value : after ? change.after : change.before)
    {
        // Skips vertices outside the level's present arrays; + 3 reaches the last of the four
        // colour channels. The size_t cast keeps the multiplication from wrapping at 32 bits.
        if (value.index >= freeze.size() || 4 * size_t(value.index) + 3 >= colors.size()) continue;
        for (int k = 0; k < 4; ++k) colors[4 * size_t(value.index) + k] = value.color[k];
        freeze[value.index] = value.freeze;
    }
    TvMeshInfo(change.node).setColorDirt();
}

// With all set, the other two arguments make no difference. Flags are only raised here, never
// lowered, so calls add up; colours are marked through all or through setColorDirt.
void TvMeshInfo::setDirt(bool points, bool normals, bool all)
{
    MeshNode* node = getMeshNode();
    if (!node) return;
    if (all)
    {
        node->m_pointsDirty = node->m_normalsDirty = node->m_topologyDirty = node->m_colorsDirty = true;
    }
    else
    {
        if (points) node->m_pointsDirty = true;
        if (normals) node->m_normalsDirty = true;
    }
    MHWRender::MRenderer::setGeometryDrawDirty(m_node, true);
}

void TvMeshInfo::setColorDirt()
{
    MeshNode* node = getMeshNode();
    if (!node) return;
    node->m_colorsDirty = true;
    MHWRender::MRenderer::setGeometryDrawDirty(m_node, true);
}

// Moves the layer back towards its base by the mask amount per vertex: 0 leaves a vertex alone, 1
// puts it on the base. Each call starts from the plug's present values, so masks compound: two
// calls with 0.5 leave a quarter of the offset.
MStatus TvMeshInfo::applyEraseMask(const std::vector<float>& mask)
{
    std::vector<float> base, offset;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getPointsFromPlug(m_basePlug, base));
    TV_CHECK_MSTATUS_AND_RETURN_IT(getPointsFromPlug(m_offsetPlug, offset));

    const size_t n = mask.size();
    // The mask has one entry per vertex, the point arrays three. Checked before the first write,
    // so a mismatch leaves the layer unchanged.
    if (n != base.size() / 3 || n != offset.size() / 3)
    {
        MGlobal::displayInfo("Error applying erase mask");
        return MS::kFailure;
    }
    for (size_t k = 0; k < n; ++k)
    {
        const float keep = 1.0f - mask[k];
        for (size_t c = 0; c < 3; ++c)
        {
            const size_t i = 3 * k + c;
            // Base 1.0, offset 3.0 and mask 0.25 give (3.0 - 1.0) * 0.75 + 1.0 = 2.5.
            offset[i] = (offset[i] - base[i]) * keep + base[i];
        }
    }

    TV_CHECK_MSTATUS_AND_RETURN_IT(setPointsOnPlug(m_offsetPlug, offset));

    std::vector<TweakValue> tweaks, scaled;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getTweaksFromPlug(m_tweakPlug, tweaks));
    for (TweakValue tweak : tweaks)
    {
        // A tweak beyond the mask is left out of the write and so keeps its stored value.
        if (tweak.index >= n) continue;
        const float keep = 1.0f - mask[tweak.index];
        // Tweaks are vectors relative to zero, so they shrink without a base: 0.4 with mask 0.25
        // becomes 0.3.
        for (float& c : tweak.value) c *= keep;
        scaled.push_back(tweak);
    }
    TV_CHECK_MSTATUS_AND_RETURN_IT(setTweaksOnPlug(m_tweakPlug, scaled));

    // Erasing moves points but keeps topology and colours, so those are not marked.
    setDirt(true, true, false);
    return MS::kSuccess;
}

// Does nothing after a mesh-points snapshot, whose cached points belong to a level and must not be
// written to the layer.
MStatus TvMeshInfo::restoreOffsetPoints()
{
    if (m_deltasMode != kOffsetPoints) return MS::kSuccess;
    // A snapshot that no longer fits the layer (or was never taken) is not written over it.
    std::vector<float> current;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getPointsFromPlug(m_offsetPlug, current));
    if (current.size() != m_cachedPoints.size()) return MS::kFailure;
    TV_CHECK_MSTATUS_AND_RETURN_IT(setPointsOnPlug(m_offsetPlug, m_cachedPoints));
    if (!m_tweakPlug.isNull()) TV_CHECK_MSTATUS_AND_RETURN_IT(setTweaksOnPlug(m_tweakPlug, m_cachedTweaks));
    return MS::kSuccess;
}

MStatus TvMeshInfo::getOffsetPoints(std::vector<float>& points)
{
    TV_CHECK_MSTATUS_AND_RETURN_IT(getPointsFromPlug(m_offsetPlug, points));
    return MS::kSuccess;
}

} // namespace tovrik
