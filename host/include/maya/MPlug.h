#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <vector>

MAYA_NAMESPACE_OPEN

// A plug: an attribute of one node, with the logical indices of its array levels.
class MPlug
{
public:
    MPlug();
    MPlug(const MPlug& in);
    MPlug(const MObject& node, const MObject& attribute);
    ~MPlug();
    MPlug& operator=(const MPlug& other);

    MObject attribute(MStatus* ReturnStatus = NULL) const;
    MObject node(MStatus* ReturnStatus = NULL) const;
    MString name(MStatus* ReturnStatus = NULL) const;
    // The flags are positional, so long names need all six arguments: partialName(true, false,
    // false, false, false, true) asks for the node name and long names.
    MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                        bool includeInstancedIndices = false, bool useAlias = false,
                        bool useFullAttributePath = false, bool useLongNames = false,
                        MStatus* ReturnStatus = NULL) const;
    MString info(MStatus* ReturnStatus = NULL) const;

    bool isNull(MStatus* ReturnStatus = NULL) const;
    bool isArray(MStatus* ReturnStatus = NULL) const;
    bool isElement(MStatus* ReturnStatus = NULL) const;
    bool isCompound(MStatus* ReturnStatus = NULL) const;
    bool isChild(MStatus* ReturnStatus = NULL) const;
    bool isNetworked(MStatus* ReturnStatus = NULL) const;
    bool isConnected(MStatus* ReturnStatus = NULL) const;
    bool isDestination(MStatus* ReturnStatus = NULL) const;
    bool isSource(MStatus* ReturnStatus = NULL) const;
    bool isKeyable(MStatus* ReturnStatus = NULL) const;
    bool isLocked(MStatus* ReturnStatus = NULL) const;
    MStatus setLocked(bool locked);

    unsigned int logicalIndex(MStatus* ReturnStatus = NULL) const;
    // Changes this plug in place, whereas elementByLogicalIndex is const and returns another plug.
    MStatus selectAncestorLogicalIndex(unsigned int index, const MObject& attribute = MObject::kNullObj);
    MPlug elementByLogicalIndex(unsigned int logicalIndex, MStatus* ReturnStatus = NULL) const;
    // Physical indices are dense and logical ones may have gaps: if only elements 2 and 7 exist,
    // physical index 1 is logical index 7. Loops up to numElements therefore belong with this
    // call, not with elementByLogicalIndex.
    MPlug elementByPhysicalIndex(unsigned int physicalIndex, MStatus* ReturnStatus = NULL) const;
    unsigned int numElements(MStatus* ReturnStatus = NULL) const;
    // Unlike numElements this is not const, since it evaluates the array before counting.
    unsigned int evaluateNumElements(MStatus* ReturnStatus = NULL);
    unsigned int getExistingArrayAttributeIndices(MIntArray& indices, MStatus* ReturnStatus = NULL);
    unsigned int numConnectedElements(MStatus* ReturnStatus = NULL) const;

    unsigned int numChildren(MStatus* ReturnStatus = NULL) const;
    MPlug child(MObject& attr, MStatus* ReturnStatus = NULL) const;
    MPlug child(unsigned int index, MStatus* ReturnStatus = NULL) const;
    MPlug parent(MStatus* ReturnStatus = NULL) const;
    MPlug array(MStatus* ReturnStatus = NULL) const;

    // The flags describe this plug's own role: asDst asks for the plug feeding it, asSrc for the
    // plugs it feeds.
    bool connectedTo(MPlugArray& array, bool asDst, bool asSrc, MStatus* ReturnStatus = NULL) const;
    MPlug source(MStatus* ReturnStatus = NULL) const;
    bool destinations(MPlugArray& theDestinations, MStatus* ReturnStatus = NULL) const;

    // The variable's type picks the overload. Because these are non-const references, a long or an
    // enum variable will not bind to the int version and needs a real int.
    MStatus getValue(MObject& val) const;
    MStatus getValue(MString& val) const;
    MStatus getValue(double& val) const;
    MStatus getValue(float& val) const;
    MStatus getValue(int& val) const;
    MStatus getValue(short& val) const;
    MStatus getValue(bool& val) const;
    MStatus getValue(MDataHandle& val) const;

    MStatus setValue(const MObject& val);
    MStatus setValue(const MString& val);
    // Needed for string literals: without this overload a literal would convert to bool in
    // preference to MString, and setValue("abc") would store true.
    MStatus setValue(const char* val);
    MStatus setValue(double val);
    MStatus setValue(float val);
    // An unsigned argument matches no numeric overload exactly and makes the call ambiguous, so
    // cast it first.
    MStatus setValue(int val);
    MStatus setValue(short val);
    MStatus setValue(bool val);
    MStatus setValue(const MDataHandle& val);

    bool asBool(MStatus* ReturnStatus = NULL) const;
    short asShort(MStatus* ReturnStatus = NULL) const;
    int asInt(MStatus* ReturnStatus = NULL) const;
    float asFloat(MStatus* ReturnStatus = NULL) const;
    double asDouble(MStatus* ReturnStatus = NULL) const;
    MString asString(MStatus* ReturnStatus = NULL) const;
    MObject asMObject(MStatus* ReturnStatus = NULL) const;
    MDataHandle asMDataHandle(MStatus* ReturnStatus = NULL) const;
    MStatus setMDataHandle(const MDataHandle& handle);
    // Pairs with asMDataHandle: hand the handle back here once done with it, or its data is not
    // released.
    void destructHandle(MDataHandle& handle) const;

    MStatus setBool(bool val);
    MStatus setShort(short val);
    MStatus setInt(int val);
    MStatus setFloat(float val);
    MStatus setDouble(double val);
    MStatus setString(const MString& val);
    MStatus setMObject(const MObject& val);

    bool operator==(const MPlug& other) const;
    bool operator!=(const MPlug& other) const;
    // Ignores node and indices, so plugs on two different nodes can both equal the same attribute.
    // Compare with another MPlug to tell them apart.
    bool operator==(const MObject& attr) const;  // the plug's attribute is attr
    bool operator!=(const MObject& attr) const;

    // Host side: the logical index of each level of the attribute's path from the top-level
    // attribute down to the plug's own (-1 where the level is not an array or has no index).
    const std::vector<int>& hostIndices() const { return m_indices; }
    std::vector<int>& hostIndices() { return m_indices; }
    void hostSet(const MObject& node, const MObject& attr, const std::vector<int>& indices);
    // Host side: as in Maya, a networked plug (findPlug with wantNetworkedPlug, a connection
    // query, or a plug reached from one) must not be used once the dependency graph has changed
    // (a connection, a disconnection, a node created or deleted). Such a use is refused.
    bool hostNetworked() const { return m_networked; }
    void hostSetNetworked(bool networked);
    // The same plug, not networked: what the host keeps of a plug it is handed for later.
    MPlug hostPlain() const;
    // True, with an error report naming the call, for a networked plug taken before the graph
    // last changed.
    bool hostStale(const char* call) const;

private:
    MObject m_node;
    MObject m_attr;
    std::vector<int> m_indices;
    bool m_networked = false;
    unsigned long long m_graphRevision = 0;  // of the graph when the networked plug was taken
};

MAYA_NAMESPACE_CLOSE
