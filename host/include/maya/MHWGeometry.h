/*
 * Carries vertex and index data from the code that produces it to the host that draws it. The
 * streams the shaders read are announced as descriptors in the requirements. Buffers matching them
 * are created through the geometry container and filled by acquire and commit, by update or by map
 * and unmap. An index buffer is then associated with a render item, which adds the primitive, draw
 * mode, depth priority and shader. On the host side, the frame driver reads the stored bytes back
 * and compares content stamps to decide what to copy again.
 */
#pragma once
// Viewport 2.0 geometry: vertex and index buffers, their descriptors, render items and the
// geometry container a geometry override fills.
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>
#include <vector>

namespace hostimpl { namespace render { struct RenderItemImpl; struct GeometryImpl; struct BufferStore; } }

MAYA_NAMESPACE_OPEN

namespace MHWRender {

class MGeometry
{
public:
    enum Primitive
    {
        kInvalidPrimitive,
        kPoints,
        kLines,
        kLineStrip,
        kTriangles,
        kTriangleStrip,
        kAdjacentTriangles,
        kAdjacentTriangleStrip,
        kAdjacentLines,
        kAdjacentLineStrip,
        kPatch
    };

    enum DataType
    {
        kInvalidType,
        kFloat,
        kDouble,
        kChar,
        kUnsignedChar,
        kInt16,
        kUnsignedInt16,
        kInt32,
        kUnsignedInt32
    };

    enum Semantic
    {
        kInvalidSemantic,
        kPosition,
        kNormal,
        kTexture,
        kColor,
        kTangent,
        kBitangent,
        kTangentWithSign
    };

    enum DrawMode
    {
        kWireframe = 1 << 0,
        kShaded = 1 << 1,
        kTextured = 1 << 2,
        kBoundingBox = 1 << 3,
        kSelectionOnly = 1 << 4,
        kSelectionHighlighting = 1 << 5,
        // The four display modes as one mask: 1 + 2 + 4 + 8 = 15. The two selection flags, 16 and
        // 32, lie outside it, so an item meant for them has to name them explicitly. Combining
        // flags with | yields an int, which needs a cast back to DrawMode before it can be passed
        // on.
        kAll = kWireframe | kShaded | kTextured | kBoundingBox
    };

    MVertexBuffer* createVertexBuffer(const MVertexBufferDescriptor& descriptor);
    MIndexBuffer* createIndexBuffer(MGeometry::DataType type);
    bool addVertexBuffer(MVertexBuffer* buffer);
    bool addIndexBuffer(MIndexBuffer* buffer);
    int vertexBufferCount() const;
    const MVertexBuffer* vertexBuffer(int index) const;
    MVertexBuffer* vertexBuffer(int index);
    int indexBufferCount() const;
    const MIndexBuffer* indexBuffer(int index) const;
    MIndexBuffer* indexBuffer(int index);

    static unsigned int dataTypeSize(MGeometry::DataType type);

    // Host side: the frame driver makes one per populateGeometry call.
    MGeometry();
    // Must be defined where GeometryImpl is complete: this header only forward declares it, and
    // unique_ptr cannot delete an incomplete type. The same holds for the other classes here that
    // keep a unique_ptr to a hostimpl type.
    ~MGeometry();
    MGeometry(const MGeometry&) = delete;
    MGeometry& operator=(const MGeometry&) = delete;

private:
    std::unique_ptr<hostimpl::render::GeometryImpl> m_impl;
};

// A plain value type, so copies are independent. The dimension counts components per vertex, not
// bytes: kFloat with dimension 3 is three floats, 12 bytes, so 100 tightly packed vertices take
// 1200 bytes.
class MVertexBufferDescriptor
{
public:
    MVertexBufferDescriptor();
    MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic, MGeometry::DataType dataType,
                            int dimension);
    MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic, const MString& semanticName,
                            MGeometry::DataType dataType, int dimension);

    MString name() const;
    MGeometry::Semantic semantic() const;
    MString semanticName() const;
    MGeometry::DataType dataType() const;
    int dimension() const;
    int offset() const;
    int stride() const;

    void setName(const MString& name);
    void setSemantic(MGeometry::Semantic semantic);
    void setSemanticName(const MString& semanticName);
    void setDataType(MGeometry::DataType type);
    void setDimension(int dimension);
    void setOffset(int offset);
    void setStride(int stride);

private:
    MString m_name;
    // Unless a constructor or setter replaces these defaults, the semantic and data type are
    // invalid and the dimension is 0, which describes no usable stream.
    MGeometry::Semantic m_semantic = MGeometry::kInvalidSemantic;
    MString m_semanticName;
    MGeometry::DataType m_dataType = MGeometry::kInvalidType;
    int m_dimension = 0;
    int m_offset = 0;
    int m_stride = 0;
};

class MVertexBufferDescriptorList
{
public:
    MVertexBufferDescriptorList();
    ~MVertexBufferDescriptorList();

    int length() const;
    // Fills the caller's own object, so changing desc afterwards does not alter the list. Check
    // the returned bool before using it.
    bool getDescriptor(int index, MVertexBufferDescriptor& desc) const;
    bool append(const MVertexBufferDescriptor& desc);
    bool removeAt(int index);
    void clear();

private:
    std::vector<MVertexBufferDescriptor> m_list;
};

// Owns its storage and cannot be copied, so it is handed around by pointer and its address has to
// stay valid for whoever holds it. Because a content stamp is unique across buffers, a new buffer
// that happens to reuse a freed address is still recognised as changed.
class MVertexBuffer
{
public:
    MVertexBuffer(const MVertexBufferDescriptor& descriptor, bool softwareStaged = true);
    ~MVertexBuffer();
    MVertexBuffer(const MVertexBuffer&) = delete;
    MVertexBuffer& operator=(const MVertexBuffer&) = delete;

    const MVertexBufferDescriptor& descriptor() const;
    unsigned int vertexCount() const;
    bool hasCustomResourceHandle() const;
    void* resourceHandle() const;

    void* acquire(unsigned int size, bool writeOnly);
    void commit(void* buffer);
    MStatus update(const void* buffer, unsigned int destOffset, unsigned int numVerts, bool truncateIfSmaller);
    void* map();
    void unmap();
    void unload();

    // Host side: the uploaded data, dimension values of the descriptor's type per vertex.
    const std::vector<unsigned char>& hostData() const;
    // Host side: changes with every change of the content (never the same for two contents, of
    // this or any other buffer), so the frame driver copies a buffer only when it changed.
    unsigned long long hostStamp() const;

private:
    unsigned int elementSize() const;

    MVertexBufferDescriptor m_descriptor;
    std::unique_ptr<hostimpl::render::BufferStore> m_store;
};

// Maps names to buffers through raw pointers. The array itself can be copied, and both copies then
// refer to the same buffers rather than to duplicates.
class MVertexBufferArray
{
public:
    MVertexBufferArray();
    ~MVertexBufferArray();

    MStatus addBuffer(const MString& name, MVertexBuffer* buffer);
    bool removeBuffer(const MString& name);
    void clear();
    unsigned int count() const;
    MVertexBuffer* getBuffer(const MString& name) const;
    MVertexBuffer* getBuffer(unsigned int index) const;
    MString getName(unsigned int index) const;

private:
    std::vector<std::pair<MString, MVertexBuffer*>> m_buffers;
};

// The data type fixes the width of a stored index. Six kUnsignedInt16 indices take 12 bytes in
// hostData, while hostIndices returns a new vector of six 32-bit values. A 16-bit index cannot
// address a vertex beyond 65535.
class MIndexBuffer
{
public:
    MIndexBuffer(MGeometry::DataType type, bool softwareStaged = true);
    ~MIndexBuffer();
    MIndexBuffer(const MIndexBuffer&) = delete;
    MIndexBuffer& operator=(const MIndexBuffer&) = delete;

    MGeometry::DataType dataType() const;
    unsigned int size() const;
    bool hasCustomResourceHandle() const;
    void* resourceHandle() const;

    void* acquire(unsigned int size, bool writeOnly);
    void commit(void* buffer);
    MStatus update(const void* buffer, unsigned int destOffset, unsigned int numIndices, bool truncateIfSmaller);
    void* map();
    void unmap();
    void unload();

    // Host side: the committed indices, widened to 32 bits.
    std::vector<unsigned int> hostIndices() const;
    // Host side: the committed indices as stored, in the buffer's data type.
    const std::vector<unsigned char>& hostData() const;
    // Host side: as MVertexBuffer::hostStamp.
    unsigned long long hostStamp() const;

private:
    MGeometry::DataType m_type;
    std::unique_ptr<hostimpl::render::BufferStore> m_store;
};

class MGeometryRequirements
{
public:
    MGeometryRequirements();
    ~MGeometryRequirements();

    // Refers to the member list, so the reference must not outlive this object.
    const MVertexBufferDescriptorList& vertexRequirements() const;

    // Host side: the frame driver adds what the items' shaders read.
    void addVertexRequirement(const MVertexBufferDescriptor& desc);

private:
    MVertexBufferDescriptorList m_vertex;
};

// The constructor and destructor are private, so outside code has to go through Create and
// Destroy; items cannot live on the stack or be deleted directly. MRenderItemList is a friend so
// that it can delete the items it owns.
class MRenderItem
{
public:
    enum RenderItemType
    {
        MaterialSceneItem,
        NonMaterialSceneItem,
        DecorationItem,
        OverrideNonMaterialItem
    };

    static MRenderItem* Create(const MString& name, RenderItemType type, MGeometry::Primitive primitive);
    // Takes the pointer by reference, so it can change the caller's variable, but other copies of
    // the pointer are left dangling. An item that a list already owns must not be passed here, or
    // it would be destroyed twice.
    static void Destroy(MRenderItem*& item);

    MString name() const;
    RenderItemType type() const;
    MGeometry::Primitive primitive() const;
    MGeometry::DrawMode drawMode() const;
    void setDrawMode(MGeometry::DrawMode mode);
    unsigned int depthPriority() const;
    void depthPriority(unsigned int val);
    bool castsShadows() const;
    void castsShadows(bool on);
    bool receivesShadows() const;
    void receivesShadows(bool on);
    bool excludedFromPostEffects() const;
    void setExcludedFromPostEffects(bool exclude);
    bool isEnabled() const;
    void enable(bool on);

    bool setShader(const MShaderInstance* shader, const MString* customStreamName = NULL);
    MShaderInstance* getShader();
    const MShaderInstance* getShader() const;

    // Can be const although it affects the item, because constness does not extend through the
    // unique_ptr to the implementation.
    bool associateWithIndexBuffer(const MIndexBuffer* buffer) const;

    // These priorities are mutable statics shared by the whole process: assigning to one changes
    // what later readers get, whichever item they set up.
    static unsigned int sDormantFilledDepthPriority;
    static unsigned int sDormantWireDepthPriority;
    static unsigned int sHiliteWireDepthPriority;
    static unsigned int sActiveWireDepthPriority;
    static unsigned int sActiveLineDepthPriority;
    static unsigned int sDormantPointDepthPriority;
    static unsigned int sActivePointDepthPriority;
    static unsigned int sSelectionDepthPriority;

    // Host side: what the frame driver and the rasteriser read.
    const hostimpl::render::RenderItemImpl& hostImpl() const { return *m_impl; }
    // Dereferences without a null check, so m_impl has to be set for the item's whole life.
    hostimpl::render::RenderItemImpl& hostImpl() { return *m_impl; }

private:
    MRenderItem(const MString& name, RenderItemType type, MGeometry::Primitive primitive);
    ~MRenderItem();
    friend class MRenderItemList;

    std::unique_ptr<hostimpl::render::RenderItemImpl> m_impl;
};

// Copying is disabled because two lists owning the same pointers would both delete them. For the
// same reason an item belongs in one list at a time, and pointers obtained from itemAt must be
// dropped once their item is removed or the list is cleared.
class MRenderItemList
{
public:
    MRenderItemList();
    ~MRenderItemList();
    MRenderItemList(const MRenderItemList&) = delete;
    MRenderItemList& operator=(const MRenderItemList&) = delete;

    int length() const;
    int indexOf(const MString& name) const;
    // Tells apart items that share a name, such as a kTriangles item drawn shaded and a kLines
    // item drawn as wireframe.
    int indexOf(const MString& name, MGeometry::Primitive primitive, MGeometry::DrawMode mode) const;
    const MRenderItem* itemAt(int index) const;
    MRenderItem* itemAt(int index);
    bool append(MRenderItem* item);
    bool removeAt(int index);
    void clear();

private:
    std::vector<MRenderItem*> m_items;  // owned
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE
