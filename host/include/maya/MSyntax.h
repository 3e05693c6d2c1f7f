/*
 * Collects the flags, positional arguments and object rules that a command declares, which
 * argument parsing then follows. The declarations live behind a shared pointer, so hostShared can
 * hand out a second object whose additions show up in the first. A command declares its flags with
 * addFlag before refining them with makeFlagMultiUse.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>

namespace hostimpl {
// An incomplete type is enough here because shared_ptr can hold one, so plug-ins that include this
// header do not need its definition.
struct SyntaxData;
}

MAYA_NAMESPACE_OPEN

// Flags, arguments and objects a command accepts.
class MSyntax
{
public:
    enum MArgType
    {
        kInvalidArgType,
        kNoArg,
        kBoolean,
        kLong,
        kDouble,
        kString,
        kUnsigned,
        kDistance,
        kAngle,
        kTime,
        kSelectionItem,
        kLastArgType
    };

    enum MObjectFormat
    {
        kInvalidObjectFormat,
        kNone,
        kStringObjects,
        kSelectionList,
        kLastObjectFormat
    };

    MSyntax();
    MSyntax(const MSyntax& other);
    MSyntax& operator=(const MSyntax& other);
    virtual ~MSyntax();

    // Up to six values may follow a flag; the kNoArg defaults mean that a flag declared by its
    // names alone is a plain switch.
    MStatus addFlag(const char* shortName, const char* longName, MArgType argType1 = kNoArg,
                    MArgType argType2 = kNoArg, MArgType argType3 = kNoArg, MArgType argType4 = kNoArg,
                    MArgType argType5 = kNoArg, MArgType argType6 = kNoArg);
    MStatus makeFlagMultiUse(const char* flagName);
    MStatus addArg(MArgType arg);

    void useSelectionAsDefault(bool useSelectionAsDefault);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects = 0);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects, unsigned int maximumObjects);
    void setMinObjects(unsigned int minimumObjectCount);
    void setMaxObjects(unsigned int maximumObjectCount);

    void enableQuery(bool supportsQuery = true);
    void enableEdit(bool supportsEdit = true);

    // Host side: the declared syntax.
    const hostimpl::SyntaxData& hostData() const { return *m_data; }
    // Host side: a syntax object that shares this one's declarations (what a context
    // command's syntax() hands out, so appendSyntax adds to the command's own syntax).
    MSyntax hostShared() const { MSyntax s(nullptr); s.m_data = m_data; return s; }

private:
    // Leaves m_data null, which hostShared fills in straight away; hostData dereferences the
    // pointer and must not run before that.
    explicit MSyntax(std::nullptr_t) {}
    std::shared_ptr<hostimpl::SyntaxData> m_data;
};

MAYA_NAMESPACE_CLOSE
