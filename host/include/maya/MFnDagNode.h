/*
 * Extends the dependency-node set with the DAG: parents, children, paths, instances and the local
 * transformation. It can be attached through a node object or through a path, and a given path is
 * kept in m_path. The difference matters for instanced nodes, where one object has several paths
 * and the object alone does not say which is meant.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>

MAYA_NAMESPACE_OPEN

class MFnDagNode : public MFnDependencyNode
{
public:
    enum
    {
        // Default index for addChild, meaning that the child goes after the existing ones. As the
        // value is 255, that number cannot also be used as a plain position.
        kNextPos = 0xff
    };

    MFnDagNode();
    MFnDagNode(MObject& object, MStatus* ReturnStatus = NULL);
    MFnDagNode(const MObject& object, MStatus* ReturnStatus = NULL);
    MFnDagNode(const MDagPath& object, MStatus* ReturnStatus = NULL);
    ~MFnDagNode() override;
    MFn::Type type() const override;

    // Declaring this overload hides the inherited setObject versions, which is why both are
    // redeclared below.
    MStatus setObject(const MDagPath& path);
    MStatus setObject(MObject& object) override;
    MStatus setObject(const MObject& object) override;

    MObject create(const MTypeId& typeId, const MObject& parent = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    MObject create(const MTypeId& typeId, const MString& name, const MObject& parent = MObject::kNullObj,
                   MStatus* ReturnStatus = NULL);
    MObject create(const MString& type, const MObject& parent = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    MObject create(const MString& type, const MString& name, const MObject& parent = MObject::kNullObj,
                   MStatus* ReturnStatus = NULL);

    unsigned int parentCount(MStatus* ReturnStatus = NULL) const;
    // Valid indices run from 0 to parentCount() - 1; an instanced node has more than one parent.
    MObject parent(unsigned int i, MStatus* ReturnStatus = NULL) const;
    // With keepExistingParents false the child is moved; with true it gains another parent and
    // becomes an instance.
    MStatus addChild(MObject& child, unsigned int index = kNextPos, bool keepExistingParents = false);
    MStatus removeChild(MObject& child);
    unsigned int childCount(MStatus* ReturnStatus = NULL) const;
    MObject child(unsigned int i, MStatus* ReturnStatus = NULL) const;
    bool hasChild(const MObject& node, MStatus* ReturnStatus = NULL) const;
    bool hasParent(const MObject& node, MStatus* ReturnStatus = NULL) const;

    MStatus getPath(MDagPath& path) const;
    MDagPath dagPath(MStatus* ReturnStatus = NULL) const;
    MStatus getAllPaths(MDagPathArray& paths) const;
    MString fullPathName(MStatus* ReturnStatus = NULL) const;
    MString partialPathName(MStatus* ReturnStatus = NULL) const;
    MMatrix transformationMatrix(MStatus* ReturnStatus = NULL) const;
    bool isInstanced(bool indirect = true, MStatus* ReturnStatus = NULL) const;
    unsigned int instanceCount(bool total, MStatus* ReturnStatus = NULL) const;

    bool isIntermediateObject(MStatus* ReturnStatus = NULL) const;
    MStatus setIntermediateObject(bool isIntermediate);

    // In Maya the two arrays run in parallel: comps[i] holds the members that belong to sets[i].
    MStatus getConnectedSetsAndMembers(unsigned int instanceNumber, MObjectArray& sets, MObjectArray& comps,
                                       bool renderableSetsOnly) const;

protected:
    MDagPath m_path;  // Host side: the path given, when the set was attached through one
};

MAYA_NAMESPACE_CLOSE
