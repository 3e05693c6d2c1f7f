/*
 * Gives typed access to one attribute value, either inside a node's data block or held by the
 * handle itself. The as-methods read the value, the set-methods write it, and child() steps down
 * to a part of a compound. The host fills a handle with the value, its attribute, its node and,
 * when the value has no other home, a shared owner that keeps it alive.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFloatVector.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <memory>
#include <vector>

namespace hostimpl {
// Declaring these is enough here, because the handle holds them through pointers, and a shared_ptr
// member may name an incomplete type.
struct Value;
class AttrImpl;
class NodeImpl;
} // namespace hostimpl

MAYA_NAMESPACE_OPEN

// A handle on one value of a node's data block (or on a value read from a plug).
class MDataHandle
{
public:
    MDataHandle();
    MDataHandle(const MDataHandle& other);
    MDataHandle& operator=(const MDataHandle& other);
    ~MDataHandle();

    bool isNumeric() const;
    // The two answers come back through the reference arguments, apart from the bool result.
    bool isGeneric(bool& isNumeric, bool& isNull) const;
    MFnNumericData::Type numericType() const;
    MFnData::Type type() const;
    MObject attribute();
    MObject data();

    // Const applies to the handle and not to the value: these accessors return mutable references,
    // so writing through one changes the value even on a const handle.
    bool& asBool() const;
    char& asChar() const;
    short& asShort() const;
    int& asInt() const;
    float& asFloat() const;
    double& asDouble() const;
    MMatrix& asMatrix() const;
    MFloatMatrix& asFloatMatrix() const;
    double3& asDouble3() const;
    float3& asFloat3() const;
    int3& asInt3() const;
    MVector& asVector() const;
    MFloatVector& asFloatVector() const;
    MString& asString() const;
    MObject asMesh() const;
    MObject asNurbsCurve() const;
    MObject asMeshTransformed() const;

    void setBool(bool);
    void setChar(char);
    void setShort(short);
    void setInt(int);
    void setFloat(float);
    void setDouble(double);
    void set(const MMatrix& val);
    void set(const MFloatMatrix& val);
    void set(const MVector& val);
    void set(const MFloatVector& val);
    void set(const MString& val);
    void setString(const MString& val);
    void set3Float(float, float, float);
    void set3Double(double, double, double);
    void set3Int(int, int, int);
    MStatus set(const MObject& val);
    MStatus setMObject(const MObject& val);
    MStatus copy(const MDataHandle& src);
    MStatus copyWritable(const MDataHandle& src);

    MDataHandle child(const MPlug& plug);
    MDataHandle child(const MObject& attribute);
    void setClean();

    // Host side.
    MDataHandle(hostimpl::Value* value, std::shared_ptr<hostimpl::AttrImpl> attr, hostimpl::NodeImpl* node,
                std::shared_ptr<void> keepAlive = nullptr);
    hostimpl::Value* hostValue() const { return m_value; }
    const std::shared_ptr<hostimpl::AttrImpl>& hostAttr() const { return m_attr; }
    hostimpl::NodeImpl* hostNode() const { return m_node; }
    const std::shared_ptr<void>& hostKeepAlive() const { return m_keep; }
    // The logical indices of the value's place in its node, when it lives in a data block.
    void hostSetIndices(const std::vector<int>& idx) { m_idx = idx; }
    // Returned by reference, so the result is valid for as long as this handle lives and its
    // indices are not set again.
    const std::vector<int>& hostIndices() const { return m_idx; }

private:
    // Not owning. When the value lives in a data block, m_keep has nothing to hold and the block's
    // storage must outlast the handle.
    hostimpl::Value* m_value = nullptr;
    std::shared_ptr<hostimpl::AttrImpl> m_attr;
    hostimpl::NodeImpl* m_node = nullptr;
    std::shared_ptr<void> m_keep;  // owns the value when it does not live in a data block
    std::vector<int> m_idx;
};

MAYA_NAMESPACE_CLOSE
