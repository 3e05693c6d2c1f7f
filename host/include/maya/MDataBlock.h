/*
 * Gives a node's compute access to its attribute values, addressed by plug or by attribute object,
 * as single handles or array handles. The block stores no values itself, just a pointer to the
 * host node. A compute usually reads its inputs, writes through output handles and then marks the
 * plug clean.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

MAYA_NAMESPACE_OPEN

// The values of one node during its compute. inputValue evaluates what it reads;
// outputValue hands out a writable value without evaluating it.
class MDataBlock
{
public:
    MDataBlock(const MDataBlock& other);
    MDataBlock& operator=(const MDataBlock& other);
    ~MDataBlock();

    MDataHandle inputValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MDataHandle inputValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MDataHandle outputValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MDataHandle outputValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MArrayDataHandle inputArrayValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MArrayDataHandle inputArrayValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MArrayDataHandle outputArrayValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MArrayDataHandle outputArrayValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    // In Maya a compute calls this after writing an output, so that the next read does not compute
    // the plug again.
    MStatus setClean(const MPlug& plug);
    MStatus setClean(const MObject& attribute);
    bool isClean(const MPlug& plug);
    bool isClean(const MObject& attribute);
    MStatus setContext(const MDGContext& context);

    // Host side.
    explicit MDataBlock(hostimpl::NodeImpl* node) : m_node(node) {}
    hostimpl::NodeImpl* hostNode() const { return m_node; }

private:
    // A raw pointer does not keep the node alive, so the node must outlast the block's use.
    hostimpl::NodeImpl* m_node = nullptr;
};

MAYA_NAMESPACE_CLOSE
