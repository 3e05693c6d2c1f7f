/*
 * Keeps one process-wide record of rendering activity: upload counts by kind, nodes whose geometry
 * was marked dirty, and a balance of stock shaders made and released. The free functions work on
 * the single State behind state(), which a reset hook replaces with a fresh one. Dirty marks stay
 * in the map until taken or reset.
 */
#include "render/RenderState.h"

#include "core/HostState.h"
#include "core/ObjectImpl.h"

namespace hostimpl {
namespace render {

namespace {
struct State
{
    std::map<std::string, int> uploads;
    std::map<const void*, bool> dirty;  // node -> topology changed
    int dirtyCalls = 0;
    int liveShaders = 0;
};
State& state()
{
    static State s;
    return s;
}
const bool registered = [] {
    addResetHook("render.state", [] { state() = State(); });
    return true;
}();
} // namespace

const char* semanticKind(MHWRender::MGeometry::Semantic semantic)
{
    using G = MHWRender::MGeometry;
    switch (semantic)
    {
    case G::kPosition: return "position";
    case G::kNormal: return "normal";
    case G::kTexture: return "texture";
    case G::kColor: return "color";
    case G::kTangent: return "tangent";
    case G::kBitangent: return "bitangent";
    case G::kTangentWithSign: return "tangentWithSign";
    default: return "invalid";
    }
}

void countUpload(const std::string& kind) { ++state().uploads[kind]; }
std::map<std::string, int>& uploadCounts() { return state().uploads; }
int uploads(const std::string& kind)
{
    // Looks up with find, because indexing would add a zero entry that uploadCounts then shows.
    auto it = state().uploads.find(kind);
    return it == state().uploads.end() ? 0 : it->second;
}
void clearUploadCounts() { state().uploads.clear(); }

void markGeometryDirty(const MObject& node, bool topologyChanged)
{
    ++state().dirtyCalls;
    // A new entry starts false and the or keeps an earlier true, so marks of true then false still
    // read true.
    bool& t = state().dirty[node.impl().get()];
    t = t || topologyChanged;
}
bool takeGeometryDirty(const MObject& node)
{
    return state().dirty.erase(node.impl().get()) > 0;
}
bool isGeometryDirty(const MObject& node) { return state().dirty.count(node.impl().get()) > 0; }
int geometryDirtyCalls() { return state().dirtyCalls; }

int liveStockShaders() { return state().liveShaders; }
void stockShaderCreated() { ++state().liveShaders; }
void stockShaderReleased() { --state().liveShaders; }

} // namespace render
} // namespace hostimpl
