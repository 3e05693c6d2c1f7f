#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <memory>

namespace hostimpl { class MeshCursor; }

MAYA_NAMESPACE_OPEN

// Iterator over the polygons of a mesh, in polygon index order. Triangles are the polygon's fan:
// a polygon of n corners c0..c(n-1) has the n - 2 triangles (c0, c1, c2), (c0, c2, c3), ...
class MItMeshPolygon
{
public:
    MItMeshPolygon(const MObject& polyObject, MStatus* ReturnStatus = NULL);
    MItMeshPolygon(const MDagPath& polyObject, MObject& component = MObject::kNullObj,
                   MStatus* ReturnStatus = NULL);
    virtual ~MItMeshPolygon();

    bool isDone(MStatus* ReturnStatus = NULL);
    MStatus next();
    MStatus reset();
    MStatus reset(MObject& polyObject, const MObject& component = MObject::kNullObj);
    unsigned int count(MStatus* ReturnStatus = NULL);
    unsigned int index(MStatus* ReturnStatus = NULL);
    // An index outside the mesh fails and leaves the iterator where it was.
    MStatus setIndex(int index, int& prevIndex);

    unsigned int polygonVertexCount(MStatus* ReturnStatus = NULL);
    MStatus getVertices(MIntArray& vertices);
    unsigned int vertexIndex(int index, MStatus* ReturnStatus = NULL);
    MStatus getEdges(MIntArray& edges);
    MStatus getConnectedFaces(MIntArray& faces);
    MPoint point(int index, MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL);
    void getPoints(MPointArray& pointArray, MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL);
    MPoint center(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL);
    MStatus getNormal(MVector& normal, MSpace::Space space = MSpace::kObject) const;
    MStatus getArea(double& area, MSpace::Space space = MSpace::kObject);
    bool onBoundary(MStatus* ReturnStatus = NULL);

    MStatus numTriangles(int& triCount) const;
    MStatus getTriangle(int localTriIndex, MPointArray& points, MIntArray& vertexList,
                        MSpace::Space space = MSpace::kObject) const;
    MStatus getTriangles(MPointArray& points, MIntArray& vertexList, MSpace::Space space = MSpace::kObject) const;

    // UVs of the polygon's corners in the set (null: the current set). A polygon has UVs when
    // every corner has one.
    bool hasUVs(MStatus* ReturnStatus = NULL) const;
    bool hasUVs(const MString& uvSet, MStatus* ReturnStatus = NULL) const;
    MStatus getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet = NULL) const;
    MStatus getUV(int vertex, float2& uvPoint, const MString* uvSet = NULL) const;
    MStatus getUVIndex(int vertex, int& index, const MString* uvSet = NULL);
    // The point of the polygon at a UV: the UV is located in one of the fan triangles' UV images
    // (within tolerance) and mapped through its barycentric coordinates; fails outside them.
    MStatus getPointAtUV(MPoint& pt, float2& uvPoint, MSpace::Space space = MSpace::kObject,
                         const MString* uvSet = NULL, float tolerance = 0.0);

private:
    int currentFace() const;
    std::unique_ptr<hostimpl::MeshCursor> m_cursor;
};

MAYA_NAMESPACE_CLOSE
