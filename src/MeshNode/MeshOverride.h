#pragma once
#include <maya/MDagPath.h>
#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MPxGeometryOverride.h>

#include <memory>

#include "Mesh/MeshRenderData.h"

namespace tovrik {

// Viewport 2.0 drawing of the sculpt shape: the current level's surface through the shape's
// material items, a transparent colour-per-vertex mask overlay and black wireframe lines. Only
// what the node's dirty flags ask for is uploaded: a full rebuild on topology, single vertex
// buffers for points, normals and colours.
class MeshOverride : public MHWRender::MPxGeometryOverride
{
public:
    static MHWRender::MPxGeometryOverride* Creator(const MObject& obj);
    ~MeshOverride() override;

    MHWRender::DrawAPI supportedDrawAPIs() const override;
    bool hasUIDrawables() const override;
    void updateDG() override;
    void updateRenderItems(const MDagPath& path, MHWRender::MRenderItemList& list) override;
    void addUIDrawables(const MDagPath& path, MHWRender::MUIDrawManager& drawManager,
                        const MHWRender::MFrameContext& frameContext) override;
    void populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                          const MHWRender::MRenderItemList& renderItems, MHWRender::MGeometry& data) override;
    void cleanUp() override;

    MObject m_node;
    MDagPath m_dagPath;
    std::unique_ptr<MeshRenderData> m_renderData;
    float m_wireframeOpacity;

private:
    MeshOverride(const MObject& obj);
};

} // namespace tovrik
