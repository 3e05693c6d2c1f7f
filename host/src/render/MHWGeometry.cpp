#include <maya/MHWGeometry.h>
#include <maya/MShaderManager.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/HostState.h"
#include "core/ParallelBlocks.h"
#include "render/RenderState.h"

MAYA_NAMESPACE_OPEN
namespace MHWRender {

using hostimpl::render::countUpload;
using hostimpl::render::semanticKind;

// ---------------------------------------------------------------------------------------------
// MGeometry

MGeometry::MGeometry() : m_impl(std::make_unique<hostimpl::render::GeometryImpl>()) {}
MGeometry::~MGeometry() = default;

// Bytes of one component. An unlisted type gives 0, which makes the element size 0, and
// BufferStore then refuses acquire, commit and update.
unsigned int MGeometry::dataTypeSize(MGeometry::DataType type)
{
    switch (type)
    {
    case kFloat: return 4;
    case kDouble: return 8;
    case kChar:
    case kUnsignedChar: return 1;
    case kInt16:
    case kUnsignedInt16: return 2;
    case kInt32:
    case kUnsignedInt32: return 4;
    default: return 0;
    }
}

// The geometry owns the new buffer through ownedVertex, while the plain list in vertex fixes its
// index. Growing either vector does not move the buffer itself, so the returned pointer stays
// valid.
MVertexBuffer* MGeometry::createVertexBuffer(const MVertexBufferDescriptor& descriptor)
{
    m_impl->ownedVertex.push_back(std::make_unique<MVertexBuffer>(descriptor));
    MVertexBuffer* b = m_impl->ownedVertex.back().get();
    m_impl->vertex.push_back(b);
    return b;
}

MIndexBuffer* MGeometry::createIndexBuffer(MGeometry::DataType type)
{
    m_impl->ownedIndex.push_back(std::make_unique<MIndexBuffer>(type));
    MIndexBuffer* b = m_impl->ownedIndex.back().get();
    m_impl->index.push_back(b);
    return b;
}

// Lists a buffer made elsewhere without adding it to ownedVertex, so the caller keeps ownership.
// Null and a buffer already listed are refused, which also covers those from createVertexBuffer.
bool MGeometry::addVertexBuffer(MVertexBuffer* buffer)
{
    if (!buffer) return false;
    if (std::find(m_impl->vertex.begin(), m_impl->vertex.end(), buffer) != m_impl->vertex.end()) return false;
    m_impl->vertex.push_back(buffer);
    return true;
}

// Same rule as addVertexBuffer: listed but not owned, and no pointer appears twice.
bool MGeometry::addIndexBuffer(MIndexBuffer* buffer)
{
    if (!buffer) return false;
    if (std::find(m_impl->index.begin(), m_impl->index.end(), buffer) != m_impl->index.end()) return false;
    m_impl->index.push_back(buffer);
    return true;
}

int MGeometry::vertexBufferCount() const { return static_cast<int>(m_impl->vertex.size()); }
// An index out of range, negative ones included, gives null rather than an error.
const MVertexBuffer* MGeometry::vertexBuffer(int index) const
{
    return index >= 0 && index < vertexBufferCount() ? m_impl->vertex[index] : nullptr;
}
MVertexBuffer* MGeometry::vertexBuffer(int index)
{
    return index >= 0 && index < vertexBufferCount() ? m_impl->vertex[index] : nullptr;
}
int MGeometry::indexBufferCount() const { return static_cast<int>(m_impl->index.size()); }
const MIndexBuffer* MGeometry::indexBuffer(int index) const
{
    return index >= 0 && index < indexBufferCount() ? m_impl->index[index] : nullptr;
}
MIndexBuffer* MGeometry::indexBuffer(int index)
{
    return index >= 0 && index < indexBufferCount() ? m_impl->index[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// MVertexBufferDescriptor(List)

MVertexBufferDescriptor::MVertexBufferDescriptor() = default;
MVertexBufferDescriptor::MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic,
                                                 MGeometry::DataType dataType, int dimension)
    : m_name(name), m_semantic(semantic), m_dataType(dataType), m_dimension(dimension)
{
}
MVertexBufferDescriptor::MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic,
                                                 const MString& semanticName, MGeometry::DataType dataType,
                                                 int dimension)
    : m_name(name), m_semantic(semantic), m_semanticName(semanticName), m_dataType(dataType), m_dimension(dimension)
{
}

MString MVertexBufferDescriptor::name() const { return m_name; }
MGeometry::Semantic MVertexBufferDescriptor::semantic() const { return m_semantic; }
MString MVertexBufferDescriptor::semanticName() const { return m_semanticName; }
MGeometry::DataType MVertexBufferDescriptor::dataType() const { return m_dataType; }
int MVertexBufferDescriptor::dimension() const { return m_dimension; }
int MVertexBufferDescriptor::offset() const { return m_offset; }
int MVertexBufferDescriptor::stride() const { return m_stride; }
void MVertexBufferDescriptor::setName(const MString& name) { m_name = name; }
void MVertexBufferDescriptor::setSemantic(MGeometry::Semantic semantic) { m_semantic = semantic; }
void MVertexBufferDescriptor::setSemanticName(const MString& semanticName) { m_semanticName = semanticName; }
void MVertexBufferDescriptor::setDataType(MGeometry::DataType type) { m_dataType = type; }
void MVertexBufferDescriptor::setDimension(int dimension) { m_dimension = dimension; }
void MVertexBufferDescriptor::setOffset(int offset) { m_offset = offset; }
void MVertexBufferDescriptor::setStride(int stride) { m_stride = stride; }

MVertexBufferDescriptorList::MVertexBufferDescriptorList() = default;
MVertexBufferDescriptorList::~MVertexBufferDescriptorList() = default;
int MVertexBufferDescriptorList::length() const { return static_cast<int>(m_list.size()); }
// On a bad index desc is left as the caller passed it, so the return value must be checked before
// desc is read.
bool MVertexBufferDescriptorList::getDescriptor(int index, MVertexBufferDescriptor& desc) const
{
    if (index < 0 || index >= length()) return false;
    desc = m_list[index];
    return true;
}
bool MVertexBufferDescriptorList::append(const MVertexBufferDescriptor& desc)
{
    m_list.push_back(desc);
    return true;
}
// Later descriptors move down by one, so a loop that removes while counting up must not advance
// after a removal.
bool MVertexBufferDescriptorList::removeAt(int index)
{
    if (index < 0 || index >= length()) return false;
    m_list.erase(m_list.begin() + index);
    return true;
}
void MVertexBufferDescriptorList::clear() { m_list.clear(); }

// ---------------------------------------------------------------------------------------------
// Buffer storage shared by vertex and index buffers

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE

namespace hostimpl {
namespace render {

namespace {
// One mebibyte, the block size for parallel copying, clearing and comparing.
constexpr size_t kCopyBlock = size_t(1) << 20;

// Calls body(offset, length) for blocks of `bytes` in parallel; false when `bytes` is small
// enough for one call on this thread, which is left to the caller.
template <class Body>
bool forByteBlocks(size_t bytes, const Body& body)
{
    // At least two full blocks are needed before splitting: 1.5 MiB is left to the caller, 2 MiB
    // is split.
    if (bytes < 2 * kCopyBlock) return false;
    // forBlocks deals in first and last positions, the body in offset and length. Blocks may run
    // at the same time, so a body may write only inside its own range or through atomics.
    forBlocks(bytes, kCopyBlock, [&](size_t first, size_t last) { body(first, last - first); });
    return true;
}
} // namespace

// The ranges must not overlap, as each block is a memcpy. With zero bytes nothing is called, so
// the null data() of an empty vector is acceptable on either side.
void copyBytes(void* to, const void* from, size_t bytes)
{
    auto* t = static_cast<unsigned char*>(to);
    const auto* f = static_cast<const unsigned char*>(from);
    if (!forByteBlocks(bytes, [&](size_t at, size_t n) { std::memcpy(t + at, f + at, n); }) && bytes)
        std::memcpy(to, from, bytes);
}

void zeroBytes(void* to, size_t bytes)
{
    auto* t = static_cast<unsigned char*>(to);
    if (!forByteBlocks(bytes, [&](size_t at, size_t n) { std::memset(t + at, 0, n); }) && bytes) std::memset(to, 0, bytes);
}

// Tells only whether the ranges are equal, not where they differ. Zero bytes compare equal,
// whatever the pointers are.
bool equalBytes(const void* a, const void* b, size_t bytes)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    std::atomic<bool> differ{false};
    const bool blocked = forByteBlocks(bytes, [&](size_t at, size_t n) {
        // Once one block has found a difference, blocks that start later skip their memcmp.
        // Relaxed order is enough here: a stale false costs one needless comparison and cannot
        // change the result.
        if (!differ.load(std::memory_order_relaxed) && std::memcmp(x + at, y + at, n) != 0) differ = true;
    });
    if (!blocked) return bytes == 0 || std::memcmp(a, b, bytes) == 0;
    return !differ;
}

namespace {

// Freed storage of at least a megabyte, most recent last, up to a quarter gigabyte in all.
class StoragePool
{
public:
    static StoragePool& get()
    {
        // Never destroyed: buffers may be freed by statics that go after it.
        static auto* pool = new StoragePool();
        return *pool;
    }
    // Takes v over only when its capacity lies between 1 MiB and 256 MiB. Otherwise v is left
    // untouched with the caller, whose own destructor or assignment frees it.
    void give(std::vector<unsigned char>&& v)
    {
        if (v.capacity() < kMinBytes || v.capacity() > kMaxBytes) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted by capacity, the memory really held, and read before the move, after which v no
        // longer has it.
        m_bytes += v.capacity();
        m_free.push_back(std::move(v));
        // Drops the oldest storage first. With 200 MiB held and 100 MiB given, the sum of 300 MiB
        // is over the limit, so blocks leave from the front until at most 256 MiB remain. The
        // block just given fits alone, so it survives.
        while (m_bytes > kMaxBytes)
        {
            m_bytes -= m_free.front().capacity();
            m_free.erase(m_free.begin());
        }
    }
    // Storage of at least `bytes` (not more than twice), holding whatever it held; or an empty
    // vector without any.
    std::vector<unsigned char> take(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list size serves as the "none found" index.
        size_t best = m_free.size();
        for (size_t i = 0; i < m_free.size(); ++i)
        {
            const size_t c = m_free[i].capacity();
            // Best fit: the smallest capacity that is large enough, but at most double the request
            // so that a small buffer does not tie up a large block. For 3 MiB and free blocks of
            // 8, 5 and 4 MiB, the 8 is over the limit of 6 and the 4 wins over the 5.
            if (c >= bytes && c <= 2 * bytes && (best == m_free.size() || c < m_free[best].capacity())) best = i;
        }
        if (best == m_free.size()) return {};
        std::vector<unsigned char> v = std::move(m_free[best]);
        m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(best));
        // A vector keeps its capacity when moved, so this takes off exactly what give added.
        m_bytes -= v.capacity();
        return v;
    }

private:
    static constexpr size_t kMinBytes = size_t(1) << 20;
    static constexpr size_t kMaxBytes = size_t(1) << 28;
    std::mutex m_mutex;
    std::vector<std::vector<unsigned char>> m_free;
    // Sum of the capacities in m_free; give and take change both under the mutex.
    size_t m_bytes = 0;
};

// Makes room for `bytes` in v, from the pool when v is too small. v keeps its content in front;
// pooled storage may leave v longer, with old bytes behind it that the caller overwrites.
void reserveFromPool(std::vector<unsigned char>& v, size_t bytes)
{
    // Requests under 1 MiB do not use the pool. In that case, and when the pool has nothing
    // suitable, v stays as it is and the caller's resize allocates.
    if (v.capacity() >= bytes || bytes < (size_t(1) << 20)) return;
    std::vector<unsigned char> pooled = StoragePool::get().take(bytes);
    // An empty vector from take has capacity 0 and ends here.
    if (pooled.capacity() < bytes) return;
    const size_t keep = v.size();
    // Keeps as many old bytes as are useful, because growing a vector later would clear the new
    // part on one thread. With 1 MiB in v, 2 MiB wanted and a pooled vector 3 MiB long, the size
    // becomes 2 MiB. The result never exceeds the pooled capacity, so nothing is reallocated.
    pooled.resize(std::max(keep, std::min(pooled.size(), bytes)));
    copyBytes(pooled.data(), v.data(), keep);
    // Given away before the assignment, which would otherwise free the old storage. Whether the
    // pool took it or refused it, v may be assigned next.
    StoragePool::get().give(std::move(v));
    v = std::move(pooled);
}

} // namespace

// Hands both areas to the pool, so that the next large buffer can reuse memory instead of
// allocating it. What the pool refuses is freed with the members.
BufferStore::~BufferStore()
{
    StoragePool::get().give(std::move(data));
    StoragePool::get().give(std::move(staging));
}

// One counter for all stores, vertex and index alike, so a stamp is not shared by two buffers.
// ShapeDrawState depends on this where it looks up kept indices by stamp alone. The first stamp is
// 1.
unsigned long long BufferStore::nextStamp()
{
    static std::atomic<unsigned long long> counter{0};
    return ++counter;
}

// Prepares n elements of staging memory and leaves the committed data readable until commit. Gives
// null for zero sizes and while the buffer is mapped. Acquiring again before a commit starts the
// staging area over, so only the latest pointer should be used.
void* BufferStore::acquire(unsigned int n, unsigned int elementSize, bool writeOnly)
{
    if (n == 0 || elementSize == 0 || mapped) return nullptr;
    const size_t bytes = static_cast<size_t>(n) * elementSize;
    reserveFromPool(staging, bytes);
    // Cleared as before, in blocks: what a resize does not clear is cleared after it.
    const size_t kept = std::min(staging.size(), bytes);
    // resize clears just the bytes it adds. Those already inside the old length may be left over
    // from a pooled buffer, so they are cleared separately below.
    staging.resize(bytes);
    zeroBytes(staging.data(), kept);
    // A caller that also reads gets the present content in front. If 12 bytes are committed and 24
    // acquired, the first 12 are copied and the rest stay zero; a smaller request gets only the
    // part that fits.
    if (!writeOnly && !data.empty()) std::memcpy(staging.data(), data.data(), std::min(data.size(), staging.size()));
    acquired = true;
    return staging.data();
}

// Accepts only the pointer of the current staging area after an acquire. Anything else returns
// false and changes neither data nor stamp.
bool BufferStore::commit(void* buffer, unsigned int elementSize)
{
    if (!acquired || buffer != staging.data() || elementSize == 0) return false;
    // Swapping publishes the new content without a copy. The old data storage becomes the staging
    // area, and clear keeps its capacity for the next acquire.
    data.swap(staging);
    staging.clear();
    // The count follows from the bytes staged: 36 bytes of 12-byte elements make 3.
    count = static_cast<unsigned int>(data.size() / elementSize);
    acquired = false;
    stamp = nextStamp();
    return true;
}

// Writes n elements starting at element destOffset; both are in elements, not bytes. Fails without
// touching the data when buffer is null, the element size is 0, or the store is mapped or
// acquired.
MStatus BufferStore::update(const void* buffer, unsigned int destOffset, unsigned int n, bool truncateIfSmaller,
                            unsigned int elementSize)
{
    if (!buffer || elementSize == 0 || mapped || acquired) return MS::kFailure;
    const size_t end = static_cast<size_t>(destOffset) + n;
    // Starting at 0 and either reaching the old end or allowed to truncate, the write leaves
    // nothing of the old content. With a count of 10, writing 10 elements at 0 comes here; writing
    // 4 does so only with truncateIfSmaller.
    if (destOffset == 0 && (end >= count || truncateIfSmaller))
    {
        // The whole content replaced: written once, into pooled storage when it must grow.
        const size_t bytes = end * elementSize;
        if (data.size() < bytes) reserveFromPool(data, bytes);
        data.resize(bytes);
        copyBytes(data.data(), buffer, bytes);
        count = static_cast<unsigned int>(end);
        stamp = nextStamp();
        return MS::kSuccess;
    }
    // The write ends past the old end, or what lies behind it is to be cut off. With a count of
    // 10, 3 elements at 12 give a count of 15 with elements 10 and 11 zero; 2 at 4 with truncation
    // give a count of 6. Without either condition the length stays as it was.
    if (end > count || truncateIfSmaller)
    {
        data.resize(end * elementSize, 0);
        count = static_cast<unsigned int>(end);
    }
    if (n) std::memcpy(data.data() + static_cast<size_t>(destOffset) * elementSize, buffer, static_cast<size_t>(n) * elementSize);
    stamp = nextStamp();
    return MS::kSuccess;
}

// Hands out the committed bytes themselves, so writes take effect at once. Null when there is no
// data or an acquire is pending. Until unmap, acquire and update are refused, since they could
// move or replace this memory.
void* BufferStore::map()
{
    if (data.empty() || acquired) return nullptr;
    mapped = true;
    return data.data();
}

// Empties the content but keeps the vector's capacity. The new stamp stops readers from taking the
// empty buffer for the earlier content.
void BufferStore::unload()
{
    data.clear();
    count = 0;
    stamp = nextStamp();
}

} // namespace render
} // namespace hostimpl

MAYA_NAMESPACE_OPEN
namespace MHWRender {

// ---------------------------------------------------------------------------------------------
// MVertexBuffer

// Every buffer of the stand-in lives in host memory, staged or not.
MVertexBuffer::MVertexBuffer(const MVertexBufferDescriptor& descriptor, bool)
    : m_descriptor(descriptor), m_store(std::make_unique<hostimpl::render::BufferStore>())
{
}
MVertexBuffer::~MVertexBuffer() = default;

const MVertexBufferDescriptor& MVertexBuffer::descriptor() const { return m_descriptor; }
unsigned int MVertexBuffer::vertexCount() const { return m_store->count; }
bool MVertexBuffer::hasCustomResourceHandle() const { return false; }
void* MVertexBuffer::resourceHandle() const { return nullptr; }
const std::vector<unsigned char>& MVertexBuffer::hostData() const { return m_store->data; }

// Bytes per vertex: three floats make 4 * 3 = 12. A negative dimension counts as 0 instead of
// wrapping to a huge unsigned number.
unsigned int MVertexBuffer::elementSize() const
{
    return MGeometry::dataTypeSize(m_descriptor.dataType()) * static_cast<unsigned int>(std::max(0, m_descriptor.dimension()));
}

// Journalled before the store decides, so a refused request appears in the journal too.
void* MVertexBuffer::acquire(unsigned int size, bool writeOnly)
{
    hostimpl::journal("MVertexBuffer::acquire " + std::to_string(size));
    return m_store->acquire(size, elementSize(), writeOnly);
}

void MVertexBuffer::commit(void* buffer)
{
    // Counted under the kind of the buffer's semantic, and only if the store accepted the pointer.
    if (m_store->commit(buffer, elementSize())) countUpload(semanticKind(m_descriptor.semantic()));
}

MStatus MVertexBuffer::update(const void* buffer, unsigned int destOffset, unsigned int numVerts,
                              bool truncateIfSmaller)
{
    // An injected fault returns before the store is reached, so content, stamp and upload count
    // stay unchanged.
    if (MStatus f = hostimpl::faultFor("MVertexBuffer::update", semanticKind(m_descriptor.semantic())); !f) return f;
    const MStatus st = m_store->update(buffer, destOffset, numVerts, truncateIfSmaller, elementSize());
    if (st) countUpload(semanticKind(m_descriptor.semantic()));
    return st;
}

void* MVertexBuffer::map() { return m_store->map(); }
// The new stamp is given even if the caller only read, since writes through the pointer cannot be
// observed. Without a preceding map the stamp stays, and no upload is counted in either case.
void MVertexBuffer::unmap()
{
    // What was written through the mapped memory counts as a change.
    if (m_store->mapped) m_store->stamp = hostimpl::render::BufferStore::nextStamp();
    m_store->mapped = false;
}
unsigned long long MVertexBuffer::hostStamp() const { return m_store->stamp; }
void MVertexBuffer::unload() { m_store->unload(); }

// ---------------------------------------------------------------------------------------------
// MVertexBufferArray

MVertexBufferArray::MVertexBufferArray() = default;
MVertexBufferArray::~MVertexBufferArray() = default;
// A name occurs once: adding it again swaps the pointer and keeps its position, so indices held by
// callers stay valid. The array does not own its buffers; removeBuffer and clear drop only the
// entries.
MStatus MVertexBufferArray::addBuffer(const MString& name, MVertexBuffer* buffer)
{
    if (!buffer) return MS::kInvalidParameter;
    for (auto& b : m_buffers)
        if (b.first == name) { b.second = buffer; return MS::kSuccess; }
    m_buffers.emplace_back(name, buffer);
    return MS::kSuccess;
}
bool MVertexBufferArray::removeBuffer(const MString& name)
{
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        if (it->first == name) { m_buffers.erase(it); return true; }
    return false;
}
void MVertexBufferArray::clear() { m_buffers.clear(); }
unsigned int MVertexBufferArray::count() const { return static_cast<unsigned int>(m_buffers.size()); }
// A linear search by name; null when the name is not listed.
MVertexBuffer* MVertexBufferArray::getBuffer(const MString& name) const
{
    for (const auto& b : m_buffers)
        if (b.first == name) return b.second;
    return nullptr;
}
MVertexBuffer* MVertexBufferArray::getBuffer(unsigned int index) const
{
    return index < m_buffers.size() ? m_buffers[index].second : nullptr;
}
// An index past the end gives an empty string, matching the null from getBuffer.
MString MVertexBufferArray::getName(unsigned int index) const
{
    return index < m_buffers.size() ? m_buffers[index].first : MString();
}

// ---------------------------------------------------------------------------------------------
// MIndexBuffer

MIndexBuffer::MIndexBuffer(MGeometry::DataType type, bool)
    : m_type(type), m_store(std::make_unique<hostimpl::render::BufferStore>())
{
}
MIndexBuffer::~MIndexBuffer() = default;

MGeometry::DataType MIndexBuffer::dataType() const { return m_type; }
unsigned int MIndexBuffer::size() const { return m_store->count; }
bool MIndexBuffer::hasCustomResourceHandle() const { return false; }
void* MIndexBuffer::resourceHandle() const { return nullptr; }

// The element size comes from the index type alone, with no dimension: 6 indices of kUnsignedInt16
// take 12 bytes.
void* MIndexBuffer::acquire(unsigned int size, bool writeOnly)
{
    hostimpl::journal("MIndexBuffer::acquire " + std::to_string(size));
    return m_store->acquire(size, MGeometry::dataTypeSize(m_type), writeOnly);
}

void MIndexBuffer::commit(void* buffer)
{
    if (m_store->commit(buffer, MGeometry::dataTypeSize(m_type))) countUpload("index");
}

MStatus MIndexBuffer::update(const void* buffer, unsigned int destOffset, unsigned int numIndices,
                             bool truncateIfSmaller)
{
    // Asked without a semantic kind, unlike the vertex version; a fault likewise leaves the store
    // alone.
    if (MStatus f = hostimpl::faultFor("MIndexBuffer::update"); !f) return f;
    const MStatus st = m_store->update(buffer, destOffset, numIndices, truncateIfSmaller, MGeometry::dataTypeSize(m_type));
    if (st) countUpload("index");
    return st;
}

void* MIndexBuffer::map() { return m_store->map(); }
// Restamps only after a real map, as for vertex buffers.
void MIndexBuffer::unmap()
{
    if (m_store->mapped) m_store->stamp = hostimpl::render::BufferStore::nextStamp();
    m_store->mapped = false;
}
unsigned long long MIndexBuffer::hostStamp() const { return m_store->stamp; }
const std::vector<unsigned char>& MIndexBuffer::hostData() const { return m_store->data; }
void MIndexBuffer::unload() { m_store->unload(); }

// Returns a widened copy of the indices, independent of the buffer's later changes.
std::vector<unsigned int> MIndexBuffer::hostIndices() const
{
    const std::vector<unsigned char>& data = m_store->data;
    if (m_type == MGeometry::kUnsignedInt32 || m_type == MGeometry::kInt32)
    {
        // Already 32 bits wide: one copy, without first clearing the result.
        const size_t n = std::min<size_t>(m_store->count, data.size() / 4);
        std::vector<unsigned int> r;
        r.reserve(n);
        const unsigned char* p = data.data();
        for (size_t done = 0; done < n;)
        {
            // Goes through a small stack array because the bytes are copied by memcpy rather than
            // read through a cast pointer. 2500 indices take three rounds of 1024, 1024 and 452,
            // and the reserve above prevents reallocation.
            unsigned int chunk[1024];
            const size_t k = std::min<size_t>(1024, n - done);
            std::memcpy(chunk, p + 4 * done, 4 * k);
            r.insert(r.end(), chunk, chunk + k);
            done += k;
        }
        return r;
    }
    std::vector<unsigned int> r(m_store->count);
    for (unsigned int i = 0; i < m_store->count; ++i)
    {
        switch (m_type)
        {
        case MGeometry::kUnsignedInt16:
        case MGeometry::kInt16:
        {
            // Read as unsigned for the signed type as well, so the bytes of -1 give 65535, not a
            // value extended to 32 bits.
            unsigned short v;
            std::memcpy(&v, data.data() + i * 2, 2);
            r[i] = v;
            break;
        }
        case MGeometry::kUnsignedChar:
        // Bytes are widened without a sign too: 0xFF becomes 255.
        case MGeometry::kChar: r[i] = data[i]; break;
        default:
        {
            unsigned int v;
            std::memcpy(&v, data.data() + i * 4, 4);
            r[i] = v;
        }
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// MGeometryRequirements

MGeometryRequirements::MGeometryRequirements() = default;
MGeometryRequirements::~MGeometryRequirements() = default;
const MVertexBufferDescriptorList& MGeometryRequirements::vertexRequirements() const { return m_vertex; }
// The first requirement for a semantic wins. A later one with the same semantic is dropped, even
// when its name, data type or dimension differs.
void MGeometryRequirements::addVertexRequirement(const MVertexBufferDescriptor& desc)
{
    MVertexBufferDescriptor d;
    for (int i = 0; i < m_vertex.length(); ++i)
        if (m_vertex.getDescriptor(i, d) && d.semantic() == desc.semantic()) return;
    m_vertex.append(desc);
}

// ---------------------------------------------------------------------------------------------
// MRenderItem

unsigned int MRenderItem::sDormantFilledDepthPriority = 0;
unsigned int MRenderItem::sDormantWireDepthPriority = 1;
unsigned int MRenderItem::sHiliteWireDepthPriority = 2;
unsigned int MRenderItem::sActiveWireDepthPriority = 3;
unsigned int MRenderItem::sActiveLineDepthPriority = 4;
unsigned int MRenderItem::sDormantPointDepthPriority = 5;
unsigned int MRenderItem::sActivePointDepthPriority = 6;
unsigned int MRenderItem::sSelectionDepthPriority = 7;

// Every type except MaterialSceneItem starts excluded from post effects;
// setExcludedFromPostEffects can change this afterwards.
MRenderItem::MRenderItem(const MString& name, RenderItemType type, MGeometry::Primitive primitive)
    : m_impl(std::make_unique<hostimpl::render::RenderItemImpl>())
{
    m_impl->name = name.asChar();
    m_impl->type = type;
    m_impl->primitive = primitive;
    m_impl->excludedFromPostEffects = type != MaterialSceneItem;
}
MRenderItem::~MRenderItem() = default;

MRenderItem* MRenderItem::Create(const MString& name, RenderItemType type, MGeometry::Primitive primitive)
{
    return new MRenderItem(name, type, primitive);
}
// Also clears the caller's pointer, and a null item is harmless. An item appended to an
// MRenderItemList must not be destroyed here, because the list deletes it itself.
void MRenderItem::Destroy(MRenderItem*& item)
{
    delete item;
    item = nullptr;
}

MString MRenderItem::name() const { return MString(m_impl->name.c_str()); }
MRenderItem::RenderItemType MRenderItem::type() const { return m_impl->type; }
MGeometry::Primitive MRenderItem::primitive() const { return m_impl->primitive; }
MGeometry::DrawMode MRenderItem::drawMode() const { return m_impl->drawMode; }
void MRenderItem::setDrawMode(MGeometry::DrawMode mode) { m_impl->drawMode = mode; }
unsigned int MRenderItem::depthPriority() const { return m_impl->depthPriority; }
void MRenderItem::depthPriority(unsigned int val) { m_impl->depthPriority = val; }
bool MRenderItem::castsShadows() const { return m_impl->castsShadows; }
void MRenderItem::castsShadows(bool on) { m_impl->castsShadows = on; }
bool MRenderItem::receivesShadows() const { return m_impl->receivesShadows; }
void MRenderItem::receivesShadows(bool on) { m_impl->receivesShadows = on; }
bool MRenderItem::excludedFromPostEffects() const { return m_impl->excludedFromPostEffects; }
void MRenderItem::setExcludedFromPostEffects(bool exclude) { m_impl->excludedFromPostEffects = exclude; }
bool MRenderItem::isEnabled() const { return m_impl->enabled; }
void MRenderItem::enable(bool on) { m_impl->enabled = on; }

// Null is refused and leaves the present shader in place. Passing back the item's own instance
// from getShader skips the clone, so pointers to that instance remain valid.
bool MRenderItem::setShader(const MShaderInstance* shader, const MString* customStreamName)
{
    if (!shader) return false;
    // The item keeps its own reference, so the caller may release its instance afterwards.
    if (shader != m_impl->shader.get()) m_impl->shader.reset(shader->clone());
    return true;
}
MShaderInstance* MRenderItem::getShader() { return m_impl->shader.get(); }
const MShaderInstance* MRenderItem::getShader() const { return m_impl->shader.get(); }

// Null removes the association and returns false. The method can be const because it changes the
// implementation object behind m_impl, not the item's own members.
bool MRenderItem::associateWithIndexBuffer(const MIndexBuffer* buffer) const
{
    m_impl->indexBuffer = buffer;
    return buffer != nullptr;
}

// ---------------------------------------------------------------------------------------------
// MRenderItemList

MRenderItemList::MRenderItemList() = default;
// The list owns its items, so they end with it.
MRenderItemList::~MRenderItemList() { clear(); }
int MRenderItemList::length() const { return static_cast<int>(m_items.size()); }
// Returns the first item of that name. Items that share a name but differ in primitive or draw
// mode need the longer overload.
int MRenderItemList::indexOf(const MString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_impl->name == name.asChar()) return static_cast<int>(i);
    return -1;
}
// The draw mode must be equal, not merely overlap: an item set to several modes at once is not
// found by asking for one of them.
int MRenderItemList::indexOf(const MString& name, MGeometry::Primitive primitive, MGeometry::DrawMode mode) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const auto& it = *m_items[i]->m_impl;
        if (it.name == name.asChar() && it.primitive == primitive && it.drawMode == mode) return static_cast<int>(i);
    }
    return -1;
}
const MRenderItem* MRenderItemList::itemAt(int index) const
{
    return index >= 0 && index < length() ? m_items[index] : nullptr;
}
MRenderItem* MRenderItemList::itemAt(int index) { return index >= 0 && index < length() ? m_items[index] : nullptr; }
// On success the list takes ownership. False for null or an item already present, which would
// otherwise be deleted twice.
bool MRenderItemList::append(MRenderItem* item)
{
    if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end()) return false;
    m_items.push_back(item);
    return true;
}
// Deletes the item as well as its entry, so pointers to it become invalid and later items move
// down by one.
bool MRenderItemList::removeAt(int index)
{
    if (index < 0 || index >= length()) return false;
    delete m_items[index];
    m_items.erase(m_items.begin() + index);
    return true;
}
// Deletes each item before emptying the list, leaving no entry for the destructor to delete again.
void MRenderItemList::clear()
{
    for (MRenderItem* i : m_items) delete i;
    m_items.clear();
}

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
