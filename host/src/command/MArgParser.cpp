/*
 * Checks a command's words against its declared syntax and then serves the outcome through typed
 * getters. The MArgParser constructor calls parseArguments, which sorts the words into flag uses,
 * command arguments and objects and stores them, still as text, in a ParsedArgs next to a copy of
 * the syntax. The getters look words up there and convert them on reading, with the same rules the
 * check used. Copies of a parser share that one ParsedArgs, which is not changed once the
 * constructor has finished.
 */
#include <maya/MArgParser.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "command/ArgParsing.h"

namespace hostimpl {

// strtod skips leading blanks, stops at the first bad character and accepts "nan", so these cases
// need their own tests: " 5", "5cm" and "nan" all fail. value is written only on success.
bool wordToDouble(const std::string& word, double& value)
{
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would spoil a
    // good word.
    errno = 0;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool wordToBool(const std::string& word, bool& value)
{
    if (word == "true" || word == "on" || word == "yes") { value = true; return true; }
    if (word == "false" || word == "off" || word == "no") { value = false; return true; }
    double d = 0.0;
    if (!wordToDouble(word, d)) return false;
    value = d != 0.0;
    return true;
}

bool wordToInt(const std::string& word, int& value)
{
    double d = 0.0;
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. "-2.7" gives -2, but "3000000000" is refused.
    if (!wordToDouble(word, d) || d < INT_MIN || d > INT_MAX) return false;
    value = static_cast<int>(d);  // MEL truncates a float given for an int
    return true;
}

namespace {

const char* typeName(MSyntax::MArgType t)
{
    switch (t)
    {
    case MSyntax::kBoolean: return "boolean";
    case MSyntax::kLong: return "int";
    case MSyntax::kUnsigned: return "unsigned int";
    case MSyntax::kDouble: return "float";
    case MSyntax::kDistance: return "distance";
    case MSyntax::kAngle: return "angle";
    case MSyntax::kTime: return "time";
    default: return "string";
    }
}

// The converted values are thrown away. Running the getters' own conversions here means that a
// word accepted for a type can later be read as that type.
bool wordFits(const std::string& w, MSyntax::MArgType t)
{
    bool b;
    int i;
    double d;
    switch (t)
    {
    case MSyntax::kBoolean: return wordToBool(w, b);
    case MSyntax::kLong: return wordToInt(w, i);
    case MSyntax::kUnsigned: return wordToInt(w, i) && i >= 0;
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: return wordToDouble(w, d);
    default: return true;
    }
}

// A word that names a flag: '-' then a letter (so "-1.5" stays a number).
bool looksLikeFlag(const std::string& w)
{
    return w.size() > 1 && w[0] == '-' && std::isalpha(static_cast<unsigned char>(w[1]));
}

bool isQueryFlag(const std::string& w) { return w == "-q" || w == "-query"; }
bool isEditFlag(const std::string& w) { return w == "-e" || w == "-edit"; }

} // namespace

// Finds use number i, counted from 0, of one flag. i drops only on a matching use, since && skips
// the decrement otherwise: for uses of flags 0, 1, 0 and i = 1, the first match lowers i to 0 and
// the third entry is returned. Null means an undeclared flag or too few uses.
const FlagUse* ParsedArgs::use(const char* flag, unsigned int i) const
{
    const FlagSpec* spec = syntax.find(flag ? flag : "");
    if (!spec) return nullptr;
    // find returns a pointer into this object's syntax.flags, so the pointer difference is the
    // flag's index.
    const size_t index = static_cast<size_t>(spec - syntax.flags.data());
    for (const FlagUse& u : uses)
        if (u.flag == index && i-- == 0) return &u;
    return nullptr;
}

bool parseArguments(const SyntaxData& syntax, const std::vector<std::string>& words, ParsedArgs& out,
                    std::string& error)
{
    // out is reset first and may be left partly filled when a check fails; error then holds the
    // text to show.
    out = ParsedArgs();
    out.syntax = syntax;
    // The lookups below run on the copy in out, because use() later resolves the stored flag
    // indices against that same copy.
    const SyntaxData& syn = out.syntax;
    // Query mode holds for the whole call wherever -q stands; queried flags take no arguments.
    for (const std::string& w : words)
        if (syn.query && isQueryFlag(w) && !syn.find(w)) out.query = true;

    std::vector<std::string> positional;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::string& w = words[i];
        // A declared flag comes before the built-in modes: if the syntax defines its own "q", then
        // "-q" is parsed as that flag and does not switch on query mode.
        const FlagSpec* spec = looksLikeFlag(w) ? syn.find(w) : nullptr;
        if (!spec && syn.query && isQueryFlag(w)) continue;
        if (!spec && syn.edit && isEditFlag(w))
        {
            out.edit = true;
            continue;
        }
        if (!spec && looksLikeFlag(w))
        {
            error = "Invalid flag '" + w + "'";
            return false;
        }
        if (!spec)
        {
            positional.push_back(w);
            continue;
        }
        FlagUse use;
        use.flag = static_cast<size_t>(spec - syn.flags.data());
        use.position = static_cast<unsigned int>(i);
        if (!out.query)
        {
            // Takes one word for each declared type and moves i past it. For a flag with two
            // doubles in "-t 1 2 box", i goes from 0 to 2 and the outer loop continues at "box".
            // There is no flag test here, so a string argument may begin with a dash.
            for (MSyntax::MArgType t : spec->args)
            {
                if (i + 1 >= words.size())
                {
                    error = "Flag '" + w + "' must be passed a " + typeName(t) + " argument.";
                    return false;
                }
                const std::string& a = words[++i];
                if (!wordFits(a, t))
                {
                    error = "Invalid argument '" + a + "' for flag '" + w + "': expected a " + typeName(t) + ".";
                    return false;
                }
                use.args.push_back(a);
            }
        }
        out.uses.push_back(use);
    }
    // Tested after the loop because -e may stand before or after -q.
    if (out.query && out.edit)
    {
        error = "Query and edit flags cannot be used together.";
        return false;
    }

    // Leading positional words fill the declared command arguments and the rest become objects:
    // with one declared int, "3 a b" gives argument 3 and objects a and b. A missing argument is
    // an error in query mode too.
    size_t p = 0;
    for (MSyntax::MArgType t : syn.commandArgs)
    {
        if (p >= positional.size())
        {
            error = std::string("Missing ") + typeName(t) + " argument.";
            return false;
        }
        if (!wordFits(positional[p], t))
        {
            error = "Invalid argument '" + positional[p] + "': expected a " + typeName(t) + ".";
            return false;
        }
        out.commandArgs.push_back(positional[p++]);
    }
    out.objects.assign(positional.begin() + static_cast<long>(p), positional.end());
    if (syn.objectFormat == MSyntax::kNone && !out.objects.empty())
    {
        error = "Invalid argument '" + out.objects.front() + "'";
        return false;
    }
    if (out.objects.size() > syn.maxObjects)
    {
        error = "Too many objects or values.";
        return false;
    }
    // With selection as default an empty object list is filled from the selection later.
    const bool fromSelection = syn.selectionAsDefault && out.objects.empty();
    if (!fromSelection && out.objects.size() < syn.minObjects)
    {
        error = "Not enough objects or values.";
        return false;
    }
    return true;
}

} // namespace hostimpl

using hostimpl::FlagUse;

MArgParser::MArgParser() : m_parsed(std::make_shared<hostimpl::ParsedArgs>()) {}

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus)
    : m_parsed(std::make_shared<hostimpl::ParsedArgs>())
{
    std::string error;
    // A failed parse shows its error here, and the object still exists with whatever was
    // collected, so the caller learns of the failure from ReturnStatus.
    const bool ok = hostimpl::parseArguments(syntax.hostData(), argList.hostWords(), *m_parsed, error);
    m_parsed->ok = ok;
    if (!ok) MGlobal::displayError(error.c_str());
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kInvalidParameter;
}

MArgParser::MArgParser(const MArgParser& other) = default;
MArgParser& MArgParser::operator=(const MArgParser& other) = default;
MArgParser::~MArgParser() = default;

// The status says whether the syntax declares the flag, the return value whether the call used it.
// A declared flag that was left out gives false with kSuccess.
bool MArgParser::isFlagSet(const char* flag, MStatus* ReturnStatus) const
{
    const bool known = m_parsed->syntax.find(flag ? flag : "") != nullptr;
    if (ReturnStatus) *ReturnStatus = known ? MS::kSuccess : MS::kInvalidParameter;
    return m_parsed->use(flag) != nullptr;
}

bool MArgParser::isEdit(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_parsed->edit;
}

bool MArgParser::isQuery(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return m_parsed->query;
}

unsigned int MArgParser::numberOfFlagsUsed() const { return static_cast<unsigned int>(m_parsed->uses.size()); }

unsigned int MArgParser::numberOfFlagUses(const char* flag) const
{
    unsigned int n = 0;
    while (m_parsed->use(flag, n)) ++n;
    return n;
}

namespace {
// The index-th argument of the flag's first use.
const std::string* flagWord(const hostimpl::ParsedArgs& p, const char* flag, unsigned int index)
{
    // The result is null for a flag that was not used, for an index past its arguments, and in
    // query mode, where flags keep no arguments.
    const FlagUse* u = p.use(flag);
    return u && index < u->args.size() ? &u->args[index] : nullptr;
}

// result is assigned only after a successful conversion, so a caller's default survives. No word
// gives kFailure; a word of the wrong form gives kInvalidParameter.
template <class T, class Conv>
MStatus fromWord(const std::string* w, T& result, Conv conv)
{
    if (!w) return MS::kFailure;
    T v{};
    if (!conv(*w, v)) return MS::kInvalidParameter;
    result = v;
    return MS::kSuccess;
}

bool toString(const std::string& w, MString& v)
{
    v = w.c_str();
    return true;
}
bool toUnsigned(const std::string& w, unsigned int& v)
{
    int i = 0;
    if (!hostimpl::wordToInt(w, i) || i < 0) return false;
    v = static_cast<unsigned int>(i);
    return true;
}
} // namespace

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, bool& result) const
{
    return fromWord(flagWord(*m_parsed, flag, index), result, hostimpl::wordToBool);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, int& result) const
{
    return fromWord(flagWord(*m_parsed, flag, index), result, hostimpl::wordToInt);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const
{
    return fromWord(flagWord(*m_parsed, flag, index), result, toUnsigned);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, double& result) const
{
    return fromWord(flagWord(*m_parsed, flag, index), result, hostimpl::wordToDouble);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MString& result) const
{
    return fromWord(flagWord(*m_parsed, flag, index), result, toString);
}

// v keeps its starting value when the getter fails, so these wrappers return false, 0, 0.0 or a
// default MString along with the status.
bool MArgParser::flagArgumentBool(const char* flag, unsigned int index, MStatus* ReturnStatus) const
{
    bool v = false;
    const MStatus st = getFlagArgument(flag, index, v);
    if (ReturnStatus) *ReturnStatus = st;
    return v;
}
int MArgParser::flagArgumentInt(const char* flag, unsigned int index, MStatus* ReturnStatus) const
{
    int v = 0;
    const MStatus st = getFlagArgument(flag, index, v);
    if (ReturnStatus) *ReturnStatus = st;
    return v;
}
double MArgParser::flagArgumentDouble(const char* flag, unsigned int index, MStatus* ReturnStatus) const
{
    double v = 0.0;
    const MStatus st = getFlagArgument(flag, index, v);
    if (ReturnStatus) *ReturnStatus = st;
    return v;
}
MString MArgParser::flagArgumentString(const char* flag, unsigned int index, MStatus* ReturnStatus) const
{
    MString v;
    const MStatus st = getFlagArgument(flag, index, v);
    if (ReturnStatus) *ReturnStatus = st;
    return v;
}

MStatus MArgParser::getFlagArgumentPosition(const char* flag, unsigned int i, unsigned int& position) const
{
    const FlagUse* u = m_parsed->use(flag, i);
    if (!u) return MS::kFailure;
    position = u->position;
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgumentList(const char* flag, unsigned int i, MArgList& args) const
{
    const FlagUse* u = m_parsed->use(flag, i);
    if (!u) return MS::kFailure;
    // The use's words go after those args already holds; when the use is missing, args stays as it
    // was.
    std::vector<std::string> words = args.hostWords();
    words.insert(words.end(), u->args.begin(), u->args.end());
    args.hostSetWords(std::move(words));
    return MS::kSuccess;
}

MStatus MArgParser::getCommandArgument(unsigned int index, bool& result) const
{
    const auto& a = m_parsed->commandArgs;
    return fromWord(index < a.size() ? &a[index] : nullptr, result, hostimpl::wordToBool);
}
MStatus MArgParser::getCommandArgument(unsigned int index, int& result) const
{
    const auto& a = m_parsed->commandArgs;
    return fromWord(index < a.size() ? &a[index] : nullptr, result, hostimpl::wordToInt);
}
MStatus MArgParser::getCommandArgument(unsigned int index, double& result) const
{
    const auto& a = m_parsed->commandArgs;
    return fromWord(index < a.size() ? &a[index] : nullptr, result, hostimpl::wordToDouble);
}
MStatus MArgParser::getCommandArgument(unsigned int index, MString& result) const
{
    const auto& a = m_parsed->commandArgs;
    return fromWord(index < a.size() ? &a[index] : nullptr, result, toString);
}

MStatus MArgParser::getObjects(MStringArray& result) const
{
    // Replaces what the caller's array held. An empty object list still returns success, and the
    // selection is not consulted here.
    result.clear();
    for (const std::string& o : m_parsed->objects) result.append(MString(o.c_str()));
    return MS::kSuccess;
}
