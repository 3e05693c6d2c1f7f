// Data commands: the 1024 x 1024 vector displacement extraction of a sculpted patch of 10,000
// faces, and the command's whole run around it; tvGetAreaVertices on a sculpted area of 10,200
// vertices, beside the plain farthest-point sampling of the same area.
#include <benchmark/benchmark.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MStringArray.h>

#include <cmath>
#include <vector>

#include "../tests/plugin/Commands/AreaSamplingReference.h"
#include "../tests/plugin/CorrectiveShape/CorrectiveShapeFixture.h"
#include "Commands/ExtractVectorDisplacementCmd/MeshToVector.h"
#include "HostTesting.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Utils.h"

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

namespace {

// A 101 x 100 face plane (10,302 vertices) under a tvCorrectiveShape whose selected layer moves
// vertices 0 .. 10,199 up: the area. Gives the deformer's name, the area and the output's rings.
std::string sculptedArea(std::vector<int>& area, std::vector<MIntArray>& rings)
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
    hosttest::loadPlugin();
    MGlobal::executeCommand("polyPlane -w 10 -h 10 -sx 101 -sy 100 -n plane");
    MStringArray created;
    MGlobal::executeCommand("deformer -type tvCorrectiveShape plane", created);
    MGlobal::executeCommand(MString("tvAddLayer -d ") + created[0]);
    const MObject deformer = cstest::nodeNamed(created[0]);
    MPlug layer = MPlug(deformer, tovrik::CorrectiveShape::aLayer).elementByLogicalIndex(0);
    layer.child(tovrik::CorrectiveShape::aSelected).setBool(true);
    MPlug perGeo = layer.child(tovrik::CorrectiveShape::aPerGeometry).elementByLogicalIndex(0);
    cstest::Points offset = cstest::meshPoints("planeShape");
    area.clear();
    for (int v = 0; v < 10200; ++v)
    {
        offset[3 * static_cast<size_t>(v) + 1] += 0.5f;
        area.push_back(v);
    }
    cstest::setFloats(perGeo.child(tovrik::CorrectiveShape::aOffsetPoints), offset);
    const MObject mesh = MPlug(deformer, MPxGeometryFilter::outputGeom).elementByLogicalIndex(0).asMObject();
    tovrik::Utils::getRingVertices(mesh, rings);
    return created[0].asChar();
}

} // namespace

// Every vertex of the area in sampling order: the whole command, from the layer to the result.
static void BM_GetAreaVertices10200Nv100000(benchmark::State& state)
{
    std::vector<int> area;
    std::vector<MIntArray> rings;
    const std::string deformer = sculptedArea(area, rings);
    const MString command = MString("tvGetAreaVertices -nv 100000 -d ") + deformer.c_str();
    for (auto _ : state)
    {
        MIntArray result;
        MGlobal::executeCommand(command, result);
        benchmark::DoNotOptimize(result.length());
        if (result.length() != area.size()) state.SkipWithError("the command did not sample the whole area");
    }
}
BENCHMARK(BM_GetAreaVertices10200Nv100000)->Unit(benchmark::kMillisecond);

// The plain sampling (a full search per sample) of the same area, for comparison: what the
// command cost before.
static void BM_AreaSamplingPlain10200Nv100000(benchmark::State& state)
{
    std::vector<int> area;
    std::vector<MIntArray> rings;
    const std::string deformer = sculptedArea(area, rings);
    std::vector<int> plain;
    for (auto _ : state)
    {
        plain = arearef::sample(area, rings, 100000);
        benchmark::DoNotOptimize(plain.size());
    }
    MIntArray result;
    MGlobal::executeCommand(MString("tvGetAreaVertices -nv 100000 -d ") + deformer.c_str(), result);
    bool same = result.length() == plain.size();
    for (unsigned int i = 0; same && i < result.length(); ++i) same = result[i] == plain[i];
    if (!same) state.SkipWithError("the command's samples differ from the plain sampling");
}
BENCHMARK(BM_AreaSamplingPlain10200Nv100000)->Unit(benchmark::kMillisecond)->Iterations(1);
