#pragma once
// The few Embree calls whose form differs between Embree 3 and Embree 4. Everything else
// (devices, scenes, geometries, buffers, RTCRayHit, RTCPointQuery) is the same in both.
// TOVRIK_EMBREE_VERSION is set by the build (3 or 4).
#ifndef TOVRIK_EMBREE_VERSION
#define TOVRIK_EMBREE_VERSION 4
#endif

#if TOVRIK_EMBREE_VERSION >= 4
#include <embree4/rtcore.h>
#else
#include <embree3/rtcore.h>
#endif

#include <cmath>

namespace tovrik {
namespace embree_shim {

// Embree asserts (and without its assertions traverses with nonsense) on a ray or query point
// that is not finite or lies beyond its largest coordinate, FLT_LARGE; such queries are not made.
inline bool accepted(float x) { return std::fabs(x) <= 1.844e18f; }  // false for NaN

// Closest hit of one ray with default arguments; rayhit.hit.geomID stays as the caller set it,
// RTC_INVALID_GEOMETRY_ID, on a miss and for a ray Embree cannot take.
inline void intersect1(RTCScene scene, RTCRayHit& rayhit)
{
    const RTCRay& ray = rayhit.ray;
    if (!(accepted(ray.org_x) && accepted(ray.org_y) && accepted(ray.org_z) && accepted(ray.dir_x) &&
          accepted(ray.dir_y) && accepted(ray.dir_z)) ||
        std::isnan(ray.tnear) || std::isnan(ray.tfar))
        return;
#if TOVRIK_EMBREE_VERSION >= 4
    rtcIntersect1(scene, &rayhit);
#else
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcIntersect1(scene, &context, &rayhit);
#endif
}

// Point query on a freshly initialised context; queryFunc is called for every primitive
// whose bounds meet the query sphere, with userPtr handed through. A query point or radius
// that is not finite meets nothing.
inline bool pointQuery(RTCScene scene, RTCPointQuery& query, RTCPointQueryFunction queryFunc, void* userPtr)
{
    if (!(accepted(query.x) && accepted(query.y) && accepted(query.z) && std::isfinite(query.radius))) return false;
    RTCPointQueryContext context;
    rtcInitPointQueryContext(&context);
    return rtcPointQuery(scene, &query, &context, queryFunc, userPtr);
}

} // namespace embree_shim
} // namespace tovrik
