#pragma once
// A MEL value: int, float, string, vector or an array of int, float or string.
#include <string>
#include <vector>

#include "command/Mel.h"

namespace hostimpl {

struct MelValue
{
    enum Type { Int, Float, String, Vector, IntArray, FloatArray, StringArray };

    Type type = String;
    int i = 0;
    double f = 0.0;
    std::string s;
    double v[3] = {0.0, 0.0, 0.0};
    std::vector<int> ia;
    std::vector<double> fa;
    std::vector<std::string> sa;

    static MelValue ofInt(int x);
    static MelValue ofFloat(double x);
    static MelValue ofString(std::string x);
    static MelValue ofVector(double x, double y, double z);
    static MelValue emptyArray(Type arrayType);
    static MelValue fromResult(const MelResult& r);

    bool isArray() const { return type == IntArray || type == FloatArray || type == StringArray; }
    bool isNumber() const { return type == Int || type == Float; }
    size_t arraySize() const;

    int asInt() const;
    double asDouble() const;
    std::string asString() const;
    bool truthy() const;

    // The value as a declared variable of type t holds it (MEL's implicit conversions).
    MelValue convertedTo(Type t) const;
    // Element access of arrays; get() of an index past the end gives the element type's default.
    MelValue element(size_t index) const;
    void setElement(size_t index, const MelValue& value);
    static Type elementType(Type arrayType);
    static Type arrayTypeOf(Type elementType);

    // Command words: arrays flattened, vectors as three numbers.
    void appendWords(std::vector<std::string>& words) const;
    MelResult toResult() const;
};

// MEL's text for numbers: ints as decimal, floats like Maya prints them.
std::string melNumberText(double x);
const char* melTypeName(MelValue::Type t);

} // namespace hostimpl
