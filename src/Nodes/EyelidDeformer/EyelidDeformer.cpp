/*
 * Pulls each weighted vertex toward a point a stored distance beyond the place where a ray from
 * the eye centre through that vertex meets the eye mesh. The initialize method declares the inputs
 * and their effect on the output geometry, and deform does the rest in one pass. It first checks
 * that envelope, eye mesh and distances are usable, then gathers weights and positions into arrays
 * indexed by vertex number, and only then casts rays. Positions are written back together at the
 * end, so every earlier return leaves the geometry as it came in.
 */
#include "Nodes/EyelidDeformer/EyelidDeformer.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include <cmath>
#include <vector>

#include "Utils/Status.h"

namespace tovrik {

MString EyelidDeformer::name("tvEyelidDeformer");
// Scene files refer to the node type by this number, so changing it would stop saved scenes from
// finding the node.
MTypeId EyelidDeformer::id(0x126245);

MObject EyelidDeformer::aEyeTransform;
MObject EyelidDeformer::aEyeMesh;
MObject EyelidDeformer::aHitDistances;

namespace {

// Unit direction, left as it is when too short to normalise.
MFloatVector normalised(const MFloatVector& d)
{
    // The squares are summed in double, and the limit 1e-20 on the squared length means a length
    // of 1e-10. For example (0, 3, 4) gives 25 and returns (0, 0.6, 0.8).
    const double len2 = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    if (len2 > 1e-20) return d / static_cast<float>(std::sqrt(len2));
    return d;
}

} // namespace

EyelidDeformer::~EyelidDeformer() = default;

void* EyelidDeformer::creator() { return new EyelidDeformer(); }

MStatus EyelidDeformer::initialize()
{
    MFnMatrixAttribute mAttr;
    MFnTypedAttribute tAttr;

    aEyeTransform = mAttr.create("eyeTransform", "et", MFnMatrixAttribute::kDouble);
    addAttribute(aEyeTransform);
    aEyeMesh = tAttr.create("eyeMesh", "em", MFnData::kMesh);
    addAttribute(aEyeMesh);
    aHitDistances = tAttr.create("hitDistances", "hd", MFnData::kFloatArray);
    addAttribute(aHitDistances);

    // Without these relations a change of the eye or the distances would not mark the output
    // dirty, and the lids would keep their old shape.
    attributeAffects(envelope, outputGeom);
    attributeAffects(aEyeTransform, outputGeom);
    attributeAffects(aEyeMesh, outputGeom);
    attributeAffects(aHitDistances, outputGeom);
    return MS::kSuccess;
}

MStatus EyelidDeformer::deform(MDataBlock& block, MItGeometry& iter, const MMatrix& /*mat*/,
                               unsigned int multiIndex)
{
    MStatus status;

    MDataHandle envelopeHandle = block.inputValue(envelope, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const float env = envelopeHandle.asFloat();
    // A NaN envelope would turn every moved point into NaN: it leaves them as 0 does.
    if (!(env > 0.0f)) return MS::kSuccess;

    MDataHandle eyeMeshHandle = block.inputValue(aEyeMesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject eyeMesh = eyeMeshHandle.asMesh();
    // With no eye mesh there is nothing to cast against; this counts as success, so a
    // half-connected node passes its input through.
    if (eyeMesh.isNull()) return MS::kSuccess;

    MObject hitData = block.inputValue(aHitDistances).data();
    if (hitData.isNull()) return MS::kSuccess;
    MFnFloatArrayData hitFn(hitData);
    const MFloatArray hitDistances = hitFn.array();

    // The input is fetched through an output handle because that does not ask Maya to evaluate it
    // again from inside deform.
    MArrayDataHandle inputArray = block.outputArrayValue(input, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(inputArray.jumpToElement(multiIndex));
    MDataHandle inputElement = inputArray.outputValue(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject inputMesh = inputElement.child(inputGeom).asMesh();
    MFnMesh eyeFn(eyeMesh);
    MFnMesh inputFn(inputMesh);

    const MMatrix eyeMatrix = block.inputValue(aEyeTransform).asMatrix();
    // Only the translation is taken from the eye matrix; rotation and scale have no part in where
    // the rays start.
    const MVector translation = MTransformationMatrix(eyeMatrix).getTranslation(MSpace::kWorld, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MFloatPoint centre(static_cast<float>(translation.x), static_cast<float>(translation.y),
                             static_cast<float>(translation.z));

    const unsigned int numVertices = static_cast<unsigned int>(inputFn.numVertices());
    MPointArray positions;
    if (hitDistances.length() == numVertices) iter.allPositions(positions, MSpace::kObject);
    // Weights, distances and positions are all indexed by vertex: the iteration must cover
    // the whole mesh.
    if (hitDistances.length() != numVertices || positions.length() != numVertices)
    {
        // The second number in the warning is whichever count disagreed. With 500 distances on 520
        // vertices it is 520; with 520 distances but an iteration over 300 points it is 300.
        const unsigned int other = hitDistances.length() != numVertices ? numVertices : positions.length();
        MGlobal::displayWarning(MFnDependencyNode(thisMObject()).name() +
                                " aborting, hit distances length different than number of vertices." +
                                static_cast<double>(hitDistances.length()) + ", " + static_cast<double>(other));
        return MS::kSuccess;
    }

    // Weights are collected by vertex number first, because the main loop walks plain arrays and
    // no longer has the iterator to ask. Vertices not visited keep 0 and stay put.
    std::vector<double> weights(numVertices, 0.0);
    for (iter.reset(); !iter.isDone(); iter.next())
    {
        const int index = iter.index();
        if (index >= 0 && static_cast<unsigned int>(index) < numVertices)
            weights[static_cast<size_t>(index)] = weightValue(block, multiIndex, static_cast<unsigned int>(index));
    }

    // The grid is shared by all rays of this evaluation, which spares each one a search through
    // every eye triangle. The cached structure is released after the loop.
    MMeshIsectAccelParams accel = eyeFn.autoUniformGridParams();
    for (unsigned int i = 0; i < numVertices; ++i)
    {
        const double w = weights[i];
        if (w <= 0.0) continue;

        const MFloatPoint p(static_cast<float>(positions[i].x), static_cast<float>(positions[i].y),
                            static_cast<float>(positions[i].z));
        const MFloatVector toVertex = p - centre;
        // A vertex at the eye centre has no ray.
        if (double(toVertex.x) * toVertex.x + double(toVertex.y) * toVertex.y + double(toVertex.z) * toVertex.z <=
            1e-20)
            continue;
        const MFloatVector dir = normalised(toVertex);

        MFloatPoint hit;
        // Only the forward direction is tested, so a hit lies on the vertex's side of the centre.
        // A ray that misses leaves its vertex where it was.
        const bool found = eyeFn.closestIntersection(centre, dir, NULL, NULL, false, MSpace::kWorld, 1000000.0f,
                                                     false, &accel, hit, NULL, NULL, NULL, NULL, NULL, 1e-6f);
        if (!found) continue;

        const MFloatVector u = normalised(hit - centre);
        // With the centre at the origin, a vertex at (0, 0, 3), a hit at (0, 0, 2) and a distance
        // of 0.5, the target is (0, 0, 2.5). At weight 0.5 and envelope 1 the vertex moves by
        // -0.25 to z = 2.75. A negative distance puts the target on the centre's side of the hit.
        const MFloatPoint target = hit + u * hitDistances[i];
        const MFloatVector delta = target - p;
        const float fw = static_cast<float>(w);
        positions[i].x += delta.x * fw * env;
        positions[i].y += delta.y * fw * env;
        positions[i].z += delta.z * fw * env;
    }

    eyeFn.freeCachedIntersectionAccelerator();
    // Skipped vertices still hold the values read by allPositions, so writing the whole array
    // leaves them unchanged.
    iter.setAllPositions(positions, MSpace::kObject);
    return MS::kSuccess;
}

} // namespace tovrik
