#include "Context/MeshSwitching.h"

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSet.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MSelectionList.h>
#include <maya/MViewport2Renderer.h>

#include <limits>
#include <memory>

#include "Context/TvMeshInfo.h"
#include "MeshNode/MeshNode.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/EigenUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

namespace {

// Leaves nodeFn attached to the deformer, so callers go on to find plugs with it. The check is by
// type id, not by name, because the child attributes used later exist only on that node type.
MStatus requireCorrectiveShape(const MObject& deformer, MFnDependencyNode& nodeFn)
{
    TV_CHECK_MSTATUS_AND_RETURN_IT(nodeFn.setObject(deformer));
    MStatus status;
    const MTypeId typeId = nodeFn.typeId(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    if (typeId != CorrectiveShape::id)
    {
        MGlobal::displayError(MString("Deformer is not a CorrectiveShape: ") + nodeFn.name());
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// Puts a tvMesh shape in place of one mesh. Every modifier that ran is appended to done, so
// a failure later in the set-up can take the scene back.
MStatus switchMesh(const MObject& mesh, MObjectArray& tvMeshes, std::vector<std::unique_ptr<MDGModifier>>& done)
{
    MStatus status;
    MObject transform;
    TV_CHECK_MSTATUS_AND_RETURN_IT(MeshSwitching::getTransform(mesh, transform));

    // The shape gets a modifier of its own, run at once, because it must be in the scene before
    // its plugs are looked up and connected below. It is created under the mesh's own transform,
    // so it stands exactly where the mesh does.
    done.push_back(std::make_unique<MDagModifier>());
    MDagModifier& dagModifier = static_cast<MDagModifier&>(*done.back());
    const MObject tvMesh = dagModifier.createNode(MeshNode::name, transform, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(dagModifier.doIt());
    tvMeshes.append(tvMesh);

    MFnDependencyNode meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFnDependencyNode tvMeshFn(tvMesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MPlug outMesh = meshFn.findPlug("outMesh", true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MPlug visibility = meshFn.findPlug("visibility", true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MPlug inputMesh = tvMeshFn.findPlug("inputMesh", true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const MPlug dummyOutput = tvMeshFn.findPlug("dummyOutput", true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    done.push_back(std::make_unique<MDGModifier>());
    MDGModifier& modifier = *done.back();
    // The output is set before the connection: setting it leaves it clean, and the connection
    // then dirties it, so the shape's first draw loads the mesh instead of waiting for the rig
    // to change.
    TV_CHECK_MSTATUS_AND_RETURN_IT(modifier.newPlugValueBool(dummyOutput, true));
    TV_CHECK_MSTATUS_AND_RETURN_IT(modifier.connect(outMesh, inputMesh));
    // The mesh is hidden, not removed: it still feeds inputMesh through outMesh, and
    // finishSculpting only has to show it again.
    TV_CHECK_MSTATUS_AND_RETURN_IT(modifier.newPlugValueBool(visibility, false));
    TV_CHECK_MSTATUS_AND_RETURN_IT(modifier.doIt());

    TV_CHECK_MSTATUS_AND_RETURN_IT(MeshSwitching::copyShader(mesh, tvMesh));
    return MS::kSuccess;
}

} // namespace

// Starts from an empty state, so a second call does not append to the lists of the first. A
// deformer that reaches no mesh gives success with no shapes.
MStatus MeshSwitching::initSculpt(const MString& deformerName)
{
    clear();

    MSelectionList list;
    TV_CHECK_MSTATUS_AND_RETURN_IT(list.add(deformerName, false));
    TV_CHECK_MSTATUS_AND_RETURN_IT(list.getDependNode(0, m_deformer));
    TV_CHECK_MSTATUS_AND_RETURN_IT(getDeformedMeshes(m_deformer, m_meshes, &m_geometryIndices));

    // Lives only for this call, as the undo list of the set-up. Each mesh adds two modifiers, the
    // shape's creation and then its connection. If the second mesh fails after its creation, the
    // list is create, connect, create, and it is undone from the back, so a connection goes before
    // the shape it leads to.
    std::vector<std::unique_ptr<MDGModifier>> done;
    for (unsigned int i = 0; i < m_meshes.length(); ++i)
    {
        const MStatus status = switchMesh(m_meshes[i], m_tvMeshes, done);
        if (!status)
        {
            // Leave the scene as it was: the shapes made so far go, the meshes hidden so far
            // come back, and nothing here names them any more.
            for (auto it = done.rbegin(); it != done.rend(); ++it) TV_CHECK_MSTATUS((*it)->undoIt());
            clear();
            return status;
        }
    }
    return MS::kSuccess;
}

// Works from the node lists with fresh modifiers, since those of initSculpt ended with that call.
// The meshes are shown first and the shapes deleted afterwards.
MStatus MeshSwitching::finishSculpting()
{
    // Each mesh and shape is handled even when an earlier one fails, so one bad node does not
    // leave the rest of the scene switched; the first failure is returned.
    MStatus result = MS::kSuccess;
    // Returns whether the step worked, so a loop can skip the rest of that node. Only the first
    // failure is stored: if the second mesh and the first shape both fail, the mesh's status is
    // returned.
    auto keep = [&result](const MStatus& status) {
        if (!status && result) result = status;
        return static_cast<bool>(status);
    };

    for (unsigned int i = 0; i < m_meshes.length(); ++i)
    {
        MStatus status;
        MFnDependencyNode meshFn(m_meshes[i], &status);
        TV_CHECK_MSTATUS(status);
        if (!keep(status)) continue;
        const MPlug visibility = meshFn.findPlug("visibility", true, &status);
        TV_CHECK_MSTATUS(status);
        if (!keep(status)) continue;
        MDGModifier modifier;
        status = modifier.newPlugValueBool(visibility, true);
        TV_CHECK_MSTATUS(status);
        if (!keep(status)) continue;
        status = modifier.doIt();
        TV_CHECK_MSTATUS(status);
        keep(status);
    }

    // One modifier for each shape, so a shape that cannot be deleted does not hold back the
    // others.
    for (unsigned int i = 0; i < m_tvMeshes.length(); ++i)
    {
        MDGModifier modifier;
        MStatus status = modifier.deleteNode(m_tvMeshes[i]);
        TV_CHECK_MSTATUS(status);
        if (!keep(status)) continue;
        status = modifier.doIt();
        TV_CHECK_MSTATUS(status);
        keep(status);
    }

    // The shapes are gone (or were not ours to delete): no later operation may reach them.
    m_tvMeshes.clear();
    m_basePlugs.clear();
    m_offsetPlugs.clear();
    m_tweakPlugs.clear();
    return result;
}

// Only forgets the nodes and does not touch the scene. To take live shapes out, use
// finishSculpting, which needs these lists still filled.
void MeshSwitching::clear()
{
    m_deformer = MObject();
    m_meshes.clear();
    m_tvMeshes.clear();
    m_offsetPlugs.clear();
    m_geometryIndices.clear();
}

// Runs at each sculpting press, so a layer selected since the last stroke is picked up. The old
// plugs go first: if anything below fails, the shapes are left without a layer instead of with the
// previous one.
MStatus MeshSwitching::updateSelectedLayerData()
{
    m_basePlugs.clear();
    m_offsetPlugs.clear();
    m_tweakPlugs.clear();

    MPlugArray layers;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getSelectedLayers(m_deformer, layers));
    if (layers.length() == 0)
    {
        MStatus status;
        MFnDependencyNode deformerFn(m_deformer, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MGlobal::displayError(MString("No layers selected in deformer: ") + deformerFn.name());
        return MS::kFailure;
    }

    // Each shape takes the perGeo element of its own geometry index; a geometry the layer has
    // no element for cannot be sculpted into it.
    const MStatus found = getLayerChildPlugs(layers[0], m_basePlugs, m_offsetPlugs, m_tweakPlugs, &m_geometryIndices);
    // With several layers selected only the first in the array is used. The three lists must be as
    // long as the shape list, because they are paired by position. With three shapes and a layer
    // lacking the third geometry, two plugs of each kind are found and the press is refused.
    if (found && m_offsetPlugs.length() == m_tvMeshes.length() && m_basePlugs.length() == m_tvMeshes.length() &&
        m_tweakPlugs.length() == m_tvMeshes.length())
        return MS::kSuccess;
    MGlobal::displayError("Number of geometries in selected layer and tvMeshes do not match.");
    return MS::kFailure;
}

// The shapes carry plugs only when all three plug lists match them in length; otherwise every
// record holds its shape alone. Callers can therefore still hit and display shapes before a layer
// has been chosen.
MStatus MeshSwitching::getMeshInfos(std::vector<TvMeshInfo>& meshInfos)
{
    meshInfos.clear();
    const unsigned int count = m_tvMeshes.length();
    const bool bound = m_basePlugs.length() == count && m_offsetPlugs.length() == count &&
                       m_tweakPlugs.length() == count;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (bound)
            meshInfos.emplace_back(m_tvMeshes[i], m_basePlugs[i], m_offsetPlugs[i], m_tweakPlugs[i]);
        else
            meshInfos.emplace_back(m_tvMeshes[i]);
    }
    return MS::kSuccess;
}

// Handles the shapes in order and stops at the first that fails. The operation name is compared
// inside the loop, so with no shapes any name succeeds.
MStatus MeshSwitching::applyOperation(const MString& operation)
{
    for (unsigned int i = 0; i < m_tvMeshes.length(); ++i)
    {
        MStatus status;
        MFnDependencyNode nodeFn(m_tvMeshes[i], &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MPxNode* userNode = nodeFn.userNode(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        MeshNode* node = dynamic_cast<MeshNode*>(userNode);
        if (!node) return MS::kFailure;

        const std::shared_ptr<MultiMesh> multiMesh = node->m_multiMesh;
        if (!multiMesh)
        {
            MGlobal::displayError("MeshNode does not have a MultiMesh.");
            return MS::kFailure;
        }
        if (operation == "down")
        {
            // Level 0 is the lowest index, so there is nothing to step down to; reverseSubdivision
            // is asked instead.
            if (multiMesh->m_currentLevel == 0)
                TV_CHECK_MSTATUS_AND_RETURN_IT(multiMesh->reverseSubdivision());
            else
                TV_CHECK_MSTATUS_AND_RETURN_IT(multiMesh->levelDown());
        }
        else if (operation == "up")
        {
            TV_CHECK_MSTATUS_AND_RETURN_IT(multiMesh->levelUp());
        }
        else
        {
            MGlobal::displayError(MString("Unknown operation: ") + operation);
            return MS::kFailure;
        }
        // Another level has its own vertices and faces, so all four kinds of draw data are marked
        // out of date. Viewport 2.0 must also be told, or it may go on drawing the geometry it
        // holds.
        node->m_pointsDirty = node->m_normalsDirty = node->m_topologyDirty = node->m_colorsDirty = true;
        MHWRender::MRenderer::setGeometryDrawDirty(m_tvMeshes[i], true);
    }
    return MS::kSuccess;
}

// Takes a ray in world space and returns the position in meshInfos of the nearest shape hit, or
// -1. hitPoint and hitNormal are in world space and are written only on a hit, so callers must
// test the result before using them.
int MeshSwitching::hitMeshes(std::vector<TvMeshInfo>& meshInfos, const Eigen::Vector3f& origin,
                             const Eigen::Vector3f& direction, Eigen::Vector3f& hitPoint, Eigen::Vector3f& hitNormal)
{
    int answer = -1;
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < meshInfos.size(); ++i)
    {
        const std::shared_ptr<MultiMesh> multiMesh = meshInfos[i].getMultiMesh();
        // A shape without a level to hit (not computed yet) is a miss.
        if (!multiMesh || multiMesh->m_currentLevel >= multiMesh->m_levels.size()) continue;
        const std::shared_ptr<Mesh> level = multiMesh->m_levels[multiMesh->m_currentLevel];
        if (!level) continue;

        const Eigen::Matrix4f world = meshInfos[i].getTransform();
        const Eigen::Matrix4f inverse = world.inverse();
        // A transform scaled to zero has no inverse: its shape cannot be hit.
        if (!inverse.allFinite()) continue;
        // The ray is moved into the shape's space instead of moving the whole mesh into the world.
        // Scale changes the direction's length, hence the normalising; a zero direction is left as
        // it is to avoid dividing by zero.
        Ray ray;
        ray.origin = EigenUtils::transformPoint(inverse, origin);
        ray.direction = EigenUtils::transformVector(inverse, direction);
        if (ray.direction.squaredNorm() > 0.0f) ray.direction.normalize();
        if (!ray.origin.allFinite() || !ray.direction.allFinite()) continue;

        Eigen::Vector3f localPoint, localNormal;
        if (!level->intersectRayLocal(ray, localPoint, localNormal)) continue;

        const Eigen::Vector3f worldPoint = EigenUtils::transformPoint(world, localPoint);
        // Normals go through the inverse transpose, so a non-uniform scale keeps them
        // perpendicular to the surface.
        Eigen::Vector3f worldNormal = inverse.topLeftCorner<3, 3>().transpose() * localNormal;
        // The inverse transpose changes the length as well. With a scale of (2, 1, 1), a local
        // normal along (1, 1, 0) becomes (0.5, 1, 0), which is still perpendicular to the scaled
        // tangent (2, -1, 0).
        if (worldNormal.squaredNorm() > 0.0f) worldNormal.normalize();
        // Measured in the world, because local distances of differently scaled shapes cannot be
        // compared. With a scale of 2, a ray from z = 10 starts at local z = 5; a hit at local z =
        // 1 is 4 away there but 8 away in the world. On a tie the earlier shape stays.
        const float distance = (worldPoint - origin).norm();
        if (distance < best)
        {
            best = distance;
            hitPoint = worldPoint;
            hitNormal = worldNormal;
            answer = static_cast<int>(i);
        }
    }
    return answer;
}

// Appends to meshes and, when given, to geometryIndices in step, without emptying either first. An
// output that leads to no mesh adds nothing, so a position in the list is not a geometry index:
// with outputs 0 and 2 connected, meshes[1] belongs to geometry 2.
MStatus MeshSwitching::getDeformedMeshes(const MObject& deformer, MObjectArray& meshes,
                                         std::vector<unsigned int>* geometryIndices)
{
    MStatus status;
    MFnDependencyNode deformerFn;
    TV_CHECK_MSTATUS_AND_RETURN_IT(requireCorrectiveShape(deformer, deformerFn));

    MPlug outputGeom = deformerFn.findPlug(MPxGeometryFilter::outputGeom, true, &status);
    if (!status || outputGeom.isNull())
    {
        MGlobal::displayError("Could not find outputGeom plug on deformer.");
        return MS::kFailure;
    }

    const unsigned int count = outputGeom.numElements(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    for (unsigned int i = 0; i < count; ++i)
    {
        MPlug element = outputGeom.elementByPhysicalIndex(i, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        const unsigned int geometryIndex = element.logicalIndex(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        // Follows the connections downstream from this one output plug, so each geometry finds its
        // own mesh. The break below keeps just the first mesh met, which gives at most one for
        // each output.
        MItDependencyGraph it(element, MFn::kMesh, MItDependencyGraph::kDownstream, MItDependencyGraph::kDepthFirst,
                              MItDependencyGraph::kPlugLevel, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        for (; !it.isDone(); it.next())
        {
            const MObject node = it.currentItem(&status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            if (!node.hasFn(MFn::kMesh)) continue;
            meshes.append(node);
            if (geometryIndices) geometryIndices->push_back(geometryIndex);
            break;
        }
    }
    return MS::kSuccess;
}

// Appends the selected layers in the array's physical order. Finding none is a success with
// nothing appended, so the caller has to check the length.
MStatus MeshSwitching::getSelectedLayers(const MObject& deformer, MPlugArray& layers)
{
    MStatus status;
    MFnDependencyNode deformerFn;
    TV_CHECK_MSTATUS_AND_RETURN_IT(requireCorrectiveShape(deformer, deformerFn));

    const MPlug layerArray = deformerFn.findPlug(CorrectiveShape::aLayer, true, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    const unsigned int count = layerArray.numElements(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    // Physical indices run without gaps from 0 to the count, while logical indices can have holes
    // where layers were removed.
    for (unsigned int i = 0; i < count; ++i)
    {
        const MPlug layer = layerArray.elementByPhysicalIndex(i, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        const MPlug selected = layer.child(CorrectiveShape::aSelected, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        const bool isSelected = selected.asBool(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        if (isSelected) layers.append(layer);
    }
    return MS::kSuccess;
}

// With geometryIndices the plugs come out in the order of that list, one set for each entry, and a
// missing geometry is a failure. With null, every existing element is taken in physical order.
MStatus MeshSwitching::getLayerChildPlugs(const MPlug& layer, MPlugArray& basePlugs, MPlugArray& offsetPlugs,
                                          MPlugArray& tweakPlugs, const std::vector<unsigned int>* geometryIndices)
{
    MStatus status;
    MPlug perGeo = layer.child(CorrectiveShape::aPerGeometry, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);

    // The plugs outlive this call (a stroke's undo record keeps them): they are kept
    // non-networked, so later changes to the graph leave them good.
    auto appendChildren = [&](const MPlug& element) -> MStatus {
        MStatus st;
        MPlug base, offset, tweak;
        TV_CHECK_MSTATUS_AND_RETURN_IT(
            Utils::getNonNetworkedPlug(element.child(CorrectiveShape::aBasePoints, &st), base));
        TV_CHECK_MSTATUS_AND_RETURN_IT(st);
        TV_CHECK_MSTATUS_AND_RETURN_IT(
            Utils::getNonNetworkedPlug(element.child(CorrectiveShape::aOffsetPoints, &st), offset));
        TV_CHECK_MSTATUS_AND_RETURN_IT(st);
        TV_CHECK_MSTATUS_AND_RETURN_IT(
            Utils::getNonNetworkedPlug(element.child(CorrectiveShape::aTweakLocation, &st), tweak));
        TV_CHECK_MSTATUS_AND_RETURN_IT(st);
        // Appended only once all three plugs have been found, so the lists stay equally long even
        // when an element fails.
        basePlugs.append(base);
        offsetPlugs.append(offset);
        tweakPlugs.append(tweak);
        return MS::kSuccess;
    };

    if (!geometryIndices)
    {
        const unsigned int count = perGeo.numElements(&status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        for (unsigned int i = 0; i < count; ++i)
        {
            const MPlug element = perGeo.elementByPhysicalIndex(i, &status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(status);
            TV_CHECK_MSTATUS_AND_RETURN_IT(appendChildren(element));
        }
        return MS::kSuccess;
    }

    // The existing indices are checked first because elementByLogicalIndex can create an element
    // that is not there, which would add an empty geometry to the layer. With elements 0 and 2
    // present, a request for 1 fails here instead.
    MIntArray existing;
    perGeo.getExistingArrayAttributeIndices(existing, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    for (const unsigned int geometryIndex : *geometryIndices)
    {
        bool present = false;
        for (unsigned int k = 0; k < existing.length() && !present; ++k)
            present = existing[k] == static_cast<int>(geometryIndex);
        if (!present) return MS::kFailure;
        const MPlug element = perGeo.elementByLogicalIndex(geometryIndex, &status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(status);
        TV_CHECK_MSTATUS_AND_RETURN_IT(appendChildren(element));
    }
    return MS::kSuccess;
}

// Gives the direct parent of the shape, found by taking one step up its DAG path. For an instanced
// shape this is the parent of just one instance.
MStatus MeshSwitching::getTransform(const MObject& shape, MObject& transform)
{
    MStatus status;
    MFnDagNode dagFn(shape, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MDagPath path;
    TV_CHECK_MSTATUS_AND_RETURN_IT(dagFn.getPath(path));
    TV_CHECK_MSTATUS_AND_RETURN_IT(path.pop());
    transform = path.node(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    return MS::kSuccess;
}

MStatus MeshSwitching::copyShader(const MObject& mesh, const MObject& tvMesh)
{
    MStatus status;
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MObjectArray sets, components;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getConnectedSetsAndMembers(0, sets, components, true));
    if (sets.length() == 0)
    {
        MGlobal::displayWarning("No shading group found to assign.");
        return MS::kSuccess;
    }
    MFnSet setFn(sets[0], &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    if (!setFn.addMember(tvMesh)) MGlobal::displayWarning("Could not assign shader to tvMesh.");
    return MS::kSuccess;
}

} // namespace tovrik
