#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFn.h>
#include <maya/MStatus.h>
#include <memory>

namespace hostimpl { class ObjectImpl; }

MAYA_NAMESPACE_OPEN

// A handle to something the host owns: a node, an attribute, a piece of data, a component.
class MObject
{
public:
    // Inline so that kNullObj is initialised before any other static, host ones included.
    MObject() = default;
    MObject(const MObject& other);
    MObject& operator=(const MObject& other);
    ~MObject();

    bool hasFn(MFn::Type type) const;
    bool isNull() const;
    MFn::Type apiType() const;
    const char* apiTypeStr() const;

    bool operator==(const MObject& other) const;
    bool operator!=(const MObject& other) const;

    static MObject kNullObj;

    // Host side: wraps and reaches the object the handle stands for.
    explicit MObject(std::shared_ptr<hostimpl::ObjectImpl> impl);
    const std::shared_ptr<hostimpl::ObjectImpl>& impl() const { return m_impl; }

private:
    std::shared_ptr<hostimpl::ObjectImpl> m_impl;
};

MAYA_NAMESPACE_CLOSE
