#pragma once
// Bookkeeping of the stand-in Viewport 2.0 that the frame driver and tests read: the render
// item internals, what was uploaded, which shapes asked for a geometry update and the stock
// shader instances still held.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MShaderManager.h>

namespace hostimpl {
namespace render {

struct RenderItemImpl
{
    std::string name;
    MHWRender::MRenderItem::RenderItemType type = MHWRender::MRenderItem::MaterialSceneItem;
    MHWRender::MGeometry::Primitive primitive = MHWRender::MGeometry::kTriangles;
    MHWRender::MGeometry::DrawMode drawMode = MHWRender::MGeometry::kAll;
    unsigned int depthPriority = 0;
    bool enabled = true;
    bool excludedFromPostEffects = true;
    bool castsShadows = false;
    bool receivesShadows = false;
    std::unique_ptr<MHWRender::MShaderInstance> shader;  // the item's own reference
    mutable const MHWRender::MIndexBuffer* indexBuffer = nullptr;
    // Filled by the frame driver: the host made this item (a material item of the shape's
    // shading group), and the colour of that material.
    bool hostMaterial = false;
    float materialColor[3] = {0.5f, 0.5f, 0.5f};
};

// What a vertex or index buffer holds: its committed elements and the memory handed out by
// acquire until commit.
struct BufferStore
{
    std::vector<unsigned char> data;
    std::vector<unsigned char> staging;
    unsigned int count = 0;
    bool acquired = false;
    bool mapped = false;
    // Taken from one process-wide counter at each change (commit, update, unmap, unload).
    unsigned long long stamp = nextStamp();

    static unsigned long long nextStamp();

    BufferStore() = default;
    BufferStore(const BufferStore&) = delete;
    BufferStore& operator=(const BufferStore&) = delete;
    // Large storage goes back to a small pool that new buffers draw from, as a driver reuses
    // freed GPU memory: rebuilding a shape's buffers does not fault in fresh pages each time.
    ~BufferStore();

    // Zero elements give no memory to write into, as with the real buffers.
    void* acquire(unsigned int n, unsigned int elementSize, bool writeOnly);
    bool commit(void* buffer, unsigned int elementSize);
    MStatus update(const void* buffer, unsigned int destOffset, unsigned int n, bool truncateIfSmaller,
                   unsigned int elementSize);
    void* map();
    void unload();
};

struct GeometryImpl
{
    std::vector<std::unique_ptr<MHWRender::MVertexBuffer>> ownedVertex;
    std::vector<std::unique_ptr<MHWRender::MIndexBuffer>> ownedIndex;
    std::vector<MHWRender::MVertexBuffer*> vertex;
    std::vector<MHWRender::MIndexBuffer*> index;
};

// Copies and compares of buffer contents, in blocks on TBB's threads for large ones (a driver's
// upload does not run on the plug-in's thread either). Equality does not depend on the order.
void copyBytes(void* to, const void* from, size_t bytes);
void zeroBytes(void* to, size_t bytes);
bool equalBytes(const void* a, const void* b, size_t bytes);

// Buffer kind names: "position", "normal", "texture", "color", "tangent", "bitangent",
// "tangentWithSign", "index" (any index buffer).
const char* semanticKind(MHWRender::MGeometry::Semantic semantic);
void countUpload(const std::string& kind);
// Uploads (vertex buffer update/commit, index buffer update/commit) per kind since the last clear.
std::map<std::string, int>& uploadCounts();
int uploads(const std::string& kind);
void clearUploadCounts();

// Shapes flagged by MRenderer::setGeometryDrawDirty, by node; true when topology changed.
void markGeometryDirty(const MObject& node, bool topologyChanged);
// Takes the flag of one node (true when it was flagged since the last take).
bool takeGeometryDirty(const MObject& node);
bool isGeometryDirty(const MObject& node);
int geometryDirtyCalls();

// Stock shader instances handed out by the shader manager and not released yet.
int liveStockShaders();
void stockShaderCreated();
void stockShaderReleased();

} // namespace render
} // namespace hostimpl
