// The graph's attributes, values, node types, nodes and the scene.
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

std::vector<AttrImpl*> AttrImpl::chain()
{
    std::vector<AttrImpl*> c;
    for (AttrImpl* a = this; a; a = a->parent) c.push_back(a);
    std::reverse(c.begin(), c.end());
    return c;
}

std::shared_ptr<AttrImpl> attrOf(const MObject& o) { return std::dynamic_pointer_cast<AttrImpl>(o.impl()); }
std::shared_ptr<NodeImpl> nodeOf(const MObject& o) { return std::dynamic_pointer_cast<NodeImpl>(o.impl()); }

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

void markComputed(TypeDef& t, AttrImpl* a)
{
    t.computed.insert(a);
    for (const auto& c : a->children) markComputed(t, c.get());
}

} // namespace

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
    if (!info->plugin.empty() && inherited.empty() == false && info->type != MPxNode::kSurfaceShape)
        inherited.insert(inherited.begin(), b.message);
    else if (!info->plugin.empty() && inherited.empty())
        inherited.push_back(b.message);
    for (const auto& a : inherited) t->attrs.push_back(a);
    for (const MObject& o : info->attributes)
        if (auto a = attrOf(o))
            if (std::find(t->attrs.begin(), t->attrs.end(), a) == t->attrs.end()) t->attrs.push_back(a);
    for (size_t i = 0; i < t->attrs.size(); ++i) t->rootIndex[t->attrs[i].get()] = static_cast<int>(i);
    for (const auto& p : info->affects)
    {
        auto s = attrOf(p.first), d = attrOf(p.second);
        if (s && d) t->affects.push_back({s.get(), d.get()});
    }
    for (const auto& p : t->affects) markComputed(*t, p.second);
    if (t->isDag) markComputed(*t, b.worldMatrix.get());
    m[info.get()] = t;
    return t;
}

// ---- nodes and scene -----------------------------------------------------------------------------

bool NodeImpl::hasFn(MFn::Type t) const
{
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
        const double r[3] = {-27.938352729602379 * M_PI / 180.0, 45.0 * M_PI / 180.0, 0.0};
        const BuiltinAttrs& b = builtinAttrs();
        Value& tv = persp->values[persp->type->rootIndex.at(b.translate.get())];
        Value& rv = persp->values[persp->type->rootIndex.at(b.rotate.get())];
        for (int k = 0; k < 3; ++k)
        {
            setNum(*b.translate, tv, k, t[k]);
            setNum(*b.rotate, rv, k, r[k]);
        }
        if (AttrImpl* coi = perspShape->type->find("centerOfInterest"))
            setNum(*coi, perspShape->values[perspShape->type->rootIndex.at(coi)], 0, 44.82186966202994);
    }
    auto sg = makeNode("shadingEngine");
    if (sg) addToScene(sg, "initialShadingGroup");
}

} // namespace

Scene& scene()
{
    static SceneHolder* h = new SceneHolder;
    static bool populated = false;
    if (!populated)
    {
        populated = true;
        populate();
    }
    return h->scene;
}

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

// ---- access for the rest of the host --------------------------------------------------------------

std::shared_ptr<DataImpl> shapeGeometry(const MObject& shapeNode)
{
    auto n = nodeOf(shapeNode);
    if (!n || n->type->builtin != BuiltinKind::Mesh) return nullptr;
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
        if (arr && !arr->elements.empty()) next = static_cast<int>(arr->elements.rbegin()->first) + 1;
        MPlug dst = makePlug(*sgp, PlugKey{builtinAttrs().dagSetMembers.get(), {next}});
        connectPlugs(src, dst);
    }
    if (shapeOut) *shapeOut = s->object();
    return t->object();
}

} // namespace hostimpl
