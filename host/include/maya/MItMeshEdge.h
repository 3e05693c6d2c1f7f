#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <memory>

namespace hostimpl { class MeshCursor; }

MAYA_NAMESPACE_OPEN

// Iterator over the edges of a mesh. Edges are numbered in order of first appearance walking
// the polygons' sides; an edge's vertex 0 is where the side starts in its first polygon.
class MItMeshEdge
{
public:
    MItMeshEdge(MObject& polyObject, MStatus* ReturnStatus = NULL);
    MItMeshEdge(const MDagPath& polyObject, MObject& component = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    virtual ~MItMeshEdge();

    bool isDone(MStatus* ReturnStatus = NULL);
    MStatus next();
    MStatus reset();
    int count(MStatus* ReturnStatus = NULL);
    int index(MStatus* ReturnStatus = NULL) const;
    MStatus setIndex(int index, int& prevIndex);

    // Vertex 0 or 1 of the edge.
    int index(int whichVertex, MStatus* ReturnStatus = NULL);
    int vertexId(int whichVertex, MStatus* ReturnStatus = NULL) const;
    MPoint point(int whichVertex, MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL);
    bool onBoundary(MStatus* ReturnStatus = NULL);
    int getConnectedFaces(MIntArray& faceList, MStatus* ReturnStatus = NULL) const;
    MStatus numConnectedFaces(int& faceCount) const;

private:
    std::unique_ptr<hostimpl::MeshCursor> m_cursor;
};

MAYA_NAMESPACE_CLOSE
