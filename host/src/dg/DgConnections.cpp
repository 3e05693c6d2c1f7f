// Plugs of the graph: where their values live, direct sets, connections and array elements.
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

// ---- plugs ---------------------------------------------------------------------------------------

MPlug makePlug(const NodeImpl& n, const PlugKey& k)
{
    MPlug p;
    // A key with no attribute, or one whose attribute is no longer alive, gives a default plug
    // instead of an error, so callers may get back a plug that names no node.
    if (!k.attr) return p;
    auto a = k.attr->self.lock();
    if (!a) return p;
    p.hostSet(n.object(), MObject(std::static_pointer_cast<ObjectImpl>(a)), k.idx);
    return p;
}

// The key holds a bare attribute pointer: it does not keep the attribute alive, and two keys are
// equal only when they point at the same attribute object.
PlugKey keyOf(const MPlug& p)
{
    PlugKey k;
    k.attr = attrOf(p.attribute()).get();
    k.idx = p.hostIndices();
    return k;
}

// The last attribute is left out of the check, so a whole array counts as fully specified; only
// array ancestors need an index. For a child of an array, indices {2, -1} pass and {-1, -1} fail.
bool fullySpecified(const PlugKey& k)
{
    if (!k.attr) return false;
    auto c = k.attr->chain();
    for (size_t i = 0; i + 1 < c.size(); ++i)
        if (c[i]->array && (i >= k.idx.size() || k.idx[i] < 0)) return false;
    return true;
}

// Walks from the top-level attribute down, using one index entry per level, including levels that
// are not arrays. With {3, -1} it takes element 3 and then the child's slot inside it. The result
// points into the node's own storage, so it must not be used after that element is erased.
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
            // A component has no Value of its own: the walk ends at the parent's value and comp
            // tells which number to use, so the child with index 1 yields the parent's value and
            // comp 1.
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
                if (i + 1 == c.size()) return v;  // the array itself
                return nullptr;
            }
            auto e = v->elements.find(static_cast<unsigned>(ix));
            if (e == v->elements.end())
            {
                if (!create) return nullptr;
                // A new element of a computed attribute starts dirty, so its first read works the
                // value out; the array is then flagged so the dirty element can be noticed from
                // above.
                e = v->elements.emplace(static_cast<unsigned>(ix), makeValue(*a, n.type->computed.count(a) > 0)).first;
                elementsChanged();
                if (e->second.dirty) v->dirtyBelow = true;
            }
            v = &e->second;
        }
    }
    return v;
}

// A negative index in a matches any index in b, but not the reverse. An array key {-1} covers a
// child at {4, -1}, while {2} does not cover it, nor does {2} cover the whole array {-1}.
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

// Matches the exact plug only; a connection to its parent or to one of its children is not found.
// The pointer belongs to the node's list and may die once the connection is detached.
Connection* incoming(const NodeImpl& n, const PlugKey& k)
{
    for (const auto& c : n.in)
        if (c->dst == k) return c.get();
    return nullptr;
}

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
    if (!k.attr || !k.attr->array || k.attr->disconnectBehavior != MFnAttribute::kDelete || k.idx.empty() ||
        k.idx.back() < 0)
        return;
    // With the last index cleared, the same key names the array that holds the element, which is
    // where the erase has to happen.
    PlugKey arr = k;
    arr.idx.back() = -1;
    if (Value* av = findValue(n, arr, false)) av->elements.erase(static_cast<unsigned>(k.idx.back()));
    elementsChanged();
}

// Attaching a connection that is already listed adds no second entry, though it still counts as a
// graph change.
void attachConnection(const std::shared_ptr<Connection>& c)
{
    auto s = c->srcNode.lock(), d = c->dstNode.lock();
    if (s && std::find(s->out.begin(), s->out.end(), c) == s->out.end()) s->out.push_back(c);
    if (d && std::find(d->in.begin(), d->in.end(), c) == d->in.end()) d->in.push_back(c);
    graphChanged();
}

namespace {

// A component of -1 means a plain number and is treated as 0. The maximum is applied last, so it
// wins if the limits cross; with limits 0 and 1, 1.5 is stored as 1.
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

// Resolves a plug for writing and creates missing array elements on the way. For a component, key
// still names the child while attr becomes its parent, whose value and limits are the ones used.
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

// The written value is now current, so its flag is cleared; left dirty, it could be recomputed or
// pulled again on the next read.
void afterSet(Target& t)
{
    t.value->dirty = false;
    propagateDirty(*t.node, t.key);
}

} // namespace

MStatus setPlugNumbers(const MPlug& p, const double* x, int count)
{
    Target t;
    if (MStatus st = target(p, t); !st) return st;
    AttrImpl& a = *t.attr;
    if (a.kind == AttrKind::Numeric || a.kind == AttrKind::Enum)
    {
        // A component plug takes only the first number. Otherwise surplus numbers are ignored and
        // missing ones leave their components as they were: one number for three components
        // changes just the first.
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
    // The node stores a clone, not the caller's object; null data clears the value.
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
        // Repeating an existing connection fails even with force; force only replaces a different
        // source.
        if (old->src == sk && old->srcNode.lock() == sn) return MS::kFailure;
        if (!force) return MS::kFailure;
        MPlug os = makePlug(*old->srcNode.lock(), old->src);
        disconnectPlugs(os, dst);
    }
    if (dn->user)
    {
        bool legal = true;
        // Only the destination node is asked, and it refuses only by returning success with legal
        // set to false; with another status the connection goes ahead.
        if (dn->user->legalConnection(dst, src, false, legal) == MS::kSuccess && !legal) return MS::kFailure;
    }
    // Both ends get their array elements before the connection exists, but after the legality
    // check, so a refused connection creates none.
    findValue(*sn, sk, true);
    findValue(*dn, dk, true);
    auto c = std::make_shared<Connection>();
    c->srcNode = sn;
    c->dstNode = dn;
    c->src = sk;
    c->dst = dk;
    attachConnection(c);
    // The destination's old value no longer counts: marking it dirty makes the next read pull from
    // the new source.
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
    // Detaching has to follow the pull above, since the source cannot be reached afterwards. The
    // shared pointer in found keeps the connection alive once both lists let go of it.
    detachConnection(found);
    dropDisconnectedElement(*dn, dk);
    if (sn->user) sn->user->connectionBroken(src, dst, true);
    if (dn->user) dn->user->connectionBroken(dst, src, false);
    propagateDirty(*dn, dk);
    return MS::kSuccess;
}

MStatus removeElement(const MPlug& element, bool breakConnections,
                      std::vector<std::shared_ptr<Connection>>* removed, std::shared_ptr<Value>* removedValue)
{
    auto n = nodeOf(element.node());
    if (!n) return MS::kInvalidParameter;
    PlugKey k = keyOf(element);
    auto ch = k.attr ? k.attr->chain() : std::vector<AttrImpl*>();
    if (!k.attr || !k.attr->array || k.idx.size() < ch.size() || k.idx[ch.size() - 1] < 0 || !fullySpecified(k))
        return MS::kInvalidParameter;
    // Connections are gathered before any is broken, because disconnectPlugs edits the very lists
    // being scanned. The prefix test also catches those on the element's descendants.
    std::vector<std::shared_ptr<Connection>> conns;
    for (const auto& c : n->in)
        if (isPrefixOf(k, c->dst)) conns.push_back(c);
    for (const auto& c : n->out)
        if (isPrefixOf(k, c->src)) conns.push_back(c);
    // This refusal comes before anything has been changed, so a failed call leaves the element and
    // its connections intact.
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
    // The element no longer exists, so the change is announced from the array that held it.
    propagateDirty(*n, arr);
    return MS::kSuccess;
}

void restoreElement(const MPlug& element, const std::shared_ptr<Value>& value,
                    const std::vector<std::shared_ptr<Connection>>& connections)
{
    auto n = nodeOf(element.node());
    if (!n || !value) return;
    PlugKey k = keyOf(element);
    // The saved value goes in before the connections, since remaking them marks their destinations
    // dirty and a later overwrite would lose that.
    if (Value* v = findValue(*n, k, true)) *v = *value;
    elementsChanged();
    for (const auto& c : connections)
    {
        auto s = c->srcNode.lock(), d = c->dstNode.lock();
        // Each connection is made anew through connectPlugs, so the nodes' legality checks and
        // callbacks run again; one whose other node is gone is skipped.
        if (s && d) connectPlugs(makePlug(*s, c->src), makePlug(*d, c->dst));
    }
    propagateDirty(*n, k);
}

} // namespace hostimpl
