/*
 * Declares static calls that register, query, post and deregister events identified by a string,
 * plus one that ties a callback function to such an event and returns an MCallbackId.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MMessage.h>
#include <maya/MString.h>

MAYA_NAMESPACE_OPEN

class MUserEventMessage : public MMessage
{
public:
    static MStatus registerUserEvent(const MString& event);
    static bool isUserEvent(const MString& event);
    static MStatus deregisterUserEvent(const MString& event);
    static MStatus postUserEvent(const MString& event, void* clientData = NULL);
    static MCallbackId addUserEventCallback(const MString& event, MMessage::MBasicFunction func,
                                            void* clientData = NULL, MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
