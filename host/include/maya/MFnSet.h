/*
 * Edits and queries the membership of a set node. Members are named by object, by DAG path with an
 * optional component, or in bulk through a selection list, which is also how getMembers reports
 * them.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MSelectionList.h>

MAYA_NAMESPACE_OPEN

// A set (shading groups included): members are the shapes whose instObjGroups feed dagSetMembers.
class MFnSet : public MFnDependencyNode
{
public:
    enum Restriction
    {
        kNone,
        kVerticesOnly,
        kEdgesOnly,
        kFacetsOnly,
        kEditPointsOnly,
        kRenderableOnly
    };

    MFnSet();
    MFnSet(MObject& object, MStatus* ReturnStatus = NULL);
    MFnSet(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnSet() override;
    MFn::Type type() const override;

    MStatus getMembers(MSelectionList& members, bool flatten) const;
    MStatus addMember(const MObject& obj);
    // A null component, the default, stands for the whole object at the path.
    MStatus addMember(const MDagPath& obj, const MObject& component = MObject::kNullObj);
    MStatus addMembers(const MSelectionList& list);
    MStatus removeMember(const MObject& obj);
    // Unlike in addMember, component has no default here, so removing a whole object by path takes
    // an explicit MObject::kNullObj.
    MStatus removeMember(const MDagPath& obj, const MObject& component);
    MStatus removeMembers(const MSelectionList& list);
    bool isMember(const MObject& object, MStatus* ReturnStatus = NULL) const;
    bool isMember(const MDagPath& object, const MObject& component = MObject::kNullObj,
                  MStatus* ReturnStatus = NULL) const;
    MStatus clear();
    Restriction restriction(MStatus* ReturnStatus = NULL) const;
};

MAYA_NAMESPACE_CLOSE
