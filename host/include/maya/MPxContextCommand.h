#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MArgParser.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace hostimpl { struct ContextAccess; }

MAYA_NAMESPACE_OPEN

// Base of a context command: in creation mode it makes a context (makeObj) and registers it
// under a name; with -edit it runs doEditFlags on that context's command object, with -query
// doQueryFlags.
class MPxContextCommand
{
public:
    MPxContextCommand();
    virtual ~MPxContextCommand();

    virtual MStatus doEditFlags();
    virtual MStatus doQueryFlags();
    virtual MPxContext* makeObj();
    virtual MStatus appendSyntax();

    MStatus setResult(bool result);
    MStatus setResult(int result);
    MStatus setResult(double result);
    MStatus setResult(const MString& result);

    MSyntax _syntax(MStatus* ReturnStatus = NULL) const { return syntax(ReturnStatus); }
    MArgParser _parser(MStatus* ReturnStatus = NULL) const { return parser(ReturnStatus); }

protected:
    MSyntax syntax(MStatus* ReturnStatus = NULL) const;
    MArgParser parser(MStatus* ReturnStatus = NULL) const;

private:
    friend struct hostimpl::ContextAccess;
    MSyntax m_syntax;
    MArgParser m_parser;
};

MAYA_NAMESPACE_CLOSE
