/*
 * Turns sculpted layers into corrections for small regions and applies them to one geometry's
 * points. The topology is read first, because the refresh sizes its point tables by the vertex
 * count and builds regions from the rings and triangles. The refresh then reduces each layer to
 * the vertices its sculpt moves, and deformation runs those regions in array order over one shared
 * point table, so a layer starts from the result of the layers before it. Both find a region by
 * the layer's logical index.
 */
#include "Nodes/CorrectiveShape/PerGeoDeformer.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnMesh.h>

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
    return !(std::abs(value) <= 1e-5f);
}
} // namespace

MStatus PerGeoDeformer::initialize(MDataBlock& data, unsigned int geometryIndex)
{
    m_rings.clear();
    m_triangleVertices.clear();

    MObject mesh;
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getInputMesh(data, geometryIndex, mesh));
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getRingVertices(mesh, m_rings));

    MStatus status;
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray triangleCounts;
    // Three vertex indices per triangle, so a single quad gives two triangles and six entries; the
    // counts per polygon are only needed to make the call.
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getTriangles(triangleCounts, m_triangleVertices));
    m_numVertices = meshFn.numVertices(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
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
        m_subMeshes.clear();
        return MS::kSuccess;
    }

    Eigen::MatrixXf base, offset;
    for (unsigned int i = 0; i < layerCount; ++i)
    {
        // i is the position in the array, while regions are keyed by logical index: with elements
        // 0 and 5, i = 1 finds the region of layer 5.
        TV_CHECK_MSTATUS_AND_RETURN_IT(layers.jumpToArrayElement(i));
        const unsigned int layerIndex = layers.elementIndex(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // A layer seen for the first time gets an empty region here, which deform skips until a
        // rebuild fills it.
        SubMesh& region = m_subMeshes[layerIndex];

        MDataHandle layer = layers.inputValue(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MArrayDataHandle perGeo(layer.child(CorrectiveShape::aPerGeometry));
        // A layer without an element for this geometry keeps its region as it is.
        if (!perGeo.jumpToElement(geometryIndex)) continue;
        MDataHandle geometry = perGeo.inputValue(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);

        TV_CHECK_MSTATUS_AND_RETURN_IT(
            CorrectiveShapeUtils::getPoints(geometry.child(CorrectiveShape::aBasePoints), base, m_numVertices));
        TV_CHECK_MSTATUS_AND_RETURN_IT(
            CorrectiveShapeUtils::getPoints(geometry.child(CorrectiveShape::aOffsetPoints), offset, m_numVertices));
        MArrayDataHandle tweaks(geometry.child(CorrectiveShape::aTweakLocation));
        // Tweaks must be in the offset before the subtraction, or vertices moved only by a tweak
        // would be missing from the region.
        TV_CHECK_MSTATUS_AND_RETURN_IT(CorrectiveShapeUtils::addTweaks(tweaks, offset));

        const Eigen::MatrixXf delta = offset - base;
        MIntArray changed;
        // Rising j keeps the list sorted and free of duplicates, which suits the entry by entry
        // comparison in shouldRebuild.
        for (Eigen::Index j = 0; j < delta.rows(); ++j)
        {
            if (isChanged(delta(j, 0)) || isChanged(delta(j, 1)) || isChanged(delta(j, 2)))
                changed.append(static_cast<int>(j));
        }

        if (changed.length() == 0)
        {
            region.clear();
        }
        else if (region.shouldRebuild(changed))
        {
            TV_CHECK_MSTATUS_AND_RETURN_IT(
                region.rebuild(base, offset, m_rings, changed, m_triangleVertices, delta));
        }
        else
        {
            // Same vertices as before, so the rings, triangles and relax matrix stay as built and
            // only the values are copied; kCurrent waits for deform.
            region.setPointsFromGlobal(SubMesh::kBase, base);
            region.setPointsFromGlobal(SubMesh::kOffset, offset);
            region.setPointsFromGlobal(SubMesh::kDelta, delta);
        }
    }
    return MS::kSuccess;
}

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
        const auto found = m_subMeshes.find(layerIndex);
        // An empty region changes nothing; its tables are empty too, so it is not evaluated.
        if (found == m_subMeshes.end() || found->second.isEmpty()) continue;

        MDataHandle layer = layers.inputValue(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (!layer.child(CorrectiveShape::aVisibility).asBool()) continue;
        const float intensity = layer.child(CorrectiveShape::aIntensity).asFloat();
        // The negated test also skips a NaN intensity.
        if (!(intensity > 0.0f)) continue;
        const bool tangentSpace = layer.child(CorrectiveShape::aTangentSpace).asBool();
        const int iterations = layer.child(CorrectiveShape::aIterations).asInt();

        SubMesh& region = found->second;
        // The order matters: kCurrent loads the points that the delta rotation and the smoothing
        // work on, and only applyToGlobal writes back, blended by the envelope.
        region.setPointsFromGlobal(SubMesh::kCurrent, points);
        region.transferSculptDeltas(tangentSpace, intensity);
        region.deltaMush(iterations);
        region.applyToGlobal(points, envelope);
    }
    return MS::kSuccess;
}

} // namespace tovrik
