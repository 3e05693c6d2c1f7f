#pragma once
// The mesh topology builder as it was before it was rewritten for speed, kept word for word so
// the tests can check that the current builder gives the same arrays for every input.
#include <memory>
#include <vector>

#include "mesh/MeshTopology.h"

namespace previoustopo {

inline std::shared_ptr<hostimpl::MeshTopology> buildMeshTopologyPrevious(const hostimpl::MeshGeometry& g)
{
    auto topo = std::make_shared<hostimpl::MeshTopology>();
    hostimpl::MeshTopology& t = *topo;
    const int nv = static_cast<int>(g.points.size());
    const int nf = static_cast<int>(g.faceCounts.size());
    const std::vector<int>& fv = g.faceConnects;
    t.numVertices = nv;
    t.numFaces = nf;

    // Faces and their fan triangles. Counts that run past the connects are cut short, so a
    // malformed geometry never reads out of bounds.
    t.faceOffsets.resize(nf + 1);
    t.faceTriangleOffsets.resize(nf + 1);
    int off = 0, tri = 0;
    for (int f = 0; f < nf; ++f)
    {
        t.faceOffsets[f] = off;
        t.faceTriangleOffsets[f] = tri;
        int n = g.faceCounts[f] < 0 ? 0 : g.faceCounts[f];
        if (off + n > static_cast<int>(fv.size())) n = static_cast<int>(fv.size()) - off;
        off += n;
        if (n >= 3) tri += n - 2;
    }
    t.faceOffsets[nf] = off;
    t.faceTriangleOffsets[nf] = tri;
    t.numFaceVertices = off;
    t.numTriangles = tri;
    const int nc = off;

    // Per corner: its face, the next and previous corner of that face.
    std::vector<int> cornerFace(nc), nextCorner(nc), prevCorner(nc);
    for (int f = 0; f < nf; ++f)
    {
        const int b = t.faceOffsets[f], e = t.faceOffsets[f + 1], n = e - b;
        for (int k = 0; k < n; ++k)
        {
            cornerFace[b + k] = f;
            nextCorner[b + k] = b + (k + 1) % n;
            prevCorner[b + k] = b + (k + n - 1) % n;
        }
    }
    auto vertexOf = [&](int c) {
        const int v = fv[c];
        return (v >= 0 && v < nv) ? v : -1;
    };

    // Corners of each vertex, in face order.
    std::vector<int> vcOffsets(nv + 1, 0);
    for (int c = 0; c < nc; ++c)
        if (vertexOf(c) >= 0) ++vcOffsets[vertexOf(c) + 1];
    for (int v = 0; v < nv; ++v) vcOffsets[v + 1] += vcOffsets[v];
    std::vector<int> vcCorners(vcOffsets[nv]);
    {
        std::vector<int> fill(vcOffsets.begin(), vcOffsets.end() - 1);
        for (int c = 0; c < nc; ++c)
            if (vertexOf(c) >= 0) vcCorners[fill[vertexOf(c)]++] = c;
    }

    // Edges: every side (corner c to its next corner) gets the edge of its vertex pair; the
    // sides of other faces with the same pair (either direction) share it.
    t.faceVertexEdge.assign(nc, -1);
    for (int c = 0; c < nc; ++c)
    {
        if (t.faceVertexEdge[c] >= 0) continue;
        const int a = vertexOf(c), b = vertexOf(nextCorner[c]);
        if (a < 0 || b < 0) continue;
        const int e = t.numEdges();
        t.edgeVertices.push_back(a);
        t.edgeVertices.push_back(b);
        t.faceVertexEdge[c] = e;
        for (int i = vcOffsets[b]; i < vcOffsets[b + 1]; ++i)
        {
            const int d = vcCorners[i];
            if (t.faceVertexEdge[d] < 0 && vertexOf(nextCorner[d]) == a) t.faceVertexEdge[d] = e;
        }
        for (int i = vcOffsets[a]; i < vcOffsets[a + 1]; ++i)
        {
            const int d = vcCorners[i];
            if (t.faceVertexEdge[d] < 0 && vertexOf(nextCorner[d]) == b) t.faceVertexEdge[d] = e;
        }
    }
    const int ne = t.numEdges();
    t.edgeFaceOffsets.assign(ne + 1, 0);
    for (int c = 0; c < nc; ++c)
        if (t.faceVertexEdge[c] >= 0) ++t.edgeFaceOffsets[t.faceVertexEdge[c] + 1];
    for (int e = 0; e < ne; ++e) t.edgeFaceOffsets[e + 1] += t.edgeFaceOffsets[e];
    t.edgeFaces.resize(t.edgeFaceOffsets[ne]);
    {
        std::vector<int> fill(t.edgeFaceOffsets.begin(), t.edgeFaceOffsets.end() - 1);
        for (int c = 0; c < nc; ++c)
            if (t.faceVertexEdge[c] >= 0) t.edgeFaces[fill[t.faceVertexEdge[c]]++] = cornerFace[c];
    }

    // Rotational rings (order documented in the header).
    t.ringOffsets.resize(nv + 1);
    t.vertexFaceOffsets.resize(nv + 1);
    t.vertexOnBoundary.assign(nv, 0);
    t.ringVertices.reserve(nc);
    t.ringEdges.reserve(nc);
    t.vertexFaces.reserve(nc);
    std::vector<int> vertexStamp(nv, -1), faceStamp(nf, -1);
    std::vector<int> corners;       // corners of the current vertex
    std::vector<char> visited, hasPred;
    for (int v = 0; v < nv; ++v)
    {
        t.ringOffsets[v] = static_cast<int>(t.ringVertices.size());
        t.vertexFaceOffsets[v] = static_cast<int>(t.vertexFaces.size());
        corners.assign(vcCorners.begin() + vcOffsets[v], vcCorners.begin() + vcOffsets[v + 1]);
        const int k = static_cast<int>(corners.size());
        visited.assign(k, 0);
        hasPred.assign(k, 0);
        // A corner has a predecessor when another corner's following vertex is its preceding one.
        for (int i = 0; i < k; ++i)
        {
            const int p = vertexOf(prevCorner[corners[i]]);
            for (int j = 0; j < k && !hasPred[i]; ++j)
                if (j != i && vertexOf(nextCorner[corners[j]]) == p) hasPred[i] = 1;
        }
        auto addNeighbour = [&](int n, int e) {
            if (n < 0 || n == v || vertexStamp[n] == v) return;
            vertexStamp[n] = v;
            t.ringVertices.push_back(n);
            t.ringEdges.push_back(e);
        };
        auto walk = [&](int start) {
            int i = start;
            int last = -1;
            while (i >= 0 && !visited[i])
            {
                visited[i] = 1;
                const int c = corners[i];
                addNeighbour(vertexOf(prevCorner[c]), t.faceVertexEdge[prevCorner[c]]);
                const int f = cornerFace[c];
                if (faceStamp[f] != v)
                {
                    faceStamp[f] = v;
                    t.vertexFaces.push_back(f);
                }
                last = c;
                const int n = vertexOf(nextCorner[c]);
                int next = -1;
                for (int j = 0; j < k; ++j)
                    if (!visited[j] && vertexOf(prevCorner[corners[j]]) == n)
                    {
                        next = j;
                        break;
                    }
                i = next;
            }
            // Open fan: the far border neighbour closes the list.
            if (last >= 0) addNeighbour(vertexOf(nextCorner[last]), t.faceVertexEdge[last]);
        };
        for (int i = 0; i < k; ++i)
            if (!hasPred[i] && !visited[i]) walk(i);
        for (int i = 0; i < k; ++i)
            if (!visited[i]) walk(i);
        for (int r = t.ringOffsets[v]; r < static_cast<int>(t.ringEdges.size()); ++r)
        {
            const int e = t.ringEdges[r];
            if (e >= 0 && t.edgeOnBoundary(e)) t.vertexOnBoundary[v] = 1;
        }
    }
    t.ringOffsets[nv] = static_cast<int>(t.ringVertices.size());
    t.vertexFaceOffsets[nv] = static_cast<int>(t.vertexFaces.size());
    return topo;
}

} // namespace previoustopo
