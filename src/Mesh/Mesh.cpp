#include "Mesh/Mesh.h"

#include <maya/MGlobal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_group.h>

#include "Utils/EigenUtils.h"

namespace tovrik {

// Raised before each marked walk, so stamps left by earlier walks never have to be cleared. Stamps
// start at 0 and the first mark handed out is 2, so a new level has nothing marked. The counter is
// a plain integer shared by all levels, so marked walks must not run at the same time.
std::int32_t Mesh::selTag = 1;

namespace {

inline Eigen::Vector3f pointAt(const std::vector<float>& p, unsigned int i)
{
    return Eigen::Vector3f(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
}

// The length of the result is twice the triangle's area; summing it unnormalised gives larger
// triangles more weight in a vertex normal.
inline Eigen::Vector3f triangleCross(const std::vector<float>& p, unsigned int a, unsigned int b, unsigned int c)
{
    const Eigen::Vector3f pa = pointAt(p, a);
    return (pointAt(p, b) - pa).cross(pointAt(p, c) - pa);
}

// Position of each vertex in a list of distinct vertices, by open addressing.
class MemberIndex
{
public:
    static constexpr size_t kAbsent = ~size_t(0);

    explicit MemberIndex(const std::vector<unsigned int>& members)
    {
        // A power of two, so that a mask can replace the modulo, and at least twice the member
        // count. Twenty members need 40 slots and get 64. At least half the slots stay free, which
        // keeps the probe runs short and guarantees that they end.
        size_t capacity = 16;
        while (capacity < 2 * members.size()) capacity <<= 1;
        m_mask = capacity - 1;
        m_keys.assign(capacity, kFreeKey);
        m_slots.resize(capacity);
        for (size_t i = 0; i < members.size(); ++i)
        {
            size_t slot = start(members[i]);
            while (m_keys[slot] != kFreeKey && m_keys[slot] != members[i]) slot = (slot + 1) & m_mask;
            m_keys[slot] = members[i];
            m_slots[slot] = i;
        }
    }

    // Follows the same probe path as the constructor. Reaching a free slot proves the vertex was
    // not inserted, because insertion would have stopped there.
    size_t find(unsigned int v) const
    {
        for (size_t slot = start(v);; slot = (slot + 1) & m_mask)
        {
            if (m_keys[slot] == v) return m_slots[slot];
            if (m_keys[slot] == kFreeKey) return kAbsent;
        }
    }

private:
    // No vertex index reaches the all-ones value: it marks a free slot.
    static constexpr unsigned int kFreeKey = ~0u;
    // The multiplication carries the low bits of the index upwards and the shift brings those
    // mixed bits down to where the mask picks the slot.
    size_t start(unsigned int v) const
    {
        return static_cast<size_t>((static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }

    size_t m_mask = 0;
    std::vector<unsigned int> m_keys;
    std::vector<size_t> m_slots;
};

inline Eigen::Vector3f normalised(const Eigen::Vector3f& v)
{
    // A vector of almost no length is divided by 1 instead, so a vertex without triangles keeps a
    // zero normal rather than getting NaN.
    float len = v.norm();
    if (len < 1e-8f) len = 1.0f;
    return v / len;
}

// A work array left unfilled: it is fresh memory, first written in parallel by its user, so the
// pages are taken on all threads instead of cleared on one.
template <class T>
std::unique_ptr<T[]> workArray(size_t size)
{
    return std::unique_ptr<T[]>(new T[size]);
}

// Items grouped by key, each group in item order: start[k]..start[k + 1] in the items are
// valueOf(i) for the i with keys[i] == k; keys of numKeys or more are left out. `start` holds
// numKeys + 1 entries; itemsFor(count) gives room for the items. Blocks of items are first
// spread, in order, into buckets of consecutive keys; each bucket is then grouped on its own. The
// split into blocks and buckets is fixed, so the table is the same on any number of threads.
template <class ItemsFor, class ValueOf>
void groupByKey(size_t numKeys, const unsigned int* keys, size_t numItems, unsigned int* start, ItemsFor&& itemsFor,
                ValueOf&& valueOf)
{
    const size_t kBlock = 1 << 16, kBuckets = 64;
    const size_t blocks = (numItems + kBlock - 1) / kBlock;
    const size_t width = std::max<size_t>(1, (numKeys + kBuckets - 1) / kBuckets);
    const size_t buckets = numKeys == 0 ? 0 : (numKeys + width - 1) / width;
    // Per block and bucket, the block's items in the bucket, then where they go.
    std::vector<size_t> place(blocks * buckets, 0);
    tbb::parallel_for(size_t(0), blocks, [&](size_t b) {
        size_t* count = place.data() + b * buckets;
        for (size_t i = b * kBlock, end = std::min(numItems, (b + 1) * kBlock); i < end; ++i)
            if (keys[i] < numKeys) ++count[keys[i] / width];
    });
    std::vector<size_t> bucketStart(buckets + 1, 0);
    size_t total = 0;
    for (size_t r = 0; r < buckets; ++r)
    {
        bucketStart[r] = total;
        for (size_t b = 0; b < blocks; ++b)
        {
            const size_t count = place[b * buckets + r];
            place[b * buckets + r] = total;
            total += count;
        }
    }
    bucketStart[buckets] = total;
    const std::unique_ptr<unsigned int[]> spread = workArray<unsigned int>(total);
    tbb::parallel_for(size_t(0), blocks, [&](size_t b) {
        size_t* at = place.data() + b * buckets;
        for (size_t i = b * kBlock, end = std::min(numItems, (b + 1) * kBlock); i < end; ++i)
            if (keys[i] < numKeys) spread[at[keys[i] / width]++] = static_cast<unsigned int>(i);
    });
    unsigned int* items = itemsFor(total);
    tbb::parallel_for(size_t(0), buckets, [&](size_t r) {
        const size_t lo = r * width, hi = std::min(numKeys, lo + width);
        std::vector<unsigned int> cursor(hi - lo, 0);
        for (size_t j = bucketStart[r]; j < bucketStart[r + 1]; ++j) ++cursor[keys[spread[j]] - lo];
        size_t running = bucketStart[r];
        for (size_t k = lo; k < hi; ++k)
        {
            const size_t count = cursor[k - lo];
            start[k] = static_cast<unsigned int>(running);
            cursor[k - lo] = static_cast<unsigned int>(running);
            running += count;
        }
        for (size_t j = bucketStart[r]; j < bucketStart[r + 1]; ++j)
        {
            const unsigned int i = spread[j];
            items[cursor[keys[i] - lo]++] = valueOf(i);
        }
    });
    start[numKeys] = static_cast<unsigned int>(total);
}

} // namespace

// Copies the five tables and hands the copies to the moving constructor, so the caller's vectors
// stay intact.
Mesh::Mesh(const std::vector<float>& points, const std::vector<unsigned int>& faceConnects,
           const std::vector<unsigned int>& faceCounts, const std::vector<std::vector<unsigned int>>& vertexNeighbors,
           const std::vector<std::vector<unsigned int>>& vertexFaces)
    : Mesh(std::vector<float>(points), std::vector<unsigned int>(faceConnects), std::vector<unsigned int>(faceCounts),
           std::vector<std::vector<unsigned int>>(vertexNeighbors), std::vector<std::vector<unsigned int>>(vertexFaces))
{
}

Mesh::Mesh(std::vector<float>&& points, std::vector<unsigned int>&& faceConnects, std::vector<unsigned int>&& faceCounts,
           std::vector<std::vector<unsigned int>>&& vertexNeighbors, std::vector<std::vector<unsigned int>>&& vertexFaces)
    : Mesh(std::move(points), std::move(faceConnects), std::move(faceCounts), ListTable(vertexNeighbors),
           ListTable(vertexFaces))
{
}

Mesh::Mesh(std::vector<float>&& points, std::vector<unsigned int>&& faceConnects, std::vector<unsigned int>&& faceCounts,
           ListTable&& vertexNeighbors, ListTable&& vertexFaces)
    : m_usePointsB(false)
{
    if (points.empty() || faceConnects.empty() || faceCounts.empty() || points.size() % 3 != 0)
    {
        MGlobal::displayError("Mesh: invalid point/face data");
        return;
    }
    const size_t n = points.size() / 3;

    // Malformed tables leave the level as empty as invalid data does: later walks index the
    // points, rings and vertex-face lists with these numbers.
    bool wellFormed = vertexNeighbors.size() == n && vertexFaces.size() == n;
    for (size_t i = 0; wellFormed && i < faceConnects.size(); ++i) wellFormed = faceConnects[i] < n;
    // Polygon starts first: the polygon table is made once they are checked.
    std::vector<size_t> faceStart;
    if (wellFormed)
    {
        faceStart.resize(faceCounts.size() + 1);
        size_t offset = 0;
        for (size_t j = 0; j < faceCounts.size(); ++j)
        {
            faceStart[j] = offset;
            if (offset + faceCounts[j] > faceConnects.size())
            {
                wellFormed = false;
                break;
            }
            offset += faceCounts[j];
        }
        faceStart.back() = offset;
    }
    if (!wellFormed)
    {
        MGlobal::displayError("Mesh: malformed face data when building m_faces");
        return;
    }
    m_faces.starts().assign(faceStart.begin(), faceStart.end());
    m_faces.values().assign(faceConnects.begin(), faceConnects.begin() + static_cast<std::ptrdiff_t>(faceStart.back()));

    m_faceConnects = std::move(faceConnects);
    m_faceCounts = std::move(faceCounts);
    m_vertexNeighbors = std::move(vertexNeighbors);
    m_vertexFaces = std::move(vertexFaces);
    m_pointsA = std::move(points);

    // The springs read only the polygons and rings; they are built beside the triangulation,
    // which (with its messages) stays on the calling thread.
    tbb::task_group springs;
    springs.run([this] { buildSprings(); });
    // The per-vertex arrays are fresh memory: filled side by side, each on its own.
    tbb::parallel_invoke([&] { m_vertexColors.assign(4 * n, 0.0f); },
                         [&] {
                             m_freezeWeights.assign(n, 1.0f);
                             indicesOnLowerLevel.assign(n, -1);
                         },
                         [&] {
                             m_subdTags.assign(n, kNone);
                             m_vertexStamps.assign(n, 0);
                         },
                         [&] { m_pointsB = m_pointsA; }, [&] { m_normals.assign(3 * n, 0.0f); });

    setVisibility(std::vector<bool>(n, true));

    m_triangleStamps.assign(m_triangles.size() / 3, 0);
    computeNormals();
    springs.wait();
}

unsigned int Mesh::setVisibility(const std::vector<bool>& visibility)
{
    const size_t n = m_pointsA.size() / 3;
    if (visibility.size() != n)
    {
        MGlobal::displayError("Mesh: visibility mask size mismatch");
        return 0;
    }
    m_visibility = visibility;

    // Per polygon its triangle count (zero when hidden), counted in blocks; the offsets and the
    // messages follow in polygon order on the calling thread, and the triangles are placed in
    // blocks at their offsets.
    const size_t numFaces = m_faces.size();
    std::vector<unsigned int> triangleStart(numFaces + 1, 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, numFaces, 16384), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t f = r.begin(); f < r.end(); ++f)
        {
            const ListTable::List face = m_faces[f];
            bool visible = true;
            for (const unsigned int v : face)
            {
                if (!m_visibility[v])
                {
                    visible = false;
                    break;
                }
            }
            // A visible polygon of fewer than 3 corners is reported below; ~0u marks it.
            triangleStart[f + 1] = !visible ? 0u : face.size() > 2 ? static_cast<unsigned int>(face.size() - 2) : ~0u;
        }
    });
    unsigned int triangulated = 0;
    for (size_t f = 0; f < numFaces; ++f)
    {
        unsigned int count = triangleStart[f + 1];
        if (count == ~0u)
        {
            MGlobal::displayError("Mesh: face with less than 3 vertices");
            count = 0;
        }
        else if (count > 0)
        {
            ++triangulated;
        }
        triangleStart[f + 1] = triangleStart[f] + count;
    }
    m_triangles.resize(3 * static_cast<size_t>(triangleStart[numFaces]));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, numFaces, 16384), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t f = r.begin(); f < r.end(); ++f)
        {
            const ListTable::List face = m_faces[f];
            unsigned int* out = m_triangles.data() + 3 * static_cast<size_t>(triangleStart[f]);
            const unsigned int count = triangleStart[f + 1] - triangleStart[f];
            for (unsigned int i = 0; i < count; ++i)
            {
                out[3 * i] = face[0];
                out[3 * i + 1] = face[i + 1];
                out[3 * i + 2] = face[i + 2];
            }
        }
    });

    // The per-vertex lists from a count per vertex, each triangle placed in triangle order; they
    // and the wireframe read the same tables and write apart.
    tbb::parallel_invoke(
        [&] {
            std::vector<unsigned int>& values = m_vertexTriangles.values();
            m_vertexTriangles.starts().resize(n + 1);
            groupByKey(
                n, m_triangles.data(), m_triangles.size(), m_vertexTriangles.starts().data(),
                [&values](size_t count) {
                    values.resize(count);
                    return values.data();
                },
                [](unsigned int corner) { return corner / 3; });
        },
        [&] { buildWireframe(m_visibility); });
    return triangulated;
}

void Mesh::buildWireframe(const std::vector<bool>& mask)
{
    m_wireframeIndices.clear();
    // Each edge is filed under its smaller end: the visible polygon sides, named by their start
    // corner, are grouped per smaller end in walk order, and the first listing of a pair within
    // its group is kept; the kept sides are listed in walk order. Nothing probes, so the cost
    // does not depend on how the vertices are numbered.
    const size_t n = mask.size();
    auto visible = [&mask](unsigned int v) { return v < mask.size() && mask[v]; };
    std::vector<unsigned int> faceStart(1, 0);
    faceStart.reserve(m_faceCounts.size() + 1);
    for (const unsigned int k : m_faceCounts)
    {
        if (faceStart.back() + static_cast<size_t>(k) > m_faceConnects.size()) break;
        faceStart.push_back(faceStart.back() + k);
    }
    const size_t numFaces = faceStart.size() - 1;
    const size_t numCorners = faceStart.back();
    // Per corner, the smaller and larger end of the side it starts (n when the side is hidden).
    const unsigned int kHidden = static_cast<unsigned int>(std::min<size_t>(n, ~0u));
    const std::unique_ptr<unsigned int[]> smaller = workArray<unsigned int>(numCorners);
    const std::unique_ptr<unsigned int[]> larger = workArray<unsigned int>(numCorners);
    const size_t kFaceBlock = 16384;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, numFaces, kFaceBlock), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t f = r.begin(); f < r.end(); ++f)
            for (unsigned int c = faceStart[f]; c < faceStart[f + 1]; ++c)
            {
                const unsigned int a = m_faceConnects[c];
                const unsigned int b = m_faceConnects[c + 1 == faceStart[f + 1] ? faceStart[f] : c + 1];
                const bool shown = visible(a) && visible(b);
                smaller[c] = shown ? std::min(a, b) : kHidden;
                larger[c] = std::max(a, b);
            }
    });
    const std::unique_ptr<unsigned int[]> start = workArray<unsigned int>(n + 1);
    std::unique_ptr<unsigned int[]> sides;
    groupByKey(
        n, smaller.get(), numCorners, start.get(),
        [&sides](size_t count) {
            sides = workArray<unsigned int>(count);
            return sides.get();
        },
        [](unsigned int corner) { return corner; });

    // A pair met again later in its group is struck; groups are short, so a group is searched
    // for an earlier listing, except a long one, which is sorted.
    const std::unique_ptr<char[]> kept = workArray<char>(numCorners);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, numCorners, 1 << 16), [&](const tbb::blocked_range<size_t>& r) {
        std::fill(kept.get() + r.begin(), kept.get() + r.end(), char(0));
    });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 16384), [&](const tbb::blocked_range<size_t>& r) {
        std::vector<std::pair<unsigned int, unsigned int>> longGroup;
        for (size_t a = r.begin(); a < r.end(); ++a)
        {
            const unsigned int* g = sides.get() + start[a];
            const size_t size = start[a + 1] - start[a];
            if (size <= 32)
            {
                for (size_t i = 0; i < size; ++i)
                {
                    bool again = false;
                    for (size_t j = 0; j < i && !again; ++j) again = larger[g[j]] == larger[g[i]];
                    if (!again) kept[g[i]] = 1;
                }
                continue;
            }
            longGroup.clear();
            for (size_t i = 0; i < size; ++i) longGroup.emplace_back(larger[g[i]], g[i]);
            std::sort(longGroup.begin(), longGroup.end());
            for (size_t i = 0; i < size; ++i)
                if (i == 0 || longGroup[i].first != longGroup[i - 1].first) kept[longGroup[i].second] = 1;
        }
    });

    // The kept sides per block of polygons, then listed at each block's offset.
    const size_t blocks = (numFaces + kFaceBlock - 1) / kFaceBlock;
    std::vector<size_t> blockStart(blocks + 1, 0);
    tbb::parallel_for(size_t(0), blocks, [&](size_t k) {
        const size_t from = faceStart[k * kFaceBlock], to = faceStart[std::min(numFaces, (k + 1) * kFaceBlock)];
        size_t count = 0;
        for (size_t c = from; c < to; ++c) count += static_cast<size_t>(kept[c]);
        blockStart[k + 1] = count;
    });
    for (size_t k = 0; k < blocks; ++k) blockStart[k + 1] += blockStart[k];
    m_wireframeIndices.resize(2 * blockStart[blocks]);
    tbb::parallel_for(size_t(0), blocks, [&](size_t k) {
        const size_t from = faceStart[k * kFaceBlock], to = faceStart[std::min(numFaces, (k + 1) * kFaceBlock)];
        unsigned int* out = m_wireframeIndices.data() + 2 * blockStart[k];
        for (size_t c = from; c < to; ++c)
        {
            if (!kept[c]) continue;
            *out++ = smaller[c];
            *out++ = larger[c];
        }
    });
}

MStatus Mesh::computeNormals()
{
    if (m_triangles.empty()) return MS::kSuccess;
    if (m_pointsA.size() < 3) return MS::kFailure;

    const std::vector<float>& p = activePoints();
    const size_t n = m_pointsA.size() / 3;
    const size_t numTriangles = m_triangles.size() / 3;

    // With the per-vertex triangle lists in step with the triangles, every vertex sums its own
    // triangles' cross products in triangle order (the order a walk over the triangles adds
    // them), so vertices go in parallel with the same sums.
    const bool inStep = m_vertexTriangles.size() == n && m_vertexTriangles.totalSize() == 3 * numTriangles;
    if (!inStep)
    {
        m_normals.assign(3 * n, 0.0f);
        for (size_t t = 0; t < numTriangles; ++t)
        {
            const unsigned int a = m_triangles[3 * t];
            const unsigned int b = m_triangles[3 * t + 1];
            const unsigned int c = m_triangles[3 * t + 2];
            const Eigen::Vector3f cr = triangleCross(p, a, b, c);
            for (const unsigned int v : {a, b, c})
            {
                m_normals[3 * v] += cr.x();
                m_normals[3 * v + 1] += cr.y();
                m_normals[3 * v + 2] += cr.z();
            }
        }
        for (size_t v = 0; v < n; ++v)
        {
            const Eigen::Vector3f nv = normalised(pointAt(m_normals, static_cast<unsigned int>(v)));
            m_normals[3 * v] = nv.x();
            m_normals[3 * v + 1] = nv.y();
            m_normals[3 * v + 2] = nv.z();
        }
        return MS::kSuccess;
    }

    m_triangleCross.resize(numTriangles);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, numTriangles, 8192), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t t = r.begin(); t < r.end(); ++t)
            m_triangleCross[t] = triangleCross(p, m_triangles[3 * t], m_triangles[3 * t + 1], m_triangles[3 * t + 2]);
    });
    m_normals.resize(3 * n);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 8192), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t v = r.begin(); v < r.end(); ++v)
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            for (const unsigned int t : m_vertexTriangles[v])
            {
                x += m_triangleCross[t].x();
                y += m_triangleCross[t].y();
                z += m_triangleCross[t].z();
            }
            const Eigen::Vector3f nv = normalised(Eigen::Vector3f(x, y, z));
            m_normals[3 * v] = nv.x();
            m_normals[3 * v + 1] = nv.y();
            m_normals[3 * v + 2] = nv.z();
        }
    });
    return MS::kSuccess;
}

// Updates the normals of the given vertices alone, using the triangles around them. Moving a
// vertex also tilts the normals of its neighbours, so the caller has to include those in the set
// if they are to follow.
MStatus Mesh::computeNormals(const std::unordered_set<unsigned int>& vertices)
{
    if (m_triangles.empty() || vertices.empty()) return MS::kSuccess;
    if (m_pointsA.size() < 3) return MS::kFailure;

    const std::int32_t mark = ++selTag;
    const std::vector<float>& p = activePoints();
    const size_t n = m_pointsA.size() / 3;

    // Members numbered in the set's order, looked up through an open-addressing index.
    std::vector<unsigned int> order(vertices.begin(), vertices.end());
    const MemberIndex member(order);
    std::vector<Eigen::Vector3f> acc(order.size(), Eigen::Vector3f::Zero());

    for (const unsigned int v : order)
    {
        if (v >= m_vertexTriangles.size()) continue;
        for (const unsigned int t : m_vertexTriangles[v])
        {
            // A triangle with several members in the set is reached from each of them but must be
            // added once, because the corner loop already serves them all. If 4 and 6 are members,
            // triangle 4, 5, 6 is handled from one of them and skipped from the other.
            if (t >= m_triangleStamps.size() || m_triangleStamps[t] == mark) continue;
            if (3 * static_cast<size_t>(t) + 2 >= m_triangles.size()) continue;
            m_triangleStamps[t] = mark;
            const unsigned int a = m_triangles[3 * t];
            const unsigned int b = m_triangles[3 * t + 1];
            const unsigned int c = m_triangles[3 * t + 2];
            const Eigen::Vector3f cr = triangleCross(p, a, b, c);
            for (const unsigned int corner : {a, b, c})
            {
                const size_t i = member.find(corner);
                // Corners outside the set are dropped: their sums would lack the triangles that
                // touch no member.
                if (i != MemberIndex::kAbsent) acc[i] += cr;
            }
        }
    }
    // A member that touches no visible triangle has a zero sum and ends up with a zero normal.
    for (size_t i = 0; i < order.size(); ++i)
    {
        const unsigned int v = order[i];
        if (v >= n) continue;
        const Eigen::Vector3f nv = normalised(acc[i]);
        m_normals[3 * v] = nv.x();
        m_normals[3 * v + 1] = nv.y();
        m_normals[3 * v + 2] = nv.z();
    }
    return MS::kSuccess;
}

bool Mesh::buildSprings()
{
    if (m_pointsA.size() < 3 || m_faces.empty()) return false;
    const size_t n = m_pointsA.size() / 3;
    const size_t numFaces = m_faces.size();
    const size_t numRings = std::min(n, m_vertexNeighbors.size());
    const unsigned int kNone = static_cast<unsigned int>(std::min<size_t>(n, ~0u));

    // A vertex's partners in list order: its quad diagonals in polygon order, its edge
    // neighbours, then the bend partners filed under it in vertex order. The diagonals and bend
    // partners are up to four (vertex, partner) pairs per polygon and per vertex, grouped by
    // vertex; the three parts are then joined per vertex.
    auto boundaryLike = [this](unsigned int v) {
        return m_vertexNeighbors[v].size() != m_vertexFaces[v].size();
    };
    // Only the keys are kept: a partner is read again from its polygon or ring when it is placed,
    // which saves the fresh memory of a second table.
    const std::unique_ptr<unsigned int[]> diagKeys = workArray<unsigned int>(4 * numFaces);
    const std::unique_ptr<unsigned int[]> bendKeys = workArray<unsigned int>(4 * numRings);
    auto diagPartner = [this](unsigned int i) {
        static constexpr unsigned char kOpposite[4] = {2, 0, 3, 1};
        return m_faces[i / 4][kOpposite[i % 4]];
    };
    // Bend pairs of a ring of four are its opposite neighbours; of a ring of three, the two
    // boundary-like neighbours (x, y), listed x then y.
    auto bendPair = [&boundaryLike](const ListTable::List ring, unsigned int& x, unsigned int& y) {
        const bool ba = boundaryLike(ring[0]);
        const bool bb = boundaryLike(ring[1]);
        const bool bc = boundaryLike(ring[2]);
        if (int(ba) + int(bb) + int(bc) != 2) return false;
        x = ring[0], y = ring[1];
        if (!ba) x = ring[2];
        else if (!bb) y = ring[2];
        return true;
    };
    auto bendPartner = [&](unsigned int i) {
        const ListTable::List ring = m_vertexNeighbors[i / 4];
        if (ring.size() == 4)
        {
            static constexpr unsigned char kOpposite[4] = {2, 0, 3, 1};
            return ring[kOpposite[i % 4]];
        }
        unsigned int x = 0, y = 0;
        bendPair(ring, x, y);
        return i % 4 == 0 ? y : x;
    };
    tbb::parallel_invoke(
        [&] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, numFaces, 16384), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t f = r.begin(); f < r.end(); ++f)
                {
                    unsigned int* key = diagKeys.get() + 4 * f;
                    const ListTable::List q = m_faces[f];
                    if (q.size() != 4)
                    {
                        std::fill(key, key + 4, kNone);
                        continue;
                    }
                    key[0] = q[0];
                    key[1] = q[2];
                    key[2] = q[1];
                    key[3] = q[3];
                }
            });
        },
        [&] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, numRings, 16384), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t j = r.begin(); j < r.end(); ++j)
                {
                    unsigned int* key = bendKeys.get() + 4 * j;
                    std::fill(key, key + 4, kNone);
                    const ListTable::List ring = m_vertexNeighbors[j];
                    unsigned int x = 0, y = 0;
                    if (ring.size() == 4)
                    {
                        key[0] = ring[0];
                        key[1] = ring[2];
                        key[2] = ring[1];
                        key[3] = ring[3];
                    }
                    else if (ring.size() == 3 && bendPair(ring, x, y))
                    {
                        key[0] = x;
                        key[1] = y;
                    }
                }
            });
        });

    const std::unique_ptr<unsigned int[]> diagStart = workArray<unsigned int>(n + 1);
    const std::unique_ptr<unsigned int[]> bendStart = workArray<unsigned int>(n + 1);
    std::unique_ptr<unsigned int[]> diag, bend;
    auto group = [n](const unsigned int* keys, size_t numItems, unsigned int* start,
                     std::unique_ptr<unsigned int[]>& items, const auto& partner) {
        groupByKey(
            n, keys, numItems, start,
            [&items](size_t count) {
                items = workArray<unsigned int>(count);
                return items.get();
            },
            partner);
    };
    tbb::parallel_invoke([&] { group(diagKeys.get(), 4 * numFaces, diagStart.get(), diag, diagPartner); },
                         [&] { group(bendKeys.get(), 4 * numRings, bendStart.get(), bend, bendPartner); });

    std::vector<unsigned int>& start = m_springs.starts();
    std::vector<unsigned int>& values = m_springs.values();
    start.resize(n + 1);
    start[0] = 0;
    for (size_t v = 0; v < n; ++v)
    {
        const size_t ring = v < numRings ? m_vertexNeighbors[v].size() : 0;
        start[v + 1] = start[v] + (diagStart[v + 1] - diagStart[v]) + static_cast<unsigned int>(ring) +
                       (bendStart[v + 1] - bendStart[v]);
    }
    values.resize(start[n]);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 16384), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t v = r.begin(); v < r.end(); ++v)
        {
            unsigned int* out = values.data() + start[v];
            out = std::copy(diag.get() + diagStart[v], diag.get() + diagStart[v + 1], out);
            if (v < numRings)
            {
                const ListTable::List ring = m_vertexNeighbors[v];
                out = std::copy(ring.begin(), ring.end(), out);
            }
            std::copy(bend.get() + bendStart[v], bend.get() + bendStart[v + 1], out);
        }
    });
    return true;
}

MStatus Mesh::setPoints(const std::vector<float>& points)
{
    if (points.empty())
    {
        MGlobal::displayInfo("Error: Input points vector is empty");
        return MS::kFailure;
    }
    if (m_pointsA.size() != m_pointsB.size())
    {
        MGlobal::displayInfo("Error: m_pointsA and m_pointsB must have the same size");
        return MS::kFailure;
    }
    if (m_pointsA.empty() || m_pointsB.empty())
    {
        MGlobal::displayInfo("Error: m_pointsA or m_pointsB is not initialized");
        return MS::kFailure;
    }
    if (points.size() < m_pointsA.size())
    {
        MGlobal::displayInfo("Error: Input points vector is smaller than internal vectors m_pointsA or m_pointsB");
        return MS::kFailure;
    }
    // Every input change lands here for the whole level: the copies go in blocks.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, m_pointsA.size(), 1 << 16), [&](const tbb::blocked_range<size_t>& r) {
        const auto from = points.begin() + static_cast<std::ptrdiff_t>(r.begin());
        const auto to = points.begin() + static_cast<std::ptrdiff_t>(r.end());
        std::copy(from, to, m_pointsA.begin() + static_cast<std::ptrdiff_t>(r.begin()));
        std::copy(from, to, m_pointsB.begin() + static_cast<std::ptrdiff_t>(r.begin()));
    });
    return MS::kSuccess;
}

MBoundingBox Mesh::getBoundingBox() const
{
    const auto pts = EigenUtils::asEigenConst(activePoints());
    if (pts.rows() == 0 || m_visibility.empty()) return MBoundingBox();
    const float big = std::numeric_limits<float>::max();
    Eigen::RowVector3f lo(big, big, big);
    Eigen::RowVector3f hi(-big, -big, -big);
    const Eigen::Index rows = std::min<Eigen::Index>(pts.rows(), static_cast<Eigen::Index>(m_visibility.size()));
    // Every frame asks for the box. Minimum and maximum are exact in any order, so blocks of
    // vertices go in parallel with the same result.
    using Box = std::pair<Eigen::RowVector3f, Eigen::RowVector3f>;
    const Box box = tbb::parallel_deterministic_reduce(
        tbb::blocked_range<Eigen::Index>(0, rows, 16384), Box(lo, hi),
        [&](const tbb::blocked_range<Eigen::Index>& r, Box b) {
            for (Eigen::Index i = r.begin(); i < r.end(); ++i)
            {
                if (!m_visibility[static_cast<size_t>(i)]) continue;
                b.first = b.first.cwiseMin(pts.row(i));
                b.second = b.second.cwiseMax(pts.row(i));
            }
            return b;
        },
        [](const Box& a, const Box& b) { return Box(a.first.cwiseMin(b.first), a.second.cwiseMax(b.second)); });
    lo = box.first;
    hi = box.second;
    if (lo.x() == big) return MBoundingBox();
    return MBoundingBox(MPoint(lo.x(), lo.y(), lo.z()), MPoint(hi.x(), hi.y(), hi.z()));
}

// The size must match exactly, otherwise the present normals are kept.
MStatus Mesh::setNormals(const std::vector<float>& normals)
{
    if (normals.size() != m_normals.size()) return MS::kFailure;
    m_normals = normals;
    return MS::kSuccess;
}

MPoint Mesh::getVertexPosition(unsigned int index) const
{
    const std::vector<float>& p = activePoints();
    if (index >= p.size() / 3)
    {
        MGlobal::displayError("Mesh: getVertexPosition index out of bounds");
        return MPoint();
    }
    return MPoint(p[3 * index], p[3 * index + 1], p[3 * index + 2], 1.0);
}

void Mesh::buildAccel()
{
    if (!m_accel) m_accel.reset(new EmbreeAccel());
    // Read in place: a press rebuilds the index of a whole level.
    m_accel->build(EigenUtils::asEigenConst(activePoints()), m_triangles);
}

void Mesh::rebuildAccel() { buildAccel(); }

// Tests only that an index exists, not that it is current. After points move or faces are hidden,
// rebuildAccel is the call that refreshes it.
void Mesh::ensureAccelBuilt()
{
    if (!m_accel) buildAccel();
}

// Finds the closest hit of a ray given in the level's own space and returns the point and a unit
// normal turned towards the ray's origin.
bool Mesh::intersectRayLocal(const Ray& ray, Eigen::Vector3f& hitPoint, Eigen::Vector3f& hitNormal)
{
    ensureAccelBuilt();
    if (!m_accel) return false;

    HitOut hit;
    hit.hit = false;
    hit.t = std::numeric_limits<float>::infinity();
    hit.primID = 0xFFFFFFFFu;
    hit.u = hit.v = 0.0f;
    if (!m_accel->intersect(ray.origin, ray.direction, hit)) return false;

    // A triangle id beyond the current triangulation (an index older than a visibility
    // change) is a miss; the caller's outputs stay as they were.
    if (3 * static_cast<size_t>(hit.primID) + 2 >= m_triangles.size()) return false;
    // The distance counts in lengths of the direction, so the direction need not be normalised:
    // from z = 5 along z = -2, a value of 2 lands at z = 1.
    hitPoint = ray.origin + hit.t * ray.direction;

    const std::vector<float>& p = activePoints();
    const Eigen::Vector3f cr = triangleCross(p, m_triangles[3 * hit.primID], m_triangles[3 * hit.primID + 1],
                                             m_triangles[3 * hit.primID + 2]);
    const float len = cr.norm();
    // A triangle without area has no direction of its own; the Y axis stands in, which avoids a
    // division by zero.
    Eigen::Vector3f nrm = len > 0.0f ? Eigen::Vector3f(cr / len) : Eigen::Vector3f(0.0f, 1.0f, 0.0f);
    if (nrm.dot(ray.direction) > 0.0f) nrm = -nrm;
    hitNormal = nrm;
    return true;
}

// Both overloads also add what they find to m_changedVertices, so a query is not free of side
// effects.
std::vector<unsigned int> Mesh::verticesInSphereLocal(const Eigen::Vector3f& center, float radius)
{
    std::vector<unsigned int> result;
    collectVerticesInSphere(center, radius, result);
    return result;
}

void Mesh::verticesInSphereLocal(const Eigen::Vector3f& center, float radius, std::vector<std::int32_t>& out)
{
    out.clear();
    collectVerticesInSphere(center, radius, out);
}

// Gathers the distinct vertices within the radius, borders included. It does not build a missing
// index but returns nothing, so a build has to come first. Candidates come from the positions at
// build time while distances use the active points; a vertex that has moved since can be missed if
// the stored bounds of its triangles lie outside the sphere.
template <class Index>
void Mesh::collectVerticesInSphere(const Eigen::Vector3f& center, float radius, std::vector<Index>& result)
{
    if (!m_accel) return;
    // Refers to a buffer inside the index that the next query overwrites, so no other query may
    // run before the walk below is done.
    const std::vector<unsigned int>& candidates = m_accel->primsInSphere(center, radius);
    if (candidates.empty()) return;

    const std::int32_t mark = ++selTag;
    const float* points = activePoints().data();
    // A corner is tested only when it has both a point and a visit mark.
    const size_t numVertices = std::min(activePoints().size() / 3, m_vertexStamps.size());
    const size_t numTriangles = m_triangles.size() / 3;
    const unsigned int* triangles = m_triangles.data();
    std::int32_t* stamps = m_vertexStamps.data();
    // Comparing squares spares a root per vertex: a radius of 0.5 is tested as 0.25.
    const float r2 = radius * radius;
    // A closed surface has about half as many vertices as triangles.
    result.reserve(candidates.size() / 2 + 16);
    // The mark first: a vertex is a corner of about six candidates and is found at the first.
    const auto visit = [&](unsigned int v) {
        if (v >= numVertices || stamps[v] == mark) return;
        if ((Eigen::Map<const Eigen::Vector3f>(points + 3 * static_cast<size_t>(v)) - center).squaredNorm() > r2)
            return;
        stamps[v] = mark;
        result.push_back(static_cast<Index>(v));
    };
    for (const unsigned int prim : candidates)
    {
        // The index may predate a change of visibility, in which case its ids can lie beyond the
        // current triangles.
        if (prim >= numTriangles) continue;
        const unsigned int* corners = triangles + 3 * static_cast<size_t>(prim);
        visit(corners[0]);
        visit(corners[1]);
        visit(corners[2]);
    }
    // Recorded after the walk, with room made once: the set grows at most once per query. Only
    // when it must grow: a reserve below the current table would shrink it, and it is refilled
    // after every clear.
    const size_t needed = m_changedVertices.size() + result.size();
    // With a load factor of 1 and 128 buckets, 100 recorded vertices plus 30 new ones exceed the
    // table and grow it; 100 plus 20 do not. Vertices already in the set are counted again here,
    // so the estimate can only be too high.
    if (float(needed) > m_changedVertices.max_load_factor() * float(m_changedVertices.bucket_count()))
        m_changedVertices.reserve(needed);
    // The set absorbs repeats, so overlapping queries build up the union of their vertices.
    for (const Index v : result) m_changedVertices.insert(static_cast<unsigned int>(v));
}

} // namespace tovrik
