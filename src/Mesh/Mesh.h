#pragma once
#include <maya/MBoundingBox.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>

#include <Eigen/Core>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "EmbreeAccel/EmbreeAccel.h"
#include "Mesh/ListTable.h"

namespace tovrik {

// Role of a vertex with respect to the next coarser level.
enum VertexSubdTag : std::int32_t
{
    kNone = 0,
    kVertexPoint = 1,
    kFacePoint = 2,
    kEdgePoint = 3
};

// One resolution level of the sculpt mesh. Fields are public: tools, brushes, drawing and the
// multi-resolution code read and write them and call the operations below to keep the
// derived tables in step. The per-polygon, per-vertex triangle and spring lists that the level
// builds itself are flat tables (ListTable), read like vectors of vectors.
class Mesh
{
public:
    Mesh(const std::vector<float>& points, const std::vector<unsigned int>& faceConnects,
         const std::vector<unsigned int>& faceCounts, const std::vector<std::vector<unsigned int>>& vertexNeighbors,
         const std::vector<std::vector<unsigned int>>& vertexFaces);
    // The same, taking over the caller's tables instead of copying them.
    Mesh(std::vector<float>&& points, std::vector<unsigned int>&& faceConnects, std::vector<unsigned int>&& faceCounts,
         std::vector<std::vector<unsigned int>>&& vertexNeighbors, std::vector<std::vector<unsigned int>>&& vertexFaces);
    Mesh(std::vector<float>&& points, std::vector<unsigned int>&& faceConnects, std::vector<unsigned int>&& faceCounts,
         ListTable&& vertexNeighbors, ListTable&& vertexFaces);

    unsigned int setVisibility(const std::vector<bool>& visibility);
    void buildWireframe(const std::vector<bool>& mask);
    MStatus computeNormals();
    MStatus computeNormals(const std::unordered_set<unsigned int>& vertices);
    bool buildSprings();
    MStatus setPoints(const std::vector<float>& points);
    MBoundingBox getBoundingBox() const;
    MStatus setNormals(const std::vector<float>& normals);
    MPoint getVertexPosition(unsigned int index) const;

    // Ray index and spatial queries, in the level's local space.
    void rebuildAccel();
    void ensureAccelBuilt();
    bool intersectRayLocal(const Ray& ray, Eigen::Vector3f& hitPoint, Eigen::Vector3f& hitNormal);
    std::vector<unsigned int> verticesInSphereLocal(const Eigen::Vector3f& center, float radius);
    // The same query into a caller's list (emptied first), so a stroke refills one buffer per stamp.
    void verticesInSphereLocal(const Eigen::Vector3f& center, float radius, std::vector<std::int32_t>& out);

    // m_pointsB while m_usePointsB is set, else m_pointsA.
    const std::vector<float>& activePoints() const { return m_usePointsB ? m_pointsB : m_pointsA; }
    std::vector<float>& activePoints() { return m_usePointsB ? m_pointsB : m_pointsA; }

    std::vector<float> m_pointsA;
    std::vector<float> m_pointsB;
    bool m_usePointsB;
    std::vector<float> m_vertexColors;
    std::vector<float> m_freezeWeights;
    std::vector<float> m_normals;
    std::vector<unsigned int> m_triangles;
    std::vector<unsigned int> m_wireframeIndices;
    ListTable m_faces;
    ListTable m_vertexNeighbors;
    ListTable m_vertexFaces;
    ListTable m_vertexTriangles;
    std::vector<VertexSubdTag> m_subdTags;
    std::vector<unsigned int> m_faceConnects;
    std::vector<unsigned int> m_faceCounts;
    ListTable m_springs;
    std::vector<std::int32_t> indicesOnLowerLevel;
    std::vector<bool> m_visibility;
    std::unique_ptr<EmbreeAccel> m_accel;
    std::vector<std::int32_t> m_vertexStamps;
    std::vector<std::int32_t> m_triangleStamps;
    std::unordered_set<unsigned int> m_changedVertices;

    // Source of fresh visit marks, shared by all levels of all meshes; starts at 1 and only grows.
    static std::int32_t selTag;

private:
    void buildAccel();
    template <class Index>
    void collectVerticesInSphere(const Eigen::Vector3f& center, float radius, std::vector<Index>& result);

    // Per-triangle cross products of the last full normal pass, kept for the next one.
    std::vector<Eigen::Vector3f> m_triangleCross;
};

} // namespace tovrik
