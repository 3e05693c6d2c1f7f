#pragma once
// Farthest-point sampling of an area as plainly as it can be written: a full breadth-first search
// from every new sample, the nearest-sample distance of every vertex lowered to it, the next
// sample the first vertex (in area order) of the strictly greatest distance. The tests and the
// benchmarks hold tvGetAreaVertices' sampling to it.
#include <maya/MIntArray.h>

#include <deque>
#include <limits>
#include <map>
#include <vector>

namespace arearef {

// Sampled vertex indices of the area (a list of vertex indices), count as the command takes it.
// Empty when the sampler refuses the area (fewer than 3 vertices, or a vertex outside the rings).
inline std::vector<int> sample(const std::vector<int>& area, const std::vector<MIntArray>& rings, int count)
{
    const size_t m = area.size();
    if (m < 3) return {};
    std::map<int, int> local;
    for (size_t i = 0; i < m; ++i) local[area[i]] = static_cast<int>(i);
    std::vector<bool> inArea(rings.size(), false);
    for (int v : area)
    {
        if (v < 0 || static_cast<size_t>(v) >= rings.size()) return {};
        inArea[static_cast<size_t>(v)] = true;
    }
    std::map<int, std::vector<int>> adjacency;  // local index -> local neighbours in ring order
    for (int v : area)
    {
        std::vector<int>& out = adjacency[local[v]];
        out.clear();
        const MIntArray& ring = rings[static_cast<size_t>(v)];
        for (unsigned int j = 0; j < ring.length(); ++j)
        {
            const int n = ring[j];
            if (n < 0 || static_cast<size_t>(n) >= rings.size()) return {};
            if (inArea[static_cast<size_t>(n)]) out.push_back(local[n]);
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    const auto distancesFrom = [&](int s) {
        std::vector<float> d(m, inf);
        d[static_cast<size_t>(s)] = 0.0f;
        std::deque<int> queue{s};
        while (!queue.empty())
        {
            const int v = queue.front();
            queue.pop_front();
            const auto entry = adjacency.find(v);
            if (entry == adjacency.end()) continue;
            for (int n : entry->second)
                if (d[static_cast<size_t>(n)] == inf)
                {
                    d[static_cast<size_t>(n)] = d[static_cast<size_t>(v)] + 1.0f;
                    queue.push_back(n);
                }
        }
        return d;
    };
    std::vector<int> picked{0};
    std::vector<float> nearest = distancesFrom(0);
    while (count >= 2 && picked.size() < m && static_cast<int>(picked.size()) < count)
    {
        int best = 0;
        float bestDistance = 0.0f;
        for (size_t c = 0; c < m; ++c)
            if (nearest[c] > bestDistance)
            {
                bestDistance = nearest[c];
                best = static_cast<int>(c);
            }
        picked.push_back(best);
        const std::vector<float> d = distancesFrom(best);
        for (size_t i = 0; i < m; ++i) nearest[i] = std::min(nearest[i], d[i]);
    }
    std::vector<int> result;
    for (int l : picked) result.push_back(area[static_cast<size_t>(l)]);
    return result;
}

// Rings of a w x h vertex grid (vertex (x, y) is y * w + x): left, below, right, above.
inline std::vector<MIntArray> gridRings(int w, int h)
{
    std::vector<MIntArray> rings(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            MIntArray& r = rings[static_cast<size_t>(y * w + x)];
            if (x > 0) r.append(y * w + x - 1);
            if (y > 0) r.append((y - 1) * w + x);
            if (x + 1 < w) r.append(y * w + x + 1);
            if (y + 1 < h) r.append((y + 1) * w + x);
        }
    return rings;
}

} // namespace arearef
