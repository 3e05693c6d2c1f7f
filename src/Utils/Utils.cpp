#include "Utils/Utils.h"

#include <maya/M3dView.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MGlobal.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshVertex.h>
#include <maya/MPoint.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MQtUtil.h>
#include <maya/MSelectionList.h>
#include <maya/MTypes.h>

// Before Qt, whose emit macro clashes with TBB.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <cmath>
#include <unordered_set>

#include "Utils/Status.h"

namespace tovrik {

// The count is rounded down, so a trailing incomplete triple is dropped: 7 floats give 2 points.
// The fourth coordinate is set to 1, which makes each entry a position that a matrix can
// translate.
MPointArray Utils::toMPointArray(const std::vector<float>& points)
{
    const unsigned int count = static_cast<unsigned int>(points.size() / 3);
    MPointArray result(count);
    for (unsigned int i = 0; i < count; ++i)
        result[i] = MPoint(points[3 * i], points[3 * i + 1], points[3 * i + 2], 1.0);
    return result;
}

// Values are cast one by one, so ids must fit in a signed int to keep their meaning.
MIntArray Utils::toMIntArray(const std::vector<uint32_t>& values)
{
    MIntArray result(static_cast<unsigned int>(values.size()));
    for (unsigned int i = 0; i < values.size(); ++i) result[i] = static_cast<int>(values[i]);
    return result;
}

std::vector<float> Utils::toFloatArray(const MFloatPointArray& points)
{
    std::vector<float> result(3 * static_cast<size_t>(points.length()));
    // The sculpt shape converts its whole input at every change: in blocks.
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0, points.length(), 1u << 15),
                      [&](const tbb::blocked_range<unsigned int>& r) {
                          for (unsigned int i = r.begin(); i < r.end(); ++i)
                          {
                              result[3 * size_t(i)] = points[i].x;
                              result[3 * size_t(i) + 1] = points[i].y;
                              result[3 * size_t(i) + 2] = points[i].z;
                          }
                      });
    return result;
}

// A negative entry wraps modulo 2^32, so -1 becomes 4294967295 instead of being rejected.
std::vector<uint32_t> Utils::toUnsignedVec(const MIntArray& values)
{
    std::vector<uint32_t> result(values.length());
    for (unsigned int i = 0; i < values.length(); ++i) result[i] = static_cast<uint32_t>(values[i]);
    return result;
}

// The tolerance is absolute and inclusive: 1.0 and 1.5 are equal for eps 0.5. A NaN operand gives
// false, and so do two equal infinities, because their difference is NaN.
bool Utils::almostEqual(float a, float b, float eps)
{
    return std::fabs(a - b) <= eps;
}

// Hands the condition back unchanged, so a caller can test and report in one expression.
bool Utils::check(bool condition, const char* message)
{
    if (!condition) MGlobal::displayError(MString("FAILED: ") + message);
    return condition;
}

// Walks to the element of the filter's input array with this logical index, then to its geometry
// child. mesh is assigned before it is checked, so after a failure it can hold a null or non-mesh
// object.
MStatus Utils::getInputMesh(MDataBlock& data, unsigned int geometryIndex, MObject& mesh)
{
    MStatus status;
    // Read through output handles: an input handle would pull the upstream chain again.
    MArrayDataHandle inputs = data.outputArrayValue(MPxGeometryFilter::input, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Input elements can be sparse, so this jumps by logical index and fails if the element does
    // not exist.
    TV_CHECK_MSTATUS_AND_RETURN_IT(inputs.jumpToElement(geometryIndex));
    MDataHandle element = inputs.outputValue(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    mesh = element.child(MPxGeometryFilter::inputGeom).asMesh();
    if (mesh.isNull() || !mesh.hasFn(MFn::kMesh)) return MS::kFailure;
    return MS::kSuccess;
}

// Fills rings so that rings[v] lists the vertices sharing an edge with vertex v, the layout
// growSelection expects. Earlier content is discarded, and failures are returned without a report.
MStatus Utils::getRingVertices(const MObject& mesh, std::vector<MIntArray>& rings)
{
    if (!mesh.hasFn(MFn::kMesh)) return MS::kInvalidParameter;
    MObject meshObject(mesh);
    MStatus status;
    MFnMesh meshFn(meshObject, &status);
    if (!status) return status;
    const int numVertices = meshFn.numVertices(&status);
    if (!status) return status;

    rings.clear();
    // Sized up front because the loop stores by vertex index instead of appending.
    rings.resize(static_cast<size_t>(numVertices));
    MItMeshVertex it(meshObject, &status);
    if (!status) return status;
    for (; !it.isDone(); it.next())
    {
        const int index = it.index(&status);
        if (!status) return status;
        status = it.getConnectedVertices(rings[static_cast<size_t>(index)]);
        if (!status) return status;
    }
    return MS::kSuccess;
}

// Builds a temporary mesh from the flat arrays only to let Maya's vertex iterator work out the
// adjacency. A single quad, counts {4} and connects {0, 1, 2, 3}, appends four rings of two
// neighbours and four face lists {0}. Entry i belongs to vertex i only if both lists were empty on
// entry, and a failure midway leaves the entries added so far.
MStatus Utils::buildRings(std::vector<float> points, const std::vector<uint32_t>& polygonConnects,
                          const std::vector<uint32_t>& polygonCounts, std::vector<std::vector<uint32_t>>& vertexRings,
                          std::vector<std::vector<uint32_t>>& vertexFaces)
{
    MStatus status;
    MFnMeshData dataFn;
    // The data object is the parent that owns the new mesh, so no node is added to the scene.
    MObject dataObject = dataFn.create(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    const MPointArray vertices = toMPointArray(points);
    const MIntArray counts = toMIntArray(polygonCounts);
    const MIntArray connects = toMIntArray(polygonConnects);
    MFnMesh meshFn;
    meshFn.create(static_cast<int>(vertices.length()), static_cast<int>(counts.length()), vertices, counts, connects,
                  dataObject, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    MItMeshVertex it(dataObject, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray neighbours;
    MIntArray faces;
    for (; !it.isDone(); it.next())
    {
        TV_CHECK_MSTATUS_AND_RETURN_IT(it.getConnectedVertices(neighbours));
        vertexRings.push_back(toUnsignedVec(neighbours));
        TV_CHECK_MSTATUS_AND_RETURN_IT(it.getConnectedFaces(faces));
        vertexFaces.push_back(toUnsignedVec(faces));
    }
    return MS::kSuccess;
}

MStatus Utils::getNonNetworkedPlug(const MPlug& plug, MPlug& result)
{
    MStatus status;
    const bool isNull = plug.isNull(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    if (isNull)
    {
        result = MPlug();
        return MS::kSuccess;
    }

    // Each level from the plug up to its top-level attribute: the attribute and, for an
    // element, its logical index.
    struct Level
    {
        MObject attribute;
        bool element = false;
        unsigned int index = 0;
    };
    std::vector<Level> levels;
    MPlug level = plug;
    for (;;)
    {
        Level entry;
        entry.element = level.isElement(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (entry.element)
        {
            entry.index = level.logicalIndex(&status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            level = level.array(&status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        }
        entry.attribute = level.attribute(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        levels.push_back(entry);
        const bool isChild = level.isChild(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (!isChild) break;
        level = level.parent(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    }

    MFnDependencyNode nodeFn(plug.node(), &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug rebuilt;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
    {
        rebuilt = it == levels.rbegin() ? nodeFn.findPlug(it->attribute, false, &status)
                                        : rebuilt.child(it->attribute, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (!it->element) continue;
        rebuilt = rebuilt.elementByLogicalIndex(it->index, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    }
    result = rebuilt;
    return MS::kSuccess;
}

// Returns the node's world matrix, its own transform included. An instanced node has several paths
// and only one of them is used. matrix is written only on success.
MStatus Utils::getTransform(const MObject& node, MMatrix& matrix)
{
    MStatus status;
    MDagPath path;
    TV_CHECK_MSTATUS_AND_RETURN_IT(MDagPath::getAPathTo(node, path));
    const MMatrix world = path.inclusiveMatrix(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    matrix = world;
    return MS::kSuccess;
}

// Extends path in place to the first mesh shape below it that is not an intermediate object. A
// path already at a mesh is accepted as it is, without the intermediate test. When no shape
// qualifies, path ends where it began and the failure is not reported.
MStatus Utils::getShapeNode(MDagPath& path)
{
    if (path.apiType() == MFn::kMesh) return MS::kSuccess;

    MStatus status;
    unsigned int numShapes = 0;
    TV_CHECK_MSTATUS_AND_RETURN_IT(path.numberOfShapesDirectlyBelow(numShapes));
    for (unsigned int i = 0; i < numShapes; ++i)
    {
        TV_CHECK_MSTATUS_AND_RETURN_IT(path.extendToShapeDirectlyBelow(i));
        if (path.hasFn(MFn::kMesh))
        {
            MFnDagNode dagFn(path, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            if (!dagFn.isIntermediateObject()) return MS::kSuccess;
        }
        // Steps back to the transform; otherwise the next index would be looked up below the
        // rejected shape.
        path.pop();
    }
    return MS::kFailure;
}

// Items without a DAG path or a usable mesh are skipped, so an empty result still counts as
// success. Duplicates are kept: selecting a transform and its shape yields the same path twice.
MStatus Utils::getSelectedMeshes(MDagPathArray& paths)
{
    paths.clear();
    MSelectionList selection;
    TV_CHECK_MSTATUS_AND_RETURN_IT(MGlobal::getActiveSelectionList(selection));
    for (unsigned int i = 0; i < selection.length(); ++i)
    {
        MDagPath path;
        if (!selection.getDagPath(i, path)) continue;
        if (!getShapeNode(path)) continue;
        paths.append(path);
    }
    return MS::kSuccess;
}

// Asks MEL's moduleInfo for the path. path is overwritten before the status is checked, so its old
// value is lost on failure.
MStatus Utils::getModulePath(const MString& moduleName, MString& path)
{
    MString command;
    command.format("moduleInfo -path -moduleName \"^1s\";", moduleName);
    MStatus status;
    path = MGlobal::executeCommandStringResult(command, false, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    return MS::kSuccess;
}

// Breadth-first growth by edge distance. On a chain 0-1-2-3 with selection {0} and 2 steps, the
// frontier goes {0}, {1}, {2} and the result is {0, 1, 2}. The rewritten selection has no
// duplicates and no defined order; with no steps or an empty selection it is left untouched.
MStatus Utils::growSelection(MIntArray& selection, const std::vector<MIntArray>& rings, int steps)
{
    if (steps <= 0 || selection.length() == 0) return MS::kSuccess;

    std::unordered_set<int> result;
    std::unordered_set<int> frontier;
    for (unsigned int i = 0; i < selection.length(); ++i)
    {
        result.insert(selection[i]);
        frontier.insert(selection[i]);
    }
    for (int step = 0; step < steps && !frontier.empty(); ++step)
    {
        std::unordered_set<int> next;
        for (const int index : frontier)
        {
            // An index without a ring stays selected but does not spread.
            if (index < 0 || static_cast<size_t>(index) >= rings.size()) continue;
            const MIntArray& ring = rings[static_cast<size_t>(index)];
            for (unsigned int k = 0; k < ring.length(); ++k)
            {
                // Only vertices new to the result enter the next frontier, so each vertex is
                // expanded once and growth stops early when nothing new is found.
                if (result.insert(ring[k]).second) next.insert(ring[k]);
            }
        }
        frontier.swap(next);
    }

    selection.clear();
    for (const int index : result) selection.append(index);
    return MS::kSuccess;
}

// Reads object-space points and one normal per vertex, so both arrays share the offset 3 * i.
// points, normals and triangles are overwritten, while edges is appended to. Null pointers skip
// the optional lists.
MStatus Utils::extractMeshData(const MObject& mesh, std::vector<float>& points, std::vector<float>& normals,
                               std::vector<uint32_t>* triangles, std::vector<uint32_t>* edges)
{
    if (mesh.isNull()) return MS::kFailure;

    MStatus status;
    MObject meshObject(mesh);
    MFnMesh meshFn(meshObject, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    MFloatPointArray meshPoints;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(meshPoints, MSpace::kObject));
    points.resize(3 * static_cast<size_t>(meshPoints.length()));
    for (unsigned int i = 0; i < meshPoints.length(); ++i)
    {
        points[3 * i] = meshPoints[i].x;
        points[3 * i + 1] = meshPoints[i].y;
        points[3 * i + 2] = meshPoints[i].z;
    }

    MFloatVectorArray meshNormals;
    // The false argument asks for normals that are not weighted by face angle.
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getVertexNormals(false, meshNormals, MSpace::kObject));
    normals.resize(3 * static_cast<size_t>(meshNormals.length()));
    for (unsigned int i = 0; i < meshNormals.length(); ++i)
    {
        normals[3 * i] = meshNormals[i].x;
        normals[3 * i + 1] = meshNormals[i].y;
        normals[3 * i + 2] = meshNormals[i].z;
    }

    if (triangles)
    {
        MIntArray triangleCounts;
        MIntArray triangleVertices;
        TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getTriangles(triangleCounts, triangleVertices));
        // The vertex list is already flat, three ids per triangle, so the per-polygon counts are
        // not needed: a quad gives 6 entries.
        triangles->resize(triangleVertices.length());
        for (unsigned int i = 0; i < triangleVertices.length(); ++i)
            (*triangles)[i] = static_cast<uint32_t>(triangleVertices[i]);
    }

    if (edges)
    {
        MItMeshEdge edgeIt(meshObject, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        const int numEdges = meshFn.numEdges(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // Existing entries are included in the reservation because the pairs are added behind
        // them.
        edges->reserve(edges->size() + 2 * static_cast<size_t>(numEdges));
        for (; !edgeIt.isDone(); edgeIt.next())
        {
            const int a = edgeIt.index(0, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            const int b = edgeIt.index(1, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            edges->push_back(static_cast<uint32_t>(a));
            edges->push_back(static_cast<uint32_t>(b));
        }
    }
    return MS::kSuccess;
}

float Utils::pixelRatio()
{
    QWidget* mainWindow = MQtUtil::mainWindow();
    if (!mainWindow) return 1.0f;
    QWindow* window = mainWindow->windowHandle();
    // A widget has no window handle until its native window has been created.
    if (!window) return 1.0f;
    return static_cast<float>(window->devicePixelRatio());
}

// The panel type is tested inside the script, so with another kind of panel in focus nothing is
// set and the call still succeeds.
MStatus Utils::setCameraInterest(const Eigen::Vector3f& worldPoint)
{
    MString command = "string $panel = `getPanel -wf`;if( \"modelPanel\" == `getPanel -to $panel` ){setAttr "
                      "(`modelEditor -q -camera $panel`+\".tumblePivot\") ";
    command += worldPoint.x();
    command += " ";
    command += worldPoint.y();
    command += " ";
    command += worldPoint.z();
    command += ";}";
    return MGlobal::executeCommand(command, false, false);
}

// A point is transformed as a row, p * modelView * projection, hence the multiplication order
// below. Code that multiplies Eigen column vectors needs the transpose. Without an active view the
// outputs stay untouched.
MStatus Utils::getMVPMatrix(Eigen::Matrix<float, 4, 4, Eigen::RowMajor>& mvp, unsigned int& x, unsigned int& y,
                            unsigned int& width, unsigned int& height)
{
    MStatus status;
    M3dView view = M3dView::active3dView(&status);
    if (!status) return status;
    MMatrix modelView, projection;
    view.modelViewMatrix(modelView);
    view.projectionMatrix(projection);
    view.viewport(x, y, width, height);
    const MMatrix product = modelView * projection;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) mvp(i, j) = static_cast<float>(product[i][j]);
    return MS::kSuccess;
}

} // namespace tovrik
