#pragma once
// Bounding-volume tree over a mesh's fan triangles: the ray casts of MFnMesh::closestIntersection
// and the closest-point queries of MMeshIntersector.
#include <limits>
#include <vector>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include "mesh/MeshData.h"
#include "mesh/MeshTopology.h"

namespace hostimpl {

struct TreeTriangle
{
    int face;       // polygon
    int local;      // triangle index within the polygon (fan order)
    int v[3];       // vertex ids
};

class TriangleTree
{
public:
    // Triangles of the geometry with its points taken through matrix (row vectors).
    TriangleTree(const MeshGeometry& geometry, const MeshTopology& topology, const MMatrix& matrix);

    struct RayHit
    {
        bool hit = false;
        double t = 0;        // hit = source + t * direction
        int triangle = -1;   // into triangles()
        double b0 = 0, b1 = 0;  // hit = b0 * p0 + b1 * p1 + (1 - b0 - b1) * p2
    };
    // Nearest hit with t in [tMin, tMax]; both faces of a triangle count. tolerance widens the
    // triangle's edges (barycentric slack).
    RayHit intersect(const MPoint& source, const MVector& direction, double tMin, double tMax,
                     double tolerance) const;

    struct Closest
    {
        bool found = false;
        double distance2 = 0;
        int triangle = -1;
        MPoint point;
        double b0 = 0, b1 = 0;  // as in RayHit
    };
    Closest closestPoint(const MPoint& query, double maxDistance = std::numeric_limits<double>::max()) const;

    const std::vector<TreeTriangle>& triangles() const { return m_triangles; }
    const std::vector<MPoint>& points() const { return m_points; }
    std::uint64_t pointsRevision() const { return m_revision; }

private:
    struct Node
    {
        double lo[3], hi[3];
        int left = -1, right = -1;  // children; leaf when left < 0
        int begin = 0, end = 0;     // leaf range into m_order
    };
    int build(int begin, int end);

    std::vector<MPoint> m_points;
    std::vector<TreeTriangle> m_triangles;
    std::vector<int> m_order;
    std::vector<Node> m_nodes;
    std::vector<double> m_bounds;  // build only: per triangle lo[3], hi[3], centre[3]
    std::uint64_t m_revision = 0;
};

// Ray (source o, direction d) against triangle (p0, p1, p2), both faces: the ray parameter and
// barycentrics (hit = b0 p0 + b1 p1 + (1-b0-b1) p2); tolerance widens the edges.
bool rayTriangle(const MPoint& o, const MVector& d, const MPoint& p0, const MPoint& p1, const MPoint& p2,
                 double tolerance, double& t, double& b0, double& b1);

// Closest point of triangle (a, b, c) to p, with barycentrics: result = b0 a + b1 b + (1-b0-b1) c.
MPoint closestPointOnTriangle(const MPoint& p, const MPoint& a, const MPoint& b, const MPoint& c, double& b0,
                              double& b1);

} // namespace hostimpl
