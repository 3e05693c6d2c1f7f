#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

MAYA_NAMESPACE_OPEN

// Base of every function set: holds the object the set is attached to.
class MFnBase
{
public:
    MFnBase();
    virtual ~MFnBase();
    virtual MFn::Type type() const;
    bool hasObj(MFn::Type type) const;
    bool hasObj(const MObject& object) const;
    MObject object(MStatus* ReturnStatus = NULL) const;
    virtual MStatus setObject(MObject& object);
    virtual MStatus setObject(const MObject& object);

protected:
    // Host side: attaches when the object carries this set's type; a null object detaches.
    MStatus attach(const MObject& object);
    MObject m_object;
};

MAYA_NAMESPACE_CLOSE
