// Attribute-data function sets.
#include <maya/MFnData.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnPointArrayData.h>
#include <maya/MFnStringData.h>

#include "dg/Dg.h"


MFnData::MFnData() = default;
// A constructor can't return a status, so the result of attach goes out through st. Pass null when
// the outcome doesn't matter.
MFnData::MFnData(const MObject& object, MStatus* st)
{
    MStatus s = attach(object);
    if (st) *st = s;
}
MFnData::~MFnData() = default;
MFn::Type MFnData::type() const { return MFn::kData; }

MFnNumericData::MFnNumericData() = default;
MFnNumericData::MFnNumericData(const MObject& object, MStatus* st)
{
    MStatus s = attach(object);
    if (st) *st = s;
}
MFnNumericData::~MFnNumericData() = default;
// Gives the same kData as plain MFnData, so type() can't tell the two function sets apart.
MFn::Type MFnNumericData::type() const { return MFn::kData; }

HOST_FN_CTORS(MFnGeometryData)
MFn::Type MFnGeometryData::type() const { return MFn::kGeometryData; }

// Generates a function set around one array data object. Impl must have a member called array of
// type Array, and impl##Cls is pasted into a separate static helper per class so the expansions
// don't clash. The helper's dynamic_cast yields null for an empty MObject or one holding another
// kind of data; length then gives 0, array an empty Array, and the setters kInvalidParameter.
// operator[] has no such fallback: it needs a matching object attached and an index below length.
// create attaches this function set to the new object, so later calls act on that.
#define TV_ARRAY_DATA(Cls, Impl, Array, Elem, FnType)                                         \
    HOST_FN_CTORS(Cls)                                                                        \
    MFn::Type Cls::type() const { return FnType; }                                            \
    static hostimpl::Impl* impl##Cls(const MObject& o)                                        \
    {                                                                                         \
        return dynamic_cast<hostimpl::Impl*>(o.impl().get());                                 \
    }                                                                                         \
    unsigned int Cls::length(MStatus* st) const                                               \
    {                                                                                         \
        auto* d = impl##Cls(m_object);                                                        \
        if (st) *st = d ? MS::kSuccess : MS::kInvalidParameter;                               \
        return d ? d->array.length() : 0;                                                     \
    }                                                                                         \
    MStatus Cls::setLength(unsigned int length)                                               \
    {                                                                                         \
        auto* d = impl##Cls(m_object);                                                        \
        if (!d) return MS::kInvalidParameter;                                                 \
        return d->array.setLength(length);                                                    \
    }                                                                                         \
    MStatus Cls::copyTo(Array& dest) const                                                    \
    {                                                                                         \
        auto* d = impl##Cls(m_object);                                                        \
        if (!d) return MS::kInvalidParameter;                                                 \
        dest = d->array;                                                                      \
        return MS::kSuccess;                                                                  \
    }                                                                                         \
    MStatus Cls::set(const Array& newArray)                                                   \
    {                                                                                         \
        auto* d = impl##Cls(m_object);                                                        \
        if (!d) return MS::kInvalidParameter;                                                 \
        d->array = newArray;                                                                  \
        return MS::kSuccess;                                                                  \
    }                                                                                         \
    Array Cls::array(MStatus* st)                                                             \
    {                                                                                         \
        auto* d = impl##Cls(m_object);                                                        \
        if (st) *st = d ? MS::kSuccess : MS::kInvalidParameter;                               \
        return d ? d->array : Array();                                                        \
    }                                                                                         \
    Elem& Cls::operator[](unsigned int index) { return impl##Cls(m_object)->array[index]; }   \
    Elem Cls::operator[](unsigned int index) const { return impl##Cls(m_object)->array[index]; } \
    MObject Cls::create(MStatus* st) { return create(Array(), st); }                          \
    MObject Cls::create(const Array& in, MStatus* st)                                         \
    {                                                                                         \
        auto d = std::make_shared<hostimpl::Impl>();                                          \
        d->array = in;                                                                        \
        m_object = MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(d));                \
        if (st) *st = MS::kSuccess;                                                           \
        return m_object;                                                                      \
    }

// The arguments are the function set, its hostimpl storage type, the array class, the element type
// of operator[] and the value type() reports. This line creates the helper implMFnFloatArrayData,
// which casts to hostimpl::FloatArrayDataImpl.
TV_ARRAY_DATA(MFnFloatArrayData, FloatArrayDataImpl, MFloatArray, float, MFn::kFloatArrayData)
TV_ARRAY_DATA(MFnIntArrayData, IntArrayDataImpl, MIntArray, int, MFn::kIntArrayData)
TV_ARRAY_DATA(MFnDoubleArrayData, DoubleArrayDataImpl, MDoubleArray, double, MFn::kDoubleArrayData)
TV_ARRAY_DATA(MFnPointArrayData, PointArrayDataImpl, MPointArray, MPoint, MFn::kPointArrayData)

HOST_FN_CTORS(MFnStringData)
MFn::Type MFnStringData::type() const { return MFn::kStringData; }
// The cast doubles as the type check: an empty object or one with other data gives null, which
// becomes kInvalidParameter and an empty MString.
MString MFnStringData::string(MStatus* st) const
{
    auto* d = dynamic_cast<hostimpl::StringDataImpl*>(m_object.impl().get());
    if (st) *st = d ? MS::kSuccess : MS::kInvalidParameter;
    return d ? d->str : MString();
}
// Changes the attached data object in place, so other MObject handles to the same object see the
// new string too.
MStatus MFnStringData::set(const MString& newString)
{
    auto* d = dynamic_cast<hostimpl::StringDataImpl*>(m_object.impl().get());
    if (!d) return MS::kInvalidParameter;
    d->str = newString;
    return MS::kSuccess;
}
// Builds a new data object and leaves a previously attached one untouched. m_object then refers to
// the new one, so a following set or string works on it.
MObject MFnStringData::create(const MString& str, MStatus* st)
{
    auto d = std::make_shared<hostimpl::StringDataImpl>();
    d->str = str;
    // MObject takes the base ObjectImpl, so the pointer is cast up first. The cast shares
    // ownership with d and keeps the object alive after d goes out of scope.
    m_object = MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(d));
    if (st) *st = MS::kSuccess;
    return m_object;
}
// Delegates with an empty string, so attaching and status reporting happen in the overload above.
MObject MFnStringData::create(MStatus* st) { return create(MString(), st); }

HOST_FN_CTORS(MFnMatrixData)
MFn::Type MFnMatrixData::type() const { return MFn::kMatrixData; }
// Returns a reference into the attached data object, not a copy. It is usable while that object
// lives, and a later set on the same object shows through it.
const MMatrix& MFnMatrixData::matrix(MStatus* st) const
{
    auto* d = dynamic_cast<hostimpl::MatrixDataImpl*>(m_object.impl().get());
    if (st) *st = d ? MS::kSuccess : MS::kInvalidParameter;
    // Both branches are lvalues, so no temporary is made; MMatrix::identity is a static object and
    // the reference stays valid on failure as well. A caller that must tell failure from a real
    // identity matrix has to look at st.
    return d ? d->matrix : MMatrix::identity;
}
MStatus MFnMatrixData::set(const MMatrix& matrix)
{
    auto* d = dynamic_cast<hostimpl::MatrixDataImpl*>(m_object.impl().get());
    if (!d) return MS::kInvalidParameter;
    d->matrix = matrix;
    return MS::kSuccess;
}
// A default MMatrix is the identity, so data made without a matrix starts as identity and not as
// zeros.
MObject MFnMatrixData::create(MStatus* st) { return create(MMatrix(), st); }
// As with string data, the function set moves over to the new object, and the returned MObject
// refers to that same object.
MObject MFnMatrixData::create(const MMatrix& in, MStatus* st)
{
    auto d = std::make_shared<hostimpl::MatrixDataImpl>();
    d->matrix = in;
    m_object = MObject(std::static_pointer_cast<hostimpl::ObjectImpl>(d));
    if (st) *st = MS::kSuccess;
    return m_object;
}
