// Sculpt mesh data: Embree index build and picks, sphere queries, normal passes, reverse
// subdivision and delta subdivision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "../tests/plugin/Mesh/LevelFixtures.h"
#include "Mesh/Mesh.h"
#include "Mesh/MeshExtractor.h"
#include "mesh/MeshData.h"
#include "mesh/MeshTopology.h"
#include "mesh/Primitives.h"
#include "Mesh/MultiMesh/MultiMesh.h"
#include "Mesh/MultiMesh/ReverseSubdivision.h"

using namespace tovrik;

namespace {

// 707 x 707 quads with unit spacing: 999,698 triangles, 501,264 vertices.
constexpr unsigned kGrid = 707;

// Builds the mesh on the first call and hands the same object to every later caller. Whatever one
// benchmark leaves in it, such as a rebuilt index or entries in m_changedVertices, is what the
// next one finds, so each benchmark prepares the state it depends on before its timed loop.
Mesh& bigGrid()
{
    static std::shared_ptr<Mesh> mesh = levelfix::makeLevel(polyfix::grid(kGrid, kGrid, float(kGrid)));
    return *mesh;
}

// A 31 x 31 grid subdivided four times: 247,009 vertices on the finest level, all five
// levels recovered by reverse subdivision.
MultiMesh& pyramid()
{
    // Five levels result from four subdivisions: 31 quads a side become 31 * 16 = 496, and 497 *
    // 497 = 247,009 vertices. The object is shared between benchmarks, so those that depend on
    // m_currentLevel set it themselves.
    static MultiMesh mm = levelfix::pyramid(polyfix::grid(31, 31, 31.0f), 4);
    return mm;
}

// Rays that start at z = 10 and point straight down, with x and y drawn from [0, 707). The sphere
// query benchmark reuses only the x and y of the origins as sphere centres.
std::vector<Ray> downwardRays(size_t count)
{
    // A fixed seed gives the same rays on each call, so repeated runs of one build measure the
    // same picks.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, float(kGrid));
    std::vector<Ray> rays(count);
    for (auto& r : rays)
    {
        r.origin = Eigen::Vector3f(u(rng), u(rng), 10.0f);
        r.direction = Eigen::Vector3f(0.0f, 0.0f, -1.0f);
    }
    return rays;
}

} // namespace

static void BM_EmbreeBuild1MTriangles(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    // Only the index build sits in the loop. The grid itself was made by bigGrid() above, outside
    // the timing.
    for (auto _ : state) mesh.rebuildAccel();
    state.counters["triangles"] = double(mesh.m_triangles.size() / 3);
}
BENCHMARK(BM_EmbreeBuild1MTriangles)->Unit(benchmark::kMillisecond);

static void BM_RayPicks10k(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    // Picks need an index that matches the current points. Rebuilding here keeps this benchmark
    // independent of which others ran before it, since a filter can select any subset.
    mesh.rebuildAccel();
    const std::vector<Ray> rays = downwardRays(10000);
    Eigen::Vector3f p, n;
    size_t hits = 0;
    for (auto _ : state)
    {
        // The result of each pick is added to a running total over all iterations, which the
        // counter below divides by the iteration count. Using the result also keeps the calls from
        // being optimized away.
        for (const Ray& r : rays) hits += mesh.intersectRayLocal(r, p, n);
        benchmark::DoNotOptimize(p);
    }
    state.counters["hits/iter"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayPicks10k)->Unit(benchmark::kMillisecond);

// Radius 40 on a unit grid: about 5,000 vertices per query.
static void BM_SphereQuery5000Vertices(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    mesh.rebuildAccel();
    const std::vector<Ray> rays = downwardRays(64);
    // Counts queries across iterations. It picks the next centre and is the divisor of the average
    // at the end.
    size_t found = 0, queries = 0;
    for (auto _ : state)
    {
        // One query per iteration, cycling through the 64 centres: query 64 uses centre 0 again.
        // Centres closer than 40 to the border of the grid cover only part of a disc, so the
        // reported average lies below the full count of about pi * 40 * 40 = 5,027.
        const Eigen::Vector3f c(rays[queries % rays.size()].origin.x(), rays[queries % rays.size()].origin.y(), 0);
        const auto v = mesh.verticesInSphereLocal(c, 40.0f);
        found += v.size();
        ++queries;
        // The query also records the vertices it finds in m_changedVertices. Without this clear
        // the set would carry over from one query to the next and later iterations would run on a
        // growing set. The clear is inside the timed region and is part of the reported time.
        mesh.m_changedVertices.clear();
    }
    state.counters["vertices/query"] = double(found) / double(queries);
}
BENCHMARK(BM_SphereQuery5000Vertices)->Unit(benchmark::kMicrosecond);

static void BM_FullNormals(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    // The overload without arguments recomputes the whole mesh. The partial benchmark below passes
    // a vertex set instead.
    for (auto _ : state) mesh.computeNormals();
    state.counters["vertices"] = double(mesh.m_pointsA.size() / 3);
}
BENCHMARK(BM_FullNormals)->Unit(benchmark::kMillisecond);

static void BM_PartialNormals5000Vertices(benchmark::State& state)
{
    Mesh& mesh = bigGrid();
    mesh.rebuildAccel();
    mesh.m_changedVertices.clear();
    // Called for its side effect: the vertices found land in m_changedVertices, and the returned
    // list is not needed. The centre is at least 350 from every border, so the radius 40 disc is
    // complete.
    mesh.verticesInSphereLocal(Eigen::Vector3f(350, 350, 0), 40.0f);
    // A copy, because the mesh's own set is cleared on the next line so that nothing is left
    // behind for other benchmarks on the shared grid.
    const std::unordered_set<unsigned> changed = mesh.m_changedVertices;
    mesh.m_changedVertices.clear();
    for (auto _ : state) mesh.computeNormals(changed);
    state.counters["vertices"] = double(changed.size());
}
BENCHMARK(BM_PartialNormals5000Vertices)->Unit(benchmark::kMicrosecond);

// One new coarser level under the 247K-vertex level: classification, coarse mesh, its rings
// through a temporary host mesh, the new level, and fresh normals on both levels.
static void timeReverseSubdivision(benchmark::State& state, const std::shared_ptr<Mesh>& fine)
{
    MultiMesh mm;
    // The level is shared with the pyramid it came from, not copied, so the normals refreshed by
    // each run are written to that same mesh. With a single level in the list, the call has to
    // derive a coarser one.
    mm.m_levels.push_back(fine);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mm.reverseSubdivision());
        // Undoing the step is kept out of the measurement, including the destruction of the coarse
        // level.
        state.PauseTiming();
        // Levels are ordered from coarse to fine, so the new one is at the front. Removing it, and
        // pointing m_currentLevel back at the one remaining level, gives each iteration the same
        // starting state.
        mm.m_levels.erase(mm.m_levels.begin());
        mm.m_currentLevel = 0;
        state.ResumeTiming();
    }
    state.counters["fine vertices"] = double(fine->m_pointsA.size() / 3);
}

static void BM_ReverseSubdivision250K(benchmark::State& state)
{
    timeReverseSubdivision(state, pyramid().m_levels.back());
}
BENCHMARK(BM_ReverseSubdivision250K)->Unit(benchmark::kMillisecond);

// The classification and coarse mesh alone.
static void BM_ReverseSubdivisionClassify250K(benchmark::State& state)
{
    // Only the flat arrays and adjacency tables of the finest level are read here. No MultiMesh is
    // involved, so the difference from the benchmark above is the cost of making and attaching the
    // new level.
    Mesh& fine = *pyramid().m_levels.back();
    for (auto _ : state)
    {
        ReverseSubdivision rs(fine.m_pointsA, fine.m_faceConnects, fine.m_faceCounts, fine.m_vertexNeighbors,
                              fine.m_vertexFaces);
        // The output tables are declared inside the loop, so each iteration pays for their
        // allocation and release as a first call would.
        std::vector<float> points;
        std::vector<unsigned> connects, counts;
        std::vector<int> lower;
        std::vector<VertexSubdTag> tags;
        benchmark::DoNotOptimize(rs.getLowerLevel(points, connects, counts, lower, tags));
    }
}
BENCHMARK(BM_ReverseSubdivisionClassify250K)->Unit(benchmark::kMillisecond);

// A stroke on the coarsest level carried up four levels to the 247K-vertex level.
static void BM_SubdivideDeltas4Levels250K(benchmark::State& state)
{
    MultiMesh& mm = pyramid();
    // Deltas are carried up from the current level, so it has to be the coarsest one for all four
    // steps to run.
    mm.m_currentLevel = 0;
    // Three floats per coarse vertex, each 0.1: the whole coarse mesh moves by the same offset.
    const std::vector<float> coarse(mm.m_levels[0]->m_pointsA.size(), 0.1f);
    for (auto _ : state)
    {
        // The call takes the deltas by a mutable reference, so each iteration starts from a fresh
        // coarse copy. That copy is timed too, but it is small beside the finest level.
        std::vector<float> deltas = coarse;
        benchmark::DoNotOptimize(mm.subdivideDeltas(deltas));
    }
    state.counters["levels"] = double(mm.m_levels.size());
    state.counters["fine vertices"] = double(mm.m_levels.back()->m_pointsA.size() / 3);
}
BENCHMARK(BM_SubdivideDeltas4Levels250K)->Unit(benchmark::kMillisecond);



namespace {

// A triangle mesh (a triangulated grid of side x side quads) subdivided once, numbered as a
// standard Catmull-Clark refiner numbers it (face points, edge points, then vertex points), or
// with its vertices renumbered at random.
enum class Numbering
{
    kRefiner,       // face points, edge points, vertex points
    kVertexPoints,  // vertex points (valence 6 here) first, then face and edge points
    kRandom
};

// Makes the same surface for each numbering, so that differences in wireframe time come from the
// order of vertices in memory and not from the amount of work.
std::shared_ptr<Mesh> refinedTriangleLevel(unsigned side, Numbering numbering)
{
    const polyfix::Subdivided sub = polyfix::catmullClark(polyfix::triangleGrid(side, side));
    // The subdivision result already has its vertex points first and is used as it is for that
    // case. The other two cases start from the refiner's order.
    polyfix::PolyMesh fine = numbering == Numbering::kVertexPoints ? sub.mesh : polyfix::refinerNumbered(sub);
    if (numbering == Numbering::kRandom)
    {
        std::vector<unsigned> order(fine.numVertices());
        // Starts as the identity, so the shuffle yields a permutation: each vertex gets exactly
        // one place. The fixed seed repeats the same permutation from run to run.
        for (unsigned i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        fine = polyfix::renumbered(fine, order);
    }
    return levelfix::makeLevel(fine);
}

// 38 x 38 quads: 8,817 vertices after one step; 207 x 207: 257,094.
void wireframeSides(benchmark::internal::Benchmark* b)
{
    // One subdivision adds a vertex per face and per edge. For 38 quads a side that is 39 * 39 =
    // 1,521 vertices, 2 * 38 * 38 = 2,888 triangles and 4,408 edges, together 8,817.
    for (int side : {38, 207}) b->Arg(side);
}

} // namespace

// Shared body of the three wireframe benchmarks. The mesh is made once per run, outside the loop,
// and its wireframe is rebuilt in each iteration from unchanged visibility data.
static void runWireframe(benchmark::State& state, Numbering numbering)
{
    const auto mesh = refinedTriangleLevel(static_cast<unsigned>(state.range(0)), numbering);
    for (auto _ : state) mesh->buildWireframe(mesh->m_visibility);
    state.counters["vertices"] = double(mesh->m_pointsA.size() / 3);
    // Each edge is stored as a pair of vertex indices, hence the division by two.
    state.counters["edges"] = double(mesh->m_wireframeIndices.size() / 2);
}
static void BM_WireframeRefinerNumbered(benchmark::State& state) { runWireframe(state, Numbering::kRefiner); }
static void BM_WireframeVertexPointsFirst(benchmark::State& state) { runWireframe(state, Numbering::kVertexPoints); }
static void BM_WireframeRandomNumbered(benchmark::State& state) { runWireframe(state, Numbering::kRandom); }
BENCHMARK(BM_WireframeRefinerNumbered)->Apply(wireframeSides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireframeVertexPointsFirst)->Apply(wireframeSides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireframeRandomNumbered)->Apply(wireframeSides)->Unit(benchmark::kMillisecond);

// ---- Sculpt level built from a host mesh ------------------------------------------------------

namespace {

// Host planes of 62.5k, 250k and 1M vertices (side length in vertices).
void levelSides(benchmark::internal::Benchmark* b)
{
    for (int side : {250, 500, 1000}) b->Arg(side);
}

std::shared_ptr<hostimpl::MeshDataImpl> hostPlane(int side)
{
    // The plane takes numbers of quads, and a row of side vertices has side - 1 of them: 250
    // vertices need 249 quads.
    auto data = hostimpl::makePlaneMesh(10.0, 10.0, side - 1, side - 1);
    // Done here so that the callers' timed loops find the topology ready and do not include its
    // construction.
    hostimpl::meshTopology(*data->geometry);  // the host's own topology, built once
    return data;
}

} // namespace

// What the shape does at its first compute: the mesh extraction and the level made from it,
// the extracted tables moved into the level as the shape moves them. The level's destruction
// is timed apart.
static void BM_SculptLevelBuild(benchmark::State& state)
{
    const auto data = hostPlane(static_cast<int>(state.range(0)));
    MObject meshObject(data);
    double destroySeconds = 0, extractSeconds = 0;
    for (auto _ : state)
    {
        // The interval from t0 to t1 covers extraction and construction together and is what the
        // benchmark reports. Extraction is also summed on its own, so the counter shows which
        // share of the total it takes.
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<float> points;
        std::vector<unsigned int> connects, counts, triangles;
        ListTable rings, faces;
        MeshExtractor::extract(meshObject, points, connects, counts, triangles, rings, faces);
        extractSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        auto level = std::make_shared<Mesh>(std::move(points), std::move(connects), std::move(counts), std::move(rings),
                                            std::move(faces));
        const auto t1 = std::chrono::steady_clock::now();
        // The only reference to the level, so this destroys it. The explicit reset places the
        // destruction between t1 and t2. Left to the end of the scope it would go unmeasured.
        level.reset();
        const auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        destroySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["vertices"] = double(data->geometry->points.size());
    // Seconds summed over all iterations, turned into milliseconds per iteration.
    state.counters["destroy ms"] = 1e3 * destroySeconds / double(state.iterations());
    state.counters["extract ms"] = 1e3 * extractSeconds / double(state.iterations());
}
// Manual time is required because the loop reports its own interval with SetIterationTime. The
// destruction and the release of the leftover vectors would otherwise count as build time.
BENCHMARK(BM_SculptLevelBuild)->Apply(levelSides)->UseManualTime()->Unit(benchmark::kMillisecond);

// Floor: the same tables (polygons, rings, vertex faces, fan triangles and their per-vertex
// lists, wireframe, normals, springs) built from the mesh's flat arrays into flat per-vertex
// lists (offsets and values), one thread.
static void BM_Floor_SculptLevelFlat(benchmark::State& state)
{
    const auto data = hostPlane(static_cast<int>(state.range(0)));
    const auto& g = *data->geometry;
    const unsigned n = static_cast<unsigned>(g.points.size());
    const std::vector<int>& connects = g.faceConnects;
    const std::vector<int>& counts = g.faceCounts;
    const unsigned nf = static_cast<unsigned>(counts.size());
    struct Lists
    {
        // The values of vertex v are values[start[v]] up to, but not including, values[start[v +
        // 1]]. start has one entry more than there are vertices, so the last vertex needs no
        // special case.
        std::vector<unsigned> start, values;
    };
    // Per-vertex lists from (vertex, value) pairs produced twice by `each`.
    auto group = [n](Lists& l, auto&& each) {
        // A counting sort in two passes: count per vertex, sum the counts into offsets, then place
        // the values. For two vertices and the pairs (1,a), (0,b), (1,c) the counts give start =
        // 0, 1, 2, the sums 0, 1, 3, and the values b, a, c. Both passes must produce the same
        // pairs, or the second would write outside a vertex's range. Values keep the order in
        // which they were produced.
        l.start.assign(n + 1, 0);
        each([&](unsigned v, unsigned) { ++l.start[v + 1]; });
        for (unsigned v = 0; v < n; ++v) l.start[v + 1] += l.start[v];
        l.values.resize(l.start[n]);
        // A separate write position per vertex, so that start keeps the offsets while the values
        // are placed.
        std::vector<unsigned> cursor(l.start.begin(), l.start.end() - 1);
        each([&](unsigned v, unsigned x) { l.values[cursor[v]++] = x; });
    };
    for (auto _ : state)
    {
        std::vector<float> points(3 * size_t(n));
        for (unsigned i = 0; i < n; ++i)
        {
            points[3 * i] = g.points[i].x;
            points[3 * i + 1] = g.points[i].y;
            points[3 * i + 2] = g.points[i].z;
        }
        std::vector<unsigned> faceStart(nf + 1, 0), corners(connects.begin(), connects.end());
        // Running sum of the corner counts: the corners of face f are faceStart[f] up to
        // faceStart[f + 1].
        for (unsigned f = 0; f < nf; ++f) faceStart[f + 1] = faceStart[f] + unsigned(counts[f]);
        Lists vertexFaces, rings, vertexTriangles, springs;
        group(vertexFaces, [&](auto&& add) {
            for (unsigned f = 0; f < nf; ++f)
                for (unsigned k = faceStart[f]; k < faceStart[f + 1]; ++k) add(corners[k], f);
        });
        // Each corner lists the corner before it in its face, and the first corner wraps round to
        // the last. With consistently wound faces, the two faces at an inner edge name it from
        // opposite ends, so an inner vertex gets each neighbour once.
        group(rings, [&](auto&& add) {
            for (unsigned f = 0; f < nf; ++f)
                for (unsigned k = faceStart[f]; k < faceStart[f + 1]; ++k)
                    add(corners[k], corners[k == faceStart[f] ? faceStart[f + 1] - 1 : k - 1]);
        });
        std::vector<unsigned> triangles;
        // A face with c corners gives c - 2 triangles, so the total is the corner count less two
        // per face. A quad 0, 1, 2, 3 becomes (0, 1, 2) and (0, 2, 3).
        triangles.reserve(3 * (corners.size() - 2 * nf));
        for (unsigned f = 0; f < nf; ++f)
            for (unsigned k = faceStart[f] + 2; k < faceStart[f + 1]; ++k)
                triangles.insert(triangles.end(), {corners[faceStart[f]], corners[k - 1], corners[k]});
        group(vertexTriangles, [&](auto&& add) {
            for (unsigned t = 0; 3 * t < triangles.size(); ++t)
                for (int c = 0; c < 3; ++c) add(triangles[3 * t + c], t);
        });
        Lists edges;
        // Each side of each face goes under its smaller vertex with the larger one as value. An
        // edge shared by two faces therefore appears twice in the same list, whichever way each
        // face runs along it.
        group(edges, [&](auto&& add) {
            for (unsigned f = 0; f < nf; ++f)
                for (unsigned k = faceStart[f]; k < faceStart[f + 1]; ++k)
                {
                    const unsigned a = corners[k], b = corners[k + 1 == faceStart[f + 1] ? faceStart[f] : k + 1];
                    add(std::min(a, b), std::max(a, b));
                }
        });
        // seen[b] holds the last vertex a that was paired with b. As a only grows, a match means
        // the pair was already written, and the array never has to be reset between vertices. The
        // start value ~0u is no vertex index.
        std::vector<unsigned> seen(n, ~0u), wireframe;
        wireframe.reserve(2 * edges.values.size() / 2 + 2);
        for (unsigned a = 0; a < n; ++a)
            for (unsigned k = edges.start[a]; k < edges.start[a + 1]; ++k)
                if (seen[edges.values[k]] != a)
                {
                    seen[edges.values[k]] = a;
                    wireframe.insert(wireframe.end(), {a, edges.values[k]});
                }
        std::vector<float> normals(3 * size_t(n), 0.0f);
        for (unsigned t = 0; 3 * t < triangles.size(); ++t)
        {
            const unsigned a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
            const Eigen::Vector3f pa(points.data() + 3 * a);
            // Left at its own length, which is twice the triangle's area, so larger triangles
            // weigh more in the sum at each vertex.
            const Eigen::Vector3f cr = (Eigen::Vector3f(points.data() + 3 * b) - pa).cross(Eigen::Vector3f(points.data() + 3 * c) - pa);
            for (unsigned v : {a, b, c}) Eigen::Map<Eigen::Vector3f>(normals.data() + 3 * v) += cr;
        }
        for (unsigned v = 0; v < n; ++v)
        {
            Eigen::Map<Eigen::Vector3f> nv(normals.data() + 3 * v);
            const float len = nv.norm();
            // A vertex with no triangles, or only degenerate ones, has a sum near zero. Dividing
            // it by one leaves it there and avoids a division by zero.
            nv /= len < 1e-8f ? 1.0f : len;
        }
        group(springs, [&](auto&& add) {
            for (unsigned f = 0; f < nf; ++f)
                if (counts[f] == 4)
                {
                    const unsigned* q = corners.data() + faceStart[f];
                    // Both diagonals of a quad, each listed from both ends. Together with the ring
                    // entries added below, an inner vertex of the plane ends up with four diagonal
                    // and four edge springs.
                    add(q[0], q[2]), add(q[2], q[0]), add(q[1], q[3]), add(q[3], q[1]);
                }
            for (unsigned v = 0; v < n; ++v)
                for (unsigned k = rings.start[v]; k < rings.start[v + 1]; ++k) add(v, rings.values[k]);
        });
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(wireframe.data());
        benchmark::DoNotOptimize(springs.values.data());
    }
    state.counters["vertices"] = double(n);
}
BENCHMARK(BM_Floor_SculptLevelFlat)->Apply(levelSides)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor of the level build's own goal: only the level's points, fan triangles, per-vertex
// triangle lists, wireframe edges and normals, built from the mesh's flat arrays on flat arrays
// with TBB's threads (the machine's default count): per-element copies and sums in parallel
// blocks, the two grouped tables (vertex triangles, wireframe) side by side.
static void BM_Floor_SculptLevelSubset(benchmark::State& state)
{
    const auto data = hostPlane(static_cast<int>(state.range(0)));
    const auto& g = *data->geometry;
    const unsigned n = static_cast<unsigned>(g.points.size());
    const std::vector<int>& connects = g.faceConnects;
    const std::vector<int>& counts = g.faceCounts;
    const unsigned nf = static_cast<unsigned>(counts.size());
    using Range = tbb::blocked_range<size_t>;
    for (auto _ : state)
    {
        std::vector<float> points(3 * size_t(n));
        // Each index writes only its own three floats, so blocks can run on any thread without
        // locking. The same holds for the other parallel loops here.
        tbb::parallel_for(Range(0, n, 16384), [&](const Range& r) {
            for (size_t i = r.begin(); i < r.end(); ++i)
            {
                points[3 * i] = g.points[i].x;
                points[3 * i + 1] = g.points[i].y;
                points[3 * i + 2] = g.points[i].z;
            }
        });
        // Serial because each offset depends on the one before. Once they are known, each face has
        // its own fixed range of triangles and the fan loop below can run in parallel.
        std::vector<unsigned> faceStart(nf + 1, 0), triStart(nf + 1, 0);
        for (unsigned f = 0; f < nf; ++f)
        {
            faceStart[f + 1] = faceStart[f] + unsigned(counts[f]);
            // Faces with fewer than three corners give no triangle. The test also keeps a negative
            // difference from turning into a huge unsigned value. The fan loop agrees with it:
            // starting at the third corner, it does not run for such faces.
            triStart[f + 1] = triStart[f] + unsigned(counts[f] >= 3 ? counts[f] - 2 : 0);
        }
        std::vector<unsigned> triangles(3 * size_t(triStart[nf]));
        tbb::parallel_for(Range(0, nf, 16384), [&](const Range& r) {
            for (size_t f = r.begin(); f < r.end(); ++f)
                for (unsigned k = faceStart[f] + 2, t = triStart[f]; k < faceStart[f + 1]; ++k, ++t)
                {
                    triangles[3 * t] = unsigned(connects[faceStart[f]]);
                    triangles[3 * t + 1] = unsigned(connects[k - 1]);
                    triangles[3 * t + 2] = unsigned(connects[k]);
                }
        });
        const size_t nt = triangles.size() / 3;
        std::vector<unsigned> vtStart(n + 1, 0), vtValues(triangles.size()), wireframe;
        // The two tasks read shared inputs but write to different tables, the first to vtStart and
        // vtValues, the second to wireframe. The call returns when both are finished, which the
        // normals below rely on.
        tbb::parallel_invoke(
            [&] {
                // The same count, sum and place scheme as in the flat benchmark, written out for
                // triangles. Each vertex lists its triangles in increasing order.
                for (unsigned v : triangles) ++vtStart[v + 1];
                for (unsigned v = 0; v < n; ++v) vtStart[v + 1] += vtStart[v];
                std::vector<unsigned> cursor(vtStart.begin(), vtStart.end() - 1);
                for (unsigned t = 0; t < nt; ++t)
                    for (int c = 0; c < 3; ++c) vtValues[cursor[triangles[3 * t + c]]++] = t;
            },
            [&] {
                // Sides grouped under their smaller end, each pair kept at its first listing.
                std::vector<unsigned> start(n + 1, 0), larger(connects.size());
                for (unsigned f = 0; f < nf; ++f)
                    for (unsigned k = faceStart[f]; k < faceStart[f + 1]; ++k)
                    {
                        const unsigned a = unsigned(connects[k]);
                        const unsigned b = unsigned(connects[k + 1 == faceStart[f + 1] ? faceStart[f] : k + 1]);
                        ++start[std::min(a, b) + 1];
                    }
                for (unsigned v = 0; v < n; ++v) start[v + 1] += start[v];
                std::vector<unsigned> cursor(start.begin(), start.end() - 1);
                for (unsigned f = 0; f < nf; ++f)
                    for (unsigned k = faceStart[f]; k < faceStart[f + 1]; ++k)
                    {
                        const unsigned a = unsigned(connects[k]);
                        const unsigned b = unsigned(connects[k + 1 == faceStart[f + 1] ? faceStart[f] : k + 1]);
                        larger[cursor[std::min(a, b)]++] = std::max(a, b);
                    }
                std::vector<unsigned> seen(n, ~0u);
                wireframe.reserve(connects.size() + 2);
                for (unsigned a = 0; a < n; ++a)
                    for (unsigned k = start[a]; k < start[a + 1]; ++k)
                        if (seen[larger[k]] != a)
                        {
                            seen[larger[k]] = a;
                            wireframe.insert(wireframe.end(), {a, larger[k]});
                        }
            });
        // One cross product per triangle is stored first, and each vertex then adds up those of
        // its own triangles. Adding straight into the normals from a parallel loop over triangles
        // would let two threads write to the same vertex.
        std::vector<Eigen::Vector3f> cross(nt);
        tbb::parallel_for(Range(0, nt, 16384), [&](const Range& r) {
            for (size_t t = r.begin(); t < r.end(); ++t)
            {
                const Eigen::Vector3f pa(points.data() + 3 * size_t(triangles[3 * t]));
                cross[t] = (Eigen::Vector3f(points.data() + 3 * size_t(triangles[3 * t + 1])) - pa)
                               .cross(Eigen::Vector3f(points.data() + 3 * size_t(triangles[3 * t + 2])) - pa);
            }
        });
        std::vector<float> normals(3 * size_t(n));
        tbb::parallel_for(Range(0, n, 16384), [&](const Range& r) {
            for (size_t v = r.begin(); v < r.end(); ++v)
            {
                Eigen::Vector3f sum = Eigen::Vector3f::Zero();
                for (unsigned k = vtStart[v]; k < vtStart[v + 1]; ++k) sum += cross[vtValues[k]];
                const float len = sum.norm();
                Eigen::Map<Eigen::Vector3f>(normals.data() + 3 * v) = sum / (len < 1e-8f ? 1.0f : len);
            }
        });
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(wireframe.data());
        benchmark::DoNotOptimize(vtValues.data());
    }
    state.counters["vertices"] = double(n);
}
// Wall clock time, because the work is spread over TBB's threads and the CPU time measured by
// default covers only the thread that runs the benchmark.
BENCHMARK(BM_Floor_SculptLevelSubset)->Apply(levelSides)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Reverse subdivision and delta subdivision at three sizes --------------------------------

namespace {

// Grids of 16, 31 and 62 quads a side subdivided four times: 66,049, 247,009 and 986,049
// vertices on the finest level, every coarser level recovered by reverse subdivision.
void pyramidBases(benchmark::internal::Benchmark* b)
{
    for (int side : {16, 31, 62}) b->Arg(side);
}

MultiMesh& pyramidOf(int side)
{
    // One pyramid per base size, built on first request and kept until the program ends, so the
    // benchmarks on the same size share it. A std::map leaves its elements in place when others
    // are added, so references returned earlier stay valid.
    static std::map<int, MultiMesh> made;
    auto found = made.find(side);
    if (found == made.end())
        found = made.emplace(side, levelfix::pyramid(polyfix::grid(unsigned(side), unsigned(side), float(side)), 4)).first;
    return found->second;
}

// The exact linear map of one delta subdivision step, row per fine vertex: the same rules with
// the coarse deltas as unknowns, composed once.
struct Stencil
{
    // Begins with a single 0, and each finished row appends its end. Row i is therefore the range
    // from start[i] to start[i + 1], and the number of rows is start.size() - 1.
    std::vector<unsigned> start{0};
    std::vector<unsigned> column;
    std::vector<float> weight;
};

using SparseRow = std::vector<std::pair<unsigned, float>>;

// Appends without merging, so a column may occur several times until compact() runs. The two rows
// must be different objects, since appending can move the storage that is being read.
void addScaled(SparseRow& to, const SparseRow& from, float s)
{
    for (const auto& e : from) to.emplace_back(e.first, e.second * s);
}

// Sorts by column and adds up the weights of equal columns, leaving one entry per coarse vertex.
// Rows (3, 0.25), (1, 0.25), (3, 0.25) become (1, 0.25), (3, 0.5).
void compact(SparseRow& row)
{
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SparseRow out;
    for (const auto& e : row)
        if (!out.empty() && out.back().first == e.first)
            out.back().second += e.second;
        else
            out.push_back(e);
    row.swap(out);
}

// Composes each fine vertex's row out of rows that are already expressed in coarse vertices. Three
// passes are needed because edge points use the rows of face points, and vertex points use both.
// The vertex numbering gives no such order, so a single pass could read rows that are still empty.
Stencil stencilOf(const Mesh& fine)
{
    const size_t n = fine.m_subdTags.size();
    const auto& tags = fine.m_subdTags;
    const auto& lower = fine.indicesOnLowerLevel;
    std::vector<SparseRow> rows(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (tags[i] != kFacePoint) continue;
        unsigned count = 0;
        // The fine quads around a face point each hold one vertex point, a corner of the coarse
        // face. For a coarse quad this finds four corners, each with weight 1/4 after the
        // division.
        for (unsigned p : fine.m_vertexFaces[i])
            for (unsigned v : fine.m_faces[p])
                if (tags[v] == kVertexPoint) rows[i].emplace_back(unsigned(lower[v]), 1.0f), ++count;
        for (auto& e : rows[i]) e.second /= float(count);
        compact(rows[i]);
    }
    for (size_t j = 0; j < n; ++j)
    {
        if (tags[j] != kEdgePoint) continue;
        unsigned count = 0;
        for (unsigned d : fine.m_vertexNeighbors[j])
        {
            if (tags[d] == kVertexPoint)
                rows[j].emplace_back(unsigned(lower[d]), 1.0f);
            else if (tags[d] == kFacePoint)
                addScaled(rows[j], rows[d], 1.0f);
            else
                continue;
            ++count;
        }
        // The average of the adjacent vertex and face points. Inside a quad mesh there are two of
        // each: either end of the edge gets 1/4 + 2 * 1/16 = 3/8, and the four other corners of
        // the two faces get 1/16 each, which adds up to 1.
        for (auto& e : rows[j]) e.second /= float(count);
        compact(rows[j]);
    }
    for (size_t k = 0; k < n; ++k)
    {
        if (tags[k] != kVertexPoint) continue;
        const size_t m = fine.m_vertexFaces[k].size(), r = fine.m_vertexNeighbors[k].size();
        SparseRow row;
        // An inner vertex has as many faces as neighbours, while a border vertex has one neighbour
        // more. Vertices without faces or neighbours reach neither branch and keep an empty row,
        // which yields a zero delta.
        if (m == r && m > 0)
        {
            SparseRow f;
            unsigned fc = 0;
            for (unsigned p : fine.m_vertexFaces[k])
                for (unsigned v : fine.m_faces[p])
                    if (tags[v] == kFacePoint) addScaled(f, rows[v], 1.0f), ++fc;
            // For m faces the shares are 1/m for the face points, 2/m for the edge points and (m -
            // 3)/m for the vertex itself, which add up to 1. With m = 4 that is 1/16 per face
            // point, 1/8 per edge point and 1/4 for the vertex.
            addScaled(row, f, 1.0f / float(fc) / float(m));
            for (unsigned d : fine.m_vertexNeighbors[k]) addScaled(row, rows[d], 2.0f / float(r) / float(m));
            row.emplace_back(unsigned(lower[k]), (float(m) - 3.0f) / float(m));
        }
        else if (r > 0)
        {
            unsigned count = 0;
            // A border vertex is the plain average of its neighbours that also lie on the border,
            // found with the same comparison of faces and neighbours. They are counted first
            // because the weight depends on their number.
            for (unsigned d : fine.m_vertexNeighbors[k])
                if (fine.m_vertexFaces[d].size() != fine.m_vertexNeighbors[d].size()) ++count;
            for (unsigned d : fine.m_vertexNeighbors[k])
                if (fine.m_vertexFaces[d].size() != fine.m_vertexNeighbors[d].size())
                    addScaled(row, rows[d], 1.0f / float(count));
        }
        compact(row);
        rows[k].swap(row);
    }
    Stencil s;
    for (const auto& row : rows)
    {
        for (const auto& e : row) s.column.push_back(e.first), s.weight.push_back(e.second);
        s.start.push_back(unsigned(s.column.size()));
    }
    return s;
}

} // namespace

// One new coarser level under the finest level: classification, the check that the coarse
// mesh subdivides back to it, its rings through a temporary host mesh, the new level, and
// fresh normals on both levels.
static void BM_ReverseSubdivisionFinest(benchmark::State& state)
{
    timeReverseSubdivision(state, pyramidOf(int(state.range(0))).m_levels.back());
}
BENCHMARK(BM_ReverseSubdivisionFinest)->Apply(pyramidBases)->Unit(benchmark::kMillisecond);

// A stroke on the coarsest level carried up four levels.
static void BM_SubdivideDeltas4Levels(benchmark::State& state)
{
    MultiMesh& mm = pyramidOf(int(state.range(0)));
    mm.m_currentLevel = 0;
    const std::vector<float> coarse(mm.m_levels[0]->m_pointsA.size(), 0.1f);
    // Declared outside the loop, unlike in the single-size benchmark above, so the assignment can
    // reuse storage it already has.
    std::vector<float> deltas;
    for (auto _ : state)
    {
        deltas = coarse;
        benchmark::DoNotOptimize(mm.subdivideDeltas(deltas));
    }
    state.counters["fine vertices"] = double(mm.m_levels.back()->m_pointsA.size() / 3);
}
BENCHMARK(BM_SubdivideDeltas4Levels)->Apply(pyramidBases)->Unit(benchmark::kMillisecond);

// Floor: the same four steps as exact sparse stencils (built once), applied level by level
// on one thread.
static void BM_Floor_SubdivideDeltasStencils(benchmark::State& state)
{
    MultiMesh& mm = pyramidOf(int(state.range(0)));
    std::vector<Stencil> stencils;
    // Starts at 1 because a level's tags and lower indices describe its relation to the level
    // beneath it, and the coarsest has none. Five levels give four stencils, ordered from coarse
    // to fine.
    for (size_t l = 1; l < mm.m_levels.size(); ++l) stencils.push_back(stencilOf(*mm.m_levels[l]));
    const std::vector<float> coarse(mm.m_levels[0]->m_pointsA.size(), 0.1f);
    std::vector<float> a, b;
    for (auto _ : state)
    {
        a = coarse;
        for (const Stencil& s : stencils)
        {
            const size_t rows = s.start.size() - 1;
            // Read from a and written to b, since a row may need any coarse vertex and the result
            // has more rows than the input. The swap then makes this result the input of the next
            // step.
            b.assign(3 * rows, 0.0f);
            for (size_t i = 0; i < rows; ++i)
            {
                float x = 0, y = 0, z = 0;
                for (unsigned k = s.start[i]; k < s.start[i + 1]; ++k)
                {
                    const float w = s.weight[k];
                    const float* c = a.data() + 3 * size_t(s.column[k]);
                    x += w * c[0], y += w * c[1], z += w * c[2];
                }
                b[3 * i] = x, b[3 * i + 1] = y, b[3 * i + 2] = z;
            }
            a.swap(b);
        }
        benchmark::DoNotOptimize(a.data());
    }
    // After the last swap, a holds the deltas of the finest level, so its size gives that level's
    // vertex count.
    state.counters["fine vertices"] = double(a.size() / 3);
}
BENCHMARK(BM_Floor_SubdivideDeltasStencils)->Apply(pyramidBases)->Unit(benchmark::kMillisecond);
