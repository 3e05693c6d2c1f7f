#pragma once
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace MHWRender {

class MPxGeometryOverride;

class MDrawRegistry
{
public:
    typedef MPxGeometryOverride* (*GeometryOverrideCreator)(const MObject& obj);

    static MStatus registerGeometryOverrideCreator(const MString& drawClassification, const MString& registrantId,
                                                   GeometryOverrideCreator creator);
    static MStatus deregisterGeometryOverrideCreator(const MString& drawClassification,
                                                     const MString& registrantId);
};

} // namespace MHWRender
