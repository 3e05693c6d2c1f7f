#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnGeometryData.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

MAYA_NAMESPACE_OPEN

// Mesh data: the value of a mesh attribute, and the owner MFnMesh::create fills.
class MFnMeshData : public MFnGeometryData
{
public:
    MFnMeshData();
    MFnMeshData(MObject& object, MStatus* ReturnStatus = NULL);
    MFnMeshData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnMeshData() override;
    MFn::Type type() const override;

    // New, empty mesh data; the function set is attached to it.
    MObject create(MStatus* ReturnStatus = NULL);
};

MAYA_NAMESPACE_CLOSE
