/*
 * Gives callers direct, mutable access to one map of named values.
 */
#pragma once
#include <map>
#include <string>
#include <variant>

namespace hostimpl {

using OptionVarValue = std::variant<int, double, std::string>;
std::map<std::string, OptionVarValue>& optionVars();

} // namespace hostimpl
