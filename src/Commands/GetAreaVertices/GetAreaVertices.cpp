/*
 * Finds the vertices that the selected layers of a deformer move on its first connected geometry,
 * and returns a well-spread sample of them as the command result. doIt reads the flags, resolves
 * the node, and compares base with offset points layer by layer to collect one merged area. Only
 * then does it fetch the neighbour lists of the output mesh and hand both to ComputeAreaVertices.
 * The geometry index is settled first, because the layer data and the output mesh must be read at
 * the same logical index for their vertex numbers to agree.
 */
#include "Commands/GetAreaVertices/GetAreaVertices.h"

#include <maya/MArgDatabase.h>
#include <maya/MFloatArray.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <set>

#include "Commands/GetAreaVertices/ComputeAreaVertices.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

MString GetAreaVertices::name("tvGetAreaVertices");

namespace {
const char* const kDeformerFlag = "-d";
const char* const kDeformerFlagLong = "-deformer";
const char* const kNumVerticesFlag = "-nv";
const char* const kNumVerticesFlagLong = "-numVertices";
// The message doIt shows when the flag is absent spells this number out, so the two have to change
// together.
const uint32_t kDefaultNumVertices = 16;
// A coordinate moved by more than this belongs to the sculpted area.
const float kChangeThreshold = 1e-4f;

// Reads one float-array child of a per-geometry element into a local copy. It fails when the plug
// holds no data object, so a selected layer without points ends the command instead of counting as
// unchanged.
MStatus getLayerPoints(const MPlug& element, MObject& attribute, MFloatArray& points)
{
    MStatus status;
    MPlug plug = element.child(attribute, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject data;
    TV_CHECK_MSTATUS_AND_RETURN_IT(plug.getValue(data));
    if (data.isNull()) return MS::kFailure;
    MFnFloatArrayData dataFn(data, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(dataFn.copyTo(points));
    return MS::kSuccess;
}

// Lets doIt test for an array element before asking for its plug, since elementByLogicalIndex
// would create a missing one. Negative entries are skipped because the cast would turn -1 into
// 4294967295, which could then match a large index.
bool contains(const MIntArray& values, unsigned int value)
{
    for (unsigned int i = 0; i < values.length(); ++i)
        if (values[i] >= 0 && static_cast<unsigned int>(values[i]) == value) return true;
    return false;
}

// The deformer's first geometry: the geometry index of its first connected output shape, as
// tvAddLayer takes it. An output element whose mesh was deleted is no geometry of the deformer.
// False, with no report, when nothing is connected.
MStatus firstGeometryIndex(const MObject& deformer, unsigned int& index, bool& found)
{
    found = false;
    MStatus status;
    MFnGeometryFilter filterFn(deformer, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObjectArray outputs;
    TV_CHECK_MSTATUS_AND_RETURN_IT(filterFn.getOutputGeometry(outputs));
    // Success with found still false leaves it to the caller to report the case in its own words.
    if (outputs.length() == 0) return MS::kSuccess;
    // This is a logical index, not a position: if the only connected output sits at element 2, the
    // result is 2, and doIt uses that number for both perGeo and outputGeom.
    index = filterFn.indexForOutputShape(outputs[0], &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    found = true;
    return MS::kSuccess;
}
} // namespace

GetAreaVertices::~GetAreaVertices() = default;

void* GetAreaVertices::creator()
{
    return new GetAreaVertices();
}

MSyntax GetAreaVertices::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kDeformerFlag, kDeformerFlagLong, MSyntax::kString);
    syntax.addFlag(kNumVerticesFlag, kNumVerticesFlagLong, MSyntax::kLong);
    return syntax;
}

bool GetAreaVertices::isUndoable() const
{
    return false;
}

// Resolves m_deformerName, so doIt must have read the flag before calling this. A name that
// matches no node already fails at the add.
MStatus GetAreaVertices::getDeformer(MFnDependencyNode& deformer)
{
    MSelectionList list;
    TV_CHECK_MSTATUS_AND_RETURN_IT(list.add(m_deformerName));
    MObject node;
    TV_CHECK_MSTATUS_AND_RETURN_IT(list.getDependNode(0, node));
    if (node.isNull()) return MS::kFailure;
    TV_CHECK_MSTATUS_AND_RETURN_IT(deformer.setObject(node));
    return MS::kSuccess;
}

// Pulls the mesh from the output plug and lets Utils build one neighbour list per vertex. An
// element that yields no mesh is a failure, not an empty list.
MStatus GetAreaVertices::getRingVertices(MFnDependencyNode& deformer, unsigned int geometryIndex,
                                         std::vector<MIntArray>& rings)
{
    rings.clear();
    MStatus status;
    MPlug outputs = deformer.findPlug(MPxGeometryFilter::outputGeom, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPlug output = outputs.elementByLogicalIndex(geometryIndex, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject mesh;
    TV_CHECK_MSTATUS_AND_RETURN_IT(output.getValue(mesh));
    if (mesh.isNull()) return MS::kFailure;
    TV_CHECK_MSTATUS_AND_RETURN_IT(Utils::getRingVertices(mesh, rings));
    return MS::kSuccess;
}

MStatus GetAreaVertices::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) return status;

    if (!argData.isFlagSet(kDeformerFlag))
    {
        MGlobal::displayError("Please provide the deformer name with -d flag.");
        return MS::kFailure;
    }
    TV_CHECK_MSTATUS_AND_RETURN_IT(argData.getFlagArgument(kDeformerFlag, 0, m_deformerName));

    m_numVertices = kDefaultNumVertices;
    if (argData.isFlagSet(kNumVerticesFlag))
    {
        // Read signed and kept as given: a negative count reaches the sampling as negative,
        // which returns one vertex.
        int count = 0;
        TV_CHECK_MSTATUS_AND_RETURN_IT(argData.getFlagArgument(kNumVerticesFlag, 0, count));
        // The cast to unsigned and the cast back to int in the sampler call cancel out: -1 is held
        // as 4294967295 and arrives as -1 again.
        m_numVertices = static_cast<uint32_t>(count);
    }
    else
    {
        MGlobal::displayInfo("Using default number of vertices: 16");
    }

    MFnDependencyNode deformer;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getDeformer(deformer));
    MPlug layers = deformer.findPlug(CorrectiveShape::aLayer, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MIntArray layerIndices;
    layers.getExistingArrayAttributeIndices(layerIndices, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    unsigned int geometryIndex = 0;
    bool hasGeometry = false;
    TV_CHECK_MSTATUS_AND_RETURN_IT(firstGeometryIndex(deformer.object(), geometryIndex, hasGeometry));
    if (!hasGeometry)
    {
        // No output mesh: no geometry whose vertices could form an area.
        MGlobal::displayError("No vertices selected for area computation.");
        return MS::kFailure;
    }

    // A set, because several selected layers may move the same vertex and the sampler expects
    // ascending indices. Layers that change {5, 2} and {2, 9} give 2, 5, 9.
    std::set<int> area;
    for (unsigned int l = 0; l < layerIndices.length(); ++l)
    {
        MPlug layer = layers.elementByLogicalIndex(static_cast<unsigned int>(layerIndices[l]), &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPlug selectedPlug = layer.child(CorrectiveShape::aSelected, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        bool selected = false;
        TV_CHECK_MSTATUS_AND_RETURN_IT(selectedPlug.getValue(selected));
        // Unselected layers drop out before their per-geometry data is looked at, so missing data
        // there does not fail the command.
        if (!selected) continue;

        MPlug perGeo = layer.child(CorrectiveShape::aPerGeometry, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MIntArray geometryIndices;
        perGeo.getExistingArrayAttributeIndices(geometryIndices, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // One selected layer without an element for this geometry ends the whole command, even if
        // other layers have already added vertices to the area.
        if (!contains(geometryIndices, geometryIndex))
        {
            MGlobal::displayError("No per geometry data found for the selected layer.");
            return MS::kFailure;
        }
        MPlug geometry = perGeo.elementByLogicalIndex(geometryIndex, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MFloatArray basePoints, offsetPoints;
        TV_CHECK_MSTATUS_AND_RETURN_IT(getLayerPoints(geometry, CorrectiveShape::aBasePoints, basePoints));
        TV_CHECK_MSTATUS_AND_RETURN_IT(getLayerPoints(geometry, CorrectiveShape::aOffsetPoints, offsetPoints));
        // The loop below reads both arrays with the same index, so unequal lengths would run past
        // the end of the shorter one.
        if (basePoints.length() != offsetPoints.length()) return MS::kFailure;

        const unsigned int numPoints = basePoints.length() / 3;
        for (unsigned int j = 0; j < numPoints; ++j)
            for (unsigned int axis = 0; axis < 3; ++axis)
                if (std::fabs(offsetPoints[3 * j + axis] - basePoints[3 * j + axis]) > kChangeThreshold)
                {
                    // The arrays are flat x, y, z triples, so a change at any of the entries 12,
                    // 13 or 14 adds vertex 4. One axis over the threshold is enough, hence the
                    // break.
                    area.insert(static_cast<int>(j));
                    break;
                }
    }

    // Walking the set yields the ascending order compute asks for.
    MIntArray subset;
    for (int v : area) subset.append(v);
    if (subset.length() == 0)
    {
        MGlobal::displayError("No vertices selected for area computation.");
        return MS::kFailure;
    }

    std::vector<MIntArray> rings;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getRingVertices(deformer, geometryIndex, rings));
    ComputeAreaVertices sampler;
    MIntArray samples;
    // An area of one or two vertices passes the check for an empty one but fails here, as does a
    // vertex index beyond the ring list; compute shows no message for either.
    TV_CHECK_MSTATUS_AND_RETURN_IT(sampler.compute(subset, rings, static_cast<int>(m_numVertices), samples));

    setResult(samples);
    return MS::kSuccess;
}

} // namespace tovrik
