/*
 * Records which flags, command arguments and objects a command accepts; parseArguments later reads
 * that record. Flag names are stored without their leading dash, and lookups drop it too, so "-t"
 * and "t" name the same flag. Calls that refuse their input leave the record unchanged.
 */
#include <maya/MSyntax.h>

#include "command/ArgParsing.h"

namespace hostimpl {

namespace {
std::string undash(const std::string& n) { return !n.empty() && n[0] == '-' ? n.substr(1) : n; }
} // namespace

const FlagSpec* SyntaxData::find(const std::string& name) const
{
    const std::string n = undash(name);
    // A flag with just one name stores the other as empty, and an empty search would match it.
    if (n.empty()) return nullptr;
    for (const FlagSpec& f : flags)
        if (f.shortName == n || f.longName == n) return &f;
    return nullptr;
}

} // namespace hostimpl

using hostimpl::FlagSpec;

MSyntax::MSyntax() : m_data(std::make_shared<hostimpl::SyntaxData>()) {}
// Clones the data itself, so changing one MSyntax does not affect the other.
MSyntax::MSyntax(const MSyntax& other) : m_data(std::make_shared<hostimpl::SyntaxData>(*other.m_data)) {}
MSyntax& MSyntax::operator=(const MSyntax& other)
{
    if (this != &other) m_data = std::make_shared<hostimpl::SyntaxData>(*other.m_data);
    return *this;
}
MSyntax::~MSyntax() = default;

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType a1, MArgType a2, MArgType a3,
                         MArgType a4, MArgType a5, MArgType a6)
{
    FlagSpec f;
    f.shortName = shortName ? shortName : "";
    f.longName = longName ? longName : "";
    if (!f.shortName.empty() && f.shortName[0] == '-') f.shortName.erase(0, 1);
    if (!f.longName.empty() && f.longName[0] == '-') f.longName.erase(0, 1);
    if (f.shortName.empty() && f.longName.empty()) return MS::kInvalidParameter;
    // Both new names are checked against both names of the stored flags: after "t"/"translate",
    // adding "x"/"t" fails.
    if ((!f.shortName.empty() && m_data->find(f.shortName)) || (!f.longName.empty() && m_data->find(f.longName)))
        return MS::kFailure;
    // The first kNoArg ends the list, and f is stored only after the types before it have passed.
    for (MArgType t : {a1, a2, a3, a4, a5, a6})
    {
        if (t == kNoArg) break;
        if (t <= kNoArg || t >= kLastArgType) return MS::kInvalidParameter;
        f.args.push_back(t);
    }
    m_data->flags.push_back(f);
    return MS::kSuccess;
}

MStatus MSyntax::makeFlagMultiUse(const char* flagName)
{
    // find returns a const pointer; walking the flags gives a writable reference to the same
    // entry.
    for (FlagSpec& f : m_data->flags)
        if (&f == m_data->find(flagName ? flagName : ""))
        {
            f.multiUse = true;
            return MS::kSuccess;
        }
    return MS::kFailure;
}

MStatus MSyntax::addArg(MArgType arg)
{
    if (arg <= kNoArg || arg >= kLastArgType) return MS::kInvalidParameter;
    m_data->commandArgs.push_back(arg);
    return MS::kSuccess;
}

void MSyntax::useSelectionAsDefault(bool use) { m_data->selectionAsDefault = use; }

MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects)
{
    return setObjectType(format, minimumObjects, UINT_MAX);
}

MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects)
{
    if (format <= kInvalidObjectFormat || format >= kLastObjectFormat || minimumObjects > maximumObjects)
        return MS::kInvalidParameter;
    m_data->objectFormat = format;
    m_data->minObjects = minimumObjects;
    m_data->maxObjects = maximumObjects;
    return MS::kSuccess;
}

void MSyntax::setMinObjects(unsigned int n)
{
    // Ignored if it would exceed the maximum. To go from 0..1 to 3..5, raise the maximum first.
    if (n <= m_data->maxObjects) m_data->minObjects = n;
}

void MSyntax::setMaxObjects(unsigned int n)
{
    if (n >= m_data->minObjects) m_data->maxObjects = n;
}

void MSyntax::enableQuery(bool supportsQuery) { m_data->query = supportsQuery; }
void MSyntax::enableEdit(bool supportsEdit) { m_data->edit = supportsEdit; }
