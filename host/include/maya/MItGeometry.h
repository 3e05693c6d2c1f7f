#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <memory>

namespace hostimpl { class MeshAccess; }

MAYA_NAMESPACE_OPEN

// Iterator over the points of a geometry (a mesh's vertices, in vertex order). Built on a data
// handle it reads and writes the data the handle holds, in object space; the group id (a
// deformer's component membership) is not used: every vertex is visited.
class MItGeometry
{
public:
    MItGeometry(MDataHandle& dataHandle, unsigned int groupId, bool readOnly = true, MStatus* ReturnStatus = NULL);
    MItGeometry(MDataHandle& dataHandle, bool readOnly = true, MStatus* ReturnStatus = NULL);
    MItGeometry(MObject& dagObject, MStatus* ReturnStatus = NULL);
    MItGeometry(const MDagPath& dagPath, MStatus* ReturnStatus = NULL);
    virtual ~MItGeometry();

    bool isDone(MStatus* ReturnStatus = NULL) const;
    MStatus next();
    MStatus reset();
    int index(MStatus* ReturnStatus = NULL) const;
    int count(MStatus* ReturnStatus = NULL) const;
    int exactCount(MStatus* ReturnStatus = NULL);
    MPoint position(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL) const;
    MVector normal(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL) const;
    MStatus setPosition(const MPoint& point, MSpace::Space space = MSpace::kObject);
    MStatus allPositions(MPointArray& positions, MSpace::Space space = MSpace::kObject) const;
    // Needs one point per vertex (extra points are ignored); fewer leave the geometry unchanged.
    MStatus setAllPositions(const MPointArray& positions, MSpace::Space space = MSpace::kObject);

private:
    MStatus init(MStatus st);
    std::unique_ptr<hostimpl::MeshAccess> m_mesh;
    int m_index = 0;
    int m_count = 0;
};

MAYA_NAMESPACE_CLOSE
