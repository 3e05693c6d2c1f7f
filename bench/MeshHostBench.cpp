// Stand-in host meshes at 1M triangles: topology build, the ring walk of the mesh extraction,
// normals and triangles, ray casts and closest points.
#include <benchmark/benchmark.h>

#include <maya/MFloatVectorArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshVertex.h>
#include <maya/MMeshIntersector.h>

#include <random>

#include "mesh/MeshTopology.h"
#include "mesh/Primitives.h"

namespace {

// 707 x 707 quads: 999,698 triangles, 501,264 vertices.
std::shared_ptr<hostimpl::MeshDataImpl> bigPlane()
{
    static auto data = hostimpl::makePlaneMesh(707, 707, 707, 707);
    return data;
}

void BM_HostTopologyBuild(benchmark::State& state)
{
    const auto data = bigPlane();
    for (auto _ : state) benchmark::DoNotOptimize(hostimpl::buildMeshTopology(*data->geometry));
}
BENCHMARK(BM_HostTopologyBuild)->Unit(benchmark::kMillisecond);

// What the mesh extraction does per vertex: neighbours, then faces (topology already cached).
void BM_HostVertexRingWalk(benchmark::State& state)
{
    MObject mesh(bigPlane());
    hostimpl::meshTopology(*bigPlane()->geometry);
    MIntArray ring, faces;
    for (auto _ : state)
    {
        MItMeshVertex it(mesh);
        for (; !it.isDone(); it.next())
        {
            it.getConnectedVertices(ring);
            it.getConnectedFaces(faces);
        }
        benchmark::DoNotOptimize(ring.length());
    }
}
BENCHMARK(BM_HostVertexRingWalk)->Unit(benchmark::kMillisecond);

void BM_HostIntersectorCreate(benchmark::State& state)
{
    MObject mesh(bigPlane());
    for (auto _ : state)
    {
        MMeshIntersector isect;
        isect.create(mesh);
        benchmark::DoNotOptimize(isect.isCreated());
    }
}
BENCHMARK(BM_HostIntersectorCreate)->Unit(benchmark::kMillisecond);

void BM_HostIntersectorClosestPoint(benchmark::State& state)
{
    MObject mesh(bigPlane());
    MMeshIntersector isect;
    isect.create(mesh);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-353.0, 353.0);
    MPointOnMesh pom;
    for (auto _ : state)
    {
        MPoint q(u(rng), 1.0, u(rng));
        isect.getClosestPoint(q, pom);
        benchmark::DoNotOptimize(pom.faceIndex());
    }
}
BENCHMARK(BM_HostIntersectorClosestPoint);

void BM_HostVertexNormals(benchmark::State& state)
{
    MObject mesh(bigPlane());
    MFnMesh fn(mesh);
    MFloatVectorArray normals;
    for (auto _ : state)
    {
        fn.getVertexNormals(false, normals);
        benchmark::DoNotOptimize(normals.length());
    }
}
BENCHMARK(BM_HostVertexNormals)->Unit(benchmark::kMillisecond);

void BM_HostGetTriangles(benchmark::State& state)
{
    MObject mesh(bigPlane());
    MFnMesh fn(mesh);
    MIntArray counts, verts;
    for (auto _ : state)
    {
        fn.getTriangles(counts, verts);
        benchmark::DoNotOptimize(verts.length());
    }
}
BENCHMARK(BM_HostGetTriangles)->Unit(benchmark::kMillisecond);

// One cast with the accelerator cached on the function set (built before timing).
void BM_HostClosestIntersection(benchmark::State& state)
{
    MObject mesh(bigPlane());
    MFnMesh fn(mesh);
    MMeshIsectAccelParams accel = MFnMesh::autoUniformGridParams();
    MFloatPoint hit;
    fn.closestIntersection({0, 1, 0}, {0, -1, 0}, nullptr, nullptr, false, MSpace::kObject, 10, false, &accel, hit,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-353.0f, 353.0f);
    for (auto _ : state)
    {
        const bool found = fn.closestIntersection({u(rng), 1, u(rng)}, {0, -1, 0}, nullptr, nullptr, false,
                                                  MSpace::kObject, 10, false, &accel, hit, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HostClosestIntersection);

} // namespace
