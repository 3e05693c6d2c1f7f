// Dirty propagation, pull on read and compute, with the DAG matrices and the built-in types' compute.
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

// ---- dirty propagation and evaluation ----------------------------------------------------------

namespace {

bool hasIncomingBelow(const NodeImpl& n, const PlugKey& k)
{
    for (const auto& c : n.in)
        if (isPrefixOf(k, c->dst)) return true;
    return false;
}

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
    q.idx.assign(cd.size(), -1);
    for (size_t i = 0; i < cd.size() && i < ck.size() && cd[i] == ck[i]; ++i)
        if (cd[i] != dst || cd.size() < ck.size()) q.idx[i] = i < k.idx.size() ? k.idx[i] : -1;
    return q;
}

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

void ensureClean(NodeImpl& n, const PlugKey& k, Value& v)
{
    if (!v.dirty && !v.dirtyBelow) return;
    if (Connection* c = incoming(n, k))
    {
        if (v.dirty)
        {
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
    Value* cur = findValue(n, k, false);
    if (!cur || !cur->dirtyBelow) return;
    cur->dirtyBelow = false;
    auto ch = k.attr->chain();
    const bool arrayLevel = k.attr->array && (k.idx.size() < ch.size() || k.idx[ch.size() - 1] < 0);
    if (arrayLevel)
    {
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
    return findValue(n, k, true, comp);
}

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
        const bool arrayLevel = a->array && !k.idx.empty() && k.idx[c.size() - (a != k.attr ? 2 : 1)] < 0;
        scratch = arrayLevel ? Value() : makeValue(*a, false);
        if (comp) *comp = a != k.attr ? k.attr->childIndex : -1;
        return &scratch;
    }
    return evaluate(n, k, comp);
}

// ---- DAG matrices ---------------------------------------------------------------------------------

MMatrix localMatrix(NodeImpl& n)
{
    MMatrix m;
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
        const double x = p.x, y = p.y, z = p.z;
        p.x = static_cast<float>(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]);
        p.y = static_cast<float>(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]);
        p.z = static_cast<float>(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
    }
    return c;
}

MStatus builtinCompute(NodeImpl& n, const MPlug& plug, MDataBlock&)
{
    BuiltinAttrs& b = builtinAttrs();
    PlugKey k = keyOf(plug);
    AttrImpl* a = k.attr;
    if (n.type->isDag && (a == b.worldMatrix.get() || a == b.matrix.get()))
    {
        const MMatrix m = a == b.matrix.get() ? localMatrix(n) : worldMatrix(n);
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

} // namespace hostimpl
