/*
 * Implements MelValue, a tagged value in which type says which of the fields i, f, s, v, ia, fa
 * and sa counts. The of... functions, emptyArray() and fromResult() build values, while asInt(),
 * asDouble(), asString() and truthy() read them as another type. convertedTo() combines both,
 * moving array contents through element() and setElement(), which do the conversion per element.
 * toResult() and fromResult() translate to and from MelResult.
 */
#include "command/MelValue.h"

#include <cstdlib>

#include <maya/MString.h>

namespace hostimpl {

// Leaves the number format to MString, so floats read the same in strings, vectors and word lists.
// The text is copied into the returned string before s and its buffer go away.
std::string melNumberText(double x)
{
    MString s;
    s += x;
    return s.asChar();
}

const char* melTypeName(MelValue::Type t)
{
    switch (t)
    {
    case MelValue::Int: return "int";
    case MelValue::Float: return "float";
    case MelValue::String: return "string";
    case MelValue::Vector: return "vector";
    case MelValue::IntArray: return "int[]";
    case MelValue::FloatArray: return "float[]";
    case MelValue::StringArray: return "string[]";
    }
    // Reached only for a value outside the enumerators listed above.
    return "?";
}

MelValue MelValue::ofInt(int x)
{
    MelValue r;
    r.type = Int;
    r.i = x;
    return r;
}
MelValue MelValue::ofFloat(double x)
{
    MelValue r;
    r.type = Float;
    r.f = x;
    return r;
}
MelValue MelValue::ofString(std::string x)
{
    MelValue r;
    r.type = String;
    r.s = std::move(x);
    return r;
}
MelValue MelValue::ofVector(double x, double y, double z)
{
    MelValue r;
    r.type = Vector;
    r.v[0] = x;
    r.v[1] = y;
    r.v[2] = z;
    return r;
}
MelValue MelValue::emptyArray(Type arrayType)
{
    MelValue r;
    r.type = arrayType;
    return r;
}

// Scalars are taken from the first entry of the matching list, or become zero or an empty string
// if that list is empty. A result of kind None becomes an empty string.
MelValue MelValue::fromResult(const MelResult& r)
{
    MelValue v;
    switch (r.kind)
    {
    case MelResult::None: return ofString("");
    case MelResult::Int: return ofInt(r.ints.empty() ? 0 : r.ints[0]);
    case MelResult::Double: return ofFloat(r.doubles.empty() ? 0.0 : r.doubles[0]);
    case MelResult::String: return ofString(r.strings.empty() ? std::string() : r.strings[0]);
    case MelResult::IntArray: v.type = IntArray; v.ia = r.ints; return v;
    case MelResult::DoubleArray: v.type = FloatArray; v.fa = r.doubles; return v;
    case MelResult::StringArray: v.type = StringArray; v.sa = r.strings; return v;
    }
    return v;
}

// MelResult gets a Vector as three doubles, so the type doesn't survive a round trip: fromResult()
// returns it as a FloatArray of length 3.
MelResult MelValue::toResult() const
{
    MelResult r;
    switch (type)
    {
    case Int: r.kind = MelResult::Int; r.ints = {i}; break;
    case Float: r.kind = MelResult::Double; r.doubles = {f}; break;
    case String: r.kind = MelResult::String; r.strings = {s}; break;
    case Vector: r.kind = MelResult::DoubleArray; r.doubles = {v[0], v[1], v[2]}; break;
    case IntArray: r.kind = MelResult::IntArray; r.ints = ia; break;
    case FloatArray: r.kind = MelResult::DoubleArray; r.doubles = fa; break;
    case StringArray: r.kind = MelResult::StringArray; r.strings = sa; break;
    }
    return r;
}

// Counts elements of the array types only; a Vector gives 0, so code that walks its components
// uses 3 directly.
size_t MelValue::arraySize() const
{
    switch (type)
    {
    case IntArray: return ia.size();
    case FloatArray: return fa.size();
    case StringArray: return sa.size();
    default: return 0;
    }
}

// Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. A string counts by its leading
// number, so "3.7cm" gives 3 and "abc" gives 0. A Vector gives its first component, an array 0.
int MelValue::asInt() const
{
    switch (type)
    {
    case Int: return i;
    case Float: return static_cast<int>(f);
    case String: return static_cast<int>(std::strtod(s.c_str(), nullptr));
    case Vector: return static_cast<int>(v[0]);
    default: return 0;
    }
}

double MelValue::asDouble() const
{
    switch (type)
    {
    case Int: return i;
    case Float: return f;
    case String: return std::strtod(s.c_str(), nullptr);
    case Vector: return v[0];
    default: return 0.0;
    }
}

std::string MelValue::asString() const
{
    switch (type)
    {
    case Int: return std::to_string(i);
    case Float: return melNumberText(f);
    case String: return s;
    case Vector: return melNumberText(v[0]) + " " + melNumberText(v[1]) + " " + melNumberText(v[2]);
    // Only arrays get here. appendWords() in turn calls asString() only for Int, Float and String,
    // so the two don't recurse endlessly.
    default:
    {
        std::vector<std::string> w;
        appendWords(w);
        std::string r;
        for (const auto& x : w) r += (r.empty() ? "" : " ") + x;
        return r;
    }
    }
}

// Vectors and arrays are tested first because asDouble() would look at the first component or
// return 0. An array is true when it has elements, even if they are zeros. A string goes by its
// number, so "abc" is false.
bool MelValue::truthy() const
{
    if (type == Vector) return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0;
    if (isArray()) return arraySize() != 0;
    return asDouble() != 0.0;
}

MelValue::Type MelValue::elementType(Type arrayType)
{
    return arrayType == IntArray ? Int : arrayType == FloatArray ? Float : String;
}

// Types other than Int and Float map to StringArray, Vector included.
MelValue::Type MelValue::arrayTypeOf(Type elementType)
{
    return elementType == Int ? IntArray : elementType == Float ? FloatArray : StringArray;
}

MelValue MelValue::convertedTo(Type t) const
{
    if (t == type) return *this;
    switch (t)
    {
    case Int: return ofInt(asInt());
    case Float: return ofFloat(asDouble());
    case String: return ofString(asString());
    case Vector:
        // Missing components stay 0 and extra elements are dropped: {1, 2} becomes <<1, 2, 0>>.
        if (type == FloatArray || type == IntArray)
        {
            MelValue r = ofVector(0, 0, 0);
            for (size_t k = 0; k < 3 && k < arraySize(); ++k) r.v[k] = element(k).asDouble();
            return r;
        }
        // A scalar fills all three components, so 5 becomes <<5, 5, 5>>. A StringArray also lands
        // here and gives zeros, as asDouble() is 0 for arrays.
        return ofVector(asDouble(), asDouble(), asDouble());
    default:
    {
        // setElement() grows r and converts to its element type: <<1.5, 2, 3>> as int[] becomes
        // {1, 2, 3}. A scalar ends up as an array of one.
        MelValue r = emptyArray(t);
        if (isArray())
            for (size_t k = 0; k < arraySize(); ++k) r.setElement(k, element(k));
        else if (type == Vector)
            for (size_t k = 0; k < 3; ++k) r.setElement(k, ofFloat(v[k]));
        else
            r.setElement(0, *this);
        return r;
    }
    }
}

// Reading past the end gives zero or an empty string and doesn't grow the array. A scalar returns
// itself whatever the index.
MelValue MelValue::element(size_t index) const
{
    switch (type)
    {
    case IntArray: return ofInt(index < ia.size() ? ia[index] : 0);
    case FloatArray: return ofFloat(index < fa.size() ? fa[index] : 0.0);
    case StringArray: return ofString(index < sa.size() ? sa[index] : std::string());
    case Vector: return ofFloat(index < 3 ? v[index] : 0.0);
    default: return *this;
    }
}

// Writing past the end of an array grows it and fills the gap: setting index 4 of {1, 2} leaves
// five elements, with 0 at 2 and 3. A Vector ignores indices above 2, and scalars ignore the call.
void MelValue::setElement(size_t index, const MelValue& value)
{
    switch (type)
    {
    case IntArray:
        if (index >= ia.size()) ia.resize(index + 1, 0);
        ia[index] = value.asInt();
        break;
    case FloatArray:
        if (index >= fa.size()) fa.resize(index + 1, 0.0);
        fa[index] = value.asDouble();
        break;
    case StringArray:
        if (index >= sa.size()) sa.resize(index + 1);
        sa[index] = value.asString();
        break;
    case Vector:
        if (index < 3) v[index] = value.asDouble();
        break;
    default: break;
    }
}

// Adds one word per array element or vector component, so an empty array adds nothing, while a
// scalar adds exactly one word even if it is an empty string.
void MelValue::appendWords(std::vector<std::string>& words) const
{
    switch (type)
    {
    case IntArray:
        for (int x : ia) words.push_back(std::to_string(x));
        break;
    case FloatArray:
        for (double x : fa) words.push_back(melNumberText(x));
        break;
    case StringArray: words.insert(words.end(), sa.begin(), sa.end()); break;
    case Vector:
        for (double x : v) words.push_back(melNumberText(x));
        break;
    default: words.push_back(asString()); break;
    }
}

} // namespace hostimpl
