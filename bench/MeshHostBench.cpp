// Stand-in host meshes at 1M triangles: topology build, the ring walk of the mesh extraction,
// normals and triangles, ray casts and closest points. The topology build, mesh creation and the
// plug-in's ring building also run at about 16k, 250k and 1M vertices, to show how they scale.
#include <benchmark/benchmark.h>

#include <maya/MFloatVectorArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshVertex.h>
#include <maya/MMeshIntersector.h>

#include <map>
#include <random>

#include "../tests/plugin/Mesh/PolyFixtures.h"
#include "Utils/Utils.h"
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

// Quad grids of side x side quads: 16,384, 250,000 and 1,000,000 vertices.
void gridSides(benchmark::internal::Benchmark* b) { b->Arg(127)->Arg(499)->Arg(999); }

void BM_HostTopologyBuildGrid(benchmark::State& state)
{
    static std::map<int, std::shared_ptr<hostimpl::MeshDataImpl>> made;
    const int side = static_cast<int>(state.range(0));
    auto& data = made[side];
    if (!data) data = hostimpl::makePlaneMesh(side, side, side, side);
    for (auto _ : state) benchmark::DoNotOptimize(hostimpl::buildMeshTopology(*data->geometry));
    state.counters["vertices"] = double(data->geometry->points.size());
}
BENCHMARK(BM_HostTopologyBuildGrid)->Apply(gridSides)->Unit(benchmark::kMillisecond);

// A grid of n x n quads subdivided once and numbered as a Catmull-Clark refiner numbers it (face
// points, edge points, vertex points): 16,641, 251,001 and 1,002,001 vertices.
void refinedSides(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(250)->Arg(500); }

const polyfix::PolyMesh& refinedGrid(int n)
{
    static std::map<int, polyfix::PolyMesh> made;
    auto found = made.find(n);
    if (found == made.end())
        found = made.emplace(n, polyfix::refinerNumbered(polyfix::catmullClark(polyfix::grid(n, n, float(n))))).first;
    return found->second;
}

void BM_HostTopologyBuildRefined(benchmark::State& state)
{
    const polyfix::PolyMesh& m = refinedGrid(static_cast<int>(state.range(0)));
    hostimpl::MeshGeometry g;
    std::vector<MFloatPoint> points(m.numVertices());
    for (unsigned i = 0; i < m.numVertices(); ++i)
        points[i] = MFloatPoint(m.points[3 * i], m.points[3 * i + 1], m.points[3 * i + 2]);
    g.points = points;
    g.faceCounts = std::vector<int>(m.counts.begin(), m.counts.end());
    g.faceConnects = std::vector<int>(m.connects.begin(), m.connects.end());
    for (auto _ : state) benchmark::DoNotOptimize(hostimpl::buildMeshTopology(g));
    state.counters["vertices"] = double(m.numVertices());
}
BENCHMARK(BM_HostTopologyBuildRefined)->Apply(refinedSides)->Unit(benchmark::kMillisecond);

// MFnMesh::create into mesh data from double-precision points, as the plug-in calls it.
void BM_HostMeshCreate(benchmark::State& state)
{
    const polyfix::PolyMesh& m = refinedGrid(static_cast<int>(state.range(0)));
    MPointArray points;
    for (unsigned i = 0; i < m.numVertices(); ++i)
        points.append(m.points[3 * i], m.points[3 * i + 1], m.points[3 * i + 2]);
    MIntArray counts, connects;
    for (unsigned c : m.counts) counts.append(static_cast<int>(c));
    for (unsigned c : m.connects) connects.append(static_cast<int>(c));
    for (auto _ : state)
    {
        MFnMeshData dataFn;
        MObject data = dataFn.create();
        MFnMesh fn;
        fn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points, counts, connects, data);
        benchmark::DoNotOptimize(fn.numVertices());
    }
    state.counters["vertices"] = double(m.numVertices());
}
BENCHMARK(BM_HostMeshCreate)->Apply(refinedSides)->Unit(benchmark::kMillisecond);

// The plug-in's ring building as a whole: mesh creation, topology, the vertex iteration.
void BM_HostBuildRings(benchmark::State& state)
{
    const polyfix::PolyMesh& m = refinedGrid(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<std::vector<uint32_t>> rings, faces;
        tovrik::Utils::buildRings(m.points, m.connects, m.counts, rings, faces);
        benchmark::DoNotOptimize(rings.size());
    }
    state.counters["vertices"] = double(m.numVertices());
}
BENCHMARK(BM_HostBuildRings)->Apply(refinedSides)->Unit(benchmark::kMillisecond);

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
