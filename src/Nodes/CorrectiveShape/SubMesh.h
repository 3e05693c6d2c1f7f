#pragma once
#include <maya/MIntArray.h>
#include <maya/MStatus.h>

#include <Eigen/Core>
#include <Eigen/Sparse>

#include <vector>

#include "Utils/EigenUtils.h"

namespace tovrik {

// Triangle frame at corner p0 (columns e1, nrm x e1, nrm); false for a degenerate triangle.
bool buildTangentBasis(const float p0[3], const float p1[3], const float p2[3], Eigen::Matrix3f& frame);

// Working state of one sculpt layer on one deformed geometry, limited to the layer's region
// (the vertices whose delta is not zero). Tables hold one row per region vertex, in region order,
// except the two global copies, which hold the whole geometry.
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

    MStatus rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset, const std::vector<MIntArray>& rings,
                    const MIntArray& changed, const MIntArray& triangles, const Eigen::MatrixXf& delta);
    bool shouldRebuild(const MIntArray& changed) const;
    void clear();
    // No region vertex: a new or unsculpted layer, or a refresh that found no region.
    bool isEmpty() const { return m_localToGlobal.length() == 0; }

    void setPointsFromGlobal(PointType type, const Eigen::MatrixXf& global);
    Eigen::MatrixXf& getPoints(PointType type);

    void transferSculptDeltas(bool tangentSpace, float intensity);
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
    std::vector<MIntArray> m_localRings;
    MIntArray m_localTriangles;
    MIntArray m_globalTriangles;
    std::vector<MIntArray> m_vertexGlobalTriangles;
    MIntArray m_localToGlobal;
    MIntArray m_globalToLocal;
    EigenUtils::RelaxMatrix m_relax;
    std::vector<bool> m_boundary;
    MIntArray m_regionVertices;
};

} // namespace tovrik
