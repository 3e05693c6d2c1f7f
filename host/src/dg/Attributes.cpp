// Function-set base and the attribute function sets.
#include <maya/MFnAttribute.h>
#include <maya/MFnBase.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

#include <cctype>

#include "dg/Dg.h"
#include "plugin/Registry.h"

using hostimpl::AttrImpl;
using hostimpl::AttrKind;

// ---- MFnBase ----------------------------------------------------------------------------------

MFnBase::MFnBase() = default;
MFnBase::~MFnBase() = default;
MFn::Type MFnBase::type() const { return MFn::kBase; }
// Asks the attached object about t, while the overload below tests some other object against this
// function set's own type.
bool MFnBase::hasObj(MFn::Type t) const { return m_object.hasFn(t); }
bool MFnBase::hasObj(const MObject& o) const { return o.hasFn(type()); }
MObject MFnBase::object(MStatus* ReturnStatus) const
{
    // With nothing attached the caller gets a null MObject and kInvalidParameter; the pointer may
    // be null when the status is not wanted.
    if (ReturnStatus) *ReturnStatus = m_object.isNull() ? MS::kInvalidParameter : MS::kSuccess;
    return m_object;
}
MStatus MFnBase::setObject(MObject& object) { return attach(object); }
MStatus MFnBase::setObject(const MObject& object) { return attach(object); }
MStatus MFnBase::attach(const MObject& object)
{
    // A deleted node is refused, as Maya's function sets refuse an object that is no longer valid.
    const hostimpl::NodeImpl* node = hostimpl::nodePtr(object);
    // type() is virtual, so this one test serves each function set: MFnEnumAttribute, for example,
    // accepts only objects that answer hasFn for kEnumAttribute.
    if (object.isNull() || !object.hasFn(type()) || (node && node->deleted))
    {
        // A refused object also detaches the previous one. Otherwise a caller that ignores the
        // status would go on editing the old object.
        m_object = MObject();
        return MS::kInvalidParameter;
    }
    m_object = object;
    return MS::kSuccess;
}

// ---- MFnAttribute -----------------------------------------------------------------------------

namespace {

// Returns a borrowed pointer, null when o holds no attribute. It does not keep the attribute
// alive; in the methods below m_object does that, so the pointer must not outlive the call.
AttrImpl* attrImpl(const MObject& o) { return hostimpl::attrOf(o).get(); }

// The shared_ptr is a temporary here, so the returned MObject has to carry the ownership from this
// statement on.
MObject newAttr(AttrKind kind, const MString& full, const MString& brief)
{
    return hostimpl::newAttrImpl(kind, full.asChar(), brief.asChar())->object();
}

// Common path of the setters: f runs only when o holds an attribute, and otherwise nothing changes
// and the caller gets kInvalidParameter. Lambdas can therefore use their AttrImpl reference
// without a check.
template <class F>
MStatus withAttr(const MObject& o, F f)
{
    AttrImpl* a = attrImpl(o);
    if (!a) return MS::kInvalidParameter;
    f(*a);
    return MS::kSuccess;
}

// Common path of the getters: the member pointer selects the field to read. Without an attribute
// the result is T(), so false for a flag and the zero value for an enum; only the status tells
// this from a stored false or zero.
template <class T>
T getFlag(const MObject& o, MStatus* st, T AttrImpl::*field)
{
    AttrImpl* a = attrImpl(o);
    if (st) *st = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? a->*field : T();
}

} // namespace

HOST_FN_CTORS(MFnAttribute)
MFn::Type MFnAttribute::type() const { return MFn::kAttribute; }

MString MFnAttribute::name(MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    if (st) *st = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? MString(a->longName.c_str()) : MString();
}
MString MFnAttribute::shortName(MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    if (st) *st = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? MString(a->shortName.c_str()) : MString();
}
MObject MFnAttribute::parent(MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    // A top-level attribute and a missing attribute both give kFailure and a null MObject, so the
    // status alone does not separate the two cases.
    if (st) *st = a && a->parent ? MS::kSuccess : MS::kFailure;
    return a && a->parent ? a->parent->object() : MObject();
}

bool MFnAttribute::isReadable(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::readable); }
bool MFnAttribute::isWritable(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::writable); }
bool MFnAttribute::isConnectable(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::connectable); }
bool MFnAttribute::isStorable(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::storable); }
bool MFnAttribute::isCached(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::cached); }
bool MFnAttribute::isArray(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::array); }
bool MFnAttribute::indexMatters(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::indexMatters); }
bool MFnAttribute::isKeyable(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::keyable); }
bool MFnAttribute::isHidden(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::hidden); }
bool MFnAttribute::usesArrayDataBuilder(MStatus* st) const
{
    return getFlag(m_object, st, &AttrImpl::usesArrayDataBuilder);
}
bool MFnAttribute::isChannelBoxFlagSet(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::channelBox); }
bool MFnAttribute::internal(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::internal); }
bool MFnAttribute::isAffectsAppearance(MStatus* st) const
{
    if (st) *st = MS::kSuccess;
    return false;
}
MFnAttribute::DisconnectBehavior MFnAttribute::disconnectBehavior(MStatus* st) const
{
    return getFlag(m_object, st, &AttrImpl::disconnectBehavior);
}

MStatus MFnAttribute::setReadable(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.readable = s; }); }
MStatus MFnAttribute::setWritable(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.writable = s; }); }
MStatus MFnAttribute::setConnectable(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.connectable = s; }); }
MStatus MFnAttribute::setStorable(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.storable = s; }); }
MStatus MFnAttribute::setCached(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.cached = s; }); }
MStatus MFnAttribute::setArray(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.array = s; }); }
MStatus MFnAttribute::setIndexMatters(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.indexMatters = s; }); }
MStatus MFnAttribute::setKeyable(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.keyable = s; }); }
MStatus MFnAttribute::setHidden(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.hidden = s; }); }
MStatus MFnAttribute::setUsesArrayDataBuilder(bool s)
{
    return withAttr(m_object, [&](AttrImpl& a) { a.usesArrayDataBuilder = s; });
}
MStatus MFnAttribute::setChannelBox(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.channelBox = s; }); }
MStatus MFnAttribute::setInternal(bool s) { return withAttr(m_object, [&](AttrImpl& a) { a.internal = s; }); }
// The empty lambda stores nothing, but going through withAttr still reports kInvalidParameter when
// no attribute is attached. The world space and nice name setters below work the same way.
MStatus MFnAttribute::setAffectsAppearance(bool) { return withAttr(m_object, [](AttrImpl&) {}); }
MStatus MFnAttribute::setAffectsWorldSpace(bool) { return withAttr(m_object, [](AttrImpl&) {}); }
MStatus MFnAttribute::setDisconnectBehavior(DisconnectBehavior b)
{
    return withAttr(m_object, [&](AttrImpl& a) { a.disconnectBehavior = b; });
}
MStatus MFnAttribute::setNiceNameOverride(const MString&) { return withAttr(m_object, [](AttrImpl&) {}); }

// ---- MFnNumericAttribute ------------------------------------------------------------------------

HOST_FN_CTORS(MFnNumericAttribute)
MFn::Type MFnNumericAttribute::type() const { return MFn::kNumericAttribute; }

namespace {

// Gives the number of values per element. Types that are not listed count as one component, so a
// scalar such as kFloat ends in the default case.
int componentsOf(MFnNumericData::Type t)
{
    switch (t)
    {
    case MFnNumericData::k2Short:
    case MFnNumericData::k2Int:
    case MFnNumericData::k2Float:
    case MFnNumericData::k2Double: return 2;
    case MFnNumericData::k3Short:
    case MFnNumericData::k3Int:
    case MFnNumericData::k3Float:
    case MFnNumericData::k3Double: return 3;
    case MFnNumericData::k4Double: return 4;
    default: return 1;
    }
}

// Gives the type of one component, used for the children of a compound value: k3Float gives
// kFloat. A type that is already scalar comes back unchanged.
MFnNumericData::Type scalarOf(MFnNumericData::Type t)
{
    switch (t)
    {
    case MFnNumericData::k2Short:
    case MFnNumericData::k3Short: return MFnNumericData::kShort;
    case MFnNumericData::k2Int:
    case MFnNumericData::k3Int: return MFnNumericData::kInt;
    case MFnNumericData::k2Float:
    case MFnNumericData::k3Float: return MFnNumericData::kFloat;
    case MFnNumericData::k2Double:
    case MFnNumericData::k3Double:
    case MFnNumericData::k4Double: return MFnNumericData::kDouble;
    default: return t;
    }
}

} // namespace

namespace hostimpl {

// Each create method in these function sets gets its attribute here, directly or through newAttr,
// so this is the one place that fills in self. An AttrImpl built with a bare make_shared would
// lack it.
std::shared_ptr<AttrImpl> newAttrImpl(AttrKind kind, const std::string& longName, const std::string& shortName)
{
    auto a = std::make_shared<AttrImpl>();
    a->kind = kind;
    a->longName = longName;
    a->shortName = shortName;
    a->self = a;
    return a;
}

// A numeric attribute; with several components it gets one child per component, named with suffixes.
MObject makeNumericAttr(const std::string& full, const std::string& brief, MFnNumericData::Type t, double def,
                        const char* suffixes)
{
    auto a = newAttrImpl(AttrKind::Numeric, full, brief);
    a->numericType = t;
    a->components = componentsOf(t);
    // def applies to single-component attributes only. With several components each one starts at
    // 0, and setDefault can change them afterwards.
    for (int c = 0; c < a->components; ++c) a->defaults[c] = a->components == 1 ? def : 0.0;
    if (a->components > 1)
        for (int c = 0; c < a->components; ++c)
        {
            // The long name takes the suffix as given and the short name takes it in lower case:
            // "translate" and "t" with suffixes "XYZ" give "translateX" and "tx" for the first
            // child. Digits pass through tolower unchanged.
            auto ch = newAttrImpl(AttrKind::Numeric, full + suffixes[c],
                                  brief + static_cast<char>(std::tolower(suffixes[c])));
            ch->numericType = scalarOf(t);
            // The parent link is a plain pointer while the parent's list holds shared pointers, so
            // ownership runs downwards only. A child does not keep its parent alive.
            ch->parent = a.get();
            // childIndex has to equal the position in children; removeChild relies on it to find
            // the entry to erase.
            ch->childIndex = c;
            a->children.push_back(ch);
        }
    return MObject(std::static_pointer_cast<ObjectImpl>(a));
}

} // namespace hostimpl

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                                    double defaultValue, MStatus* ReturnStatus)
{
    // Besides returning the new attribute, the function set stays attached to it and lets go of
    // the earlier one. Setters called after create therefore act on this attribute, which is how
    // plug-ins usually configure it.
    m_object = hostimpl::makeNumericAttr(fullName.asChar(), briefName.asChar(), unitType, defaultValue, "012");
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MObject MFnNumericAttribute::createPoint(const MString& fullName, const MString& briefName, MStatus* ReturnStatus)
{
    // The children are named with X, Y and Z and hold one float each; createColor differs only in
    // using R, G and B.
    m_object = hostimpl::makeNumericAttr(fullName.asChar(), briefName.asChar(), MFnNumericData::k3Float, 0, "XYZ");
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MObject MFnNumericAttribute::createColor(const MString& fullName, const MString& briefName, MStatus* ReturnStatus)
{
    m_object = hostimpl::makeNumericAttr(fullName.asChar(), briefName.asChar(), MFnNumericData::k3Float, 0, "RGB");
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, const MObject& child1,
                                    const MObject& child2, const MObject& child3, MStatus* ReturnStatus)
{
    // A compound of numeric children that reads as one numeric value.
    auto a = hostimpl::newAttrImpl(AttrKind::Compound, fullName.asChar(), briefName.asChar());
    // Arguments that are not attributes are skipped without an error, and the index is taken from
    // the current list size. If child2 is null, child1 gets index 0 and child3 gets index 1, with
    // no gap.
    for (const MObject* c : {&child1, &child2, &child3})
        if (auto ch = hostimpl::attrOf(*c))
        {
            ch->parent = a.get();
            ch->childIndex = static_cast<int>(a->children.size());
            a->children.push_back(ch);
        }
    m_object = MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(a));
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

// On an attribute made by createPoint this gives k3Float, while each of its children gives kFloat.
MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* st) const
{
    return getFlag(m_object, st, &AttrImpl::numericType);
}

namespace {
// n says how many of the values the caller supplied. With n == 1 the value spreads over the
// remaining components: setDefault(0.5) on a three-component attribute stores 0.5, 0.5, 0.5. With
// n == 3 the values are stored one by one.
MStatus setDefaults(const MObject& o, double v1, double v2, double v3, int n)
{
    return withAttr(o, [&](AttrImpl& a) {
        const double v[3] = {v1, v2, v3};
        for (int c = 0; c < n && c < 3; ++c) a.defaults[c] = v[c];
        if (n == 1)
            for (int c = 1; c < a.components; ++c) a.defaults[c] = v1;
    });
}
// Handles both limits, with isMin choosing the array and the flag. A single value fills all three
// slots, so setMin(0) stores 0, 0, 0 and a later reader need not know which overload was used. The
// flag is what makes a limit count, as getMin and getMax refuse to answer without it.
MStatus setLimit(const MObject& o, bool isMin, double v1, double v2, double v3, int n)
{
    return withAttr(o, [&](AttrImpl& a) {
        const double v[3] = {v1, v2, v3};
        double* dst = isMin ? a.minV : a.maxV;
        for (int c = 0; c < 3; ++c) dst[c] = n == 1 ? v1 : v[c];
        (isMin ? a.hasMin : a.hasMax) = true;
    });
}
} // namespace

// A bool becomes 1 or 0, because defaults of all numeric types share the same array.
MStatus MFnNumericAttribute::setDefault(bool value) { return setDefaults(m_object, value ? 1 : 0, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(int value) { return setDefaults(m_object, value, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(float value) { return setDefaults(m_object, value, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(double value) { return setDefaults(m_object, value, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(int v1, int v2, int v3) { return setDefaults(m_object, v1, v2, v3, 3); }
MStatus MFnNumericAttribute::setDefault(float v1, float v2, float v3) { return setDefaults(m_object, v1, v2, v3, 3); }
MStatus MFnNumericAttribute::setDefault(double v1, double v2, double v3)
{
    return setDefaults(m_object, v1, v2, v3, 3);
}
MStatus MFnNumericAttribute::getDefault(double& value)
{
    AttrImpl* a = attrImpl(m_object);
    if (!a) return MS::kInvalidParameter;
    // Reports the first component only; value is left untouched when no attribute is attached.
    value = a->defaults[0];
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::setMin(double value) { return setLimit(m_object, true, value, 0, 0, 1); }
MStatus MFnNumericAttribute::setMin(double v1, double v2, double v3) { return setLimit(m_object, true, v1, v2, v3, 3); }
MStatus MFnNumericAttribute::setMax(double value) { return setLimit(m_object, false, value, 0, 0, 1); }
MStatus MFnNumericAttribute::setMax(double v1, double v2, double v3) { return setLimit(m_object, false, v1, v2, v3, 3); }
MStatus MFnNumericAttribute::setSoftMin(double value)
{
    // The soft limit has its own value and flag. It neither changes the hard minimum nor makes
    // hasMin return true.
    return withAttr(m_object, [&](AttrImpl& a) { a.softMin = value, a.hasSoftMin = true; });
}
MStatus MFnNumericAttribute::setSoftMax(double value)
{
    return withAttr(m_object, [&](AttrImpl& a) { a.softMax = value, a.hasSoftMax = true; });
}
bool MFnNumericAttribute::hasMin(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::hasMin); }
bool MFnNumericAttribute::hasMax(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::hasMax); }
MStatus MFnNumericAttribute::getMin(double& min) const
{
    AttrImpl* a = attrImpl(m_object);
    // A missing attribute and an unset limit both give kFailure, and min keeps the caller's value.
    // With separate limits per component, only the first is reported.
    if (!a || !a->hasMin) return MS::kFailure;
    min = a->minV[0];
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getMax(double& max) const
{
    AttrImpl* a = attrImpl(m_object);
    if (!a || !a->hasMax) return MS::kFailure;
    max = a->maxV[0];
    return MS::kSuccess;
}

// ---- MFnTypedAttribute --------------------------------------------------------------------------

HOST_FN_CTORS(MFnTypedAttribute)
MFn::Type MFnTypedAttribute::type() const { return MFn::kTypedAttribute; }

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type t,
                                  MObject defaultData, MStatus* ReturnStatus)
{
    m_object = newAttr(AttrKind::Typed, fullName, briefName);
    AttrImpl* a = attrImpl(m_object);
    // No null check is needed, since newAttr has just created the attribute.
    a->dataType = t;
    // The default is cloned, so later edits to the caller's data object do not reach the
    // attribute. A null object, or one that is not attribute data, fails the cast and leaves no
    // default set here.
    if (auto d = std::dynamic_pointer_cast<hostimpl::DataImpl>(defaultData.impl())) a->defaultData = d->clone();
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, const MTypeId&,
                                  const MObject& defaultData, MStatus* ReturnStatus)
{
    // The type id is not kept: attributes made through this overload record only that they hold
    // plug-in data.
    return create(fullName, briefName, MFnData::kPlugin, defaultData, ReturnStatus);
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* st) const { return getFlag(m_object, st, &AttrImpl::dataType); }

MStatus MFnTypedAttribute::getDefault(MObject& defaultValue)
{
    AttrImpl* a = attrImpl(m_object);
    if (!a) return MS::kInvalidParameter;
    // Hands out a fresh clone, so the caller may modify the result without changing the default.
    // Having no default is not an error: the result is then a null MObject with kSuccess.
    defaultValue = a->defaultData ? MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(a->defaultData->clone()))
                                  : MObject();
    return MS::kSuccess;
}

MStatus MFnTypedAttribute::setDefault(const MObject& defaultValue)
{
    return withAttr(m_object, [&](AttrImpl& a) {
        auto d = std::dynamic_pointer_cast<hostimpl::DataImpl>(defaultValue.impl());
        // Passing a null object, or one that is not attribute data, clears the current default and
        // still returns kSuccess.
        a.defaultData = d ? d->clone() : nullptr;
    });
}

// ---- MFnCompoundAttribute -----------------------------------------------------------------------

HOST_FN_CTORS(MFnCompoundAttribute)
MFn::Type MFnCompoundAttribute::type() const { return MFn::kCompoundAttribute; }

MObject MFnCompoundAttribute::create(const MString& full, const MString& brief, MStatus* ReturnStatus)
{
    m_object = newAttr(AttrKind::Compound, full, brief);
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MStatus MFnCompoundAttribute::addChild(const MObject& child)
{
    AttrImpl* a = attrImpl(m_object);
    auto c = hostimpl::attrOf(child);
    // A child has room for one parent and one index, so an attribute that already belongs to a
    // compound must be removed there first. The last test stops a compound from containing itself
    // directly.
    if (!a || !c || c->parent || c.get() == a) return MS::kInvalidParameter;
    c->parent = a;
    c->childIndex = static_cast<int>(a->children.size());
    a->children.push_back(c);
    return MS::kSuccess;
}

MStatus MFnCompoundAttribute::removeChild(const MObject& child)
{
    AttrImpl* a = attrImpl(m_object);
    auto c = hostimpl::attrOf(child);
    // Only a direct child of this compound is accepted, which also guarantees that childIndex
    // refers to this list.
    if (!a || !c || c->parent != a) return MS::kInvalidParameter;
    // The local shared pointer c keeps the child alive after the list drops it, so the resets
    // below still write to a live object.
    a->children.erase(a->children.begin() + c->childIndex);
    // Clearing the parent lets addChild accept the attribute again, in this compound or another.
    c->parent = nullptr;
    c->childIndex = -1;
    // Closes the gap in the numbering: after removing index 0 of three children, the old indexes 1
    // and 2 become 0 and 1.
    for (size_t i = 0; i < a->children.size(); ++i) a->children[i]->childIndex = static_cast<int>(i);
    return MS::kSuccess;
}

unsigned int MFnCompoundAttribute::numChildren(MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    if (st) *st = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? static_cast<unsigned>(a->children.size()) : 0;
}

MObject MFnCompoundAttribute::child(unsigned int index, MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    // The index is unsigned, so checking the upper bound is enough; an empty compound refuses
    // every index.
    if (!a || index >= a->children.size())
    {
        if (st) *st = MS::kInvalidParameter;
        return MObject();
    }
    if (st) *st = MS::kSuccess;
    return MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(a->children[index]));
}

// ---- MFnMatrixAttribute, MFnMessageAttribute, MFnEnumAttribute ----------------------------------

HOST_FN_CTORS(MFnMatrixAttribute)
MFn::Type MFnMatrixAttribute::type() const { return MFn::kMatrixAttribute; }

MObject MFnMatrixAttribute::create(const MString& fullName, const MString& briefName, Type matrixType,
                                   MStatus* ReturnStatus)
{
    m_object = newAttr(AttrKind::Matrix, fullName, briefName);
    // Records the requested precision as a flag only. The default value is held as an MMatrix in
    // either case.
    attrImpl(m_object)->floatMatrix = matrixType == kFloat;
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MStatus MFnMatrixAttribute::setDefault(const MMatrix& matrix)
{
    return withAttr(m_object, [&](AttrImpl& a) {
        // Builds a new data object instead of writing into the current one, so anything that still
        // holds the old default keeps its values.
        auto d = std::make_shared<hostimpl::MatrixDataImpl>();
        d->matrix = matrix;
        a.defaultData = d;
    });
}

MStatus MFnMatrixAttribute::setDefault(const MFloatMatrix& matrix)
{
    MMatrix m;
    // Widens the matrix element by element to double, so that both overloads store the same kind
    // of data.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = matrix(r, c);
    return setDefault(m);
}

HOST_FN_CTORS(MFnMessageAttribute)
MFn::Type MFnMessageAttribute::type() const { return MFn::kMessageAttribute; }

MObject MFnMessageAttribute::create(const MString& fullName, const MString& briefName, MStatus* ReturnStatus)
{
    m_object = newAttr(AttrKind::Message, fullName, briefName);
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

HOST_FN_CTORS(MFnEnumAttribute)
MFn::Type MFnEnumAttribute::type() const { return MFn::kEnumAttribute; }

MObject MFnEnumAttribute::create(const MString& fullName, const MString& briefName, short defaultValue,
                                 MStatus* ReturnStatus)
{
    m_object = newAttr(AttrKind::Enum, fullName, briefName);
    AttrImpl* a = attrImpl(m_object);
    // Enum values are handled as shorts, with the default in the first slot that numeric
    // attributes also use. No fields exist yet, so the default is not compared with any.
    a->numericType = MFnNumericData::kShort;
    a->defaults[0] = defaultValue;
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_object;
}

MStatus MFnEnumAttribute::addField(const MString& fieldString, short index)
{
    // Names and indexes are not checked for duplicates. The lookups below scan in the order of
    // adding, so the first match wins: after adding "a" and then "b" with index 0, fieldName(0)
    // returns "a".
    return withAttr(m_object, [&](AttrImpl& a) { a.enumFields.push_back({fieldString.asChar(), index}); });
}

MString MFnEnumAttribute::fieldName(short index, MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    if (a)
        for (const auto& f : a->enumFields)
            if (f.second == index)
            {
                if (st) *st = MS::kSuccess;
                return MString(f.first.c_str());
            }
    // Reached both without an attribute and without a matching field; the empty string comes with
    // kInvalidParameter in either case.
    if (st) *st = MS::kInvalidParameter;
    return MString();
}

short MFnEnumAttribute::fieldIndex(const MString& fieldString, MStatus* st) const
{
    AttrImpl* a = attrImpl(m_object);
    if (a)
        for (const auto& f : a->enumFields)
            if (f.first == fieldString.asChar())
            {
                if (st) *st = MS::kSuccess;
                return f.second;
            }
    if (st) *st = MS::kInvalidParameter;
    // 0 can also be the index of a real field, so callers need the status to tell a failed lookup
    // from a match.
    return 0;
}

MStatus MFnEnumAttribute::setDefault(short index)
{
    return withAttr(m_object, [&](AttrImpl& a) { a.defaults[0] = index; });
}

MStatus MFnEnumAttribute::getDefault(short& index) const
{
    AttrImpl* a = attrImpl(m_object);
    if (!a) return MS::kInvalidParameter;
    // The cast brings the stored number back to a short, the type that create and setDefault took
    // it from.
    index = static_cast<short>(a->defaults[0]);
    return MS::kSuccess;
}

// ---- MPxNode's static attribute registration -----------------------------------------------------

MStatus MPxNode::addAttribute(const MObject& attr)
{
    auto& reg = hostimpl::Registry::get();
    auto a = hostimpl::attrOf(attr);
    // Registration works only while the registry has a node type in initialization, because the
    // attribute is added to that type's list. At other times the call fails.
    if (!reg.initializing || !a) return MS::kFailure;
    // This makes the order of calls matter: put children into their compound before calling this,
    // or they are registered as top-level attributes of their own.
    if (a->parent) return MS::kSuccess;  // children come with their compound
    // Adding the same attribute twice is refused with kFailure, and the first registration stays
    // in place.
    for (const MObject& o : reg.initializing->attributes)
        if (o == attr) return MS::kFailure;
    reg.initializing->attributes.push_back(attr);
    return MS::kSuccess;
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected)
{
    auto& reg = hostimpl::Registry::get();
    // Both ends must be attributes, but they are not looked up in the registered list, so this
    // call does not itself require an earlier addAttribute.
    if (!reg.initializing || !hostimpl::attrOf(whenChanges) || !hostimpl::attrOf(isAffected)) return MS::kFailure;
    // The pair is ordered, source first and dependent second; a dependency in the other direction
    // needs its own call.
    reg.initializing->affects.push_back({whenChanges, isAffected});
    return MS::kSuccess;
}

MStatus MPxNode::inheritAttributesFrom(const MString&) { return MS::kNotImplemented; }
