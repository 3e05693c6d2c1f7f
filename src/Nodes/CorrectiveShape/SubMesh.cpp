/*
 * Cuts a sculpted region out of a mesh, carries its sculpt onto moving points and blends the
 * result back into the whole mesh. MeshTables::build flattens rings and triangles into index
 * tables, and rebuild copies the region's rows into small local tables that m_localToGlobal and
 * m_globalToLocal tie to the mesh. The correction works in place on m_current:
 * transferSculptDeltas adds the deltas, deltaMush smooths and restores detail, applyToGlobal reads
 * the result, so m_current has to be refilled before the deltas are added again. Costly derived
 * tables are built on first use and guarded by m_smoothingTablesValid, m_restValid and
 * m_baseCornersValid; code that alters their inputs must drop the matching flag.
 */
#include "Nodes/CorrectiveShape/SubMesh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Utils/Status.h"

namespace tovrik {

// The columns are the direction from p0 to p1, the in-plane direction at right angles to it, and
// the normal. For p0 (0,0,0), p1 (2,0,0), p2 (0,3,0) the cross product is (0,0,3) and the frame is
// the identity. A false return leaves frame unwritten, so the caller must not read it.
bool buildTangentBasis(const float p0[3], const float p1[3], const float p2[3], Eigen::Matrix3f& frame)
{
    const Eigen::Vector3f a(p0[0], p0[1], p0[2]);
    const Eigen::Vector3f e = Eigen::Vector3f(p1[0], p1[1], p1[2]) - a;
    if (e.norm() < 1e-6f) return false;
    const Eigen::Vector3f f = Eigen::Vector3f(p2[0], p2[1], p2[2]) - a;
    if (f.norm() < 1e-6f) return false;
    const Eigen::Vector3f e1 = e / e.norm();
    const Eigen::Vector3f c = e1.cross(f);
    // As e1 has unit length, this norm is the distance of p2 from the line through p0 and p1; the
    // limit is therefore a length, like the two edge limits before it.
    if (c.norm() < 1e-6f) return false;
    const Eigen::Vector3f nrm = c / c.norm();
    frame.col(0) = e1;
    frame.col(1) = nrm.cross(e1);
    frame.col(2) = nrm;
    return true;
}

namespace {
// Rows per task of the region loops: enough work per task to hide the scheduling.
constexpr int kGrain = 2048;

// Calls body once per row from several threads in no fixed order, so a body may write only what
// belongs to its own row. The call returns after the last row is done, which lets callers read the
// results straight away.
template <class Body>
void forRows(Eigen::Index count, Body body)
{
    tbb::parallel_for(tbb::blocked_range<Eigen::Index>(0, count, kGrain),
                      [&](const tbb::blocked_range<Eigen::Index>& r) {
                          for (Eigen::Index i = r.begin(); i < r.end(); ++i) body(i);
                      });
}

// dst = src for tables of one size, row blocks in parallel; a size change reallocates once.
void copyTable(const Eigen::MatrixXf& src, Eigen::MatrixXf& dst)
{
    if (dst.rows() != src.rows() || dst.cols() != src.cols()) dst.resize(src.rows(), src.cols());
    const Eigen::Index rows = src.rows();
    tbb::parallel_for(tbb::blocked_range<Eigen::Index>(0, rows, 65536), [&](const tbb::blocked_range<Eigen::Index>& r) {
        // The blocks cover separate rows, so tasks never write the same element.
        dst.middleRows(r.begin(), r.size()) = src.middleRows(r.begin(), r.size());
    });
}

// The rows of a column-major table are three strided streams: loops below go column by column
// over raw storage inside each block of rows.
template <class Body>
void forRowBlocks(Eigen::Index count, Body body)
{
    // The body gets a half-open range of rows and runs its own inner loops. Blocks run at the same
    // time, so whatever a body writes must belong to its rows or be atomic.
    tbb::parallel_for(tbb::blocked_range<Eigen::Index>(0, count, 16384),
                      [&](const tbb::blocked_range<Eigen::Index>& r) { body(r.begin(), r.end()); });
}

// dst = src, reporting whether anything differed bit for bit (a NaN equals itself here).
bool copyTableIfChanged(const Eigen::MatrixXf& src, Eigen::MatrixXf& dst)
{
    // A different size counts as a change, and the bytes could not be compared block by block
    // anyway.
    if (dst.rows() != src.rows() || dst.cols() != src.cols())
    {
        copyTable(src, dst);
        return true;
    }
    std::atomic<bool> changed{false};
    const Eigen::Index rows = src.rows();
    tbb::parallel_for(tbb::blocked_range<Eigen::Index>(0, rows, 65536), [&](const tbb::blocked_range<Eigen::Index>& r) {
        for (Eigen::Index c = 0; c < src.cols(); ++c)
        {
            const float* in = src.col(c).data() + r.begin();
            float* out = dst.col(c).data() + r.begin();
            const size_t bytes = sizeof(float) * static_cast<size_t>(r.size());
            // The comparison errs towards reporting a change: 0.0 and -0.0 have different bits and
            // count as different, which costs a needless rebuild of derived data but never keeps a
            // stale one.
            if (std::memcmp(in, out, bytes) != 0)
            {
                std::memcpy(out, in, bytes);
                // Relaxed order is enough, as the flag guards no other data between tasks and is
                // read only after parallel_for has joined them.
                changed.store(true, std::memory_order_relaxed);
            }
        }
    });
    return changed.load();
}

// A plain float comparison would call a NaN different from itself and so report a change on every
// evaluation. Here equal bits are equal values, while 0.0 and -0.0 differ.
bool sameBits(float a, float b)
{
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// EigenUtils::buildMatrixFromVertices with one square root and one division per unit vector:
// e1 = e / |e|, nrm = (e x f) / |e x f|, and |e1 x f| = |e x f| / |e|; the identity when
// degenerate.
inline Eigen::Matrix3f triangleFrame(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1, const Eigen::Vector3f& p2)
{
    const Eigen::Vector3f e = p1 - p0;
    const float ee = e.squaredNorm();
    const Eigen::Vector3f f = p2 - p0;
    const Eigen::Vector3f c = e.cross(f);
    const float cc = c.squaredNorm();
    // These are the limits of buildTangentBasis in squared form, so no root is taken before the
    // test. cc / ee is the squared distance of p2 from the edge line: with an edge of length 2 and
    // p2 at height 3, cc is 36, ee is 4 and the quotient 9. Multiplying by ee instead of dividing
    // keeps a zero edge harmless.
    if (ee < 1e-12f || f.squaredNorm() < 1e-12f || cc < 1e-12f * ee) return Eigen::Matrix3f::Identity();
    const Eigen::Vector3f e1 = e * (1.0f / std::sqrt(ee));
    const Eigen::Vector3f nrm = c * (1.0f / std::sqrt(cc));
    Eigen::Matrix3f frame;
    frame.col(0) = e1;
    frame.col(1) = nrm.cross(e1);
    frame.col(2) = nrm;
    return frame;
}

void sizeTable(Eigen::MatrixXf& table, Eigen::Index rows)
{
    // Resizing drops the old values, so callers write every row afterwards. With an unchanged size
    // the storage stays, and repeated evaluations allocate nothing here.
    if (table.rows() != rows || table.cols() != 3) table.resize(rows, 3);
}

// The mean of v turned by each of vertex i's triangles' rotations, added in triangle order;
// zero for a vertex of no triangle.
inline Eigen::Vector3f meanRotated(const std::vector<int>& cornerStart, const std::vector<int>& cornerTriangles,
                                   const std::vector<Eigen::Matrix3f>& rotations, Eigen::Index i,
                                   const Eigen::Vector3f& v)
{
    const int first = cornerStart[static_cast<size_t>(i)];
    const int last = cornerStart[static_cast<size_t>(i) + 1];
    Eigen::Vector3f sum = Eigen::Vector3f::Zero();
    for (int k = first; k < last; ++k) sum += rotations[static_cast<size_t>(cornerTriangles[static_cast<size_t>(k)])] * v;
    // The guard keeps a vertex without triangles at zero instead of dividing by zero.
    if (last > first) sum /= static_cast<float>(last - first);
    return sum;
}

} // namespace

// Both lists are stored as one flat array plus start offsets: the entries of vertex v lie from
// start[v] up to, but not including, start[v + 1]. Rings beyond vertexCount are ignored, vertices
// without a ring get an empty one, and a trailing incomplete triangle is dropped.
std::shared_ptr<const MeshTables> MeshTables::build(const std::vector<MIntArray>& rings, const MIntArray& triangles,
                                                     int vertexCount)
{
    auto tables = std::make_shared<MeshTables>();
    const int n = std::max(vertexCount, 0);
    tables->vertexCount = n;
    const size_t ringCount = std::min(rings.size(), static_cast<size_t>(n));
    // Lengths are first written one place to the right and then summed up. Ring lengths 2, 0 and 3
    // give 0, 2, 0, 3 and then 0, 2, 2, 5, so vertex 2 owns entries 2 to 4 and vertex 1 owns none.
    tables->ringStart.assign(static_cast<size_t>(n) + 1, 0);
    for (size_t v = 0; v < ringCount; ++v) tables->ringStart[v + 1] = static_cast<int>(rings[v].length());
    for (size_t v = 0; v < static_cast<size_t>(n); ++v) tables->ringStart[v + 1] += tables->ringStart[v];
    tables->ringVertices.resize(static_cast<size_t>(tables->ringStart.back()));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, ringCount, 16384), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t v = r.begin(); v < r.end(); ++v)
        {
            const MIntArray& ring = rings[v];
            int* out = tables->ringVertices.data() + tables->ringStart[v];
            // Neighbour numbers are copied as they come, without a range test;
            // buildSmoothingTables tests them when it reads them.
            for (unsigned int k = 0; k < ring.length(); ++k) out[k] = ring[k];
        }
    });

    const unsigned int triangleCount = triangles.length() / 3;
    tables->triangles.resize(3 * static_cast<size_t>(triangleCount));
    for (unsigned int k = 0; k < 3 * triangleCount; ++k) tables->triangles[k] = triangles[k];
    tables->cornerStart.assign(static_cast<size_t>(n) + 1, 0);
    const int* tri = tables->triangles.data();
    // The test here must stay the same as the one in the filling loop below. If one pass counted a
    // corner that the other skips, the entries would run into the next vertex's span or leave a
    // gap.
    for (size_t k = 0; k < tables->triangles.size(); ++k)
        if (tri[k] >= 0 && tri[k] < n) ++tables->cornerStart[static_cast<size_t>(tri[k]) + 1];
    for (size_t v = 0; v < static_cast<size_t>(n); ++v) tables->cornerStart[v + 1] += tables->cornerStart[v];
    tables->corners.resize(static_cast<size_t>(tables->cornerStart.back()));
    // The next free place of each vertex, starting as a copy of the offsets because cornerStart
    // itself must stay intact for the readers.
    std::vector<int> fill(tables->cornerStart.begin(), tables->cornerStart.end() - 1);
    for (unsigned int t = 0; t < triangleCount; ++t)
        for (int c = 0; c < 3; ++c)
        {
            const int v = tri[3 * t + static_cast<unsigned int>(c)];
            if (v < 0 || v >= n) continue;
            // A corner is stored as 3 * triangle + position, so 14 means position 2 of triangle 4.
            // When a triangle names a vertex more than once, each of its entries points at the
            // last such position: in triangle (5, 5, 7) both entries of vertex 5 hold position 1.
            // Walking the triangles in order leaves each vertex's corners in ascending triangle
            // order, which later sums rely on.
            int last = c;
            for (int k = c + 1; k < 3; ++k)
                if (tri[3 * t + static_cast<unsigned int>(k)] == v) last = k;
            tables->corners[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] = static_cast<int>(3 * t) + last;
        }
    return tables;
}

// Builds fresh tables on each call and hands over to the overload below. Where several regions lie
// on one mesh, that overload lets them share a single set.
MStatus SubMesh::rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset,
                         const std::vector<MIntArray>& rings, const MIntArray& changed, const MIntArray& triangles,
                         const Eigen::MatrixXf& delta)
{
    // A ring list of another length than the points is refused, as the tables would not fit.
    if (rings.size() != static_cast<size_t>(base.rows()))
    {
        // The list is copied first because clear empties m_regionVertices, to which changed may
        // refer. It is then stored again so that shouldRebuild answers false for the same refused
        // list and the failure is not repeated each time.
        const MIntArray list = changed;
        clear();
        m_regionVertices = list;
        return MS::kFailure;
    }
    return rebuild(base, offset, MeshTables::build(rings, triangles, static_cast<int>(base.rows())), changed, delta);
}

// Starts a region over from whole-mesh tables. The region list is remembered before anything is
// tested, the index maps are renewed, and the smoothing and rest data are only marked stale, so
// their cost falls on the first call that needs them. On failure the object is empty apart from
// the remembered list.
MStatus SubMesh::rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset,
                         const std::shared_ptr<const MeshTables>& tables, const MIntArray& changed,
                         const Eigen::MatrixXf& delta)
{
    m_regionVertices = changed;
    m_baseCornersValid = false;
    const int h = static_cast<int>(changed.length());
    const int n = static_cast<int>(base.rows());

    // The previous region's entries of the global-to-local map go back to -1: the map is kept
    // at the geometry's size, so a small edit costs the size of the regions, not the mesh.
    const std::vector<int>& previous = rowMap();
    // previous refers to m_rowMap, so this must run before that vector is cleared below. A map of
    // another length belongs to a mesh of another size and is replaced as a whole. Region entries
    // are distinct, so the tasks write different elements.
    if (m_globalToLocal.length() == static_cast<unsigned int>(n))
    {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, previous.size(), 16384),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t i = r.begin(); i < r.end(); ++i)
                                  if (previous[i] >= 0 && previous[i] < n)
                                      m_globalToLocal[static_cast<unsigned int>(previous[i])] = -1;
                          });
    }
    else
    {
        m_globalToLocal = MIntArray(static_cast<unsigned int>(std::max(n, 0)), -1);
    }
    // The two lists are emptied together because rowMap compares only their sizes; an old copy of
    // equal size would be taken for the new region.
    m_localToGlobal.clear();
    m_rowMap.clear();
    m_tables = tables;

    // The conditions run from left to right, so tables is tested for null before it is read. An
    // empty list is refused too, and the region is then empty.
    bool valid = h > 0 && n > 0 && tables && tables->vertexCount == n && delta.rows() == n && offset.rows() == n &&
                 base.cols() == 3 && offset.cols() == 3 && delta.cols() == 3;
    // The list must name vertices of the mesh in ascending order, as the change scan writes it.
    if (valid)
        valid = tbb::parallel_reduce(
            tbb::blocked_range<int>(0, h, 65536), true,
            [&](const tbb::blocked_range<int>& r, bool ok) {
                for (int k = r.begin(); ok && k < r.end(); ++k)
                {
                    // Each entry is compared with the one before it even when that one belongs to
                    // another task, so no pair is missed at a block border. A list 4, 9, 9 fails
                    // at the third entry. Later code needs the strict order: distinct vertices
                    // mean that parallel writes through the map never meet.
                    const int v = changed[static_cast<unsigned int>(k)];
                    ok = v >= 0 && v < n && (k == 0 || v > changed[static_cast<unsigned int>(k - 1)]);
                }
                return ok;
            },
            [](bool a, bool b) { return a && b; });
    if (!valid)
    {
        const MIntArray list = changed;
        clear();
        m_regionVertices = list;
        return MS::kFailure;
    }

    // From here the two maps are inverses on the region. For the list 3, 7, 9 the local number of
    // vertex 7 is 1 and m_globalToLocal holds -1 for every vertex that is not listed.
    m_localToGlobal = changed;
    m_rowMap.resize(static_cast<size_t>(h));
    const std::vector<int>& map = m_rowMap;
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index k = first; k < last; ++k)
        {
            const int v = changed[static_cast<unsigned int>(k)];
            m_rowMap[static_cast<size_t>(k)] = v;
            m_globalToLocal[static_cast<unsigned int>(v)] = static_cast<int>(k);
        }
    });

    // Tangent frames need the positions of triangle corners that may lie outside the region, so
    // the base points of the whole mesh are kept as well.
    if (m_keepGlobalPoints) copyTable(base, m_globalBase);
    sizeTable(m_base, h);
    sizeTable(m_offset, h);
    sizeTable(m_current, h);
    sizeTable(m_delta, h);
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index c = 0; c < 3; ++c)
        {
            const float* b = base.col(c).data();
            const float* o = offset.col(c).data();
            const float* d = delta.col(c).data();
            float* lb = m_base.col(c).data();
            float* lo = m_offset.col(c).data();
            float* lc = m_current.col(c).data();
            float* ld = m_delta.col(c).data();
            for (Eigen::Index i = first; i < last; ++i)
            {
                const int v = map[static_cast<size_t>(i)];
                lb[i] = b[v];
                lo[i] = o[v];
                // The corrected points start out as the base points, until an evaluation gathers
                // the incoming ones.
                lc[i] = b[v];
                ld[i] = d[v];
            }
        }
    });

    // Only marked as stale: a region that is never smoothed does not pay for the relax matrix and
    // the triangle lists.
    m_smoothingTablesValid = false;
    m_restValid = false;
    return MS::kSuccess;
}

// Derives from the region and the shared mesh tables what smoothing and detail transfer need: the
// relax matrix, the region's triangles in local numbers, and the triangles around each region
// vertex. Most steps run twice, once to count and once to write, so that every task knows its
// place in the output beforehand.
void SubMesh::buildSmoothingTables()
{
    // Set before the early return as well, so an empty region is not examined again on every call.
    m_smoothingTablesValid = true;
    const int h = static_cast<int>(m_localToGlobal.length());
    const int n = static_cast<int>(m_globalToLocal.length());
    if (h == 0 || !m_tables || m_tables->vertexCount != n)
    {
        m_boundary.clear();
        // An empty matrix makes smoothInto return its input as it is, and the zero offsets below
        // make meanRotated return zero, so an empty region passes through the callers without
        // special cases.
        m_relax = RelaxMatrix();
        m_localTriangles.clear();
        m_localCornerStart.assign(static_cast<size_t>(h) + 1, 0);
        m_localCornerTriangles.clear();
        return;
    }
    const MeshTables* tables = m_tables.get();
    const std::vector<int>& map = rowMap();
    // The relax matrix: a vertex with a neighbour outside the region, or none at all, keeps its
    // place; any other moves to the mean of its ring. Counted, then placed, in parallel blocks
    // of region vertices.
    const int* ringStart = tables->ringStart.data();
    const int* ringVertices = tables->ringVertices.data();
    m_boundary.resize(static_cast<size_t>(h));
    // Resizing also zeroes the outer index, which gives row 0 its start at 0; the loop below
    // writes only the places from 1 on.
    m_relax.resize(h, h);
    int* relaxOuter = m_relax.outerIndexPtr();
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index l = first; l < last; ++l)
        {
            const int v = map[static_cast<size_t>(l)];
            int inside = 0;
            bool border = false;
            for (int k = ringStart[v]; k < ringStart[v + 1]; ++k)
            {
                const int w = ringVertices[k];
                if (w >= 0 && w < n && m_globalToLocal[static_cast<unsigned int>(w)] >= 0)
                    ++inside;
                else
                    border = true;
            }
            m_boundary[static_cast<size_t>(l)] = border;
            // One entry for a vertex that stays, otherwise one per neighbour. A ring of four
            // inside vertices gets four entries of weight 0.25; if one of the four lies outside,
            // the row has a single entry of weight 1 on the vertex itself.
            relaxOuter[l + 1] = border || inside == 0 ? 1 : inside;
        }
    });
    // Turns row lengths into row starts. It runs serially because each value depends on the one
    // before, and the total is needed before the entries can be allocated.
    for (int l = 0; l < h; ++l) relaxOuter[l + 1] += relaxOuter[l];
    m_relax.resizeNonZeros(relaxOuter[h]);
    relaxOuter = m_relax.outerIndexPtr();
    int* relaxInner = m_relax.innerIndexPtr();
    float* relaxValues = m_relax.valuePtr();
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index l = first; l < last; ++l)
        {
            int* columns = relaxInner + relaxOuter[l];
            float* weights = relaxValues + relaxOuter[l];
            const int count = relaxOuter[l + 1] - relaxOuter[l];
            // A count of 1 would not be enough to recognise a vertex that stays, as a vertex with
            // a single neighbour inside the region also has one entry. The border flag and the
            // empty ring are therefore asked directly.
            if (m_boundary[static_cast<size_t>(l)] || ringStart[map[static_cast<size_t>(l)] + 1] == ringStart[map[static_cast<size_t>(l)]])
            {
                columns[0] = static_cast<int>(l);
                weights[0] = 1.0f;
                continue;
            }
            // Every neighbour is inside the region: its ring in local numbers, ascending, as the
            // rows of a matrix built from its entries hold them.
            const int v = map[static_cast<size_t>(l)];
            for (int k = 0; k < count; ++k)
                columns[k] = m_globalToLocal[static_cast<unsigned int>(ringVertices[ringStart[v] + k])];
            // Only the columns need sorting, since all weights of the row are equal. The ascending
            // order also fixes the order in which floats are summed.
            std::sort(columns, columns + count);
            const float w = 1.0f / static_cast<float>(count);
            std::fill(weights, weights + count, w);
        }
    });

    // The triangles wholly inside the region, in mesh order: counted per block of triangles,
    // then written at their block's place; each mesh triangle remembers its region number.
    const int* tri = tables->triangles.data();
    const size_t triangleCount = tables->triangles.size() / 3;
    constexpr size_t kTriangleBlock = 16384;
    // Rounded up, so the last block takes the rest: 40000 triangles give 3 blocks, the last with
    // 7232. The borders are fixed rather than left to the scheduler because the counting and the
    // writing pass must cut the list at the same places.
    const size_t blocks = (triangleCount + kTriangleBlock - 1) / kTriangleBlock;
    m_blockCounts.assign(blocks + 1, 0);
    m_triangleLocal.resize(triangleCount);
    auto localOf = [&](int v) { return v >= 0 && v < n ? m_globalToLocal[static_cast<unsigned int>(v)] : -1; };
    tbb::parallel_for(size_t(0), blocks, [&](size_t b) {
        const size_t first = b * kTriangleBlock, last = std::min(triangleCount, first + kTriangleBlock);
        int count = 0;
        // A triangle counts only when all three corners have local numbers; the writing pass below
        // applies the same rule.
        for (size_t t = first; t < last; ++t)
            count += localOf(tri[3 * t]) >= 0 && localOf(tri[3 * t + 1]) >= 0 && localOf(tri[3 * t + 2]) >= 0;
        m_blockCounts[b + 1] = count;
    });
    // After the sum, entry b is the first region number of block b. Counts 5, 0 and 2 become
    // starts 0, 5 and 5 with a total of 7.
    for (size_t b = 0; b < blocks; ++b) m_blockCounts[b + 1] += m_blockCounts[b];
    m_localTriangles.setLength(3 * static_cast<unsigned int>(m_blockCounts[blocks]));
    tbb::parallel_for(size_t(0), blocks, [&](size_t b) {
        const size_t first = b * kTriangleBlock, last = std::min(triangleCount, first + kTriangleBlock);
        int k = m_blockCounts[b];
        for (size_t t = first; t < last; ++t)
        {
            const int a = localOf(tri[3 * t]), bb = localOf(tri[3 * t + 1]), c = localOf(tri[3 * t + 2]);
            if (a < 0 || bb < 0 || c < 0)
            {
                // The -1 has to be written, as m_triangleLocal keeps its storage between builds
                // and could still hold a number of an earlier region.
                m_triangleLocal[t] = -1;
                continue;
            }
            m_localTriangles[3 * static_cast<unsigned int>(k)] = a;
            m_localTriangles[3 * static_cast<unsigned int>(k) + 1] = bb;
            m_localTriangles[3 * static_cast<unsigned int>(k) + 2] = c;
            m_triangleLocal[t] = k++;
        }
    });

    // Each region vertex's region triangles, from its corners in the mesh: ascending triangle
    // order, a triangle naming the vertex twice listed twice.
    const int* cornerStart = tables->cornerStart.data();
    const int* corners = tables->corners.data();
    // This part reads m_triangleLocal and must follow the triangle pass. Region numbers rise with
    // mesh numbers, so the ascending order of the mesh corners carries over to the local lists.
    m_localCornerStart.resize(static_cast<size_t>(h) + 1);
    m_localCornerStart[0] = 0;
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index l = first; l < last; ++l)
        {
            const int v = map[static_cast<size_t>(l)];
            int count = 0;
            for (int k = cornerStart[v]; k < cornerStart[v + 1]; ++k) count += m_triangleLocal[static_cast<size_t>(corners[k] / 3)] >= 0;
            m_localCornerStart[static_cast<size_t>(l) + 1] = count;
        }
    });
    for (int l = 0; l < h; ++l) m_localCornerStart[static_cast<size_t>(l) + 1] += m_localCornerStart[static_cast<size_t>(l)];
    m_localCornerTriangles.resize(static_cast<size_t>(m_localCornerStart.back()));
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index l = first; l < last; ++l)
        {
            const int v = map[static_cast<size_t>(l)];
            int* out = m_localCornerTriangles.data() + m_localCornerStart[static_cast<size_t>(l)];
            for (int k = cornerStart[v]; k < cornerStart[v + 1]; ++k)
            {
                const int local = m_triangleLocal[static_cast<size_t>(corners[k] / 3)];
                if (local >= 0) *out++ = local;
            }
        }
    });
    }

// Compares with the list last handed to rebuild, including one it refused. Only the region is
// looked at: changed points are taken in by setPointsFromGlobal, and a new topology with the same
// list goes unnoticed here.
bool SubMesh::shouldRebuild(const MIntArray& changed) const
{
    if (changed.length() != m_regionVertices.length()) return true;
    for (unsigned int i = 0; i < changed.length(); ++i)
        if (changed[i] != m_regionVertices[i]) return true;
    return false;
}

// Leaves an empty region with every validity flag down. m_keepGlobalPoints survives, and so does
// m_restIterations, which deltaMush reads only while m_restValid is set. Callers that still need
// the region list must copy it first.
void SubMesh::clear()
{
    m_base.resize(0, 0);
    m_offset.resize(0, 0);
    m_current.resize(0, 0);
    m_delta.resize(0, 0);
    m_globalBase.resize(0, 0);
    m_globalCurrent.resize(0, 0);
    m_smoothingTablesValid = false;
    m_boundary.clear();
    m_localToGlobal.clear();
    m_globalToLocal.clear();
    m_localTriangles.clear();
    m_tables.reset();
    m_regionVertices.clear();
    m_relax = RelaxMatrix();
    m_localCornerStart.clear();
    m_localCornerTriangles.clear();
    m_triangleLocal.clear();
    m_rowMap.clear();
    m_baseCornerStart.clear();
    m_baseCornerCount.clear();
    m_baseCorners.clear();
    m_baseCornersValid = false;
    m_restValid = false;
    m_restFrames.clear();
}

// A plain vector copy of m_localToGlobal for the inner loops. Fetch it before a parallel loop
// starts, since a refill from several tasks would be a data race, and do not hold the reference
// across rebuild or clear.
const std::vector<int>& SubMesh::rowMap() const
{
    // Only rebuild and clear write the region list; they renew this copy with it.
    const unsigned int h = m_localToGlobal.length();
    if (m_rowMap.size() != h)
    {
        m_rowMap.resize(h);
        for (unsigned int i = 0; i < h; ++i) m_rowMap[i] = m_localToGlobal[i];
    }
    return m_rowMap;
}

// Makes the corner lists from m_localTriangles alone, without the mesh tables. rotateVectorsInto
// falls back on it when the stored lists do not fit the vectors or the triangles. The order
// matches that of buildSmoothingTables: ascending triangles, with a repeated vertex listed once
// per corner.
void SubMesh::buildLocalCorners()
{
    const int h = static_cast<int>(m_localToGlobal.length());
    m_localCornerStart.assign(static_cast<size_t>(h) + 1, 0);
    const unsigned int triangleCount = m_localTriangles.length() / 3;
    for (unsigned int k = 0; k < 3 * triangleCount; ++k)
    {
        const int i = m_localTriangles[k];
        if (i >= 0 && i < h) ++m_localCornerStart[static_cast<size_t>(i) + 1];
    }
    for (int i = 0; i < h; ++i) m_localCornerStart[static_cast<size_t>(i) + 1] += m_localCornerStart[static_cast<size_t>(i)];
    m_localCornerTriangles.resize(static_cast<size_t>(m_localCornerStart.back()));
    std::vector<int> fill(m_localCornerStart.begin(), m_localCornerStart.end() - 1);
    for (unsigned int t = 0; t < triangleCount; ++t)
        for (unsigned int corner = 0; corner < 3; ++corner)
        {
            const int i = m_localTriangles[3 * t + corner];
            if (i >= 0 && i < h) m_localCornerTriangles[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = static_cast<int>(t);
        }
}

// Hands out the table itself, so writing through the reference changes the region without lowering
// any validity flag. setPointsFromGlobal is the way that keeps the cached frames and rest data in
// step.
Eigen::MatrixXf& SubMesh::getPoints(PointType type)
{
    switch (type)
    {
    case kBase: return m_base;
    case kOffset: return m_offset;
    case kCurrent: return m_current;
    case kDelta: break;
    }
    return m_delta;
}

void SubMesh::setPointsFromGlobal(PointType type, const Eigen::MatrixXf& global)
{
    // The whole mesh has to be compared, not just the region: a base point outside it can be a
    // corner of a triangle that touches the region and so turn a base frame.
    if (type == kBase && m_keepGlobalPoints)
    {
        // The base frames of tangent space are kept while the base points stay as they were.
        if (copyTableIfChanged(global, m_globalBase)) m_baseCornersValid = false;
    }
    // The whole incoming surface is kept for the overload of transferSculptDeltas that takes no
    // points.
    if (type == kCurrent && m_keepGlobalPoints) copyTable(global, m_globalCurrent);
    gatherRows(type, global);
}

// Copies the region's rows out of a whole-mesh table and notes whether a value changed. global
// must have a row for every region vertex and at least the columns of the local table; neither is
// tested here.
void SubMesh::gatherRows(PointType type, const Eigen::MatrixXf& global)
{
    Eigen::MatrixXf& table = getPoints(type);
    const Eigen::Index h = static_cast<Eigen::Index>(m_localToGlobal.length());
    if (h == 0) return;
    const std::vector<int>& map = rowMap();
    const Eigen::Index cols = table.cols();
    std::atomic<bool> changed{false};
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        bool differs = false;
        for (Eigen::Index c = 0; c < cols; ++c)
        {
            float* out = table.col(c).data();
            const float* in = global.col(c).data();
            for (Eigen::Index i = first; i < last; ++i)
            {
                const float value = in[map[i]];
                // The old value must be compared before it is overwritten. Collecting the result
                // in a local flag keeps the atomic out of the inner loop.
                differs |= !sameBits(out[i], value);
                out[i] = value;
            }
        }
        if (differs) changed.store(true, std::memory_order_relaxed);
    });
    // Base corners hold the deltas in local coordinates, so new deltas make them stale; the rest
    // shape depends on the offset points. Unchanged input leaves both caches in use, which is what
    // makes repeated evaluations of a still sculpt cheap.
    if (type == kDelta && changed.load()) m_baseCornersValid = false;
    if (type == kOffset && changed.load()) m_restValid = false;
}

// Takes only the region's rows and leaves m_globalCurrent as it was. For tangent space it
// therefore goes with the overload of transferSculptDeltas that is given the incoming points.
void SubMesh::setCurrentPoints(const Eigen::MatrixXf& incoming)
{
    gatherRows(kCurrent, incoming);
}

// Relies on the surface stored by setPointsFromGlobal while m_keepGlobalPoints is set. If nothing
// was stored, the deltas are added unrotated.
void SubMesh::transferSculptDeltas(bool tangentSpace, float intensity)
{
    transferSculptDeltas(tangentSpace, intensity, m_globalCurrent);
}

// Adds to what m_current already holds, so a second call without a refill adds the deltas twice. A
// coordinate of 1.0 with a delta of 0.4 and an intensity of 0.5 becomes 1.2. incoming is the whole
// mesh, as the frames reach past the region.
void SubMesh::transferSculptDeltas(bool tangentSpace, float intensity, const Eigen::MatrixXf& incoming)
{
    const Eigen::MatrixXf* delta = &m_delta;
    if (tangentSpace)
    {
        rotateSculptDeltasInto(m_rotated, incoming);
        delta = &m_rotated;
    }
    const Eigen::MatrixXf& d = *delta;
    forRowBlocks(m_current.rows(), [&](Eigen::Index first, Eigen::Index last) {
        m_current.middleRows(first, last - first) += intensity * d.middleRows(first, last - first);
    });
}

Eigen::MatrixXf SubMesh::rotateSculptDeltas()
{
    Eigen::MatrixXf rotated;
    rotateSculptDeltasInto(rotated, m_globalCurrent);
    return rotated;
}

// Requires m_tables and a base table with one row per mesh vertex, which rotateSculptDeltasInto
// checks before calling. The result does not depend on the incoming points, so it serves every
// frame until the region, the deltas or the base change.
void SubMesh::buildBaseCorners()
{
    // Per sculpted vertex and corner of its triangles, the delta in the corner's frame on the
    // base surface; corners whose base frame is degenerate carry nothing and are left out.
    const int h = static_cast<int>(m_localToGlobal.length());
    const MeshTables& tables = *m_tables;
    const std::vector<int>& map = rowMap();
    const int n = static_cast<int>(m_globalBase.rows());
    m_baseCornerStart.resize(static_cast<size_t>(h) + 1);
    m_baseCornerStart[0] = 0;
    // The spans are sized for all corners of a vertex. Rejected corners leave unused places at the
    // end of a span, which is why the number actually filled is kept separately in
    // m_baseCornerCount.
    for (int l = 0; l < h; ++l)
    {
        const int v = map[static_cast<size_t>(l)];
        m_baseCornerStart[static_cast<size_t>(l) + 1] =
            m_baseCornerStart[static_cast<size_t>(l)] + tables.cornerStart[static_cast<size_t>(v) + 1] -
            tables.cornerStart[static_cast<size_t>(v)];
    }
    m_baseCorners.resize(static_cast<size_t>(m_baseCornerStart.back()));
    m_baseCornerCount.resize(static_cast<size_t>(h));
    const float* bx = m_globalBase.col(0).data();
    const float* by = m_globalBase.col(1).data();
    const float* bz = m_globalBase.col(2).data();
    forRows(h, [&](Eigen::Index row) {
        const size_t l = static_cast<size_t>(row);
        const int v = map[l];
        const Eigen::Vector3f d = m_delta.row(row).transpose();
        if (d.norm() < 1e-8f)
        {
            // A count of -1 says that there is no delta to turn and the result is zero. It differs
            // from 0, which says that there is a delta but no usable corner, so the delta is kept
            // unrotated.
            m_baseCornerCount[l] = -1;
            return;
        }
        BaseCorner* out = m_baseCorners.data() + m_baseCornerStart[l];
        int count = 0;
        for (int k = tables.cornerStart[static_cast<size_t>(v)]; k < tables.cornerStart[static_cast<size_t>(v) + 1]; ++k)
        {
            const int corner = tables.corners[static_cast<size_t>(k)];
            // Splits the corner number again and takes the other two corners in winding order. For
            // 14 that is triangle 4, position 2, followed by positions 0 and 1. Keeping the order
            // on both surfaces keeps their normals on the same side.
            const int t = corner / 3, c = corner % 3;
            const int a = tables.triangles[static_cast<size_t>(3 * t + (c + 1) % 3)];
            const int b = tables.triangles[static_cast<size_t>(3 * t + (c + 2) % 3)];
            if (a < 0 || b < 0 || a >= n || b >= n) continue;
            const float p0[3] = {bx[v], by[v], bz[v]}, p1[3] = {bx[a], by[a], bz[a]}, p2[3] = {bx[b], by[b], bz[b]};
            Eigen::Matrix3f from;
            if (!buildTangentBasis(p0, p1, p2, from)) continue;
            // The frame is orthonormal, so its transpose is its inverse and the product gives the
            // delta's coordinates along the frame's axes.
            const Eigen::Vector3f local = from.transpose() * d;
            out[count++] = BaseCorner{a, b, {local[0], local[1], local[2]}};
        }
        m_baseCornerCount[l] = count;
    });
    m_baseCornersValid = true;
}

// Turns each delta with the surface around its vertex. With a base frame equal to the identity,
// the delta (0,0,1) is stored as (0,0,1); if the incoming edges are then (1,0,0) and (0,0,1), the
// normal is (0,-1,0) and the delta becomes (0,-1,0). Only the direction follows the surface;
// stretching does not change the length.
void SubMesh::rotateSculptDeltasInto(Eigen::MatrixXf& rotated, const Eigen::MatrixXf& incoming)
{
    const unsigned int h = m_localToGlobal.length();
    const Eigen::Index n = m_globalBase.rows();
    // Frames cannot be built without both whole surfaces and matching tables. The result is then
    // the object-space deltas, so callers get a table of the region's size in either case.
    if (h == 0 || n == 0 || incoming.rows() < n || !m_tables || m_tables->vertexCount != n ||
        m_globalBase.cols() != 3 || incoming.cols() != 3)
    {
        copyTable(m_delta, rotated);
        return;
    }
    if (!m_baseCornersValid) buildBaseCorners();

    // Each corner's frame on the incoming surface takes the delta back out of its local
    // coordinates; the mean over the corners is given the delta's length. A vertex without a
    // corner whose two frames are sound keeps its object-space delta.
    sizeTable(rotated, static_cast<Eigen::Index>(h));
    const std::vector<int>& map = rowMap();
    const float* cx = incoming.col(0).data();
    const float* cy = incoming.col(1).data();
    const float* cz = incoming.col(2).data();
    forRows(static_cast<Eigen::Index>(h), [&](Eigen::Index row) {
        const size_t l = static_cast<size_t>(row);
        const int count = m_baseCornerCount[l];
        if (count < 0)
        {
            rotated.row(row).setZero();
            return;
        }
        const int v = map[l];
        const Eigen::Vector3f p0(cx[v], cy[v], cz[v]);
        Eigen::Vector3f sum = Eigen::Vector3f::Zero();
        int used = 0;
        const BaseCorner* corners = m_baseCorners.data() + m_baseCornerStart[l];
        for (int k = 0; k < count; ++k)
        {
            const BaseCorner& corner = corners[k];
            // The frame of buildTangentBasis with one square root and one division per unit
            // vector: e1 = e / |e|, nrm = (e x f) / |e x f|, and |e1 x f| = |e x f| / |e|.
            const Eigen::Vector3f e = Eigen::Vector3f(cx[corner.a], cy[corner.a], cz[corner.a]) - p0;
            const float ee = e.squaredNorm();
            if (ee < 1e-12f) continue;
            const Eigen::Vector3f f = Eigen::Vector3f(cx[corner.b], cy[corner.b], cz[corner.b]) - p0;
            if (f.squaredNorm() < 1e-12f) continue;
            const float inverseE = 1.0f / std::sqrt(ee);
            const Eigen::Vector3f c = e.cross(f);
            const float cc = c.squaredNorm();
            // The same limit as in triangleFrame, with the division by the squared edge length
            // written as two factors.
            if (cc * inverseE * inverseE < 1e-12f) continue;
            const float inverseC = 1.0f / std::sqrt(cc);
            const Eigen::Vector3f e1 = e * inverseE;
            const Eigen::Vector3f nrm = c * inverseC;
            // This is the frame times the local coordinates, written out so that no matrix is
            // assembled per corner.
            sum += corner.local[0] * e1 + corner.local[1] * nrm.cross(e1) + corner.local[2] * nrm;
            ++used;
        }
        if (used == 0)
        {
            rotated.row(row) = m_delta.row(row);
            return;
        }
        const Eigen::Vector3f mean = sum / static_cast<float>(used);
        const float meanLength = mean.norm();
        // Averaging directions that disagree shortens the result: (1,0,0) and (0,1,0) have the
        // mean (0.5,0.5,0) of length 0.707, which is scaled back to the length 1. Directions that
        // cancel out leave no usable mean, and the delta is kept as it was.
        if (meanLength > 1e-8f)
            rotated.row(row) = (mean * (m_delta.row(row).norm() / meanLength)).transpose();
        else
            rotated.row(row) = m_delta.row(row);
    });
}

// Smooths the corrected points, then puts back the sculpt's fine detail, turned by how each
// triangle moved between the two smoothed shapes. If m_current equals the offset points, the
// rotations are the identity up to rounding and vertices with region triangles return to their
// place. Border vertices do not move: the relax matrix holds them, so their detail is zero.
void SubMesh::deltaMush(int iterations)
{
    // Without smoothing the rest detail is zero and the corrected points stay as they are.
    if (iterations <= 0) return;
    // The order matters: buildRest smooths with the relax matrix and walks the region triangles,
    // so the tables must stand first. A new number of iterations gives another smoothed rest shape
    // and hence new details and frames.
    if (!m_smoothingTablesValid) buildSmoothingTables();
    if (!m_restValid || m_restIterations != iterations) buildRest(iterations);
    smoothInto(m_current, iterations, m_smoothedCurrent, m_smoothScratch);
    const Eigen::Index h = m_current.rows();
    // Nothing has been written to m_current yet, so leaving here keeps the corrected points whole.
    if (m_detail.rows() != h || m_smoothedCurrent.rows() != h) return;
    const unsigned int triangleCount = m_localTriangles.length() / 3;

    // Per region triangle the rotation from its rest frame to its frame on the smoothed
    // corrected points; the frames are orthonormal (or the identity), so the inverse is the
    // transpose.
    m_triangleRotations.resize(triangleCount);
    const float* sx = m_smoothedCurrent.col(0).data();
    const float* sy = m_smoothedCurrent.col(1).data();
    const float* sz = m_smoothedCurrent.col(2).data();
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0, triangleCount, kGrain),
                      [&](const tbb::blocked_range<unsigned int>& r) {
                          for (unsigned int t = r.begin(); t < r.end(); ++t)
                          {
                              const int a = m_localTriangles[3 * t], b = m_localTriangles[3 * t + 1],
                                        c = m_localTriangles[3 * t + 2];
                              const Eigen::Matrix3f f1 = triangleFrame(Eigen::Vector3f(sx[a], sy[a], sz[a]),
                                                                       Eigen::Vector3f(sx[b], sy[b], sz[b]),
                                                                       Eigen::Vector3f(sx[c], sy[c], sz[c]));
                              m_triangleRotations[t] = f1 * m_restFrames[t].transpose();
                          }
                      });

    // Each vertex gathers its triangles' rotated details in triangle order, which is the order
    // in which a walk over the triangles would add them, and lands on its smoothed position.
    forRows(h, [&](Eigen::Index i) {
        const Eigen::Vector3f sum = meanRotated(m_localCornerStart, m_localCornerTriangles, m_triangleRotations, i,
                                                m_detail.row(i).transpose());
        // m_current can be overwritten in parallel because the loop reads only the smoothed copy,
        // the details and the rotations.
        m_current.row(i) = m_smoothedCurrent.row(i) + sum.transpose();
    });
}

void SubMesh::buildRest(int iterations)
{
    // The sculpted shape smoothed, its detail over the smoothed shape and the frames of the
    // region triangles on the smoothed shape: all fixed while the region and offsets stay.
    smoothInto(m_offset, iterations, m_smoothedOffset, m_smoothScratch);
    const Eigen::Index h = m_offset.rows();
    sizeTable(m_detail, h);
    forRows(h, [&](Eigen::Index i) { m_detail.row(i) = m_offset.row(i) - m_smoothedOffset.row(i); });
    const unsigned int triangleCount = m_localTriangles.length() / 3;
    m_restFrames.resize(triangleCount);
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0, triangleCount, kGrain),
                      [&](const tbb::blocked_range<unsigned int>& r) {
                          for (unsigned int t = r.begin(); t < r.end(); ++t)
                          {
                              const int a = m_localTriangles[3 * t], b = m_localTriangles[3 * t + 1],
                                        c = m_localTriangles[3 * t + 2];
                              m_restFrames[t] = triangleFrame(m_smoothedOffset.row(a).transpose(),
                                                              m_smoothedOffset.row(b).transpose(),
                                                              m_smoothedOffset.row(c).transpose());
                          }
                      });
    // Remembered because the rest data holds for this number of passes only; deltaMush compares it
    // before reuse.
    m_restIterations = iterations;
    m_restValid = true;
}

Eigen::MatrixXf SubMesh::smoothPoints(const Eigen::MatrixXf& points, int iterations)
{
    if (!m_smoothingTablesValid) buildSmoothingTables();
    Eigen::MatrixXf result, scratch;
    smoothInto(points, iterations, result, scratch);
    return result;
}

// Repeats the multiplication by the relax matrix. Each pass replaces a free vertex by the mean of
// its neighbours, without its own position: neighbours at 0 and 6 put it at 3 wherever it was. The
// tables must have been built, as a const method cannot do so here.
void SubMesh::smoothInto(const Eigen::MatrixXf& points, int iterations, Eigen::MatrixXf& result,
                         Eigen::MatrixXf& scratch) const
{
    // Copied first so that zero passes or an empty matrix give back the points unchanged.
    copyTable(points, result);
    if (points.rows() == 0 || m_relax.rows() == 0 || iterations <= 0) return;
    const Eigen::Index rows = m_relax.rows();
    const Eigen::Index cols = points.cols();
    if (points.rows() != m_relax.cols() || cols != 3)
    {
        // Mismatched sizes: let Eigen report them as the plain product does.
        for (int i = 0; i < iterations; ++i)
        {
            Eigen::MatrixXf next = m_relax * result;
            result.swap(next);
        }
        return;
    }
    scratch.resize(rows, cols);
    const int* outer = m_relax.outerIndexPtr();
    const int* inner = m_relax.innerIndexPtr();
    const float* values = m_relax.valuePtr();
    // Each pass is independent per row; a row sums its columns in ascending order, the three
    // coordinates side by side.
    for (int pass = 0; pass < iterations; ++pass)
    {
        // The pointers are fetched anew in each pass, because the swap below exchanges the storage
        // of the two tables.
        const float* ix = result.col(0).data();
        const float* iy = result.col(1).data();
        const float* iz = result.col(2).data();
        float* ox = scratch.col(0).data();
        float* oy = scratch.col(1).data();
        float* oz = scratch.col(2).data();
        forRowBlocks(rows, [&](Eigen::Index first, Eigen::Index last) {
            for (Eigen::Index r = first; r < last; ++r)
            {
                float x = 0.0f, y = 0.0f, z = 0.0f;
                for (int k = outer[r]; k < outer[r + 1]; ++k)
                {
                    const float w = values[k];
                    const int j = inner[k];
                    x += w * ix[j];
                    y += w * iy[j];
                    z += w * iz[j];
                }
                ox[r] = x;
                oy[r] = y;
                oz[r] = z;
            }
        });
        // A pass reads only values of the pass before it, which is what lets the rows run in
        // parallel. Swapping without copying leaves the newest values in result after an odd or an
        // even number of passes.
        result.swap(scratch);
    }
}

Eigen::MatrixXf SubMesh::rotateVectors(const Eigen::MatrixXf& from, const Eigen::MatrixXf& to,
                                       const Eigen::MatrixXf& vectors)
{
    Eigen::MatrixXf result;
    rotateVectorsInto(from, to, vectors, result);
    return result;
}

// Rows of from, to and vectors are region vertices in local numbers. Each vector becomes the mean
// of its turns by the surrounding region triangles and is not scaled back to its length, unlike in
// rotateSculptDeltasInto; a vertex without a region triangle gets zero.
void SubMesh::rotateVectorsInto(const Eigen::MatrixXf& from, const Eigen::MatrixXf& to,
                                const Eigen::MatrixXf& vectors, Eigen::MatrixXf& result)
{
    if (!m_smoothingTablesValid) buildSmoothingTables();
    const Eigen::Index h = vectors.rows();
    const unsigned int triangleCount = m_localTriangles.length() / 3;
    // Every region triangle contributes three corners, so lists that fit have one start per vertex
    // plus one and end at three times the number of triangles.
    if (m_localCornerStart.size() != static_cast<size_t>(h) + 1 ||
        static_cast<size_t>(m_localCornerStart.back()) != 3 * static_cast<size_t>(triangleCount))
        buildLocalCorners();

    // Per region triangle the rotation from its frame in one shape to its frame in the other;
    // the frames are orthonormal (or the identity), so the inverse is the transpose.
    m_triangleRotations.resize(triangleCount);
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0, triangleCount, kGrain),
                      [&](const tbb::blocked_range<unsigned int>& r) {
                          for (unsigned int t = r.begin(); t < r.end(); ++t)
                          {
                              const int a = m_localTriangles[3 * t], b = m_localTriangles[3 * t + 1],
                                        c = m_localTriangles[3 * t + 2];
                              const Eigen::Matrix3f f0 = EigenUtils::buildMatrixFromVertices(
                                  from.row(a).transpose(), from.row(b).transpose(), from.row(c).transpose());
                              const Eigen::Matrix3f f1 = EigenUtils::buildMatrixFromVertices(
                                  to.row(a).transpose(), to.row(b).transpose(), to.row(c).transpose());
                              // Transposing f0 goes from the first shape into the triangle's own
                              // axes, and f1 leads out of them in the second shape.
                              m_triangleRotations[t] = f1 * f0.transpose();
                          }
                      });

    // Each vertex gathers its triangles' rotated vectors in triangle order, which is the order
    // in which a walk over the triangles would add them.
    sizeTable(result, h);
    forRows(h, [&](Eigen::Index i) {
        result.row(i) = meanRotated(m_localCornerStart, m_localCornerTriangles, m_triangleRotations, i,
                                    vectors.row(i).transpose())
                            .transpose();
    });
}

// Blends the corrected points with those already in global, and leaves rows outside the region
// alone. With an envelope of 0.25, a corrected value of 8 over a stored 4 gives 2 + 3 = 5; at 0
// the stored points stay, at 1 the corrected ones take over.
void SubMesh::applyToGlobal(Eigen::MatrixXf& global, float envelope) const
{
    const Eigen::Index h = static_cast<Eigen::Index>(m_localToGlobal.length());
    if (h == 0) return;
    const std::vector<int>& map = rowMap();
    const Eigen::Index cols = global.cols();
    const float keep = 1.0f - envelope;
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index c = 0; c < cols; ++c)
        {
            float* out = global.col(c).data();
            const float* corrected = m_current.col(c).data();
            // The map names each vertex once, so no two tasks read and write the same row of
            // global.
            for (Eigen::Index i = first; i < last; ++i) out[map[i]] = envelope * corrected[i] + keep * out[map[i]];
        }
    });
}

} // namespace tovrik
