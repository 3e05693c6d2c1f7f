#pragma once
// The stand-in dependency graph: attributes, per-node values, connections, the scene and the
// evaluation rules (dirty propagation, pull on read, compute).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MFn.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MFloatMatrix.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include "core/ObjectImpl.h"
#include "plugin/Registry.h"

namespace hostimpl {

enum class AttrKind { Numeric, Typed, Compound, Matrix, Message, Enum };

class AttrImpl : public ObjectImpl
{
public:
    MFn::Type apiType() const override;
    bool hasFn(MFn::Type t) const override { return t == apiType() || t == MFn::kAttribute || t == MFn::kBase; }
    const char* typeName() const override { return "attribute"; }

    AttrKind kind = AttrKind::Numeric;
    std::string longName, shortName;
    MFnNumericData::Type numericType = MFnNumericData::kInvalid;
    MFnData::Type dataType = MFnData::kInvalid;
    bool floatMatrix = false;
    int components = 1;  // numeric: 1, 2 or 3 values
    double defaults[4] = {0, 0, 0, 0};
    std::shared_ptr<DataImpl> defaultData;
    bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
    double minV[4] = {0, 0, 0, 0}, maxV[4] = {0, 0, 0, 0};
    double softMin = 0, softMax = 0;
    bool array = false, storable = true, readable = true, writable = true, keyable = false, hidden = false,
         connectable = true, indexMatters = true, usesArrayDataBuilder = false, cached = true, internal = false,
         channelBox = false, isAngle = false;
    MFnAttribute::DisconnectBehavior disconnectBehavior = MFnAttribute::kNothing;
    std::vector<std::pair<std::string, short>> enumFields;

    std::vector<std::shared_ptr<AttrImpl>> children;
    AttrImpl* parent = nullptr;
    int childIndex = -1;
    // A component (X, Y, Z) of a numeric parent: its value lives in the parent's value.
    bool isComponent() const { return parent && parent->kind == AttrKind::Numeric; }
    std::vector<AttrImpl*> chain();  // top-level attribute first
    std::weak_ptr<AttrImpl> self;
    MObject object() const { return MObject(std::static_pointer_cast<ObjectImpl>(self.lock())); }
};

std::shared_ptr<AttrImpl> newAttrImpl(AttrKind kind, const std::string& longName, const std::string& shortName);
MObject makeNumericAttr(const std::string& full, const std::string& brief, MFnNumericData::Type t, double def,
                        const char* suffixes);

std::shared_ptr<AttrImpl> attrOf(const MObject& o);

// Typed data kinds the graph itself stores.
class StringDataImpl : public DataImpl
{
public:
    MFn::Type apiType() const override { return MFn::kStringData; }
    bool hasFn(MFn::Type t) const override { return t == MFn::kStringData || t == MFn::kData || t == MFn::kBase; }
    std::shared_ptr<DataImpl> clone() const override { return std::make_shared<StringDataImpl>(*this); }
    MString str;
};

class MatrixDataImpl : public DataImpl
{
public:
    MFn::Type apiType() const override { return MFn::kMatrixData; }
    bool hasFn(MFn::Type t) const override { return t == MFn::kMatrixData || t == MFn::kData || t == MFn::kBase; }
    std::shared_ptr<DataImpl> clone() const override { return std::make_shared<MatrixDataImpl>(*this); }
    MMatrix matrix;
    MFloatMatrix fmatrix;  // the float view MDataHandle::asFloatMatrix hands out
};

template <class Array, MFn::Type TYPE>
class ArrayDataImpl : public DataImpl
{
public:
    MFn::Type apiType() const override { return TYPE; }
    bool hasFn(MFn::Type t) const override { return t == TYPE || t == MFn::kData || t == MFn::kBase; }
    std::shared_ptr<DataImpl> clone() const override { return std::make_shared<ArrayDataImpl>(*this); }
    Array array;
};

using FloatArrayDataImpl = ArrayDataImpl<MFloatArray, MFn::kFloatArrayData>;
using IntArrayDataImpl = ArrayDataImpl<MIntArray, MFn::kIntArrayData>;
using DoubleArrayDataImpl = ArrayDataImpl<MDoubleArray, MFn::kDoubleArrayData>;
using PointArrayDataImpl = ArrayDataImpl<MPointArray, MFn::kPointArrayData>;

// The value of one attribute at one place in a node. An array attribute's value keeps its
// elements; an element (or a non-array attribute) keeps its number, data or children.
struct Value
{
    union
    {
        bool b[4];
        char c[4];
        short s[4];
        int i[4];
        float f[4];
        double d[4];
    } u;
    std::shared_ptr<DataImpl> data;
    std::vector<Value> children;
    std::map<unsigned, Value> elements;
    bool dirty = false;       // this value must be recomputed or pulled
    bool dirtyBelow = false;  // some value below it is dirty
    Value() { u.d[0] = u.d[1] = u.d[2] = u.d[3] = 0; }
};

// Counts changes of array element sets anywhere in the graph; caches of element positions
// compare it to know they still hold.
unsigned long long& elementsRevision();
inline void elementsChanged() { ++elementsRevision(); }

// Counts changes of the graph itself (connections made or broken, nodes entering or leaving the
// scene): networked plugs taken before the last one are refused.
unsigned long long& graphRevision();
inline void graphChanged() { ++graphRevision(); }
// The refused uses of networked plugs since the last reset, one line each.
std::vector<std::string>& staleNetworkedPlugUses();

Value makeValue(const AttrImpl& a, bool dirty);  // one instance (an element, or a non-array attribute)
Value makeSlot(const AttrImpl& a, bool dirty);   // an attribute at its place (array level for arrays)
double getNum(const AttrImpl& a, const Value& v, int comp);
void setNum(const AttrImpl& a, Value& v, int comp, double x);
std::shared_ptr<DataImpl> defaultDataFor(const AttrImpl& a);

class NodeImpl;

// An attribute of a node with the logical index of each array level (-1: none).
struct PlugKey
{
    AttrImpl* attr = nullptr;
    std::vector<int> idx;
    bool operator==(const PlugKey& o) const { return attr == o.attr && idx == o.idx; }
    bool operator<(const PlugKey& o) const { return attr != o.attr ? attr < o.attr : idx < o.idx; }
};

struct Connection
{
    std::weak_ptr<NodeImpl> srcNode, dstNode;
    PlugKey src, dst;
};

enum class BuiltinKind { None, Transform, Mesh, ShadingEngine, Camera };

// What every node of one type shares.
struct TypeDef
{
    std::shared_ptr<NodeTypeInfo> info;
    BuiltinKind builtin = BuiltinKind::None;
    MFn::Type apiType = MFn::kDependencyNode;
    bool isDag = false, isShape = false, isDeformer = false;
    std::vector<std::shared_ptr<AttrImpl>> attrs;  // top-level, in order
    std::map<AttrImpl*, int> rootIndex;
    std::vector<std::pair<AttrImpl*, AttrImpl*>> affects;
    std::set<AttrImpl*> computed;  // attributes (and their descendants) something affects
    AttrImpl* find(const std::string& name) const;
};

std::shared_ptr<TypeDef> typeDefFor(const std::shared_ptr<NodeTypeInfo>& info);

class NodeImpl : public ObjectImpl
{
public:
    MFn::Type apiType() const override { return type->apiType; }
    bool hasFn(MFn::Type t) const override;
    const char* typeName() const override { return type->info->name.c_str(); }
    ~NodeImpl() override;

    std::shared_ptr<TypeDef> type;
    std::string name;
    std::vector<Value> values;  // one per top-level attribute
    MPxNode* user = nullptr;    // owned
    std::weak_ptr<NodeImpl> self;
    std::weak_ptr<NodeImpl> parent;  // DAG
    std::vector<std::shared_ptr<NodeImpl>> children;
    std::vector<std::shared_ptr<Connection>> in, out;
    bool inScene = false;
    bool deleted = false;      // taken out of the scene by a delete (undo may bring it back)
    bool destroyed = false;    // deleted for good: the plug-in's object is gone
    int burials = 0;           // records of deletes that can still bring the node back
    bool constructed = false;  // postConstructor has run
    bool locked = false;
    int computeCount = 0;
    MObject object() const { return MObject(std::static_pointer_cast<ObjectImpl>(self.lock())); }
};

std::shared_ptr<NodeImpl> nodeOf(const MObject& o);
inline NodeImpl* nodePtr(const MObject& o) { return dynamic_cast<NodeImpl*>(o.impl().get()); }
// Fills an optional ReturnStatus.
inline void setStatus(MStatus* st, bool good, MStatus::MStatusCode bad = MStatus::kFailure)
{
    if (st) *st = good ? MStatus::kSuccess : bad;
}

// The constructors every function set has: attach to the object, report how it went.
#define HOST_FN_CTORS(Cls)                                                                   \
    Cls::Cls() = default;                                                                    \
    Cls::Cls(MObject& object, MStatus* ReturnStatus)                                         \
    {                                                                                        \
        MStatus st = attach(object);                                                         \
        if (ReturnStatus) *ReturnStatus = st;                                                \
    }                                                                                        \
    Cls::Cls(const MObject& object, MStatus* ReturnStatus)                                   \
    {                                                                                        \
        MStatus st = attach(object);                                                         \
        if (ReturnStatus) *ReturnStatus = st;                                                \
    }                                                                                        \
    Cls::~Cls() = default;

// ---- scene -------------------------------------------------------------------------------------
struct Scene
{
    std::vector<std::shared_ptr<NodeImpl>> nodes;  // creation order
    MSelectionList selection;
};
Scene& scene();
void resetScene();

// Makes a node of a registered type (not yet in the scene); null when the type is unknown.
std::shared_ptr<NodeImpl> makeNode(const std::string& typeName, MStatus* st = nullptr);
std::shared_ptr<NodeImpl> makeNode(const MTypeId& id, MStatus* st = nullptr);
// Puts a node into the scene under a unique name derived from want (or from its type).
void addToScene(const std::shared_ptr<NodeImpl>& n, const std::string& want,
                const std::shared_ptr<NodeImpl>& parent = nullptr);
std::string uniqueName(const std::string& want, const NodeImpl* except = nullptr);
NodeImpl* findNode(const std::string& name);

// Everything deleteNode takes away, so undo can put it back.
struct DeletedNodes
{
    struct Item
    {
        std::shared_ptr<NodeImpl> node;
        std::weak_ptr<NodeImpl> parent;
        size_t sceneIndex = 0;
        size_t childIndex = 0;
    };
    std::vector<Item> items;
    std::vector<std::shared_ptr<Connection>> connections;
    // Shared by every copy (an undo entry, a modifier): when the last copy goes, the nodes still
    // deleted are destroyed, their plug-in objects with them, as nothing can bring them back.
    struct Burial
    {
        std::vector<std::weak_ptr<NodeImpl>> nodes;
        ~Burial();
    };
    std::shared_ptr<Burial> burial;
};
// Deletes a deleted node's plug-in object; handles to the node stay, and stay invalid.
void destroyNode(NodeImpl& n);
DeletedNodes deleteNodes(const std::shared_ptr<NodeImpl>& n, bool includeParents);
void restoreNodes(const DeletedNodes& d);

// ---- plugs and evaluation ---------------------------------------------------------------------
MPlug makePlug(const NodeImpl& n, const PlugKey& k);
PlugKey keyOf(const MPlug& p);
bool fullySpecified(const PlugKey& k);
// Where the plug's value lives; create makes missing elements. comp gets the numeric component.
Value* findValue(NodeImpl& n, const PlugKey& k, bool create, int* comp = nullptr);
// The plug's value brought up to date (pulled through connections, computed when dirty).
Value* evaluate(NodeImpl& n, const PlugKey& k, int* comp = nullptr);
// Like evaluate, for reads that must not bring a missing element into being: an element that
// is neither stored, connected nor computed reads as its default, held in scratch.
Value* evaluateForRead(NodeImpl& n, const PlugKey& k, Value& scratch, int* comp = nullptr);
void ensureClean(NodeImpl& n, const PlugKey& k, Value& v);
// After the plug's value changed: dirties what it affects and what it feeds.
void propagateDirty(NodeImpl& n, const PlugKey& k);
void markDirty(NodeImpl& n, const PlugKey& k);
// The source connection of the plug itself, or null.
Connection* incoming(const NodeImpl& n, const PlugKey& k);
// Adds a connection to the lists of its two nodes, or takes it out of them.
void attachConnection(const std::shared_ptr<Connection>& c);
void detachConnection(const std::shared_ptr<Connection>& c);
// An element destination whose attribute says kDelete goes when its connection does.
void dropDisconnectedElement(NodeImpl& n, const PlugKey& k);
bool isPrefixOf(const PlugKey& a, const PlugKey& b);  // a is b or one of its ancestors (wildcards in a)

// Direct sets (clamped by min/max) with dirty propagation.
MStatus setPlugNumber(const MPlug& p, double x);
MStatus setPlugNumbers(const MPlug& p, const double* x, int n);
MStatus setPlugData(const MPlug& p, const std::shared_ptr<DataImpl>& d);
MStatus setPlugString(const MPlug& p, const MString& s);

MStatus connectPlugs(const MPlug& src, const MPlug& dst, bool force = false);
MStatus disconnectPlugs(const MPlug& src, const MPlug& dst);
// Removes an array element; with breakConnections its connections go, else it fails when connected.
MStatus removeElement(const MPlug& element, bool breakConnections,
                      std::vector<std::shared_ptr<Connection>>* removedConnections = nullptr,
                      std::shared_ptr<Value>* removedValue = nullptr);
void restoreElement(const MPlug& element, const std::shared_ptr<Value>& value,
                    const std::vector<std::shared_ptr<Connection>>& connections);
// A plug's value as it stood, to put back on undo; when the plug's element did not exist, undo
// removes the first missing element again.
struct ValueSnapshot
{
    std::shared_ptr<NodeImpl> node;
    PlugKey key;
    std::shared_ptr<Value> value;
    PlugKey missing;  // the first element on the way that did not exist (attr null: none)
};
ValueSnapshot takeSnapshot(const MPlug& p);
void restoreSnapshot(const ValueSnapshot& s);

void copyValue(Value& dst, const AttrImpl& da, int dcomp, const Value& src, const AttrImpl& sa, int scomp);

// ---- DAG ------------------------------------------------------------------------------------
MMatrix localMatrix(NodeImpl& n);
MMatrix worldMatrix(NodeImpl& n);
// A DAG shape with intermediateObject set (kept for history, not drawn).
bool isIntermediate(NodeImpl& n);
MDagPath pathTo(const std::shared_ptr<NodeImpl>& n);
std::string fullPath(const NodeImpl& n);

// Host-side attributes of the built-in types, for the scene code.
struct BuiltinAttrs
{
    std::shared_ptr<AttrImpl> translate, rotate, scale, matrix, worldMatrix, visibility, intermediateObject,
        instObjGroups, inMesh, outMesh, worldMesh, cachedInMesh, dagSetMembers, message;
};
BuiltinAttrs& builtinAttrs();

} // namespace hostimpl
