/*
 * Identifies one occurrence of a node in the DAG by listing the nodes that lead to it. The list
 * matters because an instanced node has several parents, and the node alone does not say which
 * route is meant. Names, matrices and visibility depend on that route.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFn.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <memory>
#include <vector>

MAYA_NAMESPACE_OPEN

// A path through the DAG from the world to a node.
class MDagPath
{
public:
    MDagPath();
    MDagPath(const MDagPath& src);
    MDagPath& operator=(const MDagPath& src);
    ~MDagPath();

    static MStatus getAPathTo(const MObject& node, MDagPath& path);
    // Two parents of the same node give two paths that end in the same object.
    static MStatus getAllPathsTo(const MObject& node, MDagPathArray& paths);

    bool hasFn(MFn::Type type, MStatus* ReturnStatus = NULL) const;
    MFn::Type apiType(MStatus* ReturnStatus = NULL) const;
    bool isValid(MStatus* ReturnStatus = NULL) const;
    MObject node(MStatus* ReturnStatus = NULL) const;
    MObject transform(MStatus* ReturnStatus = NULL) const;
    unsigned int length(MStatus* ReturnStatus = NULL) const;
    unsigned int childCount(MStatus* ReturnStatus = NULL) const;
    MObject child(unsigned int i, MStatus* ReturnStatus = NULL) const;
    MStatus push(const MObject& child);
    MStatus pop(unsigned int num = 1);
    MStatus extendToShape();
    MStatus extendToShapeDirectlyBelow(unsigned int index);
    MStatus numberOfShapesDirectlyBelow(unsigned int& num) const;
    unsigned int instanceNumber(MStatus* ReturnStatus = NULL) const;
    bool isInstanced(MStatus* ReturnStatus = NULL) const;
    MString fullPathName(MStatus* ReturnStatus = NULL) const;
    MString partialPathName(MStatus* ReturnStatus = NULL) const;
    // Includes the end node's own transform, while exclusiveMatrix stops at its parent. If the
    // parent moves x by 2 and the node by 3, this gives 5 and the exclusive one 2.
    MMatrix inclusiveMatrix(MStatus* ReturnStatus = NULL) const;
    MMatrix exclusiveMatrix(MStatus* ReturnStatus = NULL) const;
    MMatrix inclusiveMatrixInverse(MStatus* ReturnStatus = NULL) const;
    MMatrix exclusiveMatrixInverse(MStatus* ReturnStatus = NULL) const;
    bool isVisible(MStatus* ReturnStatus = NULL) const;

    bool operator==(const MDagPath& other) const;

    // Host side: the nodes from the top of the DAG down to the path's end.
    std::vector<MObject>& hostNodes() { return m_nodes; }
    // Read-only twin of the accessor above, which lets host code edit the list directly; each
    // entry must remain a child of the one before it.
    const std::vector<MObject>& hostNodes() const { return m_nodes; }

private:
    std::vector<MObject> m_nodes;
};

MAYA_NAMESPACE_CLOSE
