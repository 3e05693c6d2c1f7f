#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <memory>

#ifndef kInstanceUnspecified
#define kInstanceUnspecified -1
#endif

namespace hostimpl { class MeshAccess; class TriangleTree; }

MAYA_NAMESPACE_OPEN

// How closestIntersection may accelerate repeated casts (a cached grid in Maya; the stand-in
// caches a bounding-volume tree until freeCachedIntersectionAccelerator).
class MMeshIsectAccelParams
{
public:
    MMeshIsectAccelParams();

private:
    friend class MFnMesh;
    int m_divisions[3] = {0, 0, 0};  // 0: chosen automatically
};

// Polygon mesh function set, attached to mesh data (object space only: kWorld equals kObject),
// a mesh shape node, or a DAG path to a mesh shape (kWorld applies the path's world matrix).
//
// Triangulation (getTriangles, closestIntersection's triangle ids): each polygon of n >= 3
// corners c0..c(n-1) is the fan (c0, c1, c2), (c0, c2, c3), ..., (c0, c(n-2), c(n-1)), n - 2
// triangles; polygons of fewer corners have none.
// Normals: the stand-in has no hard edges, so there is one normal per vertex (numNormals equals
// numVertices): the plain average of its polygons' unit normals (with angleWeighted, weighted by
// the polygons' corner angles there), normalised.
class MFnMesh : public MFnDagNode
{
public:
    MFnMesh();
    MFnMesh(MObject& object, MStatus* ReturnStatus = NULL);
    MFnMesh(const MObject& object, MStatus* ReturnStatus = NULL);
    MFnMesh(const MDagPath& object, MStatus* ReturnStatus = NULL);
    ~MFnMesh() override;
    MFn::Type type() const override;

    MStatus setObject(MObject& object) override;
    MStatus setObject(const MObject& object) override;
    MStatus setObject(const MDagPath& path);

    // Builds a mesh. With mesh data as owner, the data holds the new mesh and is returned;
    // without an owner a transform with a mesh shape is added to the scene and the transform
    // returned. The function set is attached to the new mesh afterwards. The mesh gets an empty
    // UV set "map1".
    MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                   MObject parentOrOwner = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    MObject create(int numVertices, int numPolygons, const MPointArray& vertexArray, const MIntArray& polygonCounts,
                   const MIntArray& polygonConnects, MObject parentOrOwner = MObject::kNullObj,
                   MStatus* ReturnStatus = NULL);
    // Copies the source mesh (points, polygons, UV sets) into the owner, as create does.
    MObject copy(const MObject& source, MObject parentOrOwner = MObject::kNullObj, MStatus* ReturnStatus = NULL);

    int numVertices(MStatus* ReturnStatus = NULL) const;
    int numEdges(MStatus* ReturnStatus = NULL) const;
    int numPolygons(MStatus* ReturnStatus = NULL) const;
    int numFaceVertices(MStatus* ReturnStatus = NULL) const;
    int numNormals(MStatus* ReturnStatus = NULL) const;
    int polygonVertexCount(int polygonId, MStatus* ReturnStatus = NULL) const;

    MStatus getPoints(MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
    MStatus getPoints(MPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
    // The array must hold at least numVertices points; extra points are ignored.
    MStatus setPoints(MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
    MStatus setPoints(MPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
    MStatus getPoint(int vertexId, MPoint& pos, MSpace::Space space = MSpace::kObject) const;
    MStatus setPoint(int vertexId, const MPoint& pos, MSpace::Space space = MSpace::kObject);
    MStatus setPoint(int vertexId, const MFloatPoint& pos, MSpace::Space space = MSpace::kObject);

    MStatus getPolygonVertices(int polygonId, MIntArray& vertexList) const;
    MStatus getVertices(MIntArray& vertexCount, MIntArray& vertexList) const;
    MStatus getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const;
    MStatus getEdgeVertices(int edgeId, int2& vertexList) const;

    MStatus getPolygonNormal(int polygonId, MVector& normal, MSpace::Space space = MSpace::kObject) const;
    MStatus getVertexNormal(int vertexId, bool angleWeighted, MVector& normal,
                            MSpace::Space space = MSpace::kObject) const;
    MStatus getVertexNormals(bool angleWeighted, MFloatVectorArray& normals,
                             MSpace::Space space = MSpace::kObject) const;
    MStatus getNormals(MFloatVectorArray& normals, MSpace::Space space = MSpace::kObject) const;

    MStatus updateSurface();

    // UV sets. A null set name means the current set.
    int numUVSets(MStatus* ReturnStatus = NULL) const;
    MStatus getUVSetNames(MStringArray& setNames) const;
    MStatus getCurrentUVSetName(MString& setName, int instance = kInstanceUnspecified) const;
    MString currentUVSetName(MStatus* ReturnStatus = NULL, int instance = kInstanceUnspecified) const;
    MStatus setCurrentUVSetName(const MString& setName);
    MString createUVSetWithName(const MString& setName, MStatus* ReturnStatus = NULL);
    int numUVs(MStatus* ReturnStatus = NULL) const;
    int numUVs(const MString& uvSet, MStatus* ReturnStatus = NULL) const;
    MStatus getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet = NULL) const;
    MStatus setUVs(const MFloatArray& uArray, const MFloatArray& vArray, const MString* uvSet = NULL);
    MStatus getAssignedUVs(MIntArray& uvCounts, MIntArray& uvIds, const MString* uvSet = NULL) const;
    MStatus assignUVs(const MIntArray& uvCounts, const MIntArray& uvIds, const MString* uvSet = NULL);
    MStatus getPolygonUV(int polygonId, int vertexIndex, float& u, float& v, const MString* uvSet = NULL) const;
    MStatus getPolygonUVid(int polygonId, int vertexIndex, int& uvId, const MString* uvSet = NULL) const;

    // Nearest hit of the ray source + t * direction (t in units of the direction's length) with
    // 0 <= t <= maxParam, or |t| <= maxParam in both directions (the hit of smallest |t|; a
    // backward hit has a negative t). Both faces of every triangle count (no culling). faceIds
    // (with triIds: pairs of face and fan triangle) restrict the candidates. hitFace is the
    // polygon, hitTriangle its fan triangle (c0, ck, ck+1) as k - 1, and hitPoint =
    // hitBary1 * c0 + hitBary2 * ck + (1 - hitBary1 - hitBary2) * ck+1. With accelParams the
    // acceleration structure is cached on the function set until freeCachedIntersectionAccelerator.
    bool closestIntersection(const MFloatPoint& raySource, const MFloatVector& rayDirection, const MIntArray* faceIds,
                             const MIntArray* triIds, bool idsSorted, MSpace::Space space, float maxParam,
                             bool testBothDirections, MMeshIsectAccelParams* accelParams, MFloatPoint& hitPoint,
                             float* hitRayParam, int* hitFace, int* hitTriangle, float* hitBary1, float* hitBary2,
                             float tolerance = 1e-6, MStatus* ReturnStatus = NULL);
    static MMeshIsectAccelParams autoUniformGridParams();
    static MMeshIsectAccelParams uniformGridParams(int xDivs, int yDivs, int zDivs);
    MStatus freeCachedIntersectionAccelerator();

private:
    MObject createFrom(const void* geometry, MObject& owner, MStatus* ReturnStatus);
    std::unique_ptr<hostimpl::MeshAccess> m_mesh;
    std::shared_ptr<hostimpl::TriangleTree> m_accel;
    const void* m_accelGeometry = nullptr;  // what m_accel was built from
    std::shared_ptr<const void> m_accelTopology;
    bool m_accelWorld = false;
};

MAYA_NAMESPACE_CLOSE
