// Data commands: the 1024 x 1024 vector displacement extraction of a sculpted patch of 10,000
// faces, and the command's whole run around it.
#include <benchmark/benchmark.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <vector>

#include "Commands/ExtractVectorDisplacementCmd/MeshToVector.h"
#include "HostTesting.h"

namespace {

// A 100 x 100 face plane (101 x 101 vertices, UVs filling the unit square) with a round bump.
MDagPath sculptedPatch()
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
    hosttest::loadPlugin();
    MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 100 -sy 100 -n patch");
    MSelectionList list;
    list.add("patchShape");
    MDagPath path;
    list.getDagPath(0, path);
    MFnMesh meshFn(path);
    MPointArray points;
    meshFn.getPoints(points);
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        const double r2 = points[i].x * points[i].x + points[i].z * points[i].z;
        points[i].y = 0.3 * std::exp(-r2 / 0.1);
    }
    meshFn.setPoints(points);
    return path;
}

} // namespace

static void BM_ExtractVectorMap1024Of10kFaces(benchmark::State& state)
{
    const MDagPath path = sculptedPatch();
    std::vector<float> map;
    for (auto _ : state)
    {
        tovrik::MeshToVector::extract(path, map, 1024);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["texels"] = 1024.0 * 1024.0;
}
BENCHMARK(BM_ExtractVectorMap1024Of10kFaces)->Unit(benchmark::kMillisecond);

static void BM_ExtractVectorDisplacementCommand(benchmark::State& state)
{
    sculptedPatch();
    for (auto _ : state) benchmark::DoNotOptimize(MGlobal::executeCommand("tvExtractVectorDisplacement -m patchShape"));
}
BENCHMARK(BM_ExtractVectorDisplacementCommand)->Unit(benchmark::kMillisecond);
