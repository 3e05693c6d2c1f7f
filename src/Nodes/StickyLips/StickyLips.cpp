/*
 * Draws two lists of mesh faces, the upper and lower lip, towards each other and releases them
 * gradually. An evaluation reads the whole input mesh into m_points, builds a patch mesh from each
 * face list and runs one pull pass per lip against the other lip's patch. A pass updates
 * stickiness, derives offsets from it, smooths them over neighbour rings and adds them to
 * m_points, which are written back at the end. Stickiness outlives the evaluation, so the result
 * depends on earlier evaluations as well as on the current inputs.
 */
#include "Nodes/StickyLips/StickyLips.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MMeshIntersector.h>
#include <maya/MPoint.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include "Utils/Status.h"

namespace tovrik {

MString StickyLips::name("tvStickyLips");
// Maya writes this id into binary scene files, so changing it stops saved nodes from loading.
MTypeId StickyLips::id(0x126246);

MObject StickyLips::aUpperLipPolys;
MObject StickyLips::aLowerLipPolys;
MObject StickyLips::aStickyDistance;
MObject StickyLips::aDamping;
MObject StickyLips::aMaxDistance;
MObject StickyLips::aOuterSmooth;
MObject StickyLips::aSmooth;

namespace {

// A vertex counts as sticking while its stickiness is above this.
const float kStickyThreshold = 0.01f;
const int kFixedSweeps = 10;

// The face ids of a face-list attribute; false when it holds no data.
bool readFaceList(MDataBlock& data, const MObject& faceAttribute, MIntArray& faces)
{
    MObject faceData = data.inputValue(faceAttribute).data();
    if (faceData.isNull()) return false;
    MFnIntArrayData faceFn(faceData);
    faces = faceFn.array();
    return true;
}

// The vertices of a face in polygon-vertex order; false for an id that names no face.
bool faceVertices(MItMeshPolygon& polyIt, int face, int numPolygons, MIntArray& vertices)
{
    vertices.clear();
    if (face < 0 || face >= numPolygons) return false;
    int previous = 0;
    polyIt.setIndex(face, previous);
    polyIt.getVertices(vertices);
    return true;
}

} // namespace

StickyLips::StickyLips() = default;
StickyLips::~StickyLips() = default;

void* StickyLips::creator() { return new StickyLips(); }

MStatus StickyLips::initialize()
{
    MFnTypedAttribute tAttr;
    MFnNumericAttribute nAttr;

    aUpperLipPolys = tAttr.create("upperPolys", "upperPolys", MFnData::kIntArray);
    addAttribute(aUpperLipPolys);
    aLowerLipPolys = tAttr.create("lowerPolys", "lowerPolys", MFnData::kIntArray);
    addAttribute(aLowerLipPolys);
    // With the defaults, a vertex 0.1 in front of the other lip is past stickyDistance (0.02), so
    // its stickiness decays, but within maxDistance (0.2), so it is still pulled until that decay
    // ends.
    aStickyDistance = nAttr.create("stickyDistance", "stickyDistance", MFnNumericData::kFloat, 0.02f);
    addAttribute(aStickyDistance);
    aDamping = nAttr.create("damping", "damping", MFnNumericData::kFloat, 0.3f);
    addAttribute(aDamping);
    aMaxDistance = nAttr.create("maxDistance", "maxDistance", MFnNumericData::kFloat, 0.2f);
    addAttribute(aMaxDistance);
    aOuterSmooth = nAttr.create("outerSmooth", "outerSmooth", MFnNumericData::kInt, 1);
    addAttribute(aOuterSmooth);
    aSmooth = nAttr.create("smooth", "smooth", MFnNumericData::kInt, 1);
    addAttribute(aSmooth);

    attributeAffects(aUpperLipPolys, outputGeom);
    attributeAffects(aLowerLipPolys, outputGeom);
    attributeAffects(aStickyDistance, outputGeom);
    attributeAffects(aDamping, outputGeom);
    attributeAffects(aMaxDistance, outputGeom);
    attributeAffects(aOuterSmooth, outputGeom);
    attributeAffects(aSmooth, outputGeom);
    return MS::kSuccess;
}

MStatus StickyLips::deform(MDataBlock& data, MItGeometry& iter, const MMatrix& /*mat*/, unsigned int multiIndex)
{
    const float env = data.inputValue(envelope).asFloat();
    // The negated test also catches NaN. Returning here leaves m_stickiness untouched, so decay
    // pauses while the envelope is zero.
    if (!(env > 0.0f)) return MS::kSuccess;

    m_stickyDistance = data.inputValue(aStickyDistance).asFloat();
    m_damping = data.inputValue(aDamping).asFloat();
    m_maxDistance = data.inputValue(aMaxDistance).asFloat();
    m_outerSmooth = data.inputValue(aOuterSmooth).asInt();

    // Reading the input array through an output handle avoids asking Maya to evaluate the input
    // geometry again.
    MArrayDataHandle inputArray = data.outputArrayValue(input);
    inputArray.jumpToElement(multiIndex);
    m_inputMesh = inputArray.outputValue().child(inputGeom).asMesh();
    MFnMesh meshFn(m_inputMesh);
    m_points.clear();
    meshFn.getPoints(m_points, MSpace::kObject);
    m_numVertices = static_cast<int32_t>(m_points.length());

    // The state is sized for one mesh; a mesh of another vertex count starts afresh.
    if (!m_initialized || m_stickiness.length() != static_cast<unsigned int>(m_numVertices))
    {
        m_stickiness = MFloatArray(static_cast<unsigned int>(m_numVertices), 0.0f);
        getRings();
        m_initialized = true;
    }

    // Offsets start from zero in every evaluation, unlike stickiness. Vertices the iterator does
    // not visit keep weight 0 and get no pull of their own.
    m_offsets = MVectorArray(static_cast<unsigned int>(m_numVertices), MVector::zero);
    m_vertexWeights = MDoubleArray(static_cast<unsigned int>(m_numVertices), 0.0);
    for (iter.reset(); !iter.isDone(); iter.next())
    {
        const int index = iter.index();
        if (index >= 0 && index < m_numVertices)
            m_vertexWeights[static_cast<unsigned int>(index)] =
                weightValue(data, multiIndex, static_cast<unsigned int>(index));
    }

    MObject upperPatch, lowerPatch;
    MIntArray upperVertices, lowerVertices;
    // Both patches are made before either pass moves m_points, so each lip is pulled towards the
    // other's undeformed surface. A face list without data ends the evaluation here, before
    // stickiness or positions change.
    TV_CHECK_MSTATUS_AND_RETURN_IT(makeMesh(data, aUpperLipPolys, upperPatch, upperVertices));
    TV_CHECK_MSTATUS_AND_RETURN_IT(makeMesh(data, aLowerLipPolys, lowerPatch, lowerVertices));

    TV_CHECK_MSTATUS_AND_RETURN_IT(deform(upperPatch, lowerVertices));
    TV_CHECK_MSTATUS_AND_RETURN_IT(deform(lowerPatch, upperVertices));

    iter.setAllPositions(m_points, MSpace::kObject);
    return MS::kSuccess;
}

// Copies the listed faces into a mesh with its own compact numbering. Faces with corners 4 5 9 8
// and 5 6 10 9 give vertices 4 5 9 8 6 10 and connects 0 1 2 3 and 1 4 5 2. Ids are appended, so
// the caller passes an empty list; each vertex is entered once and is therefore moved once per
// pass.
MStatus StickyLips::makeMesh(MDataBlock& data, const MObject& faceAttribute, MObject& patch, MIntArray& vertices)
{
    MIntArray faces;
    if (!readFaceList(data, faceAttribute, faces)) return MS::kFailure;

    MFnMesh meshFn(m_inputMesh);
    const int numPolygons = meshFn.numPolygons();

    // Maps a mesh vertex to its place in the patch, with -1 for a vertex not met yet.
    std::vector<int> patchIndex(m_points.length(), -1);
    MPointArray patchPoints;
    MIntArray polygonCounts, polygonConnects;
    MItMeshPolygon polyIt(m_inputMesh);
    for (unsigned int f = 0; f < faces.length(); ++f)
    {
        // Ids outside the mesh name no face.
        MIntArray corners;
        // Skipping before the count is added keeps polygonCounts and polygonConnects in step.
        if (!faceVertices(polyIt, faces[f], numPolygons, corners)) continue;
        polygonCounts.append(static_cast<int>(corners.length()));
        for (unsigned int k = 0; k < corners.length(); ++k)
        {
            const int v = corners[k];
            if (patchIndex[static_cast<size_t>(v)] < 0)
            {
                patchIndex[static_cast<size_t>(v)] = static_cast<int>(patchPoints.length());
                vertices.append(v);
                patchPoints.append(m_points[static_cast<unsigned int>(v)]);
            }
            polygonConnects.append(patchIndex[static_cast<size_t>(v)]);
        }
    }

    // With a mesh data object as parent, create fills that object instead of adding a transform
    // and shape to the scene.
    MFnMeshData dataCreator;
    patch = dataCreator.create();
    MFnMesh patchFn;
    patchFn.create(static_cast<int>(patchPoints.length()), static_cast<int>(polygonCounts.length()), patchPoints,
                   polygonCounts, polygonConnects, patch);
    return MS::kSuccess;
}

MStatus StickyLips::deform(MObject& patch, const MIntArray& vertices)
{
    // Without a surface to pull towards, the pass changes nothing.
    MFnMesh patchFn(patch);
    // This returns success so that the caller goes on to the other lip's pass.
    if (patchFn.numPolygons() <= 0) return MS::kSuccess;
    MMeshIntersector intersector;
    // The identity matrix keeps the queries in the object space of m_points.
    if (!intersector.create(patch, MMatrix::identity)) return MS::kSuccess;

    // Every query first: a pass whose query fails changes nothing.
    const unsigned int count = vertices.length();
    std::vector<MVector> toSurface(count);
    std::vector<bool> behind(count);
    for (unsigned int k = 0; k < count; ++k)
    {
        MPoint p = m_points[static_cast<unsigned int>(vertices[k])];
        MPointOnMesh closest;
        if (!intersector.getClosestPoint(p, closest)) return MS::kSuccess;
        const MFloatPoint c = closest.getPoint();
        const MFloatVector n = closest.getNormal();
        toSurface[k] = MPoint(c) - p;
        // Positive when the vertex lies on the back of the closest face. With normal (0, 1, 0),
        // closest point at the origin and the vertex at (0, -1, 0), toSurface is (0, 1, 0) and the
        // product is 1.
        behind[k] = MVector(n) * toSurface[k] > 0.0;
    }

    for (unsigned int k = 0; k < count; ++k)
    {
        const unsigned int v = static_cast<unsigned int>(vertices[k]);
        const double distance = toSurface[k].length();
        // Contact sets stickiness to one; otherwise it shrinks by the damping factor per
        // evaluation. At 0.3 it runs 0.3, 0.09, 0.027, 0.0081, so the pull lasts three evaluations
        // after contact and stops at the fourth, below the threshold of 0.01. A vertex behind the
        // surface but beyond maxDistance sticks without being pulled.
        if (behind[k] || distance < m_stickyDistance)
            m_stickiness[v] = 1.0f;
        else
            m_stickiness[v] *= m_damping;
        // Stickiness decides whether the vertex is pulled, not how far.
        if (m_stickiness[v] > kStickyThreshold && distance < m_maxDistance)
            m_offsets[v] = toSurface[k] * m_vertexWeights[v];
    }

    // These sweeps let released vertices take their neighbours' average while sticking ones hold
    // their offsets, so the pull spreads outwards from the contact. The outerSmooth sweeps then
    // blend sticking vertices too; a count of zero or less runs none.
    for (int sweep = 0; sweep < kFixedSweeps; ++sweep) smoothSweep(vertices, true);
    for (int sweep = 0; sweep < m_outerSmooth; ++sweep) smoothSweep(vertices, false);

    for (unsigned int k = 0; k < count; ++k)
    {
        const unsigned int v = static_cast<unsigned int>(vertices[k]);
        m_points[v].x += m_offsets[v].x;
        m_points[v].y += m_offsets[v].y;
        m_points[v].z += m_offsets[v].z;
    }
    return MS::kSuccess;
}

// In place: later vertices of a sweep see the new offsets of earlier ones.
void StickyLips::smoothSweep(const MIntArray& vertices, bool onlyReleased)
{
    for (unsigned int k = 0; k < vertices.length(); ++k)
    {
        const unsigned int v = static_cast<unsigned int>(vertices[k]);
        if (onlyReleased && !(m_stickiness[v] < kStickyThreshold)) continue;
        const MIntArray& ring = m_rings[v];
        // An empty ring would lead to a division by zero below.
        if (ring.length() == 0) continue;
        // The vertex's own offset is left out of the average: ring offsets of 0.1, 0.1, 0 and 0
        // give 0.05 whatever it held before.
        MVector sum;
        for (unsigned int j = 0; j < ring.length(); ++j) sum += m_offsets[static_cast<unsigned int>(ring[j])];
        m_offsets[v] = sum / static_cast<double>(ring.length());
    }
}

MStatus StickyLips::getRings()
{
    m_rings.clear();
    // The iterator visits vertices in index order, so entry v holds the neighbours of vertex v, as
    // smoothSweep requires.
    MItMeshVertex vertexIt(m_inputMesh);
    for (; !vertexIt.isDone(); vertexIt.next())
    {
        MIntArray connected;
        vertexIt.getConnectedVertices(connected);
        m_rings.push_back(connected);
    }
    // One entry per vertex whatever the iterator gave.
    m_rings.resize(static_cast<size_t>(m_numVertices));
    return MS::kSuccess;
}

MStatus StickyLips::getFaces(MDataBlock& data, const MObject& faceAttribute, MIntArray& faces, MIntArray& vertices)
{
    MIntArray listed;
    if (!readFaceList(data, faceAttribute, listed)) return MS::kFailure;

    MFnMesh meshFn(m_inputMesh);
    const int numPolygons = meshFn.numPolygons();
    std::vector<bool> seen(m_points.length(), false);
    MItMeshPolygon polyIt(m_inputMesh);
    for (unsigned int f = 0; f < listed.length(); ++f)
    {
        faces.append(listed[f]);
        MIntArray corners;
        if (!faceVertices(polyIt, listed[f], numPolygons, corners)) continue;
        for (unsigned int k = 0; k < corners.length(); ++k)
        {
            const int v = corners[k];
            if (v >= 0 && static_cast<size_t>(v) < seen.size() && !seen[static_cast<size_t>(v)])
            {
                seen[static_cast<size_t>(v)] = true;
                vertices.append(v);
            }
        }
    }
    return MS::kSuccess;
}

} // namespace tovrik
