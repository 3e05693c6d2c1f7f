#include <maya/MObjectHandle.h>

#include "dg/Dg.h"

MObjectHandle::MObjectHandle() = default;
MObjectHandle::MObjectHandle(const MObject& object) : m_object(object), m_alive(object.impl()) {}
MObjectHandle::MObjectHandle(const MObjectHandle& handle) = default;
MObjectHandle::~MObjectHandle() = default;
MObjectHandle& MObjectHandle::operator=(const MObject& object)
{
    m_object = object;
    m_alive = object.impl();
    return *this;
}
MObjectHandle& MObjectHandle::operator=(const MObjectHandle& other) = default;

MObject MObjectHandle::object() const { return m_object; }
const MObject& MObjectHandle::objectRef() const { return m_object; }

// A node is valid while it is in the scene; other objects while they exist.
bool MObjectHandle::isValid() const
{
    if (m_object.isNull()) return false;
    if (const auto* n = hostimpl::nodePtr(m_object)) return n->inScene;
    return true;
}

bool MObjectHandle::isAlive() const { return !m_object.isNull(); }

unsigned int MObjectHandle::hashCode() const
{
    const auto p = reinterpret_cast<uintptr_t>(m_object.impl().get());
    return static_cast<unsigned int>(p ^ (p >> 32));
}

bool MObjectHandle::operator==(const MObject& object) const { return m_object == object; }
bool MObjectHandle::operator==(const MObjectHandle& other) const { return m_object == other.m_object; }
bool MObjectHandle::operator!=(const MObject& object) const { return !(m_object == object); }
bool MObjectHandle::operator!=(const MObjectHandle& other) const { return !(m_object == other.m_object); }
