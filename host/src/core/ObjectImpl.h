#pragma once
// Base of everything an MObject can stand for.
#include <maya/MFn.h>
#include <string>

namespace hostimpl {

class ObjectImpl
{
public:
    virtual ~ObjectImpl() = default;
    virtual MFn::Type apiType() const = 0;
    // The function sets the object is compatible with; by default only its own type.
    virtual bool hasFn(MFn::Type type) const { return type == apiType() || type == MFn::kBase; }
    virtual const char* typeName() const { return "object"; }
};

} // namespace hostimpl

#include <memory>

namespace hostimpl {

// Attribute data (mesh data, float arrays, ...): attribute values hold it, plugs copy it.
class DataImpl : public ObjectImpl
{
public:
    virtual std::shared_ptr<DataImpl> clone() const = 0;
};

} // namespace hostimpl
