#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

MAYA_NAMESPACE_OPEN

// Base of plug-in commands. The command engine creates them through the registered creator,
// calls doIt, and keeps undoable ones on its undo queue.
class MPxCommand
{
public:
    MPxCommand();
    virtual ~MPxCommand();

    virtual MStatus doIt(const MArgList& args);
    virtual MStatus undoIt();
    virtual MStatus redoIt();
    virtual bool isUndoable() const;
    virtual bool hasSyntax() const;

    MSyntax syntax() const;
    MString commandString() const;
    MStatus setCommandString(const MString& str);

    static void displayInfo(const MString& theInfo);
    static void displayWarning(const MString& theWarning, bool showLineNumber = false);
    static void displayError(const MString& theError, bool showLineNumber = false);

    static void clearResult();
    static void setResult(bool result);
    static void setResult(int result);
    static void setResult(unsigned int result);
    static void setResult(double result);
    static void setResult(const char* result);
    static void setResult(const MString& result);
    static void setResult(const MIntArray& result);
    static void setResult(const MDoubleArray& result);
    static void setResult(const MStringArray& result);
    static void appendToResult(bool result);
    static void appendToResult(int result);
    static void appendToResult(double result);
    static void appendToResult(const char* result);
    static void appendToResult(const MString& result);
    static void appendToResult(const MStringArray& result);

    // Host side: the syntax the engine parsed the call with.
    void hostSetSyntax(const MSyntax& syntax) { m_syntax = syntax; }

private:
    MString m_commandString;
    MSyntax m_syntax;
};

MAYA_NAMESPACE_CLOSE
