/*
 * Wraps a std::string behind Maya's string interface, with overloads that turn numbers into text
 * as they are assigned or appended. Searching, slicing and splitting sit beside parsing back to
 * numbers, where isInt and isDouble let a caller check the text before asInt or asDouble reads it.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <iosfwd>
#include <string>

MAYA_NAMESPACE_OPEN

class MString
{
public:
    MString();
    MString(const char* charString);
    MString(const char* charString, int charLength);
    MString(const MString& other);
    ~MString();

    MString& operator=(const MString& other);
    MString& operator=(const char* other);
    MString& operator=(double value);

    MString& operator+=(const MString& other);
    MString& operator+=(const char* other);
    MString& operator+=(double other);
    MString& operator+=(int other);
    MString& operator+=(unsigned int other);
    MString& operator+=(float other);

    MString operator+(const MString& other) const;
    MString operator+(const char* other) const;
    // An int or float on the right is converted to double and takes this overload, whereas
    // operator+= has an overload for each numeric type.
    MString operator+(double other) const;

    bool operator==(const MString& other) const;
    bool operator==(const char* other) const;
    bool operator!=(const MString& other) const;
    bool operator!=(const char* other) const;
    bool operator<(const MString& other) const;

    // The pointer belongs to the string, so copy the text if it must survive a change to the
    // string or its destruction.
    const char* asChar() const;
    const char* asUTF8() const;
    // Counts bytes while numChars counts characters, so the two differ once the text holds
    // multibyte characters.
    unsigned int length() const;
    unsigned int numChars() const;
    bool isEmpty() const;
    void clear();

    // As in Maya, -1 means the character was not found, hence the signed return type.
    int index(char c) const;
    int rindex(char c) const;
    // Both ends are inclusive, as in Maya: substring(1, 3) of "abcdef" is "bcd".
    MString substring(int start, int end) const;
    MString substringW(int start, int end) const;
    MStatus split(char c, MStringArray& output) const;
    MString& toLowerCase();
    MString& toUpperCase();

    bool isInt() const;
    bool isDouble() const;
    int asInt() const;
    double asDouble() const;
    float asFloat() const;

    MStatus set(double value);
    MStatus set(double value, int precision);

    // Replaces ^1s ... ^9s in fmt by the arguments.
    MStatus format(const MString& fmt, const MString& arg1, const MString& arg2 = MString(),
                   const MString& arg3 = MString(), const MString& arg4 = MString(),
                   const MString& arg5 = MString(), const MString& arg6 = MString(),
                   const MString& arg7 = MString(), const MString& arg8 = MString(),
                   const MString& arg9 = MString());

private:
    std::string m_str;
};

// A member operator cannot have a char pointer on its left, so "a" + str needs this free function.
MString operator+(const char* a, const MString& b);
std::ostream& operator<<(std::ostream& os, const MString& s);

MAYA_NAMESPACE_CLOSE
