/*
 * Picks vertices spread widely over an area of a mesh by farthest point sampling, with distance
 * counted in edges that stay inside the area. The compute method gathers each area vertex's
 * neighbours, renumbers them by position in the subset, samples on those local numbers and
 * translates the picks back to mesh vertices. Local numbers let the sampler keep its distances in
 * a plain array. The sampler takes that array's size from m_subsetSize, so compute sets it before
 * sampling.
 */
#include "Commands/GetAreaVertices/ComputeAreaVertices.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace tovrik {

// Clears samples first, so a failure leaves them empty. An area of fewer than three vertices is
// refused. The picks come out in the order they were made, so asking for more extends the shorter
// result rather than changing it.
MStatus ComputeAreaVertices::compute(const MIntArray& subset, const std::vector<MIntArray>& rings, int count,
                                     MIntArray& samples)
{
    samples.clear();
    m_subsetSize = subset.length();
    if (m_subsetSize < 3) return MS::kFailure;

    // Maps a mesh vertex to its position in the subset. Vertices should be distinct: for a
    // repeated one the last position wins, and the earlier position gets no neighbours of its own.
    std::map<int, int> localIndex;
    for (unsigned int i = 0; i < subset.length(); ++i) localIndex[subset[i]] = static_cast<int>(i);

    Adjacency adjacency;
    const MStatus status = construct_adjacency_list(subset, rings, adjacency);
    if (!status) return status;
    Adjacency localAdjacency;
    createSubSetAdjacents(adjacency, localIndex, localAdjacency);

    // Candidates keep the subset's order, which makes subset[0] the first sample and settles ties
    // in favour of earlier vertices.
    std::vector<int> candidates(static_cast<size_t>(m_subsetSize));
    for (size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<int>(i);
    std::vector<int> picked;
    farthest_point_sampling(candidates, localAdjacency, count, picked);

    for (int local : picked) samples.append(subset[static_cast<unsigned int>(local)]);
    return MS::kSuccess;
}

// Keys and neighbours are still mesh vertex numbers here. A number outside rings, in the subset or
// in a ring being read, fails the whole call, and compute then stops before using the partly
// filled map.
MStatus ComputeAreaVertices::construct_adjacency_list(const MIntArray& subset, const std::vector<MIntArray>& rings,
                                                      Adjacency& adjacency) const
{
    adjacency.clear();
    const auto inRings = [&rings](int v) { return v >= 0 && static_cast<size_t>(v) < rings.size(); };
    std::vector<bool> inArea(rings.size(), false);
    for (unsigned int i = 0; i < subset.length(); ++i)
    {
        if (!inRings(subset[i])) return MS::kFailure;
        inArea[static_cast<size_t>(subset[i])] = true;
    }
    for (unsigned int i = 0; i < subset.length(); ++i)
    {
        const int v = subset[i];
        MIntArray& neighbours = adjacency[v];
        neighbours.clear();
        const MIntArray& ring = rings[static_cast<size_t>(v)];
        for (unsigned int j = 0; j < ring.length(); ++j)
        {
            const int n = ring[j];
            if (!inRings(n)) return MS::kFailure;
            // Dropping neighbours outside the area keeps paths from cutting across it, and
            // guarantees that each remaining neighbour has a local index.
            if (inArea[static_cast<size_t>(n)]) neighbours.append(n);
        }
    }
    return MS::kSuccess;
}

// The at() lookups rely on keys and neighbours all being subset members, as
// construct_adjacency_list ensures. For the subset 10, 4, 7, where vertex 4 touches 10 and 7,
// entry 4 -> (10, 7) becomes 1 -> (0, 2).
void ComputeAreaVertices::createSubSetAdjacents(const Adjacency& adjacency, const std::map<int, int>& localIndex,
                                                Adjacency& localAdjacency) const
{
    localAdjacency.clear();
    for (const auto& entry : adjacency)
    {
        MIntArray& local = localAdjacency[localIndex.at(entry.first)];
        for (unsigned int j = 0; j < entry.second.length(); ++j) local.append(localIndex.at(entry.second[j]));
    }
}

// Breadth-first search over edges of equal length, so the first time a vertex is reached is by a
// shortest path. Vertices that cannot be reached stay at infinity, and a source out of range
// leaves the whole table so.
void ComputeAreaVertices::geodesic_distances_from_source(const Adjacency& adjacency, int source, uint64_t count,
                                                         std::vector<float>& distances) const
{
    const float infinity = std::numeric_limits<float>::infinity();
    distances.assign(static_cast<size_t>(count), infinity);
    if (source < 0 || static_cast<uint64_t>(source) >= count) return;
    distances[static_cast<size_t>(source)] = 0.0f;
    std::deque<int> queue{source};
    while (!queue.empty())
    {
        const int v = queue.front();
        queue.pop_front();
        const auto entry = adjacency.find(v);
        if (entry == adjacency.end()) continue;
        for (unsigned int j = 0; j < entry->second.length(); ++j)
        {
            const int n = entry->second[j];
            // Infinity doubles as the "not visited" mark, so a vertex enters the queue once at
            // most.
            if (n < 0 || static_cast<uint64_t>(n) >= count || distances[static_cast<size_t>(n)] != infinity) continue;
            distances[static_cast<size_t>(n)] = distances[static_cast<size_t>(v)] + 1.0f;
            queue.push_back(n);
        }
    }
}

void ComputeAreaVertices::farthest_point_sampling(const std::vector<int>& candidates, const Adjacency& adjacency,
                                                  int count, std::vector<int>& samples) const
{
    samples.clear();
    if (candidates.empty()) return;
    const uint64_t m = m_subsetSize;

    // The adjacency as flat lists, keeping only neighbours inside the distance table, in order.
    std::vector<size_t> first(static_cast<size_t>(m) + 1, 0);
    std::vector<int> neighbours;
    for (uint64_t v = 0; v < m; ++v)
    {
        const auto entry = adjacency.find(static_cast<int>(v));
        if (entry != adjacency.end())
            for (unsigned int j = 0; j < entry->second.length(); ++j)
            {
                const int n = entry->second[j];
                if (n >= 0 && static_cast<uint64_t>(n) < m) neighbours.push_back(n);
            }
        // The neighbours of v lie in neighbours from first[v] up to, not including, first[v + 1].
        // Vertices with 1, 2 and 1 neighbours give first = 0, 1, 3, 4.
        first[static_cast<size_t>(v) + 1] = neighbours.size();
    }

    // Lowers the distances to those from source: a breadth-first search that only goes on
    // through vertices it brings closer. Every vertex on a shortest path from the source to a
    // vertex it brings closer is brought closer too (distances to the nearest sample change by
    // at most one along an edge), so the result is the full search's minimum.
    std::vector<float> distances(static_cast<size_t>(m), std::numeric_limits<float>::infinity());
    std::vector<int> queue;
    queue.reserve(static_cast<size_t>(m));
    const auto lowerFrom = [&](int source) {
        if (source < 0 || static_cast<uint64_t>(source) >= m) return;
        distances[static_cast<size_t>(source)] = 0.0f;
        queue.assign(1, source);
        // Walks by index because the loop body appends to the queue.
        for (size_t head = 0; head < queue.size(); ++head)
        {
            const size_t v = static_cast<size_t>(queue[head]);
            const float next = distances[v] + 1.0f;
            for (size_t k = first[v]; k < first[v + 1]; ++k)
            {
                const size_t n = static_cast<size_t>(neighbours[k]);
                if (next < distances[n])
                {
                    distances[n] = next;
                    queue.push_back(static_cast<int>(n));
                }
            }
        }
    };

    // The first sample is taken before count is looked at, so a count of 0 or less still yields
    // one.
    samples.push_back(candidates[0]);
    lowerFrom(candidates[0]);
    if (count < 2) return;

    // On a chain 0-1-2-3-4 with count 3, the distances from 0 are 0, 1, 2, 3, 4, so 4 is picked;
    // lowering from 4 gives 0, 1, 2, 1, 0, so 2 is next.
    for (int picks = 1;; ++picks)
    {
        // Strictly greater: ties go to the first candidate, unreachable ones (infinity) win.
        int best = candidates[0];
        float bestDistance = 0.0f;
        for (int c : candidates)
        {
            const float d = c >= 0 && static_cast<size_t>(c) < distances.size() ? distances[static_cast<size_t>(c)] : 0.0f;
            if (d > bestDistance)
            {
                bestDistance = d;
                best = c;
            }
        }
        samples.push_back(best);
        // Once every vertex is sampled all distances would be zero and the search would fall back
        // to candidates[0], repeating it; stopping here caps the result at the area's size when
        // count is larger.
        if (samples.size() == m) return;
        // Leaves before lowerFrom, since no further pick would read the updated distances.
        if (picks + 1 >= count) return;
        lowerFrom(best);
    }
}

} // namespace tovrik
