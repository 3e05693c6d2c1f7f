/*
 * Declares a Maya deformer that keeps state between evaluations: deform handles one geometry index
 * per call and works on that index's cache, while the static attribute handles are filled by
 * initialize and shared by all instances.
 */
#pragma once
#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <map>

#include "Nodes/CorrectiveShape/PerGeoDeformer.h"

namespace tovrik {

// Deformer that adds sculpted corrections, organised in layers, on top of the deformation
// arriving at its input. Its attributes are the persistent layer format.
class CorrectiveShape : public MPxDeformerNode
{
public:
    ~CorrectiveShape() override;

    static void* creator();
    static MStatus initialize();

    void postConstructor() override;
    MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray) override;
    MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc) override;
    MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& matrix, unsigned int geometryIndex) override;

    // Has to succeed for an index before that index's cache may be used.
    MStatus updateInternalData(MDataBlock& block, unsigned int geometryIndex);

    static MString name;
    static MTypeId id;

    static MObject aBindPoints;
    static MObject aReferencePoints;
    static MObject aLayer;
    static MObject aBaseTime;
    static MObject aLayerName;
    static MObject aVisibility;
    static MObject aSelected;
    static MObject aIntensity;
    static MObject aIterations;
    static MObject aTangentSpace;
    static MObject aPerGeometry;
    static MObject aBasePoints;
    static MObject aOffsetPoints;
    static MObject aTweakLocation;

    // Keyed by geometry index, which may have gaps. Entries appear at a geometry's first
    // successful evaluation, and no method of this class erases them.
    std::map<unsigned int, PerGeoDeformer> m_perGeometry;
};

} // namespace tovrik
