#include "mesh/MeshTopology.h"

#include <algorithm>
#include <cassert>
#include <mutex>

namespace hostimpl {

namespace {

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

std::shared_ptr<MeshTopology> buildMeshTopology(const MeshGeometry& g)
{
    // Every array is sized once and filled by passes that walk the corners or the vertices in
    // order; what one pass needs of a vertex's corners is copied next to each other first, so the
    // builder stays memory-bound on streams rather than on random reads of large arrays.
    auto topo = std::make_shared<MeshTopology>();
    MeshTopology& t = *topo;
    const int nv = static_cast<int>(g.points.size());
    const int nf = static_cast<int>(g.faceCounts.size());
    const int* fv = g.faceConnects.data();
    t.numVertices = nv;
    t.numFaces = nf;

    // Faces and their fan triangles. Counts that run past the connects are cut short, so a
    // malformed geometry never reads out of bounds.
    t.faceOffsets.resize(static_cast<size_t>(nf) + 1);
    t.faceTriangleOffsets.resize(static_cast<size_t>(nf) + 1);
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
    auto vertexOf = [&](int c) {
        const int v = fv[c];
        return (v >= 0 && v < nv) ? v : -1;
    };

    // The corners of each vertex in corner order, each with its face and the vertices before and
    // after it in that face (-1 for an id out of range).
    struct Corner
    {
        int corner, face, prev, next;
    };
    std::vector<int> vcOffsets(static_cast<size_t>(nv) + 1, 0);
    for (int c = 0; c < nc; ++c)
        if (vertexOf(c) >= 0) ++vcOffsets[vertexOf(c) + 1];
    for (int v = 0; v < nv; ++v) vcOffsets[v + 1] += vcOffsets[v];
    std::vector<Corner> vc(static_cast<size_t>(vcOffsets[nv]));
    {
        std::vector<int> fill(vcOffsets.begin(), vcOffsets.end() - 1);
        for (int f = 0; f < nf; ++f)
        {
            const int b = fo[f], e = fo[f + 1];
            if (b == e) continue;
            int prev = vertexOf(e - 1), cur = vertexOf(b);
            for (int c = b; c < e; ++c)
            {
                const int next = vertexOf(c + 1 < e ? c + 1 : b);
                if (cur >= 0) vc[fill[cur]++] = {c, f, prev, next};
                prev = cur;
                cur = next;
            }
        }
    }
    auto prevCornerOf = [&](const Corner& r) { return r.corner == fo[r.face] ? fo[r.face + 1] - 1 : r.corner - 1; };

    // Edges are the polygon sides grouped by their unordered vertex pair. Each side is looked at
    // from its lower vertex: the sides from v to a higher (or the same) vertex and those coming
    // into v from a higher one. A group's first corner names it; counting the groups also counts
    // each vertex's distinct neighbours and faces, which size the rings below.
    std::vector<int> firstSide(static_cast<size_t>(nc), -1);  // the side's group's lowest corner
    std::vector<int> sideCount(static_cast<size_t>(nc), 0);   // at a group's first corner: its sides
    std::vector<int> ringCount(static_cast<size_t>(nv), 0), faceCount(static_cast<size_t>(nv), 0);
    int ne = 0;
    {
        struct Side
        {
            int other, corner, group, first;  // first: the group's lowest corner, kept at its first side
        };
        std::vector<Side> sides;
        for (int v = 0; v < nv; ++v)
        {
            sides.clear();
            int lastFace = -1;
            for (int i = vcOffsets[v]; i < vcOffsets[v + 1]; ++i)
            {
                const Corner& r = vc[i];
                if (r.next >= v) sides.push_back({r.next, r.corner, -1, r.corner});
                if (r.prev > v) sides.push_back({r.prev, prevCornerOf(r), -1, prevCornerOf(r)});
                // A vertex's corners in one polygon are next to each other in corner order.
                if (r.face != lastFace) ++faceCount[v];
                lastFace = r.face;
            }
            const int ns = static_cast<int>(sides.size());
            for (int i = 0; i < ns; ++i)
            {
                Side& s = sides[i];
                for (int j = 0; j < i && s.group < 0; ++j)
                    if (sides[j].other == s.other) s.group = sides[j].group;
                if (s.group < 0)
                {
                    s.group = i;
                    ++ne;
                    if (s.other != v)
                    {
                        ++ringCount[v];
                        ++ringCount[s.other];
                    }
                }
                Side& first = sides[s.group];
                first.first = std::min(first.first, s.corner);
            }
            for (const Side& s : sides)
            {
                const int first = sides[s.group].first;
                firstSide[s.corner] = first;
                ++sideCount[first];
            }
        }
    }

    // Number the edges in corner order and list each edge's faces.
    t.faceVertexEdge.assign(static_cast<size_t>(nc), -1);
    t.edgeVertices.resize(2 * static_cast<size_t>(ne));
    t.edgeFaceOffsets.resize(static_cast<size_t>(ne) + 1);
    {
        int* fve = t.faceVertexEdge.data();
        int e = 0, faces = 0;
        for (int f = 0; f < nf; ++f)
            for (int c = fo[f], end = fo[f + 1]; c < end; ++c)
            {
                const int first = firstSide[c];
                if (first < 0) continue;
                if (first == c)
                {
                    t.edgeVertices[2 * e] = vertexOf(c);
                    t.edgeVertices[2 * e + 1] = vertexOf(c + 1 < end ? c + 1 : fo[f]);
                    t.edgeFaceOffsets[e] = faces;
                    faces += sideCount[c];
                    fve[c] = e++;
                }
                else
                    fve[c] = fve[first];
            }
        t.edgeFaceOffsets[ne] = faces;
        t.edgeFaces.resize(static_cast<size_t>(faces));
        std::vector<int> fill(t.edgeFaceOffsets.begin(), t.edgeFaceOffsets.end() - 1);
        for (int f = 0; f < nf; ++f)
            for (int c = fo[f], end = fo[f + 1]; c < end; ++c)
                if (fve[c] >= 0) t.edgeFaces[fill[fve[c]]++] = f;
    }
    std::vector<int>().swap(firstSide);
    std::vector<int>().swap(sideCount);

    // Rotational rings (order documented in the header), each written straight into its place.
    t.ringOffsets.resize(static_cast<size_t>(nv) + 1);
    t.vertexFaceOffsets.resize(static_cast<size_t>(nv) + 1);
    t.ringOffsets[0] = 0;
    t.vertexFaceOffsets[0] = 0;
    for (int v = 0; v < nv; ++v)
    {
        t.ringOffsets[v + 1] = t.ringOffsets[v] + ringCount[v];
        t.vertexFaceOffsets[v + 1] = t.vertexFaceOffsets[v] + faceCount[v];
    }
    t.ringVertices.resize(static_cast<size_t>(t.ringOffsets[nv]));
    t.ringEdges.resize(static_cast<size_t>(t.ringOffsets[nv]));
    t.vertexFaces.resize(static_cast<size_t>(t.vertexFaceOffsets[nv]));
    t.vertexOnBoundary.assign(static_cast<size_t>(nv), 0);
    {
        const int* fve = t.faceVertexEdge.data();
        std::vector<char> visited, hasPred;
        for (int v = 0; v < nv; ++v)
        {
            const Corner* corners = vc.data() + vcOffsets[v];
            const int k = vcOffsets[v + 1] - vcOffsets[v];
            int* ring = t.ringVertices.data() + t.ringOffsets[v];
            int* ringEdges = t.ringEdges.data() + t.ringOffsets[v];
            int* faces = t.vertexFaces.data() + t.vertexFaceOffsets[v];
            int numRing = 0, numFaces = 0;
            visited.assign(static_cast<size_t>(k), 0);
            hasPred.assign(static_cast<size_t>(k), 0);
            // A corner has a predecessor when another corner's following vertex is its preceding one.
            for (int i = 0; i < k; ++i)
            {
                const int p = corners[i].prev;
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
                const Corner* last = nullptr;
                while (i >= 0 && !visited[i])
                {
                    visited[i] = 1;
                    const Corner& r = corners[i];
                    addNeighbour(r.prev, fve[prevCornerOf(r)]);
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
            assert(numRing == ringCount[v] && numFaces == faceCount[v]);
            for (int r = 0; r < numRing; ++r)
                if (ringEdges[r] >= 0 && t.edgeOnBoundary(ringEdges[r])) t.vertexOnBoundary[v] = 1;
        }
    }
    return topo;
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
