/*
 * Corrects the sculpted part of a mesh: it adds stored deltas to the deformed points, then smooths
 * the result and puts the sculpt's fine detail back on top. A rebuild sets up the region's index
 * maps, neighbours, triangles and relax matrix, and the later steps work on compact tables
 * addressed through those maps. An evaluation loads the current points, adds the deltas, smooths
 * and writes back, in that order, because these steps share one table of current points. Scratch
 * tables are kept in the object, so two threads must not evaluate the same one at once.
 */
#include "Nodes/CorrectiveShape/SubMesh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "Utils/Status.h"

namespace tovrik {

// Normalises the edge from p0 to p1, crosses it with the edge to p2 for the normal and crosses
// those two for the remaining axis, which gives a right-handed orthonormal frame. For (0,0,0),
// (2,0,0), (0,3,0) the columns are (1,0,0), (0,1,0) and (0,0,1). On false the frame is left
// unwritten, so test the result before using it.
bool buildTangentBasis(const float p0[3], const float p1[3], const float p2[3], Eigen::Matrix3f& frame)
{
    const Eigen::Vector3f a(p0[0], p0[1], p0[2]);
    const Eigen::Vector3f e = Eigen::Vector3f(p1[0], p1[1], p1[2]) - a;
    if (e.norm() < 1e-6f) return false;
    const Eigen::Vector3f f = Eigen::Vector3f(p2[0], p2[1], p2[2]) - a;
    if (f.norm() < 1e-6f) return false;
    const Eigen::Vector3f e1 = e / e.norm();
    const Eigen::Vector3f c = e1.cross(f);
    // e1 has unit length, so this norm is the distance of p2 from the line through p0 and p1;
    // below 1e-6 the corners count as collinear.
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

// Rows are handled by several threads in no fixed order, so a body may write only to data of its
// own row.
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
        dst.middleRows(r.begin(), r.size()) = src.middleRows(r.begin(), r.size());
    });
}

// The rows of a column-major table are three strided streams: loops below go column by column
// over raw storage inside each block of rows.
template <class Body>
void forRowBlocks(Eigen::Index count, Body body)
{
    tbb::parallel_for(tbb::blocked_range<Eigen::Index>(0, count, 16384),
                      [&](const tbb::blocked_range<Eigen::Index>& r) { body(r.begin(), r.end()); });
}

void sizeTable(Eigen::MatrixXf& table, Eigen::Index rows)
{
    if (table.rows() != rows || table.cols() != 3) table.resize(rows, 3);
}

Eigen::Vector3f rowOf(const Eigen::MatrixXf& table, int row)
{
    return table.row(row).transpose();
}

bool frameOfRows(const Eigen::MatrixXf& table, int v, int a, int b, Eigen::Matrix3f& frame)
{
    const Eigen::Vector3f p0 = rowOf(table, v), p1 = rowOf(table, a), p2 = rowOf(table, b);
    return buildTangentBasis(p0.data(), p1.data(), p2.data(), frame);
}
} // namespace

// Copies the changed rows into compact tables and renumbers rings and triangles to match. With
// changed = {4, 7, 9}, region row 1 is vertex 7: m_localToGlobal[1] is 7, m_globalToLocal[7] is 1
// and m_globalToLocal[5] is -1. The indices in changed must be valid rows of base, because they
// are used unchecked.
MStatus SubMesh::rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset,
                         const std::vector<MIntArray>& rings, const MIntArray& changed, const MIntArray& triangles,
                         const Eigen::MatrixXf& delta)
{
    clear();
    m_regionVertices = changed;
    m_globalBase = base;
    m_globalCurrent = base;
    m_globalTriangles = triangles;

    const int h = static_cast<int>(changed.length());
    const int n = static_cast<int>(base.rows());
    // The loops below index rings and delta by global vertex, so both need exactly one entry per
    // row of base.
    if (h == 0 || n == 0 || rings.size() != static_cast<size_t>(n) || delta.rows() != n) return MS::kFailure;

    m_base.resize(h, 3);
    m_offset.resize(h, 3);
    m_current.resize(h, 3);
    m_delta.resize(h, 3);
    m_localRings.assign(static_cast<size_t>(h), MIntArray());
    m_localToGlobal = MIntArray(static_cast<unsigned int>(h), 0);
    m_globalToLocal = MIntArray(static_cast<unsigned int>(n), -1);
    m_boundary.assign(static_cast<size_t>(h), false);

    for (int k = 0; k < h; ++k)
    {
        const int v = changed[static_cast<unsigned int>(k)];
        m_localToGlobal[static_cast<unsigned int>(k)] = v;
        m_globalToLocal[static_cast<unsigned int>(v)] = k;
        m_base.row(k) = base.row(v);
        m_offset.row(k) = offset.row(v);
        m_current.row(k) = base.row(v);
        m_delta.row(k) = delta.row(v);
    }

    // Needs the finished m_globalToLocal, since a neighbour may sit in a later row. A neighbour
    // outside the region marks the vertex as boundary and is left out of its ring: in region {4,
    // 7, 9}, vertex 7 with ring 4, 8, 9 gets the local ring 0, 2 and becomes boundary.
    for (int l = 0; l < h; ++l)
    {
        const MIntArray& ring = rings[static_cast<size_t>(m_localToGlobal[static_cast<unsigned int>(l)])];
        for (unsigned int k = 0; k < ring.length(); ++k)
        {
            const int local = m_globalToLocal[static_cast<unsigned int>(ring[k])];
            if (local < 0)
                m_boundary[static_cast<size_t>(l)] = true;
            else
                m_localRings[static_cast<size_t>(l)].append(local);
        }
    }

    const unsigned int triangleCount = triangles.length() / 3;
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        const int a = m_globalToLocal[static_cast<unsigned int>(triangles[3 * t])];
        const int b = m_globalToLocal[static_cast<unsigned int>(triangles[3 * t + 1])];
        const int c = m_globalToLocal[static_cast<unsigned int>(triangles[3 * t + 2])];
        if (a < 0 || b < 0 || c < 0) continue;
        m_localTriangles.append(a);
        m_localTriangles.append(b);
        m_localTriangles.append(c);
    }

    TV_CHECK_MSTATUS_AND_RETURN_IT(EigenUtils::relaxMatrix(m_localRings, m_boundary, m_relax));

    // These lists hold indices of mesh triangles, including ones that cross the region's edge, so
    // a boundary vertex takes its tangent frames from both sides of that edge.
    m_vertexGlobalTriangles.assign(static_cast<size_t>(h), MIntArray());
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        for (unsigned int corner = 0; corner < 3; ++corner)
        {
            const int c = m_globalTriangles[3 * t + corner];
            if (c < 0 || c >= n) continue;
            const int local = m_globalToLocal[static_cast<unsigned int>(c)];
            if (local >= 0) m_vertexGlobalTriangles[static_cast<size_t>(local)].append(static_cast<int>(t));
        }
    }
    buildEvaluationTables();
    return MS::kSuccess;
}

bool SubMesh::shouldRebuild(const MIntArray& changed) const
{
    if (changed.length() != m_regionVertices.length()) return true;
    for (unsigned int i = 0; i < changed.length(); ++i)
        if (changed[i] != m_regionVertices[i]) return true;
    return false;
}

void SubMesh::clear()
{
    m_base.resize(0, 0);
    m_offset.resize(0, 0);
    m_current.resize(0, 0);
    m_delta.resize(0, 0);
    m_globalBase.resize(0, 0);
    m_globalCurrent.resize(0, 0);
    m_localRings.clear();
    m_vertexGlobalTriangles.clear();
    m_boundary.clear();
    m_localToGlobal.clear();
    m_globalToLocal.clear();
    m_localTriangles.clear();
    m_globalTriangles.clear();
    m_regionVertices.clear();
    m_relax = EigenUtils::RelaxMatrix();
    m_relaxRows = RowRelax();
    m_localCornerStart.clear();
    m_localCornerTriangles.clear();
    m_rowMap.clear();
}

// Callers take this reference before they start tasks, because the first call after a change
// writes the copy. The test sees only a change of length, so code that alters the list at equal
// length must clear m_rowMap first, as buildEvaluationTables does.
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

// Prepares the relax matrix for reading by rows and packs the triangles at each region vertex into
// one list, where vertex i owns the entries from m_localCornerStart[i] up to, but not including,
// m_localCornerStart[i + 1]. For triangles (0,1,2) and (0,2,3) on four vertices the starts are 0,
// 2, 3, 5, 6 and the list is 0, 1, 0, 0, 1, 1.
void SubMesh::buildEvaluationTables()
{
    m_relaxRows = m_relax;
    m_rowMap.clear();
    rowMap();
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
    // fill holds the next free slot per vertex; walking the triangles upwards leaves each vertex's
    // entries sorted, which fixes the order of the float sums in rotateVectorsInto.
    std::vector<int> fill(m_localCornerStart.begin(), m_localCornerStart.end() - 1);
    for (unsigned int t = 0; t < triangleCount; ++t)
        for (unsigned int corner = 0; corner < 3; ++corner)
        {
            const int i = m_localTriangles[3 * t + corner];
            if (i >= 0 && i < h) m_localCornerTriangles[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = static_cast<int>(t);
        }
}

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

// Gathers the region's rows from a whole-mesh table: with map {4, 7, 9}, row 2 takes global row 9.
// Base and current are also kept whole, because the delta rotation needs triangle corners outside
// the region. The global table must reach the highest mapped vertex and have at least the region
// table's columns.
void SubMesh::setPointsFromGlobal(PointType type, const Eigen::MatrixXf& global)
{
    if (type == kBase) copyTable(global, m_globalBase);
    if (type == kCurrent) copyTable(global, m_globalCurrent);
    Eigen::MatrixXf& table = getPoints(type);
    const Eigen::Index h = static_cast<Eigen::Index>(m_localToGlobal.length());
    if (h == 0) return;
    const std::vector<int>& map = rowMap();
    const Eigen::Index cols = table.cols();
    forRowBlocks(h, [&](Eigen::Index first, Eigen::Index last) {
        for (Eigen::Index c = 0; c < cols; ++c)
        {
            float* out = table.col(c).data();
            const float* in = global.col(c).data();
            for (Eigen::Index i = first; i < last; ++i) out[i] = in[map[i]];
        }
    });
}

// Adds to the current points, so a second call without a new kCurrent load would apply the deltas
// twice. Without tangentSpace they are added as sculpted; with it they first turn with the
// surface.
void SubMesh::transferSculptDeltas(bool tangentSpace, float intensity)
{
    const Eigen::MatrixXf* delta = &m_delta;
    if (tangentSpace)
    {
        rotateSculptDeltasInto(m_rotated);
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
    rotateSculptDeltasInto(rotated);
    return rotated;
}

// For each triangle at a vertex, to times the transpose of from carries the delta from the
// triangle's base frame to its current frame. The results are averaged and scaled back to the
// sculpted length, because averaging shortens: (1,0,0) and (0,1,0) average to length 0.707. A
// vertex without a usable triangle keeps the unrotated delta copied at the start.
void SubMesh::rotateSculptDeltasInto(Eigen::MatrixXf& rotated) const
{
    copyTable(m_delta, rotated);
    const unsigned int h = m_localToGlobal.length();
    if (h == 0 || m_globalBase.rows() == 0 || m_globalCurrent.rows() == 0 || m_globalTriangles.length() == 0 ||
        m_vertexGlobalTriangles.size() != h)
        return;

    const int baseRows = static_cast<int>(m_globalBase.rows());
    const int currentRows = static_cast<int>(m_globalCurrent.rows());
    const unsigned int triangleLength = m_globalTriangles.length();
    forRows(static_cast<Eigen::Index>(h), [&](Eigen::Index row) {
        const unsigned int i = static_cast<unsigned int>(row);
        const int v = m_localToGlobal[i];
        if (v < 0 || v >= baseRows || v >= currentRows) return;
        const Eigen::Vector3f d = m_delta.row(row).transpose();
        const float length = d.norm();
        if (length < 1e-8f)
        {
            rotated.row(row).setZero();
            return;
        }

        Eigen::Vector3f sum = Eigen::Vector3f::Zero();
        int count = 0;
        const MIntArray& around = m_vertexGlobalTriangles[i];
        for (unsigned int k = 0; k < around.length(); ++k)
        {
            const unsigned int t = static_cast<unsigned int>(around[k]);
            if (3 * t + 2 >= triangleLength) continue;
            int corner = -1;
            for (int c = 0; c < 3; ++c)
                if (m_globalTriangles[3 * t + static_cast<unsigned int>(c)] == v) corner = c;
            if (corner < 0) continue;
            // Going on cyclically from v's own corner keeps the winding, so the normal stays on
            // the same side: for triangle (5, 8, 2) and v = 8, a is 2 and b is 5.
            const int a = m_globalTriangles[3 * t + static_cast<unsigned int>((corner + 1) % 3)];
            const int b = m_globalTriangles[3 * t + static_cast<unsigned int>((corner + 2) % 3)];
            if (a < 0 || b < 0 || a >= baseRows || b >= baseRows || std::max(a, b) >= currentRows) continue;
            Eigen::Matrix3f from, to;
            if (!frameOfRows(m_globalBase, v, a, b, from) || !frameOfRows(m_globalCurrent, v, a, b, to)) continue;
            sum += to * from.transpose() * d;
            ++count;
        }
        if (count == 0) return;
        const Eigen::Vector3f mean = sum / static_cast<float>(count);
        const float meanLength = mean.norm();
        // When the rotated deltas cancel out there is no direction to rescale, and the unrotated
        // delta stays.
        if (meanLength > 1e-8f) rotated.row(row) = (mean * length / meanLength).transpose();
    });
}

// Smooths the sculpted shape and the current points by the same number of passes, takes what the
// smoothing removed from the sculpted shape as detail, and adds that detail, turned to the current
// surface, to the smoothed current points. If both shapes are equal, nothing turns and a vertex
// with region triangles returns to its place: offset 5, smoothed 4, detail 1, result 4 + 1 = 5.
void SubMesh::deltaMush(int iterations)
{
    // Without smoothing the rest detail is zero and the corrected points stay as they are.
    if (iterations <= 0) return;
    smoothInto(m_offset, iterations, m_smoothedOffset, m_smoothScratch);
    smoothInto(m_current, iterations, m_smoothedCurrent, m_smoothScratch);
    sizeTable(m_detail, m_offset.rows());
    forRows(m_offset.rows(), [&](Eigen::Index i) { m_detail.row(i) = m_offset.row(i) - m_smoothedOffset.row(i); });
    rotateVectorsInto(m_smoothedOffset, m_smoothedCurrent, m_detail, m_carried);
    forRows(m_current.rows(), [&](Eigen::Index i) {
        m_current.row(i) = m_smoothedCurrent.row(i) + m_carried.row(i);
    });
}

Eigen::MatrixXf SubMesh::smoothPoints(const Eigen::MatrixXf& points, int iterations)
{
    Eigen::MatrixXf result, scratch;
    smoothInto(points, iterations, result, scratch);
    return result;
}

// Each pass reads result, writes scratch and swaps the two, so no row sees a neighbour's new value
// and the newest pass ends in result. The two must be different tables; zero iterations give a
// plain copy.
void SubMesh::smoothInto(const Eigen::MatrixXf& points, int iterations, Eigen::MatrixXf& result,
                         Eigen::MatrixXf& scratch) const
{
    copyTable(points, result);
    if (points.rows() == 0 || m_relax.rows() == 0 || iterations <= 0) return;
    // The relax matrix read by rows: each pass is independent per row, summed in column order
    // as the column-major product sums it.
    RowRelax fallback;
    const RowRelax* relax = &m_relaxRows;
    // A different size or entry count shows that the row copy does not belong to m_relax. Values
    // are not compared, so code that edits them must renew m_relaxRows too.
    if (m_relaxRows.rows() != m_relax.rows() || m_relaxRows.nonZeros() != m_relax.nonZeros())
    {
        fallback = m_relax;
        relax = &fallback;
    }
    const Eigen::Index rows = relax->rows();
    const Eigen::Index cols = points.cols();
    if (points.rows() != relax->cols())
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
    const int* outer = relax->outerIndexPtr();
    const int* inner = relax->innerIndexPtr();
    const float* values = relax->valuePtr();
    for (int pass = 0; pass < iterations; ++pass)
    {
        const Eigen::MatrixXf& in = result;
        forRows(rows, [&](Eigen::Index r) {
            for (Eigen::Index c = 0; c < cols; ++c)
            {
                float sum = 0.0f;
                for (int k = outer[r]; k < outer[r + 1]; ++k) sum += values[k] * in(inner[k], c);
                scratch(r, c) = sum;
            }
        });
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

// Turns each vector by the mean of its triangles' rotations. Unlike rotateSculptDeltasInto it does
// not restore the length: if two triangles send (1,0,0) to (1,0,0) and (0,1,0), the result is
// (0.5,0.5,0). A vertex in no region triangle gets zero.
void SubMesh::rotateVectorsInto(const Eigen::MatrixXf& from, const Eigen::MatrixXf& to,
                                const Eigen::MatrixXf& vectors, Eigen::MatrixXf& result)
{
    const Eigen::Index h = vectors.rows();
    const unsigned int triangleCount = m_localTriangles.length() / 3;
    if (m_localCornerStart.size() != static_cast<size_t>(h) + 1 ||
        static_cast<size_t>(m_localCornerStart.back()) != 3 * static_cast<size_t>(triangleCount))
        buildEvaluationTables();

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
                              m_triangleRotations[t] = f1 * f0.transpose();
                          }
                      });

    // Each vertex gathers its triangles' rotated vectors in triangle order, which is the order
    // in which a walk over the triangles would add them.
    sizeTable(result, h);
    forRows(h, [&](Eigen::Index i) {
        const int first = m_localCornerStart[static_cast<size_t>(i)];
        const int last = m_localCornerStart[static_cast<size_t>(i) + 1];
        Eigen::Vector3f sum = Eigen::Vector3f::Zero();
        const Eigen::Vector3f v = vectors.row(i).transpose();
        for (int k = first; k < last; ++k) sum += m_triangleRotations[static_cast<size_t>(m_localCornerTriangles[static_cast<size_t>(k)])] * v;
        if (last > first) sum /= static_cast<float>(last - first);
        result.row(i) = sum.transpose();
    });
}

// Vertices outside the region are not touched. With envelope 0.25, a corrected value of 6 over an
// incoming 2 gives 0.25 * 6 + 0.75 * 2 = 3. The tasks can write through the map in parallel only
// because a global vertex occurs once in the region.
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
            for (Eigen::Index i = first; i < last; ++i) out[map[i]] = envelope * corrected[i] + keep * out[map[i]];
        }
    });
}

} // namespace tovrik
