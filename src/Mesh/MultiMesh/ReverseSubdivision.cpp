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
    m_polygons.connects = &m_faceConnects;
    m_polygons.begins.clear();
    m_polygons.ends.clear();
    m_polygons.begins.reserve(m_faceCounts.size());
    m_polygons.ends.reserve(m_faceCounts.size());
    size_t offset = 0;
    for (const unsigned int count : m_faceCounts)
    {
        const size_t end = std::min(offset + count, m_faceConnects.size());
        m_polygons.begins.push_back(std::min(offset, end));
        m_polygons.ends.push_back(end);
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
    std::vector<std::int32_t> lower(n, -1);
    std::vector<float> points;
    std::vector<unsigned int> connects, counts, facePoints;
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
                if (lower[v] < 0)
                {
                    lower[v] = counter;
                    points.push_back(m_points[3 * v]);
                    points.push_back(m_points[3 * v + 1]);
                    points.push_back(m_points[3 * v + 2]);
                    ++counter;
                }
                connects.push_back(static_cast<unsigned int>(lower[v]));
                ++corners;
            }
        }
        counts.push_back(corners);
        facePoints.push_back(static_cast<unsigned int>(i));
    }

    // Tags can pass validation and still not describe a subdivision (the face points of
    // pentagons look like extraordinary vertex points): accept the coarse mesh only when one
    // subdivision step of it is this mesh again.
    if (!subdividesToThisMesh(connects, counts, facePoints, lower)) return false;

    tags = m_tags;
    indicesOnLowerLevel = std::move(lower);
    coarsePoints.insert(coarsePoints.end(), points.begin(), points.end());
    coarseConnects.insert(coarseConnects.end(), connects.begin(), connects.end());
    coarseCounts.insert(coarseCounts.end(), counts.begin(), counts.end());
    return true;
}

bool ReverseSubdivision::subdividesToThisMesh(const std::vector<unsigned int>& connects,
                                              const std::vector<unsigned int>& counts,
                                              const std::vector<unsigned int>& facePoints,
                                              const std::vector<std::int32_t>& lower) const
{
    const size_t n = m_tags.size();
    if (std::none_of(counts.begin(), counts.end(), [](unsigned int c) { return c >= 3; })) return false;

    std::vector<unsigned int> fineOf;
    for (size_t v = 0; v < n; ++v)
    {
        if (lower[v] < 0) continue;
        if (static_cast<size_t>(lower[v]) >= fineOf.size()) fineOf.resize(static_cast<size_t>(lower[v]) + 1);
        fineOf[static_cast<size_t>(lower[v])] = static_cast<unsigned int>(v);
    }

    // The two vertex points at the ends of each edge point (the coarse edge it stands for).
    constexpr unsigned int kNoEnd = ~0u;
    std::vector<std::pair<unsigned int, unsigned int>> ends(n, {kNoEnd, kNoEnd});
    for (size_t e = 0; e < n; ++e)
    {
        if (m_tags[e] != kEdgePoint) continue;
        unsigned int a = kNoEnd, b = kNoEnd;
        for (const unsigned int w : m_vertexNeighbors[e])
        {
            if (w >= n || m_tags[w] != kVertexPoint || w == a || w == b) continue;
            if (a == kNoEnd)
                a = w;
            else if (b == kNoEnd)
                b = w;
            else
                return false;
        }
        if (b == kNoEnd) return false;
        ends[e] = {std::min(a, b), std::max(a, b)};
    }
    // The one edge point between vertex points a and b, found among a's neighbours.
    const auto edgePoint = [&](unsigned int a, unsigned int b, unsigned int& found) {
        const std::pair<unsigned int, unsigned int> key{std::min(a, b), std::max(a, b)};
        found = kNoEnd;
        for (const unsigned int e : m_vertexNeighbors[a])
        {
            if (e >= n || m_tags[e] != kEdgePoint || ends[e] != key) continue;
            if (found != kNoEnd && found != e) return false;
            found = e;
        }
        return found != kNoEnd;
    };

    // Each coarse corner makes one quad (corner, next edge point, face point, previous edge
    // point); it must be a polygon of this mesh, in this winding, and no polygon may be made twice.
    std::vector<char> made(m_polygons.size(), 0);
    size_t madeCount = 0;
    size_t offset = 0;
    for (size_t j = 0; j < counts.size(); ++j)
    {
        const unsigned int k = counts[j];
        const unsigned int f = facePoints[j];
        for (unsigned int i = 0; i < k; ++i)
        {
            const unsigned int corner = fineOf[connects[offset + i]];
            const unsigned int next = fineOf[connects[offset + (i + 1) % k]];
            const unsigned int prev = fineOf[connects[offset + (i + k - 1) % k]];
            unsigned int quad[4] = {corner, 0, f, 0};
            if (!edgePoint(corner, next, quad[1]) || !edgePoint(prev, corner, quad[3])) return false;
            bool matched = false;
            for (const unsigned int p : m_vertexFaces[f])
            {
                if (p >= m_polygons.size() || made[p]) continue;
                const Corners poly = m_polygons[p];
                if (poly.size() != 4) continue;
                for (unsigned int r = 0; r < 4 && !matched; ++r)
                    matched = poly[r] == quad[0] && poly[(r + 1) % 4] == quad[1] && poly[(r + 2) % 4] == quad[2] &&
                              poly[(r + 3) % 4] == quad[3];
                if (matched)
                {
                    made[p] = 1;
                    ++madeCount;
                    break;
                }
            }
            if (!matched) return false;
        }
        offset += k;
    }
    return madeCount == m_polygons.size();
}

} // namespace tovrik
