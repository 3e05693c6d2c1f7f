#pragma once
#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace tovrik {

// Keeps eyelid vertices at a stored height above a moving eyeball: each weighted vertex is
// placed on the ray from the eye centre through it, at the eyeball surface plus its distance.
class EyelidDeformer : public MPxDeformerNode
{
public:
    ~EyelidDeformer() override;

    MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex) override;

    static void* creator();
    static MStatus initialize();

    static MString name;
    static MTypeId id;

    static MObject aEyeTransform;
    static MObject aEyeMesh;
    static MObject aHitDistances;
};

} // namespace tovrik
