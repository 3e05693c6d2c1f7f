#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnData.h>

MAYA_NAMESPACE_OPEN

// Base of the geometry-data function sets (mesh data and the like).
class MFnGeometryData : public MFnData
{
public:
    MFnGeometryData();
    MFnGeometryData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnGeometryData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnGeometryData() override;
    MFn::Type type() const override;
};

MAYA_NAMESPACE_CLOSE
