/*
 * Carries a command's words as plain strings, in order, and converts them only when read. Host
 * code fills the list in one go and plug-in code can append to it; MArgParser takes the result
 * together with an MSyntax.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <string>
#include <vector>

MAYA_NAMESPACE_OPEN

// The words a command was called with: flags keep their '-', strings are unquoted.
class MArgList
{
public:
    MArgList();
    MArgList(const MArgList& other);
    MArgList& operator=(const MArgList& other);
    ~MArgList();

    unsigned int length(MStatus* ReturnStatus = NULL) const;

    bool asBool(unsigned int index, MStatus* ReturnStatus = NULL) const;
    int asInt(unsigned int index, MStatus* ReturnStatus = NULL) const;
    unsigned int asUnsigned(unsigned int index, MStatus* ReturnStatus = NULL) const;
    double asDouble(unsigned int index, MStatus* ReturnStatus = NULL) const;
    MString asString(unsigned int index, MStatus* ReturnStatus = NULL) const;

    unsigned int flagIndex(const char* shortFlag, const char* longFlag = NULL) const;

    // The argument type picks the overload. A string literal converts to bool before it converts
    // to MString, so wrap text in MString explicitly.
    MStatus addArg(bool arg);
    MStatus addArg(int arg);
    MStatus addArg(double arg);
    MStatus addArg(const MString& arg);

    static const unsigned int kInvalidArgIndex;

    // Host side: the words.
    const std::vector<std::string>& hostWords() const { return m_words; }
    void hostSetWords(std::vector<std::string> words) { m_words = std::move(words); }

private:
    // No type is stored beside a word, so values added as bool, int or double are held as text as
    // well.
    std::vector<std::string> m_words;
};

MAYA_NAMESPACE_CLOSE
