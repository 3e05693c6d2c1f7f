#include "Mesh/MultiMesh/ReverseSubdivision.h"

#include <algorithm>

namespace tovrik {

ReverseSubdivision::ReverseSubdivision(const std::vector<float>& points, const std::vector<unsigned int>& faceConnects,
                                       const std::vector<unsigned int>& faceCounts,
                                       const std::vector<std::vector<unsigned int>>& vertexNeighbors,
                                       const std::vector<std::vector<unsigned int>>& vertexFaces)
    : m_points(points),
      m_faceConnects(faceConnects),
      m_faceCounts(faceCounts),
      m_vertexNeighbors(vertexNeighbors),
      m_vertexFaces(vertexFaces)
{
    buildFaces();
    const size_t n = m_points.size() / 3;
    m_tags.assign(n, kNone);
    m_visited.assign(n, false);
    tagVertices();
}

ReverseSubdivision::~ReverseSubdivision() = default;

void ReverseSubdivision::buildFaces()
{
    m_polygons.clear();
    m_polygons.reserve(m_faceCounts.size());
    size_t offset = 0;
    for (const unsigned int count : m_faceCounts)
    {
        const size_t end = std::min(offset + count, m_faceConnects.size());
        m_polygons.emplace_back(m_faceConnects.begin() + std::min(offset, end), m_faceConnects.begin() + end);
        offset += count;
    }
}

unsigned int ReverseSubdivision::tagExtraordinaryVertices(bool strict)
{
    unsigned int tagged = 0;
    for (size_t v = 0; v < m_tags.size(); ++v)
    {
        const size_t f = m_vertexFaces[v].size();
        const size_t r = m_vertexNeighbors[v].size();
        const bool boundaryCorner = f != r && r == 2;
        const bool interior = f == r && (strict ? f >= 5 : f == 3);
        if (boundaryCorner || interior)
        {
            m_tags[v] = kVertexPoint;
            ++tagged;
        }
    }
    return tagged;
}

void ReverseSubdivision::tagVertices()
{
    const size_t n = m_tags.size();
    if (m_vertexNeighbors.size() != n || m_vertexFaces.size() != n) return;
    if (tagExtraordinaryVertices(true) == 0 && tagExtraordinaryVertices(false) == 0) return;
    if (n == 0) return;

    std::vector<unsigned int> stack;
    for (size_t v = 0; v < n; ++v)
        if (m_tags[v] == kVertexPoint) stack.push_back(static_cast<unsigned int>(v));
    while (!stack.empty())
    {
        const unsigned int v = stack.back();
        stack.pop_back();
        for (const unsigned int p : m_vertexFaces[v])
        {
            if (p >= m_polygons.size()) continue;
            for (const unsigned int w : m_polygons[p])
                if (w < n) m_visited[w] = true;
        }
        for (const unsigned int nb : m_vertexNeighbors[v])
        {
            if (nb >= n) continue;
            for (const unsigned int w : m_vertexNeighbors[nb])
            {
                if (w >= n || m_visited[w]) continue;
                m_tags[w] = kVertexPoint;
                m_visited[w] = true;
                stack.push_back(w);
            }
        }
    }

    const auto is = [this, n](unsigned int w, VertexSubdTag t) { return w < n && m_tags[w] == t; };
    for (size_t v = 0; v < n; ++v)
    {
        if (m_tags[v] == kVertexPoint) continue;
        const auto& ring = m_vertexNeighbors[v];
        if (std::none_of(ring.begin(), ring.end(), [&](unsigned int w) { return is(w, kVertexPoint); }))
            m_tags[v] = kFacePoint;
    }
    for (size_t v = 0; v < n; ++v)
    {
        if (m_tags[v] != kNone) continue;
        const auto& ring = m_vertexNeighbors[v];
        if (std::all_of(ring.begin(), ring.end(),
                        [&](unsigned int w) { return is(w, kVertexPoint) || is(w, kFacePoint); }))
            m_tags[v] = kEdgePoint;
    }
}

bool ReverseSubdivision::validateTags()
{
    const size_t n = m_tags.size();
    if (m_vertexNeighbors.size() != n || m_vertexFaces.size() != n) return false;
    const auto is = [this, n](unsigned int w, VertexSubdTag t) { return w < n && m_tags[w] == t; };
    for (size_t v = 0; v < n; ++v)
    {
        const auto& ring = m_vertexNeighbors[v];
        switch (m_tags[v])
        {
        case kNone:
            return false;
        case kVertexPoint:
        case kFacePoint:
            if (!std::all_of(ring.begin(), ring.end(), [&](unsigned int w) { return is(w, kEdgePoint); }))
                return false;
            break;
        case kEdgePoint:
            if (!std::all_of(ring.begin(), ring.end(),
                             [&](unsigned int w) { return is(w, kVertexPoint) || is(w, kFacePoint); }))
                return false;
            break;
        }
    }
    return true;
}

void ReverseSubdivision::reverseList(std::vector<unsigned int>& list) { std::reverse(list.begin(), list.end()); }

bool ReverseSubdivision::getLowerLevel(std::vector<float>& coarsePoints, std::vector<unsigned int>& coarseConnects,
                                       std::vector<unsigned int>& coarseCounts,
                                       std::vector<std::int32_t>& indicesOnLowerLevel,
                                       std::vector<VertexSubdTag>& tags)
{
    if (!validateTags()) return false;
    const size_t n = m_tags.size();
    tags = m_tags;
    indicesOnLowerLevel.assign(n, -1);
    std::vector<std::int32_t> coarseIndex(n, -1);
    std::int32_t counter = 0;

    for (size_t i = 0; i < n; ++i)
    {
        if (m_tags[i] != kFacePoint) continue;
        std::vector<unsigned int> polys = m_vertexFaces[i];
        reverseList(polys);
        unsigned int corners = 0;
        for (const unsigned int p : polys)
        {
            if (p >= m_polygons.size()) continue;
            for (const unsigned int v : m_polygons[p])
            {
                if (v >= n || m_tags[v] != kVertexPoint) continue;
                if (coarseIndex[v] < 0)
                {
                    coarseIndex[v] = counter;
                    indicesOnLowerLevel[v] = counter;
                    coarseConnects.push_back(static_cast<unsigned int>(counter));
                    coarsePoints.push_back(m_points[3 * v]);
                    coarsePoints.push_back(m_points[3 * v + 1]);
                    coarsePoints.push_back(m_points[3 * v + 2]);
                    ++counter;
                }
                else
                {
                    coarseConnects.push_back(static_cast<unsigned int>(coarseIndex[v]));
                }
                ++corners;
            }
        }
        coarseCounts.push_back(corners);
    }
    return true;
}

} // namespace tovrik
