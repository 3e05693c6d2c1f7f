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

namespace tovrik {
namespace embree_shim {

// Closest hit of one ray with default arguments; rayhit.hit.geomID stays
// RTC_INVALID_GEOMETRY_ID on a miss.
inline void intersect1(RTCScene scene, RTCRayHit& rayhit)
{
#if TOVRIK_EMBREE_VERSION >= 4
    rtcIntersect1(scene, &rayhit);
#else
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcIntersect1(scene, &context, &rayhit);
#endif
}

// Point query on a freshly initialised context; queryFunc is called for every primitive
// whose bounds meet the query sphere, with userPtr handed through.
inline bool pointQuery(RTCScene scene, RTCPointQuery& query, RTCPointQueryFunction queryFunc, void* userPtr)
{
    RTCPointQueryContext context;
    rtcInitPointQueryContext(&context);
    return rtcPointQuery(scene, &query, &context, queryFunc, userPtr);
}

} // namespace embree_shim
} // namespace tovrik
