#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <cfloat>
#include <memory>

namespace hostimpl { class TriangleTree; }

MAYA_NAMESPACE_OPEN

// A point on a mesh found by MMeshIntersector. The point and normal are in the mesh's object
// space; the normal is the vertex normals interpolated across the triangle, normalised. The
// barycentric coordinates refer to the triangle's fan corners (c0, ck, ck+1):
// point = u * c0 + v * ck + (1 - u - v) * ck+1.
class MPointOnMesh
{
public:
    MPointOnMesh();
    MPointOnMesh(const MPointOnMesh& other);
    MPointOnMesh& operator=(const MPointOnMesh& other);

    MFloatPoint& getPoint();
    MFloatVector& getNormal();
    void getBarycentricCoords(float& u, float& v) const;
    int faceIndex() const;
    int triangleIndex() const;  // within the face, fan order

private:
    friend class MMeshIntersector;
    MFloatPoint m_point;
    MFloatVector m_normal;
    float m_u = 0.0f, m_v = 0.0f;
    int m_face = -1;
    int m_triangle = -1;
};

// Closest points on a mesh. create() takes the mesh and its object-to-world matrix; query
// points are given in that world space and answers come back in the mesh's object space.
class MMeshIntersector
{
public:
    MMeshIntersector();
    virtual ~MMeshIntersector();

    MStatus create(MObject& meshObject, const MMatrix& matrix = MMatrix::identity, const MIntArray* facesOfInterest = NULL);
    bool isCreated() const;
    // kFailure when the intersector has not been created or no point lies within maxDistance.
    MStatus getClosestPoint(const MPoint& point, MPointOnMesh& meshPoint, double maxDistance = DBL_MAX) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

MAYA_NAMESPACE_CLOSE
