// Stand-in dependency graph: a deformer chain's evaluation on a 250k-vertex plane, and the
// plug traffic of a sparse array walk (what the erase brush does to tweakLocation).
#include <benchmark/benchmark.h>

#include <maya/MDataHandle.h>
#include <maya/MFloatPoint.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MItGeometry.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>

#include <string>
#include <vector>

#include "command/Mel.h"
#include "core/HostState.h"
#include "dg/Dg.h"
#include "dg/DgAccess.h"

namespace {

class BenchDeformer : public MPxDeformerNode
{
public:
    static void* creator() { return new BenchDeformer; }
    static MStatus initialize()
    {
        MFnNumericAttribute p;
        aTweak = p.createPoint("tweak", "tw");
        p.setArray(true);
        p.setUsesArrayDataBuilder(true);
        addAttribute(aTweak);
        attributeAffects(aTweak, outputGeom);
        return MS::kSuccess;
    }
    MStatus deform(MDataBlock&, MItGeometry& iter, const MMatrix&, unsigned int) override
    {
        MPointArray pts;
        iter.allPositions(pts);
        for (unsigned i = 0; i < pts.length(); ++i) pts[i].y += 0.1;
        return iter.setAllPositions(pts);
    }
    inline static MObject aTweak;
};

struct Scene
{
    Scene()
    {
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        MObject none;
        MFnPlugin plugin(none, "bench", "1.0");
        plugin.registerNode("benchDeformer", MTypeId(0x7f0b1), BenchDeformer::creator, BenchDeformer::initialize,
                            MPxNode::kDeformerNode);
        hostimpl::melExecute("polyPlane -sx 499 -sy 499 -n p; deformer -type benchDeformer p;", false, false, nullptr);
        deformer = hostimpl::nodeByName("benchDeformer1");
        shape = hostimpl::nodeByName("pShape");
    }
    ~Scene() { hostimpl::resetHost(); }
    MObject deformer, shape;
};

// One dirty-and-pull of the visible shape: copy the input, deform it, hand it to the shape.
void BM_DeformerChainPull(benchmark::State& state)
{
    Scene s;
    MPlug envelope = MFnDependencyNode(s.deformer).findPlug("envelope", true);
    float e = 1.0f;
    for (auto _ : state)
    {
        e = e == 1.0f ? 0.5f : 1.0f;
        envelope.setFloat(e);
        benchmark::DoNotOptimize(hostimpl::shapeGeometry(s.shape));
    }
}
BENCHMARK(BM_DeformerChainPull)->Unit(benchmark::kMillisecond);

// Read, scale and write back every element of a 10k-element float3 array in physical order.
void BM_SparseArrayPlugWalk(benchmark::State& state)
{
    Scene s;
    MPlug tweak(s.deformer, BenchDeformer::aTweak);
    for (unsigned i = 0; i < 10000; ++i) tweak.elementByLogicalIndex(i * 3).child(1).setFloat(1.0f);
    for (auto _ : state)
    {
        const unsigned n = tweak.numElements();
        for (unsigned i = 0; i < n; ++i)
        {
            MPlug e = tweak.elementByPhysicalIndex(i);
            MDataHandle h;
            e.getValue(h);
            h.asFloat3()[1] *= 0.99f;
            e.setValue(h);
        }
    }
}
BENCHMARK(BM_SparseArrayPlugWalk)->Unit(benchmark::kMillisecond);

// A deformer that leaves the points as they come: what remains is the host's own cost.
class NoOpDeformer : public MPxDeformerNode
{
public:
    static void* creator() { return new NoOpDeformer; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        aTick = n.create("tick", "tk", MFnNumericData::kInt, 0);
        addAttribute(aTick);
        attributeAffects(aTick, outputGeom);
        return MS::kSuccess;
    }
    MStatus deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) override
    {
        ++calls;
        return MS::kSuccess;
    }
    inline static MObject aTick;
    inline static long calls = 0;
};

// Planes of 62.5k, 250k and 1M vertices (side length in vertices).
void planeSides(benchmark::internal::Benchmark* b)
{
    for (int side : {250, 500, 1000}) b->Arg(side);
}

// One dirty-and-pull of a shape under a deformer that does nothing.
void BM_NoOpDeformerPull(benchmark::State& state)
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
    MObject none;
    MFnPlugin plugin(none, "bench", "1.0");
    plugin.registerNode("noOpDeformer", MTypeId(0x7f0b2), NoOpDeformer::creator, NoOpDeformer::initialize,
                        MPxNode::kDeformerNode);
    const std::string s = std::to_string(state.range(0) - 1);
    hostimpl::melExecute("polyPlane -sx " + s + " -sy " + s + " -n p; deformer -type noOpDeformer p;", false, false,
                         nullptr);
    MPlug tick(hostimpl::nodeByName("noOpDeformer1"), NoOpDeformer::aTick);
    MObject shape = hostimpl::nodeByName("pShape");
    int t = 0;
    benchmark::DoNotOptimize(hostimpl::shapeGeometry(shape));
    NoOpDeformer::calls = 0;
    for (auto _ : state)
    {
        tick.setInt(++t);
        benchmark::DoNotOptimize(hostimpl::shapeGeometry(shape));
    }
    state.counters["vertices"] = double(state.range(0) * state.range(0));
    state.counters["deforms/iter"] = double(NoOpDeformer::calls) / double(state.iterations());
    hostimpl::resetHost();
}
BENCHMARK(BM_NoOpDeformerPull)->Apply(planeSides)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: one copy of the mesh's point array (as the host stores it) into a buffer of its size.
void BM_Floor_PointArrayCopy(benchmark::State& state)
{
    const size_t n = size_t(state.range(0) * state.range(0));
    const std::vector<MFloatPoint> points(n, MFloatPoint(1.0f, 2.0f, 3.0f));
    std::vector<MFloatPoint> copy(n);
    for (auto _ : state)
    {
        copy = points;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(n);
}
BENCHMARK(BM_Floor_PointArrayCopy)->Apply(planeSides)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
