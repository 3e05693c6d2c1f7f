/*
 * Turns the scene's shapes into draw batches and, for the image entry points, rasterises them. The
 * entry points that draw go through frame(), which runs the evaluation step, brings each shape up
 * to date, collects its batches, chooses a camera from the combined bounds and then culls against
 * it. A shape with a registered geometry override has a ShapeDrawState in states() that outlives
 * the frame: updateOverride copies the override's buffers into it when something changed, and
 * addItemBatches shares those copies with the batches. Host meshes keep no state here and are
 * rebuilt each frame.
 */
#include "render/FrameDriver.h"

#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>

#include "core/HostState.h"
#include "dg/Dg.h"
#include "dg/DgAccess.h"
#include "mesh/MeshData.h"
#include "plugin/Registry.h"
#include "render/RenderState.h"
#include "ui/Views.h"

namespace hostimpl {
namespace render {

using MHWRender::MGeometry;
using MHWRender::MRenderItem;

namespace {

// Draw states by full DAG path name. The map is made on the first call, so it exists whenever a
// caller needs it, whatever the order of static initialisation.
std::map<std::string, std::unique_ptr<ShapeDrawState>>& states()
{
    // Never destroyed at exit: the overrides belong to plug-in code that may be finalised first.
    static auto* s = new std::map<std::string, std::unique_ptr<ShapeDrawState>>();
    return *s;
}

// Initialised for its side effect: it registers the reset hook while the library's statics are set
// up. The states hold node objects and overrides of the scene, so a host reset has to drop them.
const bool registered = [] {
    addResetHook("render.frame", [] { dropAllShapeStates(); });
    return true;
}();

// Index copies are kept by item name, so this is also the key of the host's shaded item in
// ShapeDrawState::itemIndices.
const char* const kMaterialItem = "StandardShadedItem";

// The colour of the material of the first shading group the shape is in; Maya's default
// lambert grey without one.
void materialColor(const MDagPath& path, float out[3])
{
    // The grey goes in first, so each early return below leaves a complete colour; out is
    // overwritten only after the last check.
    out[0] = out[1] = out[2] = 0.5f;
    MFnDagNode dag(path);
    MObjectArray sets, comps;
    // The final true asks for renderable sets only, so ordinary object sets are passed over. Sets
    // are looked up per instance, as instances of one shape can have different materials.
    if (!dag.getConnectedSetsAndMembers(path.instanceNumber(), sets, comps, true) || sets.length() == 0) return;
    MFnDependencyNode sg(sets[0]);
    MStatus st;
    MPlug surface = sg.findPlug("surfaceShader", false, &st);
    if (!st) return;
    MPlugArray sources;
    // Asks for the plugs that feed surfaceShader (as destination, not as source); the node of the
    // first one is the material.
    if (!surface.connectedTo(sources, true, false) || sources.length() == 0) return;
    MFnDependencyNode material(sources[0].node());
    MPlug color = material.findPlug("color", false, &st);
    if (!st || color.numChildren() < 3) return;
    for (unsigned int i = 0; i < 3; ++i) out[i] = color.child(i).asFloat();
}

// An item's draw mode is a set of bits, and one shared bit is enough. An item with kShaded |
// kTextured passes in Shaded and WireframeOnShaded but not in Wireframe; one with only kWireframe
// passes in the latter two.
bool drawnIn(MGeometry::DrawMode itemMode, DisplayMode mode)
{
    const int shadedBits = MGeometry::kShaded | MGeometry::kTextured;
    switch (mode)
    {
    case DisplayMode::Shaded: return (itemMode & shadedBits) != 0;
    case DisplayMode::Wireframe: return (itemMode & MGeometry::kWireframe) != 0;
    case DisplayMode::WireframeOnShaded: return (itemMode & (shadedBits | MGeometry::kWireframe)) != 0;
    }
    return false;
}

// What the frame keeps of a buffer's bytes: the previous copy when it holds the same values; else
// the previous copy refilled when nothing else reads it and, with refill false, never (it may be
// shared by other items); else a new copy.
template <class T>
std::shared_ptr<std::vector<T>> keptCopy(std::shared_ptr<std::vector<T>> previous, const std::vector<unsigned char>& bytes,
                                         bool refill = true)
{
    // Counts whole elements, so trailing bytes that do not fill one are dropped: 26 bytes of
    // 4-byte floats give 6 values.
    const size_t n = bytes.size() / sizeof(T);
    if (previous && previous->size() == n && equalBytes(previous->data(), bytes.data(), n * sizeof(T))) return previous;
    // A count of 1 means this parameter is the sole owner, which requires the caller to have moved
    // its pointer in and removed it from its map. A batch still held from an earlier frame raises
    // the count; the data then goes into a new vector and that batch keeps its old values.
    if (refill && previous && previous.use_count() == 1)
    {
        previous->resize(n);
        copyBytes(previous->data(), bytes.data(), n * sizeof(T));
        return previous;
    }
    auto fresh = std::make_shared<std::vector<T>>(n);
    copyBytes(fresh->data(), bytes.data(), n * sizeof(T));
    return fresh;
}

// The host's own shaded item, put in the list when a state is created. The material colour goes to
// two places: the shader's diffuseColor, which addItemBatches reads back as the batch's solid
// colour, and the item's materialColor. The alpha of 1 keeps the batch out of the transparency
// test on solid colour.
MRenderItem* makeMaterialItem(const MDagPath& path)
{
    MRenderItem* item = MRenderItem::Create(kMaterialItem, MRenderItem::MaterialSceneItem, MGeometry::kTriangles);
    item->setDrawMode(static_cast<MGeometry::DrawMode>(MGeometry::kShaded | MGeometry::kTextured));
    MHWRender::MShaderInstance shader(MHWRender::MShaderManager::k3dBlinnShader);
    float color[3];
    materialColor(path, color);
    const float diffuse[4] = {color[0], color[1], color[2], 1.0f};
    shader.setParameter("diffuseColor", diffuse);
    item->setShader(&shader);
    item->hostImpl().hostMaterial = true;
    for (int i = 0; i < 3; ++i) item->hostImpl().materialColor[i] = color[i];
    return item;
}

// The requirements of the items' shaders: positions always, normals for lit shaders, colours
// for colour-per-vertex shaders.
MHWRender::MGeometryRequirements requirementsOf(const MHWRender::MRenderItemList& items)
{
    // Must run after updateRenderItems, which may add items or change their shaders. Positions are
    // asked for even with an empty list, because addItemBatches draws nothing without them.
    MHWRender::MGeometryRequirements req;
    req.addVertexRequirement(MHWRender::MVertexBufferDescriptor("", MGeometry::kPosition, MGeometry::kFloat, 3));
    for (int i = 0; i < items.length(); ++i)
    {
        const MRenderItem* item = items.itemAt(i);
        const MHWRender::MShaderInstance* s = item ? item->getShader() : nullptr;
        if (!s) continue;
        if (s->hostReadsNormal())
            req.addVertexRequirement(MHWRender::MVertexBufferDescriptor("", MGeometry::kNormal, MGeometry::kFloat, 3));
        if (s->hostReadsColor())
            req.addVertexRequirement(MHWRender::MVertexBufferDescriptor("", MGeometry::kColor, MGeometry::kFloat, 4));
    }
    return req;
}

// Holder of the one hook, returned by reference so that setUIDrawablesHook can assign through it.
// Null means no hook is set.
UIDrawablesHook& uiDrawablesHook()
{
    static UIDrawablesHook hook = nullptr;
    return hook;
}

// Runs one full update of an override, in the order Viewport 2.0 prescribes: updateDG,
// updateRenderItems, populateGeometry, cleanUp. Then it takes copies of the buffers. Needs
// st.override and st.items to be set, which frame() checks or arranges beforehand.
void updateOverride(ShapeDrawState& st, const MDagPath& path)
{
    MHWRender::MPxGeometryOverride& ov = *st.override;
    journal("vp2 update " + st.pathName);
    ov.updateDG();
    ov.updateRenderItems(path, *st.items);
    if (ov.hasUIDrawables())
    {
        journal("vp2 ui drawables " + st.pathName);
        if (UIDrawablesHook hook = uiDrawablesHook()) hook(ov, path);
    }
    const MHWRender::MGeometryRequirements req = requirementsOf(*st.items);
    // Clears the associations of the previous update. An item that populateGeometry does not give
    // an index buffer this time stays null, gets no entry in itemIndices and so is not drawn.
    for (int i = 0; i < st.items->length(); ++i) st.items->itemAt(i)->hostImpl().indexBuffer = nullptr;
    // Local to this call, so whatever later frames need has to be copied into st before returning.
    MGeometry geometry;
    ov.populateGeometry(req, *st.items, geometry);
    ov.cleanUp();

    // Keep what was handed over, as the GPU would. A buffer whose stamp did not move is not read
    // again; one whose content is what was kept (a rebuilt buffer of the same data) keeps it.
    std::map<int, std::shared_ptr<std::vector<float>>> streams;
    std::map<int, unsigned long long> streamStamps;
    for (int i = 0; i < geometry.vertexBufferCount(); ++i)
        if (const MHWRender::MVertexBuffer* vb = geometry.vertexBuffer(i))
        {
            // Streams are told apart by semantic alone; if two buffers have the same semantic, the
            // later one replaces the earlier.
            const int semantic = vb->descriptor().semantic();
            const unsigned long long stamp = vb->hostStamp();
            auto kept = st.streams.find(semantic);
            auto keptStamp = st.streamStamps.find(semantic);
            std::shared_ptr<std::vector<float>> previous = kept != st.streams.end() ? kept->second : nullptr;
            // Taking the entry out of the map leaves previous as the state's only reference,
            // without which keptCopy could not refill the vector in place.
            if (kept != st.streams.end()) st.streams.erase(kept);  // the previous copy, if still read, is shared
            // Three cases: an unmoved stamp keeps the old copy without looking at the bytes; a
            // buffer that is not float gets an empty stream; a float buffer is compared and, if
            // different, copied.
            if (previous && keptStamp != st.streamStamps.end() && keptStamp->second == stamp)
                streams[semantic] = std::move(previous);
            else if (vb->descriptor().dataType() != MGeometry::kFloat)
                streams[semantic] = std::make_shared<std::vector<float>>();
            else
                streams[semantic] = keptCopy(std::move(previous), vb->hostData());
            streamStamps[semantic] = stamp;
        }
    // Swapping rather than merging also drops the semantics that the override no longer supplies.
    st.streams.swap(streams);
    st.streamStamps.swap(streamStamps);
    // Items of one index buffer share one copy.
    std::map<std::string, std::shared_ptr<std::vector<unsigned int>>> itemIndices;
    std::map<unsigned long long, std::shared_ptr<std::vector<unsigned int>>> byStamp;
    for (int i = 0; i < st.items->length(); ++i)
    {
        const MRenderItem* item = st.items->itemAt(i);
        const MHWRender::MIndexBuffer* ib = item->hostImpl().indexBuffer;
        if (!ib) continue;
        // A reference into the map, empty the first time a stamp is met. If two items use a buffer
        // with stamp 7, the first fills the entry and the second finds it filled, so both end up
        // with the same vector.
        auto& shared = byStamp[ib->hostStamp()];
        if (!shared)
        {
            // Looks first for the copy kept under this stamp, then compares content with what this
            // item had last time. Refilling is turned off for indices because the old vector may
            // serve several items and is still held by the old maps.
            auto kept = st.indicesByStamp.find(ib->hostStamp());
            auto previous = st.itemIndices.find(item->hostImpl().name);
            if (kept != st.indicesByStamp.end())
                shared = kept->second;
            else if (ib->dataType() == MGeometry::kUnsignedInt32 || ib->dataType() == MGeometry::kInt32)
                shared = keptCopy(previous != st.itemIndices.end() ? previous->second : nullptr, ib->hostData(), false);
            else
            {
                // Other index types are widened to unsigned int, so batches deal with one index
                // type. The comparison is made after widening, and equal content keeps the old
                // vector.
                auto widened = std::make_shared<std::vector<unsigned int>>(ib->hostIndices());
                shared = previous != st.itemIndices.end() && previous->second && *previous->second == *widened
                             ? previous->second
                             : widened;
            }
        }
        itemIndices[item->hostImpl().name] = shared;
    }
    st.itemIndices.swap(itemIndices);
    st.indicesByStamp.swap(byStamp);
    st.populated = true;
    ++st.updates;
}

// Makes one batch per item that is enabled, fits the display mode, has indices and has a shader.
// Reads only what the last updateOverride kept, so it can run each frame without calling the
// override.
void addItemBatches(const ShapeDrawState& st, const MMatrix& world, DisplayMode mode, std::vector<DrawBatch>& out)
{
    auto pos = st.streams.find(MGeometry::kPosition);
    // Without positions no item can be drawn, whatever its indices.
    if (pos == st.streams.end() || pos->second->empty()) return;
    auto nrm = st.streams.find(MGeometry::kNormal);
    auto col = st.streams.find(MGeometry::kColor);
    for (int i = 0; i < st.items->length(); ++i)
    {
        const MRenderItem* item = st.items->itemAt(i);
        const RenderItemImpl& it = item->hostImpl();
        if (!it.enabled || !drawnIn(it.drawMode, mode)) continue;
        auto idx = st.itemIndices.find(it.name);
        if (idx == st.itemIndices.end() || idx->second->empty()) continue;
        const MHWRender::MShaderInstance* shader = item->getShader();
        if (!shader) continue;

        DrawBatch b;
        b.primitive = it.primitive;
        // The batch shares the state's vectors instead of copying them; keptCopy's ownership test
        // keeps them unchanged while the batch lives.
        b.sharedPositions = pos->second;
        b.sharedIndices = idx->second;
        b.worldMatrix = world;
        b.depthPriority = it.depthPriority;
        // Reading normals takes precedence: a shader that reads both normals and colours is
        // treated as lit and its colour stream is not used.
        if (shader->hostReadsNormal())
        {
            b.lit = true;
            if (nrm != st.streams.end()) b.sharedNormals = nrm->second;
            const std::vector<float> d = shader->hostParameter("diffuseColor");
            for (size_t k = 0; k < 4 && k < d.size(); ++k) b.solidColor[k] = d[k];
        }
        else if (shader->hostReadsColor())
        {
            // With no colour stream the batch falls back to its default solid colour.
            b.perVertexColor = col != st.streams.end();
            if (b.perVertexColor) b.sharedColors = col->second;
        }
        else
        {
            const std::vector<float> c = shader->hostParameter("solidColor");
            for (size_t k = 0; k < 4 && k < c.size(); ++k) b.solidColor[k] = c[k];
        }
        const std::vector<float> ps = shader->hostParameter("pointSize");
        if (!ps.empty()) b.pointSize = ps[0];
        // Solid alpha counts only when vertex colours are not in use. A solid alpha of 0.4 makes
        // the batch transparent; with vertex colours the shader's own answer decides alone.
        b.transparent = shader->isTransparent() || (!b.perVertexColor && b.solidColor[3] < 1.0f);
        out.push_back(std::move(b));
    }
}

// A host mesh shape: its own surface with the shading group's material, and its wireframe.
void addMeshBatches(const MObject& node, const MDagPath& path, DisplayMode mode, std::vector<DrawBatch>& out,
                    MBoundingBox& box)
{
    // Grows box in object space; the caller takes it to world space. Nodes without mesh data or
    // points add neither batches nor bounds.
    auto data = std::dynamic_pointer_cast<MeshDataImpl>(shapeGeometry(node));
    if (!data || !data->geometry) return;
    const MeshGeometry& g = *data->geometry;
    const size_t n = g.points.size();
    if (n == 0) return;
    std::vector<float> positions(n * 3), normals(n * 3, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        positions[3 * i] = g.points[i].x;
        positions[3 * i + 1] = g.points[i].y;
        positions[3 * i + 2] = g.points[i].z;
        box.expand(MPoint(g.points[i].x, g.points[i].y, g.points[i].z));
    }
    std::vector<unsigned int> tris, edges;
    size_t offset = 0;
    for (int count : g.faceCounts)
    {
        // A negative count, or one that runs past faceConnects, ends the walk, since the offsets
        // of later polygons could not be relied on. Polygons before it are kept.
        if (count < 0 || offset + count > g.faceConnects.size()) break;
        const int* f = &g.faceConnects[offset];
        bool ok = true;
        // One vertex id out of range skips the whole polygon, but offset still advances so the
        // next polygon reads its own corners.
        for (int k = 0; k < count; ++k) ok = ok && f[k] >= 0 && static_cast<size_t>(f[k]) < n;
        if (ok)
        {
            // Fans from the first corner: polygon (0, 1, 3, 2) gives triangles (0, 1, 3) and (0,
            // 3, 2). A polygon with fewer than three corners gives none.
            for (int k = 2; k < count; ++k)
            {
                tris.insert(tris.end(), {unsigned(f[0]), unsigned(f[k - 1]), unsigned(f[k])});
                const float* a = &positions[3 * f[0]];
                const float* b = &positions[3 * f[k - 1]];
                const float* c = &positions[3 * f[k]];
                const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                // The cross product is left unnormalised; its length is twice the triangle's area,
                // so larger triangles weigh more in the vertex normals.
                const float cr[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                for (int corner : {f[0], f[k - 1], f[k]})
                    for (int j = 0; j < 3; ++j) normals[3 * corner + j] += cr[j];
            }
            // The modulo closes the outline: (0, 1, 3, 2) gives 0-1, 1-3, 3-2 and 2-0. An edge
            // shared by two polygons is listed by both.
            for (int k = 0; k < count; ++k) edges.insert(edges.end(), {unsigned(f[k]), unsigned(f[(k + 1) % count])});
        }
        offset += count;
    }
    for (size_t i = 0; i < n; ++i)
    {
        float* v = &normals[3 * i];
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Vertices used by no triangle, or only by degenerate ones, keep their tiny or zero normal
        // instead of being divided by nearly zero.
        if (len > 1e-12f)
            for (int j = 0; j < 3; ++j) v[j] /= len;
    }
    const MMatrix world = path.inclusiveMatrix();
    if (mode != DisplayMode::Wireframe && !tris.empty())
    {
        DrawBatch b;
        // Copied, not moved, because the wireframe batch below may still need the positions.
        b.positions = positions;
        b.normals = normals;
        b.indices = tris;
        b.worldMatrix = world;
        b.lit = true;
        float color[3];
        materialColor(path, color);
        for (int k = 0; k < 3; ++k) b.solidColor[k] = color[k];
        out.push_back(std::move(b));
    }
    if (mode != DisplayMode::Shaded && !edges.empty())
    {
        DrawBatch w;
        w.primitive = MGeometry::kLines;
        w.positions = std::move(positions);
        w.indices = std::move(edges);
        w.worldMatrix = world;
        w.solidColor[0] = w.solidColor[1] = w.solidColor[2] = 0.0f;
        w.depthPriority = MRenderItem::sDormantWireDepthPriority;
        out.push_back(std::move(w));
    }
}

// A shape's batches and bounds, held back until the camera is known. A bounded one can be culled
// by its box; an unbounded one is drawn regardless, and its box only helps to frame the view.
struct Candidate
{
    MBoundingBox worldBox;
    bool bounded = false;
    std::vector<DrawBatch> batches;
};

// chooseCamera: the camera of the frame, given the visible shapes' world bounds.
std::vector<DrawBatch> frame(DisplayMode mode, const std::function<Camera(const MBoundingBox&)>& chooseCamera,
                             MBoundingBox* bounds, Camera* camera, FrameStats* stats)
{
    FrameStats local;
    FrameStats& fs = stats ? *stats : local;
    fs = FrameStats();
    // Comes before any shape is examined, so that the effects of postEvaluation are in place when
    // dirty flags are read.
    runEvaluationStep();

    std::vector<Candidate> candidates;
    std::map<std::string, bool> seen;
    Registry& reg = Registry::get();
    // A copy of the list, since the overrides called in the loop run plug-in code that could
    // change the scene; the shared pointers keep the nodes alive meanwhile.
    const std::vector<std::shared_ptr<NodeImpl>> nodes = scene().nodes;
    for (const auto& n : nodes)
    {
        if (!n || !n->inScene || !n->type || !n->type->isShape) continue;
        const MObject obj = n->object();
        MDagPath path;
        if (!MDagPath::getAPathTo(obj, path) || !path.isValid()) continue;
        MFnDagNode dag(path);
        if (dag.isIntermediateObject()) continue;
        const std::string pathName = path.fullPathName().asChar();
        // Noted before the visibility test, so a hidden shape keeps its state. Intermediate
        // objects never get here, so a shape that becomes one loses its state at the end of the
        // loop.
        seen[pathName] = true;
        const bool visible = path.isVisible();

        MPxSurfaceShape* shape = dynamic_cast<MPxSurfaceShape*>(n->user);
        const std::string cls = n->type->info ? n->type->info->classification : std::string();
        const GeometryOverrideInfo* go = shape && !cls.empty() ? reg.geometryOverride(cls) : nullptr;
        if (shape && go)
        {
            auto& slot = states()[pathName];
            // A path can be reused by another node, for example after a delete and a rename. The
            // old override was created for the old node, so the state is rebuilt.
            if (slot && (slot->node != obj || slot->classification != cls)) slot.reset();
            bool dirty = isGeometryDirty(obj);
            if (!slot)
            {
                slot = std::make_unique<ShapeDrawState>();
                slot->pathName = pathName;
                slot->node = obj;
                slot->classification = cls;
                slot->override.reset(go->creator(obj));
                slot->items = std::make_unique<MHWRender::MRenderItemList>();
                slot->items->append(makeMaterialItem(path));
                dirty = true;
            }
            // If the creator returned null, the slot stays without an override, so the creator is
            // not called again each frame.
            if (!slot->override) continue;
            // Viewport 2.0 draws only through overrides that support its drawing API.
            const MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
            if (!renderer || !(slot->override->supportedDrawAPIs() & renderer->drawAPI())) continue;
            if (!visible) continue;  // hidden shapes keep their flags until they are drawn
            // requiresGeometryUpdate is asked only when the flag is clear; a dirty shape is
            // updated without asking.
            if (dirty || slot->override->requiresGeometryUpdate())
            {
                // The flag is taken before the override runs, so a change made during the update
                // is not lost with it.
                takeGeometryDirty(obj);
                updateOverride(*slot, path);
                ++fs.shapesUpdated;
            }
            Candidate c;
            // A bounded shape reports its own object-space box. For an unbounded one the box is
            // grown below from the positions of its batches, each point taken to world space as a
            // row vector.
            c.bounded = shape->isBounded();
            if (c.bounded)
            {
                c.worldBox = shape->boundingBox();
                if (!c.worldBox.isEmpty()) c.worldBox.transformUsing(path.inclusiveMatrix());
            }
            addItemBatches(*slot, path.inclusiveMatrix(), mode, c.batches);
            if (!c.bounded)
                for (const DrawBatch& b : c.batches)
                {
                    const std::vector<float>& p = b.positionData();
                    for (size_t i = 0; i + 2 < p.size(); i += 3)
                        c.worldBox.expand(MPoint(p[i], p[i + 1], p[i + 2]) * b.worldMatrix);
                }
            candidates.push_back(std::move(c));
        }
        else if (n->apiType() == MFn::kMesh && visible)
        {
            Candidate c;
            MBoundingBox local;
            addMeshBatches(obj, path, mode, c.batches, local);
            if (!local.isEmpty())
            {
                local.transformUsing(path.inclusiveMatrix());
                c.worldBox = local;
            }
            c.bounded = true;
            candidates.push_back(std::move(c));
        }
    }
    // Shapes that went away take their overrides with them.
    for (auto it = states().begin(); it != states().end();)
        it = seen.count(it->first) ? std::next(it) : states().erase(it);

    // Taken over all candidates, including those culled later, because the camera that decides the
    // culling may itself depend on these bounds.
    MBoundingBox all;
    for (const Candidate& c : candidates)
        if (!c.worldBox.isEmpty()) all.expand(c.worldBox);
    const Camera cam = chooseCamera(all);
    std::vector<DrawBatch> batches;
    for (Candidate& c : candidates)
    {
        // A shape with nothing to draw in this mode counts as neither drawn nor culled, though its
        // box has already helped to frame the view.
        if (c.batches.empty()) continue;
        // A bounded shape is drawn only when its box is on screen.
        if (c.bounded && (c.worldBox.isEmpty() || !boxInView(cam, c.worldBox)))
        {
            ++fs.shapesCulled;
            continue;
        }
        ++fs.shapesDrawn;
        for (DrawBatch& b : c.batches) batches.push_back(std::move(b));
    }
    if (bounds) *bounds = all;
    if (camera) *camera = cam;
    return batches;
}

} // namespace

// Falls back to a static empty vector, so the reference is valid even for an absent stream. A
// reference to a real stream should not be held across the next update, which may replace or
// refill it.
const std::vector<float>& ShapeDrawState::stream(int semantic) const
{
    static const std::vector<float> none;
    auto it = streams.find(semantic);
    return it == streams.end() || !it->second ? none : *it->second;
}

const std::vector<unsigned int>& ShapeDrawState::indicesOf(const std::string& itemName) const
{
    static const std::vector<unsigned int> none;
    auto it = itemIndices.find(itemName);
    return it == itemIndices.end() || !it->second ? none : *it->second;
}

// The explicit resets fix the order of destruction independently of the order in which the members
// are declared.
ShapeDrawState::~ShapeDrawState()
{
    // The items go before the override that filled them.
    items.reset();
    override.reset();
}

namespace {

std::function<Camera(const MBoundingBox&)> framing(double aspect)
{
    return [aspect](const MBoundingBox& box) { return frameBox(box, aspect); };
}

// Through the active view's camera; a view without a camera frames the bounds.
std::function<Camera(const MBoundingBox&)> throughView()
{
    // Reads the view when frame() calls it, after the shapes were updated, so camera changes made
    // by those updates are included.
    return [](const MBoundingBox& box) {
        ui::ViewFrame f;
        if (!ui::viewFrame(f)) return frameBox(box, static_cast<double>(ui::portWidth()) / ui::portHeight());
        Camera c;
        c.view = f.view;
        c.projection = f.projection;
        c.orthographic = f.orthographic;
        c.nearClip = f.nearClip;
        c.farClip = f.farClip;
        return c;
    };
}

} // namespace

// Returns the batches without rasterising them. They share vectors with the draw states but stay
// valid after later updates, through shared ownership.
std::vector<DrawBatch> prepareFrame(DisplayMode mode, MBoundingBox* worldBounds, FrameStats* stats)
{
    return frame(mode, throughView(), worldBounds, nullptr, stats);
}

Image renderFrame(int width, int height, DisplayMode mode, FrameStats* stats)
{
    // The cast avoids integer division: 640 by 480 gives 1.333, not 1. A height of zero or less
    // falls back to 1.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    Camera cam;
    const std::vector<DrawBatch> batches = frame(mode, framing(aspect), nullptr, &cam, stats);
    Rasterizer rz(width, height);
    rz.render(cam, batches);
    return rz.image();
}

// Uses the active view's camera and the port's size; the overlay is drawn after the scene so that
// it lies on top.
Image renderView(DisplayMode mode, FrameStats* stats)
{
    Camera cam;
    const std::vector<DrawBatch> batches = frame(mode, throughView(), nullptr, &cam, stats);
    Rasterizer rz(ui::portWidth(), ui::portHeight());
    rz.render(cam, batches);
    drawUiOverlay(rz, ui::portWidth(), ui::portHeight());
    return rz.image();
}

bool renderFrameToPng(const std::string& path, int width, int height, DisplayMode mode, std::string* error,
                      FrameStats* stats)
{
    const Image img = renderFrame(width, height, mode, stats);
    return writePng(path, img, error);
}

// Discards the batches; what remains is the effect on the states: changed shapes are updated and
// those of vanished shapes dropped.
void refreshViews() { frame(DisplayMode::Shaded, throughView(), nullptr, nullptr, nullptr); }

void setUIDrawablesHook(UIDrawablesHook hook) { uiDrawablesHook() = hook; }

// The pointer belongs to the map and dies with its entry, for instance when the shape leaves the
// scene. Null if no state exists for the path.
ShapeDrawState* shapeState(const std::string& pathName)
{
    auto it = states().find(pathName);
    return it == states().end() ? nullptr : it->second.get();
}

// Destroys the overrides of one classification, which has to happen while the plug-in code behind
// them is still loaded. If the classification is still registered, the next frame creates new
// ones.
void dropOverrides(const std::string& classification)
{
    for (auto it = states().begin(); it != states().end();)
        it = it->second->classification == classification ? states().erase(it) : std::next(it);
}

void dropAllShapeStates() { states().clear(); }

} // namespace render
} // namespace hostimpl
