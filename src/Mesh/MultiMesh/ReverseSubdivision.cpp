#include "Mesh/MultiMesh/ReverseSubdivision.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace tovrik {

namespace {

constexpr size_t kGrain = 8192;

template <typename Body>
void forEachIndex(size_t count, size_t grain, const Body& body)
{
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i != r.end(); ++i) body(i);
    });
}

// True unless body(i) is false for some i; stops handing out work once one is.
template <typename Body>
bool allIndices(size_t count, size_t grain, const Body& body)
{
    std::atomic<bool> ok{true};
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i != r.end() && ok.load(std::memory_order_relaxed); ++i)
            if (!body(i)) ok.store(false, std::memory_order_relaxed);
    });
    return ok.load();
}

// Exclusive prefix sums in place; returns the total.
size_t toOffsets(std::vector<size_t>& counts)
{
    size_t total = 0;
    for (size_t& c : counts)
    {
        const size_t here = c;
        c = total;
        total += here;
    }
    return total;
}

// Each vertex's ring and polygons (without entries out of range, which the flood fill skips)
// in one cache line found from the vertex index alone: following the two lists through their
// headers made the fill wait on memory twice per list. The few vertices whose lists do not
// fit point into a spill area.
class WalkTable
{
public:
    WalkTable(const ListTable& rings, const ListTable& faces, size_t numPolygons)
        : m_slots(new Slot[rings.size()]), m_spillStart(rings.size(), 0)
    {
        const size_t n = rings.size();
        forEachIndex(n, kGrain, [&](size_t v) {
            const size_t listed = rings[v].size() + faces[v].size();
            m_spillStart[v] = listed > kInline ? listed : 0;
        });
        m_spill.reset(new unsigned int[toOffsets(m_spillStart)]);
        forEachIndex(n, kGrain, [&](size_t v) {
            unsigned int* word = m_slots[v].word;
            const bool spilled = rings[v].size() + faces[v].size() > kInline;
            unsigned int* first = spilled ? m_spill.get() + m_spillStart[v] : word + 2;
            unsigned int* out = first;
            for (const unsigned int nb : rings[v])
                if (nb < n) *out++ = nb;
            word[0] = static_cast<unsigned int>(out - first);
            for (const unsigned int p : faces[v])
                if (p < numPolygons) *out++ = p;
            word[1] = static_cast<unsigned int>(out - first) - word[0];
        });
    }

    struct List
    {
        const unsigned int* first;
        const unsigned int* last;
        const unsigned int* begin() const { return first; }
        const unsigned int* end() const { return last; }
    };
    List ring(unsigned int v) const
    {
        const unsigned int* first = entries(v);
        return {first, first + m_slots[v].word[0]};
    }
    List faces(unsigned int v) const
    {
        const unsigned int* first = entries(v) + m_slots[v].word[0];
        return {first, first + m_slots[v].word[1]};
    }
    void prefetch(unsigned int v) const { __builtin_prefetch(m_slots.get() + v); }

private:
    static constexpr size_t kWords = 16, kInline = kWords - 2;
    struct alignas(64) Slot
    {
        unsigned int word[kWords];  // ring size, polygon count, then both lists when they fit
    };
    static_assert(sizeof(Slot) == 64, "one cache line per vertex");

    const unsigned int* entries(unsigned int v) const
    {
        const unsigned int* word = m_slots[v].word;
        return word[0] + word[1] > kInline ? m_spill.get() + m_spillStart[v] : word + 2;
    }

    std::unique_ptr<Slot[]> m_slots;
    std::vector<size_t> m_spillStart;
    std::unique_ptr<unsigned int[]> m_spill;
};

} // namespace

ReverseSubdivision::ReverseSubdivision(const std::vector<float>& points, const std::vector<unsigned int>& faceConnects,
                                       const std::vector<unsigned int>& faceCounts,
                                       const ListTable& vertexNeighbors, const ListTable& vertexFaces)
    : m_points(points),
      m_faceConnects(faceConnects),
      m_faceCounts(faceCounts),
      m_vertexNeighbors(vertexNeighbors),
      m_vertexFaces(vertexFaces)
{
    buildFaces();
    m_tags.assign(m_points.size() / 3, kNone);
    m_visited.assign(m_tags.size(), false);
    tagVertices();
}

ReverseSubdivision::~ReverseSubdivision() = default;

void ReverseSubdivision::buildFaces()
{
    // Counts that run past the connects are cut short there: polygon p's corners are
    // [offsets[p], offsets[p + 1]).
    m_polygons.connects = &m_faceConnects;
    m_polygons.offsets.resize(m_faceCounts.size() + 1);
    size_t offset = 0;
    for (size_t p = 0; p < m_faceCounts.size(); ++p)
    {
        m_polygons.offsets[p] = std::min(offset, m_faceConnects.size());
        offset += m_faceCounts[p];
    }
    m_polygons.offsets.back() = std::min(offset, m_faceConnects.size());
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

    const size_t numPolygons = m_polygons.size();
    const WalkTable table(m_vertexNeighbors, m_vertexFaces, numPolygons);
    // Polygons of one size (every subdivided level) start at a multiple of it.
    size_t uniform = m_faceCounts.empty() ? 0 : m_faceCounts[0];
    if (uniform * m_faceCounts.size() != m_faceConnects.size() ||
        std::any_of(m_faceCounts.begin(), m_faceCounts.end(), [&](unsigned int c) { return c != uniform; }))
        uniform = 0;
    const unsigned int* connects = m_faceConnects.data();
    const auto cornersOf = [&](unsigned int p) {
        const size_t first = uniform ? uniform * p : m_polygons.offsets[p];
        return std::make_pair(first, uniform ? first + uniform : m_polygons.offsets[p + 1]);
    };

    // Flood fill from the seeds. Vertices leave the stack in batches: a batch first asks for
    // every record and polygon it will read, then marks its polygons' corners visited, then
    // pushes its new vertex points, so its waits on memory overlap instead of following one
    // another. This order gives the tags of the one-at-a-time fill whenever getLowerLevel can
    // accept them: in a mesh that is one subdivision step, a vertex point's polygons hold no
    // other vertex point, and the unvisited vertices two steps from it are only the next vertex
    // points along its coarse edges (its face points lie on its own polygons), so any order
    // tags exactly the vertex points the seeds reach; and tags that pass the subdivision check
    // are such a classification, which the one-at-a-time fill would have found as well.
    constexpr size_t kBatch = 32;
    std::vector<bool>& visited = m_visited;
    std::vector<unsigned int> stack, batch;
    for (size_t v = 0; v < n; ++v)
        if (m_tags[v] == kVertexPoint) stack.push_back(static_cast<unsigned int>(v));
    while (!stack.empty())
    {
        const size_t take = std::min(kBatch, stack.size());
        batch.assign(stack.rbegin(), stack.rbegin() + static_cast<std::ptrdiff_t>(take));
        stack.resize(stack.size() - take);
        for (const unsigned int v : batch)
        {
            for (const unsigned int nb : table.ring(v)) table.prefetch(nb);
            for (const unsigned int p : table.faces(v)) __builtin_prefetch(connects + cornersOf(p).first);
        }
        for (const unsigned int v : batch)
            for (const unsigned int p : table.faces(v))
                for (auto [c, end] = cornersOf(p); c != end; ++c)
                    if (connects[c] < n) visited[connects[c]] = true;
        for (const unsigned int v : batch)
            for (const unsigned int nb : table.ring(v))
                for (const unsigned int w : table.ring(nb))
                {
                    if (visited[w]) continue;
                    m_tags[w] = kVertexPoint;
                    visited[w] = true;
                    stack.push_back(w);
                    table.prefetch(w);
                }
    }

    // Face points: no vertex point around them; then edge points: only vertex and face points
    // around them. Each pass decides from the tags the previous one left.
    const auto is = [this, n](unsigned int w, VertexSubdTag t) { return w < n && m_tags[w] == t; };
    std::vector<unsigned char> becomes(n, 0);
    forEachIndex(n, kGrain, [&](size_t v) {
        if (m_tags[v] == kVertexPoint) return;
        const auto& ring = m_vertexNeighbors[v];
        becomes[v] = std::none_of(ring.begin(), ring.end(), [&](unsigned int w) { return is(w, kVertexPoint); });
    });
    forEachIndex(n, kGrain, [&](size_t v) {
        if (becomes[v]) m_tags[v] = kFacePoint;
    });
    forEachIndex(n, kGrain, [&](size_t v) {
        becomes[v] = 0;
        if (m_tags[v] != kNone) return;
        const auto& ring = m_vertexNeighbors[v];
        becomes[v] = std::all_of(ring.begin(), ring.end(),
                                 [&](unsigned int w) { return is(w, kVertexPoint) || is(w, kFacePoint); });
    });
    forEachIndex(n, kGrain, [&](size_t v) {
        if (becomes[v]) m_tags[v] = kEdgePoint;
    });
}

bool ReverseSubdivision::validateTags()
{
    const size_t n = m_tags.size();
    if (m_vertexNeighbors.size() != n || m_vertexFaces.size() != n) return false;
    const auto is = [this, n](unsigned int w, VertexSubdTag t) { return w < n && m_tags[w] == t; };
    return allIndices(n, kGrain, [&](size_t v) {
        const auto& ring = m_vertexNeighbors[v];
        switch (m_tags[v])
        {
        case kVertexPoint:
        case kFacePoint:
            return std::all_of(ring.begin(), ring.end(), [&](unsigned int w) { return is(w, kEdgePoint); });
        case kEdgePoint:
            return std::all_of(ring.begin(), ring.end(),
                               [&](unsigned int w) { return is(w, kVertexPoint) || is(w, kFacePoint); });
        case kNone:
            break;
        }
        return false;
    });
}

void ReverseSubdivision::reverseList(std::vector<unsigned int>& list) { std::reverse(list.begin(), list.end()); }

bool ReverseSubdivision::getLowerLevel(std::vector<float>& coarsePoints, std::vector<unsigned int>& coarseConnects,
                                       std::vector<unsigned int>& coarseCounts,
                                       std::vector<std::int32_t>& indicesOnLowerLevel,
                                       std::vector<VertexSubdTag>& tags)
{
    if (!validateTags()) return false;
    const size_t n = m_tags.size();

    // One coarse polygon per face point, in index order; its corners are the vertex points of
    // the face point's polygons, taken in the reverse of its polygon order.
    std::vector<unsigned int> facePoints;
    for (size_t i = 0; i < n; ++i)
        if (m_tags[i] == kFacePoint) facePoints.push_back(static_cast<unsigned int>(i));
    const size_t numCoarse = facePoints.size();
    const auto forEachCorner = [&](unsigned int facePoint, const auto& use) {
        std::vector<unsigned int> polys = m_vertexFaces[facePoint];
        reverseList(polys);
        for (const unsigned int p : polys)
        {
            if (p >= m_polygons.size()) continue;
            for (const unsigned int v : m_polygons[p])
                if (v < n && m_tags[v] == kVertexPoint) use(v);
        }
    };
    std::vector<size_t> cornerStart(numCoarse + 1, 0);
    forEachIndex(numCoarse, 1024, [&](size_t j) { forEachCorner(facePoints[j], [&](unsigned int) { ++cornerStart[j]; }); });
    const size_t numCorners = toOffsets(cornerStart);
    std::vector<unsigned int> fineCorners(numCorners);
    forEachIndex(numCoarse, 1024, [&](size_t j) {
        unsigned int* out = fineCorners.data() + cornerStart[j];
        forEachCorner(facePoints[j], [&](unsigned int v) { *out++ = v; });
    });

    // Coarse vertices are numbered in the order the corners first name them.
    std::vector<std::int32_t> lower(n, -1);
    std::vector<unsigned int> fineOf;
    for (const unsigned int v : fineCorners)
        if (lower[v] < 0)
        {
            lower[v] = static_cast<std::int32_t>(fineOf.size());
            fineOf.push_back(v);
        }
    std::vector<unsigned int> connects(numCorners), counts(numCoarse);
    std::vector<float> points(3 * fineOf.size());
    forEachIndex(numCorners, kGrain, [&](size_t k) { connects[k] = static_cast<unsigned int>(lower[fineCorners[k]]); });
    forEachIndex(numCoarse, kGrain,
                 [&](size_t j) { counts[j] = static_cast<unsigned int>(cornerStart[j + 1] - cornerStart[j]); });
    forEachIndex(fineOf.size(), kGrain, [&](size_t c) {
        std::copy_n(m_points.data() + 3 * size_t(fineOf[c]), 3, points.data() + 3 * c);
    });

    // Tags can pass validation and still not describe a subdivision (the face points of
    // pentagons look like extraordinary vertex points): accept the coarse mesh only when one
    // subdivision step of it is this mesh again.
    if (!subdividesToThisMesh(fineCorners, cornerStart, facePoints)) return false;

    tags = m_tags;
    indicesOnLowerLevel = std::move(lower);
    coarsePoints.insert(coarsePoints.end(), points.begin(), points.end());
    coarseConnects.insert(coarseConnects.end(), connects.begin(), connects.end());
    coarseCounts.insert(coarseCounts.end(), counts.begin(), counts.end());
    return true;
}

bool ReverseSubdivision::subdividesToThisMesh(const std::vector<unsigned int>& fineCorners,
                                              const std::vector<size_t>& cornerStart,
                                              const std::vector<unsigned int>& facePoints) const
{
    const size_t n = m_tags.size();
    const size_t numCoarse = facePoints.size();
    bool anyPolygon = false;
    for (size_t j = 0; j < numCoarse && !anyPolygon; ++j) anyPolygon = cornerStart[j + 1] - cornerStart[j] >= 3;
    if (!anyPolygon) return false;

    // The two vertex points at the ends of each edge point (the coarse edge it stands for).
    constexpr unsigned int kNoEnd = ~0u;
    std::vector<std::pair<unsigned int, unsigned int>> ends(n, {kNoEnd, kNoEnd});
    const bool endsFound = allIndices(n, kGrain, [&](size_t e) {
        if (m_tags[e] != kEdgePoint) return true;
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
        return true;
    });
    if (!endsFound) return false;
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
    // point); it must be a polygon of this mesh, in this winding, and no polygon may be made
    // twice. Corners that make the same quad compete for the same polygons, so which of them
    // claims one first does not change the answer.
    const size_t numPolygons = m_polygons.size();
    std::unique_ptr<std::atomic<unsigned char>[]> made(new std::atomic<unsigned char>[numPolygons]);
    forEachIndex(numPolygons, kGrain, [&](size_t p) { made[p].store(0, std::memory_order_relaxed); });
    const bool allMade = allIndices(numCoarse, 1024, [&](size_t j) {
        const unsigned int* corners = fineCorners.data() + cornerStart[j];
        const size_t k = cornerStart[j + 1] - cornerStart[j];
        const unsigned int f = facePoints[j];
        for (size_t i = 0; i < k; ++i)
        {
            const unsigned int corner = corners[i];
            const unsigned int next = corners[(i + 1) % k];
            const unsigned int prev = corners[(i + k - 1) % k];
            unsigned int quad[4] = {corner, 0, f, 0};
            if (!edgePoint(corner, next, quad[1]) || !edgePoint(prev, corner, quad[3])) return false;
            bool matched = false;
            for (const unsigned int p : m_vertexFaces[f])
            {
                if (p >= numPolygons || made[p].load(std::memory_order_relaxed)) continue;
                const Corners poly = m_polygons[p];
                if (poly.size() != 4) continue;
                bool same = false;
                for (unsigned int r = 0; r < 4 && !same; ++r)
                    same = poly[r] == quad[0] && poly[(r + 1) % 4] == quad[1] && poly[(r + 2) % 4] == quad[2] &&
                           poly[(r + 3) % 4] == quad[3];
                if (same && made[p].exchange(1, std::memory_order_relaxed) == 0)
                {
                    matched = true;
                    break;
                }
            }
            if (!matched) return false;
        }
        return true;
    });
    // Each claim is a polygon made once, so every polygon made means the counts agree.
    return allMade && allIndices(numPolygons, kGrain, [&](size_t p) { return made[p].load(std::memory_order_relaxed) != 0; });
}

} // namespace tovrik
