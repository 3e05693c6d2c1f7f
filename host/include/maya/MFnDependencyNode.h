/*
 * Works on a dependency node as a whole: creating it by type id or type name, naming it, and
 * finding its attributes, plugs and connections. A create call makes the node, after which the
 * other methods query or change the attached one. findPlug is the way from here to attribute
 * values.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnBase.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

MAYA_NAMESPACE_OPEN

class MFnDependencyNode : public MFnBase
{
public:
    MFnDependencyNode();
    MFnDependencyNode(MObject& object, MStatus* ReturnStatus = NULL);
    MFnDependencyNode(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnDependencyNode() override;
    MFn::Type type() const override;

    MObject create(const MTypeId& typeId, MStatus* ReturnStatus = NULL);
    MObject create(const MTypeId& typeId, const MString& name, MStatus* ReturnStatus = NULL);
    MObject create(const MString& type, MStatus* ReturnStatus = NULL);
    MObject create(const MString& type, const MString& name, MStatus* ReturnStatus = NULL);

    MTypeId typeId(MStatus* ReturnStatus = NULL) const;
    MString typeName(MStatus* ReturnStatus = NULL) const;
    MString name(MStatus* ReturnStatus = NULL) const;
    MString absoluteName(MStatus* ReturnStatus = NULL) const;
    /* Returns the name the node really got, which in Maya can differ from the request when that
       name is taken. */
    MString setName(const MString& name, bool createNamespace = false, MStatus* ReturnStatus = NULL);

    /* In Maya, true asks for a plug that exists in the network, while false accepts one that is
       not there yet. */
    MPlug findPlug(const MString& attrName, bool wantNetworkedPlug, MStatus* ReturnStatus = NULL) const;
    MPlug findPlug(const MObject& attr, bool wantNetworkedPlug, MStatus* ReturnStatus = NULL) const;

    MObject attribute(const MString& attrName, MStatus* ReturnStatus = NULL) const;
    unsigned int attributeCount(MStatus* ReturnStatus = NULL) const;
    /* The index runs from 0 to attributeCount() - 1. */
    MObject attribute(unsigned int index, MStatus* ReturnStatus = NULL) const;
    bool hasAttribute(const MString& name, MStatus* ReturnStatus = NULL) const;
    MStatus getConnections(MPlugArray& array) const;

    /* In Maya this is null for built-in nodes, so test it before casting. */
    MPxNode* userNode(MStatus* ReturnStatus = NULL) const;
    bool isFromReferencedFile(MStatus* ReturnStatus = NULL) const;
    bool isLocked(MStatus* ReturnStatus = NULL) const;
};

MAYA_NAMESPACE_CLOSE
