// The sculpt context through the host's mouse driver on a 1M-triangle sculpt mesh: a press
// (index rebuild, pick, brush set-up, snapshot) beside a raw Embree build of the same
// triangles; one drag event of ten clay stamps of about 5,000 vertices each; the release
// (deltas and stroke command) against the mesh size and the vertices touched.
#include <benchmark/benchmark.h>

#include <maya/M3dView.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MViewport2Renderer.h>
#include <maya/MFloatArray.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MStringArray.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Context/Context.h"
#include "Context/Tools/SculptTool/SculptTool.h"
#include "Context/Tools/Tool.h"
#include "EmbreeAccel/EmbreeAccel.h"
#include "HostTesting.h"
#include "MeshNode/MeshNode.h"
#include "Mesh/Mesh.h"
#include "ui/Contexts.h"

using namespace tovrik;

namespace {

// A polyPlane grid of segments x segments quads (1 unit apart) under a tvCorrectiveShape with a
// selected layer, the sculpt context active on it and the camera straight above.
struct Rig
{
    explicit Rig(int segments)
    {
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        hosttest::loadPlugin();
        const std::string n = std::to_string(segments);
        run("polyPlane -w " + n + " -h " + n + " -sx " + n + " -sy " + n + " -n plane");
        MStringArray result;
        MGlobal::executeCommand("deformer -type tvCorrectiveShape plane", result);
        deformer = result[0].asChar();
        run("tvAddLayer -d " + deformer);
        run("setAttr " + deformer + ".layer[0].selected 1");
        lookFrom(segments * 0.2);
        MString ctx;
        MGlobal::executeCommand(("tovrikCtxCmd -d " + deformer + " -b clay").c_str(), ctx);
        context = ctx.asChar();
        hosttest::setToolTo(context);
        run("setAttr " + deformer + ".envelope 1");
        run("refresh");
        Tool::m_radius2d = 100;
        Tool::m_intensity = 0.2f;
    }
    ~Rig()
    {
        hostimpl::resetHost();
        hostimpl::setEcho(true);
    }
    static void run(const std::string& line) { MGlobal::executeCommand(line.c_str(), false, false); }
    void lookFrom(double height) { run("setAttr persp.translate 0 " + std::to_string(height) + " 0; setAttr persp.rotate -90 0 0"); }

    MObject shape() const
    {
        auto* rec = hostimpl::findContext(context);
        return dynamic_cast<Context*>(rec->context.get())->getMeshSwitching().m_tvMeshes[0];
    }
    MeshNode* node() const { return dynamic_cast<MeshNode*>(MFnDependencyNode(shape()).userNode()); }
    MPlug offsetPlug() const
    {
        auto* rec = hostimpl::findContext(context);
        return dynamic_cast<Context*>(rec->context.get())->getMeshSwitching().m_offsetPlugs[0];
    }
    Mesh& level() const { return *node()->m_multiMesh->getCurrentLevel(); }
    // A camera height at which the brush of 100 pixels covers `radius` world units.
    void fitRadius(double height, float radius)
    {
        hosttest::mousePress(400, 300);
        hosttest::mouseRelease(400, 300);
        lookFrom(height * radius / Tool::m_radius3d);
        hosttest::mousePress(400, 300);
        hosttest::mouseRelease(400, 300);
    }

    std::string deformer;
    std::string context;
};

// 707 x 707 quads: 999,698 triangles, 501,264 vertices. Kept to the end of the process.
Rig& bigRig()
{
    static Rig* rig = nullptr;
    if (!rig)
    {
        rig = new Rig(707);
        rig->fitRadius(707 * 0.2, 40.0f);  // about 5,000 vertices in a brush sphere
    }
    return *rig;
}

} // namespace

// The floor: a scene of one triangle geometry over the level's own arrays, built and released.
static void rawEmbreeBuild(const std::vector<float>& p, const std::vector<unsigned int>& t)
{
    RTCDevice device = EmbreeAccel::device();
    RTCScene scene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), p.size() / 3));
    auto* i = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                             3 * sizeof(unsigned), t.size() / 3));
    std::copy(p.begin(), p.end(), v);
    std::copy(t.begin(), t.end(), i);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);
    rtcReleaseScene(scene);
}

// Argument 1: each build follows a stroke's release (the layer written, the rig evaluated), as
// a press does.
static void BM_RawEmbreeBuild(benchmark::State& state)
{
    Rig& rig = bigRig();
    Mesh& level = rig.level();
    for (auto _ : state)
    {
        if (state.range(0))
        {
            state.PauseTiming();
            hosttest::mousePress(400, 300);
            hosttest::mouseRelease(400, 300);
            state.ResumeTiming();
        }
        rawEmbreeBuild(level.activePoints(), level.m_triangles);
    }
    state.counters["triangles"] = double(level.m_triangles.size() / 3);
}
BENCHMARK(BM_RawEmbreeBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each press follows the release of the previous one.
static void BM_SculptPress(benchmark::State& state)
{
    Rig& rig = bigRig();
    for (auto _ : state)
    {
        hosttest::mousePress(400, 300);
        state.PauseTiming();
        hosttest::mouseRelease(400, 300);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(rig.level().m_triangles.size() / 3);
}
BENCHMARK(BM_SculptPress)->Unit(benchmark::kMillisecond);

// Presses one after another (each press starts a new stroke and drops the last one's brushes).
static void BM_SculptPressRepeated(benchmark::State& state)
{
    Rig& rig = bigRig();
    for (auto _ : state) hosttest::mousePress(400, 300);
    hosttest::mouseRelease(400, 300);
    state.counters["triangles"] = double(rig.level().m_triangles.size() / 3);
}
BENCHMARK(BM_SculptPressRepeated)->Unit(benchmark::kMillisecond);

// Ten stamps per event (15-pixel spacing over 152 pixels), pointer going back and forth.
// Argument 1 hides the sculpt shape, which takes the stand-in host's redraw of it (Maya's
// redraw in Maya) out of the event: what is left is the tool's own work.
static void BM_SculptDragTenClayStamps(benchmark::State& state)
{
    Rig& rig = bigRig();
    MPlug visibility = MFnDependencyNode(rig.shape()).findPlug("visibility", false);
    visibility.setValue(state.range(0) == 0);
    hosttest::mousePress(324, 300);
    // Every event stamps the flat grid of the press: the level is put back between events.
    const std::vector<float> flat = rig.level().activePoints();
    size_t touched = 0, events = 0;
    short x = 324;
    for (auto _ : state)
    {
        x = x == 324 ? 476 : 324;
        hosttest::mouseDrag(x, 300);
        state.PauseTiming();
        touched += rig.level().m_changedVertices.size();
        ++events;
        rig.level().activePoints() = flat;
        state.ResumeTiming();
    }
    hosttest::mouseRelease(x, 300);
    MGlobal::executeCommand("undo", false, false);
    visibility.setValue(true);
    state.counters["verticesPerEvent"] = double(touched) / double(events);
    state.counters["radius3d"] = Tool::m_radius3d;
}
BENCHMARK(BM_SculptDragTenClayStamps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the drag event's view refresh costs the stand-in host alone (Maya's redraw in Maya):
// the evaluation step and the sculpt shape's point and normal uploads. The tool's own share of
// an event is the drag above minus this.
static void BM_HostRefreshAfterStamp(benchmark::State& state)
{
    Rig& rig = bigRig();
    for (auto _ : state)
    {
        state.PauseTiming();
        MeshNode* node = rig.node();
        node->m_pointsDirty = node->m_normalsDirty = true;
        MHWRender::MRenderer::setGeometryDrawDirty(rig.shape(), true);
        state.ResumeTiming();
        M3dView view = M3dView::active3dView();
        view.refresh(false, false);
    }
}
BENCHMARK(BM_HostRefreshAfterStamp)->Unit(benchmark::kMillisecond);

// The release of a stroke: deltas of the whole level, one record, the command's redo and
// journal. Arguments: grid segments, drag events before it.
static void BM_SculptRelease(benchmark::State& state)
{
    // Smaller rigs replace the big one for the rest of the run, so they come last.
    static Rig* rig = nullptr;
    static int segments = 0;
    if (segments != state.range(0))
    {
        if (state.range(0) == 707)
            rig = &bigRig();
        else
        {
            rig = new Rig(int(state.range(0)));
            rig->fitRadius(state.range(0) * 0.2, 40.0f);
        }
        segments = int(state.range(0));
    }
    size_t touched = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        hosttest::mousePress(324, 300);
        for (int i = 0; i < state.range(1); ++i) hosttest::mouseDrag(i % 2 ? 324 : 476, 300);
        touched = rig->level().m_changedVertices.size();
        state.ResumeTiming();
        hosttest::mouseRelease(324, 300);
        state.PauseTiming();
        MGlobal::executeCommand("undo", false, false);
        state.ResumeTiming();
    }
    state.counters["vertices"] = double(rig->level().m_pointsA.size() / 3);
    state.counters["touched"] = double(touched);
}
BENCHMARK(BM_SculptRelease)->Args({707, 1})->Args({707, 4})->Args({500, 1})->Args({250, 1})->Unit(benchmark::kMillisecond);

// The floor of a release: the stroke's touched deltas added into the layer's offsets (a sparse
// add into the array the plug holds, set back) and the one deformer evaluation that this layer
// edit brings, pulled through the deformer's output. The same rig and about as many vertices as
// BM_SculptRelease/707/1 touches; the sign alternates so the layer comes back.
static void BM_Floor_ReleaseLayerAddAndEvaluate(benchmark::State& state)
{
    Rig& rig = bigRig();
    hosttest::mousePress(324, 300);
    hosttest::mouseDrag(476, 300);
    std::vector<unsigned> touched(rig.level().m_changedVertices.begin(), rig.level().m_changedVertices.end());
    hosttest::mouseRelease(476, 300);
    MGlobal::executeCommand("undo", false, false);
    std::sort(touched.begin(), touched.end());
    MPlug offsets = rig.offsetPlug();
    MPlug output = MFnDependencyNode(offsets.node()).findPlug("outputGeometry", false).elementByLogicalIndex(0);
    float sign = 1.0f;
    for (auto _ : state)
    {
        MObject data;
        offsets.getValue(data);
        MFnFloatArrayData fn(data);
        MFloatArray a = fn.array();
        for (const unsigned v : touched) a[3 * v + 1] += sign * 0.01f;
        MFnFloatArrayData created;
        offsets.setValue(created.create(a));
        MObject geometry = output.asMObject();
        benchmark::DoNotOptimize(geometry);
        sign = -sign;
    }
    state.counters["touched"] = double(touched.size());
}
BENCHMARK(BM_Floor_ReleaseLayerAddAndEvaluate)->Unit(benchmark::kMillisecond);

// Undo and redo of a one-event stroke, each with the refresh it makes.
static void BM_SculptUndoRedo(benchmark::State& state)
{
    Rig& rig = bigRig();
    hosttest::mousePress(324, 300);
    hosttest::mouseDrag(476, 300);
    const size_t touched = rig.level().m_changedVertices.size();
    hosttest::mouseRelease(476, 300);
    const bool undo = state.range(0) == 0;
    for (auto _ : state)
    {
        if (!undo)
        {
            state.PauseTiming();
            MGlobal::executeCommand("undo", false, false);
            state.ResumeTiming();
            MGlobal::executeCommand("redo", false, false);
        }
        else
        {
            MGlobal::executeCommand("undo", false, false);
            state.PauseTiming();
            MGlobal::executeCommand("redo", false, false);
            state.ResumeTiming();
        }
    }
    MGlobal::executeCommand("undo", false, false);
    state.counters["touched"] = double(touched);
}
BENCHMARK(BM_SculptUndoRedo)->ArgName("redo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
