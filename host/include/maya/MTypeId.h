/*
 * Wraps a node type's number in a comparable value.
 */
#pragma once
#include <maya/MApiNamespace.h>

MAYA_NAMESPACE_OPEN

class MTypeId
{
public:
    MTypeId() : m_id(0) {}
    MTypeId(unsigned int id) : m_id(id) {}
    /* Prefix 0x1234 with id 0x56 gives 0x123456; only the id's low eight bits are kept. */
    MTypeId(unsigned int prefix, unsigned int id) : m_id((prefix << 8) | (id & 0xff)) {}
    unsigned int id() const { return m_id; }
    bool operator==(const MTypeId& o) const { return m_id == o.m_id; }
    bool operator!=(const MTypeId& o) const { return m_id != o.m_id; }

private:
    unsigned int m_id;
};

MAYA_NAMESPACE_CLOSE
