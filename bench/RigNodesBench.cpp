// Rig nodes: the point solver's compute (50 poses of 200 points) with unchanged and with changed
// poses, beside the work that depends on the moved driver alone, and the UV delta transfer's
// cache build and ordinary evaluation on a target of about 100K vertices.
#include <benchmark/benchmark.h>

#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPointArrayData.h>

#include <random>

#include "../tests/plugin/Rig/RigScene.h"
#include "HostTesting.h"
#include "Nodes/PointSolver/PointSolverUtils.h"
#include "Nodes/PointSolver/RbfSolver.h"

namespace {

void freshHost()
{
    hostimpl::resetHost();
    hostimpl::setEcho(false);
    hosttest::loadPlugin();
}

MPointArray randomPoints(unsigned count, std::mt19937& gen)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    MPointArray pts;
    for (unsigned i = 0; i < count; ++i) pts.append(u(gen), u(gen), u(gen));
    return pts;
}

} // namespace

// Fit and evaluation alone: 50 features of 200 points, Gaussian kernel.
static void BM_RbfSolverFitAndSolve50x200(benchmark::State& state)
{
    std::mt19937 gen(1);
    std::vector<MPointArray> features;
    for (int f = 0; f < 50; ++f) features.push_back(randomPoints(200, gen));
    const MPointArray query = randomPoints(200, gen);
    for (auto _ : state)
    {
        tovrik::rbf::Solver solver;
        solver.setFeatures(features, 0.01, 1.0, tovrik::rbf::Gaussian);
        benchmark::DoNotOptimize(solver.solve(query));
    }
}
BENCHMARK(BM_RbfSolverFitAndSolve50x200)->Unit(benchmark::kMillisecond);

namespace {

// A tvPointSolver tracking 200 vertices of a 600-vertex mesh, with 50 random poses, Gaussian
// kernel, regularization 0.01.
struct SolverScene
{
    SolverScene()
    {
        freshHost();
        std::mt19937 gen(2);
        meshPoints = randomPoints(3 * kPoints, gen);
        std::vector<int> counts(kPoints, 3), connects;
        for (unsigned i = 0; i < 3 * kPoints; ++i) connects.push_back(int(i));
        mesh = rigscene::makeMesh(meshPoints, counts, connects);
        solver = rigscene::createNode("tvPointSolver");
        rigscene::connect(rigscene::plug(mesh.shape, "outMesh"), rigscene::plug(solver, "inMesh"));
        for (unsigned i = 0; i < kPoints; ++i) ids.append(int(3 * i));
        MFnIntArrayData idFn;
        rigscene::plug(solver, "inVertexIds").setMObject(idFn.create(ids));
        for (unsigned f = 0; f < kPoses; ++f)
        {
            poses.push_back(randomPoints(kPoints, gen));
            setPose(f, poses.back());
        }
        rigscene::plug(solver, "regularization").setFloat(0.01f);
        out = rigscene::plug(solver, "output").elementByLogicalIndex(0);
    }
    void setPose(unsigned f, const MPointArray& pts)
    {
        MFnPointArrayData fn;
        rigscene::plug(solver, "features").elementByLogicalIndex(f).setMObject(fn.create(pts));
    }
    void moveDriver()
    {
        meshPoints[0].x += 1e-3;
        rigscene::setPoints(mesh.shape, meshPoints);
    }

    static constexpr unsigned kPoints = 200, kPoses = 50;
    MPointArray meshPoints;
    rigscene::Mesh mesh;
    MObject solver;
    MIntArray ids;
    std::vector<MPointArray> poses;
    MPlug out;
};

} // namespace

// The node compute on an animation frame: the poses stay, only the driver mesh moved. Pulled
// through output.
static void BM_PointSolverCompute50x200(benchmark::State& state)
{
    SolverScene scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.moveDriver();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.out.asFloat());
    }
}
BENCHMARK(BM_PointSolverCompute50x200)->Unit(benchmark::kMillisecond);

// Its floor: what depends on the moved driver alone, on the same data. The tracked points
// gathered from the mesh, one rigid fit onto the first pose, the scale, and the evaluation
// (kernels and weights) of a fit made beforehand.
static void BM_PointSolverChangedInputWork50x200(benchmark::State& state)
{
    SolverScene scene;
    std::vector<MPointArray> aligned = scene.poses;
    const MPointArray reference = scene.poses[0];
    tovrik::PointSolverUtils::alignFeatures(aligned, reference);
    double scale = 1.0;
    tovrik::PointSolverUtils::scaleFeatures(aligned, scale);
    tovrik::rbf::Solver fit;
    fit.setFeatures(aligned, 0.01, 1.0, tovrik::rbf::Gaussian);
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.moveDriver();
        state.ResumeTiming();
        MPointArray all;
        MFnMesh(scene.mesh.shape).getPoints(all, MSpace::kObject);
        MPointArray points;
        for (unsigned i = 0; i < scene.ids.length(); ++i) points.append(all[unsigned(scene.ids[i])]);
        tovrik::PointSolverUtils::alignFeature(reference, points);
        for (unsigned i = 0; i < points.length(); ++i)
        {
            points[i].x *= scale;
            points[i].y *= scale;
            points[i].z *= scale;
        }
        benchmark::DoNotOptimize(fit.solve(points));
    }
}
BENCHMARK(BM_PointSolverChangedInputWork50x200)->Unit(benchmark::kMillisecond);

// The node compute when a pose changed as well: everything is made again.
static void BM_PointSolverComputeChangedPose50x200(benchmark::State& state)
{
    SolverScene scene;
    MPointArray pose = scene.poses[7];
    for (auto _ : state)
    {
        state.PauseTiming();
        pose[0].x += 1e-3;
        scene.setPose(7, pose);
        scene.moveDriver();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.out.asFloat());
    }
}
BENCHMARK(BM_PointSolverComputeChangedPose50x200)->Unit(benchmark::kMillisecond);

namespace {

// A 100 x 100 source with its bind copy and a 316 x 316 target (100,489 vertices) over the
// same UV square.
struct UvScene
{
    rigscene::Mesh source, bind, target;
    MObject node;
    MPointArray bindPoints;

    UvScene(int iterations)
    {
        freshHost();
        source = rigscene::grid(100, 100, 1.0);
        bind = rigscene::grid(100, 100, 1.0);
        target = rigscene::grid(316, 316, 1.0, 0.0, 3.0);
        node = rigscene::addDeformer("tvUvDeltaTransfer", target);
        rigscene::connect(rigscene::plug(source.shape, "outMesh"), rigscene::plug(node, "sourceMesh"));
        rigscene::connect(rigscene::plug(bind.shape, "outMesh"), rigscene::plug(node, "sourceMeshBind"));
        rigscene::plug(node, "averageIterations").setInt(iterations);
        bindPoints = rigscene::points(bind.shape);
        rigscene::points(target.shape);  // first build
    }
};

} // namespace

// Cache build: a new bind object each time, so every evaluation matches all target vertices
// again (the evaluation itself is included).
static void BM_UvDeltaTransferCacheBuild100K(benchmark::State& state)
{
    UvScene scene(0);
    double bump = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        bump += 1e-6;
        MPointArray pts = scene.bindPoints;
        pts[0].y = bump;
        rigscene::setPoints(scene.bind.shape, pts);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rigscene::points(scene.target.shape).length());
    }
}
BENCHMARK(BM_UvDeltaTransferCacheBuild100K)->Unit(benchmark::kMillisecond);

// Ordinary evaluation: the source moves, the matches stay; with 0 and 3 averaging passes.
static void BM_UvDeltaTransferEvaluate100K(benchmark::State& state)
{
    UvScene scene(static_cast<int>(state.range(0)));
    MPointArray pts = scene.bindPoints;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (unsigned i = 0; i < pts.length(); ++i) pts[i].y += 1e-4;
        rigscene::setPoints(scene.source.shape, pts);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rigscene::points(scene.target.shape).length());
    }
}
BENCHMARK(BM_UvDeltaTransferEvaluate100K)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
