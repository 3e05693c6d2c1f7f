/*
 * Collects array elements in a value of its own, apart from the array it is meant for. Fill it
 * through the handles that the add methods return, then pass it to MArrayDataHandle::set; until
 * then the array does not show the changes.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <memory>

MAYA_NAMESPACE_OPEN

// Builds the elements of an array attribute's value; MArrayDataHandle::set installs them.
class MArrayDataBuilder
{
public:
    MArrayDataBuilder(MDataBlock* block, const MObject& attribute, unsigned int numElements,
                      MStatus* ReturnStatus = NULL);
    MArrayDataBuilder(const MArrayDataBuilder& other);
    MArrayDataBuilder& operator=(const MArrayDataBuilder& other);
    ~MArrayDataBuilder();

    MDataHandle addLast(MStatus* ReturnStatus = NULL);
    // Takes a logical index, which may leave gaps: elements 2 and 7 alone make two elements, not
    // eight.
    MDataHandle addElement(unsigned int index, MStatus* ReturnStatus = NULL);
    MArrayDataHandle addLastArray(MStatus* ReturnStatus = NULL);
    MArrayDataHandle addElementArray(unsigned int index, MStatus* ReturnStatus = NULL);
    MStatus removeElement(unsigned int index);
    unsigned int elementCount(MStatus* ReturnStatus = NULL) const;
    MStatus growArray(unsigned int amount);
    MStatus setGrowSize(unsigned int size);

    // Host side: the array-level value the builder fills (its own copy until installed).
    MArrayDataBuilder(std::shared_ptr<hostimpl::Value> value, std::shared_ptr<hostimpl::AttrImpl> attr,
                      hostimpl::NodeImpl* node);
    const std::shared_ptr<hostimpl::Value>& hostValue() const { return m_value; }
    const std::shared_ptr<hostimpl::AttrImpl>& hostAttr() const { return m_attr; }

private:
    std::shared_ptr<hostimpl::Value> m_value;
    std::shared_ptr<hostimpl::AttrImpl> m_attr;
    // A raw pointer, so unlike the two shared_ptr members it does not keep its target alive.
    hostimpl::NodeImpl* m_node = nullptr;
};

MAYA_NAMESPACE_CLOSE
