/*
 * Turns the sculpt node's flags into buffer uploads and viewport items. Maya calls updateDG, then
 * updateRenderItems, then populateGeometry, and only the first may evaluate the node. So updateDG
 * stores the mesh buffers in m_renderData and the opacity in m_wireframeOpacity, and the later
 * steps work from those members alone. Flags are cleared once handled; an early return on an error
 * leaves the flags not yet handled set, so the next update tries them again.
 */
#include "MeshNode/MeshOverride.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

#include "Mesh/Mesh.h"
#include "MeshNode/MeshNode.h"
#include "MeshNode/MeshOverrideUtils.h"

namespace tovrik {

MHWRender::MPxGeometryOverride* MeshOverride::Creator(const MObject& obj) { return new MeshOverride(obj); }

// The opacity starts at the attribute's own default of 0.5, because updateDG reads the plug only
// after its flag is raised.
MeshOverride::MeshOverride(const MObject& obj)
    : MHWRender::MPxGeometryOverride(obj), m_node(obj), m_wireframeOpacity(0.5f)
{
}

MeshOverride::~MeshOverride() = default;

MHWRender::DrawAPI MeshOverride::supportedDrawAPIs() const { return MHWRender::kAllDevices; }

bool MeshOverride::hasUIDrawables() const { return true; }

void MeshOverride::updateDG()
{
    if (!m_dagPath.isValid())
    {
        if (!MDagPath::getAPathTo(m_node, m_dagPath))
        {
            MGlobal::displayError("MeshOverride: failed to get DAG path");
            return;
        }
    }

    MFnDependencyNode fnNode(m_node);
    MeshNode* node = dynamic_cast<MeshNode*>(fnNode.userNode());
    if (!node)
    {
        MGlobal::displayError("MeshOverride: failed to cast to MeshNode");
        return;
    }

    // Topology comes first because the full build also covers points, normals and colours, so all
    // four flags are cleared together. The single-buffer branch needs an earlier build; until
    // there is one, its flags simply stay set.
    if (node->m_topologyDirty)
    {
        MStatus status;
        MPlug dummyPlug = fnNode.findPlug(MeshNode::aDummyOut, false, &status);
        if (!status)
        {
            MGlobal::displayError("MeshOverride: failed to find dummy output plug");
            return;
        }
        // Pulling the output runs the node's compute, which brings the levels up to date.
        dummyPlug.asBool();

        // Fetched after the pull, since the first compute is what creates the level.
        std::shared_ptr<Mesh> level = node->m_multiMesh->getCurrentLevel();
        if (!level)
        {
            MGlobal::displayError("MeshOverride: invalid mesh");
            return;
        }
        // A fresh object replaces every buffer, so no indices or sizes of the previous topology
        // survive.
        m_renderData.reset(new MeshRenderData());
        m_renderData->build(level->activePoints(), level->m_normals, level->m_vertexColors, level->m_triangles,
                            level->m_wireframeIndices);
        node->m_pointsDirty = false;
        node->m_normalsDirty = false;
        node->m_topologyDirty = false;
        node->m_colorsDirty = false;
    }
    else if (m_renderData)
    {
        // After a brush stamp only single buffers change; their statuses are not looked at, so a
        // level of another size leaves the buffer as it was.
        if (node->m_pointsDirty)
        {
            if (std::shared_ptr<Mesh> level = node->m_multiMesh->getCurrentLevel())
                m_renderData->setPoints(level->activePoints());
            node->m_pointsDirty = false;
        }
        if (node->m_normalsDirty)
        {
            if (std::shared_ptr<Mesh> level = node->m_multiMesh->getCurrentLevel())
                m_renderData->setNormals(level->m_normals);
            node->m_normalsDirty = false;
        }
        if (node->m_colorsDirty)
        {
            if (std::shared_ptr<Mesh> level = node->m_multiMesh->getCurrentLevel())
                m_renderData->setVertexColors(level->m_vertexColors);
            node->m_colorsDirty = false;
        }
    }

    // Independent of the mesh branches, so an opacity change costs no buffer upload. If the value
    // cannot be read, the previous opacity stays in use and the flag remains set.
    if (node->m_wireframeOpacityDirty)
    {
        MStatus status;
        MPlug opacityPlug = fnNode.findPlug(MeshNode::aWireframeOpacity, false, &status);
        if (!status) MGlobal::displayError("MeshOverride: failed to find wireframe opacity plug");
        const float opacity = opacityPlug.asFloat(&status);
        if (!status)
        {
            MGlobal::displayError("MeshOverride: failed to get wireframe opacity value");
            return;
        }
        m_wireframeOpacity = opacity;
        node->m_wireframeOpacityDirty = false;
    }
}

// Both wireframe items draw the same edges and differ in draw mode: fully opaque in wireframe
// display, and at the node's opacity over the shaded surface, so half transparent at the default
// of 0.5. The names must differ, as items are found again by name.
void MeshOverride::updateRenderItems(const MDagPath& path, MHWRender::MRenderItemList& list)
{
    MeshOverrideUtils::addVertexColorOverlayItem(list);
    MeshOverrideUtils::addWireframeItem(m_dagPath, list, 1.0f, MHWRender::MGeometry::kWireframe, "tvWireframeItem");
    MeshOverrideUtils::addWireframeItem(m_dagPath, list, m_wireframeOpacity, MHWRender::MGeometry::kShaded,
                                        "tvWireframeShadedItem");
}

void MeshOverride::addUIDrawables(const MDagPath& path, MHWRender::MUIDrawManager& drawManager,
                                  const MHWRender::MFrameContext& frameContext)
{
}

void MeshOverride::populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                                    const MHWRender::MRenderItemList& renderItems, MHWRender::MGeometry& data)
{
    // Without a finished build there is nothing to hand over, so the request is left unanswered.
    if (!m_renderData || !m_renderData->m_positionBuffer || !m_renderData->m_normalBuffer ||
        !m_renderData->m_triangleIndexBuffer || !m_renderData->m_edgeIndexBuffer)
        return;

    const MHWRender::MVertexBufferDescriptorList& descriptors = requirements.vertexRequirements();
    MHWRender::MVertexBufferDescriptor descriptor;
    for (int i = 0; i < descriptors.length(); ++i)
    {
        if (!descriptors.getDescriptor(i, descriptor)) continue;
        switch (descriptor.semantic())
        {
        case MHWRender::MGeometry::kColor: data.addVertexBuffer(m_renderData->m_colorBuffer.get()); break;
        case MHWRender::MGeometry::kPosition: data.addVertexBuffer(m_renderData->m_positionBuffer.get()); break;
        case MHWRender::MGeometry::kNormal: data.addVertexBuffer(m_renderData->m_normalBuffer.get()); break;
        default: break;
        }
    }

    for (int i = 0; i < renderItems.length(); ++i)
    {
        const MHWRender::MRenderItem* item = renderItems.itemAt(i);
        if (!item) continue;
        // The primitive type picks the index buffer: triangle items, the colour overlay among
        // them, get the triangles, and all others get the edges. An item with a further primitive
        // type would need its own case. The buffers stay owned by m_renderData.
        if (item->primitive() == MHWRender::MGeometry::kTriangles)
            item->associateWithIndexBuffer(m_renderData->m_triangleIndexBuffer.get());
        else
            item->associateWithIndexBuffer(m_renderData->m_edgeIndexBuffer.get());
    }
}

// Releases nothing, because the buffers have to last until the next update, which may replace just
// one of them.
void MeshOverride::cleanUp() {}

} // namespace tovrik
