/*
 * Turns status codes into text and reports them. perror and pAPIerror both store a StatusReport in
 * the host's record first and print to stderr only when echo is on, so quiet mode loses no report.
 * errorString gives the readable text, and codeName the enumerator's name printed next to it.
 */
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <iostream>

#include "core/HostState.h"

MString MStatus::errorString() const
{
    // Without a default case a compiler can warn about an enumerator that has no text; a value
    // outside the list falls through to the last return.
    switch (m_code)
    {
    case kSuccess: return "Success";
    case kFailure: return "Unexpected Internal Failure";
    case kInsufficientMemory: return "Insufficient Memory";
    case kInvalidParameter: return "Invalid Parameter";
    case kLicenseFailure: return "License Failure";
    case kUnknownParameter: return "Unknown Parameter";
    case kNotImplemented: return "Not Implemented";
    case kNotFound: return "Object Not Found";
    case kEndOfFile: return "End of File";
    }
    return "Unknown Status";
}

static const char* codeName(MStatus::MStatusCode c)
{
    switch (c)
    {
    case MStatus::kSuccess: return "kSuccess";
    case MStatus::kFailure: return "kFailure";
    case MStatus::kInsufficientMemory: return "kInsufficientMemory";
    case MStatus::kInvalidParameter: return "kInvalidParameter";
    case MStatus::kLicenseFailure: return "kLicenseFailure";
    case MStatus::kUnknownParameter: return "kUnknownParameter";
    case MStatus::kNotImplemented: return "kNotImplemented";
    case MStatus::kNotFound: return "kNotFound";
    case MStatus::kEndOfFile: return "kEndOfFile";
    }
    return "kUnknown";
}

void MStatus::perror(const char* text) const
{
    // A null text becomes empty, and the colon goes with it: a failure then prints as "(kFailure):
    // Unexpected Internal Failure".
    const std::string t = text ? text : "";
    hostimpl::recordStatusReport({hostimpl::ReportKind::PError, m_code, t, std::string(), 0});
    if (hostimpl::echo())
        std::cerr << t << (t.empty() ? "" : ": ") << "(" << codeName(m_code) << "): " << errorString() << std::endl;
}

void MStatus::perror(const MString& text) const { perror(text.asChar()); }

void MStatus::pAPIerror(const char* fileName, int lineNumber) const
{
    // The text field stays empty for this kind, and a null file name is stored as an empty string.
    hostimpl::recordStatusReport({hostimpl::ReportKind::PAPIError, m_code, std::string(),
                                  fileName ? fileName : "", lineNumber});
    if (hostimpl::echo())
        std::cerr << "\nAPI error detected in " << (fileName ? fileName : "") << " at line " << lineNumber
                  << "\n(" << codeName(m_code) << "): " << errorString() << std::endl;
}

std::ostream& MAYA_NAMESPACE::operator<<(std::ostream& os, const MStatus& s) { return os << s.errorString(); }
