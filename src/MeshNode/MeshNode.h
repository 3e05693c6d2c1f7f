#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MBoundingBox.h>
#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MObject.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MSelectionMask.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <memory>

#include "Mesh/MultiMesh/MultiMesh.h"

namespace tovrik {

// The sculpt shape that stands in for a deformed mesh while sculpting. It owns the
// multi-resolution mesh the tools edit, keeps it fed with the input mesh's points and tells
// its Viewport 2.0 override through five dirty flags what to upload.
class MeshNode : public MPxSurfaceShape
{
public:
    MeshNode();
    ~MeshNode() override;

    static void* creator();
    static MStatus initialize();

    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
    MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray) override;
    MStatus postEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode,
                           PostEvaluationType evalType) override;
    bool isBounded() const override;
    MBoundingBox boundingBox() const override;
    MSelectionMask getShapeSelectionMask() const override;

    // Builds the first level from the input mesh; only compute calls it.
    MStatus initMultimesh(MObject& inputMesh);

    static MString name;
    static MTypeId id;
    static MString drawDbClassification;
    static MString drawRegistrantId;
    static MObject aInMesh;
    static MObject aDummyOut;
    static MObject aWireframeOpacity;

    std::shared_ptr<MultiMesh> m_multiMesh;
    // Set by the node and the sculpt tools, cleared by the geometry override once handled.
    bool m_wireframeOpacityDirty;
    bool m_pointsDirty;
    bool m_normalsDirty;
    bool m_topologyDirty;
    bool m_colorsDirty;

private:
    void flagAllGeometry();
};

} // namespace tovrik
