/*
 * Wraps one status code so that API results can be returned by value, compared with a code or
 * tested directly as a condition. A default-constructed status already means success, so a
 * function that fails has to assign a code explicitly.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MTypes.h>
#include <iosfwd>

MAYA_NAMESPACE_OPEN

// Result of a Maya API call.
class MStatus
{
public:
    enum MStatusCode
    {
        kSuccess = 0,
        kFailure,
        kInsufficientMemory,
        kInvalidParameter,
        kLicenseFailure,
        kUnknownParameter,
        kNotImplemented,
        kNotFound,
        kEndOfFile
    };

    MStatus() : m_code(kSuccess) {}
    MStatus(MStatusCode code) : m_code(code) {}
    MStatus(const MStatus& other) = default;
    MStatus& operator=(const MStatus& other) = default;

    bool operator==(const MStatus& other) const { return m_code == other.m_code; }
    // The overload for a bare code keeps status == MS::kSuccess unambiguous; otherwise conversion
    // to MStatus and conversion to bool would compete.
    bool operator==(MStatusCode code) const { return m_code == code; }
    bool operator!=(const MStatus& other) const { return m_code != other.m_code; }
    bool operator!=(MStatusCode code) const { return m_code != code; }
    // True means success although kSuccess is 0, so a status and its numeric code have opposite
    // truth values.
    operator bool() const { return m_code == kSuccess; }

    bool error() const { return m_code != kSuccess; }
    void clear() { m_code = kSuccess; }
    MStatusCode statusCode() const { return m_code; }
    MString errorString() const;

    void perror(const char* text) const;
    void perror(const MString& text) const;
    void pAPIerror(const char* fileName, int lineNumber) const;

private:
    MStatusCode m_code;
};

std::ostream& operator<<(std::ostream& os, const MStatus& s);

MAYA_NAMESPACE_CLOSE

// Maya spells the codes MS::kSuccess and so on.
using MS = MStatus;
