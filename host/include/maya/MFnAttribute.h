/*
 * Reads and changes the settings that attribute kinds share, such as whether an attribute can be
 * read, written, connected, stored or keyed. The specialised attribute sets derive from this class
 * and add creation. A plug-in typically creates an attribute through one of those and then calls
 * the setters here before adding the attribute to its node type.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnBase.h>
#include <maya/MString.h>

MAYA_NAMESPACE_OPEN

// Flags common to every attribute kind.
class MFnAttribute : public MFnBase
{
public:
    // Decides what happens to an element of an array attribute when its connection is broken: it
    // is removed, goes back to its default, or stays as it is.
    enum DisconnectBehavior
    {
        kDelete,
        kReset,
        kNothing
    };

    MFnAttribute();
    MFnAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnAttribute() override;
    MFn::Type type() const override;

    MString name(MStatus* ReturnStatus = NULL) const;
    MString shortName(MStatus* ReturnStatus = NULL) const;
    // For a child of a compound attribute, the parent is that compound.
    MObject parent(MStatus* ReturnStatus = NULL) const;

    bool isReadable(MStatus* ReturnStatus = NULL) const;
    bool isWritable(MStatus* ReturnStatus = NULL) const;
    bool isConnectable(MStatus* ReturnStatus = NULL) const;
    bool isStorable(MStatus* ReturnStatus = NULL) const;
    bool isCached(MStatus* ReturnStatus = NULL) const;
    bool isArray(MStatus* ReturnStatus = NULL) const;
    bool indexMatters(MStatus* ReturnStatus = NULL) const;
    bool isKeyable(MStatus* ReturnStatus = NULL) const;
    bool isHidden(MStatus* ReturnStatus = NULL) const;
    bool usesArrayDataBuilder(MStatus* ReturnStatus = NULL) const;
    bool isChannelBoxFlagSet(MStatus* ReturnStatus = NULL) const;
    bool internal(MStatus* ReturnStatus = NULL) const;
    bool isAffectsAppearance(MStatus* ReturnStatus = NULL) const;
    DisconnectBehavior disconnectBehavior(MStatus* ReturnStatus = NULL) const;

    MStatus setReadable(bool state);
    MStatus setWritable(bool state);
    MStatus setConnectable(bool state);
    MStatus setStorable(bool state);
    MStatus setCached(bool state);
    MStatus setArray(bool state);
    MStatus setIndexMatters(bool state);
    MStatus setKeyable(bool state);
    MStatus setHidden(bool state);
    // In Maya, output arrays whose elements are created during compute need this set before an
    // array data builder can be used.
    MStatus setUsesArrayDataBuilder(bool state);
    MStatus setChannelBox(bool state);
    MStatus setInternal(bool state);
    MStatus setAffectsAppearance(bool state);
    MStatus setAffectsWorldSpace(bool state);
    MStatus setDisconnectBehavior(DisconnectBehavior behavior);
    // Affects the label shown in the interface, not the name scripts use.
    MStatus setNiceNameOverride(const MString& localizedName);
};

MAYA_NAMESPACE_CLOSE
