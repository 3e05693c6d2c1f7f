#pragma once
#include <maya/MIntArray.h>
#include <maya/MStatus.h>

#include <Eigen/Core>
#include <Eigen/Sparse>

#include <memory>
#include <vector>

#include "Utils/EigenUtils.h"

namespace tovrik {

// Triangle frame at corner p0 (columns e1, nrm x e1, nrm); false for a degenerate triangle.
bool buildTangentBasis(const float p0[3], const float p1[3], const float p2[3], Eigen::Matrix3f& frame);

// What the regions of one geometry read of its topology, taken once: each vertex's ring, the
// triangles, and each vertex's corners (3 t + c, by ascending triangle t; c is the corner of t
// that holds the vertex, the last one when t names it twice).
struct MeshTables
{
    static std::shared_ptr<const MeshTables> build(const std::vector<MIntArray>& rings, const MIntArray& triangles,
                                                   int vertexCount);

    int vertexCount = 0;
    std::vector<int> ringStart;
    std::vector<int> ringVertices;
    std::vector<int> triangles;
    std::vector<int> cornerStart;
    std::vector<int> corners;
};

// Working state of one sculpt layer on one deformed geometry, limited to the layer's region
// (the vertices whose delta is not zero). Tables hold one row per region vertex, in region order,
// except the two global copies, which hold the whole geometry (and are kept for tangent space).
// What an evaluation derives from the region, base points, offsets or deltas alone is kept until
// one of them changes.
class SubMesh
{
public:
    enum PointType
    {
        kBase = 0,
        kOffset = 1,
        kCurrent = 2,
        kDelta = 3
    };

    using RelaxMatrix = Eigen::SparseMatrix<float, Eigen::RowMajor, int>;

    MStatus rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset, const std::vector<MIntArray>& rings,
                    const MIntArray& changed, const MIntArray& triangles, const Eigen::MatrixXf& delta);
    // The same over tables the geometry keeps for all its regions.
    MStatus rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset,
                    const std::shared_ptr<const MeshTables>& tables, const MIntArray& changed,
                    const Eigen::MatrixXf& delta);
    bool shouldRebuild(const MIntArray& changed) const;
    // Only tangent space reads base and incoming points outside the region: a layer evaluated
    // without it keeps no copy of them (they are kept by default).
    void keepGlobalPoints(bool keep) { m_keepGlobalPoints = keep; }
    void clear();
    // No region vertex: a new or unsculpted layer, or a refresh that found no region.
    bool isEmpty() const { return m_localToGlobal.length() == 0; }

    void setPointsFromGlobal(PointType type, const Eigen::MatrixXf& global);
    Eigen::MatrixXf& getPoints(PointType type);

    // The region rows of the incoming points, for an evaluation that hands the same table to
    // transferSculptDeltas: no copy of the whole table is kept.
    void setCurrentPoints(const Eigen::MatrixXf& incoming);
    void transferSculptDeltas(bool tangentSpace, float intensity);
    // The same with the incoming points the tangent frames are taken on.
    void transferSculptDeltas(bool tangentSpace, float intensity, const Eigen::MatrixXf& incoming);
    Eigen::MatrixXf rotateSculptDeltas();
    void deltaMush(int iterations);
    Eigen::MatrixXf smoothPoints(const Eigen::MatrixXf& points, int iterations);
    Eigen::MatrixXf rotateVectors(const Eigen::MatrixXf& from, const Eigen::MatrixXf& to,
                                  const Eigen::MatrixXf& vectors);
    void applyToGlobal(Eigen::MatrixXf& global, float envelope) const;

    Eigen::MatrixXf m_base;
    Eigen::MatrixXf m_offset;
    Eigen::MatrixXf m_current;
    Eigen::MatrixXf m_delta;
    Eigen::MatrixXf m_globalBase;
    Eigen::MatrixXf m_globalCurrent;
    // What smoothing works on, built by the first smoothing evaluation after a rebuild: the
    // triangles wholly inside the region (local numbers, in mesh order), the relax matrix and
    // the region vertices with a ring neighbour outside the region.
    void buildSmoothingTables();
    MIntArray m_localTriangles;
    std::shared_ptr<const MeshTables> m_tables;
    MIntArray m_localToGlobal;
    MIntArray m_globalToLocal;
    // By rows: a row sums its columns in ascending order.
    RelaxMatrix m_relax;
    std::vector<char> m_boundary;
    MIntArray m_regionVertices;

private:
    // Each sculpted vertex's delta in the frames of its triangles on the base surface: what
    // tangent space carries to the incoming surface. Kept until the region, the base points or
    // the deltas change.
    struct BaseCorner
    {
        int a, b;
        float local[3];
    };

    // Each region vertex's incidences in m_localTriangles (triangle numbers, ascending), from
    // that list alone: for rotateVectors on a table whose rows the smoothing tables do not fit.
    void buildLocalCorners();
    void buildBaseCorners();
    void buildRest(int iterations);
    const std::vector<int>& rowMap() const;
    void rotateSculptDeltasInto(Eigen::MatrixXf& rotated, const Eigen::MatrixXf& incoming);
    // The region rows of a global table into the region table of that type; a change of the
    // deltas or offsets drops what was derived from them.
    void gatherRows(PointType type, const Eigen::MatrixXf& global);
    void smoothInto(const Eigen::MatrixXf& points, int iterations, Eigen::MatrixXf& result,
                    Eigen::MatrixXf& scratch) const;
    void rotateVectorsInto(const Eigen::MatrixXf& from, const Eigen::MatrixXf& to, const Eigen::MatrixXf& vectors,
                           Eigen::MatrixXf& result);

    mutable std::vector<int> m_rowMap;
    std::vector<int> m_localCornerStart;
    std::vector<int> m_localCornerTriangles;
    std::vector<int> m_triangleLocal;   // per global triangle, its number in m_localTriangles or -1
    std::vector<int> m_blockCounts;
    std::vector<int> m_baseCornerStart;  // per region vertex, into m_baseCorners
    std::vector<int> m_baseCornerCount;  // -1: the delta is too short to carry
    std::vector<BaseCorner> m_baseCorners;
    bool m_baseCornersValid = false;
    bool m_smoothingTablesValid = false;
    bool m_keepGlobalPoints = true;
    // The smoothing's rest (smoothed offsets, detail, triangle frames), for this many iterations.
    bool m_restValid = false;
    int m_restIterations = 0;
    std::vector<Eigen::Matrix3f> m_restFrames;

    // Scratch tables of one evaluation, kept so that an animation allocates nothing per frame.
    Eigen::MatrixXf m_rotated;
    Eigen::MatrixXf m_smoothedOffset;
    Eigen::MatrixXf m_smoothedCurrent;
    Eigen::MatrixXf m_smoothScratch;
    Eigen::MatrixXf m_detail;
    std::vector<Eigen::Matrix3f> m_triangleRotations;
};

} // namespace tovrik
