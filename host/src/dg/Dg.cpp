/*
 * Implements the host's dependency graph: attributes, nodes with trees of values, connections, and
 * evaluation on demand. A plug is addressed by a PlugKey, an attribute plus one index per level of
 * its chain, which findValue resolves to a Value inside the node. Writes and connection changes
 * mark dependent values dirty through propagateDirty; a later evaluate cleans them through
 * ensureClean, which pulls a connected source or runs a compute. Nodes of one type share a
 * TypeDef, and nodes in use are listed in one process-wide Scene. Deletion and element removal
 * hand back records from which the matching restore functions rebuild the earlier state.
 */
#include "dg/Dg.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <maya/MDGContext.h>
#include <maya/MDataBlock.h>
#include <maya/MEvaluationNode.h>
#include <maya/MPlugArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MPxGeometryFilter.h>

#include "core/HostState.h"
#include "dg/DgAccess.h"
#include "mesh/MeshData.h"

namespace hostimpl {

// ---- attributes ---------------------------------------------------------------------------------

MFn::Type AttrImpl::apiType() const
{
    switch (kind)
    {
    case AttrKind::Numeric: return MFn::kNumericAttribute;
    case AttrKind::Typed: return MFn::kTypedAttribute;
    case AttrKind::Compound: return MFn::kCompoundAttribute;
    case AttrKind::Matrix: return MFn::kMatrixAttribute;
    case AttrKind::Message: return MFn::kMessageAttribute;
    case AttrKind::Enum: return MFn::kEnumAttribute;
    }
    return MFn::kAttribute;
}

// Returns the path from the root attribute down to this one, so chain()[i] pairs with
// PlugKey::idx[i]. The loop climbs the parents, hence the reverse at the end. For y inside
// compound p inside array a it gives {a, p, y}, and the index list {4, -1, -1} then means
// a[4].p.y.
std::vector<AttrImpl*> AttrImpl::chain()
{
    std::vector<AttrImpl*> c;
    for (AttrImpl* a = this; a; a = a->parent) c.push_back(a);
    std::reverse(c.begin(), c.end());
    return c;
}

std::shared_ptr<AttrImpl> attrOf(const MObject& o) { return std::dynamic_pointer_cast<AttrImpl>(o.impl()); }
std::shared_ptr<NodeImpl> nodeOf(const MObject& o) { return std::dynamic_pointer_cast<NodeImpl>(o.impl()); }

// Clones the attribute's default, so that two nodes do not end up writing into the same data
// object. A matrix attribute gets a data object even without a default; other kinds may get null,
// which readers of Value::data have to expect.
std::shared_ptr<DataImpl> defaultDataFor(const AttrImpl& a)
{
    if (a.kind == AttrKind::Matrix || (a.kind == AttrKind::Typed && a.dataType == MFnData::kMatrix))
    {
        auto m = std::make_shared<MatrixDataImpl>();
        if (a.defaultData) m = std::static_pointer_cast<MatrixDataImpl>(a.defaultData->clone());
        return m;
    }
    if (a.kind == AttrKind::Typed && a.defaultData) return a.defaultData->clone();
    return nullptr;
}

unsigned long long& elementsRevision()
{
    static unsigned long long r = 0;
    return r;
}

unsigned long long& graphRevision()
{
    static unsigned long long r = 0;
    return r;
}

std::vector<std::string>& staleNetworkedPlugUses()
{
    static std::vector<std::string> uses;
    return uses;
}

// Builds one instance of an attribute, and for an array attribute that means one element. It works
// in mutual recursion with makeSlot, which builds what a node or compound holds and leaves an
// array empty. An array compound with children x and y therefore starts without elements; adding
// element 3 calls makeValue, which gives that element's x and y their defaults.
Value makeValue(const AttrImpl& a, bool dirty)
{
    Value v;
    v.dirty = dirty;
    if (a.kind == AttrKind::Numeric || a.kind == AttrKind::Enum)
        for (int c = 0; c < a.components; ++c) setNum(a, v, c, a.defaults[c]);
    v.data = defaultDataFor(a);
    if (a.kind == AttrKind::Compound)
        for (const auto& ch : a.children) v.children.push_back(makeSlot(*ch, dirty));
    return v;
}

Value makeSlot(const AttrImpl& a, bool dirty)
{
    if (a.array)
    {
        Value v;
        v.dirty = dirty;
        return v;
    }
    return makeValue(a, dirty);
}

// Reads component c from the union member that belongs to the attribute's type and widens it to
// double. setNum has the same case list and the two must change together, or a number would be
// written to one member and read from another. An enum uses slot 0 whatever c is.
double getNum(const AttrImpl& a, const Value& v, int c)
{
    if (a.kind == AttrKind::Enum) return v.u.s[0];
    switch (a.numericType)
    {
    case MFnNumericData::kBoolean: return v.u.b[c] ? 1.0 : 0.0;
    case MFnNumericData::kByte:
    case MFnNumericData::kChar: return v.u.c[c];
    case MFnNumericData::kShort:
    case MFnNumericData::k2Short:
    case MFnNumericData::k3Short: return v.u.s[c];
    case MFnNumericData::kInt:
    case MFnNumericData::k2Int:
    case MFnNumericData::k3Int:
    case MFnNumericData::kInt64: return v.u.i[c];
    case MFnNumericData::kFloat:
    case MFnNumericData::k2Float:
    case MFnNumericData::k3Float: return v.u.f[c];
    default: return v.u.d[c];
    }
}

// Stores x in the attribute's own type. Integer types cut off the fraction, so 2.9 becomes 2 and
// -2.9 becomes -2, and a boolean is true for anything but zero. Minimum and maximum are not
// applied here; clampInto does that for plug writes.
void setNum(const AttrImpl& a, Value& v, int c, double x)
{
    if (a.kind == AttrKind::Enum)
    {
        v.u.s[0] = static_cast<short>(x);
        return;
    }
    switch (a.numericType)
    {
    case MFnNumericData::kBoolean: v.u.b[c] = x != 0.0; break;
    case MFnNumericData::kByte:
    case MFnNumericData::kChar: v.u.c[c] = static_cast<char>(x); break;
    case MFnNumericData::kShort:
    case MFnNumericData::k2Short:
    case MFnNumericData::k3Short: v.u.s[c] = static_cast<short>(x); break;
    case MFnNumericData::kInt:
    case MFnNumericData::k2Int:
    case MFnNumericData::k3Int:
    case MFnNumericData::kInt64: v.u.i[c] = static_cast<int>(x); break;
    case MFnNumericData::kFloat:
    case MFnNumericData::k2Float:
    case MFnNumericData::k3Float: v.u.f[c] = static_cast<float>(x); break;
    default: v.u.d[c] = x; break;
    }
}

// ---- types --------------------------------------------------------------------------------------

AttrImpl* TypeDef::find(const std::string& name) const
{
    // Depth-first search that tests an attribute before its children, against both the long and
    // the short name. The first match in declaration order wins.
    std::function<AttrImpl*(const std::shared_ptr<AttrImpl>&)> walk = [&](const std::shared_ptr<AttrImpl>& a) -> AttrImpl* {
        if (a->longName == name || a->shortName == name) return a.get();
        for (const auto& c : a->children)
            if (AttrImpl* r = walk(c)) return r;
        return nullptr;
    };
    for (const auto& a : attrs)
        if (AttrImpl* r = walk(a)) return r;
    return nullptr;
}

namespace {

std::map<NodeTypeInfo*, std::shared_ptr<TypeDef>>& typeDefs()
{
    static std::map<NodeTypeInfo*, std::shared_ptr<TypeDef>> m;
    return m;
}

// Marks an output together with its whole subtree, because ensureClean looks up the exact
// attribute being read. Without the recursion, reading a child of a computed compound would not
// start a compute.
void markComputed(TypeDef& t, AttrImpl* a)
{
    t.computed.insert(a);
    for (const auto& c : a->children) markComputed(t, c.get());
}

} // namespace

// Builds the definition that nodes of one type share, and caches it by the address of the type's
// info. The order of the steps matters: inherited attributes first, then the plug-in's own, then
// rootIndex over the finished list, and the computed set once all affects pairs are in.
std::shared_ptr<TypeDef> typeDefFor(const std::shared_ptr<NodeTypeInfo>& info)
{
    auto& m = typeDefs();
    auto it = m.find(info.get());
    if (it != m.end() && it->second->info == info) return it->second;

    auto t = std::make_shared<TypeDef>();
    t->info = info;
    BuiltinAttrs& b = builtinAttrs();
    std::vector<std::shared_ptr<AttrImpl>> inherited;
    if (info->plugin.empty())
    {
        if (info->name == "transform") t->builtin = BuiltinKind::Transform, t->apiType = MFn::kTransform;
        else if (info->name == "mesh") t->builtin = BuiltinKind::Mesh, t->apiType = MFn::kMesh;
        else if (info->name == "shadingEngine") t->builtin = BuiltinKind::ShadingEngine, t->apiType = MFn::kShadingEngine;
        else if (info->name == "camera") t->builtin = BuiltinKind::Camera, t->apiType = MFn::kCamera;
        t->isDag = t->builtin == BuiltinKind::Transform || t->builtin == BuiltinKind::Mesh ||
                   t->builtin == BuiltinKind::Camera;
        t->isShape = t->builtin == BuiltinKind::Mesh || t->builtin == BuiltinKind::Camera;
    }
    else
    {
        switch (info->type)
        {
        case MPxNode::kDeformerNode:
        case MPxNode::kGeometryFilter:
            t->apiType = MFn::kPluginDeformerNode;
            t->isDeformer = true;
            // The pairs below address this list by position: 0 is input, 1 outputGeom, 2 envelope,
            // and 3 weightList. Entry 3 exists for kDeformerNode alone, which is why its pair is
            // guarded by the same test. Input, envelope and weights each make the output geometry
            // dirty.
            inherited = {attrOf(MPxGeometryFilter::input), attrOf(MPxGeometryFilter::outputGeom),
                         attrOf(MPxGeometryFilter::envelope)};
            if (info->type == MPxNode::kDeformerNode) inherited.push_back(attrOf(MPxDeformerNode::weightList));
            t->affects.push_back({inherited[0].get(), inherited[1].get()});
            t->affects.push_back({inherited[2].get(), inherited[1].get()});
            if (info->type == MPxNode::kDeformerNode) t->affects.push_back({inherited[3].get(), inherited[1].get()});
            break;
        case MPxNode::kSurfaceShape:
            t->apiType = MFn::kPluginShape;
            t->isDag = t->isShape = true;
            inherited = {b.message, b.visibility, b.intermediateObject, b.matrix, b.worldMatrix, b.instObjGroups};
            break;
        case MPxNode::kTransformNode:
            t->apiType = MFn::kPluginTransformNode;
            t->isDag = true;
            break;
        default: t->apiType = MFn::kPluginDependNode; break;
        }
    }
    // The message attribute goes to the front only now, because inserting it earlier would have
    // shifted the positions used for the pairs above. Surface shapes already list it, and plug-in
    // types that inherited nothing get it as their single inherited attribute.
    if (!info->plugin.empty() && inherited.empty() == false && info->type != MPxNode::kSurfaceShape)
        inherited.insert(inherited.begin(), b.message);
    else if (!info->plugin.empty() && inherited.empty())
        inherited.push_back(b.message);
    for (const auto& a : inherited) t->attrs.push_back(a);
    // An attribute that is already in the list is not added again, so it keeps a single root index
    // and a single value slot. Objects that are not attributes are skipped.
    for (const MObject& o : info->attributes)
        if (auto a = attrOf(o))
            if (std::find(t->attrs.begin(), t->attrs.end(), a) == t->attrs.end()) t->attrs.push_back(a);
    // The index is also the position in NodeImpl::values, since instantiate pushes one value per
    // entry of attrs in this order. Reordering attrs after a node exists would make its keys
    // resolve to other attributes' values.
    for (size_t i = 0; i < t->attrs.size(); ++i) t->rootIndex[t->attrs[i].get()] = static_cast<int>(i);
    for (const auto& p : info->affects)
    {
        auto s = attrOf(p.first), d = attrOf(p.second);
        if (s && d) t->affects.push_back({s.get(), d.get()});
    }
    for (const auto& p : t->affects) markComputed(*t, p.second);
    // The world matrix follows the DAG and needs no affects pair, so it is entered as computed by
    // hand. Otherwise ensureClean would clear its dirty flag without calculating anything.
    if (t->isDag) markComputed(*t, b.worldMatrix.get());
    m[info.get()] = t;
    return t;
}

// ---- nodes and scene -----------------------------------------------------------------------------

bool NodeImpl::hasFn(MFn::Type t) const
{
    // Answers for the node's own type and for the more general ones it can pass as. A plug-in
    // shape, for instance, matches kShape, kSurface and kPlugin besides kDagNode, while a camera
    // matches kShape but not kSurface.
    if (t == MFn::kBase || t == MFn::kNamedObject || t == MFn::kDependencyNode) return true;
    if (t == type->apiType) return true;
    if (type->isDag && t == MFn::kDagNode) return true;
    switch (type->apiType)
    {
    case MFn::kMesh: return t == MFn::kShape || t == MFn::kSurface;
    case MFn::kCamera: return t == MFn::kShape;
    case MFn::kShadingEngine: return t == MFn::kSet;
    case MFn::kPluginDeformerNode: return t == MFn::kGeometryFilt || t == MFn::kWeightGeometryFilt || t == MFn::kPlugin;
    case MFn::kPluginShape: return t == MFn::kShape || t == MFn::kSurface || t == MFn::kPlugin;
    case MFn::kPluginDependNode: return t == MFn::kPlugin;
    case MFn::kPluginTransformNode: return t == MFn::kTransform || t == MFn::kPlugin;
    default: return false;
    }
}

// After destroyNode the pointer is null and the delete does nothing, so the plug-in object is
// freed once on either route.
NodeImpl::~NodeImpl() { delete user; }

namespace {

struct SceneHolder
{
    Scene scene;
    SceneHolder()
    {
        // Registered at first use, after the plug-in loader's hook, so nodes go before plug-ins unload.
        addResetHook("dependencyGraph", [] { resetScene(); });
    }
};

// A fresh scene holds Maya's default perspective camera and its default shading group.
void populate()
{
    auto persp = makeNode("transform");
    auto perspShape = makeNode("camera");
    if (persp && perspShape)
    {
        addToScene(persp, "persp");
        addToScene(perspShape, "perspShape", persp);
        // Where a new Maya scene's persp camera stands, looking at the origin.
        const double t[3] = {28.0, 21.0, 28.0};
        // Angles are stored in radians, as localMatrix passes them straight to sin and cos; 45
        // degrees is stored as about 0.785.
        const double r[3] = {-27.938352729602379 * M_PI / 180.0, 45.0 * M_PI / 180.0, 0.0};
        const BuiltinAttrs& b = builtinAttrs();
        Value& tv = persp->values[persp->type->rootIndex.at(b.translate.get())];
        Value& rv = persp->values[persp->type->rootIndex.at(b.rotate.get())];
        for (int k = 0; k < 3; ++k)
        {
            setNum(*b.translate, tv, k, t[k]);
            setNum(*b.rotate, rv, k, r[k]);
        }
        // The distance agrees with the position set above: sqrt(28*28 + 21*21 + 28*28) =
        // sqrt(2009), about 44.82.
        if (AttrImpl* coi = perspShape->type->find("centerOfInterest"))
            setNum(*coi, perspShape->values[perspShape->type->rootIndex.at(coi)], 0, 44.82186966202994);
    }
    auto sg = makeNode("shadingEngine");
    if (sg) addToScene(sg, "initialShadingGroup");
}

} // namespace

Scene& scene()
{
    // The holder is allocated and not deleted, so the scene stays reachable while other static
    // objects are being destroyed at exit.
    static SceneHolder* h = new SceneHolder;
    static bool populated = false;
    if (!populated)
    {
        // The flag has to be set before populate runs: populate adds nodes, addToScene calls
        // scene() again, and with the flag still false that call would populate once more without
        // end.
        populated = true;
        populate();
    }
    return h->scene;
}

// Empties the scene and fills it with the default nodes again. A node that someone still holds
// outlives the reset, but with inScene false and without links to others. The type definitions are
// dropped before populate, so they are built again from what the registry holds at that moment.
void resetScene()
{
    Scene& s = scene();
    s.selection.clear();
    // Break the DAG and connection cycles so the nodes go.
    for (auto& n : s.nodes)
    {
        n->children.clear();
        n->in.clear();
        n->out.clear();
        n->inScene = false;
    }
    s.nodes.clear();
    typeDefs().clear();
    elementsChanged();
    graphChanged();
    staleNetworkedPlugUses().clear();
    populate();
}

namespace {

// Creates a node that is not in the scene yet; addToScene names it and runs postConstructor.
// Computed attributes start dirty, so that their first read triggers a compute instead of
// returning the default. self is set first, because the node's own code reaches its shared pointer
// through it, and a type without a creator has a null user.
std::shared_ptr<NodeImpl> instantiate(const std::shared_ptr<NodeTypeInfo>& info, MStatus* st)
{
    auto n = std::make_shared<NodeImpl>();
    n->self = n;
    n->type = typeDefFor(info);
    for (const auto& a : n->type->attrs) n->values.push_back(makeSlot(*a, n->type->computed.count(a.get()) > 0));
    if (info->creator)
    {
        n->user = static_cast<MPxNode*>(info->creator());
        if (n->user) n->user->hostSetNode(n.get());
    }
    if (st) *st = MS::kSuccess;
    return n;
}

} // namespace

std::shared_ptr<NodeImpl> makeNode(const std::string& typeName, MStatus* st)
{
    auto info = Registry::get().nodeType(typeName);
    if (!info)
    {
        if (st) *st = MS::kInvalidParameter;
        return nullptr;
    }
    return instantiate(info, st);
}

std::shared_ptr<NodeImpl> makeNode(const MTypeId& id, MStatus* st)
{
    auto info = Registry::get().nodeType(id);
    if (!info)
    {
        if (st) *st = MS::kInvalidParameter;
        return nullptr;
    }
    return instantiate(info, st);
}

// Looks at the last component of a path only: for "|group1|pPlane1" it searches for "pPlane1" and
// does not compare the parents. This relies on names being unique in the scene, which addToScene
// arranges through uniqueName.
NodeImpl* findNode(const std::string& name)
{
    std::string n = name;
    // A path names its last node.
    const auto bar = n.rfind('|');
    if (bar != std::string::npos) n = n.substr(bar + 1);
    for (const auto& x : scene().nodes)
        if (x->name == n) return x.get();
    return nullptr;
}

// Returns want itself when it is free, else its base with the lowest free number. With cube3
// taken, "cube3" gives the base "cube" and then tries cube1, cube2 and so on, which fills gaps. A
// trailing '#' asks for a number even if the bare name is free, so "pPlane#" starts at pPlane1.
// The node passed as except does not count as a holder of its own name.
std::string uniqueName(const std::string& want, const NodeImpl* except)
{
    auto taken = [&](const std::string& s) {
        NodeImpl* f = findNode(s);
        return f && f != except;
    };
    std::string w = want;
    bool hash = !w.empty() && w.back() == '#';
    if (hash) w.pop_back();
    if (!hash && !w.empty() && !taken(w)) return w;
    // Maya replaces trailing digits by the next free number.
    size_t end = w.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(w[end - 1]))) --end;
    const std::string base = w.substr(0, end);
    for (int i = 1;; ++i)
    {
        const std::string c = base + std::to_string(i);
        if (!taken(c)) return c;
    }
}

// Enters a node under a unique name, and under parent if its type is a DAG type; for others the
// parent is ignored. postConstructor runs last, when the node already has its name, its parent and
// its place in the scene, and the constructed flag keeps it from running twice. An empty name
// falls back to the type's name with a number.
void addToScene(const std::shared_ptr<NodeImpl>& n, const std::string& want, const std::shared_ptr<NodeImpl>& parent)
{
    std::string w = want;
    if (w.empty())
    {
        w = n->type->info->name;
        if (n->type->builtin == BuiltinKind::Mesh) w = "polySurfaceShape";
        w += "#";
    }
    n->name = uniqueName(w, n.get());
    if (parent && n->type->isDag)
    {
        n->parent = parent;
        parent->children.push_back(n);
    }
    n->inScene = true;
    scene().nodes.push_back(n);
    graphChanged();
    if (n->user && !n->constructed) n->user->postConstructor();
    n->constructed = true;
}

std::string fullPath(const NodeImpl& n)
{
    std::string p = "|" + n.name;
    for (auto q = n.parent.lock(); q; q = q->parent.lock()) p = "|" + q->name + p;
    return p;
}

MDagPath pathTo(const std::shared_ptr<NodeImpl>& n)
{
    MDagPath path;
    for (auto q = n; q; q = q->parent.lock()) path.hostNodes().insert(path.hostNodes().begin(), q->object());
    return path;
}

namespace {

// Collects the subtree with children ahead of their parent, so deletion works from the leaves
// upwards and restoreNodes, walking backwards, puts a parent in place before its children. A node
// already in the list is not added twice.
void collectDelete(const std::shared_ptr<NodeImpl>& n, std::vector<std::shared_ptr<NodeImpl>>& out)
{
    if (std::find(out.begin(), out.end(), n) != out.end()) return;
    for (const auto& c : n->children) collectDelete(c, out);
    out.push_back(n);
}

// Takes the connection out of both nodes' lists but leaves the object itself intact, so that a
// deletion record can attach it again. Callers pass their own shared pointer and not a reference
// into in or out, which the erase would invalidate.
void detachConnection(const std::shared_ptr<Connection>& c)
{
    auto s = c->srcNode.lock(), d = c->dstNode.lock();
    if (s) s->out.erase(std::remove(s->out.begin(), s->out.end(), c), s->out.end());
    if (d) d->in.erase(std::remove(d->in.begin(), d->in.end(), c), d->in.end());
    graphChanged();
}

// An element destination whose attribute says kDelete goes when its connection does.
void dropDisconnectedElement(NodeImpl& n, const PlugKey& k)
{
    // This applies to a key that names an element itself. A connection to a child such as a[3].x
    // leaves element 3 alone, because x is not the array attribute.
    if (!k.attr || !k.attr->array || k.attr->disconnectBehavior != MFnAttribute::kDelete || k.idx.empty() ||
        k.idx.back() < 0)
        return;
    PlugKey arr = k;
    arr.idx.back() = -1;
    if (Value* av = findValue(n, arr, false)) av->elements.erase(static_cast<unsigned>(k.idx.back()));
    elementsChanged();
}

void attachConnection(const std::shared_ptr<Connection>& c)
{
    auto s = c->srcNode.lock(), d = c->dstNode.lock();
    if (s && std::find(s->out.begin(), s->out.end(), c) == s->out.end()) s->out.push_back(c);
    if (d && std::find(d->in.begin(), d->in.end(), c) == d->in.end()) d->in.push_back(c);
    graphChanged();
}

} // namespace

// Removes a node and everything below it and returns what restoreNodes needs to undo that. The
// steps run in a fixed order: collect the victims while the hierarchy is whole, cut their
// connections, then take them out of the scene and their parents, and finally clean the selection.
DeletedNodes deleteNodes(const std::shared_ptr<NodeImpl>& n, bool includeParents)
{
    DeletedNodes d;
    std::vector<std::shared_ptr<NodeImpl>> victims;
    collectDelete(n, victims);
    if (includeParents)
    {
        // Parent transforms left without children go too.
        auto p = n->parent.lock();
        auto child = n;
        // Climbs as long as the node just collected is its parent's only child. Deleting the shape
        // in |group1|pPlane1|pPlaneShape1 also takes pPlane1, and takes group1 as well if pPlane1
        // was all it held.
        while (p && p->children.size() == 1 && p->children[0] == child)
        {
            victims.push_back(p);
            child = p;
            p = p->parent.lock();
        }
    }
    Scene& s = scene();
    for (const auto& v : victims)
    {
        // Iterates over a copy, since detachConnection erases from the list being walked. The same
        // holds for the outgoing list, where the destinations may survive and therefore lose their
        // element or become dirty.
        for (auto c : std::vector<std::shared_ptr<Connection>>(v->in))
        {
            d.connections.push_back(c);
            detachConnection(c);
        }
        for (auto c : std::vector<std::shared_ptr<Connection>>(v->out))
        {
            d.connections.push_back(c);
            auto dst = c->dstNode.lock();
            detachConnection(c);
            if (dst)
            {
                dropDisconnectedElement(*dst, c->dst);
                propagateDirty(*dst, c->dst);
            }
        }
    }
    for (const auto& v : victims)
    {
        DeletedNodes::Item it;
        it.node = v;
        it.parent = v->parent;
        auto sit = std::find(s.nodes.begin(), s.nodes.end(), v);
        // The positions are those at the moment of removal, which is why restoring must go in
        // reverse. Deleting A and then B from [A, B, C] records 0 and 0; going back, B enters at 0
        // to give [B, C], then A at 0 to give [A, B, C].
        it.sceneIndex = static_cast<size_t>(sit - s.nodes.begin());
        if (sit != s.nodes.end()) s.nodes.erase(sit);
        if (auto p = v->parent.lock())
        {
            auto cit = std::find(p->children.begin(), p->children.end(), v);
            it.childIndex = static_cast<size_t>(cit - p->children.begin());
            if (cit != p->children.end()) p->children.erase(cit);
        }
        v->inScene = false;
        v->deleted = true;
        d.items.push_back(it);
    }
    graphChanged();
    // Copies of the record share one Burial, so the nodes are finally destroyed when the last copy
    // goes and not before. burials counts the records a node appears in.
    d.burial = std::make_shared<DeletedNodes::Burial>();
    for (const auto& v : victims)
    {
        d.burial->nodes.push_back(v);
        ++v->burials;
    }
    // Deleted nodes leave the selection.
    MSelectionList kept;
    for (const auto& item : s.selection.hostItems())
    {
        auto node = nodeOf(item.node);
        if (node && !node->inScene) continue;
        if (item.isDag) kept.add(item.path, item.component);
        else if (item.isPlug) kept.add(item.plug);
        else kept.add(item.node);
    }
    s.selection = kept;
    return d;
}

// A node deleted, restored and deleted again is named in two records, so its count is 2 and
// dropping one record leaves it alone. If the count reaches zero while the node is back in the
// scene, deleted is false and it lives on.
DeletedNodes::Burial::~Burial()
{
    for (const auto& w : nodes)
        if (auto n = w.lock(); n && --n->burials == 0 && n->deleted) destroyNode(*n);
}

// Ends the life of the plug-in's object while the NodeImpl stays for whoever still holds it. The
// pointer is cleared before the delete, so code that the plug-in's destructor runs no longer finds
// a user on this node, and the destroyed flag makes a repeated call do nothing.
void destroyNode(NodeImpl& n)
{
    if (n.destroyed) return;
    n.destroyed = true;
    journal("destroyNode " + n.name);
    MPxNode* user = n.user;
    n.user = nullptr;
    delete user;
}

void restoreNodes(const DeletedNodes& d)
{
    Scene& s = scene();
    for (auto it = d.items.rbegin(); it != d.items.rend(); ++it)
    {
        const auto& n = it->node;
        s.nodes.insert(s.nodes.begin() + std::min(it->sceneIndex, s.nodes.size()), n);
        if (auto p = it->parent.lock())
            p->children.insert(p->children.begin() + std::min(it->childIndex, p->children.size()), n);
        n->inScene = true;
        n->deleted = false;
    }
    graphChanged();
    for (const auto& c : d.connections)
    {
        attachConnection(c);
        if (auto dst = c->dstNode.lock())
        {
            // Creates the destination again if disconnecting had dropped its element. This has to
            // come before markDirty, which passes over elements that do not exist. Once marked,
            // the value is pulled from its source at the next read.
            findValue(*dst, c->dst, true);
            markDirty(*dst, c->dst);
            propagateDirty(*dst, c->dst);
        }
    }
}

// ---- plugs ---------------------------------------------------------------------------------------

MPlug makePlug(const NodeImpl& n, const PlugKey& k)
{
    // Returns an empty plug when the key has no attribute or the attribute object no longer
    // exists.
    MPlug p;
    if (!k.attr) return p;
    auto a = k.attr->self.lock();
    if (!a) return p;
    p.hostSet(n.object(), MObject(std::static_pointer_cast<ObjectImpl>(a)), k.idx);
    return p;
}

PlugKey keyOf(const MPlug& p)
{
    PlugKey k;
    k.attr = attrOf(p.attribute()).get();
    k.idx = p.hostIndices();
    return k;
}

// Checks that each array level above the last has an index, so that the key leads to a single
// value. For an array a with child x, a[2].x passes and a[-1].x does not; a alone passes as well,
// since the last level may stand for the whole array.
bool fullySpecified(const PlugKey& k)
{
    if (!k.attr) return false;
    auto c = k.attr->chain();
    for (size_t i = 0; i + 1 < c.size(); ++i)
        if (c[i]->array && (i >= k.idx.size() || k.idx[i] < 0)) return false;
    return true;
}

// Walks the chain from the root value, stepping at each level into the child slot and then, for an
// array, into the element. A component has no Value of its own: the parent's value is returned and
// comp gives the number's position, while comp is -1 for anything else. Without create a missing
// element gives null. The pointer refers into the node's own storage, so an erase on the way can
// invalidate it.
Value* findValue(NodeImpl& n, const PlugKey& k, bool create, int* comp)
{
    if (comp) *comp = -1;
    if (!k.attr) return nullptr;
    auto c = k.attr->chain();
    auto rit = n.type->rootIndex.find(c[0]);
    if (rit == n.type->rootIndex.end()) return nullptr;
    Value* v = &n.values[rit->second];
    for (size_t i = 0; i < c.size(); ++i)
    {
        AttrImpl* a = c[i];
        if (i > 0)
        {
            if (a->isComponent())
            {
                if (comp) *comp = a->childIndex;
                return v;
            }
            if (a->childIndex < 0 || static_cast<size_t>(a->childIndex) >= v->children.size()) return nullptr;
            v = &v->children[a->childIndex];
        }
        if (a->array)
        {
            const int ix = i < k.idx.size() ? k.idx[i] : -1;
            if (ix < 0)
            {
                // An index of -1 at the last level names the array as a whole. Higher up it would
                // stand for many values at once, so there is no single one to return.
                if (i + 1 == c.size()) return v;  // the array itself
                return nullptr;
            }
            auto e = v->elements.find(static_cast<unsigned>(ix));
            if (e == v->elements.end())
            {
                if (!create) return nullptr;
                // A new element of a computed attribute starts dirty, and the array above is told
                // through dirtyBelow; otherwise cleaning the array would stop at the top and miss
                // it.
                e = v->elements.emplace(static_cast<unsigned>(ix), makeValue(*a, n.type->computed.count(a) > 0)).first;
                elementsChanged();
                if (e->second.dirty) v->dirtyBelow = true;
            }
            v = &e->second;
        }
    }
    return v;
}

// Tells whether a covers b, meaning the same plug or something inside it. An index of -1 in a
// matches any element, so a[-1] covers a[3], and a[3] covers a[3].x. The test is one-sided: a[3]
// does not cover a[-1].
bool isPrefixOf(const PlugKey& a, const PlugKey& b)
{
    if (!a.attr || !b.attr) return false;
    auto ca = a.attr->chain();
    auto cb = b.attr->chain();
    if (ca.size() > cb.size() || cb[ca.size() - 1] != a.attr) return false;
    for (size_t i = 0; i < ca.size(); ++i)
    {
        const int ia = i < a.idx.size() ? a.idx[i] : -1;
        const int ib = i < b.idx.size() ? b.idx[i] : -1;
        if (ia >= 0 && ia != ib) return false;
    }
    return true;
}

Connection* incoming(const NodeImpl& n, const PlugKey& k)
{
    for (const auto& c : n.in)
        if (c->dst == k) return c.get();
    return nullptr;
}

namespace {

bool hasIncomingBelow(const NodeImpl& n, const PlugKey& k)
{
    for (const auto& c : n.in)
        if (isPrefixOf(k, c->dst)) return true;
    return false;
}

// Marks a value and everything stored below it. arrayLevel tells whether v is the array with its
// elements or one instance with its children, as the attribute alone cannot show which. The loop
// is also bounded by v.children, because number components have attributes but no child values.
void setDirtyTree(Value& v, const AttrImpl& a, bool arrayLevel)
{
    v.dirty = true;
    if (arrayLevel)
    {
        for (auto& e : v.elements) setDirtyTree(e.second, a, false);
        v.dirtyBelow = !v.elements.empty();
        return;
    }
    for (size_t i = 0; i < v.children.size() && i < a.children.size(); ++i)
        setDirtyTree(v.children[i], *a.children[i], a.children[i]->array);
    v.dirtyBelow = !v.children.empty();
}

// Marking alternates between two functions: markRec resolves the array index at level i, and
// markRec2 handles the one instance found there. On the way back they set dirtyBelow, so marking
// a[2].x, with x a value of its own, leaves x dirty and both a[2] and a dirtyBelow. ensureClean
// follows that trail down and skips clean branches.
bool markRec2(Value& v, const std::vector<AttrImpl*>& c, const std::vector<int>& idx, size_t i);

// Marks the values a (possibly wildcard) plug addresses; returns whether anything was marked.
bool markRec(Value& v, const std::vector<AttrImpl*>& c, const std::vector<int>& idx, size_t i)
{
    AttrImpl* a = c[i];
    const bool last = i + 1 == c.size();
    if (a->array)
    {
        const int ix = i < idx.size() ? idx[i] : -1;
        if (ix < 0)
        {
            if (last)
            {
                setDirtyTree(v, *a, true);
                return true;
            }
            bool any = false;
            for (auto& e : v.elements) any |= markRec2(e.second, c, idx, i);
            if (any) v.dirtyBelow = true;
            return any;
        }
        auto e = v.elements.find(static_cast<unsigned>(ix));
        // An element that does not exist is not created just to be marked; if its attribute is
        // computed, it will start dirty when it is made.
        if (e == v.elements.end()) return false;
        if (markRec2(e->second, c, idx, i))
        {
            v.dirtyBelow = true;
            return true;
        }
        return false;
    }
    return markRec2(v, c, idx, i);
}

// The value of one instance at chain level i: mark it or descend to level i + 1.
bool markRec2(Value& v, const std::vector<AttrImpl*>& c, const std::vector<int>& idx, size_t i)
{
    AttrImpl* a = c[i];
    if (i + 1 == c.size())
    {
        setDirtyTree(v, *a, false);
        return true;
    }
    AttrImpl* next = c[i + 1];
    if (next->isComponent())
    {
        // Dirtiness is kept per value and not per number, so a change of one component marks the
        // whole parent value.
        setDirtyTree(v, *a, false);
        return true;
    }
    if (next->childIndex < 0 || static_cast<size_t>(next->childIndex) >= v.children.size()) return false;
    if (markRec(v.children[next->childIndex], c, idx, i + 1))
    {
        v.dirtyBelow = true;
        return true;
    }
    return false;
}

} // namespace

void markDirty(NodeImpl& n, const PlugKey& k)
{
    if (!k.attr) return;
    auto c = k.attr->chain();
    auto rit = n.type->rootIndex.find(c[0]);
    if (rit == n.type->rootIndex.end()) return;
    markRec(n.values[rit->second], c, k.idx, 0);
}

namespace {

std::string keyString(const NodeImpl* n, const PlugKey& k)
{
    std::string s = std::to_string(reinterpret_cast<uintptr_t>(n)) + ":" +
                    std::to_string(reinterpret_cast<uintptr_t>(k.attr));
    for (int i : k.idx) s += "," + std::to_string(i);
    return s;
}

// True when the two are the same attribute or one contains the other. A change of a child thus
// counts as a change of its compound, and the other way round.
bool related(AttrImpl* a, AttrImpl* b)
{
    for (AttrImpl* x = a; x; x = x->parent)
        if (x == b) return true;
    for (AttrImpl* x = b; x; x = x->parent)
        if (x == a) return true;
    return false;
}

// The affected plug of attribute dst for a change of plug k: array levels it shares with k keep
// k's indices, the others stand for every element.
PlugKey affectedKey(const PlugKey& k, AttrImpl* dst)
{
    PlugKey q;
    q.attr = dst;
    auto cd = dst->chain();
    auto ck = k.attr->chain();
    // Example: in an array a with children x and y, where x affects y, a change of a[3].x shares
    // level 0 and gives a[3].y. If the affected attribute is a separate array, nothing is shared
    // and its index stays -1, which marks all its existing elements.
    q.idx.assign(cd.size(), -1);
    for (size_t i = 0; i < cd.size() && i < ck.size() && cd[i] == ck[i]; ++i)
        if (cd[i] != dst || cd.size() < ck.size()) q.idx[i] = i < k.idx.size() ? k.idx[i] : -1;
    return q;
}

// Spreads dirtiness from one plug, depth first: to attributes of the same node, along outgoing
// connections, and down the DAG. The visited set ends cycles, because a plug already handled
// returns at once, and the depth limit of 200 bounds long chains. The starting plug itself is not
// marked here; callers do that where it is needed.
void propagate(NodeImpl& n, const PlugKey& k, std::set<std::string>& visited, int depth)
{
    if (depth > 200) return;
    if (!visited.insert(keyString(&n, k)).second) return;
    std::vector<PlugKey> affected;
    for (const auto& p : n.type->affects)
        if (related(p.first, k.attr))
        {
            PlugKey q = affectedKey(k, p.second);
            if (std::find(affected.begin(), affected.end(), q) == affected.end()) affected.push_back(q);
        }
    BuiltinAttrs& b = builtinAttrs();
    if (n.type->isDag && n.type->builtin == BuiltinKind::Transform &&
        (related(k.attr, b.translate.get()) || related(k.attr, b.rotate.get()) || related(k.attr, b.scale.get())))
    {
        affected.push_back(PlugKey{b.matrix.get(), {-1}});
        affected.push_back(PlugKey{b.worldMatrix.get(), {-1}});
    }
    // The plug-in may name further dependents of its own. It is asked only about a key that leads
    // to a single plug, because a wildcard above the last level names no particular one.
    if (n.user && fullySpecified(k))
    {
        MPlugArray extra;
        n.user->setDependentsDirty(makePlug(n, k), extra);
        for (unsigned i = 0; i < extra.length(); ++i)
        {
            PlugKey q = keyOf(extra[i]);
            if (q.attr && std::find(affected.begin(), affected.end(), q) == affected.end()) affected.push_back(q);
        }
    }
    for (const auto& q : affected)
    {
        markDirty(n, q);
        propagate(n, q, visited, depth + 1);
    }
    // Works on a copy of the list, as the plug-in callbacks reached through the recursion could
    // change it. The cover test runs both ways: a connection from a[3] has to react to a change of
    // all of a and also to a change of a[3].x.
    for (auto c : std::vector<std::shared_ptr<Connection>>(n.out))
        if (isPrefixOf(k, c->src) || isPrefixOf(c->src, k))
            if (auto d = c->dstNode.lock())
            {
                markDirty(*d, c->dst);
                propagate(*d, c->dst, visited, depth + 1);
            }
    // A DAG node's world matrix feeds those of everything below it.
    if (n.type->isDag && related(k.attr, b.worldMatrix.get()))
        for (const auto& ch : std::vector<std::shared_ptr<NodeImpl>>(n.children))
        {
            PlugKey q{b.worldMatrix.get(), {-1}};
            markDirty(*ch, q);
            propagate(*ch, q, visited, depth + 1);
        }
}

} // namespace

void propagateDirty(NodeImpl& n, const PlugKey& k)
{
    std::set<std::string> visited;
    propagate(n, k, visited, 0);
}

// Copies between attributes whose types may differ; numbers pass through double. A component of -1
// means the whole value. From three floats to two doubles the first two are copied, and from three
// floats to a single number only the first. Data objects are shared and not cloned, while array
// elements are replaced as a whole.
void copyValue(Value& dst, const AttrImpl& da, int dcomp, const Value& src, const AttrImpl& sa, int scomp)
{
    const bool dnum = da.kind == AttrKind::Numeric || da.kind == AttrKind::Enum;
    const bool snum = sa.kind == AttrKind::Numeric || sa.kind == AttrKind::Enum;
    if (dnum && snum)
    {
        if (dcomp >= 0 || scomp >= 0 || da.components == 1 || sa.components == 1)
        {
            setNum(da, dst, std::max(dcomp, 0), getNum(sa, src, std::max(scomp, 0)));
            return;
        }
        for (int c = 0; c < std::min(da.components, sa.components); ++c) setNum(da, dst, c, getNum(sa, src, c));
        return;
    }
    if (dnum && !snum)
    {
        // A compound of numbers feeding a numeric with components.
        for (size_t c = 0; c < src.children.size() && c < sa.children.size() && static_cast<int>(c) < da.components; ++c)
            setNum(da, dst, static_cast<int>(c), getNum(*sa.children[c], src.children[c], 0));
        return;
    }
    dst.data = src.data;
    for (size_t i = 0; i < dst.children.size() && i < src.children.size() && i < da.children.size() && i < sa.children.size(); ++i)
        copyValue(dst.children[i], *da.children[i], -1, src.children[i], *sa.children[i], -1);
    if (!src.elements.empty() || !dst.elements.empty())
    {
        dst.elements.clear();
        elementsChanged();
        for (const auto& e : src.elements)
        {
            Value v = makeValue(da, false);
            copyValue(v, da, -1, e.second, sa, -1);
            dst.elements.emplace(e.first, std::move(v));
        }
    }
}

namespace {

MStatus builtinCompute(NodeImpl& n, const MPlug& plug, MDataBlock& block);

void runCompute(NodeImpl& n, const PlugKey& k)
{
    ++n.computeCount;
    MDataBlock block(&n);
    MPlug plug = makePlug(n, k);
    // A DAG node's matrices are the host's own, also on plug-in shapes.
    const BuiltinAttrs& b = builtinAttrs();
    const bool dagMatrix = n.type->isDag && (k.attr == b.worldMatrix.get() || k.attr == b.matrix.get());
    if (n.user && !dagMatrix)
        n.user->compute(plug, block);
    else
        builtinCompute(n, plug, block);
}

} // namespace

// Brings v, the value that k addresses, up to date. A connected plug takes its source's value;
// otherwise a dirty computed attribute runs its compute, and the walk then goes on into whatever
// is still dirty below.
void ensureClean(NodeImpl& n, const PlugKey& k, Value& v)
{
    if (!v.dirty && !v.dirtyBelow) return;
    if (Connection* c = incoming(n, k))
    {
        if (v.dirty)
        {
            // Cleared before the pull, so that a cycle leading back here finds a clean value and
            // returns what is stored instead of recursing without end. The compute branch below
            // clears the flag first for the same reason.
            v.dirty = false;
            auto s = c->srcNode.lock();
            int scomp = -1, dcomp = -1;
            Value* sv = s ? evaluate(*s, c->src, &scomp) : nullptr;
            Value* dv = findValue(n, k, true, &dcomp);  // the destination may have moved during the pull
            if (sv && dv)
            {
                // Data arrives as is: no clamping, shared until someone writes a new value.
                AttrImpl* da = k.attr->isComponent() ? k.attr->parent : k.attr;
                AttrImpl* sa = c->src.attr->isComponent() ? c->src.attr->parent : c->src.attr;
                copyValue(*dv, *da, dcomp, *sv, *sa, scomp);
                dv->dirty = false;
                dv->dirtyBelow = false;
            }
        }
        v.dirtyBelow = false;
        return;
    }
    if (v.dirty)
    {
        v.dirty = false;
        if (n.type->computed.count(k.attr)) runCompute(n, k);
    }
    // Looked up again, because the compute may have added or erased elements and v may no longer
    // be the right place.
    Value* cur = findValue(n, k, false);
    if (!cur || !cur->dirtyBelow) return;
    cur->dirtyBelow = false;
    auto ch = k.attr->chain();
    const bool arrayLevel = k.attr->array && (k.idx.size() < ch.size() || k.idx[ch.size() - 1] < 0);
    if (arrayLevel)
    {
        // The indices are copied first, since cleaning one element can change the map. Each
        // element is then looked up again and skipped if it has gone.
        std::vector<unsigned> keys;
        for (const auto& e : cur->elements) keys.push_back(e.first);
        for (unsigned e : keys)
        {
            PlugKey q = k;
            q.idx.resize(ch.size(), -1);
            q.idx[ch.size() - 1] = static_cast<int>(e);
            if (Value* ev = findValue(n, q, false)) ensureClean(n, q, *ev);
        }
        return;
    }
    for (const auto& c : k.attr->children)
    {
        if (c->isComponent()) continue;
        PlugKey q = k;
        q.attr = c.get();
        q.idx.resize(ch.size() + 1, -1);
        if (Value* cv = findValue(n, q, false)) ensureClean(n, q, *cv);
    }
}

// Returns the up-to-date value for a key, creating missing elements on the way. A component is
// cleaned through its parent's value: the key drops its last level, so {-1, -1} for one number of
// a vector becomes {-1} for the vector.
Value* evaluate(NodeImpl& n, const PlugKey& k, int* comp)
{
    PlugKey base = k;
    if (k.attr && k.attr->isComponent())
    {
        base.attr = k.attr->parent;
        base.idx.resize(base.idx.empty() ? 0 : base.idx.size() - 1);
    }
    Value* v = findValue(n, base, true);
    if (!v) return nullptr;
    if (v->dirty || v->dirtyBelow || hasIncomingBelow(n, base)) ensureClean(n, base, *v);
    // A component plug connected on its own.
    if (base.attr != k.attr)
        if (Connection* c = incoming(n, k))
            if (auto s = c->srcNode.lock())
            {
                int scomp = -1;
                Value* sv = evaluate(*s, c->src, &scomp);
                AttrImpl* sa = c->src.attr->isComponent() ? c->src.attr->parent : c->src.attr;
                if (sv) copyValue(*v, *base.attr, k.attr->childIndex, *sv, *sa, scomp);
            }
    // Searched afresh, since the evaluation may have moved the value, and this call also fills in
    // comp.
    return findValue(n, k, true, comp);
}

// Like evaluate, but reading an element that does not exist leaves the node unchanged: the default
// is built in scratch and returned from there, so the pointer lasts as long as the caller's
// scratch. Computed or connected plugs still go through evaluate, because their value may come
// into being during the pull.
Value* evaluateForRead(NodeImpl& n, const PlugKey& k, Value& scratch, int* comp)
{
    if (!k.attr) return nullptr;
    if (!findValue(n, k, false, comp) && !n.type->computed.count(k.attr) && !hasIncomingBelow(n, k))
    {
        AttrImpl* a = k.attr->isComponent() ? k.attr->parent : k.attr;
        // Only a missing element reads as a default; an unknown attribute stays an error.
        auto c = k.attr->chain();
        auto rit = n.type->rootIndex.find(c[0]);
        if (rit == n.type->rootIndex.end()) return nullptr;
        // The array index to inspect is the last one for an ordinary attribute and the one before
        // it for a component, whose own level comes after its parent's.
        const bool arrayLevel = a->array && !k.idx.empty() && k.idx[c.size() - (a != k.attr ? 2 : 1)] < 0;
        scratch = arrayLevel ? Value() : makeValue(*a, false);
        if (comp) *comp = a != k.attr ? k.attr->childIndex : -1;
        return &scratch;
    }
    return evaluate(n, k, comp);
}

namespace {

// Applies the limits and then stores the number: with a minimum of 0 and a maximum of 1, 1.7 is
// stored as 1 and -2 as 0. A component of -1 stands for slot 0. Values that arrive through a
// connection do not pass here.
void clampInto(const AttrImpl& a, Value& v, int c, double x)
{
    const int i = std::max(c, 0);
    if (a.hasMin) x = std::max(x, a.minV[i]);
    if (a.hasMax) x = std::min(x, a.maxV[i]);
    setNum(a, v, i, x);
}

struct Target
{
    NodeImpl* node = nullptr;
    PlugKey key;
    Value* value = nullptr;
    int comp = -1;
    AttrImpl* attr = nullptr;  // the attribute whose value holds the number
};

// Resolves a plug for writing and creates missing elements, so setting a[7] is enough to bring
// element 7 into being. A key with an open index above its last level is refused.
MStatus target(const MPlug& p, Target& t)
{
    auto n = nodeOf(p.node());
    if (!n) return MS::kInvalidParameter;
    t.node = n.get();
    t.key = keyOf(p);
    if (!t.key.attr || !fullySpecified(t.key)) return MS::kInvalidParameter;
    t.value = findValue(*n, t.key, true, &t.comp);
    if (!t.value) return MS::kInvalidParameter;
    t.attr = t.key.attr->isComponent() ? t.key.attr->parent : t.key.attr;
    return MS::kSuccess;
}

void afterSet(Target& t)
{
    // Clearing the flag keeps the number just written from being overwritten by a compute or a
    // pull at the next read. The dependents are marked afterwards.
    t.value->dirty = false;
    propagateDirty(*t.node, t.key);
}

} // namespace

// Writes up to count numbers into a numeric attribute, or one into each numeric child of a
// compound. Numbers beyond the attribute's size are ignored, and components beyond count keep
// their value. For a component plug only x[0] is used, so x must hold at least one number.
MStatus setPlugNumbers(const MPlug& p, const double* x, int count)
{
    Target t;
    if (MStatus st = target(p, t); !st) return st;
    AttrImpl& a = *t.attr;
    if (a.kind == AttrKind::Numeric || a.kind == AttrKind::Enum)
    {
        if (t.comp >= 0)
            clampInto(a, *t.value, t.comp, x[0]);
        else
            for (int c = 0; c < std::min(count, a.components); ++c) clampInto(a, *t.value, c, x[c]);
    }
    else if (a.kind == AttrKind::Compound)
    {
        for (int c = 0; c < count && c < static_cast<int>(a.children.size()); ++c)
        {
            AttrImpl& ch = *a.children[c];
            if (ch.kind != AttrKind::Numeric || ch.array) return MS::kInvalidParameter;
            clampInto(ch, t.value->children[c], 0, x[c]);
        }
    }
    else
        return MS::kInvalidParameter;
    afterSet(t);
    return MS::kSuccess;
}

MStatus setPlugNumber(const MPlug& p, double x) { return setPlugNumbers(p, &x, 1); }

MStatus setPlugData(const MPlug& p, const std::shared_ptr<DataImpl>& d)
{
    Target t;
    if (MStatus st = target(p, t); !st) return st;
    if (t.attr->kind != AttrKind::Typed && t.attr->kind != AttrKind::Matrix) return MS::kInvalidParameter;
    // Stores a clone, so later changes by the caller to its own object do not reach the node; null
    // clears the data.
    t.value->data = d ? d->clone() : nullptr;
    afterSet(t);
    return MS::kSuccess;
}

MStatus setPlugString(const MPlug& p, const MString& s)
{
    auto d = std::make_shared<StringDataImpl>();
    d->str = s;
    return setPlugData(p, d);
}

MStatus connectPlugs(const MPlug& src, const MPlug& dst, bool force)
{
    auto sn = nodeOf(src.node()), dn = nodeOf(dst.node());
    if (!sn || !dn) return MS::kInvalidParameter;
    PlugKey sk = keyOf(src), dk = keyOf(dst);
    if (!fullySpecified(sk) || !fullySpecified(dk)) return MS::kInvalidParameter;
    // An array plug connects through a new element of itself, as connectAttr -nextAvailable does.
    if (!dk.attr->connectable || !sk.attr->connectable || !dk.attr->writable || !sk.attr->readable) return MS::kFailure;
    if (Connection* old = incoming(*dn, dk))
    {
        // Connecting the same pair again fails even with force, so an existing connection is not
        // torn down and rebuilt for nothing.
        if (old->src == sk && old->srcNode.lock() == sn) return MS::kFailure;
        if (!force) return MS::kFailure;
        MPlug os = makePlug(*old->srcNode.lock(), old->src);
        disconnectPlugs(os, dst);
    }
    if (dn->user)
    {
        bool legal = true;
        if (dn->user->legalConnection(dst, src, false, legal) == MS::kSuccess && !legal) return MS::kFailure;
    }
    // Both ends must exist before the connection is used: the source so there is something to
    // pull, the destination because markDirty ignores missing elements. Marking the destination
    // makes its next read fetch from the source instead of returning the old value.
    findValue(*sn, sk, true);
    findValue(*dn, dk, true);
    auto c = std::make_shared<Connection>();
    c->srcNode = sn;
    c->dstNode = dn;
    c->src = sk;
    c->dst = dk;
    attachConnection(c);
    markDirty(*dn, dk);
    if (sn->user) sn->user->connectionMade(src, dst, true);
    if (dn->user) dn->user->connectionMade(dst, src, false);
    propagateDirty(*dn, dk);
    return MS::kSuccess;
}

MStatus disconnectPlugs(const MPlug& src, const MPlug& dst)
{
    auto sn = nodeOf(src.node()), dn = nodeOf(dst.node());
    if (!sn || !dn) return MS::kInvalidParameter;
    PlugKey sk = keyOf(src), dk = keyOf(dst);
    std::shared_ptr<Connection> found;
    for (const auto& c : dn->in)
        if (c->dst == dk && c->src == sk && c->srcNode.lock() == sn) found = c;
    if (!found) return MS::kFailure;
    // The destination keeps the value that last arrived.
    if (Value* v = findValue(*dn, dk, false))
        if (v->dirty) ensureClean(*dn, dk, *v);
    detachConnection(found);
    dropDisconnectedElement(*dn, dk);
    if (sn->user) sn->user->connectionBroken(src, dst, true);
    if (dn->user) dn->user->connectionBroken(dst, src, false);
    propagateDirty(*dn, dk);
    return MS::kSuccess;
}

// Deletes one array element, and first cuts the connections on it or anything inside it. If there
// are such connections and breakConnections is false, it fails before changing anything. The
// optional outputs receive the connections and a copy of the value, which restoreElement takes to
// undo the removal.
MStatus removeElement(const MPlug& element, bool breakConnections,
                      std::vector<std::shared_ptr<Connection>>* removed, std::shared_ptr<Value>* removedValue)
{
    auto n = nodeOf(element.node());
    if (!n) return MS::kInvalidParameter;
    PlugKey k = keyOf(element);
    auto ch = k.attr ? k.attr->chain() : std::vector<AttrImpl*>();
    if (!k.attr || !k.attr->array || k.idx.size() < ch.size() || k.idx[ch.size() - 1] < 0 || !fullySpecified(k))
        return MS::kInvalidParameter;
    std::vector<std::shared_ptr<Connection>> conns;
    for (const auto& c : n->in)
        if (isPrefixOf(k, c->dst)) conns.push_back(c);
    for (const auto& c : n->out)
        if (isPrefixOf(k, c->src)) conns.push_back(c);
    if (!conns.empty() && !breakConnections) return MS::kFailure;
    for (const auto& c : conns)
    {
        auto s = c->srcNode.lock(), d = c->dstNode.lock();
        if (s && d) disconnectPlugs(makePlug(*s, c->src), makePlug(*d, c->dst));
    }
    PlugKey arr = k;
    arr.idx[ch.size() - 1] = -1;
    Value* av = findValue(*n, arr, false);
    if (!av) return MS::kInvalidParameter;
    auto e = av->elements.find(static_cast<unsigned>(k.idx[ch.size() - 1]));
    if (e == av->elements.end()) return MS::kInvalidParameter;
    if (removedValue) *removedValue = std::make_shared<Value>(e->second);
    av->elements.erase(e);
    elementsChanged();
    if (removed) *removed = conns;
    propagateDirty(*n, arr);
    return MS::kSuccess;
}

void restoreElement(const MPlug& element, const std::shared_ptr<Value>& value,
                    const std::vector<std::shared_ptr<Connection>>& connections)
{
    auto n = nodeOf(element.node());
    if (!n || !value) return;
    PlugKey k = keyOf(element);
    // The value goes back before the connections, because connecting marks the destination dirty
    // and writing the stored value afterwards would overwrite that mark.
    if (Value* v = findValue(*n, k, true)) *v = *value;
    elementsChanged();
    for (const auto& c : connections)
    {
        auto s = c->srcNode.lock(), d = c->dstNode.lock();
        if (s && d) connectPlugs(makePlug(*s, c->src), makePlug(*d, c->dst));
    }
    propagateDirty(*n, k);
}

// Records a plug's state before a write. If the value exists it is copied whole, with a component
// widened to its parent because values are stored per vector. If it does not exist, the snapshot
// records what the write is going to create.
ValueSnapshot takeSnapshot(const MPlug& p)
{
    ValueSnapshot s;
    s.node = nodeOf(p.node());
    s.key = keyOf(p);
    if (s.key.attr && s.key.attr->isComponent())
    {
        s.key.attr = s.key.attr->parent;
        s.key.idx.pop_back();
    }
    if (!s.node || !s.key.attr) return s;
    if (Value* v = findValue(*s.node, s.key, false))
    {
        s.value = std::make_shared<Value>(*v);
        return s;
    }
    // Find the shallowest element on the way that is not there yet.
    auto c = s.key.attr->chain();
    // Searches from the root for the first missing element. If neither a[2] nor its b[5] exists,
    // a[2] is recorded, and erasing it later takes b[5] with it. Recording only b[5] would leave
    // an empty a[2] behind.
    for (size_t i = 0; i < c.size(); ++i)
    {
        if (!c[i]->array) continue;
        PlugKey k{c[i], std::vector<int>(s.key.idx.begin(), s.key.idx.begin() + static_cast<long>(i) + 1)};
        if (!findValue(*s.node, k, false))
        {
            s.missing = k;
            break;
        }
    }
    return s;
}

// Puts the stored copy back or, where there was no value, erases the element that was recorded as
// missing. The dependents are marked dirty in both cases.
void restoreSnapshot(const ValueSnapshot& s)
{
    if (!s.node || !s.key.attr) return;
    if (s.value)
    {
        if (Value* v = findValue(*s.node, s.key, true)) *v = *s.value;
        elementsChanged();
    }
    else if (s.missing.attr)
    {
        PlugKey arr = s.missing;
        arr.idx.back() = -1;
        if (Value* av = findValue(*s.node, arr, false)) av->elements.erase(static_cast<unsigned>(s.missing.idx.back()));
        elementsChanged();
    }
    propagateDirty(*s.node, s.key);
}

// ---- DAG matrices ---------------------------------------------------------------------------------

MMatrix localMatrix(NodeImpl& n)
{
    MMatrix m;
    // Anything but a built-in transform contributes the identity, so a shape's world matrix is
    // that of the transforms above it.
    if (n.type->builtin != BuiltinKind::Transform) return m;
    BuiltinAttrs& b = builtinAttrs();
    auto get3 = [&](const std::shared_ptr<AttrImpl>& a, double out[3]) {
        Value* v = evaluate(n, PlugKey{a.get(), {-1}});
        for (int c = 0; c < 3; ++c) out[c] = v ? getNum(*a, *v, c) : 0.0;
    };
    double t[3], r[3], s[3];
    get3(b.translate, t);
    get3(b.rotate, r);
    get3(b.scale, s);
    // Maya's xyz rotate order with row vectors: S * Rx * Ry * Rz * T.
    MMatrix S, Rx, Ry, Rz, T;
    S[0][0] = s[0], S[1][1] = s[1], S[2][2] = s[2];
    const double cx = std::cos(r[0]), sx = std::sin(r[0]);
    const double cy = std::cos(r[1]), sy = std::sin(r[1]);
    const double cz = std::cos(r[2]), sz = std::sin(r[2]);
    Rx[1][1] = cx, Rx[1][2] = sx, Rx[2][1] = -sx, Rx[2][2] = cx;
    Ry[0][0] = cy, Ry[0][2] = -sy, Ry[2][0] = sy, Ry[2][2] = cy;
    Rz[0][0] = cz, Rz[0][1] = sz, Rz[1][0] = -sz, Rz[1][1] = cz;
    T[3][0] = t[0], T[3][1] = t[1], T[3][2] = t[2];
    // The leftmost factor acts first on a row vector. With scale 2, no rotation and a translation
    // of 5 in x, the point (1, 0, 0) becomes (2, 0, 0) and then (7, 0, 0).
    return S * Rx * Ry * Rz * T;
}

bool isIntermediate(NodeImpl& n)
{
    AttrImpl* io = builtinAttrs().intermediateObject.get();
    if (!n.type->rootIndex.count(io)) return false;
    Value* v = evaluate(n, PlugKey{io, {-1}});
    return v && v->u.b[0];
}

MMatrix worldMatrix(NodeImpl& n)
{
    MMatrix m = localMatrix(n);
    // Each parent is multiplied on the right, from the nearest outwards. A child moved 1 in x
    // under a parent scaled by 3 ends up at x = 3.
    for (auto p = n.parent.lock(); p; p = p->parent.lock()) m = m * localMatrix(*p);
    return m;
}

namespace {

std::shared_ptr<MeshDataImpl> transformedMesh(const std::shared_ptr<DataImpl>& d, const MMatrix& m)
{
    auto mesh = std::dynamic_pointer_cast<MeshDataImpl>(d);
    if (!mesh) return nullptr;
    auto c = std::static_pointer_cast<MeshDataImpl>(mesh->clone());
    for (auto& p : c->geometry->points)
    {
        // All three coordinates are saved first, since p.x is overwritten before p.y and p.z are
        // worked out from the old values. Row 3 of the matrix holds the translation.
        const double x = p.x, y = p.y, z = p.z;
        p.x = static_cast<float>(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]);
        p.y = static_cast<float>(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]);
        p.z = static_cast<float>(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
    }
    return c;
}

// Computes what the host itself provides: the matrices of any DAG node, also for plug-in types,
// and the outMesh and worldMesh of a built-in mesh. Other plugs give kUnknownParameter and keep
// their value.
MStatus builtinCompute(NodeImpl& n, const MPlug& plug, MDataBlock&)
{
    BuiltinAttrs& b = builtinAttrs();
    PlugKey k = keyOf(plug);
    AttrImpl* a = k.attr;
    if (n.type->isDag && (a == b.worldMatrix.get() || a == b.matrix.get()))
    {
        const MMatrix m = a == b.matrix.get() ? localMatrix(n) : worldMatrix(n);
        // A request for the whole worldMatrix array fills element 0. That element may just have
        // been created dirty, so its flag is cleared here; otherwise the walk over the elements
        // would compute it a second time.
        if (a == b.worldMatrix.get() && k.idx.size() && k.idx[0] < 0)
        {
            PlugKey e{a, {0}};
            if (Value* v = findValue(n, e, true))
            {
                auto d = std::make_shared<MatrixDataImpl>();
                d->matrix = m;
                v->data = d;
                v->dirty = false;
            }
            return MS::kSuccess;
        }
        if (Value* v = findValue(n, k, true))
        {
            auto d = std::make_shared<MatrixDataImpl>();
            d->matrix = m;
            v->data = d;
        }
        return MS::kSuccess;
    }
    if (n.type->builtin != BuiltinKind::Mesh) return MS::kUnknownParameter;
    if (a == b.outMesh.get())
    {
        PlugKey in{b.inMesh.get(), {-1}};
        if (!incoming(n, in)) return MS::kUnknownParameter;  // the shape's own geometry stays
        Value* iv = evaluate(n, in);
        Value* ov = findValue(n, k, true);
        if (ov) ov->data = iv && iv->data ? iv->data->clone() : nullptr;
        return MS::kSuccess;
    }
    if (a == b.worldMesh.get())
    {
        // World geometry builds on the other outputs: evaluating outMesh first pulls in whatever
        // feeds inMesh, and the points are then multiplied by the world matrix. A request for the
        // whole array fills element 0, and a single index fills that element.
        Value* ov = evaluate(n, PlugKey{b.outMesh.get(), {-1}});
        auto data = ov ? ov->data : nullptr;
        const MMatrix m = worldMatrix(n);
        auto setElem = [&](unsigned e) {
            PlugKey q{a, {static_cast<int>(e)}};
            if (Value* v = findValue(n, q, true))
            {
                v->data = transformedMesh(data, m);
                v->dirty = false;
            }
        };
        if (k.idx.empty() || k.idx[0] < 0) setElem(0);
        else setElem(static_cast<unsigned>(k.idx[0]));
        return MS::kSuccess;
    }
    return MS::kUnknownParameter;
}

} // namespace

// ---- access for the rest of the host --------------------------------------------------------------

std::shared_ptr<DataImpl> shapeGeometry(const MObject& shapeNode)
{
    auto n = nodeOf(shapeNode);
    if (!n || n->type->builtin != BuiltinKind::Mesh) return nullptr;
    // This can run the nodes upstream of the shape. The pointer returned is the shape's own data
    // and not a copy, so a change made through it changes the shape.
    Value* v = evaluate(*n, PlugKey{builtinAttrs().outMesh.get(), {-1}});
    return v ? v->data : nullptr;
}

MStatus setShapeGeometry(const MObject& shapeNode, std::shared_ptr<DataImpl> geometry)
{
    auto n = nodeOf(shapeNode);
    if (!n || n->type->builtin != BuiltinKind::Mesh) return MS::kInvalidParameter;
    PlugKey k{builtinAttrs().outMesh.get(), {-1}};
    Value* v = findValue(*n, k, true);
    if (!v) return MS::kFailure;
    // Takes over the caller's pointer without cloning it. With the flag cleared, reads return this
    // geometry until something marks outMesh dirty and a connected inMesh replaces it.
    v->data = std::move(geometry);
    v->dirty = false;
    propagateDirty(*n, k);
    return MS::kSuccess;
}

MObject nodeByName(const std::string& name)
{
    NodeImpl* n = findNode(name);
    return n ? n->object() : MObject();
}

// Creates a transform with a mesh shape under it and connects the shape to the initial shading
// group if there is one. The transform is added first, because the shape's name is made from the
// unique name the transform received and not from baseName. On failure it returns a null object
// and leaves the scene as it was.
MObject createMeshTransform(const std::string& baseName, std::shared_ptr<DataImpl> mesh, MObject* shapeOut)
{
    auto t = makeNode("transform");
    auto s = makeNode("mesh");
    if (!t || !s) return MObject();
    addToScene(t, baseName.empty() ? std::string("polySurface1") : baseName);
    std::string shapeName = t->name;
    // pPlane1 gets pPlaneShape1, as Maya names them.
    size_t end = shapeName.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(shapeName[end - 1]))) --end;
    shapeName = shapeName.substr(0, end) + "Shape" + shapeName.substr(end);
    addToScene(s, shapeName, t);
    setShapeGeometry(s->object(), std::move(mesh));
    if (NodeImpl* sg = findNode("initialShadingGroup"))
    {
        auto sgp = sg->self.lock();
        MPlug src = makePlug(*s, PlugKey{builtinAttrs().instObjGroups.get(), {0}});
        Value* arr = findValue(*sgp, PlugKey{builtinAttrs().dagSetMembers.get(), {-1}}, true);
        int next = 0;
        // Takes the index after the highest one in use: with members 0, 1 and 4 the new one gets
        // 5. Gaps are left open, so an existing member is not displaced.
        if (arr && !arr->elements.empty()) next = static_cast<int>(arr->elements.rbegin()->first) + 1;
        MPlug dst = makePlug(*sgp, PlugKey{builtinAttrs().dagSetMembers.get(), {next}});
        connectPlugs(src, dst);
    }
    if (shapeOut) *shapeOut = s->object();
    return t->object();
}

} // namespace hostimpl
