/*
 * Adds to MArgParser's parsing a check that objects declared as a selection list can be resolved.
 * The constructor and getObjects share namedOrSelected, so both treat names and the default
 * selection alike. The resolved list is not kept, so getObjects looks everything up again.
 */
#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include "command/ArgParsing.h"

namespace {
// Objects named in the call, or the active selection when the syntax takes it as the default.
MStatus namedOrSelected(const hostimpl::ParsedArgs& parsed, MSelectionList& list)
{
    // Cleared so earlier contents do not mix in; after a bad name the list still holds the names
    // added before it.
    list.clear();
    if (parsed.objects.empty() && parsed.syntax.selectionAsDefault) return MGlobal::getActiveSelectionList(list);
    for (const std::string& o : parsed.objects)
        if (!list.add(MString(o.c_str())))
        {
            MGlobal::displayError(MString("No object matches name: ") + o.c_str());
            return MS::kInvalidParameter;
        }
    return MS::kSuccess;
}
} // namespace

MArgDatabase::MArgDatabase() = default;

MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus)
    : MArgParser(syntax, argList, ReturnStatus)
{
    // Selection-list objects must name scene items, as Maya checks while parsing.
    if (m_parsed->ok && m_parsed->syntax.objectFormat == MSyntax::kSelectionList)
    {
        MSelectionList list;
        MStatus st = namedOrSelected(*m_parsed, list);
        // Also catches a default selection that is too small: a minimum of 2 with one item
        // selected fails here.
        if (st && list.length() < m_parsed->syntax.minObjects)
        {
            MGlobal::displayError("Not enough objects or values.");
            st = MS::kInvalidParameter;
        }
        // Stored as well as returned, so the parsed data also records a failure found here.
        m_parsed->ok = st;
        if (ReturnStatus) *ReturnStatus = st;
    }
}

MArgDatabase::MArgDatabase(const MArgDatabase& other) = default;
MArgDatabase& MArgDatabase::operator=(const MArgDatabase& other) = default;
MArgDatabase::~MArgDatabase() = default;

MStatus MArgDatabase::getObjects(MSelectionList& result) const { return namedOrSelected(*m_parsed, result); }
