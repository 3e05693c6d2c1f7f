/*
 * Implements set membership purely as graph connections: a member is a DAG node whose
 * instObjGroups[0] feeds an element of the set's dagSetMembers array. No separate member list is
 * kept, so queries walk the set's incoming connections and edits connect or disconnect plugs. When
 * adding or removing, the object overloads first find a DAG path and pass it on, while isMember
 * goes the other way, from path to node. Membership is by whole node.
 */
#include <maya/MFnSet.h>

#include "dg/Dg.h"

using hostimpl::NodeImpl;
using hostimpl::PlugKey;
using hostimpl::nodePtr;

namespace {


PlugKey membersKey(int i) { return PlugKey{hostimpl::builtinAttrs().dagSetMembers.get(), {i}}; }
PlugKey groupKey(int i) { return PlugKey{hostimpl::builtinAttrs().instObjGroups.get(), {i}}; }

// The set's incoming member connections.
std::vector<std::shared_ptr<hostimpl::Connection>> memberConnections(NodeImpl& set)
{
    // Returns a copy of the shared pointers, so a caller such as clear can disconnect members
    // while walking the result; walking set.in itself would break as it changes.
    std::vector<std::shared_ptr<hostimpl::Connection>> r;
    for (const auto& c : set.in)
        if (c->dst.attr == hostimpl::builtinAttrs().dagSetMembers.get()) r.push_back(c);
    return r;
}

} // namespace

HOST_FN_CTORS(MFnSet)
MFn::Type MFnSet::type() const { return MFn::kSet; }

MStatus MFnSet::getMembers(MSelectionList& members, bool) const
{
    // Emptied before the set is checked, so a failed call leaves an empty list rather than old
    // members.
    members.clear();
    NodeImpl* n = nodePtr(m_object);
    if (!n) return MS::kInvalidParameter;
    for (const auto& c : memberConnections(*n))
        if (auto s = c->srcNode.lock()) members.add(hostimpl::pathTo(s));
    return MS::kSuccess;
}

MStatus MFnSet::addMember(const MObject& obj)
{
    MDagPath p;
    if (!MDagPath::getAPathTo(obj, p)) return MS::kInvalidParameter;
    return addMember(p);
}

MStatus MFnSet::addMember(const MDagPath& obj, const MObject&)
{
    auto set = hostimpl::nodeOf(m_object);
    auto member = hostimpl::nodeOf(obj.node());
    if (!set || !member || !member->type->isDag) return MS::kInvalidParameter;
    // Adding a member twice succeeds without a second connection. This must come before the
    // shading group test below, which would find the member's connection to this very set and
    // fail.
    if (isMember(obj)) return MS::kSuccess;
    // A shading group shares its members with no other shading group (Maya's render partition).
    if (set->hasFn(MFn::kShadingEngine))
        for (const auto& c : member->out)
            if (c->src == groupKey(0))
                if (auto other = c->dstNode.lock())
                    if (other->hasFn(MFn::kShadingEngine)) return MS::kFailure;
    // Takes the index after the highest stored one: elements 0 and 2 give 3, and the gap at 1 is
    // not reused. Index -1 names the whole array, and false keeps the lookup from creating
    // anything.
    int next = 0;
    if (hostimpl::Value* v = hostimpl::findValue(*set, PlugKey{hostimpl::builtinAttrs().dagSetMembers.get(), {-1}}, false))
        if (!v->elements.empty()) next = static_cast<int>(v->elements.rbegin()->first) + 1;
    return hostimpl::connectPlugs(hostimpl::makePlug(*member, groupKey(0)), hostimpl::makePlug(*set, membersKey(next)));
}

// Stops at the first item that fails; the ones added before it stay members.
MStatus MFnSet::addMembers(const MSelectionList& list)
{
    for (unsigned i = 0; i < list.length(); ++i)
    {
        MDagPath p;
        if (!list.getDagPath(i, p)) return MS::kInvalidParameter;
        if (MStatus st = addMember(p); !st) return st;
    }
    return MS::kSuccess;
}

MStatus MFnSet::removeMember(const MObject& obj)
{
    MDagPath p;
    if (!MDagPath::getAPathTo(obj, p)) return MS::kInvalidParameter;
    return removeMember(p, MObject());
}

MStatus MFnSet::removeMember(const MDagPath& obj, const MObject&)
{
    auto set = hostimpl::nodeOf(m_object);
    NodeImpl* member = nodePtr(obj.node());
    if (!set || !member) return MS::kInvalidParameter;
    for (const auto& c : memberConnections(*set))
        if (c->srcNode.lock().get() == member)
        {
            // Uses the keys stored in the connection, since the member may sit at any element.
            // Returning at once also ends the walk after the change.
            return hostimpl::disconnectPlugs(hostimpl::makePlug(*member, c->src), hostimpl::makePlug(*set, c->dst));
        }
    return MS::kFailure;
}

MStatus MFnSet::removeMembers(const MSelectionList& list)
{
    for (unsigned i = 0; i < list.length(); ++i)
    {
        MDagPath p;
        if (!list.getDagPath(i, p)) return MS::kInvalidParameter;
        if (MStatus st = removeMember(p, MObject()); !st) return st;
    }
    return MS::kSuccess;
}

// The status tells only whether a set is attached: an object that is not a member gives false with
// success.
bool MFnSet::isMember(const MObject& object, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    if (st) *st = n ? MS::kSuccess : MS::kInvalidParameter;
    if (!n) return false;
    for (const auto& c : memberConnections(*n))
        if (c->srcNode.lock().get() == nodePtr(object)) return true;
    return false;
}

bool MFnSet::isMember(const MDagPath& object, const MObject&, MStatus* st) const { return isMember(object.node(), st); }

MStatus MFnSet::clear()
{
    NodeImpl* n = nodePtr(m_object);
    if (!n) return MS::kInvalidParameter;
    for (const auto& c : memberConnections(*n))
        if (auto s = c->srcNode.lock()) removeMember(hostimpl::pathTo(s), MObject());
    return MS::kSuccess;
}

// Derived from the type of the attached object, not from a stored setting.
MFnSet::Restriction MFnSet::restriction(MStatus* st) const
{
    if (st) *st = MS::kSuccess;
    return hasObj(MFn::kShadingEngine) ? kRenderableOnly : kNone;
}
