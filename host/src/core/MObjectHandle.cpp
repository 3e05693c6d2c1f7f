/*
 * Wraps an MObject and tells whether the node behind it can still be used. The handle keeps its
 * own MObject and so shares ownership; the answers therefore come from the node's deleted and
 * destroyed flags, not from a pointer that has expired.
 */
#include <maya/MObjectHandle.h>

#include "dg/Dg.h"

MObjectHandle::MObjectHandle() = default;
MObjectHandle::MObjectHandle(const MObject& object) : m_object(object) {}
MObjectHandle::MObjectHandle(const MObjectHandle& handle) = default;
MObjectHandle::~MObjectHandle() = default;
MObjectHandle& MObjectHandle::operator=(const MObject& object)
{
    m_object = object;
    return *this;
}
MObjectHandle& MObjectHandle::operator=(const MObjectHandle& other) = default;

MObject MObjectHandle::object() const { return m_object; }
const MObject& MObjectHandle::objectRef() const { return m_object; }

// A node is valid until it is deleted; other objects while they exist.
bool MObjectHandle::isValid() const
{
    if (m_object.isNull()) return false;
    if (const auto* n = hostimpl::nodePtr(m_object)) return !n->deleted && !n->destroyed;
    return true;
}

// A deleted node stays alive while an undo can bring it back.
bool MObjectHandle::isAlive() const
{
    if (m_object.isNull()) return false;
    if (const auto* n = hostimpl::nodePtr(m_object)) return !n->destroyed;
    return true;
}

unsigned int MObjectHandle::hashCode() const
{
    // Hashing the address of the shared object makes equal handles hash alike; a null object gives
    // 0.
    const auto p = reinterpret_cast<uintptr_t>(m_object.impl().get());
    // Folds the upper half into the lower one before the cast drops it: 0x100000010 gives 0x11.
    return static_cast<unsigned int>(p ^ (p >> 32));
}

bool MObjectHandle::operator==(const MObject& object) const { return m_object == object; }
bool MObjectHandle::operator==(const MObjectHandle& other) const { return m_object == other.m_object; }
bool MObjectHandle::operator!=(const MObject& object) const { return !(m_object == object); }
bool MObjectHandle::operator!=(const MObjectHandle& other) const { return !(m_object == other.m_object); }
