// Dependency-node and DAG function sets, DAG paths, selection lists and the active selection.
#include <maya/MDGContext.h>
#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MEvaluationNode.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include "core/HostState.h"
#include "dg/Dg.h"

using hostimpl::NodeImpl;
using hostimpl::PlugKey;

namespace {

using hostimpl::nodePtr;
// Passes a success flag to the optional status argument. The default failure code is kFailure, so
// callers name kInvalidParameter themselves when a null object or a bad index is the cause.
inline void ok(MStatus* st, bool good, MStatus::MStatusCode bad = MS::kFailure) { hostimpl::setStatus(st, good, bad); }

} // namespace

MDGContext MDGContext::fsNormal;
MDGContext::MDGContext() = default;
MEvaluationNode::MEvaluationNode() = default;
MObject MEvaluationNode::dependencyNode(MStatus* st) const
{
    ok(st, !m_node.isNull());
    return m_node;
}

// ---- MFnDependencyNode --------------------------------------------------------------------------

HOST_FN_CTORS(MFnDependencyNode)
MFn::Type MFnDependencyNode::type() const { return MFn::kDependencyNode; }

namespace {
// Shared tail of the four create overloads. A type that makeNode can't build arrives here as a
// null pointer and ends in kInvalidParameter. The caller passes its own m_object as slot, which is
// written only once the node is in the scene, so a failed create leaves the function set on its
// earlier object. For a shape, the shape itself is returned, not the transform made above it;
// createDag differs in this.
MObject createDG(MFnBase& fn, std::shared_ptr<NodeImpl> n, const MString& name, MStatus* st, MObject& slot)
{
    if (!n)
    {
        ok(st, false, MS::kInvalidParameter);
        return MObject();
    }
    std::shared_ptr<NodeImpl> parent;
    if (n->type->isShape)
    {
        // A shape made on its own gets a transform above it, as Maya does.
        parent = hostimpl::makeNode("transform");
        hostimpl::addToScene(parent, "transform#");
    }
    // The new transform has to be in the scene before this call hands it over as the parent. For a
    // node that isn't a shape, parent is still null here.
    hostimpl::addToScene(n, name.asChar(), parent);
    slot = n->object();
    ok(st, true);
    return slot;
}
} // namespace

MObject MFnDependencyNode::create(const MTypeId& typeId, MStatus* st) { return create(typeId, MString(), st); }
MObject MFnDependencyNode::create(const MTypeId& typeId, const MString& name, MStatus* st)
{
    return createDG(*this, hostimpl::makeNode(typeId), name, st, m_object);
}
MObject MFnDependencyNode::create(const MString& type, MStatus* st) { return create(type, MString(), st); }
MObject MFnDependencyNode::create(const MString& type, const MString& name, MStatus* st)
{
    return createDG(*this, hostimpl::makeNode(type.asChar()), name, st, m_object);
}

MTypeId MFnDependencyNode::typeId(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? n->type->info->id : MTypeId();
}

MString MFnDependencyNode::typeName(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? MString(n->type->info->name.c_str()) : MString();
}

MString MFnDependencyNode::name(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? MString(n->name.c_str()) : MString();
}

// The leading colon is Maya's root namespace. It is added even when name() fails, so the status,
// not an empty result, tells a caller that there was no node.
MString MFnDependencyNode::absoluteName(MStatus* st) const { return MString(":") + name(st); }

// Stores what uniqueName gives back, which need not be the requested text, so callers should go on
// with the returned string. An empty name or a null object is refused and the old name stays.
MString MFnDependencyNode::setName(const MString& name, bool, MStatus* st)
{
    NodeImpl* n = nodePtr(m_object);
    if (!n || name.length() == 0)
    {
        ok(st, false, MS::kInvalidParameter);
        return MString();
    }
    n->name = hostimpl::uniqueName(name.asChar(), n);
    ok(st, true);
    return MString(n->name.c_str());
}

MPlug MFnDependencyNode::findPlug(const MString& attrName, bool wantNetworkedPlug, MStatus* st) const
{
    if (MStatus f = hostimpl::faultFor("MFnDependencyNode::findPlug", attrName.asChar()); !f)
    {
        if (st) *st = f;
        return MPlug();
    }
    NodeImpl* n = nodePtr(m_object);
    hostimpl::AttrImpl* a = n ? n->type->find(attrName.asChar()) : nullptr;
    if (!a)
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    ok(st, true);
    MPlug p(m_object, a->object());
    p.hostSetNetworked(wantNetworkedPlug);
    return p;
}

MPlug MFnDependencyNode::findPlug(const MObject& attr, bool wantNetworkedPlug, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    auto a = hostimpl::attrOf(attr);
    if (!n || !a)
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    // The attribute must belong to the node's type.
    hostimpl::AttrImpl* top = a.get();
    while (top->parent) top = top->parent;
    if (!n->type->rootIndex.count(top))
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    ok(st, true);
    MPlug p(m_object, attr);
    p.hostSetNetworked(wantNetworkedPlug);
    return p;
}

MObject MFnDependencyNode::attribute(const MString& attrName, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    hostimpl::AttrImpl* a = n ? n->type->find(attrName.asChar()) : nullptr;
    ok(st, a != nullptr, MS::kInvalidParameter);
    return a ? a->object() : MObject();
}

unsigned int MFnDependencyNode::attributeCount(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? static_cast<unsigned>(n->type->attrs.size()) : 0;
}

// Reads the same type-wide list that attributeCount() measures, so valid indices run from 0 to
// attributeCount() - 1. An index past the end gives a null object and kInvalidParameter.
MObject MFnDependencyNode::attribute(unsigned int index, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    const bool good = n && index < n->type->attrs.size();
    ok(st, good, MS::kInvalidParameter);
    return good ? n->type->attrs[index]->object() : MObject();
}

bool MFnDependencyNode::hasAttribute(const MString& name, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n && n->type->find(name.asChar());
}

// Lists this node's own end of each connection: the destination plug for incoming ones, then the
// source plug for outgoing ones. The far ends are not included.
MStatus MFnDependencyNode::getConnections(MPlugArray& array) const
{
    array.clear();
    NodeImpl* n = nodePtr(m_object);
    if (!n) return MS::kInvalidParameter;
    std::vector<PlugKey> seen;
    auto add = [&](const PlugKey& k) {
        // One output can feed several inputs, and a plug can be both a destination and a source.
        // If one output drives three nodes, n->out holds three connections with the same src, and
        // the plug is still listed once.
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) return;
        seen.push_back(k);
        array.append(hostimpl::makePlug(*n, k));
    };
    for (const auto& c : n->in) add(c->dst);
    for (const auto& c : n->out) add(c->src);
    return MS::kSuccess;
}

// A node without a user object returns null with kFailure, the same as a null node, so test the
// pointer or the status before use.
MPxNode* MFnDependencyNode::userNode(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n && n->user, MS::kFailure);
    return n ? n->user : nullptr;
}

// Fixed answer that doesn't look at the node; it reports success even when the function set has no
// object.
bool MFnDependencyNode::isFromReferencedFile(MStatus* st) const
{
    ok(st, true);
    return false;
}

bool MFnDependencyNode::isLocked(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr);
    return n && n->locked;
}

// ---- MDagPath -----------------------------------------------------------------------------------

MDagPath::MDagPath() = default;
MDagPath::MDagPath(const MDagPath& src) = default;
MDagPath& MDagPath::operator=(const MDagPath& src) = default;
MDagPath::~MDagPath() = default;

// Writes path only on success. A null object or a node whose type isn't a DAG type leaves the
// caller's path as it was.
MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path)
{
    auto n = hostimpl::nodeOf(node);
    if (!n || !n->type->isDag) return MS::kInvalidParameter;
    path = hostimpl::pathTo(n);
    return MS::kSuccess;
}

// A node holds one parent link, so there is at most one path to find. The array is emptied first
// and stays empty on failure, and the status is that of getAPathTo.
MStatus MDagPath::getAllPathsTo(const MObject& node, MDagPathArray& paths)
{
    paths.clear();
    MDagPath p;
    MStatus st = getAPathTo(node, p);
    if (st) paths.append(p);
    return st;
}

namespace {
// Last node of the path, on which the child, shape and push methods work. Null means an empty
// path, and the callers turn that into kInvalidParameter, except push, which then expects a root
// node.
NodeImpl* endNode(const MDagPath& p) { return p.hostNodes().empty() ? nullptr : nodePtr(p.hostNodes().back()); }
} // namespace

bool MDagPath::hasFn(MFn::Type type, MStatus* st) const
{
    ok(st, !m_nodes.empty(), MS::kInvalidParameter);
    return !m_nodes.empty() && m_nodes.back().hasFn(type);
}

MFn::Type MDagPath::apiType(MStatus* st) const
{
    ok(st, !m_nodes.empty(), MS::kInvalidParameter);
    return m_nodes.empty() ? MFn::kInvalid : m_nodes.back().apiType();
}

// Checks the stored chain against the scene as it is now, since a path keeps its nodes while the
// scene can be reparented or emptied around it. An empty path is invalid, yet the status is
// success because the question itself was answered.
bool MDagPath::isValid(MStatus* st) const
{
    ok(st, true);
    if (m_nodes.empty()) return false;
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        NodeImpl* n = nodePtr(m_nodes[i]);
        if (!n || !n->inScene) return false;
        auto p = n->parent.lock();
        // The first node must have no parent, and each later one must have the node before it as
        // parent. For |a|b, moving b under c makes this fail at i = 1, because b's parent is no
        // longer a.
        if (i == 0 ? p != nullptr : p.get() != nodePtr(m_nodes[i - 1])) return false;
    }
    return true;
}

MObject MDagPath::node(MStatus* st) const
{
    ok(st, !m_nodes.empty(), MS::kInvalidParameter);
    return m_nodes.empty() ? MObject() : m_nodes.back();
}

// Searches from the end towards the root. A path that ends in a transform returns that node, and
// one that ends in a shape returns the nearest transform above it.
MObject MDagPath::transform(MStatus* st) const
{
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it)
        if (it->hasFn(MFn::kTransform))
        {
            ok(st, true);
            return *it;
        }
    ok(st, false, MS::kInvalidParameter);
    return MObject();
}

// Counts nodes, not names or separators beyond them: |a|b|bShape has length 3, and an empty path
// has length 0 with success.
unsigned int MDagPath::length(MStatus* st) const
{
    ok(st, true);
    return static_cast<unsigned>(m_nodes.size());
}

unsigned int MDagPath::childCount(MStatus* st) const
{
    NodeImpl* n = endNode(*this);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? static_cast<unsigned>(n->children.size()) : 0;
}

MObject MDagPath::child(unsigned int i, MStatus* st) const
{
    NodeImpl* n = endNode(*this);
    const bool good = n && i < n->children.size();
    ok(st, good, MS::kInvalidParameter);
    return good ? n->children[i]->object() : MObject();
}

// Extends the path by one level, keeping it a real parent-to-child chain. The path is unchanged
// when the child is refused.
MStatus MDagPath::push(const MObject& child)
{
    NodeImpl* n = endNode(*this);
    auto c = hostimpl::nodeOf(child);
    if (!c || !c->type->isDag) return MS::kInvalidParameter;
    // With an end node, the new node must be its direct child. With an empty path, the new node
    // must have no parent, so a path can't start halfway down the hierarchy.
    if (n ? c->parent.lock().get() != n : c->parent.lock() != nullptr) return MS::kInvalidParameter;
    m_nodes.push_back(child);
    return MS::kSuccess;
}

// Popping the full length is allowed and leaves an empty path. Asking for more than that is
// refused and changes nothing, which also keeps the unsigned subtraction from wrapping.
MStatus MDagPath::pop(unsigned int num)
{
    if (num > m_nodes.size()) return MS::kInvalidParameter;
    m_nodes.resize(m_nodes.size() - num);
    return MS::kSuccess;
}

namespace {
// Direct children that are shapes, in child order, with intermediate objects included. The count
// and the indexed extend below both use this list, so every index under
// numberOfShapesDirectlyBelow() is valid for extendToShapeDirectlyBelow() while the children don't
// change.
std::vector<std::shared_ptr<NodeImpl>> shapesBelow(NodeImpl* n)
{
    std::vector<std::shared_ptr<NodeImpl>> r;
    if (!n) return r;
    for (const auto& c : n->children)
        if (c->type->isShape) r.push_back(c);
    return r;
}
} // namespace

MStatus MDagPath::numberOfShapesDirectlyBelow(unsigned int& num) const
{
    NodeImpl* n = endNode(*this);
    if (!n) return MS::kInvalidParameter;
    num = static_cast<unsigned>(shapesBelow(n).size());
    return MS::kSuccess;
}

MStatus MDagPath::extendToShapeDirectlyBelow(unsigned int index)
{
    NodeImpl* n = endNode(*this);
    if (!n) return MS::kInvalidParameter;
    auto s = shapesBelow(n);
    if (index >= s.size()) return MS::kInvalidParameter;
    m_nodes.push_back(s[index]->object());
    return MS::kSuccess;
}

// Succeeds without a change when the path already ends in a shape, so calling it twice is
// harmless. With no shape, or with no single candidate left, it returns kFailure and the path
// stays as it was.
MStatus MDagPath::extendToShape()
{
    NodeImpl* n = endNode(*this);
    if (!n) return MS::kInvalidParameter;
    if (n->type->isShape) return MS::kSuccess;
    auto s = shapesBelow(n);
    // Maya takes the one shape; with several, the one that is not an intermediate object.
    std::vector<std::shared_ptr<NodeImpl>> visible;
    for (const auto& x : s)
    {
        // The index -1 stands for "no element" on an attribute that isn't an array element. A
        // shape whose flag can't be evaluated counts as not intermediate.
        hostimpl::Value* v = hostimpl::evaluate(*x, PlugKey{hostimpl::builtinAttrs().intermediateObject.get(), {-1}});
        if (!v || !v->u.b[0]) visible.push_back(x);
    }
    // A lone shape is taken even if it is intermediate, which overrides the filter above. With two
    // shapes of which one is intermediate, the other is picked; with two ordinary shapes the next
    // line fails.
    if (s.size() == 1) visible = s;
    if (visible.size() != 1) return MS::kFailure;
    m_nodes.push_back(visible[0]->object());
    return MS::kSuccess;
}

// Always 0, in line with isInstanced() below: a node has one parent, so it can't be reached by a
// second path.
unsigned int MDagPath::instanceNumber(MStatus* st) const
{
    ok(st, true);
    return 0;
}

bool MDagPath::isInstanced(MStatus* st) const
{
    ok(st, true);
    return false;
}

// Joins the node names from the root down, each with a bar in front, as in |group1|ball|ballShape.
// An empty path gives an empty string and kInvalidParameter.
MString MDagPath::fullPathName(MStatus* st) const
{
    ok(st, !m_nodes.empty(), MS::kInvalidParameter);
    std::string s;
    for (const auto& o : m_nodes)
        if (NodeImpl* n = nodePtr(o)) s += "|" + n->name;
    return MString(s.c_str());
}

MString MDagPath::partialPathName(MStatus* st) const
{
    // Node names are unique in the stand-in's scene, so the last name is unambiguous.
    NodeImpl* n = endNode(*this);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? MString(n->name.c_str()) : MString();
}

// Multiplies local matrices from the end node up to the root. Maya treats points as row vectors,
// so the leftmost matrix applies first: for |a|b the result is local(b) * local(a). Reversing the
// loop would give wrong results as soon as rotation or scale is involved. An empty path gives the
// identity with a failing status.
MMatrix MDagPath::inclusiveMatrix(MStatus* st) const
{
    MMatrix m;
    ok(st, !m_nodes.empty(), MS::kInvalidParameter);
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it)
        if (NodeImpl* n = nodePtr(*it)) m = m * hostimpl::localMatrix(*n);
    return m;
}

MMatrix MDagPath::exclusiveMatrix(MStatus* st) const
{
    MMatrix m;
    ok(st, !m_nodes.empty(), MS::kInvalidParameter);
    // Same product without the end node. For three nodes i starts at 3, the body runs with i = 2
    // and i = 1, and it uses nodes 1 and 0. With one node or none the body doesn't run and the
    // identity is returned.
    for (size_t i = m_nodes.size(); i-- > 1;)
        if (NodeImpl* n = nodePtr(m_nodes[i - 1])) m = m * hostimpl::localMatrix(*n);
    return m;
}

// The status comes from the forward matrix call, so an empty path reports failure and still
// returns the inverse of the identity.
MMatrix MDagPath::inclusiveMatrixInverse(MStatus* st) const { return inclusiveMatrix(st).inverse(); }
MMatrix MDagPath::exclusiveMatrixInverse(MStatus* st) const { return exclusiveMatrix(st).inverse(); }

// One hidden ancestor hides all that is below it, so each node on the path is tested and the first
// false value decides. A visibility value that can't be evaluated counts as visible, and so does
// an empty path.
bool MDagPath::isVisible(MStatus* st) const
{
    ok(st, true);
    for (const auto& o : m_nodes)
        if (NodeImpl* n = nodePtr(o))
        {
            hostimpl::Value* v = hostimpl::evaluate(*n, PlugKey{hostimpl::builtinAttrs().visibility.get(), {-1}});
            if (v && !v->u.b[0]) return false;
        }
    return true;
}

bool MDagPath::operator==(const MDagPath& other) const { return m_nodes == other.m_nodes; }

// ---- MFnDagNode -----------------------------------------------------------------------------------

MFnDagNode::MFnDagNode() = default;
MFnDagNode::MFnDagNode(MObject& object, MStatus* st)
{
    MStatus s = setObject(object);
    if (st) *st = s;
}
MFnDagNode::MFnDagNode(const MObject& object, MStatus* st)
{
    MStatus s = setObject(object);
    if (st) *st = s;
}
MFnDagNode::MFnDagNode(const MDagPath& object, MStatus* st)
{
    MStatus s = setObject(object);
    if (st) *st = s;
}
MFnDagNode::~MFnDagNode() = default;
MFn::Type MFnDagNode::type() const { return MFn::kDagNode; }

// Keeps the caller's path, so later path queries answer with the one that was given. When the node
// is refused, the stored path is cleared so that it can't describe an earlier object.
MStatus MFnDagNode::setObject(const MDagPath& path)
{
    MStatus s = attach(path.node());
    m_path = s ? path : MDagPath();
    return s;
}
MStatus MFnDagNode::setObject(MObject& object)
{
    MStatus s = attach(object);
    m_path = MDagPath();
    // The path was reset just above, so a failed attach leaves it empty instead of pointing at the
    // previous node.
    if (s) MDagPath::getAPathTo(object, m_path);
    return s;
}
// The local copy is not const, so the call below picks the MObject& overload; passing object
// itself would call this function again without end.
MStatus MFnDagNode::setObject(const MObject& object)
{
    MObject o = object;
    return setObject(o);
}

namespace {
// Puts the node in the scene and attaches fn to it. With a shape and no parent, two objects are
// involved: fn ends up on the shape, which also receives the name, while the caller gets the new
// transform back. A type that isn't a DAG type is rejected before addToScene, so nothing appears
// in the scene.
MObject createDag(MFnDagNode& fn, std::shared_ptr<NodeImpl> n, const MString& name, const MObject& parent,
                  MStatus* st)
{
    if (!n || !n->type->isDag)
    {
        ok(st, false, MS::kInvalidParameter);
        return MObject();
    }
    auto p = hostimpl::nodeOf(parent);
    if (!p && n->type->isShape)
    {
        p = hostimpl::makeNode("transform");
        hostimpl::addToScene(p, "transform#");
    }
    hostimpl::addToScene(n, name.asChar(), p);
    MObject o = n->object();
    fn.setObject(o);
    ok(st, true);
    // Maya returns the new transform when it made one for a shape.
    return !hostimpl::nodeOf(parent) && n->type->isShape ? p->object() : o;
}
} // namespace

MObject MFnDagNode::create(const MTypeId& typeId, const MObject& parent, MStatus* st)
{
    return createDag(*this, hostimpl::makeNode(typeId), MString(), parent, st);
}
MObject MFnDagNode::create(const MTypeId& typeId, const MString& name, const MObject& parent, MStatus* st)
{
    return createDag(*this, hostimpl::makeNode(typeId), name, parent, st);
}
MObject MFnDagNode::create(const MString& type, const MObject& parent, MStatus* st)
{
    return createDag(*this, hostimpl::makeNode(type.asChar()), MString(), parent, st);
}
MObject MFnDagNode::create(const MString& type, const MString& name, const MObject& parent, MStatus* st)
{
    return createDag(*this, hostimpl::makeNode(type.asChar()), name, parent, st);
}

// The result is 0 or 1. The parent is held by a weak link, so a parent that no longer exists
// counts as none.
unsigned int MFnDagNode::parentCount(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n && n->parent.lock() ? 1u : 0u;
}

// Index 0 is the sole valid one, and only when a parent exists; a root node gives a null object
// and kInvalidParameter.
MObject MFnDagNode::parent(unsigned int i, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    auto p = n ? n->parent.lock() : nullptr;
    ok(st, p && i == 0, MS::kInvalidParameter);
    return p && i == 0 ? p->object() : MObject();
}

// Moves the child here from wherever it was, so it is never listed under two parents. The node
// can't be added to itself.
MStatus MFnDagNode::addChild(MObject& child, unsigned int index, bool)
{
    auto n = hostimpl::nodeOf(m_object);
    auto c = hostimpl::nodeOf(child);
    if (!n || !c || !c->type->isDag || c == n) return MS::kInvalidParameter;
    if (auto old = c->parent.lock())
        old->children.erase(std::remove(old->children.begin(), old->children.end(), c), old->children.end());
    // Computed after the child has left its old parent, since that may be this same node. Moving
    // one of three children to index 3 finds two left, so the position is clamped to 2; a position
    // taken before the erase would lie past the end of the list.
    const size_t at = index == kNextPos ? n->children.size() : std::min<size_t>(index, n->children.size());
    n->children.insert(n->children.begin() + at, c);
    c->parent = n;
    // The child's world matrix depends on its parents, so values computed under the old parent
    // have to be marked dirty.
    hostimpl::propagateDirty(*c, PlugKey{hostimpl::builtinAttrs().worldMatrix.get(), {-1}});
    return MS::kSuccess;
}

// Clears both sides of the link, the parent's list and the child's parent pointer, because path
// checks and child queries each read one of them. The local c keeps the node alive after the list
// entry is erased.
MStatus MFnDagNode::removeChild(MObject& child)
{
    auto n = hostimpl::nodeOf(m_object);
    auto c = hostimpl::nodeOf(child);
    if (!n || !c || c->parent.lock() != n) return MS::kInvalidParameter;
    n->children.erase(std::remove(n->children.begin(), n->children.end(), c), n->children.end());
    c->parent.reset();
    return MS::kSuccess;
}

unsigned int MFnDagNode::childCount(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? static_cast<unsigned>(n->children.size()) : 0;
}

MObject MFnDagNode::child(unsigned int i, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    const bool good = n && i < n->children.size();
    ok(st, good, MS::kInvalidParameter);
    return good ? n->children[i]->object() : MObject();
}

// Looks at direct children only and compares node identity, so a grandchild gives false.
bool MFnDagNode::hasChild(const MObject& node, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    if (n)
        for (const auto& c : n->children)
            if (c.get() == nodePtr(node)) return true;
    return false;
}

bool MFnDagNode::hasParent(const MObject& node, MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    // The last test stops null from matching null: a root node has no parent, and without it
    // hasParent() with a null object would return true.
    return n && n->parent.lock().get() == nodePtr(node) && nodePtr(node);
}

// Prefers the path stored by setObject and works one out from the node only when none is stored.
MStatus MFnDagNode::getPath(MDagPath& path) const
{
    if (m_object.isNull()) return MS::kInvalidParameter;
    if (!m_path.hostNodes().empty())
    {
        path = m_path;
        return MS::kSuccess;
    }
    return MDagPath::getAPathTo(m_object, path);
}

MDagPath MFnDagNode::dagPath(MStatus* st) const
{
    MDagPath p;
    MStatus s = getPath(p);
    if (st) *st = s;
    return p;
}

MStatus MFnDagNode::getAllPaths(MDagPathArray& paths) const { return MDagPath::getAllPathsTo(m_object, paths); }

// The status is that of dagPath(). If that fails the path is empty, and so is the returned name.
MString MFnDagNode::fullPathName(MStatus* st) const { return dagPath(st).fullPathName(); }
MString MFnDagNode::partialPathName(MStatus* st) const { return dagPath(st).partialPathName(); }

// Local matrix of this node alone. For world space use the inclusive matrix of a path, which
// multiplies in the parents.
MMatrix MFnDagNode::transformationMatrix(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    return n ? hostimpl::localMatrix(*n) : MMatrix();
}

bool MFnDagNode::isInstanced(bool, MStatus* st) const
{
    ok(st, true);
    return false;
}

unsigned int MFnDagNode::instanceCount(bool, MStatus* st) const
{
    ok(st, true);
    return 1;
}

bool MFnDagNode::isIntermediateObject(MStatus* st) const
{
    NodeImpl* n = nodePtr(m_object);
    ok(st, n != nullptr, MS::kInvalidParameter);
    if (!n) return false;
    hostimpl::Value* v = hostimpl::evaluate(*n, PlugKey{hostimpl::builtinAttrs().intermediateObject.get(), {-1}});
    return v && v->u.b[0];
}

// Goes through setPlugNumber instead of writing the value directly, so the flag is set as a
// number: 1.0 for true, 0.0 for false.
MStatus MFnDagNode::setIntermediateObject(bool isIntermediate)
{
    NodeImpl* n = nodePtr(m_object);
    if (!n) return MS::kInvalidParameter;
    return hostimpl::setPlugNumber(MPlug(m_object, hostimpl::builtinAttrs().intermediateObject->object()),
                                   isIntermediate ? 1.0 : 0.0);
}

// Finds sets by following outgoing connections from the instObjGroups element of the given
// instance; connections from other plugs don't match the key. Both arrays are cleared first, even
// if the call then fails.
MStatus MFnDagNode::getConnectedSetsAndMembers(unsigned int instanceNumber, MObjectArray& sets, MObjectArray& comps,
                                               bool renderableSetsOnly) const
{
    sets.clear();
    comps.clear();
    NodeImpl* n = nodePtr(m_object);
    if (!n) return MS::kInvalidParameter;
    PlugKey k{hostimpl::builtinAttrs().instObjGroups.get(), {static_cast<int>(instanceNumber)}};
    for (const auto& c : n->out)
        if (c->src == k)
            if (auto d = c->dstNode.lock())
                if (d->hasFn(MFn::kSet) && (!renderableSetsOnly || d->hasFn(MFn::kShadingEngine)))
                {
                    // The two arrays run in parallel. A null component at the same index means
                    // that the whole object is the member.
                    sets.append(d->object());
                    comps.append(MObject());
                }
    return MS::kSuccess;
}

// ---- MSelectionList -------------------------------------------------------------------------------

MSelectionList::MSelectionList() = default;
MSelectionList::MSelectionList(const MSelectionList& src) = default;
MSelectionList& MSelectionList::operator=(const MSelectionList& src) = default;
MSelectionList::~MSelectionList() = default;

MStatus MSelectionList::clear()
{
    m_items.clear();
    return MS::kSuccess;
}

bool MSelectionList::isEmpty(MStatus* st) const
{
    ok(st, true);
    return m_items.empty();
}

unsigned int MSelectionList::length(MStatus* st) const
{
    ok(st, true);
    return static_cast<unsigned>(m_items.size());
}

namespace {
// Decides what counts as a duplicate for add and merge. A plug matches only an equal plug, never
// its node. Two DAG entries must agree in path and component, so the same shape with two different
// components makes two entries.
bool sameItem(const MSelectionList::Item& a, const MSelectionList::Item& b)
{
    if (a.isPlug || b.isPlug) return a.isPlug && b.isPlug && a.plug == b.plug;
    if (a.isDag && b.isDag) return a.path == b.path && a.component == b.component;
    return a.node == b.node && a.isDag == b.isDag;
}

// Finds the plug a "node.attr[i].child" string names.
MPlug plugFromString(NodeImpl& n, const std::string& plugName, bool& good)
{
    good = false;
    MPlug p;
    size_t pos = 0;
    hostimpl::AttrImpl* cur = nullptr;
    std::vector<int> idx;
    while (pos <= plugName.size())
    {
        size_t dot = plugName.find('.', pos);
        std::string part = plugName.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        int index = -1;
        const size_t br = part.find('[');
        if (br != std::string::npos)
        {
            const size_t close = part.find(']', br);
            if (close == std::string::npos) return p;
            try
            {
                // Text that isn't a number makes stoi throw, and the name is then rejected as a
                // whole.
                index = std::stoi(part.substr(br + 1, close - br - 1));
            }
            catch (...)
            {
                return p;
            }
            part = part.substr(0, br);
        }
        hostimpl::AttrImpl* a = nullptr;
        if (!cur)
            a = n.type->find(part);
        else
            for (const auto& c : cur->children)
                if (c->longName == part || c->shortName == part) a = c.get();
        if (!a)
        {
            // A child named without its parents ("weights" for "weightList[0].weights").
            hostimpl::AttrImpl* f = n.type->find(part);
            if (f && cur)
            {
                auto chain = f->chain();
                auto cc = cur->chain();
                // Accepts the attribute only if cur is one of its ancestors. The size test comes
                // first: it rules out cur itself and keeps the index inside the chain.
                if (chain.size() > cc.size() && chain[cc.size() - 1] == cur) a = f;
            }
            if (!a) return p;
        }
        auto chain = a->chain();
        // Grows the list to the depth of this attribute. Levels that the name skipped or gave
        // without an index stay -1, while indices set by earlier parts are kept.
        idx.resize(chain.size(), -1);
        if (index >= 0)
        {
            // An index on an attribute that isn't an array is an error, not something to ignore.
            if (!a->array) return p;
            idx[chain.size() - 1] = index;
        }
        cur = a;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    if (!cur) return p;
    p.hostSet(n.object(), cur->object(), idx);
    good = true;
    return p;
}
} // namespace

// Splits the text at the first dot: without one it names a node, otherwise the rest names an
// attribute. The object and plug overloads then do the adding, so duplicates are handled there.
MStatus MSelectionList::add(const MString& matchString, bool)
{
    std::string s = matchString.asChar();
    if (MStatus f = hostimpl::faultFor("MSelectionList::add", s); !f) return f;
    const size_t dot = s.find('.');
    const std::string nodeName = s.substr(0, dot);
    NodeImpl* n = hostimpl::findNode(nodeName);
    if (!n || !n->inScene) return MS::kInvalidParameter;
    if (dot != std::string::npos)
    {
        bool good = false;
        MPlug p = plugFromString(*n, s.substr(dot + 1), good);
        // As in Maya, a transform lends its name to the attributes of its one shape
        // ("persp.tumblePivot" is perspShape's).
        if (!good && n->type->builtin == hostimpl::BuiltinKind::Transform)
        {
            NodeImpl* shape = nullptr;
            int shapes = 0;
            for (const auto& c : n->children)
                if (c->type->isShape && !hostimpl::isIntermediate(*c)) shape = c.get(), ++shapes;
            // With two or more candidate shapes the name would be ambiguous, so the lookup isn't
            // retried and good stays false. Intermediate shapes don't count.
            if (shapes == 1) p = plugFromString(*shape, s.substr(dot + 1), good);
        }
        if (!good) return MS::kInvalidParameter;
        return add(p);
    }
    return add(n->object());
}

// DAG nodes are turned into a path and go through the path overload, so they are stored the same
// way however they were added. Adding an item that is already present succeeds and leaves the list
// as it is.
MStatus MSelectionList::add(const MObject& object, bool mergeWithExisting)
{
    auto n = hostimpl::nodeOf(object);
    if (!n) return MS::kInvalidParameter;
    if (n->type->isDag) return add(hostimpl::pathTo(n), MObject(), mergeWithExisting);
    Item it;
    it.node = object;
    for (const auto& x : m_items)
        if (sameItem(x, it)) return MS::kSuccess;
    m_items.push_back(it);
    return MS::kSuccess;
}

MStatus MSelectionList::add(const MDagPath& object, const MObject& component, bool)
{
    if (object.hostNodes().empty()) return MS::kInvalidParameter;
    Item it;
    // The node is stored along with the path, and the plug overload does likewise, so
    // getDependNode() works for each kind of item.
    it.node = object.node();
    it.path = object;
    it.component = component;
    it.isDag = true;
    for (const auto& x : m_items)
        if (sameItem(x, it)) return MS::kSuccess;
    m_items.push_back(it);
    return MS::kSuccess;
}

MStatus MSelectionList::add(const MPlug& plug, bool)
{
    if (plug.hostStale("MSelectionList::add")) return MS::kFailure;
    if (plug.isNull()) return MS::kInvalidParameter;
    Item it;
    it.node = plug.node();
    it.plug = plug.hostPlain();
    it.isPlug = true;
    for (const auto& x : m_items)
        if (sameItem(x, it)) return MS::kSuccess;
    m_items.push_back(it);
    return MS::kSuccess;
}

// Handles the items of other one by one. With {A, B} here and {B, C} in other, XOR gives {A, C},
// removal gives {A}, and the remaining case adds what is missing and gives {A, B, C}. Existing
// items keep their order and new ones go to the end.
MStatus MSelectionList::merge(const MSelectionList& other, MergeStrategy strategy)
{
    for (const auto& it : other.m_items)
    {
        auto found = std::find_if(m_items.begin(), m_items.end(), [&](const Item& x) { return sameItem(x, it); });
        if (strategy == kRemoveFromList || (strategy == kXORWithList && found != m_items.end()))
        {
            if (found != m_items.end()) m_items.erase(found);
        }
        else if (found == m_items.end())
            m_items.push_back(it);
    }
    return MS::kSuccess;
}

// Later items move down by one, so a loop that removes several should go from the highest index to
// the lowest.
MStatus MSelectionList::remove(unsigned int index)
{
    if (index >= m_items.size()) return MS::kInvalidParameter;
    m_items.erase(m_items.begin() + index);
    return MS::kSuccess;
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& depNode) const
{
    if (MStatus f = hostimpl::faultFor("MSelectionList::getDependNode", std::to_string(index)); !f) return f;
    if (index >= m_items.size()) return MS::kInvalidParameter;
    depNode = m_items[index].node;
    return MS::kSuccess;
}

// Fails with kFailure both for an index past the end and for an item that isn't a DAG entry, such
// as a plug. The output arguments are then left untouched.
MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& dagPath, MObject& component) const
{
    if (MStatus f = hostimpl::faultFor("MSelectionList::getDagPath", std::to_string(index)); !f) return f;
    if (index >= m_items.size() || !m_items[index].isDag) return MS::kFailure;
    dagPath = m_items[index].path;
    // The default argument is the shared null object: a caller that passes none wants no component.
    if (&component != &MObject::kNullObj) component = m_items[index].component;
    return MS::kSuccess;
}

MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const
{
    if (index >= m_items.size() || !m_items[index].isPlug) return MS::kFailure;
    plug = m_items[index].plug;
    return MS::kSuccess;
}

// An item whose node can't be resolved adds no string, so the array can be shorter than the list
// and its indices need not match.
MStatus MSelectionList::getSelectionStrings(MStringArray& array) const
{
    array.clear();
    for (const auto& it : m_items)
    {
        if (it.isPlug) array.append(it.plug.name());
        else if (it.isDag) array.append(it.path.partialPathName());
        else if (NodeImpl* n = nodePtr(it.node)) array.append(MString(n->name.c_str()));
    }
    return MS::kSuccess;
}

// Matches by node whatever the component, so a node of which only some components are selected
// counts as present. Plug entries are skipped, since a selected attribute doesn't select its node.
bool MSelectionList::hasItem(const MObject& item, MStatus* st) const
{
    ok(st, true);
    for (const auto& it : m_items)
        if (it.node == item && !it.isPlug) return true;
    return false;
}

// Stricter than the overload above: the component must be equal too, so a null component matches
// only an entry for the whole object.
bool MSelectionList::hasItem(const MDagPath& item, const MObject& component, MStatus* st) const
{
    ok(st, true);
    for (const auto& it : m_items)
        if (it.isDag && it.path == item && it.component == component) return true;
    return false;
}

// ---- active selection -----------------------------------------------------------------------------

MStatus MGlobal::getActiveSelectionList(MSelectionList& dest, bool)
{
    if (MStatus f = hostimpl::faultFor("MGlobal::getActiveSelectionList"); !f) return f;
    // The caller gets a copy, so editing it has no effect until it is passed to
    // setActiveSelectionList().
    dest = hostimpl::scene().selection;
    return MS::kSuccess;
}

MStatus MGlobal::setActiveSelectionList(const MSelectionList& src, ListAdjustment mode)
{
    if (MStatus f = hostimpl::faultFor("MGlobal::setActiveSelectionList"); !f) return f;
    // A reference to the scene's own list, so each case below changes the active selection in
    // place.
    MSelectionList& sel = hostimpl::scene().selection;
    switch (mode)
    {
    case kReplaceList: sel = src; break;
    case kXORWithList: sel.merge(src, MSelectionList::kXORWithList); break;
    case kAddToList: sel.merge(src); break;
    case kRemoveFromList: sel.merge(src, MSelectionList::kRemoveFromList); break;
    case kAddToHeadOfList:
    {
        // Starts from the new items and appends the old ones that aren't among them. With {A, B}
        // selected and {B, C} passed in, the result is {B, C, A}. The work is done on a copy
        // because sel is needed as input until the merge is finished.
        MSelectionList n = src;
        n.merge(sel);
        sel = n;
        break;
    }
    }
    return MS::kSuccess;
}
