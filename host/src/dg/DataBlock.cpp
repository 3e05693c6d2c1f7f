// The data block of a node's compute and its handles.
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>

#include "core/HostState.h"
#include "dg/Dg.h"

using hostimpl::AttrImpl;
using hostimpl::AttrKind;
using hostimpl::NodeImpl;
using hostimpl::PlugKey;
using hostimpl::Value;

namespace {

// Reports through an optional status pointer; failures count as invalid parameters unless the
// caller names another code.
inline void ok(MStatus* st, bool good, MStatus::MStatusCode bad = MS::kInvalidParameter)
{
    hostimpl::setStatus(st, good, bad);
}

// Counts the attribute and all its ancestors: 1 for a top-level attribute, 2 for its child. Keys
// hold one index per level, so this is also the length of the index list.
size_t levels(const AttrImpl* a)
{
    size_t n = 0;
    for (; a; a = a->parent) ++n;
    return n;
}

// Wraps a value found for a key. A component such as translateX has no handle of its own: the
// handle describes its parent, and the last index is dropped to match, so [-1, -1] becomes [-1].
// The null test must come first, because callers also arrive here with a null k.attr. No
// keep-alive is passed, so the handle does not own the value.
MDataHandle handleFor(NodeImpl* n, const PlugKey& k, Value* v)
{
    if (!v) return MDataHandle();
    AttrImpl* a = k.attr->isComponent() ? k.attr->parent : k.attr;
    MDataHandle h(v, a->self.lock(), n);
    std::vector<int> idx = k.idx;
    if (a != k.attr) idx.pop_back();
    h.hostSetIndices(idx);
    return h;
}

// Builds a key from an attribute alone, with -1 (no element chosen) at every level. A null or
// foreign object leaves k.attr null, which callers must test before using the key.
PlugKey keyFor(const MObject& attr)
{
    PlugKey k;
    k.attr = hostimpl::attrOf(attr).get();
    if (k.attr) k.idx.assign(levels(k.attr), -1);
    return k;
}

// The fault plan keys data-block reads by the attribute's long name.
MStatus fault(const char* call, const MObject& attribute)
{
    auto a = hostimpl::attrOf(attribute);
    return hostimpl::faultFor(call, a ? a->longName : std::string());
}

// Enums count as numbers here, so they can be read and set through the numeric accessors.
bool isNum(const AttrImpl* a) { return a && (a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum); }

} // namespace

// ---- MDataBlock -----------------------------------------------------------------------------------

MDataBlock::MDataBlock(const MDataBlock& other) = default;
MDataBlock& MDataBlock::operator=(const MDataBlock& other) = default;
MDataBlock::~MDataBlock() = default;

// Reads go through evaluate, so the value is brought up to date before the handle is made. A
// missing node, an unresolved plug or a key that is not fully specified gives an empty handle and
// kInvalidParameter.
MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* st)
{
    PlugKey k = hostimpl::keyOf(plug);
    Value* v = m_node && k.attr && hostimpl::fullySpecified(k) ? hostimpl::evaluate(*m_node, k) : nullptr;
    ok(st, v != nullptr);
    return handleFor(m_node, k, v);
}

MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* st)
{
    // A planned fault returns before anything is evaluated, so the caller sees the failure with no
    // side effects on the node.
    if (MStatus f = fault("MDataBlock::inputValue", attribute); !f)
    {
        if (st) *st = f;
        return MDataHandle();
    }
    PlugKey k = keyFor(attribute);
    Value* v = m_node && k.attr && hostimpl::fullySpecified(k) ? hostimpl::evaluate(*m_node, k) : nullptr;
    ok(st, v != nullptr);
    return handleFor(m_node, k, v);
}

// Uses findValue where inputValue uses evaluate: a compute asking for its own output must not
// trigger the computation of that output again.
MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* st)
{
    PlugKey k = hostimpl::keyOf(plug);
    Value* v = m_node && k.attr && hostimpl::fullySpecified(k) ? hostimpl::findValue(*m_node, k, true) : nullptr;
    ok(st, v != nullptr);
    return handleFor(m_node, k, v);
}

MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* st)
{
    if (MStatus f = fault("MDataBlock::outputValue", attribute); !f)
    {
        if (st) *st = f;
        return MDataHandle();
    }
    PlugKey k = keyFor(attribute);
    Value* v = m_node && k.attr && hostimpl::fullySpecified(k) ? hostimpl::findValue(*m_node, k, true) : nullptr;
    ok(st, v != nullptr);
    return handleFor(m_node, k, v);
}

namespace {
MArrayDataHandle arrayHandle(const MDataHandle& h, MStatus* st)
{
    MStatus s;
    MArrayDataHandle a(h, &s);
    if (st) *st = s;
    return a;
}
} // namespace

// Two checks in turn: inputValue must find a value, then arrayHandle tests that the attribute
// really is an array. The first failure is returned as it is, with an empty array handle.
MArrayDataHandle MDataBlock::inputArrayValue(const MPlug& plug, MStatus* st)
{
    MStatus s;
    MDataHandle h = inputValue(plug, &s);
    if (!s)
    {
        if (st) *st = s;
        return MArrayDataHandle(MDataHandle());
    }
    return arrayHandle(h, st);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* st)
{
    if (MStatus f = fault("MDataBlock::inputArrayValue", attribute); !f)
    {
        if (st) *st = f;
        return MArrayDataHandle(MDataHandle());
    }
    MStatus s;
    // inputValue consults the fault plan too, under its own call name, so a fault planned for
    // either call stops this one.
    MDataHandle h = inputValue(attribute, &s);
    if (!s)
    {
        if (st) *st = s;
        return MArrayDataHandle(MDataHandle());
    }
    return arrayHandle(h, st);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MPlug& plug, MStatus* st)
{
    MStatus s;
    MDataHandle h = outputValue(plug, &s);
    if (!s)
    {
        if (st) *st = s;
        return MArrayDataHandle(MDataHandle());
    }
    return arrayHandle(h, st);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* st)
{
    if (MStatus f = fault("MDataBlock::outputArrayValue", attribute); !f)
    {
        if (st) *st = f;
        return MArrayDataHandle(MDataHandle());
    }
    MStatus s;
    // As with the input version, a fault planned for outputValue on this attribute also makes the
    // array call fail.
    MDataHandle h = outputValue(attribute, &s);
    if (!s)
    {
        if (st) *st = s;
        return MArrayDataHandle(MDataHandle());
    }
    return arrayHandle(h, st);
}

MStatus MDataBlock::setClean(const MPlug& plug)
{
    PlugKey k = hostimpl::keyOf(plug);
    Value* v = m_node && k.attr ? hostimpl::findValue(*m_node, k, false) : nullptr;
    // A value that does not exist yet has no flag to clear, so that is success; only a missing
    // node or attribute is an error.
    if (!v) return m_node && k.attr ? MS::kSuccess : MS::kInvalidParameter;
    // Clears this value's own flag only. dirtyBelow is left alone, so isClean can still answer
    // false while something beneath the value is marked.
    v->dirty = false;
    return MS::kSuccess;
}

MStatus MDataBlock::setClean(const MObject& attribute)
{
    PlugKey k = keyFor(attribute);
    Value* v = m_node && k.attr ? hostimpl::findValue(*m_node, k, false) : nullptr;
    if (!v) return m_node && k.attr ? MS::kSuccess : MS::kInvalidParameter;
    v->dirty = false;
    return MS::kSuccess;
}

bool MDataBlock::isClean(const MPlug& plug)
{
    PlugKey k = hostimpl::keyOf(plug);
    Value* v = m_node && k.attr ? hostimpl::findValue(*m_node, k, false) : nullptr;
    // Clean means neither the value nor anything below it is marked dirty. Where no value is
    // found, the answer is also true.
    return !v || (!v->dirty && !v->dirtyBelow);
}

bool MDataBlock::isClean(const MObject& attribute)
{
    PlugKey k = keyFor(attribute);
    Value* v = m_node && k.attr ? hostimpl::findValue(*m_node, k, false) : nullptr;
    return !v || (!v->dirty && !v->dirtyBelow);
}

// Accepts any context and ignores it; the block keeps working on the same node values.
MStatus MDataBlock::setContext(const MDGContext&) { return MS::kSuccess; }

// ---- MDataHandle ----------------------------------------------------------------------------------

MDataHandle::MDataHandle() = default;
MDataHandle::MDataHandle(const MDataHandle& other) = default;
MDataHandle& MDataHandle::operator=(const MDataHandle& other) = default;
MDataHandle::~MDataHandle() = default;
// The value is a raw pointer into storage owned elsewhere. For handles made by an array builder,
// keepAlive holds that storage; otherwise it is empty and the handle must not outlive the node's
// value.
MDataHandle::MDataHandle(Value* value, std::shared_ptr<AttrImpl> attr, NodeImpl* node, std::shared_ptr<void> keepAlive)
    : m_value(value), m_attr(std::move(attr)), m_node(node), m_keep(std::move(keepAlive))
{
}

bool MDataHandle::isNumeric() const { return isNum(m_attr.get()); }

// No attribute is reported as generic, but both flags are still filled in, so callers may read
// them after a false result.
bool MDataHandle::isGeneric(bool& isNumeric, bool& isNull) const
{
    isNumeric = this->isNumeric();
    isNull = !m_value;
    return false;
}

MFnNumericData::Type MDataHandle::numericType() const
{
    return isNum(m_attr.get()) ? m_attr->numericType : MFnNumericData::kInvalid;
}

// Numeric and matrix attributes are answered from their kind; the rest fall back to the data type
// they were declared with.
MFnData::Type MDataHandle::type() const
{
    if (!m_attr) return MFnData::kInvalid;
    if (isNum(m_attr.get())) return MFnData::kNumeric;
    if (m_attr->kind == AttrKind::Matrix) return MFnData::kMatrix;
    return m_attr->dataType;
}

MObject MDataHandle::attribute() { return m_attr ? m_attr->object() : MObject(); }

// Wraps the stored data object itself, not a clone, so it is the same object the block holds. The
// result is a null MObject when there is no value or no data.
MObject MDataHandle::data()
{
    if (!m_value || !m_value->data) return MObject();
    return MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(m_value->data));
}

namespace {

// Where a mismatched read lands; writes through it are lost.
template <class T>
T& scratch()
{
    // There is one static per type, so the next mismatched read of that type overwrites the last.
    // Copy the result before making another such read: two references from asInt on double
    // attributes would both show the second value.
    static T t;
    return t;
}

bool numType(const std::shared_ptr<AttrImpl>& a, std::initializer_list<MFnNumericData::Type> ts)
{
    if (!a || a->kind != AttrKind::Numeric) return false;
    for (auto t : ts)
        if (a->numericType == t) return true;
    return false;
}

// Reads component c as a double whatever the stored numeric type, and gives 0 for an empty handle
// or a non-numeric attribute.
double num(const MDataHandle& h, int c)
{
    return h.hostValue() && isNum(h.hostAttr().get()) ? hostimpl::getNum(*h.hostAttr(), *h.hostValue(), c) : 0.0;
}

// The setters below go through double, which holds bool, char, short, int and float values
// exactly; setNum then converts to the stored type. On an empty handle or a non-numeric attribute
// nothing happens.
void setNumber(const MDataHandle& h, int c, double x)
{
    if (h.hostValue() && isNum(h.hostAttr().get())) hostimpl::setNum(*h.hostAttr(), *h.hostValue(), c, x);
}

} // namespace

// The pattern for the scalar accessors: when the stored type matches, the reference points into
// the value itself and writes stick. Otherwise the number is converted into scratch, so asInt on a
// double holding 2.9 yields 2 and leaves the double unchanged.
bool& MDataHandle::asBool() const
{
    if (m_value && numType(m_attr, {MFnNumericData::kBoolean})) return m_value->u.b[0];
    return scratch<bool>() = num(*this, 0) != 0.0;
}
char& MDataHandle::asChar() const
{
    if (m_value && numType(m_attr, {MFnNumericData::kChar, MFnNumericData::kByte})) return m_value->u.c[0];
    return scratch<char>() = static_cast<char>(num(*this, 0));
}
short& MDataHandle::asShort() const
{
    // Enum values live in the short slot, so this is the accessor that gives a writable reference
    // to them.
    if (m_value && (numType(m_attr, {MFnNumericData::kShort}) || (m_attr && m_attr->kind == AttrKind::Enum)))
        return m_value->u.s[0];
    return scratch<short>() = static_cast<short>(num(*this, 0));
}
int& MDataHandle::asInt() const
{
    if (m_value && numType(m_attr, {MFnNumericData::kInt})) return m_value->u.i[0];
    return scratch<int>() = static_cast<int>(num(*this, 0));
}
float& MDataHandle::asFloat() const
{
    if (m_value && numType(m_attr, {MFnNumericData::kFloat})) return m_value->u.f[0];
    return scratch<float>() = static_cast<float>(num(*this, 0));
}
double& MDataHandle::asDouble() const
{
    if (m_value && numType(m_attr, {MFnNumericData::kDouble})) return m_value->u.d[0];
    return scratch<double>() = num(*this, 0);
}
float3& MDataHandle::asFloat3() const
{
    // The three floats lie side by side in the union, so the array can be viewed in place. Other
    // types, such as k3Double, are converted component by component into scratch.
    if (m_value && numType(m_attr, {MFnNumericData::k3Float})) return *reinterpret_cast<float3*>(m_value->u.f);
    float3& s = scratch<float3>();
    for (int c = 0; c < 3; ++c) s[c] = static_cast<float>(num(*this, c));
    return s;
}
double3& MDataHandle::asDouble3() const
{
    if (m_value && numType(m_attr, {MFnNumericData::k3Double})) return *reinterpret_cast<double3*>(m_value->u.d);
    double3& s = scratch<double3>();
    for (int c = 0; c < 3; ++c) s[c] = num(*this, c);
    return s;
}
int3& MDataHandle::asInt3() const
{
    if (m_value && numType(m_attr, {MFnNumericData::k3Int})) return *reinterpret_cast<int3*>(m_value->u.i);
    int3& s = scratch<int3>();
    for (int c = 0; c < 3; ++c) s[c] = static_cast<int>(num(*this, c));
    return s;
}
MVector& MDataHandle::asVector() const
{
    // Relies on MVector being laid out as three consecutive doubles x, y, z, matching the stored
    // k3Double.
    if (m_value && numType(m_attr, {MFnNumericData::k3Double})) return *reinterpret_cast<MVector*>(m_value->u.d);
    MVector& s = scratch<MVector>();
    s = MVector(num(*this, 0), num(*this, 1), num(*this, 2));
    return s;
}
MFloatVector& MDataHandle::asFloatVector() const
{
    if (m_value && numType(m_attr, {MFnNumericData::k3Float})) return *reinterpret_cast<MFloatVector*>(m_value->u.f);
    MFloatVector& s = scratch<MFloatVector>();
    s = MFloatVector(static_cast<float>(num(*this, 0)), static_cast<float>(num(*this, 1)),
                     static_cast<float>(num(*this, 2)));
    return s;
}
MMatrix& MDataHandle::asMatrix() const
{
    // A default MMatrix is the identity, so an empty handle reads as identity. The assignment also
    // resets whatever an earlier caller left in scratch.
    if (!m_value) return scratch<MMatrix>() = MMatrix();
    auto d = std::dynamic_pointer_cast<hostimpl::MatrixDataImpl>(m_value->data);
    if (!d)
    {
        // Data of another kind is not replaced by a read; only a value with no data at all gets a
        // new matrix, stored at once so that writes through the reference stick.
        if (m_value->data) return scratch<MMatrix>() = MMatrix();
        d = std::make_shared<hostimpl::MatrixDataImpl>();
        m_value->data = d;
    }
    return d->matrix;
}
MFloatMatrix& MDataHandle::asFloatMatrix() const
{
    // asMatrix runs first because it may create the data object that the next line looks up. The
    // float matrix is refilled from the double one on each call, so use set() to change the stored
    // matrix.
    MMatrix& m = asMatrix();
    auto d = m_value ? std::dynamic_pointer_cast<hostimpl::MatrixDataImpl>(m_value->data) : nullptr;
    MFloatMatrix& f = d ? d->fmatrix : scratch<MFloatMatrix>();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) f(r, c) = static_cast<float>(m[r][c]);
    return f;
}
MString& MDataHandle::asString() const
{
    if (!m_value) return scratch<MString>() = MString();
    auto d = std::dynamic_pointer_cast<hostimpl::StringDataImpl>(m_value->data);
    if (!d)
    {
        // Same rule as asMatrix: other data is left in place and an empty string returned, while a
        // value with no data gets a string object of its own.
        if (m_value->data) return scratch<MString>() = MString();
        d = std::make_shared<hostimpl::StringDataImpl>();
        m_value->data = d;
    }
    return d->str;
}
MObject MDataHandle::asMesh() const
{
    // The function-set test keeps other geometry from being passed off as a mesh. On a match, the
    // stored object is returned without cloning.
    if (!m_value || !m_value->data || !m_value->data->hasFn(MFn::kMesh)) return MObject();
    return MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(m_value->data));
}
MObject MDataHandle::asNurbsCurve() const
{
    if (!m_value || !m_value->data || !m_value->data->hasFn(MFn::kNurbsCurve)) return MObject();
    return MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(m_value->data));
}
MObject MDataHandle::asMeshTransformed() const { return asMesh(); }

void MDataHandle::setBool(bool x) { setNumber(*this, 0, x ? 1 : 0); }
void MDataHandle::setChar(char x) { setNumber(*this, 0, x); }
void MDataHandle::setShort(short x) { setNumber(*this, 0, x); }
void MDataHandle::setInt(int x) { setNumber(*this, 0, x); }
void MDataHandle::setFloat(float x) { setNumber(*this, 0, x); }
void MDataHandle::setDouble(double x) { setNumber(*this, 0, x); }
void MDataHandle::set3Float(float a, float b, float c)
{
    setNumber(*this, 0, a), setNumber(*this, 1, b), setNumber(*this, 2, c);
}
void MDataHandle::set3Double(double a, double b, double c)
{
    setNumber(*this, 0, a), setNumber(*this, 1, b), setNumber(*this, 2, c);
}
void MDataHandle::set3Int(int a, int b, int c) { setNumber(*this, 0, a), setNumber(*this, 1, b), setNumber(*this, 2, c); }
void MDataHandle::set(const MVector& v) { set3Double(v.x, v.y, v.z); }
void MDataHandle::set(const MFloatVector& v) { set3Float(v.x, v.y, v.z); }
void MDataHandle::set(const MMatrix& val)
{
    if (!m_value) return;
    // A new data object replaces the old one instead of being written into it, so anything still
    // holding the old object keeps the old matrix.
    auto d = std::make_shared<hostimpl::MatrixDataImpl>();
    d->matrix = val;
    m_value->data = d;
}
void MDataHandle::set(const MFloatMatrix& val)
{
    // Matrices are stored in double precision, so the floats are widened and passed to the MMatrix
    // overload.
    MMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = val(r, c);
    set(m);
}
void MDataHandle::set(const MString& val) { setString(val); }
void MDataHandle::setString(const MString& val)
{
    if (!m_value) return;
    auto d = std::make_shared<hostimpl::StringDataImpl>();
    d->str = val;
    m_value->data = d;
}
MStatus MDataHandle::set(const MObject& val) { return setMObject(val); }
MStatus MDataHandle::setMObject(const MObject& val)
{
    if (!m_value) return MS::kInvalidParameter;
    auto d = std::dynamic_pointer_cast<hostimpl::DataImpl>(val.impl());
    // A null object is allowed and clears the data; a non-null object that is not data, such as a
    // node, is refused and the old value stays.
    if (!val.isNull() && !d) return MS::kInvalidParameter;
    // The block keeps its own copy, as Maya's does.
    m_value->data = d ? d->clone() : nullptr;
    return MS::kSuccess;
}
MStatus MDataHandle::copy(const MDataHandle& src)
{
    if (!m_value || !src.m_value || !m_attr || !src.m_attr) return MS::kInvalidParameter;
    hostimpl::copyValue(*m_value, *m_attr, -1, *src.m_value, *src.m_attr, -1);
    // After copyValue both values may refer to the same data object. The clone separates them, so
    // a later edit through one handle does not reach the other.
    if (m_value->data) m_value->data = m_value->data->clone();
    return MS::kSuccess;
}
MStatus MDataHandle::copyWritable(const MDataHandle& src) { return copy(src); }

// Only the plug's attribute is used; any element index in the plug is ignored, because the element
// is already fixed by this handle.
MDataHandle MDataHandle::child(const MPlug& plug) { return child(plug.attribute()); }

// Finds a compound's child by its position in the parent. Components such as translateX are
// refused, since they are stored inside the parent's numbers and not as child values. An attribute
// from another parent, or one beyond the stored children, gives an empty handle.
MDataHandle MDataHandle::child(const MObject& attribute)
{
    auto c = hostimpl::attrOf(attribute);
    if (!m_value || !m_attr || !c || c->parent != m_attr.get() || c->isComponent() ||
        static_cast<size_t>(c->childIndex) >= m_value->children.size())
        return MDataHandle();
    MDataHandle h(&m_value->children[c->childIndex], c, m_node, m_keep);
    std::vector<int> idx = m_idx;
    // The child adds one level with no element chosen yet: a handle at [4] yields a child at [4,
    // -1]. The keep-alive is passed on, so children of a builder element remain valid too.
    idx.push_back(-1);
    h.hostSetIndices(idx);
    return h;
}

void MDataHandle::setClean()
{
    if (m_value) m_value->dirty = false;
}

// ---- MArrayDataHandle -----------------------------------------------------------------------------

MArrayDataHandle::MArrayDataHandle(const MDataHandle& in, MStatus* st) : m_handle(in)
{
    // The handle is stored even when the check fails; later calls then find no elements and report
    // the error themselves.
    ok(st, in.hostValue() && in.hostAttr() && in.hostAttr()->array);
}
MArrayDataHandle::MArrayDataHandle(const MArrayDataHandle& other) = default;
MArrayDataHandle& MArrayDataHandle::operator=(const MArrayDataHandle& other) = default;
MArrayDataHandle::~MArrayDataHandle() = default;

namespace {

// The one gate to the element map: null unless there is a value and its attribute is an array, so
// callers need only this test.
std::map<unsigned, Value>* elementsOf(const MDataHandle& h)
{
    return h.hostValue() && h.hostAttr() && h.hostAttr()->array ? &h.hostValue()->elements : nullptr;
}

// Makes the handle for one element, putting its logical index in the last slot: array [-1] at
// element 4 becomes [4]. Builder handles may have no indices, hence the empty test.
MDataHandle elementHandle(const MDataHandle& arr, std::map<unsigned, Value>::iterator it, bool pull, MStatus* st)
{
    std::vector<int> idx = arr.hostIndices();
    if (!idx.empty()) idx.back() = static_cast<int>(it->first);
    Value* v = &it->second;
    // Only elements of a node's block are evaluated. A keep-alive marks a builder's private
    // storage, which the node knows nothing about. If evaluate finds nothing, the stored element
    // is used.
    if (pull && arr.hostNode() && !arr.hostKeepAlive())
    {
        PlugKey k{arr.hostAttr().get(), idx};
        if (Value* pv = hostimpl::evaluate(*arr.hostNode(), k)) v = pv;
    }
    ok(st, true);
    MDataHandle h(v, arr.hostAttr(), arr.hostNode(), arr.hostKeepAlive());
    h.hostSetIndices(idx);
    return h;
}

} // namespace

namespace {
// The current element: found by its logical index when known (walks stay linear), else counted.
std::map<unsigned, Value>::iterator current(const MDataHandle& h, unsigned& position, unsigned& logical, bool& known)
{
    // With elements 2, 5 and 9 at position 1, the first call counts to 5 and remembers it; later
    // calls look up 5 directly. If 5 has since been erased, the position is counted again. A
    // position past the last element gives end().
    auto* els = elementsOf(h);
    if (!els || position >= els->size()) return els ? els->end() : std::map<unsigned, Value>::iterator();
    if (known)
    {
        auto it = els->find(logical);
        if (it != els->end()) return it;
    }
    auto it = std::next(els->begin(), position);
    logical = it->first;
    known = true;
    return it;
}
} // namespace

MDataHandle MArrayDataHandle::inputValue(MStatus* st)
{
    auto* els = elementsOf(m_handle);
    auto it = current(m_handle, m_position, m_logical, m_known);
    // The map must be tested first: without one, current returns a default iterator that cannot be
    // compared or followed.
    if (!els || it == els->end())
    {
        ok(st, false);
        return MDataHandle();
    }
    return elementHandle(m_handle, it, true, st);
}

MDataHandle MArrayDataHandle::outputValue(MStatus* st)
{
    auto* els = elementsOf(m_handle);
    auto it = current(m_handle, m_position, m_logical, m_known);
    if (!els || it == els->end())
    {
        ok(st, false);
        return MDataHandle();
    }
    // Passing false skips evaluation, so the element comes back as stored, ready for a compute to
    // write.
    return elementHandle(m_handle, it, false, st);
}

MArrayDataHandle MArrayDataHandle::inputArrayValue(MStatus* st)
{
    MStatus s;
    MDataHandle h = inputValue(&s);
    if (st) *st = s;
    // The constructor also writes a status. It gets the pointer only after a success, so an
    // earlier failure code is not overwritten.
    return MArrayDataHandle(h, s ? st : nullptr);
}

MArrayDataHandle MArrayDataHandle::outputArrayValue(MStatus* st)
{
    MStatus s;
    MDataHandle h = outputValue(&s);
    if (st) *st = s;
    return MArrayDataHandle(h, s ? st : nullptr);
}

// Steps through existing elements in rising logical order. With three elements, calling it at
// position 2 moves to 3, past the end, and returns kFailure, so loops that test the status stop
// and later reads find nothing.
MStatus MArrayDataHandle::next()
{
    auto* els = elementsOf(m_handle);
    if (!els || m_position + 1 >= els->size())
    {
        if (els) m_position = static_cast<unsigned>(els->size());
        m_known = false;
        return MS::kFailure;
    }
    auto it = current(m_handle, m_position, m_logical, m_known);
    ++m_position;
    // Moves the remembered logical index along with the position, so the next lookup need not
    // count from the start.
    if (it != els->end() && ++it != els->end())
        m_logical = it->first;
    else
        m_known = false;
    return MS::kSuccess;
}

unsigned int MArrayDataHandle::elementCount(MStatus* st)
{
    auto* els = elementsOf(m_handle);
    ok(st, els != nullptr);
    // Counts the elements that exist, not the highest index plus one: elements 2, 5 and 9 give 3.
    return els ? static_cast<unsigned>(els->size()) : 0;
}

unsigned int MArrayDataHandle::elementIndex(MStatus* st)
{
    auto* els = elementsOf(m_handle);
    auto it = current(m_handle, m_position, m_logical, m_known);
    if (!els || it == els->end())
    {
        ok(st, false, MS::kFailure);
        // 0 is also a valid logical index, so only the status tells an error from element 0.
        return 0;
    }
    ok(st, true);
    return it->first;
}

MStatus MArrayDataHandle::jumpToElement(unsigned int index)
{
    if (MStatus f = hostimpl::faultFor("MArrayDataHandle::jumpToElement", std::to_string(index)); !f) return f;
    auto* els = elementsOf(m_handle);
    if (!els) return MS::kInvalidParameter;
    // Takes a logical index, unlike jumpToArrayElement. If the element does not exist the current
    // position is left where it was.
    auto it = els->find(index);
    if (it == els->end()) return MS::kInvalidParameter;
    m_position = static_cast<unsigned>(std::distance(els->begin(), it));
    m_logical = index;
    m_known = true;
    return MS::kSuccess;
}

MStatus MArrayDataHandle::jumpToArrayElement(unsigned int position)
{
    auto* els = elementsOf(m_handle);
    if (!els || position >= els->size()) return MS::kInvalidParameter;
    m_position = position;
    // The remembered logical index belongs to the old position and must be dropped, or current
    // would go on returning the old element.
    m_known = false;
    return MS::kSuccess;
}

MStatus MArrayDataHandle::setClean()
{
    if (!m_handle.hostValue()) return MS::kInvalidParameter;
    m_handle.hostValue()->dirty = false;
    return MS::kSuccess;
}

MStatus MArrayDataHandle::setAllClean()
{
    auto* els = elementsOf(m_handle);
    if (!els) return MS::kInvalidParameter;
    m_handle.hostValue()->dirty = false;
    m_handle.hostValue()->dirtyBelow = false;
    // Clears the flags of the array and of each element, but goes no deeper: values nested inside
    // an element keep theirs.
    for (auto& e : *els) e.second.dirty = e.second.dirtyBelow = false;
    return MS::kSuccess;
}

MArrayDataBuilder MArrayDataHandle::builder(MStatus* st)
{
    auto* els = elementsOf(m_handle);
    ok(st, els != nullptr);
    auto v = std::make_shared<Value>();
    // The builder starts from a copy of the elements, so adding or removing there does not change
    // the block until set() is called.
    if (els) v->elements = *els;
    return MArrayDataBuilder(v, m_handle.hostAttr(), m_handle.hostNode());
}

MStatus MArrayDataHandle::set(MArrayDataBuilder& builder)
{
    auto* els = elementsOf(m_handle);
    // The builder must be for the same attribute object; elements built for another attribute
    // would not match this one's layout.
    if (!els || !builder.hostValue() || builder.hostAttr() != m_handle.hostAttr()) return MS::kInvalidParameter;
    *els = builder.hostValue()->elements;
    // The assignment above replaces the whole element map, so handles taken earlier on its
    // elements must not be used after this point.
    hostimpl::elementsChanged();
    for (auto& e : *els) e.second.dirty = false;
    m_handle.hostValue()->dirty = false;
    // A position equal to the new size simply means past the end and is kept; anything larger
    // restarts at 0. The remembered index may no longer exist, so it is dropped.
    if (m_position > els->size()) m_position = 0;
    m_known = false;
    return MS::kSuccess;
}

// ---- MArrayDataBuilder ----------------------------------------------------------------------------

MArrayDataBuilder::MArrayDataBuilder(MDataBlock* block, const MObject& attribute, unsigned int, MStatus* st)
    : m_value(std::make_shared<Value>()), m_attr(hostimpl::attrOf(attribute)), m_node(block ? block->hostNode() : nullptr)
{
    ok(st, m_attr && m_attr->array);
}
MArrayDataBuilder::MArrayDataBuilder(std::shared_ptr<Value> value, std::shared_ptr<AttrImpl> attr, NodeImpl* node)
    : m_value(std::move(value)), m_attr(std::move(attr)), m_node(node)
{
}
// Copies of a builder share one value, so an element added through one copy appears in the others.
MArrayDataBuilder::MArrayDataBuilder(const MArrayDataBuilder& other) = default;
MArrayDataBuilder& MArrayDataBuilder::operator=(const MArrayDataBuilder& other) = default;
MArrayDataBuilder::~MArrayDataBuilder() = default;

MDataHandle MArrayDataBuilder::addElement(unsigned int index, MStatus* st)
{
    if (!m_attr || !m_attr->array)
    {
        ok(st, false);
        return MDataHandle();
    }
    auto it = m_value->elements.find(index);
    // Asking for an index that exists returns it unchanged; only a new index gets a fresh value.
    // Map nodes do not move, so handles to other elements remain valid.
    if (it == m_value->elements.end()) it = m_value->elements.emplace(index, hostimpl::makeValue(*m_attr, false)).first;
    ok(st, true);
    // The handle holds the builder's storage, so it outlives the builder itself, though not the
    // removal of its element.
    return MDataHandle(&it->second, m_attr, m_node, m_value);
}

MDataHandle MArrayDataBuilder::addLast(MStatus* st)
{
    // Continues after the highest index and does not fill gaps: with elements 0 and 7 the next is
    // 8, and an empty builder starts at 0.
    const unsigned next = m_value->elements.empty() ? 0u : m_value->elements.rbegin()->first + 1;
    return addElement(next, st);
}

MArrayDataHandle MArrayDataBuilder::addElementArray(unsigned int index, MStatus* st)
{
    MDataHandle h = addElement(index, st);
    // The constructor sets the status again; if addElement failed, its empty handle fails this
    // check as well, so the error is not lost.
    return MArrayDataHandle(h, st);
}

MArrayDataHandle MArrayDataBuilder::addLastArray(MStatus* st)
{
    MDataHandle h = addLast(st);
    return MArrayDataHandle(h, st);
}

MStatus MArrayDataBuilder::removeElement(unsigned int index)
{
    // erase returns the number removed, 0 or 1, so an index that was not there is reported as
    // invalid.
    return m_value->elements.erase(index) ? MS::kSuccess : MS::kInvalidParameter;
}

unsigned int MArrayDataBuilder::elementCount(MStatus* st) const
{
    ok(st, true);
    return static_cast<unsigned>(m_value->elements.size());
}

// Elements live in a map that allocates one at a time, so there is nothing to reserve and both
// size hints simply succeed.
MStatus MArrayDataBuilder::growArray(unsigned int) { return MS::kSuccess; }
MStatus MArrayDataBuilder::setGrowSize(unsigned int) { return MS::kSuccess; }
