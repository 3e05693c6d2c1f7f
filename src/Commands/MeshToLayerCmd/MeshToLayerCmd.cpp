/*
 * Writes the points of two meshes into one layer of a deformer and can take the write back. doIt
 * does all reading and checking first: it copies both meshes into members, finds the input
 * geometries with the same vertex count, and records what the layer holds for them. writeLayer and
 * restoreLayer then work from those members alone, which is why redoIt and undoIt need neither the
 * arguments nor the source meshes. The two share m_written, the number of m_previous entries a
 * write has started on, so a restore covers a partial write as well as a complete one.
 */
#include "Commands/MeshToLayerCmd/MeshToLayerCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MDGModifier.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MSelectionList.h>
#include <maya/MTypes.h>

#include <cmath>

#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Status.h"

namespace tovrik {

MString MeshToLayerCmd::name("tvMeshToLayer");

namespace {
const char* const kDeformerFlag = "-d";
const char* const kLayerIndexFlag = "-li";
const char* const kBaseMeshFlag = "-bm";
const char* const kOffsetMeshFlag = "-om";

// Tells whether an array attribute already has an element at a logical index. The question must
// come before elementByLogicalIndex, which creates the element if it is missing.
bool contains(const MIntArray& values, unsigned int value)
{
    for (unsigned int i = 0; i < values.length(); ++i)
        if (static_cast<unsigned int>(values[i]) == value) return true;
    return false;
}

// An independent copy of float-array data, so a later edit of the plug cannot change it.
MStatus copyFloatArrayData(const MObject& source, MObject& copy)
{
    // A null copy together with success means the source held no float array; restoreFloatArray
    // relies on that to tell it from a failure.
    copy = MObject::kNullObj;
    if (source.isNull() || !source.hasFn(MFn::kFloatArrayData)) return MS::kSuccess;
    MStatus status;
    MObject sourceData(source);
    MFnFloatArrayData sourceFn(sourceData, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MFloatArray values = sourceFn.array(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFnFloatArrayData copyFn;
    // create builds a new data object that shares nothing with the plug the source came from.
    copy = copyFn.create(values, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    return MS::kSuccess;
}

// Wraps the values in a data object made for this one call, so the plugs written from the same
// member array do not share one.
MStatus setFloatArray(MPlug plug, const MFloatArray& values)
{
    MStatus status;
    MFnFloatArrayData dataFn;
    MObject data = dataFn.create(values, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(plug.setValue(data));
    return MS::kSuccess;
}

// Puts kept data back; an array that held no data comes back empty, which the deformer reads alike.
MStatus restoreFloatArray(MPlug plug, const MObject& previous)
{
    MObject copy;
    // The plug gets a second copy and the kept data stays out of the scene, so the same entry can
    // serve again after a redo and another undo.
    TV_CHECK_MSTATUS_AND_RETURN_IT(copyFloatArrayData(previous, copy));
    if (copy.isNull()) return setFloatArray(plug, MFloatArray());
    TV_CHECK_MSTATUS_AND_RETURN_IT(plug.setValue(copy));
    return MS::kSuccess;
}
// The argument of a flag the command needs: without the flag, the message is shown and the
// command fails.
template <class T>
MStatus requiredFlag(const MArgDatabase& args, const char* flag, const char* message, T& value)
{
    if (!args.isFlagSet(flag))
    {
        MGlobal::displayError(message);
        return MS::kFailure;
    }
    // T selects the getFlagArgument overload: MString for the names, unsigned int for the layer
    // index.
    TV_CHECK_MSTATUS_AND_RETURN_IT(args.getFlagArgument(flag, 0, value));
    return MS::kSuccess;
}

// The perGeo plug of the deformer's layer element at a logical index.
MStatus perGeoOfLayer(const MObject& deformer, unsigned int index, MPlug& perGeo)
{
    // The plug is looked up afresh for each write and restore, so the command keeps only the node
    // and the layer index between undo steps.
    MStatus status;
    MFnDependencyNode nodeFn(deformer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug layerPlug = nodeFn.findPlug(CorrectiveShape::aLayer, true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug layer = layerPlug.elementByLogicalIndex(index, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    perGeo = layer.child(CorrectiveShape::aPerGeometry, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    return MS::kSuccess;
}

// NaN and both infinities fail the test; an empty array passes.
bool allFinite(const MFloatArray& points)
{
    for (unsigned int i = 0; i < points.length(); ++i)
        if (!std::isfinite(points[i])) return false;
    return true;
}
} // namespace

MStatus getPointsFromMeshName(const MString& meshName, MFloatArray& points)
{
    MSelectionList selection;
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.add(meshName, false));
    MObject node;
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.getDependNode(0, node));
    // A mesh shape passes this test but its transform does not, so the name has to be that of the
    // shape.
    if (!node.hasFn(MFn::kMesh)) return MS::kFailure;

    MStatus status;
    MFnMesh meshFn(node, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFloatPointArray meshPoints;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(meshPoints, MSpace::kObject));
    points.clear();
    // Three floats per vertex with w dropped: vertex 2 fills entries 6, 7 and 8. The layer arrays
    // use the same layout, so the result can be written to them unchanged.
    points.setLength(3 * meshPoints.length());
    for (unsigned int i = 0; i < meshPoints.length(); ++i)
    {
        points[3 * i] = meshPoints[i].x;
        points[3 * i + 1] = meshPoints[i].y;
        points[3 * i + 2] = meshPoints[i].z;
    }
    return MS::kSuccess;
}

MSyntax MeshToLayerCmd::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kDeformerFlag, "-deformer", MSyntax::kString);
    syntax.addFlag(kLayerIndexFlag, "-layerIndex", MSyntax::kUnsigned);
    syntax.addFlag(kBaseMeshFlag, "-baseMesh", MSyntax::kString);
    syntax.addFlag(kOffsetMeshFlag, "-offsetMesh", MSyntax::kString);
    return syntax;
}

bool MeshToLayerCmd::isUndoable() const
{
    return true;
}

MStatus MeshToLayerCmd::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) return status;

    MString deformerName, baseMeshName, offsetMeshName;
    status = requiredFlag(argData, kDeformerFlag, "Please provide the deformer name with -d flag.", deformerName);
    if (!status) return status;
    status = requiredFlag(argData, kLayerIndexFlag, "Please provide the layer index with -li flag.", m_layerIndex);
    if (!status) return status;
    status = requiredFlag(argData, kBaseMeshFlag, "Please provide the base mesh name with -bm flag.", baseMeshName);
    if (!status) return status;
    status =
        requiredFlag(argData, kOffsetMeshFlag, "Please provide the offset mesh name with -om flag.", offsetMeshName);
    if (!status) return status;

    // The points are copied into members here, so a redo writes the same shape even if the source
    // mesh has since been edited or deleted. The message comes before the status check because
    // that check leaves the function.
    status = getPointsFromMeshName(baseMeshName, m_basePoints);
    if (!status) MGlobal::displayError("tvMeshToLayerCmd: base mesh is not a mesh node.");
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    status = getPointsFromMeshName(offsetMeshName, m_offsetPoints);
    if (!status) MGlobal::displayError("tvMeshToLayerCmd: offset mesh is not a mesh node.");
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // The layer would carry such a point into the rig's deformation and into every stroke near it.
    if (!allFinite(m_basePoints))
    {
        MGlobal::displayError("tvMeshToLayerCmd: base mesh has a point that is not a finite number.");
        return MS::kFailure;
    }
    if (!allFinite(m_offsetPoints))
    {
        MGlobal::displayError("tvMeshToLayerCmd: offset mesh has a point that is not a finite number.");
        return MS::kFailure;
    }

    // Base and offset points are paired by index, so both arrays need the same length. Only the
    // counts are compared, not how the vertices are connected.
    if (m_basePoints.length() != m_offsetPoints.length())
    {
        MGlobal::displayError("tvMeshToLayerCmd: meshes have different vertex counts.");
        return MS::kFailure;
    }

    MSelectionList selection;
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.add(deformerName, false));
    TV_CHECK_MSTATUS_AND_RETURN_IT(selection.getDependNode(0, m_deformer));
    MFnDependencyNode nodeFn(m_deformer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // The plugs below are found through CorrectiveShape's own attributes, so any other node type
    // is turned away before the first lookup.
    if (nodeFn.typeId() != CorrectiveShape::id)
    {
        MGlobal::displayError("tvMeshToLayerCmd: not a deformer node.");
        return MS::kFailure;
    }

    // Flat coordinates back to a vertex count: 24 floats are 8 vertices.
    const unsigned int numVertices = m_basePoints.length() / 3;

    MPlug inputPlug = nodeFn.findPlug(MPxGeometryFilter::input, true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray inputIndices;
    inputPlug.getExistingArrayAttributeIndices(inputIndices, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Logical indices of the input geometries, not positions. With elements 0 and 3 present and
    // only the second matching, this holds just 3, and perGeo is addressed by that same number.
    std::vector<unsigned int> matching;
    for (unsigned int i = 0; i < inputIndices.length(); ++i)
    {
        const unsigned int g = static_cast<unsigned int>(inputIndices[i]);
        MPlug element = inputPlug.elementByLogicalIndex(g, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPlug geometryPlug = element.child(MPxGeometryFilter::inputGeom, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MObject geometry = geometryPlug.asMObject(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // One input that is empty or not a mesh ends the command, even when other inputs match.
        // Nothing has been written at this stage, so there is nothing to put back.
        if (geometry.isNull() || !geometry.hasFn(MFn::kMesh))
        {
            MGlobal::displayError("tvMeshToLayerCmd: input mesh is not a mesh node.");
            return MS::kFailure;
        }
        MFnMesh meshFn(geometry, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        const int count = meshFn.numVertices(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (static_cast<unsigned int>(count) == numVertices) matching.push_back(g);
    }

    MPlug layerPlug = nodeFn.findPlug(CorrectiveShape::aLayer, true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray layerIndices;
    layerPlug.getExistingArrayAttributeIndices(layerIndices, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Asking for the element of an unknown index would add a new layer to the deformer, so the
    // index is checked against the existing ones first.
    if (!contains(layerIndices, m_layerIndex))
    {
        MGlobal::displayError("tvMeshToLayerCmd: provided layer index does not exist.");
        return MS::kFailure;
    }

    // Keep what the matching perGeo elements hold now, for undo.
    MPlug layer = layerPlug.elementByLogicalIndex(m_layerIndex, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug perGeo = layer.child(CorrectiveShape::aPerGeometry, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray perGeoIndices;
    perGeo.getExistingArrayAttributeIndices(perGeoIndices, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // One entry per matching geometry follows, in the order writeLayer will visit them. The
    // snapshot must be complete before the first write, since undo has no other record of the old
    // arrays.
    m_previous.clear();
    for (const unsigned int g : matching)
    {
        PreviousGeometry previous;
        previous.geometryIndex = g;
        // Decides how undo treats the element: one that was there gets its arrays back, one that
        // was not is removed. Asking for the geometry plug only in the first case keeps this pass
        // from creating elements.
        previous.existed = contains(perGeoIndices, g);
        if (previous.existed)
        {
            MPlug geometry = perGeo.elementByLogicalIndex(g, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            MPlug basePlug = geometry.child(CorrectiveShape::aBasePoints, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            MPlug offsetPlug = geometry.child(CorrectiveShape::aOffsetPoints, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            // A plug without data leaves a null object in the entry, which the restore later turns
            // into an empty array.
            TV_CHECK_MSTATUS_AND_RETURN_IT(copyFloatArrayData(basePlug.asMObject(), previous.basePoints));
            TV_CHECK_MSTATUS_AND_RETURN_IT(copyFloatArrayData(offsetPlug.asMObject(), previous.offsetPoints));
        }
        m_previous.push_back(previous);
    }

    // The first run goes through the same function as redo, so both leave the same layer behind.
    status = writeLayer();
    if (!status)
    {
        // Not undoable once doIt has failed: put back what was written so far.
        restoreLayer();
        return status;
    }
    return MS::kSuccess;
}

// Takes no new snapshot: it counts on undo having brought the layer back to the state m_previous
// describes.
MStatus MeshToLayerCmd::redoIt()
{
    return writeLayer();
}

MStatus MeshToLayerCmd::undoIt()
{
    return restoreLayer();
}

// Stores the same base and offset points in every geometry recorded in m_previous. It returns at
// the first error and leaves the elements written so far as they are; doIt follows such a failure
// with restoreLayer.
MStatus MeshToLayerCmd::writeLayer()
{
    MStatus status;
    m_written = 0;
    MPlug perGeo;
    TV_CHECK_MSTATUS_AND_RETURN_IT(perGeoOfLayer(m_deformer, m_layerIndex, perGeo));

    for (const PreviousGeometry& previous : m_previous)
    {
        // Counted before the element is touched, so one that fails halfway is still restored. If
        // the second of three geometries fails, m_written is 2: the restore handles entries 1 and
        // 0 and leaves the third alone.
        ++m_written;
        MPlug geometry = perGeo.elementByLogicalIndex(previous.geometryIndex, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPlug basePlug = geometry.child(CorrectiveShape::aBasePoints, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(setFloatArray(basePlug, m_basePoints));
        MPlug offsetPlug = geometry.child(CorrectiveShape::aOffsetPoints, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(setFloatArray(offsetPlug, m_offsetPoints));
    }
    return MS::kSuccess;
}

// Takes back the entries the last write started on, newest first. It serves both undo and the
// clean-up after a failed first run.
MStatus MeshToLayerCmd::restoreLayer()
{
    MStatus status;
    MPlug perGeo;
    TV_CHECK_MSTATUS_AND_RETURN_IT(perGeoOfLayer(m_deformer, m_layerIndex, perGeo));

    // The test compares k before lowering it, so a count of 2 visits 1 and then 0, and a count of
    // 0 skips the loop without the unsigned k wrapping round inside it.
    for (size_t k = m_written; k-- > 0;)
    {
        const PreviousGeometry& previous = m_previous[k];
        MPlug geometry = perGeo.elementByLogicalIndex(previous.geometryIndex, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (!previous.existed)
        {
            // The element was made by this command: it goes again, so the layer is as it was.
            MDGModifier removal;
            // The call only queues the removal, and passing true allows it even when the element
            // has connections. The element goes when doIt runs on the modifier.
            TV_CHECK_MSTATUS_AND_RETURN_IT(removal.removeMultiInstance(geometry, true));
            TV_CHECK_MSTATUS_AND_RETURN_IT(removal.doIt());
            continue;
        }
        MPlug basePlug = geometry.child(CorrectiveShape::aBasePoints, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPlug offsetPlug = geometry.child(CorrectiveShape::aOffsetPoints, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(restoreFloatArray(basePlug, previous.basePoints));
        TV_CHECK_MSTATUS_AND_RETURN_IT(restoreFloatArray(offsetPlug, previous.offsetPoints));
    }
    // Reached only when every entry is back. A further restore without a write in between then
    // does nothing.
    m_written = 0;
    return MS::kSuccess;
}

} // namespace tovrik
