// The layer deformer at rig speed: one layer over every vertex of a plane of 62.5k, 250k and
// 1M vertices, evaluated as an animation (same layer, input points moving every frame). Each
// deformer figure stands beside a floor run in the same process:
// - a streaming pass over the arrays the deformer must read and write (incoming and outgoing
//   points as the iterator gives them, base and offset points), all cores;
// - for tangent space and smoothing, the same arithmetic written tightly on flat arrays on
//   one thread, and for smoothing on 8 threads;
// - for an evaluation right after a layer edit and the first one of a new layer, the
//   animation frame (BM_LayerDeformer_ObjectSpace);
// - for the host's own cost, a deformer that reads and writes every position, beside the
//   streaming pass.
#include <benchmark/benchmark.h>

#include <maya/MFloatArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MItGeometry.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "command/Mel.h"
#include "core/HostState.h"
#include "dg/Dg.h"
#include "dg/DgAccess.h"
#include "mesh/MeshData.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"

namespace {

// Side lengths of the benchmark planes, in vertices: 62,500, 250,000 and 1,000,000 vertices.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int side : {250, 500, 1000}) b->Arg(side);
}

// The plug-in's deformer with a clock around its deform and a tick attribute that dirties the
// output without touching a layer. Before the clock starts it moves the incoming points, so
// every evaluation sees new input, as in an animation.
class TimedCorrective : public tovrik::CorrectiveShape
{
public:
    // The host calls this through the pointer given to registerNode and takes over the new node;
    // nothing in this class deletes it.
    static void* creator() { return new TimedCorrective; }
    static MStatus initialize()
    {
        // The base class sets up its own attributes before the tick is added, and a failure there
        // ends the registration early.
        MStatus st = CorrectiveShape::initialize();
        if (!st) return st;
        MFnNumericAttribute n;
        aTick = n.create("benchTick", "btk", MFnNumericData::kInt, 0);
        addAttribute(aTick);
        // Without this link a new tick value would leave outputGeom clean, and asking for the
        // shape would not run deform again.
        attributeAffects(aTick, outputGeom);
        return MS::kSuccess;
    }
    MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& m, unsigned int g) override
    {
        // The moved points are written back through the iterator, so the base deform called below
        // reads them as its input.
        MPointArray p;
        iter.allPositions(p);
        // The amplitude runs 0.01, 0.02 up to 0.06, then 0, and starts over. Two evaluations in a
        // row differ in amplitude: frame 6 gives 0.06, frame 7 gives 0 and frame 8 gives 0.01.
        const double wave = 0.01 * double(++frame % 7);
        for (unsigned i = 0; i < p.length(); ++i) p[i].y += wave * std::sin(0.001 * i);
        iter.setAllPositions(p);
        // The clock starts after the points are written back, so moving the input is not part of
        // the figure.
        const auto t0 = std::chrono::steady_clock::now();
        const MStatus st = CorrectiveShape::deform(block, iter, m, g);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return st;
    }
    inline static MObject aTick;
    // Static, so LayerScene can read the last time without finding the node instance. Each deform
    // overwrites it, so it has to be read right after the evaluation it belongs to.
    inline static double seconds = 0;
    inline static int frame = 0;
};

std::vector<float> flatPoints(const MObject& shape)
{
    // The cast is unchecked, so the shape has to be a mesh. Asking for its geometry also evaluates
    // whatever feeds the shape.
    const auto data = std::static_pointer_cast<hostimpl::MeshDataImpl>(hostimpl::shapeGeometry(shape));
    std::vector<float> flat;
    flat.reserve(3 * data->geometry->points.size());
    for (const MFloatPoint& p : data->geometry->points) flat.insert(flat.end(), {p.x, p.y, p.z});
    return flat;
}

void setFloats(MPlug plug, const std::vector<float>& values)
{
    // The plug takes a data object rather than a vector, so the values are copied into a Maya
    // array and wrapped before they are set.
    MFloatArray array(static_cast<unsigned>(values.size()), 0.0f);
    for (size_t i = 0; i < values.size(); ++i) array[static_cast<unsigned>(i)] = values[i];
    MFnFloatArrayData fn;
    plug.setMObject(fn.create(array));
}

// A plane of side x side vertices under a TimedCorrective with one layer whose delta is not
// zero anywhere.
struct LayerScene
{
    LayerScene(int side, bool tangentSpace, int iterations)
    {
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        MObject none;
        MFnPlugin plugin(none, "bench", "1.0");
        plugin.registerNode("timedCorrective", MTypeId(0x7f0c1), TimedCorrective::creator,
                            TimedCorrective::initialize, MPxNode::kDeformerNode);
        const std::string s = std::to_string(side - 1);
        hostimpl::melExecute("polyPlane -w 10 -h 10 -sx " + s + " -sy " + s + " -n p; deformer -type timedCorrective p;",
                             false, false, nullptr);
        deformer = hostimpl::nodeByName("timedCorrective1");
        shape = hostimpl::nodeByName("pShape");
        base = flatPoints(shape);
        offset = base;
        for (size_t i = 0; i < offset.size() / 3; ++i)
        {
            offset[3 * i] += 0.01f * std::sin(0.37f * float(i));
            offset[3 * i + 1] += 0.05f + 0.02f * std::cos(0.11f * float(i));
            offset[3 * i + 2] += 0.01f * std::cos(0.23f * float(i));
        }
        MPlug layer = MPlug(deformer, tovrik::CorrectiveShape::aLayer).elementByLogicalIndex(0);
        layer.child(tovrik::CorrectiveShape::aTangentSpace).setBool(tangentSpace);
        layer.child(tovrik::CorrectiveShape::aIterations).setInt(iterations);
        MPlug geo = layer.child(tovrik::CorrectiveShape::aPerGeometry).elementByLogicalIndex(0);
        setFloats(geo.child(tovrik::CorrectiveShape::aBasePoints), base);
        setFloats(geo.child(tovrik::CorrectiveShape::aOffsetPoints), offset);
        pull();  // first evaluation: topology and region set-up, not timed
    }
    ~LayerScene() { hostimpl::resetHost(); }
    double pull()
    {
        MPlug(deformer, TimedCorrective::aTick).setInt(++tick);
        benchmark::DoNotOptimize(hostimpl::shapeGeometry(shape));
        return TimedCorrective::seconds;
    }
    MObject deformer, shape;
    std::vector<float> base, offset;
    int tick = 0;
};

void runDeformer(benchmark::State& state, bool tangentSpace, int iterations)
{
    LayerScene scene(static_cast<int>(state.range(0)), tangentSpace, iterations);
    // The iteration is charged the time deform measured, not the time pull takes, so the host's
    // own evaluation and the wave on the input stay out of the result.
    for (auto _ : state) state.SetIterationTime(scene.pull());
    state.counters["vertices"] = double(scene.base.size() / 3);
}

void BM_LayerDeformer_ObjectSpace(benchmark::State& state) { runDeformer(state, false, 0); }
void BM_LayerDeformer_TangentSpace(benchmark::State& state) { runDeformer(state, true, 0); }
void BM_LayerDeformer_Smooth3(benchmark::State& state) { runDeformer(state, false, 3); }
BENCHMARK(BM_LayerDeformer_ObjectSpace)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

// Right after a layer edit: every evaluation sees offset points whose changed-vertex set differs
// from the last one (one vertex's delta goes to zero and back), so the region is rebuilt. Its
// reference is BM_LayerDeformer_ObjectSpace, an animation frame with the layer unchanged.
void BM_LayerDeformer_AfterLayerEdit(benchmark::State& state)
{
    LayerScene scene(static_cast<int>(state.range(0)), false, 0);
    MPlug offsets = MPlug(scene.deformer, tovrik::CorrectiveShape::aLayer)
                        .elementByLogicalIndex(0)
                        .child(tovrik::CorrectiveShape::aPerGeometry)
                        .elementByLogicalIndex(0)
                        .child(tovrik::CorrectiveShape::aOffsetPoints);
    MObject edited[2];
    for (int k = 0; k < 2; ++k)
    {
        std::vector<float> offset = scene.offset;
        const size_t v = 3 * (offset.size() / 6);
        if (k == 1) std::copy(scene.base.begin() + long(v), scene.base.begin() + long(v) + 3, offset.begin() + long(v));
        MFloatArray array(static_cast<unsigned>(offset.size()), 0.0f);
        for (size_t i = 0; i < offset.size(); ++i) array[static_cast<unsigned>(i)] = offset[i];
        MFnFloatArrayData fn;
        edited[k] = fn.create(array);
    }
    int k = 0;
    for (auto _ : state)
    {
        k ^= 1;
        offsets.setMObject(edited[k]);
        state.SetIterationTime(scene.pull());
    }
    state.counters["vertices"] = double(scene.base.size() / 3);
}
BENCHMARK(BM_LayerDeformer_AfterLayerEdit)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first evaluation of a new layer: the layer is removed (an evaluation without layers drops
// the regions) and added again before each timed evaluation.
void BM_LayerDeformer_FirstEvaluation(benchmark::State& state)
{
    LayerScene scene(static_cast<int>(state.range(0)), false, 0);
    MPlug layer = MPlug(scene.deformer, tovrik::CorrectiveShape::aLayer).elementByLogicalIndex(0);
    MPlug geo = layer.child(tovrik::CorrectiveShape::aPerGeometry).elementByLogicalIndex(0);
    MObject base = geo.child(tovrik::CorrectiveShape::aBasePoints).asMObject();
    MObject offset = geo.child(tovrik::CorrectiveShape::aOffsetPoints).asMObject();
    for (auto _ : state)
    {
        state.PauseTiming();
        hostimpl::melExecute("removeMultiInstance -b true timedCorrective1.layer[0];", false, false, nullptr);
        scene.pull();
        MPlug added = MPlug(scene.deformer, tovrik::CorrectiveShape::aLayer).elementByLogicalIndex(0);
        MPlug addedGeo = added.child(tovrik::CorrectiveShape::aPerGeometry).elementByLogicalIndex(0);
        addedGeo.child(tovrik::CorrectiveShape::aBasePoints).setMObject(base);
        addedGeo.child(tovrik::CorrectiveShape::aOffsetPoints).setMObject(offset);
        state.ResumeTiming();
        state.SetIterationTime(scene.pull());
    }
    state.counters["vertices"] = double(scene.base.size() / 3);
}
BENCHMARK(BM_LayerDeformer_FirstEvaluation)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerDeformer_TangentSpace)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerDeformer_Smooth3)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Floors ------------------------------------------------------------------------------------

// Flat plane arrays for the floors: points, triangles (two per quad, as the host triangulates
// a plane) and the ring of every vertex.
struct FlatPlane
{
    // Vertices are numbered row by row, v = y * side + x, and the loops below rely on that order.
    // The side must be at least 2, because positions divide by side - 1.
    explicit FlatPlane(int side) : n(side * side)
    {
        points.resize(3 * size_t(n));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const size_t v = size_t(y) * side + x;
                points[3 * v] = 10.0f * x / (side - 1);
                points[3 * v + 1] = 0.0f;
                points[3 * v + 2] = 10.0f * y / (side - 1);
            }
        offset = points;
        for (int i = 0; i < n; ++i)
        {
            // The same formulas as in LayerScene, so the floors work on deltas of the same size as
            // the deformer's.
            offset[3 * i] += 0.01f * std::sin(0.37f * float(i));
            offset[3 * i + 1] += 0.05f + 0.02f * std::cos(0.11f * float(i));
            offset[3 * i + 2] += 0.01f * std::cos(0.23f * float(i));
        }
        current = points;
        // The incoming surface is bent slightly away from the base, so the triangle frames of the
        // two differ and the rotation work is not trivial.
        for (int i = 0; i < n; ++i) current[3 * i + 1] += 0.01f * std::sin(0.001f * float(i));
        for (int y = 0; y + 1 < side; ++y)
            for (int x = 0; x + 1 < side; ++x)
            {
                const int a = y * side + x;
                // Both triangles share the diagonal from a to a + side + 1 and wind the same way.
                // With side 3 and a = 0 they are (0, 1, 4) and (0, 4, 3).
                for (int k : {a, a + 1, a + side + 1, a, a + side + 1, a + side}) triangles.push_back(k);
            }
        // Vertex -> incident triangles, and the rings (edge neighbours).
        const int nt = int(triangles.size() / 3);
        // Counts are stored one slot late so that the running sum turns them into start offsets.
        // The triangles of v are then vt[vtStart[v]] up to, but not including, vt[vtStart[v + 1]].
        // For side 2 the triangles (0, 1, 3) and (0, 3, 2) give the starts 0, 2, 3, 4, 6.
        vtStart.assign(size_t(n) + 1, 0);
        for (int k : triangles) ++vtStart[size_t(k) + 1];
        for (int i = 0; i < n; ++i) vtStart[size_t(i) + 1] += vtStart[size_t(i)];
        vt.resize(triangles.size());
        // A separate write cursor for each vertex; advancing vtStart itself would destroy the
        // offsets.
        std::vector<int> fill(vtStart.begin(), vtStart.end() - 1);
        for (int t = 0; t < nt; ++t)
            for (int c = 0; c < 3; ++c) vt[size_t(fill[size_t(triangles[3 * t + c])]++)] = t;
        ringStart.assign(size_t(n) + 1, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const int v = y * side + x;
                // The loop visits vertices in index order, so neighbours can be appended directly
                // and the ring's size is the end of v's range. The quad diagonal is not a
                // neighbour here: an inner vertex has four, one on an edge three, a corner two.
                if (x > 0) ring.push_back(v - 1);
                if (y > 0) ring.push_back(v - side);
                if (x + 1 < side) ring.push_back(v + 1);
                if (y + 1 < side) ring.push_back(v + side);
                ringStart[size_t(v) + 1] = int(ring.size());
                border.push_back(x == 0 || y == 0 || x + 1 == side || y + 1 == side);
            }
    }
    int n;
    std::vector<float> points, offset, current;
    std::vector<int> triangles, vtStart, vt, ringStart, ring;
    std::vector<char> border;
};

// Incoming points as the iterator hands them over and takes them back (x, y, z, w doubles),
// layer arrays as float-array data.
void BM_Floor_StreamingPass(benchmark::State& state)
{
    const FlatPlane plane(static_cast<int>(state.range(0)));
    const size_t n = size_t(plane.n);
    std::vector<double> in(4 * n, 1.0), out(4 * n);
    for (auto _ : state)
    {
        // Blocks write separate parts of out and only read the other arrays, so they need no
        // locking. Ranges of 8,192 vertices or fewer are not split further.
        tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 8192), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i)
                for (int a = 0; a < 3; ++a)
                    out[4 * i + a] = in[4 * i + a] + double(plane.offset[3 * i + a] - plane.points[3 * i + a]);
        });
        // Together these two calls make the stores count as used, so the compiler cannot drop the
        // loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(n);
}
// Real time is needed because the work is spread over worker threads, which the calling thread's
// CPU time would leave out.
BENCHMARK(BM_Floor_StreamingPass)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pass on one thread.
void BM_Floor_StreamingPassSingleThread(benchmark::State& state)
{
    const FlatPlane plane(static_cast<int>(state.range(0)));
    const size_t n = size_t(plane.n);
    std::vector<double> in(4 * n, 1.0), out(4 * n);
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a)
                out[4 * i + a] = in[4 * i + a] + double(plane.offset[3 * i + a] - plane.points[3 * i + a]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(n);
}
BENCHMARK(BM_Floor_StreamingPassSingleThread)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds an orthonormal frame at v: the first column runs along the edge to a, the third is the
// triangle normal, and the second lies in the plane on b's side. Being orthonormal, its transpose
// is its inverse, which the callers use. Returns false and leaves f untouched when an edge is too
// short or the edges are parallel.
inline bool frameAt(const float* p, int v, int a, int b, Eigen::Matrix3f& f)
{
    const Eigen::Vector3f p0(p + 3 * v), e = Eigen::Vector3f(p + 3 * a) - p0, g = Eigen::Vector3f(p + 3 * b) - p0;
    const float el = e.norm();
    if (el < 1e-6f || g.norm() < 1e-6f) return false;
    const Eigen::Vector3f e1 = e / el;
    // e1 has unit length, so the cross product is as long as b's distance from the line through v
    // and a. Near zero means a flat triangle without a usable normal.
    const Eigen::Vector3f c = e1.cross(g);
    const float cl = c.norm();
    if (cl < 1e-6f) return false;
    const Eigen::Vector3f nrm = c / cl;
    f.col(0) = e1;
    f.col(1) = nrm.cross(e1);
    f.col(2) = nrm;
    return true;
}

// Tangent space: each vertex's delta carried from its triangles' frames on the base surface
// to the same frames on the incoming one, averaged, given back its length; then added.
void BM_Floor_TangentSpaceSingleThread(benchmark::State& state)
{
    const FlatPlane plane(static_cast<int>(state.range(0)));
    const size_t n = size_t(plane.n);
    std::vector<float> out(3 * n);
    const float* base = plane.points.data();
    const float* cur = plane.current.data();
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const Eigen::Vector3f d = Eigen::Vector3f(plane.offset.data() + 3 * i) - Eigen::Vector3f(base + 3 * i);
            const float len = d.norm();
            Eigen::Vector3f r = d;
            // A delta this short has no dependable direction, so it is treated as zero and the
            // vertex keeps its incoming position.
            if (len < 1e-8f)
                r.setZero();
            else
            {
                Eigen::Vector3f sum = Eigen::Vector3f::Zero();
                int count = 0;
                for (int k = plane.vtStart[i]; k < plane.vtStart[i + 1]; ++k)
                {
                    const int t = plane.vt[size_t(k)];
                    const int* tri = plane.triangles.data() + 3 * t;
                    // The last case needs no test, because vt lists just the triangles that
                    // contain i.
                    const int c = tri[0] == int(i) ? 0 : tri[1] == int(i) ? 1 : 2;
                    // Taking the next two corners in cyclic order keeps the winding, so normals do
                    // not flip between corners: for c = 2, a is tri[0] and b is tri[1].
                    const int a = tri[(c + 1) % 3], b = tri[(c + 2) % 3];
                    Eigen::Matrix3f f0, f1;
                    // A triangle counts only if it has a frame on both surfaces. If none does, r
                    // keeps the unrotated delta set above.
                    if (!frameAt(base, int(i), a, b, f0) || !frameAt(cur, int(i), a, b, f1)) continue;
                    sum += f1 * (f0.transpose() * d);
                    ++count;
                }
                if (count > 0)
                {
                    const Eigen::Vector3f m = sum / float(count);
                    const float ml = m.norm();
                    // Averaging vectors that point different ways shortens them: two unit vectors
                    // at right angles average to length 0.71. Scaling by len / ml restores the
                    // delta's length; when they cancel out, the unrotated delta stays.
                    if (ml > 1e-8f) r = m * (len / ml);
                }
            }
            for (int a = 0; a < 3; ++a) out[3 * i + a] = cur[3 * i + a] + r[a];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(n);
}
BENCHMARK(BM_Floor_TangentSpaceSingleThread)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One smoothing step of vertex i: the mean of its ring, or the point itself on the border.
inline void smoothVertex(const FlatPlane& plane, const std::vector<float>& a, std::vector<float>& b, int i)
{
    const int s = plane.ringStart[size_t(i)], e = plane.ringStart[size_t(i) + 1];
    if (plane.border[size_t(i)] || s == e)
    {
        for (int k = 0; k < 3; ++k) b[3 * size_t(i) + k] = a[3 * size_t(i) + k];
        return;
    }
    const float w = 1.0f / float(e - s);
    float x = 0, y = 0, z = 0;
    for (int k = s; k < e; ++k)
    {
        const size_t j = size_t(plane.ring[size_t(k)]);
        x += w * a[3 * j];
        y += w * a[3 * j + 1];
        z += w * a[3 * j + 2];
    }
    b[3 * size_t(i)] = x;
    b[3 * size_t(i) + 1] = y;
    b[3 * size_t(i) + 2] = z;
}

void smoothFlat(const FlatPlane& plane, std::vector<float>& a, std::vector<float>& b, int iterations)
{
    for (int it = 0; it < iterations; ++it)
    {
        for (int i = 0; i < plane.n; ++i) smoothVertex(plane, a, b, i);
        a.swap(b);
    }
}

// The rotation taking triangle t's frame on the smoothed offset to its frame on the smoothed
// current points; a degenerate frame counts as the identity.
Eigen::Matrix3f triangleRotation(const FlatPlane& plane, const std::vector<float>& so, const std::vector<float>& sc,
                                 size_t t)
{
    const int* tri = plane.triangles.data() + 3 * t;
    Eigen::Matrix3f f0, f1;
    if (!frameAt(so.data(), tri[0], tri[1], tri[2], f0)) f0.setIdentity();
    if (!frameAt(sc.data(), tri[0], tri[1], tri[2], f1)) f1.setIdentity();
    return f1 * f0.transpose();
}

// Delta Mush with 3 iterations over the whole plane: the corrected points and the sculpted
// shape smoothed, the sculpt's detail carried from the one's triangle frames to the other's.
void BM_Floor_Smooth3SingleThread(benchmark::State& state)
{
    const FlatPlane plane(static_cast<int>(state.range(0)));
    const size_t n = size_t(plane.n);
    const size_t nt = plane.triangles.size() / 3;
    std::vector<float> so(3 * n), sc(3 * n), tmp(3 * n), out(3 * n);
    std::vector<Eigen::Matrix3f> rot(nt);
    std::vector<int> count(n);
    for (auto _ : state)
    {
        for (size_t i = 0; i < 3 * n; ++i) sc[i] = plane.current[i] + (plane.offset[i] - plane.points[i]);
        so = plane.offset;
        smoothFlat(plane, so, tmp, 3);
        smoothFlat(plane, sc, tmp, 3);
        for (size_t t = 0; t < nt; ++t) rot[t] = triangleRotation(plane, so, sc, t);
        std::fill(out.begin(), out.end(), 0.0f);
        std::fill(count.begin(), count.end(), 0);
        for (size_t t = 0; t < nt; ++t)
            for (int c = 0; c < 3; ++c)
            {
                const size_t i = size_t(plane.triangles[3 * t + c]);
                const Eigen::Vector3f d = Eigen::Vector3f(plane.offset.data() + 3 * i) - Eigen::Vector3f(so.data() + 3 * i);
                Eigen::Map<Eigen::Vector3f>(out.data() + 3 * i) += rot[t] * d;
                ++count[i];
            }
        for (size_t i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a)
                out[3 * i + a] = sc[3 * i + a] + (count[i] ? out[3 * i + a] / float(count[i]) : 0.0f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(n);
}
BENCHMARK(BM_Floor_Smooth3SingleThread)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same Delta Mush on flat arrays, every pass split over blocks of vertices or triangles on
// 8 threads; each vertex gathers its triangles' rotated details.
void smoothFlatParallel(const FlatPlane& plane, std::vector<float>& a, std::vector<float>& b, int iterations)
{
    for (int it = 0; it < iterations; ++it)
    {
        tbb::parallel_for(tbb::blocked_range<int>(0, plane.n, 4096), [&](const tbb::blocked_range<int>& r) {
            for (int i = r.begin(); i < r.end(); ++i) smoothVertex(plane, a, b, i);
        });
        a.swap(b);
    }
}

void BM_Floor_Smooth3EightThreads(benchmark::State& state)
{
    const FlatPlane plane(static_cast<int>(state.range(0)));
    const size_t n = size_t(plane.n);
    const size_t nt = plane.triangles.size() / 3;
    std::vector<float> so(3 * n), sc(3 * n), tmp(3 * n), out(3 * n);
    std::vector<Eigen::Matrix3f> rot(nt);
    tbb::task_arena arena(8);
    for (auto _ : state)
    {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 8192), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t i = r.begin(); i < r.end(); ++i)
                    for (int a = 0; a < 3; ++a)
                    {
                        const size_t k = 3 * i + size_t(a);
                        sc[k] = plane.current[k] + (plane.offset[k] - plane.points[k]);
                        so[k] = plane.offset[k];
                    }
            });
            smoothFlatParallel(plane, so, tmp, 3);
            smoothFlatParallel(plane, sc, tmp, 3);
            tbb::parallel_for(tbb::blocked_range<size_t>(0, nt, 8192), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t t = r.begin(); t < r.end(); ++t) rot[t] = triangleRotation(plane, so, sc, t);
            });
            tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 8192), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t i = r.begin(); i < r.end(); ++i)
                {
                    const Eigen::Vector3f d =
                        Eigen::Vector3f(plane.offset.data() + 3 * i) - Eigen::Vector3f(so.data() + 3 * i);
                    Eigen::Vector3f sum = Eigen::Vector3f::Zero();
                    const int first = plane.vtStart[i], last = plane.vtStart[i + 1];
                    for (int k = first; k < last; ++k) sum += rot[size_t(plane.vt[size_t(k)])] * d;
                    if (last > first) sum /= float(last - first);
                    for (int a = 0; a < 3; ++a) out[3 * i + a] = sc[3 * i + a] + sum[a];
                }
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(n);
}
BENCHMARK(BM_Floor_Smooth3EightThreads)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A deformer that reads every position through the iterator and writes them all back, as a
// deformer that changes every point must: what it costs beyond BM_Floor_StreamingPass is the
// host's. The pull is timed whole, from the dirtying edit to the shape's new geometry.
class ReadWriteDeformer : public MPxDeformerNode
{
public:
    static void* creator() { return new ReadWriteDeformer; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        aTick = n.create("benchTick", "btk", MFnNumericData::kInt, 0);
        addAttribute(aTick);
        attributeAffects(aTick, outputGeom);
        return MS::kSuccess;
    }
    MStatus deform(MDataBlock&, MItGeometry& iter, const MMatrix&, unsigned int) override
    {
        const auto t0 = std::chrono::steady_clock::now();
        MStatus st = iter.allPositions(m_points);
        if (st) st = iter.setAllPositions(m_points);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return st;
    }
    inline static MObject aTick;
    inline static double seconds = 0;
    MPointArray m_points;
};

void BM_StandIn_ReadWriteDeformer(benchmark::State& state)
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
    MObject none;
    MFnPlugin plugin(none, "bench", "1.0");
    plugin.registerNode("readWriteDeformer", MTypeId(0x7f0c2), ReadWriteDeformer::creator,
                        ReadWriteDeformer::initialize, MPxNode::kDeformerNode);
    const std::string s = std::to_string(state.range(0) - 1);
    hostimpl::melExecute("polyPlane -sx " + s + " -sy " + s + " -n p; deformer -type readWriteDeformer p;", false,
                         false, nullptr);
    MPlug tick(hostimpl::nodeByName("readWriteDeformer1"), ReadWriteDeformer::aTick);
    MObject shape = hostimpl::nodeByName("pShape");
    int t = 0;
    benchmark::DoNotOptimize(hostimpl::shapeGeometry(shape));
    ReadWriteDeformer::seconds = 0;
    for (auto _ : state)
    {
        tick.setInt(++t);
        benchmark::DoNotOptimize(hostimpl::shapeGeometry(shape));
    }
    state.counters["vertices"] = double(state.range(0) * state.range(0));
    // The part of the pull spent inside deform, in the positions' read and write.
    state.counters["deform_ms"] = 1e3 * ReadWriteDeformer::seconds / double(state.iterations());
    hostimpl::resetHost();
}
BENCHMARK(BM_StandIn_ReadWriteDeformer)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
