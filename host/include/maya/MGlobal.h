/*
 * Groups static calls that act on the whole session, so no object is needed: messages to the user,
 * stored option variables, running script commands and the active selection. The overloads of one
 * name differ in the type of the value they take or fill.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

MAYA_NAMESPACE_OPEN

class MGlobal
{
public:
    /* Says how a given list is combined with the current selection. With kXORWithList, items
       already selected are dropped and the others added: A, B combined with B, C leaves A, C. */
    enum ListAdjustment
    {
        kReplaceList,
        kXORWithList,
        kAddToList,
        kRemoveFromList,
        kAddToHeadOfList
    };

    static void displayInfo(const MString& theMessage);
    static void displayWarning(const MString& theWarning);
    static void displayError(const MString& theError);

    /* The argument's type picks the overload: a bool is promoted to int and a float to double. */
    static bool setOptionVarValue(const MString& name, int value);
    static bool setOptionVarValue(const MString& name, double value);
    static bool setOptionVarValue(const MString& name, const MString& value);

    static MStatus executeCommand(const MString& command, bool displayEnabled = false, bool undoEnabled = false);
    /* The type of the result variable picks the overload. A literal cannot bind to the result
       reference, so executeCommand(cmd, 1) calls the form without a result and turns display on. */
    static MStatus executeCommand(const MString& command, MString& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, double& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MStringArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MIntArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MString executeCommandStringResult(const MString& command, bool displayEnabled = false,
                                              bool undoEnabled = false, MStatus* ReturnStatus = NULL);

    static MStatus getActiveSelectionList(MSelectionList& dest, bool orderedSelectionIfAvailable = false);
    /* Replaces the selection unless another mode is passed. */
    static MStatus setActiveSelectionList(const MSelectionList& src, ListAdjustment mode = kReplaceList);
};

MAYA_NAMESPACE_CLOSE
