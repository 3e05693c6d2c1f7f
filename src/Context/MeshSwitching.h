#pragma once
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <Eigen/Core>

#include <vector>

#include "Context/TvMeshInfo.h"

namespace tovrik {

// The sculpt state of one tvCorrectiveShape deformer: each mesh the deformer drives is hidden
// and a tvMesh shape fed by it takes its place; the selected layer's point plugs are bound to
// the shapes by geometry index.
class MeshSwitching
{
public:
    MStatus initSculpt(const MString& deformerName);
    MStatus finishSculpting();
    void clear();
    MStatus updateSelectedLayerData();
    MStatus getMeshInfos(std::vector<TvMeshInfo>& meshInfos);
    MStatus applyOperation(const MString& operation);

    // Index of the shape hit closest to the world ray's origin, or -1. hitPoint and hitNormal
    // (unit length) are written for that hit only.
    static int hitMeshes(std::vector<TvMeshInfo>& meshInfos, const Eigen::Vector3f& origin,
                         const Eigen::Vector3f& direction, Eigen::Vector3f& hitPoint, Eigen::Vector3f& hitNormal);

    // The first mesh below each outputGeom element, in element order; geometryIndices, when
    // given, receives each mesh's geometry index (the element's logical index).
    static MStatus getDeformedMeshes(const MObject& deformer, MObjectArray& meshes,
                                     std::vector<unsigned int>* geometryIndices = nullptr);
    // Elements of the deformer's layer array whose selected flag is on, in stored order.
    static MStatus getSelectedLayers(const MObject& deformer, MPlugArray& layers);
    // The perGeo point plugs of one layer element, in stored order; with geometryIndices, the
    // perGeo element of each of those geometry indices instead, in that order (kFailure when
    // one is missing, after the plugs before it were appended).
    static MStatus getLayerChildPlugs(const MPlug& layer, MPlugArray& basePlugs, MPlugArray& offsetPlugs,
                                      MPlugArray& tweakPlugs,
                                      const std::vector<unsigned int>* geometryIndices = nullptr);
    static MStatus getTransform(const MObject& shape, MObject& transform);
    static MStatus copyShader(const MObject& mesh, const MObject& tvMesh);

    MObject m_deformer;
    MObjectArray m_meshes;
    MObjectArray m_tvMeshes;
    MPlugArray m_basePlugs;
    MPlugArray m_offsetPlugs;
    MPlugArray m_tweakPlugs;
    // Geometry index of each entry of m_meshes.
    std::vector<unsigned int> m_geometryIndices;
};

} // namespace tovrik
