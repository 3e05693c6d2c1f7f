/*
 * Makes MObject a thin handle that shares ownership of an ObjectImpl: copies refer to the same
 * object, type queries are forwarded to it, and an empty pointer stands for the null object.
 */
#include <maya/MObject.h>

#include "core/ObjectImpl.h"

MObject MObject::kNullObj;

MObject::MObject(const MObject& other) = default;
MObject& MObject::operator=(const MObject& other) = default;
MObject::~MObject() = default;
MObject::MObject(std::shared_ptr<hostimpl::ObjectImpl> impl) : m_impl(std::move(impl)) {}

bool MObject::hasFn(MFn::Type type) const { return m_impl && m_impl->hasFn(type); }
bool MObject::isNull() const { return !m_impl; }
MFn::Type MObject::apiType() const { return m_impl ? m_impl->apiType() : MFn::kInvalid; }
const char* MObject::apiTypeStr() const { return m_impl ? m_impl->typeName() : "kInvalid"; }
// Compares identity, not content; two null objects are equal.
bool MObject::operator==(const MObject& other) const { return m_impl == other.m_impl; }
bool MObject::operator!=(const MObject& other) const { return m_impl != other.m_impl; }
