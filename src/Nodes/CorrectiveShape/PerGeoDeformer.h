#pragma once
#include <maya/MDataBlock.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>

#include <Eigen/Core>

#include <map>
#include <memory>
#include <vector>

#include "Nodes/CorrectiveShape/SubMesh.h"

namespace tovrik {

// The layer deformer's cache for one geometry index: the input mesh's topology, taken once at
// the first evaluation and shared by the regions, and one sculpt region per layer, keyed by the
// layer's logical index.
class PerGeoDeformer
{
public:
    MStatus initialize(MDataBlock& data, unsigned int geometryIndex);
    MStatus updateInternalData(MDataBlock& data, unsigned int geometryIndex);
    MStatus deform(MDataBlock& data, unsigned int geometryIndex, float envelope, Eigen::MatrixXf& points);

    // Fills m_delta from m_offset and m_base and m_changed with the vertices whose delta counts.
    void findChanges();

    int m_numVertices = 0;
    std::shared_ptr<const MeshTables> m_tables;
    std::map<unsigned int, SubMesh> m_subMeshes;

    // Scratch of the evaluations, kept with the geometry so that an animation (same layers,
    // moving input points) allocates nothing per frame: the iterator's points and their table,
    // and one layer's base, offset and delta tables with the arrays they are read through.
    MPointArray m_positions;
    Eigen::MatrixXf m_points;
    Eigen::MatrixXf m_base;
    Eigen::MatrixXf m_offset;
    Eigen::MatrixXf m_delta;
    MFloatArray m_baseValues;
    MFloatArray m_offsetValues;
    MIntArray m_changed;
    std::vector<unsigned int> m_changedCounts;
};

} // namespace tovrik
