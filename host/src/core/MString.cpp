/*
 * Implements MString over a std::string, with lengths and positions counted in bytes, so a UTF-8
 * character outside ASCII takes up more than one. Null C strings are treated as empty. Doubles
 * become text in two ways: assignment and += use numberText's significant digits, while set writes
 * a fixed number of decimals. The + operators copy the left side and hand over to +=, so both
 * format alike.
 */
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace {
std::string numberText(double v)
{
    // Maya writes doubles with up to 6 significant digits, like printf's %g.
    std::ostringstream os;
    // 1234567.0 becomes 1.23457e+06, and 2.0 becomes 2 because trailing zeros are dropped.
    os.precision(6);
    os << v;
    return os.str();
}
} // namespace

MString::MString() = default;
MString::MString(const char* s) : m_str(s ? s : "") {}
// Copies exactly len bytes without looking for a terminator, so s must have that many; a negative
// len gives an empty string.
MString::MString(const char* s, int len) : m_str(s ? std::string(s, static_cast<size_t>(std::max(len, 0))) : "") {}
MString::MString(const MString& other) = default;
MString::~MString() = default;

MString& MString::operator=(const MString& other) = default;
MString& MString::operator=(const char* other) { m_str = other ? other : ""; return *this; }
MString& MString::operator=(double value) { m_str = numberText(value); return *this; }

MString& MString::operator+=(const MString& o) { m_str += o.m_str; return *this; }
MString& MString::operator+=(const char* o) { if (o) m_str += o; return *this; }
MString& MString::operator+=(double o) { m_str += numberText(o); return *this; }
MString& MString::operator+=(int o) { m_str += std::to_string(o); return *this; }
MString& MString::operator+=(unsigned int o) { m_str += std::to_string(o); return *this; }
// The float is widened to double, and six digits hide the error this brings: 0.1f still prints as
// 0.1.
MString& MString::operator+=(float o) { m_str += numberText(o); return *this; }

MString MString::operator+(const MString& o) const { MString r(*this); r += o; return r; }
MString MString::operator+(const char* o) const { MString r(*this); r += o; return r; }
MString MString::operator+(double o) const { MString r(*this); r += o; return r; }
MString MAYA_NAMESPACE::operator+(const char* a, const MString& b) { MString r(a); r += b; return r; }

bool MString::operator==(const MString& o) const { return m_str == o.m_str; }
bool MString::operator==(const char* o) const { return m_str == (o ? o : ""); }
bool MString::operator!=(const MString& o) const { return m_str != o.m_str; }
bool MString::operator!=(const char* o) const { return !(*this == o); }
bool MString::operator<(const MString& o) const { return m_str < o.m_str; }

const char* MString::asChar() const { return m_str.c_str(); }
const char* MString::asUTF8() const { return m_str.c_str(); }
unsigned int MString::length() const { return static_cast<unsigned int>(m_str.size()); }
unsigned int MString::numChars() const { return length(); }
bool MString::isEmpty() const { return m_str.empty(); }
void MString::clear() { m_str.clear(); }

int MString::index(char c) const
{
    const auto p = m_str.find(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int MString::rindex(char c) const
{
    const auto p = m_str.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
MString MString::substring(int start, int end) const
{
    const int n = static_cast<int>(m_str.size());
    // end is inclusive: substring(1, 3) of "abcdef" gives "bcd". Bounds outside the text are
    // pulled in, and on an empty text end becomes -1, so the check below returns an empty string.
    if (start < 0) start = 0;
    if (end >= n) end = n - 1;
    if (start > end) return MString();
    return MString(m_str.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1)).c_str());
}
MString MString::substringW(int start, int end) const { return substring(start, end); }

MStatus MString::split(char c, MStringArray& output) const
{
    output.clear();
    std::string cur;
    for (char ch : m_str)
    {
        if (ch == c)
        {
            // Empty pieces are dropped: "a//b/" split at '/' gives "a" and "b".
            if (!cur.empty()) output.append(MString(cur.c_str()));
            cur.clear();
        }
        else
            cur += ch;
    }
    // The last piece has no separator after it, so it is added here.
    if (!cur.empty()) output.append(MString(cur.c_str()));
    return MS::kSuccess;
}

MString& MString::toLowerCase()
{
    // tolower is defined for unsigned char values and EOF, so taking the byte as unsigned char
    // keeps those above 127 from arriving as negative numbers.
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return *this;
}
MString& MString::toUpperCase()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return *this;
}

bool MString::isInt() const
{
    if (m_str.empty()) return false;
    char* end = nullptr;
    std::strtol(m_str.c_str(), &end, 10);
    // The number must reach the end of the text: "12a" stops at 'a' and gives false. Leading white
    // space and a sign are accepted by strtol.
    return end && *end == '\0';
}
bool MString::isDouble() const
{
    if (m_str.empty()) return false;
    char* end = nullptr;
    std::strtod(m_str.c_str(), &end);
    // strtod also reads exponents, so "1e3" counts as a double although isInt refuses it.
    return end && *end == '\0';
}
// Reads the leading number and ignores the rest: "12abc" gives 12, and text without a number gives
// 0.
int MString::asInt() const { return static_cast<int>(std::strtol(m_str.c_str(), nullptr, 10)); }
double MString::asDouble() const { return std::strtod(m_str.c_str(), nullptr); }
float MString::asFloat() const { return static_cast<float>(asDouble()); }

MStatus MString::set(double value) { return set(value, 6); }

MStatus MString::set(double value, int precision)
{
    std::ostringstream os;
    // In fixed notation precision counts the decimals, so set(2.5, 3) gives "2.500".
    os.setf(std::ios::fixed);
    os.precision(precision);
    os << value;
    m_str = os.str();
    return MS::kSuccess;
}

MStatus MString::format(const MString& fmt, const MString& a1, const MString& a2, const MString& a3,
                        const MString& a4, const MString& a5, const MString& a6, const MString& a7,
                        const MString& a8, const MString& a9)
{
    const MString* args[9] = {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    const std::string& f = fmt.m_str;
    // The result grows in a separate string and is stored at the end, because this object may
    // itself be fmt or one of the arguments.
    std::string out;
    for (size_t i = 0; i < f.size(); ++i)
    {
        // The size test comes before the lookups, which keeps them inside the text. "^2s-^1s" with
        // the arguments a and b gives "b-a"; a caret that starts neither form is copied as it is.
        if (f[i] == '^' && i + 2 < f.size() && f[i + 1] >= '1' && f[i + 1] <= '9' && f[i + 2] == 's')
        {
            out += args[f[i + 1] - '1']->m_str;
            // Skips the digit and the s; the loop's own step passes the caret. Inserted text is
            // not scanned again, so a "^1s" inside an argument stays as written.
            i += 2;
        }
        else if (f[i] == '^' && i + 1 < f.size() && f[i + 1] == '^')
        {
            // A doubled caret stands for one, so "^^1s" comes out as "^1s".
            out += '^';
            ++i;
        }
        else
            out += f[i];
    }
    m_str = out;
    return MS::kSuccess;
}

std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MString& s) { return os << s.asChar(); }
