/*
 * Keeps scene items in the order of a vector and reads them back by position through
 * getDependNode, getDagPath or getPlug. The add overloads accept a name, an object, a path or a
 * plug, and merge combines two whole lists under a chosen strategy. Host code reads the same
 * storage through hostItems.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <vector>

MAYA_NAMESPACE_OPEN

// An ordered list of scene items: dependency nodes, DAG paths (with components) and plugs.
class MSelectionList
{
public:
    enum MergeStrategy
    {
        // With A, B in the list and B, C merged in, the normal strategy gives A, B, C, XOR gives
        // A, C, and removal leaves A.
        kMergeNormal = 0,
        kXORWithList,
        kRemoveFromList
    };

    MSelectionList();
    MSelectionList(const MSelectionList& src);
    MSelectionList& operator=(const MSelectionList& src);
    ~MSelectionList();

    MStatus clear();
    bool isEmpty(MStatus* ReturnStatus = NULL) const;
    unsigned int length(MStatus* ReturnStatus = NULL) const;

    MStatus add(const MString& matchString, const bool searchChildNamespacesToo = false);
    MStatus add(const MObject& object, bool mergeWithExisting = false);
    MStatus add(const MDagPath& object, const MObject& component = MObject::kNullObj,
                bool mergeWithExisting = false);
    MStatus add(const MPlug& plug, const bool mergeWithExisting = false);
    MStatus merge(const MSelectionList& other, MergeStrategy strategy = kMergeNormal);
    // Later items move down by one, so a loop that removes while it walks should run from the last
    // index to the first.
    MStatus remove(unsigned int index);

    MStatus getDependNode(unsigned int index, MObject& depNode) const;
    MStatus getDagPath(unsigned int index, MDagPath& dagPath, MObject& component = MObject::kNullObj) const;
    MStatus getPlug(unsigned int index, MPlug& plug) const;
    MStatus getSelectionStrings(MStringArray& array) const;
    bool hasItem(const MObject& item, MStatus* ReturnStatus = NULL) const;
    bool hasItem(const MDagPath& item, const MObject& component = MObject::kNullObj,
                 MStatus* ReturnStatus = NULL) const;

    // Host side: one selected item.
    struct Item
    {
        MObject node;
        MDagPath path;  // set for DAG items
        MObject component;
        MPlug plug;     // set for plug items
        // With both flags false the item is a plain dependency node and node identifies it.
        bool isDag = false;
        bool isPlug = false;
    };
    // The reference points into this list, so it must not outlive the list, and changing the list
    // can invalidate iterators taken from it.
    const std::vector<Item>& hostItems() const { return m_items; }

private:
    std::vector<Item> m_items;
};

MAYA_NAMESPACE_CLOSE
