/*
 * Creates mesh data objects and binds the function set to an existing or a newly made one,
 * reporting through a status pointer that may be null.
 */
#include <maya/MFnMeshData.h>

#include "core/HostState.h"
#include "mesh/MeshData.h"

MFnMeshData::MFnMeshData() = default;

MFnMeshData::MFnMeshData(MObject& object, MStatus* ReturnStatus)
{
    const MStatus st = attach(object);
    if (ReturnStatus) *ReturnStatus = st;
}

MFnMeshData::MFnMeshData(const MObject& object, MStatus* ReturnStatus)
{
    const MStatus st = attach(object);
    if (ReturnStatus) *ReturnStatus = st;
}

MFnMeshData::~MFnMeshData() = default;

MFn::Type MFnMeshData::type() const { return MFn::kMeshData; }

MObject MFnMeshData::create(MStatus* ReturnStatus)
{
    const MStatus st = hostimpl::faultFor("MFnMeshData::create");
    // Checked before anything is built, so a planned failure returns a null MObject and leaves
    // m_object as it was.
    if (!st)
    {
        if (ReturnStatus) *ReturnStatus = st;
        return MObject();
    }
    MObject data(std::make_shared<hostimpl::MeshDataImpl>());
    m_object = data;
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return data;
}
