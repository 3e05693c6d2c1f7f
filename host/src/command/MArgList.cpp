/*
 * Keeps a command's arguments as plain text words and converts them to typed values when they are
 * read. The readers go through the word converters in hostimpl, which the argument parser uses
 * too, so a word means the same on both paths. The addArg overloads do the reverse and turn values
 * into words at the end of the list.
 */
#include <maya/MArgList.h>

#include <cstdio>
#include <string>

#include "command/ArgParsing.h"

const unsigned int MArgList::kInvalidArgIndex = 0xffffffffu;

MArgList::MArgList() = default;
MArgList::MArgList(const MArgList& other) = default;
MArgList& MArgList::operator=(const MArgList& other) = default;
MArgList::~MArgList() = default;

unsigned int MArgList::length(MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return static_cast<unsigned int>(m_words.size());
}

namespace {
// An index past the end gives kFailure, a word that does not convert gives kInvalidParameter, and
// both return T{}. The range test has to come first, as it keeps words[index] from being read out
// of range.
template <class T, class Conv>
T convert(const std::vector<std::string>& words, unsigned int index, MStatus* st, Conv conv)
{
    T v{};
    const bool ok = index < words.size() && conv(words[index], v);
    if (st) *st = ok ? MS::kSuccess : (index < words.size() ? MS::kInvalidParameter : MS::kFailure);
    return ok ? v : T{};
}
} // namespace

bool MArgList::asBool(unsigned int index, MStatus* ReturnStatus) const
{
    return convert<bool>(m_words, index, ReturnStatus, hostimpl::wordToBool);
}

int MArgList::asInt(unsigned int index, MStatus* ReturnStatus) const
{
    return convert<int>(m_words, index, ReturnStatus, hostimpl::wordToInt);
}

unsigned int MArgList::asUnsigned(unsigned int index, MStatus* ReturnStatus) const
{
    return convert<unsigned int>(m_words, index, ReturnStatus, [](const std::string& w, unsigned int& v) {
        int i = 0;
        // "-1" is refused instead of wrapping to 4294967295.
        if (!hostimpl::wordToInt(w, i) || i < 0) return false;
        v = static_cast<unsigned int>(i);
        return true;
    });
}

double MArgList::asDouble(unsigned int index, MStatus* ReturnStatus) const
{
    return convert<double>(m_words, index, ReturnStatus, hostimpl::wordToDouble);
}

MString MArgList::asString(unsigned int index, MStatus* ReturnStatus) const
{
    const bool ok = index < m_words.size();
    if (ReturnStatus) *ReturnStatus = ok ? MS::kSuccess : MS::kFailure;
    return ok ? MString(m_words[index].c_str()) : MString();
}

unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const
{
    auto matches = [](const std::string& word, const char* flag) {
        // An empty flag would otherwise become "-" and match a lone dash.
        if (!flag || !*flag) return false;
        const std::string f = flag[0] == '-' ? flag : std::string("-") + flag;
        return word == f;
    };
    for (size_t i = 0; i < m_words.size(); ++i)
        if (matches(m_words[i], shortFlag) || matches(m_words[i], longFlag)) return static_cast<unsigned int>(i);
    return kInvalidArgIndex;
}

MStatus MArgList::addArg(bool arg)
{
    m_words.push_back(arg ? "true" : "false");
    return MS::kSuccess;
}
MStatus MArgList::addArg(int arg)
{
    m_words.push_back(std::to_string(arg));
    return MS::kSuccess;
}
MStatus MArgList::addArg(double arg)
{
    char buf[32];
    // Fifteen significant digits keep 0.1 as "0.1", and the longest output fits in the 32 bytes.
    std::snprintf(buf, sizeof buf, "%.15g", arg);
    m_words.push_back(buf);
    return MS::kSuccess;
}
MStatus MArgList::addArg(const MString& arg)
{
    m_words.push_back(arg.asChar());
    return MS::kSuccess;
}
