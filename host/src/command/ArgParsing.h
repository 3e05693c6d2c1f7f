#pragma once
// What MSyntax declares and what MArgParser makes of a call's words.
#include <climits>
#include <string>
#include <vector>

#include <maya/MSyntax.h>

namespace hostimpl {

struct FlagSpec
{
    std::string shortName;  // without the leading '-'
    std::string longName;
    std::vector<MSyntax::MArgType> args;
    bool multiUse = false;
};

struct SyntaxData
{
    std::vector<FlagSpec> flags;
    std::vector<MSyntax::MArgType> commandArgs;
    MSyntax::MObjectFormat objectFormat = MSyntax::kNone;
    unsigned int minObjects = 0;
    unsigned int maxObjects = UINT_MAX;
    bool selectionAsDefault = false;
    bool query = false;
    bool edit = false;

    // Accepts the name with or without its '-'.
    const FlagSpec* find(const std::string& name) const;
};

struct FlagUse
{
    size_t flag = 0;                // index into ParsedArgs::syntax.flags
    std::vector<std::string> args;  // empty in query mode
    unsigned int position = 0;      // index of the flag word in the argument list
};

struct ParsedArgs
{
    SyntaxData syntax;
    std::vector<FlagUse> uses;
    std::vector<std::string> commandArgs;
    std::vector<std::string> objects;
    bool query = false;
    bool edit = false;
    bool ok = false;  // the words fitted the syntax

    const FlagUse* use(const char* flag, unsigned int i = 0) const;
};

// Parses words against syntax; on failure returns false with a Maya-like message in error.
bool parseArguments(const SyntaxData& syntax, const std::vector<std::string>& words, ParsedArgs& out,
                    std::string& error);

// Word conversions shared by MArgList and MArgParser.
bool wordToDouble(const std::string& word, double& value);
bool wordToBool(const std::string& word, bool& value);
bool wordToInt(const std::string& word, int& value);

} // namespace hostimpl
