#pragma once
#include <maya/MDataBlock.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <vector>

namespace tovrik {

// Pulls the lips together where they touch and lets them part with damping. The stickiness
// of every vertex is kept from one evaluation to the next.
class StickyLips : public MPxDeformerNode
{
public:
    StickyLips();
    ~StickyLips() override;

    MStatus deform(MDataBlock& data, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex) override;

    static void* creator();
    static MStatus initialize();

    static MString name;
    static MTypeId id;

    static MObject aUpperLipPolys;
    static MObject aLowerLipPolys;
    static MObject aStickyDistance;
    static MObject aDamping;
    static MObject aMaxDistance;
    static MObject aOuterSmooth;
    static MObject aSmooth;

    // A patch mesh of the listed faces at the current points, and the lip's vertex ids in patch order.
    MStatus makeMesh(MDataBlock& data, const MObject& faceAttribute, MObject& patch, MIntArray& vertices);
    // Pulls the listed vertices towards the other lip's patch and smooths the pull over the lip.
    MStatus deform(MObject& patch, const MIntArray& vertices);
    MStatus getRings();
    MStatus getFaces(MDataBlock& data, const MObject& faceAttribute, MIntArray& faces, MIntArray& vertices);

private:
    void smoothSweep(const MIntArray& vertices, bool onlyReleased);

    MObject m_inputMesh;
    bool m_initialized = false;
    int32_t m_numVertices = 0;
    MFloatArray m_stickiness;
    MPointArray m_points;
    std::vector<MIntArray> m_rings;
    MVectorArray m_offsets;
    MDoubleArray m_vertexWeights;
    float m_stickyDistance = 0.02f;
    float m_damping = 0.3f;
    float m_maxDistance = 0.2f;
    int32_t m_outerSmooth = 1;
};

} // namespace tovrik
