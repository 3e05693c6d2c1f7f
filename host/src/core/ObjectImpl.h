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
