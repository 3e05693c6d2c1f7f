#pragma once
// Stand-ins for host built-ins that belong to other domains (panels, tools, attributes): a test
// replaces one for its own duration and records the words it was called with.
#include <string>
#include <vector>

#include "command/Builtins.h"

namespace meltest {

class ScopedBuiltin
{
public:
    ScopedBuiltin(const std::string& name, hostimpl::BuiltinFn fn)
        : m_name(name), m_previous(hostimpl::builtin(name))
    {
        hostimpl::registerBuiltin(name, [this, fn](hostimpl::BuiltinCall& call) {
            calls.push_back(call.args);
            return fn ? fn(call) : MStatus(MS::kSuccess);
        });
    }
    ~ScopedBuiltin()
    {
        if (m_previous) hostimpl::registerBuiltin(m_name, m_previous);
        else hostimpl::unregisterBuiltin(m_name);
    }
    ScopedBuiltin(const ScopedBuiltin&) = delete;
    ScopedBuiltin& operator=(const ScopedBuiltin&) = delete;

    std::vector<std::vector<std::string>> calls;

private:
    std::string m_name;
    hostimpl::BuiltinFn m_previous;
};

inline hostimpl::MelResult stringResult(const std::string& s)
{
    hostimpl::MelResult r;
    r.kind = hostimpl::MelResult::String;
    r.strings = {s};
    return r;
}

inline hostimpl::MelResult intResult(int v)
{
    hostimpl::MelResult r;
    r.kind = hostimpl::MelResult::Int;
    r.ints = {v};
    return r;
}

} // namespace meltest
