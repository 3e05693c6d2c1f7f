/*
 * Addresses one attribute of one node, and reads, writes and walks the graph through that address.
 * The address is the node, the attribute and one index for each level from the topmost attribute
 * down, -1 meaning no index. Questions about the attribute are answered from it directly, while
 * values and connections are looked up on the node with the key that keyOf builds. Value reads go
 * through readValue, and the number and text setters pass on to shared functions in hostimpl. A
 * networked plug also carries the graph revision it was found at; once that is out of date, calls
 * guarded by hostStale fail.
 */
#include <maya/MPlug.h>

#include <maya/MDataHandle.h>
#include <maya/MIntArray.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <string>

#include "core/HostState.h"
#include "dg/Dg.h"

using hostimpl::AttrImpl;
using hostimpl::AttrKind;
using hostimpl::NodeImpl;
using hostimpl::PlugKey;
using hostimpl::Value;

namespace {

using hostimpl::nodePtr;
inline void ok(MStatus* st, bool good, MStatus::MStatusCode bad = MS::kFailure) { hostimpl::setStatus(st, good, bad); }

// Depth of an attribute below its topmost parent: 0 for input, 1 for inputGeometry inside it.
// Index lists therefore hold ownLevel + 1 entries. The attribute must not be null, as the count
// would wrap below zero.
size_t ownLevel(const AttrImpl* a)
{
    size_t n = 0;
    for (const AttrImpl* x = a; x; x = x->parent) ++n;
    return n - 1;
}

// The plug's current value (pulled), or null with a failure.
Value* readValue(const MPlug& p, int* comp, AttrImpl** holder, const char* call)
{
    if (p.hostStale(call)) return nullptr;
    NodeImpl* n = nodePtr(p.node());
    PlugKey k = hostimpl::keyOf(p);
    if (!n || !k.attr || !hostimpl::fullySpecified(k)) return nullptr;
    // The result may lie in this scratch value, which the next read on the same thread reuses, so
    // callers copy what they need before reading again.
    static thread_local Value scratch;
    Value* v = hostimpl::evaluateForRead(*n, k, scratch, comp);
    // A component such as translateX has its value in the parent, so the parent is reported as the
    // attribute that tells how to read it.
    if (holder) *holder = k.attr->isComponent() ? k.attr->parent : k.attr;
    return v;
}

double readNumber(const MPlug& p, MStatus* st, const char* call)
{
    int comp = -1;
    AttrImpl* a = nullptr;
    Value* v = readValue(p, &comp, &a, call);
    if (!v || (a->kind != AttrKind::Numeric && a->kind != AttrKind::Enum))
    {
        ok(st, false, MS::kInvalidParameter);
        return 0;
    }
    ok(st, true);
    return hostimpl::getNum(*a, *v, std::max(comp, 0));
}

} // namespace

// A networked plug taken before the graph last changed does nothing and fails.
#define TV_REFUSE_STALE(...)              \
    if (hostStale(__func__))              \
    {                                     \
        ok(st, false);                    \
        return __VA_ARGS__;               \
    }
// For methods that return a status and have no st argument. It is a macro, like the one above,
// because it returns from the method that uses it and __func__ must give that method's name.
#define TV_REFUSE_STALE_STATUS                           \
    if (hostStale(__func__)) return MStatus(MS::kFailure);

namespace {
// node.attr with long names: the leaf and the indexed array levels above it ("p.translateX",
// "d.input[0].inputGeometry"), as Maya names plugs.
std::string plugName(const NodeImpl& n, const AttrImpl& a, const std::vector<int>& indices)
{
    auto c = const_cast<AttrImpl&>(a).chain();
    std::string s = n.name;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const bool indexed = c[i]->array && i < indices.size() && indices[i] >= 0;
        // A level above the leaf is named only when it has an index: translate.translateX becomes
        // translateX, but input[0] stays in front of inputGeometry.
        if (i + 1 < c.size() && !indexed) continue;
        s += "." + c[i]->longName;
        if (indexed) s += "[" + std::to_string(indices[i]) + "]";
    }
    return s;
}
} // namespace

void MPlug::hostSetNetworked(bool networked)
{
    m_networked = networked;
    m_graphRevision = hostimpl::graphRevision();
}

// A plain copy is exempt from the revision check, which lets MDGModifier keep plugs across edits
// that change the graph.
MPlug MPlug::hostPlain() const
{
    MPlug p(*this);
    p.m_networked = false;
    return p;
}

// True means the caller must give up; the error has then been recorded and shown already. A plug
// that is not networked is never stale. The revision is one number for the whole graph, so a
// change far from this plug counts too.
bool MPlug::hostStale(const char* call) const
{
    if (!m_networked || m_graphRevision == hostimpl::graphRevision()) return false;
    auto a = hostimpl::attrOf(m_attr);
    NodeImpl* n = nodePtr(m_node);
    const std::string what = n && a ? plugName(*n, *a, m_indices) : std::string("(no plug)");
    // Callers in MPlug pass a bare __func__, such as asDouble, which becomes MPlug::asDouble;
    // names that hold :: already, such as MDGModifier::connect, are kept.
    const std::string where = std::string(call).find("::") == std::string::npos ? "MPlug::" + std::string(call) : call;
    const std::string text = where + ": the networked plug " + what +
                             " was found before the dependency graph changed; find it again.";
    hostimpl::staleNetworkedPlugUses().push_back(text);
    MGlobal::displayError(MString(text.c_str()));
    return true;
}

MPlug::MPlug() = default;
MPlug::MPlug(const MPlug& in) = default;
MPlug::~MPlug() = default;
MPlug& MPlug::operator=(const MPlug& other) = default;

MPlug::MPlug(const MObject& node, const MObject& attribute)
{
    auto a = hostimpl::attrOf(attribute);
    // Either object being unusable leaves the plug null, and the constructor has no status to say
    // so; isNull tells.
    if (!nodePtr(node) || !a) return;
    hostSet(node, attribute, std::vector<int>(ownLevel(a.get()) + 1, -1));
}

void MPlug::hostSet(const MObject& node, const MObject& attr, const std::vector<int>& indices)
{
    m_node = node;
    m_attr = attr;
    m_indices = indices;
    auto a = hostimpl::attrOf(attr);
    // Fits the list to the attribute's depth: extra entries are cut and missing ones become -1.
    // Code such as isArray relies on this when it reads m_indices.back().
    if (a) m_indices.resize(ownLevel(a.get()) + 1, -1);
}

MObject MPlug::attribute(MStatus* st) const
{
    TV_REFUSE_STALE(MObject())
    ok(st, !m_attr.isNull());
    return m_attr;
}
MObject MPlug::node(MStatus* st) const
{
    TV_REFUSE_STALE(MObject())
    ok(st, !m_node.isNull());
    return m_node;
}

MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool useFullAttributePath, bool useLongNames,
                           MStatus* st) const
{
    TV_REFUSE_STALE(MString())
    auto a = hostimpl::attrOf(m_attr);
    NodeImpl* n = nodePtr(m_node);
    if (!a || !n)
    {
        ok(st, false);
        return MString();
    }
    ok(st, true);
    auto c = a->chain();
    std::string s;
    for (size_t i = 0; i < c.size(); ++i)
    {
        // With the short path, only indexed parents are named. The full path names each level, and
        // an array parent without an index shows as input[-1].inputGeometry.
        if (!useFullAttributePath && i + 1 < c.size() && !(c[i]->array && m_indices[i] >= 0)) continue;
        if (!s.empty()) s += ".";
        s += useLongNames ? c[i]->longName : c[i]->shortName;
        if (c[i]->array && m_indices[i] >= 0) s += "[" + std::to_string(m_indices[i]) + "]";
        else if (c[i]->array && i + 1 < c.size()) s += "[-1]";
    }
    if (includeNodeName) s = n->name + "." + s;
    return MString(s.c_str());
}

MString MPlug::name(MStatus* st) const
{
    TV_REFUSE_STALE(MString())
    auto a = hostimpl::attrOf(m_attr);
    NodeImpl* n = nodePtr(m_node);
    if (!a || !n)
    {
        ok(st, false);
        return MString();
    }
    ok(st, true);
    return MString(plugName(*n, *a, m_indices).c_str());
}

MString MPlug::info(MStatus* st) const { return name(st); }

bool MPlug::isNull(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    ok(st, true);
    return m_node.isNull() || m_attr.isNull();
}

namespace {
// A question about the plug's attribute (and its own index); fails on a plug without one.
template <class F>
bool askAttr(const MObject& attr, MStatus* st, F f)
{
    auto a = hostimpl::attrOf(attr);
    ok(st, a != nullptr);
    return a && f(*a);
}
} // namespace

// The same attribute serves for the array and its elements; only the plug's own index tells them
// apart. input is an array plug, input[0] an element.
bool MPlug::isArray(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    return askAttr(m_attr, st, [&](const AttrImpl& a) { return a.array && m_indices.back() < 0; });
}
bool MPlug::isElement(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    return askAttr(m_attr, st, [&](const AttrImpl& a) { return a.array && m_indices.back() >= 0; });
}
bool MPlug::isCompound(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    return askAttr(m_attr, st, [](const AttrImpl& a) { return !a.children.empty(); });
}
bool MPlug::isChild(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    return askAttr(m_attr, st, [](const AttrImpl& a) { return a.parent != nullptr; });
}

bool MPlug::isNetworked(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    ok(st, true);
    return m_networked;
}

bool MPlug::isDestination(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    NodeImpl* n = nodePtr(m_node);
    ok(st, n != nullptr);
    return n && hostimpl::incoming(*n, hostimpl::keyOf(*this));
}

bool MPlug::isSource(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    NodeImpl* n = nodePtr(m_node);
    ok(st, n != nullptr);
    if (!n) return false;
    PlugKey k = hostimpl::keyOf(*this);
    // Compares whole keys, so a connection from a child or an element does not make the plug above
    // it a source.
    for (const auto& c : n->out)
        if (c->src == k) return true;
    return false;
}

bool MPlug::isConnected(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    return isDestination(st) || isSource(st);
}

bool MPlug::isKeyable(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    return askAttr(m_attr, st, [](const AttrImpl& a) { return a.keyable; });
}

bool MPlug::isLocked(MStatus* st) const
{
    TV_REFUSE_STALE(false)
    ok(st, true);
    return false;
}
MStatus MPlug::setLocked(bool)
{
    TV_REFUSE_STALE_STATUS
    return MS::kSuccess;
}

unsigned int MPlug::logicalIndex(MStatus* st) const
{
    TV_REFUSE_STALE(0u)
    const bool e = isElement();
    ok(st, e);
    return e ? static_cast<unsigned>(m_indices.back()) : 0u;
}

// Changes the index of one level in this plug and leaves the others alone. On
// d.input[0].inputGeometry, index 3 with attribute input gives d.input[3].inputGeometry. A null
// attribute means the plug's own level; one that is not on the path or not an array fails with the
// plug unchanged.
MStatus MPlug::selectAncestorLogicalIndex(unsigned int index, const MObject& attribute)
{
    TV_REFUSE_STALE_STATUS
    auto a = hostimpl::attrOf(m_attr);
    if (!a) return MS::kInvalidParameter;
    auto c = a->chain();
    AttrImpl* target = attribute.isNull() ? a.get() : hostimpl::attrOf(attribute).get();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == target)
        {
            if (!c[i]->array) return MS::kInvalidParameter;
            m_indices[i] = static_cast<int>(index);
            return MS::kSuccess;
        }
    return MS::kInvalidParameter;
}

// Neither checks that the element exists nor creates it; a later read or set deals with that.
// Called on an element it gives a sibling: index 5 on input[2] is input[5].
MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* st) const
{
    TV_REFUSE_STALE(MPlug())
    auto a = hostimpl::attrOf(m_attr);
    if (!a || !a->array)
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    MPlug p(*this);
    p.m_indices.back() = static_cast<int>(logicalIndex);
    ok(st, true);
    return p;
}

namespace {
// The array-level value of an array plug (null when it has none yet); good is false for a plug
// that is not an array with all its parents' indices given.
const Value* arrayValue(const MPlug& p, bool& good)
{
    good = false;
    NodeImpl* n = nodePtr(p.node());
    PlugKey k = hostimpl::keyOf(p);
    if (!n || !k.attr || !k.attr->array || k.idx.back() >= 0 || !hostimpl::fullySpecified(k)) return nullptr;
    good = true;
    // Looks without creating or evaluating: an array that holds no value yet is good with a null
    // result, which numElements reports as 0 elements and success.
    return hostimpl::findValue(*n, k, false);
}
} // namespace

MPlug MPlug::elementByPhysicalIndex(unsigned int physicalIndex, MStatus* st) const
{
    TV_REFUSE_STALE(MPlug())
    bool good = false;
    const Value* v = arrayValue(*this, good);
    if (!good || !v || physicalIndex >= v->elements.size())
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    // Walks in physical order are the common case: step on from the last element asked for
    // instead of counting from the start each time.
    static thread_local struct
    {
        // value and revision must both match, since an address alone could belong to an array
        // changed or replaced since.
        const Value* value = nullptr;
        unsigned long long revision = 0;
        unsigned position = 0;
        unsigned logical = 0;
    } last;
    auto it = v->elements.end();
    // With elements 0, 3 and 7, asking for physical index 2 after 1 looks up the first key above 3
    // and finds 7.
    if (last.value == v && last.revision == hostimpl::elementsRevision() && physicalIndex == last.position + 1)
        it = v->elements.upper_bound(last.logical);
    if (it == v->elements.end()) it = std::next(v->elements.begin(), physicalIndex);
    last = {v, hostimpl::elementsRevision(), physicalIndex, it->first};
    return elementByLogicalIndex(it->first, st);
}

unsigned int MPlug::numElements(MStatus* st) const
{
    TV_REFUSE_STALE(0u)
    bool good = false;
    const Value* v = arrayValue(*this, good);
    ok(st, good, MS::kInvalidParameter);
    return v ? static_cast<unsigned>(v->elements.size()) : 0u;
}

// numElements counts what is stored; this evaluates the plug first, so elements made by that
// evaluation are counted too. A plug that cannot be evaluated is left to numElements to report.
unsigned int MPlug::evaluateNumElements(MStatus* st)
{
    TV_REFUSE_STALE(0u)
    if (NodeImpl* n = nodePtr(m_node))
    {
        PlugKey k = hostimpl::keyOf(*this);
        if (hostimpl::fullySpecified(k)) hostimpl::evaluate(*n, k);
    }
    return numElements(st);
}

unsigned int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* st)
{
    // Cleared before the stale check, so a refused call leaves no old indices behind. They are
    // filled in rising order, the order of the element map.
    indices.clear();
    TV_REFUSE_STALE(0u)
    bool good = false;
    const Value* v = arrayValue(*this, good);
    if (v)
        for (const auto& e : v->elements) indices.append(static_cast<int>(e.first));
    ok(st, good, MS::kInvalidParameter);
    return indices.length();
}

unsigned int MPlug::numConnectedElements(MStatus* st) const
{
    TV_REFUSE_STALE(0u)
    NodeImpl* n = nodePtr(m_node);
    ok(st, n != nullptr);
    if (!n) return 0;
    PlugKey k = hostimpl::keyOf(*this);
    std::vector<int> seen;
    // Connections below an element count for that element, and each index counts once: links to
    // input[2].inputGeometry and input[2].groupId give 1. Elements that are stored but not
    // connected are left out.
    const size_t lvl = k.idx.size() - 1;
    auto scan = [&](const PlugKey& other) {
        if (other.idx.size() > lvl && hostimpl::isPrefixOf(k, other) && other.idx[lvl] >= 0 &&
            std::find(seen.begin(), seen.end(), other.idx[lvl]) == seen.end())
            seen.push_back(other.idx[lvl]);
    };
    for (const auto& c : n->in) scan(c->dst);
    for (const auto& c : n->out) scan(c->src);
    return static_cast<unsigned>(seen.size());
}

unsigned int MPlug::numChildren(MStatus* st) const
{
    TV_REFUSE_STALE(0u)
    auto a = hostimpl::attrOf(m_attr);
    ok(st, a != nullptr);
    return a ? static_cast<unsigned>(a->children.size()) : 0;
}

MPlug MPlug::child(MObject& attr, MStatus* st) const
{
    TV_REFUSE_STALE(MPlug())
    auto a = hostimpl::attrOf(m_attr);
    auto c = hostimpl::attrOf(attr);
    if (!a || !c || c->parent != a.get())
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    MPlug p;
    // A child lies one level deeper, so the parent's indices stay and an empty slot is added: from
    // input[0] to input[0].inputGeometry.
    std::vector<int> idx = m_indices;
    idx.push_back(-1);
    p.hostSet(m_node, attr, idx);
    // hostSet does not touch these two, so they are carried over by hand; without them a child of
    // a networked plug would escape the stale check.
    p.m_networked = m_networked;
    p.m_graphRevision = m_graphRevision;
    ok(st, true);
    return p;
}

MPlug MPlug::child(unsigned int index, MStatus* st) const
{
    TV_REFUSE_STALE(MPlug())
    auto a = hostimpl::attrOf(m_attr);
    if (!a || index >= a->children.size())
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    MObject attr = a->children[index]->object();
    return child(attr, st);
}

MPlug MPlug::parent(MStatus* st) const
{
    TV_REFUSE_STALE(MPlug())
    auto a = hostimpl::attrOf(m_attr);
    if (!a || !a->parent)
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    MPlug p;
    std::vector<int> idx = m_indices;
    // Dropping the last slot keeps the parent's own index: input[0].inputGeometry gives input[0],
    // which array() turns into input.
    idx.pop_back();
    p.hostSet(m_node, a->parent->object(), idx);
    p.m_networked = m_networked;
    p.m_graphRevision = m_graphRevision;
    ok(st, true);
    return p;
}

MPlug MPlug::array(MStatus* st) const
{
    TV_REFUSE_STALE(MPlug())
    if (!isElement())
    {
        ok(st, false, MS::kInvalidParameter);
        return MPlug();
    }
    MPlug p(*this);
    p.m_indices.back() = -1;
    ok(st, true);
    return p;
}

// asDst asks what feeds this plug, asSrc what it feeds; with both set, the feeding plugs come
// first. Keys must match exactly, so links of children or elements are not listed. An end whose
// node is gone is skipped. Finding none is success with a false result.
bool MPlug::connectedTo(MPlugArray& array, bool asDst, bool asSrc, MStatus* st) const
{
    array.clear();
    TV_REFUSE_STALE(false)
    NodeImpl* n = nodePtr(m_node);
    if (!n)
    {
        ok(st, false, MS::kInvalidParameter);
        return false;
    }
    ok(st, true);
    PlugKey k = hostimpl::keyOf(*this);
    // The plugs at the other ends are in the network.
    auto networked = [](MPlug p) {
        p.hostSetNetworked(true);
        return p;
    };
    if (asDst)
        for (const auto& c : n->in)
            if (c->dst == k)
                if (auto s = c->srcNode.lock()) array.append(networked(hostimpl::makePlug(*s, c->src)));
    if (asSrc)
        for (const auto& c : n->out)
            if (c->src == k)
                if (auto d = c->dstNode.lock()) array.append(networked(hostimpl::makePlug(*d, c->dst)));
    return array.length() > 0;
}

MPlug MPlug::source(MStatus* st) const
{
    // An unconnected plug gives a null plug with success, so callers must test the plug and not
    // the status.
    MPlugArray a;
    connectedTo(a, true, false, st);
    return a.length() ? a[0] : MPlug();
}

bool MPlug::destinations(MPlugArray& theDestinations, MStatus* st) const
{
    return connectedTo(theDestinations, false, true, st);
}

// ---- values ------------------------------------------------------------------------------------

MStatus MPlug::getValue(MObject& val) const
{
    MStatus st;
    val = asMObject(&st);
    return st;
}

MStatus MPlug::getValue(MString& val) const
{
    MStatus st;
    val = asString(&st);
    return st;
}

namespace {
template <class T>
MStatus getNumber(const MPlug& p, T& val)
{
    MStatus st;
    // Named here because __func__ would give getNumber, not the method that was called.
    const double x = readNumber(p, &st, "getValue");
    // On failure val keeps what the caller had in it; the number methods such as asInt give 0
    // instead.
    if (st) val = static_cast<T>(x);
    return st;
}
} // namespace

MStatus MPlug::getValue(double& val) const { return getNumber(*this, val); }
MStatus MPlug::getValue(float& val) const { return getNumber(*this, val); }
MStatus MPlug::getValue(int& val) const { return getNumber(*this, val); }
MStatus MPlug::getValue(short& val) const { return getNumber(*this, val); }
MStatus MPlug::getValue(bool& val) const { return getNumber(*this, val); }

// Numbers are read as double and then converted: 2.7 comes back as 2 from asInt, and 0.5 is true
// for asBool.
bool MPlug::asBool(MStatus* st) const { return readNumber(*this, st, __func__) != 0.0; }
short MPlug::asShort(MStatus* st) const { return static_cast<short>(readNumber(*this, st, __func__)); }
int MPlug::asInt(MStatus* st) const { return static_cast<int>(readNumber(*this, st, __func__)); }
float MPlug::asFloat(MStatus* st) const { return static_cast<float>(readNumber(*this, st, __func__)); }
double MPlug::asDouble(MStatus* st) const { return readNumber(*this, st, __func__); }

MString MPlug::asString(MStatus* st) const
{
    AttrImpl* a = nullptr;
    Value* v = readValue(*this, nullptr, &a, __func__);
    if (!v || a->kind != AttrKind::Typed)
    {
        ok(st, false, MS::kInvalidParameter);
        return MString();
    }
    ok(st, true);
    auto s = std::dynamic_pointer_cast<hostimpl::StringDataImpl>(v->data);
    return s ? s->str : MString();
}

MObject MPlug::asMObject(MStatus* st) const
{
    AttrImpl* a = nullptr;
    Value* v = readValue(*this, nullptr, &a, __func__);
    if (!v || (a->kind != AttrKind::Typed && a->kind != AttrKind::Matrix))
    {
        ok(st, false, MS::kInvalidParameter);
        return MObject();
    }
    ok(st, true);
    // A copy: what the caller does to it does not reach the node.
    return v->data ? MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(v->data->clone())) : MObject();
}

MStatus MPlug::getValue(MDataHandle& val) const
{
    MStatus st;
    val = asMDataHandle(&st);
    return st;
}

MDataHandle MPlug::asMDataHandle(MStatus* st) const
{
    AttrImpl* a = nullptr;
    int comp = -1;
    Value* v = readValue(*this, &comp, &a, __func__);
    if (!v)
    {
        ok(st, false, MS::kInvalidParameter);
        return MDataHandle();
    }
    ok(st, true);
    // Copying a Value copies just its data pointer, so the data is cloned too; the handle then
    // cannot write into the node. The shared pointer passed along owns the copy that the raw
    // pointer names.
    auto copy = std::make_shared<Value>(*v);
    if (copy->data) copy->data = copy->data->clone();
    return MDataHandle(copy.get(), a->self.lock(), nodePtr(m_node), copy);
}

MStatus MPlug::setValue(const MDataHandle& val) { return setMDataHandle(val); }

MStatus MPlug::setMDataHandle(const MDataHandle& handle)
{
    TV_REFUSE_STALE_STATUS
    NodeImpl* n = nodePtr(m_node);
    PlugKey k = hostimpl::keyOf(*this);
    if (!n || !handle.hostValue() || !handle.hostAttr() || !hostimpl::fullySpecified(k)) return MS::kInvalidParameter;
    int comp = -1;
    Value* v = hostimpl::findValue(*n, k, true, &comp);
    if (!v) return MS::kInvalidParameter;
    AttrImpl* a = k.attr->isComponent() ? k.attr->parent : k.attr;
    hostimpl::copyValue(*v, *a, comp, *handle.hostValue(), *handle.hostAttr(), -1);
    // copyValue may leave both values on one data object; the clone gives the node its own.
    if (v->data) v->data = v->data->clone();
    // The set value counts as current; left dirty, it could be computed over at the next read.
    // What depends on the plug is told separately, below.
    v->dirty = false;
    hostimpl::propagateDirty(*n, k);
    return MS::kSuccess;
}

void MPlug::destructHandle(MDataHandle&) const {}

namespace {
// The setters' shared path: a stale networked plug is refused in the name of the setter called.
MStatus setNumber(const MPlug& p, double x, const char* call)
{
    return p.hostStale(call) ? MStatus(MS::kFailure) : hostimpl::setPlugNumber(p, x);
}
MStatus setText(const MPlug& p, const MString& s, const char* call)
{
    return p.hostStale(call) ? MStatus(MS::kFailure) : hostimpl::setPlugString(p, s);
}
} // namespace

MStatus MPlug::setValue(const MObject& val)
{
    // Checked here as well as in setMObject, so the error names setValue.
    TV_REFUSE_STALE_STATUS
    return setMObject(val);
}
MStatus MPlug::setValue(const MString& val) { return setText(*this, val, __func__); }
MStatus MPlug::setValue(const char* val) { return setText(*this, MString(val), __func__); }
MStatus MPlug::setValue(double val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setValue(float val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setValue(int val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setValue(short val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setValue(bool val) { return setNumber(*this, val ? 1.0 : 0.0, __func__); }
MStatus MPlug::setBool(bool val) { return setNumber(*this, val ? 1.0 : 0.0, __func__); }
MStatus MPlug::setShort(short val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setInt(int val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setFloat(float val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setDouble(double val) { return setNumber(*this, val, __func__); }
MStatus MPlug::setString(const MString& val) { return setText(*this, val, __func__); }
MStatus MPlug::setMObject(const MObject& val)
{
    TV_REFUSE_STALE_STATUS
    if (MStatus f = hostimpl::faultFor("MPlug::setMObject"); !f) return f;
    auto d = std::dynamic_pointer_cast<hostimpl::DataImpl>(val.impl());
    // A null object passes and reaches setPlugData as null data; an object of another kind, such
    // as a node, is refused.
    if (!val.isNull() && !d) return MS::kInvalidParameter;
    return hostimpl::setPlugData(*this, d);
}

bool MPlug::operator==(const MPlug& other) const
{
    // Networked state and revision are left out, so a networked plug equals a plain one for the
    // same place.
    return m_node == other.m_node && m_attr == other.m_attr && m_indices == other.m_indices;
}
bool MPlug::operator!=(const MPlug& other) const { return !(*this == other); }
// Compares the attribute alone; node and indices do not matter.
bool MPlug::operator==(const MObject& attr) const { return m_attr == attr; }
bool MPlug::operator!=(const MObject& attr) const { return m_attr != attr; }
