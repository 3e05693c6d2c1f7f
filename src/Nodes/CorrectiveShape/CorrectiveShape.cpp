/*
 * Deforms geometry by a list of sculpted layers kept as node attributes. For each geometry index,
 * deform first refreshes a cached PerGeoDeformer from the data block, then copies the incoming
 * points into a matrix, lets the cache apply its layers in place and writes the matrix back. The
 * cache is created on a geometry's first evaluation and carries the vertex count that later
 * evaluations are checked against. The attributes form a tree: an array of layers, each with its
 * settings and an array of per-geometry point data.
 */
#include "Nodes/CorrectiveShape/CorrectiveShape.h"

#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MTypes.h>

#include <utility>

#include "Utils/EigenUtils.h"
#include "Utils/Status.h"

namespace tovrik {

MString CorrectiveShape::name("tvCorrectiveShape");
MTypeId CorrectiveShape::id(0x126240);

// Null handles until initialize creates the attributes; PerGeoDeformer uses several of them to
// find a layer's children.
MObject CorrectiveShape::aBindPoints;
MObject CorrectiveShape::aReferencePoints;
MObject CorrectiveShape::aLayer;
MObject CorrectiveShape::aBaseTime;
MObject CorrectiveShape::aLayerName;
MObject CorrectiveShape::aVisibility;
MObject CorrectiveShape::aSelected;
MObject CorrectiveShape::aIntensity;
MObject CorrectiveShape::aIterations;
MObject CorrectiveShape::aTangentSpace;
MObject CorrectiveShape::aPerGeometry;
MObject CorrectiveShape::aBasePoints;
MObject CorrectiveShape::aOffsetPoints;
MObject CorrectiveShape::aTweakLocation;

CorrectiveShape::~CorrectiveShape() = default;

void* CorrectiveShape::creator()
{
    return new CorrectiveShape();
}

MStatus CorrectiveShape::initialize()
{
    MStatus status;
    MFnTypedAttribute tAttr;
    MFnNumericAttribute nAttr;
    MFnCompoundAttribute cAttr;

    // Bind and reference points are arrays of their own outside the layer tree. Neither is
    // declared to affect the output geometry, so writing them does not cause a new evaluation.
    aBindPoints = tAttr.create("bindPoints", "bip", MFnData::kFloatArray, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(tAttr.setArray(true));
    TV_CHECK_MSTATUS_AND_RETURN_IT(tAttr.setUsesArrayDataBuilder(true));
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aBindPoints));

    aReferencePoints = tAttr.create("referencePoints", "refp", MFnData::kFloatArray, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(tAttr.setArray(true));
    TV_CHECK_MSTATUS_AND_RETURN_IT(tAttr.setUsesArrayDataBuilder(true));
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aReferencePoints));

    aBaseTime = nAttr.create("baseTime", "bt", MFnNumericData::kDouble, 0.0);

    MFnStringData stringData;
    MObject defaultName = stringData.create("layer");
    aLayerName = tAttr.create("layerName", "ln", MFnData::kString, defaultName);

    aVisibility = nAttr.create("visibility", "vis", MFnNumericData::kBoolean, true);
    aSelected = nAttr.create("selected", "sel", MFnNumericData::kBoolean, false);

    // The limits apply to this attribute because nAttr stays attached to the attribute it created
    // last; a setter moved below the next create would change that one instead.
    aIntensity = nAttr.create("intensity", "it", MFnNumericData::kFloat, 1.0);
    nAttr.setMin(0.0);
    nAttr.setMax(1.0);

    aIterations = nAttr.create("iterations", "itr", MFnNumericData::kInt, 0, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    nAttr.setMin(0);

    aTangentSpace = nAttr.create("tangentSpace", "ts", MFnNumericData::kBoolean, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    aBasePoints = tAttr.create("basePoints", "bp", MFnData::kFloatArray, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    aOffsetPoints = tAttr.create("offsetPoints", "op", MFnData::kFloatArray, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // A point attribute holds three floats, here one offset per vertex.
    aTweakLocation = nAttr.createPoint("tweakLocation", "tl", &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    nAttr.setArray(true);
    nAttr.setStorable(true);
    // The logical index is the vertex number the tweak is added to, so elements must keep their
    // index and gaps are normal: elements 3 and 70 alone move just those two vertices.
    nAttr.setIndexMatters(true);
    nAttr.setUsesArrayDataBuilder(true);

    // Children have to exist before they are added to a compound, so the tree is built from the
    // leaves up.
    aPerGeometry = cAttr.create("perGeo", "pg");
    cAttr.setArray(true);
    cAttr.addChild(aBasePoints);
    cAttr.addChild(aOffsetPoints);
    cAttr.addChild(aTweakLocation);

    // From here cAttr works on the layer compound and no longer on perGeo, so the array and
    // storage settings below belong to the layer.
    aLayer = cAttr.create("layer", "lay");
    cAttr.setArray(true);
    cAttr.setUsesArrayDataBuilder(true);
    cAttr.addChild(aBaseTime);
    cAttr.addChild(aLayerName);
    cAttr.addChild(aVisibility);
    cAttr.addChild(aSelected);
    cAttr.addChild(aIntensity);
    cAttr.addChild(aIterations);
    cAttr.addChild(aTangentSpace);
    cAttr.addChild(aPerGeometry);
    cAttr.setStorable(true);
    // Adding the root adds its children too, so they have no addAttribute call of their own.
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aLayer));

    // Only children that can change the result are listed. Name, selection and base time are left
    // out, so renaming or selecting a layer does not recompute the geometry. These calls need the
    // attributes to be on the node already.
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aVisibility, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aIntensity, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aIterations, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aTangentSpace, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aBasePoints, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aOffsetPoints, outputGeom));
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aTweakLocation, outputGeom));
    return MS::kSuccess;
}

// Like the two overrides after it, this only forwards to the base class. No cache has to be
// invalidated on an edit, because every deform refreshes the regions from the data block.
void CorrectiveShape::postConstructor()
{
    MPxDeformerNode::postConstructor();
}

MStatus CorrectiveShape::setDependentsDirty(const MPlug& plug, MPlugArray& plugArray)
{
    return MPxDeformerNode::setDependentsDirty(plug, plugArray);
}

MStatus CorrectiveShape::connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc)
{
    return MPxDeformerNode::connectionMade(plug, otherPlug, asSrc);
}

// Finds or creates the cache of one geometry and refreshes its regions. An existing cache is not
// initialised again, so its tables and vertex count stay those of the first successful evaluation.
MStatus CorrectiveShape::updateInternalData(MDataBlock& block, unsigned int geometryIndex)
{
    auto found = m_perGeometry.find(geometryIndex);
    if (found == m_perGeometry.end())
    {
        PerGeoDeformer cache;
        // Inserted only once it initialised, so a failed first evaluation is tried again next time.
        const MStatus status = cache.initialize(block, geometryIndex);
        if (!status) return status;
        // Moved, not copied, into the map; found then points to the stored entry, and the refresh
        // below works on that one.
        found = m_perGeometry.emplace(geometryIndex, std::move(cache)).first;
    }
    // The regions are used as they stand even when the refresh stopped part-way.
    found->second.updateInternalData(block, geometryIndex);
    return MS::kSuccess;
}

MStatus CorrectiveShape::deform(MDataBlock& block, MItGeometry& iter, const MMatrix& /*matrix*/,
                                unsigned int geometryIndex)
{
    // Runs before the envelope test, so the cache is kept current even at envelope 0. Success also
    // means the map has an entry for this index, which the lookup below relies on.
    TV_CHECK_MSTATUS_AND_RETURN_IT(updateInternalData(block, geometryIndex));

    MStatus status;
    MDataHandle envelopeHandle = block.inputValue(envelope, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const float env = envelopeHandle.asFloat();
    // A NaN envelope would turn every corrected point into NaN: it leaves them as 0 does.
    if (!(env > 0.0f)) return MS::kSuccess;

    // The point arrays live with the geometry's cache: the next frame reuses them.
    PerGeoDeformer& cache = m_perGeometry[geometryIndex];
    MPointArray& positions = cache.m_positions;
    TV_CHECK_MSTATUS_AND_RETURN_IT(iter.allPositions(positions, MSpace::kObject));
    Eigen::MatrixXf& points = cache.m_points;
    EigenUtils::toMatrix(positions, points);

    // The regions address rows by the vertex numbers of the first evaluation: with any other
    // point count they would reach outside the table.
    if (points.rows() == cache.m_numVertices)
    {
        // Layers edit points in place. If one stops with an error, the changes of the layers
        // before it remain and are still written back.
        cache.deform(block, geometryIndex, env, points);
    }
    else
    {
        // MFnDependencyNode takes a non-const reference, so the object needs a named variable.
        MObject self = thisMObject();
        MString message("tvCorrectiveShape: ");
        message += MFnDependencyNode(self).name();
        message += " geometry ";
        message += geometryIndex;
        message += " has ";
        // Eigen's index type is wider than int; the cast selects the int overload of MString. For
        // a cache of 10 vertices given 8 points the text reads "has 8 points instead of 10".
        message += static_cast<int>(points.rows());
        message += " points instead of ";
        message += cache.m_numVertices;
        message += "; its layers are skipped.";
        MGlobal::displayWarning(message);
    }

    // Both branches end here. After a count mismatch the matrix still holds the incoming
    // positions, so the geometry passes through undeformed.
    EigenUtils::toMayaPointArray(points, positions);
    TV_CHECK_MSTATUS_AND_RETURN_IT(iter.setAllPositions(positions, MSpace::kObject));
    return MS::kSuccess;
}

} // namespace tovrik
