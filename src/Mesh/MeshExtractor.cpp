/*
 * Copies a Maya polygon mesh into flat arrays: triangle corners, object-space positions, polygon
 * corner lists, and the neighbours and faces around each vertex. MFnMesh supplies the mesh-wide
 * tables first, then a MItMeshVertex walk adds the per-vertex ones. The tables refer to one
 * another by Maya vertex and face ids, so each has to keep Maya's order.
 */
#include "Mesh/MeshExtractor.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshVertex.h>
#include <maya/MTypes.h>

#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

// Ids are stored as Maya gives them, with no offset for what the outputs already hold, so they
// match positions in points and in the per-vertex tables only if those arrays arrive empty. An
// early return leaves in place whatever was filled before it.
MStatus MeshExtractor::extract(MObject& mesh, std::vector<float>& points, std::vector<unsigned int>& faceConnects,
                               std::vector<unsigned int>& faceCounts, std::vector<unsigned int>& triangles,
                               std::vector<std::vector<unsigned int>>& vertexNeighbors,
                               std::vector<std::vector<unsigned int>>& vertexFaces)
{
    MStatus status;
    MFnMesh fnMesh(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // Only the function set and the per-vertex queries can fail the extraction.
    MIntArray triangleCounts, triangleVertices;
    fnMesh.getTriangles(triangleCounts, triangleVertices);
    triangles.resize(triangleVertices.length());
    for (unsigned int i = 0; i < triangleVertices.length(); ++i) triangles[i] = static_cast<unsigned int>(triangleVertices[i]);

    MFloatPointArray mayaPoints;
    fnMesh.getPoints(mayaPoints, MSpace::kObject);
    points.reserve(points.size() + 3 * static_cast<size_t>(mayaPoints.length()));
    for (unsigned int i = 0; i < mayaPoints.length(); ++i)
    {
        points.push_back(mayaPoints[i].x);
        points.push_back(mayaPoints[i].y);
        points.push_back(mayaPoints[i].z);
    }

    const int numPolygons = fnMesh.numPolygons();
    // The signed counts are tested before the cast to size_t, where a negative value would become
    // a huge reservation.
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
        for (unsigned int i = 0; i < corners; ++i) faceConnects.push_back(static_cast<unsigned int>(polygon[i]));
    }

    MItMeshVertex itVertex(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    vertexNeighbors.reserve(vertexNeighbors.size() + mayaPoints.length());
    vertexFaces.reserve(vertexFaces.size() + mayaPoints.length());
    MIntArray neighbors, faces;
    // Vertices come in index order, so with empty outputs entry v of both tables belongs to the
    // point at 3 * v.
    for (; !itVertex.isDone(); itVertex.next())
    {
        TV_CHECK_MSTATUS_AND_RETURN_IT(itVertex.getConnectedVertices(neighbors));
        TV_CHECK_MSTATUS_AND_RETURN_IT(itVertex.getConnectedFaces(faces));
        vertexNeighbors.push_back(Utils::toUnsignedVec(neighbors));
        vertexFaces.push_back(Utils::toUnsignedVec(faces));
    }
    return MS::kSuccess;
}

} // namespace tovrik
