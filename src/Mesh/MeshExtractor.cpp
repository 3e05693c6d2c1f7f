/*
 * Copies a Maya mesh into plain arrays: points, polygon corners and counts, triangle indices, and
 * the neighbours and faces around each vertex. Both public overloads run the same template, which
 * differs only in how a per-vertex list is stored, as a vector of its own or as a slice of a flat
 * table. The Maya queries run in sequence on the calling thread while two TBB tasks convert the
 * triangles and points already fetched. The status returned is that of the mesh function set or of
 * the vertex walk.
 */
#include "Mesh/MeshExtractor.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshVertex.h>
#include <maya/MTypes.h>

#include <tbb/task_group.h>

#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

namespace {

using Nested = std::vector<std::vector<unsigned int>>;

void reserveLists(Nested& lists, size_t more, size_t) { lists.reserve(lists.size() + more); }
void reserveLists(ListTable& lists, size_t more, size_t entries)
{
    // A flat table of n lists has n + 1 offsets, the extra one being the leading start.
    lists.starts().reserve(lists.starts().size() + more + 1);
    lists.values().reserve(lists.values().size() + entries);
}

void appendList(Nested& lists, const MIntArray& values) { lists.push_back(Utils::toUnsignedVec(values)); }
// List i occupies the values from starts[i] up to starts[i + 1]. Appending lists of 3 and then 2
// entries to an empty table gives starts 0, 3, 5. An empty list repeats the last offset, so it
// still takes its place in the numbering.
void appendList(ListTable& lists, const MIntArray& values)
{
    std::vector<unsigned int>& all = lists.values();
    // The first list needs its own start written; later ones begin at the end offset the previous
    // call pushed.
    if (lists.starts().empty()) lists.starts().push_back(static_cast<unsigned int>(all.size()));
    const size_t at = all.size();
    all.resize(at + values.length());
    for (unsigned int i = 0; i < values.length(); ++i) all[at + i] = static_cast<unsigned int>(values[i]);
    lists.starts().push_back(static_cast<unsigned int>(all.size()));
}

// Declared ahead because extractInto calls it before its definition.
template <class Lists>
MStatus walkPolygonsAndVertices(MObject& mesh, const MFnMesh& fnMesh, unsigned int numVertices,
                                std::vector<unsigned int>& faceConnects, std::vector<unsigned int>& faceCounts,
                                Lists& vertexNeighbors, Lists& vertexFaces);

template <class Lists>
MStatus extractInto(MObject& mesh, std::vector<float>& points, std::vector<unsigned int>& faceConnects,
                    std::vector<unsigned int>& faceCounts, std::vector<unsigned int>& triangles, Lists& vertexNeighbors,
                    Lists& vertexFaces)
{
    MStatus status;
    MFnMesh fnMesh(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // Only the function set and the per-vertex queries can fail the extraction.
    MIntArray triangleCounts, triangleVertices;
    fnMesh.getTriangles(triangleCounts, triangleVertices);
    MFloatPointArray mayaPoints;
    fnMesh.getPoints(mayaPoints, MSpace::kObject);
    // The Maya calls stay on this thread; converting what they returned into the caller's
    // arrays is the plug-in's own work and goes beside the polygon and vertex walks below.
    tbb::task_group conversions;
    conversions.run([&] {
        triangles.resize(triangleVertices.length());
        for (unsigned int i = 0; i < triangleVertices.length(); ++i)
            triangles[i] = static_cast<unsigned int>(triangleVertices[i]);
    });
    // New coordinates go behind those already in points: with 6 floats present and 4 vertices
    // read, the array grows to 18 and vertex 0 starts at index 6. The two tasks and the walk each
    // write different arrays, so they need no lock.
    conversions.run([&] {
        const size_t at = points.size();
        points.resize(at + 3 * static_cast<size_t>(mayaPoints.length()));
        for (unsigned int i = 0; i < mayaPoints.length(); ++i)
        {
            points[at + 3 * i] = mayaPoints[i].x;
            points[at + 3 * i + 1] = mayaPoints[i].y;
            points[at + 3 * i + 2] = mayaPoints[i].z;
        }
    });
    // The result is held, not returned at once, because the tasks refer to locals of this function
    // and must finish before it exits, even when the walk fails.
    const MStatus walked = walkPolygonsAndVertices(mesh, fnMesh, mayaPoints.length(), faceConnects, faceCounts,
                                                   vertexNeighbors, vertexFaces);
    conversions.wait();
    return walked;
}

template <class Lists>
MStatus walkPolygonsAndVertices(MObject& mesh, const MFnMesh& fnMesh, unsigned int numVertices,
                                std::vector<unsigned int>& faceConnects, std::vector<unsigned int>& faceCounts,
                                Lists& vertexNeighbors, Lists& vertexFaces)
{
    MStatus status;
    const int numPolygons = fnMesh.numPolygons();
    if (numPolygons > 0)
    {
        faceCounts.reserve(faceCounts.size() + static_cast<size_t>(numPolygons));
        const int numCorners = fnMesh.numFaceVertices();
        if (numCorners > 0) faceConnects.reserve(faceConnects.size() + static_cast<size_t>(numCorners));
    }
    MIntArray polygon;
    for (int p = 0; p < numPolygons; ++p)
    {
        fnMesh.getPolygonVertices(p, polygon);
        const unsigned int corners = polygon.length();
        faceCounts.push_back(corners);
        const size_t at = faceConnects.size();
        // A triangle followed by a quad adds 3 and 4 to faceCounts and 7 entries to faceConnects;
        // a polygon's corners are found by summing the counts before it.
        faceConnects.resize(at + corners);
        for (unsigned int i = 0; i < corners; ++i) faceConnects[at + i] = static_cast<unsigned int>(polygon[i]);
    }

    MItMeshVertex itVertex(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // A vertex lists about as many neighbours as polygons (a border vertex one more): the corner
    // count sizes both flat tables.
    const size_t corners = faceConnects.size();
    // On a 10 by 10 grid of quads there are 400 corners and 440 neighbour entries, and the extra
    // eighth reserves 450. These sizes only save reallocations; a mesh that exceeds them still
    // fits, as the vectors grow.
    reserveLists(vertexNeighbors, numVertices, corners + corners / 8);
    reserveLists(vertexFaces, numVertices, corners);
    MIntArray neighbors, faces;
    for (; !itVertex.isDone(); itVertex.next())
    {
        // Both queries come before either append, so a failure leaves the two tables with equally
        // many new lists. What was appended up to then stays in the outputs.
        TV_CHECK_MSTATUS_AND_RETURN_IT(itVertex.getConnectedVertices(neighbors));
        TV_CHECK_MSTATUS_AND_RETURN_IT(itVertex.getConnectedFaces(faces));
        appendList(vertexNeighbors, neighbors);
        appendList(vertexFaces, faces);
    }
    return MS::kSuccess;
}

} // namespace

MStatus MeshExtractor::extract(MObject& mesh, std::vector<float>& points, std::vector<unsigned int>& faceConnects,
                               std::vector<unsigned int>& faceCounts, std::vector<unsigned int>& triangles,
                               std::vector<std::vector<unsigned int>>& vertexNeighbors,
                               std::vector<std::vector<unsigned int>>& vertexFaces)
{
    return extractInto(mesh, points, faceConnects, faceCounts, triangles, vertexNeighbors, vertexFaces);
}

MStatus MeshExtractor::extract(MObject& mesh, std::vector<float>& points, std::vector<unsigned int>& faceConnects,
                               std::vector<unsigned int>& faceCounts, std::vector<unsigned int>& triangles,
                               ListTable& vertexNeighbors, ListTable& vertexFaces)
{
    return extractInto(mesh, points, faceConnects, faceCounts, triangles, vertexNeighbors, vertexFaces);
}

} // namespace tovrik
