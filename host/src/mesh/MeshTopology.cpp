#include "mesh/MeshTopology.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>

namespace hostimpl {

namespace {

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

struct VertexCorner
{
    int corner, face;
};

// A corner of a vertex with its face, the corner before it and the vertices before and after it
// in that face (-1 for an id out of range).
struct CornerAround
{
    int corner, prevCorner, face, prev, next;
};

// Vertices per parallel task: enough to keep the task overhead small.
constexpr int kVertexGrain = 1024;
// Faces per block of the edge numbering.
constexpr int kFaceGrain = 2048;

// Counts at [i + 1] become start offsets at [i] (and the total at the back).
void countsToOffsets(std::vector<int>& offsets)
{
    for (size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];
}

// Every array is sized once from counts, and arrays are sized side by side, as much of the cost
// of a large fresh array is the first touch of its pages. The passes look at one vertex or one
// block of faces at a time and run in parallel; each writes entries no other task writes, and
// where tasks fill a list in any order it is sorted before use, so the result does not depend on
// the scheduling.
std::shared_ptr<MeshTopology> build(const MeshGeometry& g)
{
    auto topo = std::make_shared<MeshTopology>();
    MeshTopology& t = *topo;
    const int nv = static_cast<int>(g.points.size());
    const int nf = static_cast<int>(g.faceCounts.size());
    const int* fv = g.faceConnects.data();
    t.numVertices = nv;
    t.numFaces = nf;
    auto vertexOf = [&](int c) {
        const int v = fv[c];
        return (v >= 0 && v < nv) ? v : -1;
    };

    // Faces and their fan triangles. Counts that run past the connects are cut short, so a
    // malformed geometry never reads out of bounds.
    std::vector<int> vcOffsets;
    std::vector<std::atomic<int>> cornerCursor;  // per vertex: its corners counted, then a fill cursor
    tbb::parallel_invoke([&] { t.faceOffsets.resize(static_cast<size_t>(nf) + 1); },
                         [&] { t.faceTriangleOffsets.resize(static_cast<size_t>(nf) + 1); },
                         [&] { vcOffsets.resize(static_cast<size_t>(nv) + 1); },
                         [&] { cornerCursor = std::vector<std::atomic<int>>(static_cast<size_t>(nv)); },
                         [&] { t.ringOffsets.resize(static_cast<size_t>(nv) + 1); },
                         [&] { t.vertexFaceOffsets.resize(static_cast<size_t>(nv) + 1); },
                         [&] { t.vertexOnBoundary.assign(static_cast<size_t>(nv), 0); });
    const long long connectCount = static_cast<long long>(g.faceConnects.size());
    int off = 0, tri = 0;
    for (int f = 0; f < nf; ++f)
    {
        t.faceOffsets[f] = off;
        t.faceTriangleOffsets[f] = tri;
        const int n = static_cast<int>(std::min<long long>(std::max(g.faceCounts[f], 0), connectCount - off));
        off += n;
        if (n >= 3) tri += n - 2;
    }
    t.faceOffsets[nf] = off;
    t.faceTriangleOffsets[nf] = tri;
    t.numFaceVertices = off;
    t.numTriangles = tri;
    const int nc = off;
    const int* fo = t.faceOffsets.data();

    // Blocks of faces for the passes over the corners.
    const int numBlocks = (nf + kFaceGrain - 1) / kFaceGrain;
    auto eachBlock = [&](auto&& body) {
        tbb::parallel_for(0, numBlocks, [&](int block) {
            body(block, block * kFaceGrain, std::min(nf, (block + 1) * kFaceGrain));
        });
    };

    // The corners of each vertex, with their faces. Blocks of faces place them in parallel, so a
    // vertex's list comes out in any order; the edge pass below sorts each list into corner order.
    eachBlock([&](int, int f0, int f1) {
        for (int c = fo[f0]; c < fo[f1]; ++c)
            if (vertexOf(c) >= 0) cornerCursor[vertexOf(c)].fetch_add(1, std::memory_order_relaxed);
    });
    vcOffsets[0] = 0;
    for (int v = 0; v < nv; ++v)
    {
        vcOffsets[v + 1] = vcOffsets[v] + cornerCursor[v].load(std::memory_order_relaxed);
        cornerCursor[v].store(vcOffsets[v], std::memory_order_relaxed);
    }
    std::vector<VertexCorner> vc;
    std::vector<int> sideRank;  // per side: how many sides of its edge come before it in corner order
    tbb::parallel_invoke([&] { vc.resize(static_cast<size_t>(vcOffsets[nv])); },
                         [&] { t.faceVertexEdge.assign(static_cast<size_t>(nc), -1); },
                         [&] { sideRank.resize(static_cast<size_t>(nc)); });
    eachBlock([&](int, int f0, int f1) {
        for (int f = f0; f < f1; ++f)
            for (int c = fo[f], end = fo[f + 1]; c < end; ++c)
                if (vertexOf(c) >= 0) vc[cornerCursor[vertexOf(c)].fetch_add(1, std::memory_order_relaxed)] = {c, f};
    });
    std::vector<std::atomic<int>>().swap(cornerCursor);
    // A vertex's corners with their neighbouring corners and vertices, for the per-vertex passes.
    auto gather = [&](int v, std::vector<CornerAround>& out) {
        const int k = vcOffsets[v + 1] - vcOffsets[v];
        if (out.size() < static_cast<size_t>(k)) out.resize(static_cast<size_t>(k));
        for (int i = 0; i < k; ++i)
        {
            const VertexCorner& r = vc[vcOffsets[v] + i];
            const int c = r.corner, b = fo[r.face], e = fo[r.face + 1];
            const int prevCorner = c == b ? e - 1 : c - 1, nextCorner = c + 1 == e ? b : c + 1;
            out[i] = {c, prevCorner, r.face, vertexOf(prevCorner), vertexOf(nextCorner)};
        }
        return k;
    };

    // Edges are the polygon sides grouped by their unordered vertex pair. Each side is looked at
    // from its lower vertex: the sides from v to a higher (or the same) vertex and those coming
    // into v from a higher one, so each side is seen once. Until the edges are numbered,
    // faceVertexEdge holds at a group's lowest corner the group's size, and at its other sides
    // -2 - that lowest corner. Each vertex also counts its distinct neighbours and faces, which
    // size the rings below. Vertices are independent here, so they run in parallel.
    int* fve = t.faceVertexEdge.data();
    t.ringOffsets[0] = t.vertexFaceOffsets[0] = 0;
    std::atomic<int> edgeCount{0}, sideCount{0};
    tbb::parallel_for(tbb::blocked_range<int>(0, nv, kVertexGrain), [&](const tbb::blocked_range<int>& range) {
        struct Side
        {
            int other, corner, group, first, size;  // first, size: of the group, kept at its first side
        };
        std::vector<Side> sides;
        std::vector<int> neighbours;
        std::vector<CornerAround> corners;
        int edges = 0, sidesSeen = 0;
        for (int v = range.begin(); v != range.end(); ++v)
        {
            std::sort(vc.begin() + vcOffsets[v], vc.begin() + vcOffsets[v + 1],
                      [](const VertexCorner& a, const VertexCorner& b) { return a.corner < b.corner; });
            const int k = gather(v, corners);
            if (sides.size() < 2 * static_cast<size_t>(k))
            {
                sides.resize(2 * static_cast<size_t>(k));
                neighbours.resize(2 * static_cast<size_t>(k));
            }
            int ns = 0, nn = 0, numFaces = 0, lastFace = -1;
            auto addNeighbour = [&](int n) {
                const int* listed = neighbours.data();
                if (n >= 0 && n != v && std::find(listed, listed + nn, n) == listed + nn) neighbours[nn++] = n;
            };
            for (int i = 0; i < k; ++i)
            {
                const CornerAround& r = corners[i];
                if (r.next >= v) sides[ns++] = {r.next, r.corner, -1, r.corner, 0};
                if (r.prev > v) sides[ns++] = {r.prev, r.prevCorner, -1, r.prevCorner, 0};
                addNeighbour(r.prev);
                addNeighbour(r.next);
                // A vertex's corners in one polygon are next to each other in corner order.
                if (r.face != lastFace) ++numFaces;
                lastFace = r.face;
            }
            for (int i = 0; i < ns; ++i)
            {
                Side& s = sides[i];
                for (int j = 0; j < i && s.group < 0; ++j)
                    if (sides[j].other == s.other) s.group = sides[j].group;
                if (s.group < 0)
                {
                    s.group = i;
                    ++edges;
                }
                Side& first = sides[s.group];
                first.first = std::min(first.first, s.corner);
                ++first.size;
            }
            for (int i = 0; i < ns; ++i)
            {
                const Side& s = sides[i];
                const Side& group = sides[s.group];
                if (s.corner == group.first)
                {
                    fve[s.corner] = group.size;
                    continue;
                }
                fve[s.corner] = -2 - group.first;
                int rank = 0;
                for (int j = 0; j < ns; ++j)
                    if (sides[j].group == s.group && sides[j].corner < s.corner) ++rank;
                sideRank[s.corner] = rank;
            }
            sidesSeen += ns;
            t.ringOffsets[v + 1] = nn;
            t.vertexFaceOffsets[v + 1] = numFaces;
        }
        edgeCount += edges;
        sideCount += sidesSeen;
    });
    const int ne = edgeCount;
    countsToOffsets(t.ringOffsets);
    countsToOffsets(t.vertexFaceOffsets);
    tbb::parallel_invoke([&] { t.edgeVertices.resize(2 * static_cast<size_t>(ne)); },
                         [&] { t.edgeFaceOffsets.resize(static_cast<size_t>(ne) + 1); },
                         [&] { t.edgeFaces.resize(static_cast<size_t>(sideCount)); },
                         [&] { t.ringVertices.resize(static_cast<size_t>(t.ringOffsets[nv])); },
                         [&] { t.ringEdges.resize(static_cast<size_t>(t.ringOffsets[nv])); },
                         [&] { t.vertexFaces.resize(static_cast<size_t>(t.vertexFaceOffsets[nv])); });

    // Number the edges in corner order and list each edge's faces. Blocks of faces count their
    // edges (groups whose lowest corner they hold) and sides, then number those edges from their
    // block's start; the other sides then take the number of their group's lowest corner.
    {
        std::vector<int> blockEdges(static_cast<size_t>(numBlocks) + 1, 0),
            blockSides(static_cast<size_t>(numBlocks) + 1, 0);
        eachBlock([&](int block, int f0, int f1) {
            int edges = 0, sides = 0;
            for (int c = fo[f0]; c < fo[f1]; ++c)
                if (fve[c] >= 0)
                {
                    ++edges;
                    sides += fve[c];
                }
            blockEdges[block + 1] = edges;
            blockSides[block + 1] = sides;
        });
        countsToOffsets(blockEdges);
        countsToOffsets(blockSides);
        assert(blockEdges[numBlocks] == ne && blockSides[numBlocks] == static_cast<int>(t.edgeFaces.size()));
        eachBlock([&](int block, int f0, int f1) {
            int e = blockEdges[block], side = blockSides[block];
            for (int f = f0; f < f1; ++f)
                for (int c = fo[f], end = fo[f + 1]; c < end; ++c)
                    if (fve[c] >= 0)
                    {
                        t.edgeVertices[2 * e] = vertexOf(c);
                        t.edgeVertices[2 * e + 1] = vertexOf(c + 1 < end ? c + 1 : fo[f]);
                        t.edgeFaceOffsets[e] = side;
                        t.edgeFaces[side] = f;
                        side += fve[c];
                        fve[c] = e++;
                    }
        });
        t.edgeFaceOffsets[ne] = blockSides[numBlocks];
        eachBlock([&](int, int f0, int f1) {
            for (int f = f0; f < f1; ++f)
                for (int c = fo[f], end = fo[f + 1]; c < end; ++c)
                    if (fve[c] < -1)
                    {
                        const int e = fve[-2 - fve[c]];
                        fve[c] = e;
                        t.edgeFaces[t.edgeFaceOffsets[e] + sideRank[c]] = f;
                    }
        });
    }
    std::vector<int>().swap(sideRank);

    // Rotational rings (order documented in the header), each written straight into its place;
    // vertices in parallel.
    tbb::parallel_for(tbb::blocked_range<int>(0, nv, kVertexGrain), [&](const tbb::blocked_range<int>& range) {
        std::vector<char> visited, hasPred;
        std::vector<CornerAround> corners;
        for (int v = range.begin(); v != range.end(); ++v)
        {
            const int k = gather(v, corners);
            if (visited.size() < static_cast<size_t>(k))
            {
                visited.resize(static_cast<size_t>(k));
                hasPred.resize(static_cast<size_t>(k));
            }
            int* ring = t.ringVertices.data() + t.ringOffsets[v];
            int* ringEdges = t.ringEdges.data() + t.ringOffsets[v];
            int* faces = t.vertexFaces.data() + t.vertexFaceOffsets[v];
            int numRing = 0, numFaces = 0;
            std::fill_n(visited.begin(), k, 0);
            // A corner has a predecessor when another corner's following vertex is its preceding one.
            for (int i = 0; i < k; ++i)
            {
                const int p = corners[i].prev;
                hasPred[i] = 0;
                for (int j = 0; j < k && !hasPred[i]; ++j)
                    if (j != i && corners[j].next == p) hasPred[i] = 1;
            }
            auto addNeighbour = [&](int n, int e) {
                if (n < 0 || n == v || std::find(ring, ring + numRing, n) != ring + numRing) return;
                ring[numRing] = n;
                ringEdges[numRing++] = e;
            };
            auto walk = [&](int start) {
                int i = start;
                const CornerAround* last = nullptr;
                while (i >= 0 && !visited[i])
                {
                    visited[i] = 1;
                    const CornerAround& r = corners[i];
                    addNeighbour(r.prev, fve[r.prevCorner]);
                    if (std::find(faces, faces + numFaces, r.face) == faces + numFaces) faces[numFaces++] = r.face;
                    last = &r;
                    int next = -1;
                    for (int j = 0; j < k; ++j)
                        if (!visited[j] && corners[j].prev == r.next)
                        {
                            next = j;
                            break;
                        }
                    i = next;
                }
                // Open fan: the far border neighbour closes the list.
                if (last) addNeighbour(last->next, fve[last->corner]);
            };
            for (int i = 0; i < k; ++i)
                if (!hasPred[i] && !visited[i]) walk(i);
            for (int i = 0; i < k; ++i)
                if (!visited[i]) walk(i);
            assert(numRing == t.ringOffsets[v + 1] - t.ringOffsets[v]);
            assert(numFaces == t.vertexFaceOffsets[v + 1] - t.vertexFaceOffsets[v]);
            for (int r = 0; r < numRing; ++r)
                if (ringEdges[r] >= 0 && t.edgeOnBoundary(ringEdges[r])) t.vertexOnBoundary[v] = 1;
        }
    });
    return topo;
}

} // namespace

std::shared_ptr<MeshTopology> buildMeshTopology(const MeshGeometry& g)
{
    // Isolated: a caller may hold a lock (the cache's, or its own) inside a parallel task, and this
    // thread must not pick up another such task while it waits for the builder's own.
    return tbb::this_task_arena::isolate([&] { return build(g); });
}

bool topologyFits(const MeshTopology& topology, const MeshGeometry& geometry)
{
    return topology.numVertices == static_cast<int>(geometry.points.size()) &&
           topology.numFaces == static_cast<int>(geometry.faceCounts.size()) &&
           static_cast<size_t>(topology.faceOffsets.back()) <= geometry.faceConnects.size();
}

std::shared_ptr<const MeshTopology> meshTopology(const MeshGeometry& geometry)
{
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto cached = std::static_pointer_cast<const MeshTopology>(geometry.topologyCache);
    if (cached && topologyFits(*cached, geometry)) return cached;
    auto built = buildMeshTopology(geometry);
    geometry.topologyCache = built;
    return built;
}

} // namespace hostimpl
