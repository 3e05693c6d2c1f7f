#pragma once
#include <maya/MDataBlock.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>

#include <Eigen/Core>

#include <map>
#include <vector>

#include "Nodes/CorrectiveShape/SubMesh.h"

namespace tovrik {

// The layer deformer's cache for one geometry index: the input mesh's topology, taken once at
// the first evaluation, and one sculpt region per layer, keyed by the layer's logical index.
class PerGeoDeformer
{
public:
    MStatus initialize(MDataBlock& data, unsigned int geometryIndex);
    MStatus updateInternalData(MDataBlock& data, unsigned int geometryIndex);
    MStatus deform(MDataBlock& data, unsigned int geometryIndex, float envelope, Eigen::MatrixXf& points);

    int m_numVertices = 0;
    std::vector<MIntArray> m_rings;
    MIntArray m_triangleVertices;
    std::map<unsigned int, SubMesh> m_subMeshes;
};

} // namespace tovrik
