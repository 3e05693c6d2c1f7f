// Stand-in host meshes at 1M triangles: topology build, the ring walk of the mesh extraction,
// closest points.
#include <benchmark/benchmark.h>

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

} // namespace
