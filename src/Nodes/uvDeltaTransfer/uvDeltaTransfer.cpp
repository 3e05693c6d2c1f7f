/*
 * Moves a target mesh by the amount a source mesh has departed from its bind mesh, pairing points
 * through UV space. When there is no valid cache, or a mesh handle or the target's vertex count
 * changes, buildCache finds the bind mesh's UV triangle under each target vertex's UV and stores
 * its corner ids and weights. The search uses a flat Embree scene, with a linear scan as fallback.
 * An evaluation applies the stored matches to the source, subtracts the stored bind points,
 * optionally relaxes the differences and adds them to the target, scaled by the envelope.
 */
#include "Nodes/uvDeltaTransfer/uvDeltaTransfer.h"

#include <maya/MDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MFnData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

#include <cmath>
#include <exception>
#include <mutex>
#include <utility>

#include "Utils/EigenUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

MString uvDeltaTransfer::name("tvUvDeltaTransfer");
MTypeId uvDeltaTransfer::id(0x126244);

MObject uvDeltaTransfer::aSourceMesh;
MObject uvDeltaTransfer::aSourceMeshBind;
MObject uvDeltaTransfer::aAverageIterations;
MObject uvDeltaTransfer::aUvSet;
MObject uvDeltaTransfer::aErrorThreshold;

// Shared by the nodes of this type and made on first use; each node builds its own scene on it.
RTCDevice uvDeltaTransfer::s_device_ = nullptr;

namespace {

void embreeErrorFn(void* /*userPtr*/, RTCError code, const char* message)
{
    if (message == nullptr || code == RTC_ERROR_NONE) return;
    MString text("Embree Error: ");
    text += static_cast<int>(code);
    text += " - ";
    text += message;
    MGlobal::displayError(text);
}

// The matched points of a mesh: row i is the weighted sum of match i's corner points.
MStatus computeMeshPointsFromPom(const MObject& mesh, const std::vector<PointOnMesh>& matches,
                                 Eigen::MatrixXf& out)
{
    MStatus status;
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(points, MSpace::kObject));

    const int numPoints = static_cast<int>(points.length());
    // Rows start at zero, and a match with a corner id outside the mesh keeps that. Since deform
    // requires equal vertex counts for source and bind mesh, such a row is zero for both and so is
    // its delta.
    out = Eigen::MatrixXf::Zero(static_cast<Eigen::Index>(matches.size()), 3);
    for (size_t i = 0; i < matches.size(); ++i)
    {
        const PointOnMesh& match = matches[i];
        bool valid = true;
        for (int c = 0; c < 3; ++c) valid = valid && match.cornerVertices[c] >= 0 && match.cornerVertices[c] < numPoints;
        if (!valid) continue;
        // Weights 0.25, 0.25 and 0.5 on corners at x = 0, 2 and 4 give 0 + 0.5 + 2 = 2.5. The sum
        // runs in double and is narrowed only when stored.
        double x = 0.0, y = 0.0, z = 0.0;
        for (int c = 0; c < 3; ++c)
        {
            const MPoint& p = points[static_cast<unsigned int>(match.cornerVertices[c])];
            const double w = match.cornerWeights[c];
            x += w * p.x;
            y += w * p.y;
            z += w * p.z;
        }
        const auto row = static_cast<Eigen::Index>(i);
        out(row, 0) = static_cast<float>(x);
        out(row, 1) = static_cast<float>(y);
        out(row, 2) = static_cast<float>(z);
    }
    return MS::kSuccess;
}

// Prints the set names as context before a UV failure is reported, for example: Source Mesh has 2
// UV set(s): "a", "b".
void debugMeshUVs(const MObject& mesh, const MString& label)
{
    MStatus status;
    MFnMesh meshFn(mesh, &status);
    if (!status)
    {
        MGlobal::displayError(MString("Failed to create MFnMesh for ") + label);
        return;
    }
    MStringArray sets;
    if (!meshFn.getUVSetNames(sets))
    {
        MGlobal::displayError(MString("Failed to get UV set names for ") + label);
        return;
    }
    MString text = label + " has ";
    text += sets.length();
    text += " UV set(s): ";
    for (unsigned int i = 0; i < sets.length(); ++i)
    {
        if (i > 0) text += ", ";
        text += MString("\"") + sets[i] + "\"";
    }
    MGlobal::displayInfo(text);
}

MString quotedList(const MStringArray& names)
{
    MString text;
    for (unsigned int i = 0; i < names.length(); ++i)
    {
        if (i > 0) text += ", ";
        text += MString("\"") + names[i] + "\"";
    }
    return text;
}

// Attaches the function set and picks the UV set to read: the requested one, which must exist,
// or else the mesh's current set (the first set when there is no current one). Every failure
// comes after its own message.
MStatus openUVSet(MFnMesh& meshFn, MObject& mesh, const MString& requested, const char* meshLabel,
                  const char* namesError, MString& chosen)
{
    MStatus status = meshFn.setObject(mesh);
    if (!status)
    {
        MGlobal::displayError(MString("Failed to create MFnMesh for ") + meshLabel);
        return status;
    }
    MStringArray sets;
    status = meshFn.getUVSetNames(sets);
    if (!status)
    {
        MGlobal::displayError(namesError);
        return status;
    }
    if (requested.length() > 0)
    {
        // The same requested name is looked up on the bind mesh and on the target, so it must
        // exist on both with identical spelling.
        for (unsigned int i = 0; i < sets.length(); ++i)
            if (sets[i] == requested)
            {
                chosen = requested;
                return MS::kSuccess;
            }
        MGlobal::displayError(MString("Requested UV set '") + requested + "' does not exist on " + meshLabel +
                              ". Available sets: " + quotedList(sets));
        return MS::kFailure;
    }
    if (sets.length() == 0)
    {
        MGlobal::displayError(MString("No UV sets found on ") + meshLabel);
        return MS::kFailure;
    }
    MString current;
    if (!meshFn.getCurrentUVSetName(current) || current.length() == 0) current = sets[0];
    chosen = current;
    return MS::kSuccess;
}

// The bind mesh's UV triangles, fan-triangulated per polygon: three vertex ids per triangle
// and one (u, v) per corner. A failure is reported once, by the cache build.
MStatus gatherUVTriangles(MObject mesh, const MString& requestedSet, std::vector<int>& corners,
                          std::vector<Eigen::Vector2f>& cornerUVs)
{
    MFnMesh meshFn;
    MString uvSet;
    MStatus status = openUVSet(meshFn, mesh, requestedSet, "source mesh", "Failed to get UV set names", uvSet);
    if (!status) return status;

    const int numPolygons = meshFn.numPolygons();
    corners.clear();
    cornerUVs.clear();
    corners.reserve(static_cast<size_t>(3 * numPolygons));
    cornerUVs.reserve(static_cast<size_t>(3 * numPolygons));
    MItMeshPolygon polyIt(mesh, &status);
    if (!status) return status;
    for (; !polyIt.isDone(); polyIt.next())
    {
        // A polygon without UVs in the chosen set has no area in UV space, so no target vertex can
        // be matched to it.
        if (!polyIt.hasUVs(uvSet)) continue;
        MStatus countStatus;
        const unsigned int n = polyIt.polygonVertexCount(&countStatus);
        if (!countStatus) continue;
        MFloatArray us, vs;
        // UVs and vertex ids are paired by their position in the polygon, so a list of another
        // length would attach UVs to the wrong corners. Such a polygon is left out.
        if (!polyIt.getUVs(us, vs, &uvSet) || us.length() != n || vs.length() != n) continue;
        MIntArray vertices;
        if (!polyIt.getVertices(vertices) || vertices.length() != n) continue;
        // Triangles share corner 0: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4). Writing
        // the bound as k + 1 < n also keeps the unsigned arithmetic from wrapping when n is 0, and
        // fewer than three corners yield nothing.
        for (unsigned int k = 1; k + 1 < n; ++k)
            for (unsigned int c : {0u, k, k + 1})
            {
                corners.push_back(vertices[c]);
                cornerUVs.emplace_back(us[c], vs[c]);
            }
    }
    if (corners.empty())
    {
        debugMeshUVs(mesh, "Source Mesh");
        MGlobal::displayError("Failed to gather any triangles with UVs from the source mesh");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// One UV per vertex of the target, (0, 0) where a vertex has none. A failure is reported once,
// by the cache build.
MStatus readVertexUVs(MObject mesh, const MString& requestedSet, std::vector<Eigen::Vector2f>& uvs)
{
    MFnMesh meshFn;
    MString uvSet;
    MStatus status =
        openUVSet(meshFn, mesh, requestedSet, "input mesh", "Failed to get UV set names for input mesh", uvSet);
    if (!status) return status;

    uvs.assign(static_cast<size_t>(meshFn.numVertices()), Eigen::Vector2f::Zero());
    MItMeshVertex vertexIt(mesh, &status);
    if (!status) return status;
    bool anyUV = false;
    for (; !vertexIt.isDone(); vertexIt.next())
    {
        MFloatArray us, vs;
        MIntArray faceIds;
        const int index = vertexIt.index();
        if (vertexIt.getUVs(us, vs, faceIds, &uvSet) && us.length() > 0 && vs.length() > 0 && index >= 0 &&
            static_cast<size_t>(index) < uvs.size())
        {
            // A vertex on a UV seam has several UVs; the first one decides which part of the
            // source it follows.
            uvs[static_cast<size_t>(index)] = Eigen::Vector2f(us[0], vs[0]);
            anyUV = true;
        }
    }
    if (!anyUV)
    {
        debugMeshUVs(mesh, "Input Mesh");
        MGlobal::displayError("Failed to extract any UVs from the input mesh");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// Barycentric scan over every UV triangle; the first that holds p wins.
bool bruteForceMatch(const Eigen::Vector2f& p, const std::vector<int>& corners, const std::vector<Eigen::Vector2f>& uvs,
                     PointOnMesh& match)
{
    const size_t numTriangles = corners.size() / 3;
    for (size_t t = 0; t < numTriangles; ++t)
    {
        const Eigen::Vector2f& a = uvs[3 * t];
        const Eigen::Vector2f e0 = uvs[3 * t + 1] - a;
        const Eigen::Vector2f e1 = uvs[3 * t + 2] - a;
        const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1);
        // The squared area term that the weights are divided by. Collapsed triangles make it zero
        // or nearly so; a zero-length edge turns the test below into 0 > 0, which fails, so the
        // triangle is skipped before any division.
        const float den = d00 * d11 - d01 * d01;
        // Degenerate relative to the triangle's own size (den = |e0|^2 |e1|^2 sin^2 of the corner
        // angle), so fine UV layouts still match.
        if (!(std::fabs(den) > 1e-6f * d00 * d11)) continue;
        const Eigen::Vector2f q = p - a;
        const float d20 = e0.dot(q), d21 = e1.dot(q);
        // Solves p = a + v * e0 + w * e1. For corners (0, 0), (1, 0), (0, 1) and p = (0.25, 0.5),
        // den is 1, d20 is 0.25 and d21 is 0.5, so v = 0.25, w = 0.5 and u = 0.25.
        const float v = (d11 * d20 - d01 * d21) / den;
        const float w = (d00 * d21 - d01 * d20) / den;
        const float u = 1.0f - v - w;
        // The small negative allowance keeps a point on a shared edge from being rejected by both
        // neighbours through rounding.
        if (u >= -1e-6f && v >= -1e-6f && w >= -1e-6f)
        {
            match.cornerVertices = {{corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]}};
            match.cornerWeights = {{u, v, w}};
            return true;
        }
    }
    return false;
}

} // namespace

uvDeltaTransfer::uvDeltaTransfer() = default;

uvDeltaTransfer::~uvDeltaTransfer()
{
    // The scene goes first because its geometry reads m_uvVertices and m_uvIndices in place.
    releaseEmbreeResources();
    m_uvVertices.clear();
    m_uvIndices.clear();
}

void* uvDeltaTransfer::creator() { return new uvDeltaTransfer(); }

MStatus uvDeltaTransfer::initialize()
{
    MFnTypedAttribute tAttr;
    MFnNumericAttribute nAttr;
    MFnStringData stringData;

    aSourceMesh = tAttr.create("sourceMesh", "sm", MFnData::kMesh);
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aSourceMesh));
    aSourceMeshBind = tAttr.create("sourceMeshBind", "smb", MFnData::kMesh);
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aSourceMeshBind));

    aAverageIterations = nAttr.create("averageIterations", "ai", MFnNumericData::kInt, 0);
    // Range and keyable settings apply to the attribute nAttr created last, so they must stand
    // between this create and the next one.
    nAttr.setMin(0);
    nAttr.setMax(100);
    nAttr.setKeyable(true);
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aAverageIterations));

    aUvSet = tAttr.create("uvSet", "uvs", MFnData::kString, stringData.create(""));
    tAttr.setKeyable(false);
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aUvSet));

    aErrorThreshold = nAttr.create("errorThreshold", "eth", MFnNumericData::kFloat, 0.1f);
    nAttr.setMin(0.0);
    nAttr.setMax(1.0);
    nAttr.setKeyable(true);
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aErrorThreshold));

    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aSourceMesh, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aSourceMeshBind, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aAverageIterations, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aUvSet, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aErrorThreshold, outputGeom));
    return MS::kSuccess;
}

void uvDeltaTransfer::ensureDevice()
{
    // Nodes may evaluate in parallel; the shared device is made exactly once.
    static std::once_flag once;
    // If device creation fails, the call still counts as done: s_device_ stays null, creation is
    // not tried again, and each cache build falls back to the scan.
    std::call_once(once, []() {
        if (s_device_ != nullptr) return;
        s_device_ = rtcNewDevice(nullptr);
        if (s_device_ != nullptr) rtcSetDeviceErrorFunction(s_device_, embreeErrorFn, nullptr);
    });
}

RTCDevice uvDeltaTransfer::device()
{
    ensureDevice();
    return s_device_;
}

// Drops only this node's scene and leaves the shared device alone, since other nodes may have
// scenes on it. Nulling the handle makes a repeated call harmless, which matters because each
// build, a build that throws and the destructor all come through here.
void uvDeltaTransfer::releaseEmbreeResources()
{
    if (m_scene != nullptr)
    {
        rtcReleaseScene(m_scene);
        m_scene = nullptr;
    }
    m_geomId = RTC_INVALID_GEOMETRY_ID;
    m_embreeReady = false;
}

MStatus uvDeltaTransfer::deform(MDataBlock& block, MItGeometry& iter, const MMatrix& /*mat*/,
                                unsigned int multiIndex)
{
    MStatus status;
    const float env = block.inputValue(envelope).asFloat();
    if (!(env > 0.0f)) return MS::kSuccess;

    MObject sourceMesh = block.inputValue(aSourceMesh).asMesh();
    MObject bindMesh = block.inputValue(aSourceMeshBind).asMesh();
    // Without both source meshes there is no difference to transfer, so the target passes through
    // unchanged.
    if (sourceMesh.isNull() || bindMesh.isNull()) return MS::kSuccess;

    MObject inputMesh;
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getInputMesh(block, multiIndex, inputMesh));

    // One match indexes both source meshes: they must have the same vertices.
    const int sourceCount = MFnMesh(sourceMesh).numVertices();
    const int bindCount = MFnMesh(bindMesh).numVertices();
    if (sourceCount != bindCount)
    {
        MString text("uvDeltaTransfer: Source mesh has ");
        text += sourceCount;
        text += " vertices but its bind mesh has ";
        text += bindCount;
        MGlobal::displayError(text);
        return MS::kFailure;
    }

    // The matches follow the target's vertices: a target of another vertex count needs new ones.
    const int targetCount = MFnMesh(inputMesh).numVertices();
    // The mesh comparisons are of MObject handles, not of point positions. If the build fails,
    // deform returns its status and the earlier cache stays in place.
    if (!m_cacheValid || m_cachedBindMesh != bindMesh || m_cachedInputMesh != inputMesh ||
        m_pomCache.size() != static_cast<size_t>(targetCount))
        TV_CHECK_MSTATUS_AND_RETURN_IT(buildCache(block, inputMesh));

    Eigen::MatrixXf sourcePoints;
    TV_CHECK_MSTATUS_AND_RETURN_IT(computeMeshPointsFromPom(sourceMesh, m_pomCache, sourcePoints));
    // Each row is how far a matched point has travelled from its bind position, and is zero while
    // the source rests on the bind shape. The row counts agree because buildCache replaces
    // m_pomCache and m_bindPoints together.
    Eigen::MatrixXf deltas = sourcePoints - m_bindPoints;

    MPointArray positions;
    TV_CHECK_MSTATUS_AND_RETURN_IT(iter.allPositions(positions, MSpace::kObject));

    const int iterations = block.inputValue(aAverageIterations).asInt();
    if (iterations > 0)
    {
        MItMeshVertex vertexIt(inputMesh);
        const int count = vertexIt.count();
        // Collecting the neighbour rings walks the whole mesh, so the matrix is kept until the
        // vertex count changes.
        if (count != m_relaxVertexCount)
        {
            std::vector<MIntArray> rings;
            std::vector<bool> fixed;
            rings.reserve(static_cast<size_t>(count));
            fixed.reserve(static_cast<size_t>(count));
            for (; !vertexIt.isDone(); vertexIt.next())
            {
                MIntArray connected;
                vertexIt.getConnectedVertices(connected);
                rings.push_back(connected);
                fixed.push_back(vertexIt.onBoundary());
            }
            TV_CHECK_MSTATUS_AND_RETURN_IT(EigenUtils::relaxMatrix(rings, fixed, m_relaxMatrix));
            m_relaxVertexCount = count;
        }
        // Eigen requires matching dimensions, so the smoothing is skipped when they differ. The
        // product may be assigned to its own operand because Eigen evaluates it into a temporary
        // first; adding noalias() would break that.
        if (m_relaxMatrix.cols() == deltas.rows())
            for (int i = 0; i < iterations; ++i) deltas = m_relaxMatrix * deltas;
    }

    // Positions without a delta row are copied as they are. For the rest, an envelope of 0.5 and a
    // delta of 0.2 move the coordinate by 0.1.
    const auto rows = static_cast<unsigned int>(deltas.rows());
    MPointArray result(positions.length());
    for (unsigned int i = 0; i < positions.length(); ++i)
    {
        const MPoint& p = positions[i];
        if (i < rows)
            result[i] = MPoint(p.x + static_cast<double>(env) * static_cast<double>(deltas(i, 0)),
                               p.y + static_cast<double>(env) * static_cast<double>(deltas(i, 1)),
                               p.z + static_cast<double>(env) * static_cast<double>(deltas(i, 2)), 1.0);
        else
            result[i] = p;
    }
    TV_CHECK_MSTATUS_AND_RETURN_IT(iter.setAllPositions(result, MSpace::kObject));
    return MS::kSuccess;
}

// Reads the triangles and target UVs, prepares the search, matches each target vertex and samples
// the bind mesh at the matches. Unmatched vertices do not fail the build; too many of them only
// cause a warning.
MStatus uvDeltaTransfer::buildCache(MDataBlock& block, MObject& inputMesh)
{
    MObject bindMesh = block.inputValue(aSourceMeshBind).asMesh();
    const MString requestedSet = block.inputValue(aUvSet).asString();
    const float errorThreshold = block.inputValue(aErrorThreshold).asFloat();

    std::vector<int> corners;
    std::vector<Eigen::Vector2f> cornerUVs;
    TV_CHECK_MSTATUS_AND_RETURN_IT(gatherUVTriangles(bindMesh, requestedSet, corners, cornerUVs));
    std::vector<Eigen::Vector2f> targetUVs;
    TV_CHECK_MSTATUS_AND_RETURN_IT(readVertexUVs(inputMesh, requestedSet, targetUVs));

    // The returned status is not needed: m_embreeReady tells the loop below whether it can cast
    // rays or must scan.
    buildEmbreeAccelerator(corners, cornerUVs);

    // Built into locals; the node's cache changes only once the whole build has succeeded.
    const size_t numTriangles = corners.size() / 3;
    std::vector<PointOnMesh> matches(targetUVs.size());
    int32_t unmatched = 0;
    for (size_t i = 0; i < targetUVs.size(); ++i)
    {
        const Eigen::Vector2f& p = targetUVs[i];
        bool found = false;
        if (m_embreeReady)
        {
            RTCRayHit rayhit;
            rayhit.ray.org_x = p.x();
            rayhit.ray.org_y = p.y();
            // The UV triangles lie in the plane z = 0. A ray from z = 1 pointing down meets them
            // at distance 1, inside the range 1e-4 to 2, so the UV (0.3, 0.7) is tested by a ray
            // starting at (0.3, 0.7, 1).
            rayhit.ray.org_z = 1.0f;
            rayhit.ray.tnear = 1e-4f;
            rayhit.ray.dir_x = 0.0f;
            rayhit.ray.dir_y = 0.0f;
            rayhit.ray.dir_z = -1.0f;
            rayhit.ray.time = 0.0f;
            rayhit.ray.tfar = 2.0f;
            rayhit.ray.mask = 0xFFFFFFFFu;
            rayhit.ray.id = 0;
            rayhit.ray.flags = 0;
            rayhit.hit.Ng_x = rayhit.hit.Ng_y = rayhit.hit.Ng_z = 0.0f;
            rayhit.hit.u = rayhit.hit.v = 0.0f;
            // Embree writes the hit only when there is one, so this must be set to invalid before
            // the query for the test afterwards to detect a miss.
            rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rayhit.hit.primID = RTC_INVALID_GEOMETRY_ID;
            embree_shim::intersect1(m_scene, rayhit);
            if (rayhit.hit.geomID != RTC_INVALID_GEOMETRY_ID && rayhit.hit.primID < numTriangles)
            {
                // The index buffer lists triangles in the order of corners, so primID leads
                // straight to the three mesh vertex ids.
                const size_t t = rayhit.hit.primID;
                PointOnMesh& match = matches[i];
                match.cornerVertices = {{corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]}};
                // Embree's u and v weigh the second and third corner, and the first takes the
                // remainder: u = 0.25 and v = 0.5 give weights 0.25, 0.25 and 0.5.
                match.cornerWeights = {{1.0f - rayhit.hit.u - rayhit.hit.v, rayhit.hit.u, rayhit.hit.v}};
                found = true;
            }
        }
        // A vertex the ray missed is also tried by the scan, whose tolerance can still accept a
        // point just off an edge.
        if (!found) found = bruteForceMatch(p, corners, cornerUVs, matches[i]);
        if (!found) ++unmatched;
    }
    if (!m_embreeReady) MGlobal::displayWarning("uvDeltaTransfer: Using brute force method (Embree not available)");

    // With no target UVs the ratio is set to 0 instead of dividing by zero. For 5 unmatched out of
    // 20 it is 0.25, which exceeds a threshold of 0.1 and is reported as 25%; the percentages in
    // the message are cut to whole numbers.
    const float ratio = targetUVs.empty() ? 0.0f : static_cast<float>(unmatched) / static_cast<float>(targetUVs.size());
    if (ratio > errorThreshold)
    {
        MString text("uvDeltaTransfer: Failed to match ");
        text = text + static_cast<double>(unmatched) + " vertices (" +
               static_cast<double>(static_cast<int>(ratio * 100.0f)) + "%). This exceeds the error threshold of " +
               static_cast<double>(static_cast<int>(errorThreshold * 100.0f)) + "%.";
        MGlobal::displayWarning(text);
    }

    Eigen::MatrixXf bindPoints;
    // The bind points are sampled with the new matches, so that row i here and row i of the source
    // points in deform describe the same spot.
    TV_CHECK_MSTATUS_AND_RETURN_IT(computeMeshPointsFromPom(bindMesh, matches, bindPoints));

    m_pomCache = std::move(matches);
    m_bindPoints = std::move(bindPoints);
    m_unmatchedCount = unmatched;
    m_cachedBindMesh = bindMesh;
    m_cachedInputMesh = inputMesh;
    m_cacheValid = true;
    return MS::kSuccess;
}

// Builds the scene that buildCache casts rays into. Success requires both a scene and an attached
// geometry; otherwise m_embreeReady stays false.
MStatus uvDeltaTransfer::buildEmbreeAccelerator(const std::vector<int>& triangleCorners,
                                                const std::vector<Eigen::Vector2f>& cornerUVs)
{
    // The old scene must go before the vectors it reads are refilled, as refilling may move their
    // memory.
    releaseEmbreeResources();
    try
    {
        RTCDevice dev = device();
        if (dev == nullptr)
        {
            MGlobal::displayError("Failed to get Embree device");
            return MS::kFailure;
        }

        m_scene = rtcNewScene(dev);
        if (m_scene == nullptr)
            MGlobal::displayError("Failed to create Embree scene");
        else
        {
            // Robust mode makes Embree avoid the shortcuts that can let a ray slip between
            // triangles sharing an edge.
            rtcSetSceneFlags(m_scene, RTC_SCENE_FLAG_ROBUST);
            rtcSetSceneBuildQuality(m_scene, RTC_BUILD_QUALITY_HIGH);

            RTCGeometry geometry = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
            if (geometry == nullptr)
                MGlobal::displayError("Failed to create Embree geometry");
            else
            {
                const size_t numCorners = cornerUVs.size();
                // One float of padding: Embree reads the last vertex with a 16-byte load.
                m_uvVertices.assign(3 * numCorners + 1, 0.0f);
                for (size_t c = 0; c < numCorners; ++c)
                {
                    // The third float of each vertex keeps the zero from assign, which places the
                    // triangle in the plane the rays cross.
                    m_uvVertices[3 * c] = cornerUVs[c].x();
                    m_uvVertices[3 * c + 1] = cornerUVs[c].y();
                }
                // Embree uses this memory directly and makes no copy, so the data must live in
                // members and stay unresized for as long as the scene exists. The stride is three
                // floats.
                rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, m_uvVertices.data(),
                                           0, 3 * sizeof(float), numCorners);

                const size_t numTriangles = triangleCorners.size() / 3;
                m_uvIndices.resize(3 * numTriangles);
                // Every triangle owns its three corners, so the indices simply count 0, 1, 2 and
                // on. Merging corners by mesh vertex would lose seams, where one vertex has a
                // different UV in each polygon.
                for (size_t t = 0; t < 3 * numTriangles; ++t) m_uvIndices[t] = static_cast<unsigned int>(t);
                rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, m_uvIndices.data(), 0,
                                           3 * sizeof(unsigned int), numTriangles);

                // The geometry must be committed before the scene is. Attaching gives the scene
                // its own reference, so releasing the local one does not destroy the geometry, and
                // the scene commit builds the structure that rays need.
                rtcCommitGeometry(geometry);
                m_geomId = rtcAttachGeometry(m_scene, geometry);
                rtcReleaseGeometry(geometry);
                rtcCommitScene(m_scene);
            }
        }

        if (m_scene != nullptr && m_geomId != RTC_INVALID_GEOMETRY_ID)
        {
            m_embreeReady = true;
            return MS::kSuccess;
        }
        m_embreeReady = false;
        MGlobal::displayWarning("Failed to build Embree accelerator for uvDeltaTransfer");
        return MS::kFailure;
    }
    catch (const std::exception& e)
    {
        MGlobal::displayError(MString("Error building Embree accelerator: ") + e.what());
    }
    catch (...)
    {
        MGlobal::displayError("Unknown error building Embree accelerator");
    }
    // Reached only after an exception, when a scene may be half built. Releasing it clears
    // m_embreeReady, so the caller goes on with the scan.
    releaseEmbreeResources();
    return MS::kFailure;
}

} // namespace tovrik
