#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <functional>
#include <memory>
#include <vector>

MAYA_NAMESPACE_OPEN

// Queued dependency-graph edits: doIt runs the ones not done yet, undoIt reverts all done ones.
class MDGModifier
{
public:
    MDGModifier();
    virtual ~MDGModifier();

    MObject createNode(const MTypeId& typeId, MStatus* ReturnStatus = NULL);
    MObject createNode(const MString& type, MStatus* ReturnStatus = NULL);
    // As Maya: the one-argument form also deletes the parent transforms the node leaves without
    // children (as the delete command does); includeParents false deletes the node alone.
    MStatus deleteNode(const MObject& node);
    MStatus deleteNode(const MObject& node, bool includeParents);
    MStatus renameNode(const MObject& node, const MString& newName);
    MStatus connect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                    const MObject& destAttr);
    MStatus connect(const MPlug& source, const MPlug& dest);
    MStatus disconnect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                       const MObject& destAttr);
    MStatus disconnect(const MPlug& source, const MPlug& dest);
    MStatus newPlugValue(const MPlug& plug, const MObject& plugValue);
    MStatus newPlugValueBool(const MPlug& plug, bool plugValue);
    MStatus newPlugValueChar(const MPlug& plug, char plugValue);
    MStatus newPlugValueDouble(const MPlug& plug, double plugValue);
    MStatus newPlugValueFloat(const MPlug& plug, float plugValue);
    MStatus newPlugValueInt(const MPlug& plug, int plugValue);
    MStatus newPlugValueShort(const MPlug& plug, short plugValue);
    MStatus newPlugValueString(const MPlug& plug, const MString& plugValue);
    MStatus removeMultiInstance(const MPlug& plug, bool breakConnections);
    MStatus commandToExecute(const MString& command);
    MStatus doIt();
    MStatus undoIt();

    // Host side: one queued edit.
    struct Op
    {
        std::function<MStatus()> doIt;
        // Returns nothing, so unlike doIt it cannot report a failure.
        std::function<void()> undoIt;
    };

protected:
    // The closures run after this call has returned, possibly more than once, so they must own
    // what they use and not capture references to locals.
    void queue(std::function<MStatus()> doIt, std::function<void()> undoIt);
    std::vector<std::shared_ptr<Op>> m_ops;
    // Splits m_ops in two: indexes below it are done, the rest are pending. With three edits done
    // it is 3; queue a fourth and doIt runs only index 3.
    size_t m_done = 0;  // ops done so far, in queue order
};

MAYA_NAMESPACE_CLOSE
