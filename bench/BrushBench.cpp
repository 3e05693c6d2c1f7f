// Brush stamps on a 1M-triangle sculpt level: one drag event's worth of clay stamps (sphere
// queries, weights, deltas, application) and one vector stamp of about 5,000 vertices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "../tests/plugin/Brushes/BrushFixtures.h"
#include "Context/Tools/SculptTool/Brushes/ClayBrush.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "Mesh/Mesh.h"
#include "core/HostState.h"

using namespace tovrik;

namespace {

// 707 x 707 quads with unit spacing: 999,698 triangles, 501,264 vertices.
constexpr unsigned kGrid = 707;
// pi r^2 = 5,000 vertices on a unit grid.
constexpr float kRadius = 39.9f;

Mesh& bigGrid()
{
    static std::shared_ptr<Mesh> mesh = [] {
        hostimpl::setEcho(false);
        return brushfix::grid(kGrid);
    }();
    return *mesh;
}

SculptData stampAt(const Eigen::Vector3f& c)
{
    SculptData d = brushfix::stamp(c, kRadius, 0.5f);
    d.radius2d = 60;
    return d;
}

} // namespace

// One drag event: the changed-vertex set emptied as the sculpt tool does, then ten stamps spaced
// 0.15 radius apart, each stroked and applied. The points are put back between iterations.
static void BM_ClayTenStamps5kVertices(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    const std::vector<float> start = mesh.activePoints();
    ClayBrush brush;
    brush.initStroke(&mesh, stampAt(Eigen::Vector3f(300, 350, 0)));
    size_t touched = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        mesh.m_changedVertices.clear();
        for (int i = 0; i < 10; ++i)
        {
            brush.stroke(stampAt(Eigen::Vector3f(300.0f + 0.15f * kRadius * float(i), 350.0f, 0.0f)));
            brush.applyStrokeDeltas();
            touched += brush.m_indices.size();
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        mesh.m_pointsA = start;
        mesh.m_pointsB = start;
    }
    state.counters["verticesPerStamp"] = double(touched) / (10.0 * double(state.iterations()));
    state.counters["budget_ms"] = 1000.0 / 240.0;
}
BENCHMARK(BM_ClayTenStamps5kVertices)->UseManualTime()->Unit(benchmark::kMillisecond);

// One vector stamp of about 5,000 vertices from a 1024 x 1024 map, re-stamped as a drag does
// (each stamp first puts back the previous one).
static void BM_VectorStamp5kVertices(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    const std::vector<float> start = mesh.activePoints();
    VectorBrush::m_mapResolution = 1024;
    VectorBrush::m_vectorMap.assign(3u * 1024u * 1024u, 0.0f);
    for (size_t i = 0; i < VectorBrush::m_vectorMap.size(); i += 3) VectorBrush::m_vectorMap[i + 2] = 0.25f;

    const Eigen::Vector3f c(350, 350, 0);
    VectorBrush brush;
    SculptData s = stampAt(c);
    brush.initStroke(&mesh, s);
    s.brushFrame = Eigen::Matrix4f::Identity();
    s.brushFrame.topLeftCorner<3, 3>() *= kRadius;
    s.brushFrame.col(3).head<3>() = c;
    for (auto _ : state)
    {
        brush.stroke(s);
        benchmark::DoNotOptimize(mesh.activePoints().data());
    }
    state.counters["vertices"] = double(brush.m_lastIndices.size());
    mesh.m_pointsA = start;
    mesh.m_pointsB = start;
    VectorBrush::m_vectorMap.clear();
    VectorBrush::m_mapResolution = 0;
}
BENCHMARK(BM_VectorStamp5kVertices)->Unit(benchmark::kMicrosecond);

// The sphere queries of the ten clay stamps alone, for comparison with the whole event.
static void BM_TenSphereQueries5kVertices(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    for (auto _ : state)
    {
        mesh.m_changedVertices.clear();
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(
                mesh.verticesInSphereLocal(Eigen::Vector3f(300.0f + 0.15f * kRadius * float(i), 350.0f, 0.0f), kRadius));
    }
}
BENCHMARK(BM_TenSphereQueries5kVertices)->Unit(benchmark::kMillisecond);
