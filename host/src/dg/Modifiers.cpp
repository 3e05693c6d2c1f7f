// Queued graph edits with undo.
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MPxCommand.h>

#include "command/CommandEngine.h"
#include "command/Mel.h"
#include "core/HostState.h"
#include "dg/Dg.h"

using hostimpl::NodeImpl;
using hostimpl::PlugKey;
using hostimpl::Value;

MDGModifier::MDGModifier() = default;
MDGModifier::~MDGModifier() = default;

// Only stores the edit; nothing runs before doIt. The first m_done entries of m_ops are the ones
// in effect, and doIt and undoIt move that boundary.
void MDGModifier::queue(std::function<MStatus()> doIt, std::function<void()> undoIt)
{
    auto op = std::make_shared<Op>();
    op->doIt = std::move(doIt);
    op->undoIt = std::move(undoIt);
    m_ops.push_back(op);
}

// With three edits queued and the second failing, m_done is 1: the next doIt starts again at the
// second, and undoIt takes back just the first. Edits queued after a successful doIt run at the
// next call without repeating the earlier ones.
MStatus MDGModifier::doIt()
{
    if (MStatus f = hostimpl::faultFor("MDGModifier::doIt"); !f) return f;
    // Runs what has not run yet; a failing edit stops the rest, those done stay done.
    while (m_done < m_ops.size())
    {
        MStatus st = m_ops[m_done]->doIt();
        if (!st) return st;
        ++m_done;
    }
    return MS::kSuccess;
}

MStatus MDGModifier::undoIt()
{
    while (m_done > 0)
    {
        // Last edit first, because a later edit may rest on an earlier one, such as a connection
        // to a node just made.
        --m_done;
        m_ops[m_done]->undoIt();
    }
    return MS::kSuccess;
}

namespace {

// Creation that happens at doIt: the node exists as an object at once, in the scene from doIt on.
// Undo takes it out of the scene as a delete does and keeps it; the next doIt brings back the
// same node, with its values and connections, so objects and handles kept to it stay good.
struct Created
{
    std::shared_ptr<NodeImpl> node;
    std::shared_ptr<NodeImpl> parent;  // a transform made for a shape
    std::shared_ptr<NodeImpl> under;   // an existing parent
    std::string name;
    std::vector<hostimpl::DeletedNodes> removed;  // what undo took out, in order
};

MStatus insertCreated(Created& c)
{
    if (!c.removed.empty())
    {
        // removeCreated took out the node and then its transform, so the transform comes back
        // first and the node can rejoin its child list.
        for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it) hostimpl::restoreNodes(*it);
        // The records go only after the restore: dropping the last one while the nodes are still
        // marked deleted would destroy them.
        c.removed.clear();
        return MS::kSuccess;
    }
    // Deleted since by something else: it is not this modifier's to bring back.
    if (c.node->deleted) return MS::kInvalidParameter;
    if (c.parent && !c.parent->inScene)
        hostimpl::addToScene(c.parent, c.name.empty() && c.parent->name.empty() ? "transform#" : c.parent->name);
    std::shared_ptr<NodeImpl> p = c.parent ? c.parent : c.under;
    // Checked when the edit runs, not when it is queued, so a parent made by an earlier edit of
    // the same modifier is accepted.
    if (p && !p->inScene) return MS::kInvalidParameter;
    hostimpl::addToScene(c.node, c.node->name, p);
    return MS::kSuccess;
}

void removeCreated(Created& c)
{
    c.removed.clear();
    // False keeps an existing parent, even one left empty; the transform made for a shape goes in
    // its own step. If something else has deleted both already, removed stays empty and the next
    // insertCreated refuses.
    if (c.node->inScene) c.removed.push_back(hostimpl::deleteNodes(c.node, false));
    if (c.parent && c.parent->inScene) c.removed.push_back(hostimpl::deleteNodes(c.parent, false));
}

// Makes the objects at once and queues just their entry into the scene, so the caller can pass the
// result to further edits before doIt. The free function reaches the modifier's queue through the
// callback.
MObject createFor(std::shared_ptr<NodeImpl> n, const MObject& parent, bool dag, MStatus* st,
                  std::function<void(std::function<MStatus()>, std::function<void()>)> queue)
{
    if (MStatus f = hostimpl::faultFor(dag ? "MDagModifier::createNode" : "MDGModifier::createNode",
                                       n ? n->type->info->name : std::string());
        !f)
    {
        if (st) *st = f;
        return MObject();
    }
    if (!n || (n->type->isDag && !dag))
    {
        if (st) *st = MS::kInvalidParameter;
        return MObject();
    }
    auto c = std::make_shared<Created>();
    c->node = n;
    c->under = hostimpl::nodeOf(parent);
    if (c->under && !c->under->type->isDag)
    {
        if (st) *st = MS::kInvalidParameter;
        return MObject();
    }
    // A shape cannot stand at the top of the DAG, so without a parent it gets a transform of its
    // own.
    if (!c->under && n->type->isShape) c->parent = hostimpl::makeNode("transform");
    queue([c] { return insertCreated(*c); }, [c] { removeCreated(*c); });
    if (st) *st = MS::kSuccess;
    // Maya hands back the transform it makes above a shape.
    return c->parent ? c->parent->object() : n->object();
}

} // namespace

MObject MDGModifier::createNode(const MTypeId& typeId, MStatus* st)
{
    return createFor(hostimpl::makeNode(typeId), MObject(), false, st,
                     [this](std::function<MStatus()> d, std::function<void()> u) { queue(d, u); });
}

MObject MDGModifier::createNode(const MString& type, MStatus* st)
{
    return createFor(hostimpl::makeNode(type.asChar()), MObject(), false, st,
                     [this](std::function<MStatus()> d, std::function<void()> u) { queue(d, u); });
}

// Parents left without children go with the node; the other overload lets the caller choose.
MStatus MDGModifier::deleteNode(const MObject& node) { return deleteNode(node, true); }

MStatus MDGModifier::deleteNode(const MObject& node, bool includeParents)
{
    auto n = hostimpl::nodeOf(node);
    if (!n) return MS::kInvalidParameter;
    // Shared by both functions: doing fills it, undoing reads it. On a redo the new record counts
    // the node before the old one is replaced, so the swap does not destroy it.
    auto d = std::make_shared<hostimpl::DeletedNodes>();
    queue(
        [n, d, includeParents] {
            // Tested at run time, since an earlier edit in the queue may have created or deleted
            // the node.
            if (!n->inScene) return MStatus(MS::kInvalidParameter);
            *d = hostimpl::deleteNodes(n, includeParents);
            return MStatus(MS::kSuccess);
        },
        [d] { hostimpl::restoreNodes(*d); });
    return MS::kSuccess;
}

MStatus MDGModifier::renameNode(const MObject& node, const MString& newName)
{
    auto n = hostimpl::nodeOf(node);
    if (!n || newName.length() == 0) return MS::kInvalidParameter;
    auto old = std::make_shared<std::string>();
    const std::string want = newName.asChar();
    queue(
        [n, old, want] {
            *old = n->name;
            // The name is settled when the edit runs, as edits before it may have taken the wanted
            // one; the result can therefore differ from want.
            n->name = hostimpl::uniqueName(want, n.get());
            return MStatus(MS::kSuccess);
        },
        [n, old] { n->name = *old; });
    return MS::kSuccess;
}

MStatus MDGModifier::connect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                             const MObject& destAttr)
{
    return connect(MPlug(sourceNode, sourceAttr), MPlug(destNode, destAttr));
}

MStatus MDGModifier::connect(const MPlug& sourcePlug, const MPlug& destPlug)
{
    if (MStatus f = hostimpl::faultFor("MDGModifier::connect"); !f) return f;
    // The plugs must be fresh now; the plain copies stored below do not age, though the modifier's
    // own edits change the graph.
    if (sourcePlug.hostStale("MDGModifier::connect") || destPlug.hostStale("MDGModifier::connect"))
        return MS::kFailure;
    if (sourcePlug.isNull() || destPlug.isNull()) return MS::kInvalidParameter;
    // What the modifier keeps it finds again when it runs, as Maya's does.
    const MPlug source = sourcePlug.hostPlain(), dest = destPlug.hostPlain();
    queue([source, dest] { return hostimpl::connectPlugs(source, dest); },
          [source, dest] { hostimpl::disconnectPlugs(source, dest); });
    return MS::kSuccess;
}

MStatus MDGModifier::disconnect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                                const MObject& destAttr)
{
    return disconnect(MPlug(sourceNode, sourceAttr), MPlug(destNode, destAttr));
}

MStatus MDGModifier::disconnect(const MPlug& sourcePlug, const MPlug& destPlug)
{
    if (sourcePlug.hostStale("MDGModifier::disconnect") || destPlug.hostStale("MDGModifier::disconnect"))
        return MS::kFailure;
    if (sourcePlug.isNull() || destPlug.isNull()) return MS::kInvalidParameter;
    const MPlug source = sourcePlug.hostPlain(), dest = destPlug.hostPlain();
    queue([source, dest] { return hostimpl::disconnectPlugs(source, dest); },
          [source, dest] { hostimpl::connectPlugs(source, dest); });
    return MS::kSuccess;
}

namespace {
// The snapshot is taken when the edit runs, so it sees the edits before it. With a value of 1 and
// sets to 2 and 3 queued, the snapshots hold 1 and 2, and undoing both goes from 3 to 2 to 1.
void queueSet(const MPlug& given, std::function<MStatus(MPlug&)> set,
              std::function<void(std::function<MStatus()>, std::function<void()>)> queue)
{
    const MPlug plug = given.hostPlain();
    auto snap = std::make_shared<hostimpl::ValueSnapshot>();
    queue(
        [plug, snap, set]() {
            *snap = hostimpl::takeSnapshot(plug);
            MPlug p = plug;
            return set(p);
        },
        [snap] { hostimpl::restoreSnapshot(*snap); });
}
} // namespace

// Expects a parameter named plug and returns from the method that uses it; __func__ puts that
// method's name in the error. The body is one macro argument, so a comma in it outside
// parentheses, as in a capture list of two, would split it.
#define TV_QUEUE_SET(body)                                                                        \
    if (plug.hostStale((std::string("MDGModifier::") + __func__).c_str())) return MS::kFailure;   \
    if (plug.isNull()) return MS::kInvalidParameter;                                              \
    queueSet(plug, body, [this](std::function<MStatus()> d, std::function<void()> u) { queue(d, u); }); \
    return MS::kSuccess;

MStatus MDGModifier::newPlugValue(const MPlug& plug, const MObject& plugValue)
{
    MObject v = plugValue;
    TV_QUEUE_SET([v](MPlug& p) { return p.setMObject(v); })
}
MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool x) { TV_QUEUE_SET([x](MPlug& p) { return p.setBool(x); }) }
MStatus MDGModifier::newPlugValueChar(const MPlug& plug, char x) { TV_QUEUE_SET([x](MPlug& p) { return p.setInt(x); }) }
MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double x)
{
    TV_QUEUE_SET([x](MPlug& p) { return p.setDouble(x); })
}
MStatus MDGModifier::newPlugValueFloat(const MPlug& plug, float x) { TV_QUEUE_SET([x](MPlug& p) { return p.setFloat(x); }) }
MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int x) { TV_QUEUE_SET([x](MPlug& p) { return p.setInt(x); }) }
MStatus MDGModifier::newPlugValueShort(const MPlug& plug, short x) { TV_QUEUE_SET([x](MPlug& p) { return p.setShort(x); }) }
MStatus MDGModifier::newPlugValueString(const MPlug& plug, const MString& x)
{
    TV_QUEUE_SET([x](MPlug& p) { return p.setString(x); })
}

MStatus MDGModifier::removeMultiInstance(const MPlug& given, bool breakConnections)
{
    if (given.hostStale("MDGModifier::removeMultiInstance")) return MS::kFailure;
    if (!given.isElement()) return MS::kInvalidParameter;
    const MPlug plug = given.hostPlain();
    // removeElement fills conns and value, and restoreElement puts them back; they are shared
    // pointers so both functions see the same ones.
    auto conns = std::make_shared<std::vector<std::shared_ptr<hostimpl::Connection>>>();
    auto value = std::make_shared<std::shared_ptr<Value>>();
    queue([plug, breakConnections, conns, value] { return hostimpl::removeElement(plug, breakConnections, conns.get(), value.get()); },
          [plug, conns, value] { hostimpl::restoreElement(plug, *value, *conns); });
    return MS::kSuccess;
}

MStatus MDGModifier::commandToExecute(const MString& command)
{
    const std::string cmd = command.asChar();
    // The commands the line runs belong to the modifier, not to the undo queue: undoIt undoes
    // them, a later doIt redoes them.
    auto taken = std::make_shared<std::vector<hostimpl::UndoEntry>>();
    auto ran = std::make_shared<bool>(false);
    queue(
        [cmd, taken, ran] {
            // The line itself is run once; after an undo, doIt redoes the recorded entries, so the
            // same command objects are used again instead of new ones.
            if (*ran)
            {
                for (auto& e : *taken)
                {
                    if (e.command)
                    {
                        if (MStatus st = e.command->redoIt(); !st) return st;
                    }
                    else if (e.redo)
                        e.redo();
                }
                return MStatus(MS::kSuccess);
            }
            const size_t before = hostimpl::undoableCommands().size();
            MStatus st = hostimpl::melExecute(cmd, false, true, nullptr);
            // The growth of the undo list tells how many entries came from this line: 5 before and
            // 8 after means 3 are taken. The comparison below keeps a list that got shorter from
            // wrapping the unsigned difference.
            const size_t after = hostimpl::undoableCommands().size();
            *taken = hostimpl::takeUndoEntries(after > before ? after - before : 0);
            *ran = true;
            return st;
        },
        [taken] {
            // Newest first, since a command may build on the one before it. An entry without a
            // command object is undone through its own function.
            for (auto it = taken->rbegin(); it != taken->rend(); ++it)
            {
                if (it->command) it->command->undoIt();
                else if (it->undo) it->undo();
            }
        });
    return MS::kSuccess;
}

// ---- MDagModifier -------------------------------------------------------------------------------

MDagModifier::MDagModifier() = default;
MDagModifier::~MDagModifier() = default;

MObject MDagModifier::createNode(const MTypeId& typeId, const MObject& parent, MStatus* st)
{
    return createFor(hostimpl::makeNode(typeId), parent, true, st,
                     [this](std::function<MStatus()> d, std::function<void()> u) { queue(d, u); });
}

MObject MDagModifier::createNode(const MString& type, const MObject& parent, MStatus* st)
{
    return createFor(hostimpl::makeNode(type.asChar()), parent, true, st,
                     [this](std::function<MStatus()> d, std::function<void()> u) { queue(d, u); });
}

MStatus MDagModifier::reparentNode(const MObject& node, const MObject& newParent)
{
    auto n = hostimpl::nodeOf(node);
    auto p = hostimpl::nodeOf(newParent);
    // A null new parent is allowed and puts the node at the top of the DAG.
    if (!n || !n->type->isDag || (p && !p->type->isDag)) return MS::kInvalidParameter;
    auto old = std::make_shared<std::weak_ptr<NodeImpl>>();
    auto move = [](const std::shared_ptr<NodeImpl>& n, const std::shared_ptr<NodeImpl>& to) {
        // Both sides of the link must change together: the parent's child list and the node's own
        // pointer.
        if (auto cur = n->parent.lock())
            cur->children.erase(std::remove(cur->children.begin(), cur->children.end(), n), cur->children.end());
        n->parent = to;
        if (to) to->children.push_back(n);
        // The world matrix depends on the parent, so its stored value is out of date after a move,
        // and so is what was computed from it.
        hostimpl::markDirty(*n, PlugKey{hostimpl::builtinAttrs().worldMatrix.get(), {-1}});
        hostimpl::propagateDirty(*n, PlugKey{hostimpl::builtinAttrs().worldMatrix.get(), {-1}});
    };
    queue(
        [n, p, old, move] {
            *old = n->parent;
            move(n, p);
            return MStatus(MS::kSuccess);
        },
        [n, old, move] { move(n, old->lock()); });
    return MS::kSuccess;
}
