#pragma once
#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <Eigen/Core>
#include <Eigen/Sparse>

#include <array>
#include <cstdint>
#include <vector>

#include "EmbreeAccel/EmbreeShim.h"

namespace tovrik {

// One target vertex matched to a point of the bind mesh: a triangle of its UV layout and
// barycentric weights in it. Indices of -1 mean no match.
struct PointOnMesh
{
    std::array<int32_t, 3> cornerVertices{{-1, -1, -1}};
    std::array<float, 3> cornerWeights{{0.0f, 0.0f, 0.0f}};
};

// Carries the displacement of a source mesh against its bind copy onto the deformed mesh,
// matching the two through their UV layouts.
class uvDeltaTransfer : public MPxDeformerNode
{
public:
    uvDeltaTransfer();
    ~uvDeltaTransfer() override;

    MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex) override;

    static void* creator();
    static MStatus initialize();

    MStatus buildCache(MDataBlock& block, MObject& inputMesh);
    MStatus buildEmbreeAccelerator(const std::vector<int>& triangleCorners,
                                   const std::vector<Eigen::Vector2f>& cornerUVs);
    void releaseEmbreeResources();

    static void ensureDevice();
    static RTCDevice device();

    static MString name;
    static MTypeId id;

    static MObject aSourceMesh;
    static MObject aSourceMeshBind;
    static MObject aAverageIterations;
    static MObject aUvSet;
    static MObject aErrorThreshold;

    static RTCDevice s_device_;

private:
    std::vector<PointOnMesh> m_pomCache;
    Eigen::MatrixXf m_bindPoints;
    MObject m_cachedBindMesh;
    MObject m_cachedInputMesh;
    bool m_cacheValid = false;
    Eigen::SparseMatrix<float, Eigen::ColMajor, int> m_relaxMatrix;
    int32_t m_relaxVertexCount = 0;
    int32_t m_unmatchedCount = 0;
    RTCScene m_scene = nullptr;
    unsigned int m_geomId = RTC_INVALID_GEOMETRY_ID;
    std::vector<float> m_uvVertices;
    std::vector<unsigned int> m_uvIndices;
    bool m_embreeReady = false;
};

} // namespace tovrik
