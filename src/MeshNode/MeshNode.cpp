/*
 * Feeds an incoming Maya mesh into a stack of mesh levels and marks what the viewport has to
 * upload again. Reading the dummy output runs compute, which builds the first level when there is
 * none, pushes the input's positions into the levels and then refreshes the current level's
 * normals. Changes reach the drawing through setDependentsDirty or postEvaluation, and both raise
 * the same dirty flags. The bounding box is read from the same level stack, so it stays empty
 * until a compute has loaded a mesh.
 */
#include "MeshNode/MeshNode.h"


#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>
#include <maya/MTypes.h>
#include <maya/MViewport2Renderer.h>

#include <vector>
#include <utility>

#include "Mesh/Mesh.h"
#include "Mesh/MeshExtractor.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

MString MeshNode::name("tvMesh");
MTypeId MeshNode::id(0x126241);
// The drawdb/geometry prefix is how Viewport 2.0 sorts a shape to a geometry override; the
// override has to be registered under this same string.
MString MeshNode::drawDbClassification("drawdb/geometry/tvMesh");
MString MeshNode::drawRegistrantId("tvMeshPlugin");
// Null handles until initialize fills them.
MObject MeshNode::aInMesh;
MObject MeshNode::aDummyOut;
MObject MeshNode::aWireframeOpacity;

// The level container exists from construction on, though empty, so compute and boundingBox can
// dereference it without a null test.
MeshNode::MeshNode()
    : m_multiMesh(std::make_shared<MultiMesh>()),
      m_wireframeOpacityDirty(false),
      m_pointsDirty(false),
      m_normalsDirty(false),
      m_topologyDirty(false),
      m_colorsDirty(false)
{
}

MeshNode::~MeshNode() = default;

void* MeshNode::creator() { return new MeshNode(); }

MStatus MeshNode::initialize()
{
    MStatus status;
    MFnTypedAttribute tAttr;
    MFnNumericAttribute nAttr;

    aInMesh = tAttr.create("inputMesh", "inm", MFnData::kMesh, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // Carries no data: reading it runs compute, which loads the input mesh into the levels.
    aDummyOut = nAttr.create("dummyOutput", "dout", MFnNumericData::kBoolean, false, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    nAttr.setHidden(true);
    nAttr.setReadable(true);
    // Not writable: the value comes from compute alone.
    nAttr.setWritable(false);

    // It affects no output, so a change of opacity does not rerun compute; setDependentsDirty
    // passes it to the drawing instead.
    aWireframeOpacity = nAttr.create("wireframeOpacity", "wfo", MFnNumericData::kFloat, 0.5, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aInMesh));
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aDummyOut));
    TV_CHECK_MSTATUS_AND_RETURN_IT(addAttribute(aWireframeOpacity));
    // This dependency is what makes a changed input mesh turn the dummy output dirty, so that the
    // next read runs compute again.
    TV_CHECK_MSTATUS_AND_RETURN_IT(attributeAffects(aInMesh, aDummyOut));
    return MS::kSuccess;
}

// Maya ties the node's MObject to this instance only after the constructor, so the renderable
// state has to be set here.
void MeshNode::postConstructor() { setRenderable(true); }

MStatus MeshNode::compute(const MPlug& plug, MDataBlock& dataBlock)
{
    if (plug.attribute() != aDummyOut) return MS::kSuccess;

    MStatus status;
    MDataHandle inHandle = dataBlock.inputValue(aInMesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObject inputMesh = inHandle.asMesh();
    // Levels loaded earlier stay as they are when the input is null.
    if (inputMesh.isNull())
    {
        MGlobal::displayInfo("Input mesh is null");
        return MS::kFailure;
    }

    // Levels are built once; later computes only push the input's points into every level.
    if (m_multiMesh->m_levels.empty()) TV_CHECK_MSTATUS_AND_RETURN_IT(initMultimesh(inputMesh));

    MFnMesh fnMesh(inputMesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFloatPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(fnMesh.getPoints(points, MSpace::kObject));
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_multiMesh->setAllLevelPoints(Utils::toFloatArray(points)));

    // Runs after the new points are in, since normals follow from positions, and only for the
    // level in use.
    std::shared_ptr<Mesh> level = m_multiMesh->getCurrentLevel();
    if (level) level->computeNormals();

    MDataHandle outHandle = dataBlock.outputValue(aDummyOut, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    outHandle.setBool(true);
    // Marked clean so that further reads skip compute until the input mesh is dirtied again.
    outHandle.setClean();
    return MS::kSuccess;
}

MStatus MeshNode::initMultimesh(MObject& inputMesh)
{
    // Emptied before the extraction: if that fails, m_levels stays empty and the next compute
    // tries the build again.
    m_multiMesh->m_levels.clear();
    m_multiMesh->m_currentLevel = 0;

    std::vector<float> points;
    std::vector<unsigned int> faceConnects;
    std::vector<unsigned int> faceCounts;
    std::vector<unsigned int> triangles;
    ListTable vertexNeighbors;
    ListTable vertexFaces;
    TV_CHECK_MSTATUS_AND_RETURN_IT(MeshExtractor::extract(inputMesh, points, faceConnects, faceCounts, triangles,
                                                          vertexNeighbors, vertexFaces));

    m_multiMesh->m_levels.push_back(
        std::make_shared<Mesh>(std::move(points), std::move(faceConnects), std::move(faceCounts),
                               std::move(vertexNeighbors), std::move(vertexFaces)));
    m_multiMesh->m_currentLevel = 0;
    return MS::kSuccess;
}

void MeshNode::flagAllGeometry()
{
    m_pointsDirty = true;
    m_normalsDirty = true;
    m_topologyDirty = true;
    m_colorsDirty = true;
    // The flags alone trigger no redraw; this call makes Viewport 2.0 run the override again,
    // which then reads them.
    MHWRender::MRenderer::setGeometryDrawDirty(thisMObject(), true);
}

MStatus MeshNode::setDependentsDirty(const MPlug& plug, MPlugArray& plugArray)
{
    const MObject attribute = plug.attribute();
    // Opacity raises only its own flag, so no geometry buffer is asked for.
    if (attribute == aWireframeOpacity)
    {
        m_wireframeOpacityDirty = true;
        MHWRender::MRenderer::setGeometryDrawDirty(thisMObject(), true);
    }
    else if (attribute == aInMesh)
    {
        flagAllGeometry();
    }
    return MPxNode::setDependentsDirty(plug, plugArray);
}

// During evaluation manager playback setDependentsDirty is not called for every frame, so the
// flags for an animated input mesh are raised here. Background contexts are left out, as the flags
// belong to what is on screen.
MStatus MeshNode::postEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode,
                                 PostEvaluationType evalType)
{
    if (evalType != MPxNode::kLeaveDirty && context.isNormal())
    {
        MStatus status;
        const bool inputDirty = evaluationNode.dirtyPlugExists(aInMesh, &status);
        if (status && inputDirty) flagAllGeometry();
    }
    return MS::kSuccess;
}

bool MeshNode::isBounded() const { return true; }

MBoundingBox MeshNode::boundingBox() const
{
    // The level on screen gives the box, so framing and culling follow what is drawn.
    const MultiMesh& multiMesh = *m_multiMesh;
    // The range test comes first, so the pointer test never indexes past the end. With no levels
    // loaded, 0 >= 0 holds and an empty box is returned.
    if (multiMesh.m_currentLevel >= multiMesh.m_levels.size() || !multiMesh.m_levels[multiMesh.m_currentLevel])
        return MBoundingBox();
    return multiMesh.m_levels[multiMesh.m_currentLevel]->getBoundingBox();
}

MSelectionMask MeshNode::getShapeSelectionMask() const { return MSelectionMask(MSelectionMask::kSelectMeshes); }

} // namespace tovrik
