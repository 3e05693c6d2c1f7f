/*
 * Turns an MArgList and an MSyntax into a parsed result, which the queries then read by flag or by
 * position. MArgDatabase derives from it and adds object lookup as a selection list.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include <memory>

namespace hostimpl {
// Declared only by name, so the parsed layout stays out of plug-in code; a shared_ptr can hold an
// incomplete type.
struct ParsedArgs;
}

MAYA_NAMESPACE_OPEN

// A command's words checked against its syntax.
class MArgParser
{
public:
    MArgParser();
    MArgParser(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus = NULL);
    MArgParser(const MArgParser& other);
    MArgParser& operator=(const MArgParser& other);
    virtual ~MArgParser();

    bool isFlagSet(const char* flag, MStatus* ReturnStatus = NULL) const;
    bool isEdit(MStatus* ReturnStatus = NULL) const;
    bool isQuery(MStatus* ReturnStatus = NULL) const;
    unsigned int numberOfFlagsUsed() const;
    unsigned int numberOfFlagUses(const char* flag) const;

    // The result must be a variable of exactly one of these types, since a non-const reference
    // does not convert: a float or short variable matches none of them.
    MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;

    // The return value carries the argument here, so a failure can be told from a real value only
    // through ReturnStatus.
    bool flagArgumentBool(const char* flag, unsigned int index, MStatus* ReturnStatus = NULL) const;
    int flagArgumentInt(const char* flag, unsigned int index, MStatus* ReturnStatus = NULL) const;
    double flagArgumentDouble(const char* flag, unsigned int index, MStatus* ReturnStatus = NULL) const;
    MString flagArgumentString(const char* flag, unsigned int index, MStatus* ReturnStatus = NULL) const;

    MStatus getFlagArgumentPosition(const char* flag, unsigned int i, unsigned int& position) const;
    MStatus getFlagArgumentList(const char* flag, unsigned int i, MArgList& args) const;

    MStatus getCommandArgument(unsigned int index, bool& result) const;
    MStatus getCommandArgument(unsigned int index, int& result) const;
    MStatus getCommandArgument(unsigned int index, double& result) const;
    MStatus getCommandArgument(unsigned int index, MString& result) const;

    // MArgDatabase declares its own getObjects, which would hide this one without its
    // using-declaration.
    MStatus getObjects(MStringArray& result) const;

protected:
    std::shared_ptr<hostimpl::ParsedArgs> m_parsed;
};

MAYA_NAMESPACE_CLOSE
