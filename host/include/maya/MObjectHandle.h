#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>

MAYA_NAMESPACE_OPEN

// A handle that can tell whether the object it was made from still exists: a deleted node's
// handle is no longer valid, and no longer alive once nothing (an undo) can bring it back.
class MObjectHandle
{
public:
    MObjectHandle();
    MObjectHandle(const MObject& object);
    MObjectHandle(const MObjectHandle& handle);
    ~MObjectHandle();
    MObjectHandle& operator=(const MObject& object);
    MObjectHandle& operator=(const MObjectHandle& other);

    MObject object() const;
    const MObject& objectRef() const;
    bool isValid() const;
    bool isAlive() const;
    unsigned int hashCode() const;

    bool operator==(const MObject& object) const;
    bool operator==(const MObjectHandle& object) const;
    bool operator!=(const MObject& object) const;
    bool operator!=(const MObjectHandle& object) const;

private:
    MObject m_object;
};

MAYA_NAMESPACE_CLOSE
