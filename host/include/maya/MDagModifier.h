/*
 * Extends the inherited edit queue with node creation under a parent and with reparenting; doIt
 * and undoIt are the base class's own.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDGModifier.h>

MAYA_NAMESPACE_OPEN

class MDagModifier : public MDGModifier
{
public:
    MDagModifier();
    ~MDagModifier() override;

    /* Hides the base createNode overloads, so ReturnStatus comes third, after the parent. */
    MObject createNode(const MTypeId& typeId, const MObject& parent = MObject::kNullObj,
                       MStatus* ReturnStatus = NULL);
    MObject createNode(const MString& type, const MObject& parent = MObject::kNullObj,
                       MStatus* ReturnStatus = NULL);
    MStatus reparentNode(const MObject& node, const MObject& newParent = MObject::kNullObj);
};

MAYA_NAMESPACE_CLOSE
