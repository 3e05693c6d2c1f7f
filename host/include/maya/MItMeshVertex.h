#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <memory>

namespace hostimpl { class MeshCursor; }

MAYA_NAMESPACE_OPEN

// Iterator over the vertices of a mesh, in vertex index order.
//
// Order of the connected lists (the stand-in keeps Maya's rotational order, which ring-based
// code relies on): getConnectedFaces lists the polygons around the vertex walking against their
// winding, i.e. after face f comes the polygon across the edge from the vertex to the corner
// that follows it in f (clockwise seen from the side the normals face). getConnectedVertices
// and getConnectedEdges are parallel to each other: neighbour k is the corner that precedes the
// vertex in face k, so face k lies between neighbour k and neighbour k + 1. An interior vertex
// has as many neighbours as faces and starts at its lowest-numbered face; a border vertex starts
// at a border edge and has one neighbour more than faces. For a 4-valent interior vertex,
// neighbours 0/2 and 1/3 are opposite; reversing a Catmull-Clark face point's face list visits
// the coarse polygon's corners in that polygon's winding order. Non-manifold vertices list
// their fans one after another, border fans first, everything once.
class MItMeshVertex
{
public:
    MItMeshVertex(MObject& polyObject, MStatus* ReturnStatus = NULL);
    MItMeshVertex(const MDagPath& polyObject, MObject& component = MObject::kNullObj,
                  MStatus* ReturnStatus = NULL);
    virtual ~MItMeshVertex();

    bool isDone(MStatus* ReturnStatus = NULL);
    MStatus next();
    MStatus reset();
    MStatus reset(MObject& polyObject, const MObject& component = MObject::kNullObj);
    int count(MStatus* ReturnStatus = NULL);
    int index(MStatus* ReturnStatus = NULL);
    MStatus setIndex(int index, int& prevIndex);

    MPoint position(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL);
    MStatus setPosition(const MPoint& point, MSpace::Space space = MSpace::kObject);
    MStatus translateBy(const MVector& vector, MSpace::Space space = MSpace::kObject);
    MStatus updateSurface();
    MStatus getNormal(MVector& vectorNormal, MSpace::Space space = MSpace::kObject);

    MStatus getConnectedVertices(MIntArray& vertexList);
    MStatus getConnectedFaces(MIntArray& faceList);
    MStatus getConnectedEdges(MIntArray& edgeList);
    MStatus numConnectedEdges(int& edgeCount) const;
    MStatus numConnectedFaces(int& faceCount) const;
    bool onBoundary(MStatus* ReturnStatus = NULL);

    // UVs of this vertex in each of its faces that has one (faceIds in connected-face order).
    MStatus getUVs(MFloatArray& uArray, MFloatArray& vArray, MIntArray& faceIds, const MString* uvSet = NULL) const;
    // The UV of this vertex in its first face that has one.
    MStatus getUV(float2& uvPoint, const MString* uvSet = NULL);

private:
    std::unique_ptr<hostimpl::MeshCursor> m_cursor;
};

MAYA_NAMESPACE_CLOSE
