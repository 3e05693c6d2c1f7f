/*
 * Keeps, for one geometry, a region per layer holding the vertices that layer moves, and applies
 * those regions to the points. Connectivity tables are built once by initialize, and
 * updateInternalData then turns each layer's base, offset and tweak points into a delta and a list
 * of changed vertices. That list decides whether a region is cleared, rebuilt or only given new
 * points. The deform pass reads the regions and must therefore follow the refresh.
 */
#include "Nodes/CorrectiveShape/PerGeoDeformer.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnMesh.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Nodes/CorrectiveShape/CorrectiveShapeUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

namespace {
// A coordinate counts as changed unless it passes |value| <= 1e-5, so a NaN is a change.
bool isChanged(float value)
{
    // So 0.00002 is a change and 0.000005 is not.
    return !(std::abs(value) <= 1e-5f);
}
} // namespace

MStatus PerGeoDeformer::initialize(MDataBlock& data, unsigned int geometryIndex)
{
    // Dropped first, so a failure further down leaves no tables of an earlier mesh behind.
    m_tables.reset();

    MObject mesh;
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getInputMesh(data, geometryIndex, mesh));
    std::vector<MIntArray> rings;
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getRingVertices(mesh, rings));

    MStatus status;
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray triangleCounts, triangleVertices;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getTriangles(triangleCounts, triangleVertices));
    // This count sizes the point tables read for each layer, and the caller compares it with the
    // incoming points before it runs deform.
    m_numVertices = meshFn.numVertices(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    m_tables = MeshTables::build(rings, triangleVertices, m_numVertices);
    return MS::kSuccess;
}

MStatus PerGeoDeformer::updateInternalData(MDataBlock& data, unsigned int geometryIndex)
{
    MStatus status;
    MArrayDataHandle layers = data.inputArrayValue(CorrectiveShape::aLayer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const unsigned int layerCount = layers.elementCount();
    if (layerCount == 0)
    {
        // With no layers left, the regions of the removed ones are released.
        m_subMeshes.clear();
        return MS::kSuccess;
    }

    // Scratch tables shared by all layers: each pass overwrites them, and keeping them as members
    // saves allocations on later frames.
    Eigen::MatrixXf& base = m_base;
    Eigen::MatrixXf& offset = m_offset;
    for (unsigned int i = 0; i < layerCount; ++i)
    {
        // Takes the physical position, from 0 to layerCount - 1, whereas elementIndex gives the
        // logical index.
        TV_CHECK_MSTATUS_AND_RETURN_IT(layers.jumpToArrayElement(i));
        const unsigned int layerIndex = layers.elementIndex(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // Keyed by logical index, so removing another layer does not shift this one to a different
        // region. A new layer gets an empty region here.
        SubMesh& region = m_subMeshes[layerIndex];

        MDataHandle layer = layers.inputValue(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        region.keepGlobalPoints(layer.child(CorrectiveShape::aTangentSpace).asBool());
        MArrayDataHandle perGeo(layer.child(CorrectiveShape::aPerGeometry));
        // A layer without an element for this geometry adds nothing to it, also when the
        // element was removed after its region was built.
        if (!perGeo.jumpToElement(geometryIndex))
        {
            region.clear();
            continue;
        }
        MDataHandle geometry = perGeo.inputValue(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);

        // The array must hold 3 floats per vertex: 8 vertices need 24 to 26 values. Any other size
        // ends the refresh here, and the layers after this one keep the regions they had.
        TV_CHECK_MSTATUS_AND_RETURN_IT(CorrectiveShapeUtils::getPoints(geometry.child(CorrectiveShape::aBasePoints),
                                                                       base, m_numVertices, m_baseValues));
        TV_CHECK_MSTATUS_AND_RETURN_IT(CorrectiveShapeUtils::getPoints(
            geometry.child(CorrectiveShape::aOffsetPoints), offset, m_numVertices, m_offsetValues));
        MArrayDataHandle tweaks(geometry.child(CorrectiveShape::aTweakLocation));
        // Tweaks go into the scratch copy, not the stored attribute, and must be in before
        // findChanges so that a vertex moved only by a tweak is counted.
        TV_CHECK_MSTATUS_AND_RETURN_IT(CorrectiveShapeUtils::addTweaks(tweaks, offset));

        findChanges();

        // Without a changed vertex the region is emptied, which makes deform skip the layer.
        if (m_changed.length() == 0)
        {
            region.clear();
        }
        else if (region.shouldRebuild(m_changed))
        {
            TV_CHECK_MSTATUS_AND_RETURN_IT(
                region.rebuild(base, offset, m_tables, m_changed, m_delta));
        }
        else
        {
            // The region is kept as it is and only its values are refreshed. All three sets are
            // replaced together, because the delta is the difference of the other two.
            region.setPointsFromGlobal(SubMesh::kBase, base);
            region.setPointsFromGlobal(SubMesh::kOffset, offset);
            region.setPointsFromGlobal(SubMesh::kDelta, m_delta);
        }
    }
    return MS::kSuccess;
}

void PerGeoDeformer::findChanges()
{
    // delta = offset - base, and the vertices whose delta is not zero, in ascending order: blocks
    // of rows are scanned in parallel, counted, and written at their block's place in the list.
    const Eigen::Index n = m_offset.rows();
    if (m_delta.rows() != n || m_delta.cols() != 3) m_delta.resize(n, 3);
    constexpr Eigen::Index kBlock = 16384;
    // Rounds up: 40000 rows give 56383 / 16384 = 3 blocks, the last one covering rows 32768 to
    // 39999. Zero rows give zero blocks, and the list ends up empty.
    const size_t blocks = static_cast<size_t>((n + kBlock - 1) / kBlock);
    // One slot more than there are blocks: block b stores its count in slot b + 1, and slot 0
    // stays 0 as the start of the first block.
    m_changedCounts.assign(blocks + 1, 0);
    // Blocks share no rows and no count slot, so the tasks need no lock.
    tbb::parallel_for(size_t(0), blocks, [&](size_t b) {
        const Eigen::Index first = static_cast<Eigen::Index>(b) * kBlock, last = std::min(n, first + kBlock);
        for (Eigen::Index c = 0; c < 3; ++c)
        {
            // MatrixXf is stored by column, so each column is one contiguous run that a plain
            // pointer can walk.
            const float* o = m_offset.col(c).data();
            const float* bp = m_base.col(c).data();
            float* d = m_delta.col(c).data();
            for (Eigen::Index j = first; j < last; ++j) d[j] = o[j] - bp[j];
        }
        const float* dx = m_delta.col(0).data();
        const float* dy = m_delta.col(1).data();
        const float* dz = m_delta.col(2).data();
        unsigned int count = 0;
        for (Eigen::Index j = first; j < last; ++j)
            count += isChanged(dx[j]) || isChanged(dy[j]) || isChanged(dz[j]);
        m_changedCounts[b + 1] = count;
    });
    // A running sum turns counts into start positions: counts 5, 0 and 3 are stored as 0, 5, 0, 3
    // and become 0, 5, 5, 8. Block 2 then writes from position 5, and the last slot is the total.
    for (size_t b = 0; b < blocks; ++b) m_changedCounts[b + 1] += m_changedCounts[b];
    // The length is fixed before the parallel pass, which only fills existing elements and cannot
    // append.
    m_changed.setLength(m_changedCounts[blocks]);
    // The test must match the one in the counting pass; otherwise k would run into the next
    // block's part of the list or leave a gap.
    tbb::parallel_for(size_t(0), blocks, [&](size_t b) {
        const Eigen::Index first = static_cast<Eigen::Index>(b) * kBlock, last = std::min(n, first + kBlock);
        unsigned int k = m_changedCounts[b];
        for (Eigen::Index j = first; j < last; ++j)
            if (isChanged(m_delta(j, 0)) || isChanged(m_delta(j, 1)) || isChanged(m_delta(j, 2)))
                m_changed[k++] = static_cast<int>(j);
    });
}

// Applies the layers in array order, each starting from the points the previous ones left, so
// their order can matter to the result.
MStatus PerGeoDeformer::deform(MDataBlock& data, unsigned int geometryIndex, float envelope, Eigen::MatrixXf& points)
{
    MStatus status;
    MArrayDataHandle layers = data.inputArrayValue(CorrectiveShape::aLayer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const unsigned int layerCount = layers.elementCount();
    for (unsigned int i = 0; i < layerCount; ++i)
    {
        TV_CHECK_MSTATUS_AND_RETURN_IT(layers.jumpToArrayElement(i));
        const unsigned int layerIndex = layers.elementIndex(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // Uses find so that a layer without a region is skipped, not given an empty one.
        const auto found = m_subMeshes.find(layerIndex);
        // An empty region changes nothing; its tables are empty too, so it is not evaluated.
        if (found == m_subMeshes.end() || found->second.isEmpty()) continue;

        MDataHandle layer = layers.inputValue(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (!layer.child(CorrectiveShape::aVisibility).asBool()) continue;
        const float intensity = layer.child(CorrectiveShape::aIntensity).asFloat();
        // Written as a negation so that a NaN intensity skips the layer just as 0 does.
        if (!(intensity > 0.0f)) continue;
        const bool tangentSpace = layer.child(CorrectiveShape::aTangentSpace).asBool();
        const int iterations = layer.child(CorrectiveShape::aIterations).asInt();

        SubMesh& region = found->second;
        // The region takes the current points first, so it starts from the result of earlier
        // layers. Intensity goes into the transfer of the deltas and smoothing follows it, while
        // the envelope enters only in the last step.
        region.setCurrentPoints(points);
        region.transferSculptDeltas(tangentSpace, intensity, points);
        region.deltaMush(iterations);
        region.applyToGlobal(points, envelope);
    }
    return MS::kSuccess;
}

} // namespace tovrik
