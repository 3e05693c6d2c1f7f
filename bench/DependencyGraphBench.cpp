// Stand-in dependency graph: a deformer chain's evaluation on a 250k-vertex plane, and the
// plug traffic of a sparse array walk (what the erase brush does to tweakLocation).
#include <benchmark/benchmark.h>

#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MItGeometry.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>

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

} // namespace
