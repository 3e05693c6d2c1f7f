#pragma once
#include <Eigen/Core>

#include <vector>

#include "EmbreeAccel/EmbreeShim.h"

namespace tovrik {

// A ray in a level's local space; the direction need not be unit length.
struct Ray
{
    Eigen::Vector3f origin;
    Eigen::Vector3f direction;
};

// Closest hit of one ray: t in units of the direction's length, primID a triangle index
// of the level, u and v Embree's barycentric coordinates inside that triangle.
struct HitOut
{
    bool hit = false;
    float t = 0.0f;
    unsigned int primID = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// One Embree scene with one triangle geometry, on the device shared by all sculpt levels.
class EmbreeAccel
{
public:
    using PointMatrix = Eigen::Matrix<float, Eigen::Dynamic, 3>;
    // Rows of points in any layout: a PointMatrix, or a view of a flat x, y, z array, which the
    // build reads in place.
    using PointsRef = Eigen::Ref<const PointMatrix, 0, Eigen::Stride<Eigen::Dynamic, Eigen::Dynamic>>;

    EmbreeAccel();
    ~EmbreeAccel();
    EmbreeAccel(const EmbreeAccel&) = delete;
    EmbreeAccel& operator=(const EmbreeAccel&) = delete;

    static void ensureDevice();
    static RTCDevice device();

    void reset();
    // Replaces the scene by one over the rows of points and the triples of triangles. When
    // Embree cannot create or commit any part of it the index stays empty.
    void build(const PointsRef& points, const std::vector<unsigned int>& triangles);
    bool intersect(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction, HitOut& out) const;
    void queryPrimsInSphere(const Eigen::Vector3f& center, float radius, std::vector<unsigned int>& out) const;
    // The same candidates in a buffer the index keeps, so that the query of every brush stamp
    // allocates nothing; valid until the next query.
    const std::vector<unsigned int>& primsInSphere(const Eigen::Vector3f& center, float radius) const;

    RTCScene m_scene;
    RTCGeometry m_geometry;

    static RTCDevice s_device_;

private:
    mutable std::vector<unsigned int> m_candidates;
};

} // namespace tovrik
