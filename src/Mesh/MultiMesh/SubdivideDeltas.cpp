#include "Mesh/MultiMesh/SubdivideDeltas.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <atomic>

namespace tovrik {

namespace {
// Each rule writes only the rows of its own kind of vertex and reads rows written by the rules
// before it, so the vertices of one rule can go in parallel. A vertex point next to another
// vertex point (no proper subdivision) reads a row of its own rule: those meshes keep the
// vertex order.
template <class Body>
void eachVertex(size_t n, bool parallel, Body body)
{
    if (!parallel)
    {
        for (size_t i = 0; i < n; ++i) body(i);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 4096), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) body(i);
    });
}
} // namespace

bool SubdivideDeltas::subdivideDeltas(const EigenUtils::ConstPointsView& coarseDeltas,
                                      const std::vector<VertexSubdTag>& tags,
                                      const std::vector<std::int32_t>& indicesOnLowerLevel,
                                      const ListTable& faces,
                                      const ListTable& vertexNeighbors, const ListTable& vertexFaces,
                                      EigenUtils::PointsView fineDeltas, Scratch* keptScratch)
{
    Scratch localScratch;
    Scratch& scratch = keptScratch ? *keptScratch : localScratch;
    const size_t n = tags.size();
    if (indicesOnLowerLevel.size() != n || vertexNeighbors.size() != n || vertexFaces.size() != n ||
        static_cast<size_t>(fineDeltas.rows()) != n)
        return false;

    // Every coarse row a vertex point reads must exist; the walk below then stays in bounds.
    const std::int64_t coarseRows = coarseDeltas.rows();
    for (size_t i = 0; i < n; ++i)
    {
        if (tags[i] != kVertexPoint) continue;
        const std::int32_t k = indicesOnLowerLevel[i];
        if (k < 0 || k >= coarseRows) return false;
    }

    if (n == 0) return true;

    using Row = Eigen::RowVector3f;
    const auto isTag = [&tags, n](unsigned int v, VertexSubdTag t) { return v < n && tags[v] == t; };

    // Face points: the mean of the coarse deltas of their face's corners. Every other row starts
    // at zero here; the later rules write only their own rows.
    eachVertex(n, true, [&](size_t i) {
        if (tags[i] != kFacePoint)
        {
            fineDeltas.row(i).setZero();
            return;
        }
        Row sum = Row::Zero();
        unsigned int count = 0;
        for (const unsigned int p : vertexFaces[i])
        {
            if (p >= faces.size()) continue;
            for (const unsigned int v : faces[p])
            {
                if (!isTag(v, kVertexPoint)) continue;
                sum += coarseDeltas.row(indicesOnLowerLevel[v]);
                ++count;
            }
        }
        if (count) fineDeltas.row(i) = sum / static_cast<float>(count);
    });

    // Edge points: the mean of their end points' coarse deltas and their face points'.
    eachVertex(n, true, [&](size_t j) {
        if (tags[j] != kEdgePoint) return;
        Row sum = Row::Zero();
        unsigned int count = 0;
        for (const unsigned int d : vertexNeighbors[j])
        {
            if (isTag(d, kVertexPoint))
                sum += coarseDeltas.row(indicesOnLowerLevel[d]);
            else if (isTag(d, kFacePoint))
                sum += fineDeltas.row(d);
            else
                continue;
            ++count;
        }
        if (count) fineDeltas.row(j) = sum / static_cast<float>(count);
    });

    // Per polygon, the sum and number of its face points' deltas, in corner order: a vertex point
    // then reads one entry per polygon around it instead of walking the polygon's corners.
    const size_t numFaces = faces.size();
    scratch.polygons.resize(numFaces);
    Scratch::PolygonFacePoints* const facePoints = scratch.polygons.data();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, numFaces, 4096), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t p = r.begin(); p < r.end(); ++p)
        {
            Row sum = Row::Zero();
            unsigned int count = 0;
            for (const unsigned int v : faces[p])
            {
                if (!isTag(v, kFacePoint)) continue;
                sum += fineDeltas.row(v);
                ++count;
            }
            facePoints[p] = {{sum.x(), sum.y(), sum.z()}, count};
        }
    });

    // Vertex points. One that reads another vertex point's row (no proper subdivision) sets the
    // flag; the rule then runs again in vertex order.
    std::atomic<bool> readVertexPoint{false};
    const auto vertexPoint = [&](size_t k) {
        if (tags[k] != kVertexPoint) return;
        const size_t m = vertexFaces[k].size();
        const size_t r = vertexNeighbors[k].size();
        if (m == r)
        {
            if (m == 0) return;
            Row favg = Row::Zero();
            unsigned int faceCount = 0;
            for (const unsigned int p : vertexFaces[k])
            {
                if (p >= numFaces) continue;
                const Scratch::PolygonFacePoints& fp = facePoints[p];
                if (fp.count == 0) continue;
                favg += Row(fp.sum[0], fp.sum[1], fp.sum[2]);
                faceCount += fp.count;
            }
            if (faceCount) favg /= static_cast<float>(faceCount);
            Row eavg = Row::Zero();
            unsigned int edgeCount = 0;
            for (const unsigned int d : vertexNeighbors[k])
            {
                if (d >= n) continue;
                if (tags[d] == kVertexPoint) readVertexPoint.store(true, std::memory_order_relaxed);
                eavg += fineDeltas.row(d);
                ++edgeCount;
            }
            if (edgeCount) eavg /= static_cast<float>(edgeCount);
            const Row p = coarseDeltas.row(indicesOnLowerLevel[k]);
            const float mf = static_cast<float>(m);
            fineDeltas.row(k) = (favg + 2.0f * eavg + (mf - 3.0f) * p) / mf;
        }
        else if (r > 0)
        {
            Row sum = Row::Zero();
            unsigned int count = 0;
            for (const unsigned int d : vertexNeighbors[k])
            {
                if (d >= n || vertexFaces[d].size() == vertexNeighbors[d].size()) continue;
                if (tags[d] == kVertexPoint) readVertexPoint.store(true, std::memory_order_relaxed);
                sum += fineDeltas.row(d);
                ++count;
            }
            if (count) fineDeltas.row(k) = sum / static_cast<float>(count);
        }
    };
    eachVertex(n, true, vertexPoint);
    if (readVertexPoint.load())
    {
        eachVertex(n, true, [&](size_t k) {
            if (tags[k] == kVertexPoint) fineDeltas.row(k).setZero();
        });
        eachVertex(n, false, vertexPoint);
    }
    return true;
}

} // namespace tovrik
