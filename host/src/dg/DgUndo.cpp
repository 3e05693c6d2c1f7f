// What deletes and plug sets keep for undo, and putting it back.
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

namespace {

// Lists children before their parent: a transform with one shape gives shape, then transform.
// restoreNodes walks the result backwards, so a parent is in place before its children return.
void collectDelete(const std::shared_ptr<NodeImpl>& n, std::vector<std::shared_ptr<NodeImpl>>& out)
{
    if (std::find(out.begin(), out.end(), n) != out.end()) return;
    for (const auto& c : n->children) collectDelete(c, out);
    out.push_back(n);
}

} // namespace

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
        // With group, transform and shape in a line, deleting the shape takes all three; a second
        // shape under the transform stops the climb at once.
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
        // Loops over a copy, since detaching edits the node's own list.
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
        // Positions are taken after the earlier removals, so they fit only a restore in reverse.
        // Deleting A then B from A, B, C records 0 twice; putting B, then A, back at 0 gives A, B,
        // C.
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
    d.burial = std::make_shared<DeletedNodes::Burial>();
    for (const auto& v : victims)
    {
        d.burial->nodes.push_back(v);
        // Each record that buries a node counts once, so a node deleted, restored and deleted
        // again outlives the older record.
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

// Runs when the last copy of a record goes. A node is destroyed only if no other record counts it
// and it is still deleted; a restored node has deleted cleared and survives.
DeletedNodes::Burial::~Burial()
{
    for (const auto& w : nodes)
        if (auto n = w.lock(); n && --n->burials == 0 && n->deleted) destroyNode(*n);
}

void destroyNode(NodeImpl& n)
{
    if (n.destroyed) return;
    n.destroyed = true;
    journal("destroyNode " + n.name);
    MPxNode* user = n.user;
    // Cleared before the delete, so code run by the destructor does not find a half-destroyed
    // object here.
    n.user = nullptr;
    delete user;
}

void restoreNodes(const DeletedNodes& d)
{
    Scene& s = scene();
    for (auto it = d.items.rbegin(); it != d.items.rend(); ++it)
    {
        const auto& n = it->node;
        // The position is clamped in case the list has become shorter since the delete.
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
            // Asks for the value with creation on, because deleteNodes may have dropped the array
            // element this connection fed.
            findValue(*dst, c->dst, true);
            markDirty(*dst, c->dst);
            propagateDirty(*dst, c->dst);
        }
    }
}

ValueSnapshot takeSnapshot(const MPlug& p)
{
    ValueSnapshot s;
    s.node = nodeOf(p.node());
    s.key = keyOf(p);
    if (s.key.attr && s.key.attr->isComponent())
    {
        // A component is stored inside its parent's value, so a snapshot of translateX keeps the
        // whole of translate.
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
    for (size_t i = 0; i < c.size(); ++i)
    {
        if (!c[i]->array) continue;
        PlugKey k{c[i], std::vector<int>(s.key.idx.begin(), s.key.idx.begin() + static_cast<long>(i) + 1)};
        // Setting input[2].inputGeometry when input has no element 2 records input[2] here, so
        // undo removes that element with all below it.
        if (!findValue(*s.node, k, false))
        {
            s.missing = k;
            break;
        }
    }
    return s;
}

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
        // An own index of -1 addresses the array itself, whose map holds the element to erase.
        arr.idx.back() = -1;
        if (Value* av = findValue(*s.node, arr, false)) av->elements.erase(static_cast<unsigned>(s.missing.idx.back()));
        elementsChanged();
    }
    propagateDirty(*s.node, s.key);
}

} // namespace hostimpl
