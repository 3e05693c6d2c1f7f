/*
 * Adds a layer to a deformer, filled from the points of its current output meshes. doIt checks the
 * flags and the node, chooses the index and stores the points in members; redoIt then writes the
 * layer from those members alone. A redo therefore repeats the same layer even if the mesh has
 * changed since. undoIt and a failed doIt share removeLayerElement, which finds the element again
 * by the stored index.
 */
#include "Commands/AddLayerCmd/AddLayerCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MTypes.h>

#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Status.h"

namespace tovrik {

MString AddLayerCmd::name("tvAddLayer");

namespace {
const char* const kDeformerFlag = "-d";
const char* const kDeformerFlagLong = "-deformer";
const char* const kBaseTimeFlag = "-bt";
const char* const kBaseTimeFlagLong = "-baseTime";

// The plug of the deformer's layer element at a logical index (made when it does not exist yet).
MStatus layerElement(const MObject& deformer, unsigned int index, MPlug& layer)
{
    MStatus status;
    MFnDependencyNode nodeFn(deformer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug layerPlug = nodeFn.findPlug(CorrectiveShape::aLayer, true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    layer = layerPlug.elementByLogicalIndex(index, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    return MS::kSuccess;
}
} // namespace

AddLayerCmd::~AddLayerCmd() = default;

MSyntax AddLayerCmd::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kDeformerFlag, kDeformerFlagLong, MSyntax::kString);
    syntax.addFlag(kBaseTimeFlag, kBaseTimeFlagLong, MSyntax::kDouble);
    return syntax;
}

// Returning true makes Maya keep the command object for undo, and with it the index and points
// that undoIt and redoIt need.
bool AddLayerCmd::isUndoable() const
{
    return true;
}

MStatus AddLayerCmd::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) return status;

    if (!argData.isFlagSet(kDeformerFlag))
    {
        MGlobal::displayError("tvAddLayer requires a -deformer flag.");
        return MS::kInvalidParameter;
    }
    MString deformerName;
    TV_CHECK_MSTATUS_AND_RETURN_IT(argData.getFlagArgument(kDeformerFlag, 0, deformerName));
    // Without the flag m_baseTime keeps its initial 0.0.
    if (argData.isFlagSet(kBaseTimeFlag))
        TV_CHECK_MSTATUS_AND_RETURN_IT(argData.getFlagArgument(kBaseTimeFlag, 0, m_baseTime));

    MSelectionList selection;
    // An unknown name fails here, before anything is written. The false argument means child
    // namespaces are not searched.
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.add(deformerName, false));
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.getDependNode(0, m_deformer));

    MFnDependencyNode nodeFn(m_deformer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // The layer attributes used below belong to this node type, so any other node has to be
    // refused first.
    if (nodeFn.typeId() != CorrectiveShape::id)
    {
        MGlobal::displayError(deformerName + " is not a tvCorrectiveShape node.");
        return MS::kInvalidParameter;
    }

    MPlug layerPlug = nodeFn.findPlug(CorrectiveShape::aLayer, true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const unsigned int numLayers = layerPlug.numElements(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // The array can be sparse, so the new index is one past the highest logical index rather than
    // the element count. Elements 0 and 3 give 4, although the count is 2; an empty array gives 0.
    // Gaps are not filled.
    m_layerIndex = 0;
    for (unsigned int i = 0; i < numLayers; ++i)
    {
        MPlug element = layerPlug.elementByPhysicalIndex(i, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        const unsigned int logical = element.logicalIndex(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (logical + 1 > m_layerIndex) m_layerIndex = logical + 1;
    }

    MFnGeometryFilter filterFn(m_deformer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObjectArray outputs;
    TV_CHECK_MSTATUS_AND_RETURN_IT(filterFn.getOutputGeometry(outputs));
    if (outputs.length() == 0)
    {
        MGlobal::displayError("The deformer has no output geometry.");
        return MS::kFailure;
    }

    m_geometryPoints.clear();
    // Each output is checked and copied before redoIt runs, so a shape that is not a mesh stops
    // the command with the deformer unchanged.
    for (unsigned int i = 0; i < outputs.length(); ++i)
    {
        MObject shape = outputs[i];
        if (!shape.hasFn(MFn::kMesh))
        {
            MGlobal::displayError("tvAddLayer only supports mesh geometry.");
            return MS::kFailure;
        }
        GeometryPoints entry;
        // The deformer's own index for the shape is stored, not i, because geometry indices may
        // have gaps.
        entry.geometryIndex = static_cast<int>(filterFn.indexForOutputShape(shape, &status));
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);

        MFnMesh meshFn(shape, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MFloatPointArray points;
        TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(points, MSpace::kObject));
        // Stored flat as x, y, z: two points make 6 floats, with point 1 at positions 3 to 5.
        entry.points.setLength(3 * points.length());
        for (unsigned int p = 0; p < points.length(); ++p)
        {
            entry.points[3 * p] = points[p].x;
            entry.points[3 * p + 1] = points[p].y;
            entry.points[3 * p + 2] = points[p].z;
        }
        m_geometryPoints.push_back(entry);
    }

    status = redoIt();
    if (!status)
    {
        status.pAPIerror(TV_SOURCE_FILE(), __LINE__);
        // A failed doIt never reaches the undo queue: take back what redoIt wrote, or nothing
        // could ever remove it.
        MIntArray existing;
        // The element has to be looked for first, because layerElement inside removeLayerElement
        // would create a missing one. m_layerIndex was unused when it was chosen, so an element
        // found there came from redoIt. The result of the removal is dropped and the caller gets
        // the original error.
        layerPlug.getExistingArrayAttributeIndices(existing);
        for (unsigned int i = 0; i < existing.length(); ++i)
            if (static_cast<unsigned int>(existing[i]) == m_layerIndex) removeLayerElement();
        return status;
    }
    // The result is set only once the layer is complete, so a failed command reports no index.
    setResult(static_cast<int>(m_layerIndex));
    return MS::kSuccess;
}

// Does the writing for both the first run and each redo. An error returns at once and can leave a
// partly written layer; after a first run, doIt removes it.
MStatus AddLayerCmd::redoIt()
{
    MStatus status;
    MPlug layer;
    // No plug is kept between calls. The element is reached by logical index, which makes it anew
    // after an undo has removed it.
    TV_CHECK_MSTATUS_AND_RETURN_IT(layerElement(m_deformer, m_layerIndex, layer));

    MPlug baseTime = layer.child(CorrectiveShape::aBaseTime, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(baseTime.setDouble(m_baseTime));

    MPlug perGeo = layer.child(CorrectiveShape::aPerGeometry, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    for (const GeometryPoints& entry : m_geometryPoints)
    {
        MPlug geometry = perGeo.elementByLogicalIndex(static_cast<unsigned int>(entry.geometryIndex), &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);

        MFnFloatArrayData baseData;
        MObject baseObject = baseData.create(entry.points, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPlug basePlug = geometry.child(CorrectiveShape::aBasePoints, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(basePlug.setMObject(baseObject));

        // Base and offset get separate data objects made from the same array, so their difference
        // starts at zero while either plug can be changed alone.
        MFnFloatArrayData offsetData;
        MObject offsetObject = offsetData.create(entry.points, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPlug offsetPlug = geometry.child(CorrectiveShape::aOffsetPoints, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(offsetPlug.setMObject(offsetObject));
    }
    return MS::kSuccess;
}

MStatus AddLayerCmd::undoIt()
{
    return removeLayerElement();
}

// Redo does not undo this modifier but writes the layer again through redoIt, so only the forward
// removal is used.
MStatus AddLayerCmd::removeLayerElement()
{
    MStatus status;
    MPlug layer;
    TV_CHECK_MSTATUS_AND_RETURN_IT(layerElement(m_deformer, m_layerIndex, layer));

    // A modifier collects operations, so each removal starts with a new one that holds nothing
    // from an earlier undo.
    m_modifier.reset(new MDGModifier());
    // The true argument breaks connections to the element, so a connected layer can be removed
    // too.
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_modifier->removeMultiInstance(layer, true));
    return m_modifier->doIt();
}

} // namespace tovrik
