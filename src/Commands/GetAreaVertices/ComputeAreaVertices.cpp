/*
 * Spreads a limited number of samples over a vertex area by repeatedly taking the vertex farthest,
 * in edges, from those already taken. compute cuts the mesh rings down to the area, renumbers them
 * to positions 0 to n - 1 so that distances fit in a plain array, samples in that numbering and
 * translates the picks back. The member m_subsetSize carries the area size into the sampling,
 * which therefore relies on compute having set it.
 */
#include "Commands/GetAreaVertices/ComputeAreaVertices.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace tovrik {

MStatus ComputeAreaVertices::compute(const MIntArray& subset, const std::vector<MIntArray>& rings, int count,
                                     MIntArray& samples)
{
    samples.clear();
    // Set before sampling, which uses it both as the length of the distance arrays and as the
    // limit on picks.
    m_subsetSize = subset.length();
    if (m_subsetSize < 3) return MS::kFailure;

    std::map<int, int> localIndex;
    for (unsigned int i = 0; i < subset.length(); ++i) localIndex[subset[i]] = static_cast<int>(i);

    Adjacency adjacency;
    const MStatus status = construct_adjacency_list(subset, rings, adjacency);
    if (!status) return status;
    Adjacency localAdjacency;
    createSubSetAdjacents(adjacency, localIndex, localAdjacency);

    std::vector<int> candidates(static_cast<size_t>(m_subsetSize));
    for (size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<int>(i);
    std::vector<int> picked;
    farthest_point_sampling(candidates, localAdjacency, count, picked);

    // Picks are positions in the area: with subset 5, 8, 9, position 2 is vertex 9.
    for (int local : picked) samples.append(subset[static_cast<unsigned int>(local)]);
    return MS::kSuccess;
}

MStatus ComputeAreaVertices::construct_adjacency_list(const MIntArray& subset, const std::vector<MIntArray>& rings,
                                                      Adjacency& adjacency) const
{
    adjacency.clear();
    const auto inRings = [&rings](int v) { return v >= 0 && static_cast<size_t>(v) < rings.size(); };
    // One flag per mesh vertex makes the membership test below independent of the area's size.
    std::vector<bool> inArea(rings.size(), false);
    for (unsigned int i = 0; i < subset.length(); ++i)
    {
        if (!inRings(subset[i])) return MS::kFailure;
        inArea[static_cast<size_t>(subset[i])] = true;
    }
    // A second pass, because the flags must be complete first; otherwise neighbours later in the
    // list would be dropped.
    for (unsigned int i = 0; i < subset.length(); ++i)
    {
        const int v = subset[i];
        MIntArray& neighbours = adjacency[v];
        neighbours.clear();
        const MIntArray& ring = rings[static_cast<size_t>(v)];
        for (unsigned int j = 0; j < ring.length(); ++j)
        {
            const int n = ring[j];
            // Checked before the area test, so a bad index fails even if it could never belong to
            // the area.
            if (!inRings(n)) return MS::kFailure;
            if (inArea[static_cast<size_t>(n)]) neighbours.append(n);
        }
    }
    return MS::kSuccess;
}

void ComputeAreaVertices::createSubSetAdjacents(const Adjacency& adjacency, const std::map<int, int>& localIndex,
                                                Adjacency& localAdjacency) const
{
    localAdjacency.clear();
    for (const auto& entry : adjacency)
    {
        MIntArray& local = localAdjacency[localIndex.at(entry.first)];
        // at() throws for an unknown vertex. That cannot happen here, as construct_adjacency_list
        // keeps only area vertices and localIndex holds them all.
        for (unsigned int j = 0; j < entry.second.length(); ++j) local.append(localIndex.at(entry.second[j]));
    }
}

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
            // Infinity doubles as the "not visited" mark. The queue hands out vertices in order of
            // distance, so the first value written is the shortest: a chain 0-1-2 from 0 gets 0,
            // 1, 2.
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
    samples.push_back(candidates[0]);
    std::vector<float> distances;
    geodesic_distances_from_source(adjacency, candidates[0], m_subsetSize, distances);
    // Zero and negative counts leave here too, with one sample.
    if (count < 2) return;

    std::vector<float> fromSample;
    for (int picks = 1;; ++picks)
    {
        // Strictly greater: ties go to the first candidate, unreachable ones (infinity) win.
        int best = candidates[0];
        // Vertices already picked are at distance 0 and cannot beat this start, so none is picked
        // twice.
        float bestDistance = 0.0f;
        for (int c : candidates)
        {
            const float d = static_cast<size_t>(c) < distances.size() ? distances[static_cast<size_t>(c)] : 0.0f;
            if (d > bestDistance)
            {
                bestDistance = d;
                best = c;
            }
        }
        samples.push_back(best);
        // Once the whole area is taken, a larger count changes nothing.
        if (samples.size() == m_subsetSize) return;
        geodesic_distances_from_source(adjacency, best, m_subsetSize, fromSample);
        // Keeps the hops to the nearest sample so far. On a chain of five, 0 is followed by 4; the
        // minima become 0, 1, 2, 1, 0, so 2 comes next.
        for (size_t i = 0; i < distances.size(); ++i) distances[i] = std::min(distances[i], fromSample[i]);
        if (picks + 1 >= count) return;
    }
}

} // namespace tovrik
