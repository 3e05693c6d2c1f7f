/*
 * Wraps one Embree triangle scene for closest-hit rays and sphere queries. build copies points and
 * indices into buffers owned by Embree, so later changes to the source arrays are not seen until
 * the next build. Queries on an empty index report a miss or an empty list. The device is created
 * on first use and shared through a static member.
 */
#include "EmbreeAccel/EmbreeAccel.h"

#include <limits>

namespace tovrik {

RTCDevice EmbreeAccel::s_device_ = nullptr;

namespace {

// Prints nothing; build reads the device's error state itself to decide whether to keep the scene.
void embreeErrorFn(void* /*userPtr*/, RTCError /*code*/, const char* /*str*/) {}

// Records the id without a distance test, so the list is a superset: triangles whose bounds meet
// the sphere. The exact test is left to the caller.
bool pointQueryCollectPrimIDs(RTCPointQueryFunctionArguments* args)
{
    static_cast<std::vector<unsigned int>*>(args->userPtr)->push_back(args->primID);
    return true;
}

} // namespace

EmbreeAccel::EmbreeAccel() : m_scene(nullptr), m_geometry(nullptr) {}

EmbreeAccel::~EmbreeAccel() { reset(); }

void EmbreeAccel::ensureDevice()
{
    if (s_device_) return;
    s_device_ = rtcNewDevice(nullptr);
    if (s_device_) rtcSetDeviceErrorFunction(s_device_, embreeErrorFn, nullptr);
}

RTCDevice EmbreeAccel::device()
{
    ensureDevice();
    return s_device_;
}

// Clearing the handles makes a second call harmless, which the destructor relies on after a failed
// build.
void EmbreeAccel::reset()
{
    if (m_geometry)
    {
        rtcReleaseGeometry(m_geometry);
        m_geometry = nullptr;
    }
    if (m_scene)
    {
        rtcReleaseScene(m_scene);
        m_scene = nullptr;
    }
}

void EmbreeAccel::build(const PointsRef& points, const std::vector<unsigned int>& triangles)
{
    reset();
    RTCDevice dev = device();
    if (!dev) return;
    rtcGetDeviceError(dev);  // start from a clean error state

    m_scene = rtcNewScene(dev);
    if (!m_scene) return;
    m_geometry = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
    if (!m_geometry)
    {
        reset();
        return;
    }

    const size_t numVertices = static_cast<size_t>(points.rows());
    float* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
        m_geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), numVertices));
    const size_t numTriangles = triangles.size() / 3;
    unsigned int* indices = static_cast<unsigned int*>(rtcSetNewGeometryBuffer(
        m_geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned int), numTriangles));
    // A null buffer counts as a failure only when something had to be stored in it.
    if ((!vertices && numVertices > 0) || (!indices && numTriangles > 0))
    {
        reset();
        return;
    }
    for (size_t i = 0; i < numVertices; ++i)
    {
        vertices[3 * i + 0] = points(i, 0);
        vertices[3 * i + 1] = points(i, 1);
        vertices[3 * i + 2] = points(i, 2);
    }
    for (size_t i = 0; i < 3 * numTriangles; ++i) indices[i] = triangles[i];

    rtcCommitGeometry(m_geometry);
    rtcAttachGeometry(m_scene, m_geometry);
    // The scene holds its own reference once the geometry is attached. Dropping ours and nulling
    // the handle keeps reset from releasing it twice.
    rtcReleaseGeometry(m_geometry);
    m_geometry = nullptr;
    rtcCommitScene(m_scene);
    // A scene Embree could not build answers nothing; drop it rather than query it.
    if (rtcGetDeviceError(dev) != RTC_ERROR_NONE) reset();
}

// On a miss out is left untouched, so the caller must go by the return value.
bool EmbreeAccel::intersect(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction, HitOut& out) const
{
    if (!m_scene) return false;
    RTCRayHit rh;
    rh.ray.org_x = origin.x();
    rh.ray.org_y = origin.y();
    rh.ray.org_z = origin.z();
    rh.ray.dir_x = direction.x();
    rh.ray.dir_y = direction.y();
    rh.ray.dir_z = direction.z();
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = std::numeric_limits<float>::infinity();
    rh.ray.time = 0.0f;
    rh.ray.mask = 0xFFFFFFFFu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    // Embree writes the hit fields only when it finds one, so the invalid id set here is what
    // marks a miss afterwards.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    embree_shim::intersect1(m_scene, rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    out.hit = true;
    // Embree shortens tfar to the closest hit's distance.
    out.t = rh.ray.tfar;
    out.primID = rh.hit.primID;
    out.u = rh.hit.u;
    out.v = rh.hit.v;
    return true;
}

void EmbreeAccel::queryPrimsInSphere(const Eigen::Vector3f& center, float radius,
                                     std::vector<unsigned int>& out) const
{
    out.clear();
    if (!m_scene) return;
    RTCPointQuery query;
    query.x = center.x();
    query.y = center.y();
    query.z = center.z();
    query.time = 0.0f;
    query.radius = radius;
    embree_shim::pointQuery(m_scene, query, pointQueryCollectPrimIDs, &out);
}

// The buffer is shared by all calls on this index, const or not, so two threads must not query
// through here at the same time.
const std::vector<unsigned int>& EmbreeAccel::primsInSphere(const Eigen::Vector3f& center, float radius) const
{
    queryPrimsInSphere(center, radius, m_candidates);
    return m_candidates;
}

} // namespace tovrik
