/*
 * Recovers the coarse mesh that one subdivision step would turn into the given mesh, or refuses.
 * Seeds picked by valence spread the vertex-point tag in steps of two edges, the remaining
 * vertices become face or edge points, and the tags are checked against each other. Each face
 * point then gives one coarse polygon, and the quads those polygons would make are matched with
 * the fine polygons to accept or refuse. The passes depend on their order: numbering needs checked
 * tags, and matching needs the numbering and the edge ends.
 */
#pragma once
// Test-only: the reverse subdivision's classification and coarse mesh done the plain way, one
// vertex at a time from the stack and every pass on one thread, to check the batched and
// parallel run against. Returns false, with the outputs untouched, where the run refuses.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Mesh/Mesh.h"

namespace oneatatime {

using Lists = std::vector<std::vector<unsigned int>>;

struct Coarse
{
    std::vector<float> points;
    std::vector<unsigned int> connects, counts;
    // Indexed by fine vertex: its coarse vertex number, or -1 if it has none.
    std::vector<std::int32_t> lower;
    std::vector<tovrik::VertexSubdTag> tags;
};

inline bool reverse(const std::vector<float>& pts, const std::vector<unsigned int>& connects,
                    const std::vector<unsigned int>& faceCounts, const Lists& rings, const Lists& vertexFaces,
                    Coarse& out)
{
    using namespace tovrik;
    const size_t n = pts.size() / 3;
    Lists polygons;
    size_t offset = 0;
    for (const unsigned int c : faceCounts)
    {
        // Counts that run past the connects give short or empty polygons instead of reading beyond
        // the end: with 6 connects and counts 4, 4, the second polygon gets 2 corners.
        const size_t end = std::min(offset + c, connects.size());
        polygons.emplace_back(connects.begin() + std::min(offset, end), connects.begin() + end);
        offset += c;
    }
    if (rings.size() != n || vertexFaces.size() != n) return false;
    std::vector<VertexSubdTag> tags(n, kNone);
    // An index out of range matches no tag, so a ring that holds one fails the check of the tags
    // below.
    const auto is = [&](unsigned int w, VertexSubdTag t) { return w < n && tags[w] == t; };

    // Border corners (1 face, 2 neighbours) seed in both passes. The strict pass adds closed
    // vertices of valence 5 or more; valence 3 is tried only if that pass tags nothing, as on a
    // once-subdivided cube, where it finds the 8 cube corners.
    const auto seed = [&](bool strict) {
        unsigned int tagged = 0;
        for (size_t v = 0; v < n; ++v)
        {
            const size_t f = vertexFaces[v].size(), r = rings[v].size();
            if ((f != r && r == 2) || (f == r && (strict ? f >= 5 : f == 3))) tags[v] = kVertexPoint, ++tagged;
        }
        return tagged;
    };
    if (seed(true) != 0 || seed(false) != 0)
    {
        // Set for vertices already reached or sharing a face with a processed one. The spread
        // pushes a vertex at most once, so the loop ends.
        std::vector<bool> visited(n, false);
        std::vector<unsigned int> stack;
        for (size_t v = 0; v < n; ++v)
            if (tags[v] == kVertexPoint) stack.push_back(static_cast<unsigned int>(v));
        while (!stack.empty())
        {
            const unsigned int v = stack.back();
            stack.pop_back();
            for (const unsigned int p : vertexFaces[v])
                if (p < polygons.size())
                    for (const unsigned int w : polygons[p])
                        if (w < n) visited[w] = true;
            // Two edges away, through an edge point, lies the far end of a coarse edge. The face
            // points in that same ring share a face with v, so the marking above has to come first
            // to keep them from being tagged.
            for (const unsigned int nb : rings[v])
            {
                if (nb >= n) continue;
                for (const unsigned int w : rings[nb])
                {
                    if (w >= n || visited[w]) continue;
                    tags[w] = kVertexPoint;
                    visited[w] = true;
                    stack.push_back(w);
                }
            }
        }
        for (size_t v = 0; v < n; ++v)
            if (tags[v] != kVertexPoint &&
                std::none_of(rings[v].begin(), rings[v].end(), [&](unsigned int w) { return is(w, kVertexPoint); }))
                tags[v] = kFacePoint;
        for (size_t v = 0; v < n; ++v)
            if (tags[v] == kNone && std::all_of(rings[v].begin(), rings[v].end(), [&](unsigned int w) {
                    return is(w, kVertexPoint) || is(w, kFacePoint);
                }))
                tags[v] = kEdgePoint;
    }

    // Without any seed all tags are still kNone, so the first vertex refuses here.
    for (size_t v = 0; v < n; ++v)
    {
        const auto& ring = rings[v];
        if (tags[v] == kNone) return false;
        if (tags[v] == kEdgePoint)
        {
            if (!std::all_of(ring.begin(), ring.end(),
                             [&](unsigned int w) { return is(w, kVertexPoint) || is(w, kFacePoint); }))
                return false;
        }
        else if (!std::all_of(ring.begin(), ring.end(), [&](unsigned int w) { return is(w, kEdgePoint); }))
            return false;
    }

    Coarse c;
    c.lower.assign(n, -1);
    std::vector<unsigned int> facePoints, fineOf;
    for (size_t i = 0; i < n; ++i)
    {
        if (tags[i] != kFacePoint) continue;
        // The faces are listed clockwise around the vertex; taking them backwards gives the coarse
        // polygon the winding of the fine faces.
        std::vector<unsigned int> polys(vertexFaces[i].rbegin(), vertexFaces[i].rend());
        unsigned int corners = 0;
        for (const unsigned int p : polys)
        {
            if (p >= polygons.size()) continue;
            for (const unsigned int v : polygons[p])
            {
                if (v >= n || tags[v] != kVertexPoint) continue;
                // Coarse vertices are numbered as first met, going through face points by index,
                // so the numbering does not depend on the order of the stack.
                if (c.lower[v] < 0)
                {
                    c.lower[v] = static_cast<std::int32_t>(fineOf.size());
                    fineOf.push_back(v);
                    c.points.insert(c.points.end(), {pts[3 * v], pts[3 * v + 1], pts[3 * v + 2]});
                }
                c.connects.push_back(static_cast<unsigned int>(c.lower[v]));
                ++corners;
            }
        }
        // Pushed even when zero, so that counts[j] and facePoints[j] stay a pair.
        c.counts.push_back(corners);
        facePoints.push_back(static_cast<unsigned int>(i));
    }

    // One subdivision step of the coarse polygons must make every fine polygon exactly once.
    if (std::none_of(c.counts.begin(), c.counts.end(), [](unsigned int k) { return k >= 3; })) return false;
    constexpr unsigned int kNo = ~0u;
    std::vector<std::pair<unsigned int, unsigned int>> ends(n, {kNo, kNo});
    // An edge point must join exactly two distinct vertex points; repeats are skipped, a third
    // refuses. The ends are stored sorted so that lookup works from either side.
    for (size_t e = 0; e < n; ++e)
    {
        if (tags[e] != kEdgePoint) continue;
        unsigned int a = kNo, b = kNo;
        for (const unsigned int w : rings[e])
        {
            if (w >= n || tags[w] != kVertexPoint || w == a || w == b) continue;
            if (a == kNo)
                a = w;
            else if (b == kNo)
                b = w;
            else
                return false;
        }
        if (b == kNo) return false;
        ends[e] = {std::min(a, b), std::max(a, b)};
    }
    // Fails when no edge point joins a and b, or when two different ones do, since the choice
    // would be ambiguous.
    const auto edgePoint = [&](unsigned int a, unsigned int b, unsigned int& found) {
        const std::pair<unsigned int, unsigned int> key{std::min(a, b), std::max(a, b)};
        found = kNo;
        for (const unsigned int e : rings[a])
        {
            if (e >= n || tags[e] != kEdgePoint || ends[e] != key) continue;
            if (found != kNo && found != e) return false;
            found = e;
        }
        return found != kNo;
    };
    std::vector<char> made(polygons.size(), 0);
    size_t madeCount = 0, o = 0;
    for (size_t j = 0; j < c.counts.size(); ++j)
    {
        const unsigned int k = c.counts[j], f = facePoints[j];
        for (unsigned int i = 0; i < k; ++i)
        {
            const unsigned int corner = fineOf[c.connects[o + i]];
            const unsigned int next = fineOf[c.connects[o + (i + 1) % k]];
            // Adding k before subtracting keeps the unsigned index from wrapping: i = 0, k = 4
            // gives 3.
            const unsigned int prev = fineOf[c.connects[o + (i + k - 1) % k]];
            unsigned int quad[4] = {corner, 0, f, 0};
            if (!edgePoint(corner, next, quad[1]) || !edgePoint(prev, corner, quad[3])) return false;
            bool matched = false;
            for (const unsigned int p : vertexFaces[f])
            {
                if (p >= polygons.size() || made[p] || polygons[p].size() != 4) continue;
                const auto& q = polygons[p];
                // The quad may start at any of its corners, but a reversed winding does not match.
                for (unsigned int r = 0; r < 4 && !matched; ++r)
                    matched = q[r] == quad[0] && q[(r + 1) % 4] == quad[1] && q[(r + 2) % 4] == quad[2] &&
                              q[(r + 3) % 4] == quad[3];
                if (matched)
                {
                    made[p] = 1;
                    ++madeCount;
                    break;
                }
            }
            if (!matched) return false;
        }
        o += k;
    }
    // One quad subdivided once gives k = 4 and four matches for four fine polygons. A leftover
    // polygon, or one that is not a quad, refuses the mesh.
    if (madeCount != polygons.size()) return false;
    c.tags = std::move(tags);
    out = std::move(c);
    return true;
}

} // namespace oneatatime
