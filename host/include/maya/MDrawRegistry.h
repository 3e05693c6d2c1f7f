/*
 * Lets a plug-in tie a geometry override creator to a draw classification string, and undo that
 * later with the same classification and registrant id.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

MAYA_NAMESPACE_OPEN

namespace MHWRender {

class MDrawRegistry
{
public:
    // A plain function pointer, so a creator must be a static or free function.
    typedef MPxGeometryOverride* (*GeometryOverrideCreator)(const MObject& obj);

    static MStatus registerGeometryOverrideCreator(const MString& drawClassification, const MString& registrantId,
                                                   GeometryOverrideCreator creator);
    static MStatus deregisterGeometryOverrideCreator(const MString& drawClassification,
                                                     const MString& registrantId);
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE
