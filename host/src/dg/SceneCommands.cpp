// The host's scene-editing MEL commands: createNode, setAttr, getAttr, connectAttr, disconnectAttr,
// removeMultiInstance, select, delete, rename, listConnections, polyPlane, polyCube, deformer.
#include <climits>
#include <cmath>
#include <cstdlib>

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MSelectionList.h>

#include "command/Builtins.h"
#include "command/ArgParsing.h"
#include "core/HostState.h"
#include "dg/Dg.h"
#include "dg/DgAccess.h"
#include "mesh/Primitives.h"

namespace hostimpl {

namespace {

// Used in both directions: setAttr multiplies by kPi / 180 and getAttr by 180 / kPi, so an angle
// of 90 is stored as about 1.5708 and reads back as 90.
constexpr double kPi = 3.14159265358979323846;

// Shows the message as "command: text" and hands back the code, so a command can leave with a
// single return. The commands here set call.undo after their last call to this, so a command that
// fails leaves no undo step behind.
MStatus fail(const std::string& cmd, const std::string& text, MStatus::MStatusCode code = MS::kFailure)
{
    MGlobal::displayError(MString((cmd + ": " + text).c_str()));
    return code;
}

// A leading dash is not enough, because negative numbers are ordinary values: in "setAttr a.tx -5"
// the word "-5" parses as a number and stays a value, while "-f" does not and is a flag. A lone
// "-" is too short to be one.
bool isFlag(const std::string& w)
{
    if (w.size() < 2 || w[0] != '-') return false;
    double d;
    return !wordToDouble(w, d);
}

// Words split into flags (with their following words) and the rest.
struct Words
{
    // Words that are neither flags nor values taken by a flag, in the order typed. The commands
    // read their objects, attributes and values from here by position.
    std::vector<std::string> rest;
    // Flag names without their dash, in the order typed. A repeated flag has several entries here,
    // and flag() finds the first.
    std::vector<std::pair<std::string, std::vector<std::string>>> flags;
    // Takes the short and long spelling together and returns the values of the first match. Null
    // means the flag was not given; a pointer to an empty list means it was given without values,
    // which is why callers test empty() before reading [0]. The pointer refers into this Words and
    // is valid only as long as it lives.
    const std::vector<std::string>* flag(std::initializer_list<const char*> names) const
    {
        for (const auto& f : flags)
            for (const char* n : names)
                if (f.first == n) return &f.second;
        return nullptr;
    }
};

// argCount: how many words each flag takes (default 0 for unknown flags).
Words split(const std::vector<std::string>& args, const std::map<std::string, int>& argCount)
{
    Words w;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (isFlag(args[i]))
        {
            const std::string f = args[i].substr(1);
            auto it = argCount.find(f);
            // A flag missing from argCount takes no values, so a word after it lands in rest. For
            // "connectAttr -f a.x b.x" the result is the flag f and rest = {a.x, b.x}.
            const int n = it == argCount.end() ? 0 : it->second;
            std::vector<std::string> vals;
            // The next words are taken without asking isFlag, so a value may itself start with a
            // dash. The loop stops at the end of the arguments, so a trailing flag can have fewer
            // values than its count.
            for (int k = 0; k < n && i + 1 < args.size(); ++k) vals.push_back(args[++i]);
            w.flags.push_back({f, vals});
        }
        else
            w.rest.push_back(args[i]);
    }
    return w;
}

// Succeeds if the name resolves and the first item it gives is a plug. On failure plug is not to
// be used; callers report the name and stop.
bool plugOf(const std::string& plugName, MPlug& plug)
{
    MSelectionList l;
    if (!l.add(MString(plugName.c_str()))) return false;
    return l.getPlug(0, plug) == MS::kSuccess;
}

// Finds a node that is currently in the scene. A deleted node can stay alive because an undo step
// holds it, so the inScene test keeps commands from working on one. Returns the owning pointer, or
// null, so that the undo lambdas can keep the node alive.
std::shared_ptr<NodeImpl> nodeNamed(const std::string& name)
{
    NodeImpl* n = findNode(name);
    return n && n->inScene ? n->self.lock() : nullptr;
}

// ---- createNode ----------------------------------------------------------------------------------

MStatus createNodeCmd(BuiltinCall& call)
{
    // Creates the node, and for a shape without a parent a transform above it, then selects it.
    // Undo moves the nodes into a DeletedNodes record and redo puts those same nodes back, so
    // later undo steps that hold them still refer to the right objects.
    Words w = split(call.args, {{"n", 1}, {"name", 1}, {"p", 1}, {"parent", 1}});
    if (w.rest.empty()) return fail("createNode", "No node type given.");
    const bool skipSelect = w.flag({"ss", "skipSelect"}) != nullptr;
    const std::string type = w.rest[0];
    auto info = Registry::get().nodeType(type);
    if (!info) return fail("createNode", "Unknown object type: " + type, MS::kInvalidParameter);
    std::shared_ptr<NodeImpl> parent;
    if (auto* p = w.flag({"p", "parent"}))
    {
        parent = nodeNamed(p->empty() ? "" : (*p)[0]);
        if (!parent || !parent->type->isDag) return fail("createNode", "No object matches name: " + (p->empty() ? "" : (*p)[0]));
    }
    auto n = makeNode(type);
    if (!n) return fail("createNode", "Unknown object type: " + type, MS::kInvalidParameter);
    std::shared_ptr<NodeImpl> made;
    // A shape has to hang under a transform. The transform is added to the scene first because
    // addToScene needs it as the parent of the shape; made remembers that it belongs to this
    // command and must go again on undo.
    if (n->type->isShape && !parent)
    {
        made = makeNode("transform");
        addToScene(made, "transform#");
        parent = made;
    }
    // A node outside the DAG has no parent, so a -parent given for one is dropped after it has
    // been checked.
    if (!n->type->isDag) parent.reset();
    const auto* name = w.flag({"n", "name"});
    addToScene(n, name && !name->empty() ? (*name)[0] : std::string(), parent);
    call.result = stringResult(n->name);
    // The new node becomes the selection, as in Maya, unless -skipSelect.
    const MSelectionList before = scene().selection;
    // With -skipSelect this copy stays equal to before, so redo can assign it in both cases and
    // leave the selection as it was.
    MSelectionList after = before;
    if (!skipSelect)
    {
        after.clear();
        after.add(n->object());
        scene().selection = after;
    }
    // Shared by both lambdas: undo fills it and redo restores from it. It is empty until the first
    // undo.
    auto d = std::make_shared<DeletedNodes>();
    call.undo = [n, made, d, before] {
        *d = deleteNodes(made ? made : n, false);
        scene().selection = before;
    };
    call.redo = [d, after] {
        restoreNodes(*d);
        scene().selection = after;
    };
    return MS::kSuccess;
}

// ---- setAttr ---------------------------------------------------------------------------------------

bool toNumber(const std::string& s, double& v)
{
    // Numbers are tried first; a word that wordToBool accepts then counts as 1 or 0, so switches
    // can be set with words through the same numeric path.
    if (wordToDouble(s, v)) return true;
    bool b;
    if (wordToBool(s, b))
    {
        v = b ? 1.0 : 0.0;
        return true;
    }
    return false;
}

MStatus setAttrCmd(BuiltinCall& call)
{
    // Checks the plug, takes a snapshot, writes the value in the form that -type asks for and
    // takes a second snapshot. Undo and redo restore those snapshots and do not parse the words
    // again.
    Words w = split(call.args, {{"type", 1}, {"typ", 1}, {"size", 1}, {"s", 1}, {"l", 1}, {"lock", 1}, {"k", 1},
                                {"keyable", 1}, {"cb", 1}, {"channelBox", 1}});
    if (w.rest.empty()) return fail("setAttr", "No attribute given.");
    MPlug plug;
    if (!plugOf(w.rest[0], plug)) return fail("setAttr", "No object matches name: " + w.rest[0]);
    const std::vector<std::string> vals(w.rest.begin() + 1, w.rest.end());
    if (vals.empty() && (w.flag({"l", "lock"}) || w.flag({"k", "keyable"}) || w.flag({"cb", "channelBox"}) ||
                         w.flag({"s", "size"})))
        return MS::kSuccess;
    auto node = nodeOf(plug.node());
    PlugKey k = keyOf(plug);
    // A value can be written only to one definite place, so a plug whose key still lacks an
    // element index is refused before anything is read or changed.
    if (!fullySpecified(k)) return fail("setAttr", "No object matches name: " + w.rest[0]);
    // A connected plug gets its value from its source, so a typed value would not last. This test
    // has to come before the write.
    if (incoming(*node, k) || !k.attr->writable)
        return fail("setAttr", "The attribute '" + std::string(plug.name().asChar()) +
                                   "' is locked or connected and cannot be modified.");
    std::string type;
    if (auto* t = w.flag({"type", "typ"})) type = t->empty() ? "" : (*t)[0];
    // A component, such as one axis of a three-part attribute, shares the description of its
    // parent, so the angle test further down looks at the parent as well.
    AttrImpl* holder = k.attr->isComponent() ? k.attr->parent : k.attr;
    // Must be taken before the first write below, because undo has nothing else to go back to.
    ValueSnapshot before = takeSnapshot(plug);
    MStatus st;
    // Parses the words from index from onwards and appends them to out. It stops at the first word
    // that is not a number, and callers then give up without writing.
    auto numbers = [&](size_t from, std::vector<double>& out) {
        for (size_t i = from; i < vals.size(); ++i)
        {
            double d;
            if (!toNumber(vals[i], d)) return false;
            out.push_back(d);
        }
        return true;
    };
    if (type == "string")
    {
        if (vals.empty()) return fail("setAttr", "No value given.");
        st = setPlugString(plug, MString(vals[0].c_str()));
    }
    else if (type == "floatArray" || type == "doubleArray" || type == "Int32Array" || type == "pointArray" ||
             type == "vectorArray")
    {
        std::vector<double> v;
        if (vals.empty() || !numbers(0, v)) return fail("setAttr", "Bad array value.");
        // The count is checked as a number before it becomes one: a negative or huge count must
        // not wrap into a length that passes the check below.
        const size_t per = type == "pointArray" ? 4 : type == "vectorArray" ? 3 : 1;
        // The first number is the element count and the rest is data, so v.size() - 1 cannot wrap:
        // v holds at least the count here. For a pointArray, "2" and 8 numbers give (9 - 1) / 4 =
        // 2, which is enough; with 7 numbers given is 1 and the count of 2 is refused. Numbers
        // beyond the count are ignored.
        const size_t given = (v.size() - 1) / per;
        if (v[0] < 0 || v[0] != std::floor(v[0]))
            return fail("setAttr", "The element count must be a whole number of zero or more: " + vals[0]);
        if (v[0] > static_cast<double>(given)) return fail("setAttr", "Not enough data was provided.");
        const size_t n = static_cast<size_t>(v[0]);
        // Checked before any array is built, since converting a double outside the int range is
        // undefined in C++ and a fraction would be cut off silently. 2147483647 passes, 2147483648
        // and 1.5 do not.
        if (type == "Int32Array")
            for (size_t i = 0; i < n; ++i)
                if (v[1 + i] != std::floor(v[1 + i]) || v[1 + i] < INT_MIN || v[1 + i] > INT_MAX)
                    return fail("setAttr", "An Int32Array takes whole numbers that fit 32 bits: " + vals[1 + i]);
        std::shared_ptr<DataImpl> d;
        if (type == "floatArray")
        {
            auto a = std::make_shared<FloatArrayDataImpl>();
            for (size_t i = 0; i < n; ++i) a->array.append(static_cast<float>(v[1 + i]));
            d = a;
        }
        else if (type == "doubleArray")
        {
            auto a = std::make_shared<DoubleArrayDataImpl>();
            for (size_t i = 0; i < n; ++i) a->array.append(v[1 + i]);
            d = a;
        }
        else if (type == "Int32Array")
        {
            auto a = std::make_shared<IntArrayDataImpl>();
            for (size_t i = 0; i < n; ++i) a->array.append(static_cast<int>(v[1 + i]));
            d = a;
        }
        else
        {
            // Points and vectors share this storage. With three numbers per element, element 1
            // starts at v[4], just after the count and element 0, and its fourth coordinate is
            // filled in as 1.
            auto a = std::make_shared<PointArrayDataImpl>();
            for (size_t i = 0; i < n; ++i)
                a->array.append(MPoint(v[1 + i * per], v[2 + i * per], v[3 + i * per], per == 4 ? v[4 + i * per] : 1.0));
            d = a;
        }
        st = setPlugData(plug, d);
    }
    else if (type == "matrix")
    {
        std::vector<double> v;
        if (!numbers(0, v) || v.size() < 16) return fail("setAttr", "A matrix takes 16 values.");
        auto m = std::make_shared<MatrixDataImpl>();
        // Values are read row by row, so number 5 goes to row 1, column 1, and the translation is
        // numbers 12 to 14. Numbers after the sixteenth are ignored.
        for (int i = 0; i < 16; ++i) m->matrix[i / 4][i % 4] = v[i];
        st = setPlugData(plug, m);
    }
    else
    {
        // Reached without -type and also with a type not named above, such as double3: the words
        // are then plain numbers, and setPlugNumbers decides whether their count suits the plug.
        std::vector<double> v;
        if (vals.empty() || !numbers(0, v)) return fail("setAttr", "Bad value for " + std::string(plug.name().asChar()));
        // Angles are typed in degrees and kept in radians.
        if (holder->isAngle || k.attr->isAngle)
            for (double& x : v) x *= kPi / 180.0;
        st = setPlugNumbers(plug, v.data(), static_cast<int>(v.size()));
    }
    if (!st) return fail("setAttr", "Cannot set " + std::string(plug.name().asChar()), st.statusCode());
    // Taken from the plug after the write, so redo brings back what was really stored, after any
    // conversion.
    ValueSnapshot after = takeSnapshot(plug);
    call.undo = [before] { restoreSnapshot(before); };
    call.redo = [after] { restoreSnapshot(after); };
    return MS::kSuccess;
}

// ---- getAttr ---------------------------------------------------------------------------------------

void appendNumbers(const AttrImpl& a, const Value& v, int comp, MelResult& r, bool& isInt)
{
    // Tells getAttrCmd whether a lone number should be returned as a MEL int. The values travel as
    // doubles either way, which hold a 32-bit int exactly.
    isInt = a.numericType == MFnNumericData::kBoolean || a.numericType == MFnNumericData::kInt ||
            a.numericType == MFnNumericData::kShort || a.kind == AttrKind::Enum;
    // A comp of 0 or more picks one component; a negative one appends them in order, so a
    // three-part attribute adds three numbers.
    if (comp >= 0)
        r.doubles.push_back(getNum(a, v, comp));
    else
        for (int c = 0; c < a.components; ++c) r.doubles.push_back(getNum(a, v, c));
}

MStatus getAttrCmd(BuiltinCall& call)
{
    // Evaluates the plug and turns the value into the MEL result that fits its kind. It changes no
    // scene data that needs undoing, so call.undo is left unset. No flag takes a value here, so
    // -size is a plain switch.
    Words w = split(call.args, {});
    if (w.rest.empty()) return fail("getAttr", "No attribute given.");
    MPlug plug;
    if (!plugOf(w.rest[0], plug)) return fail("getAttr", "No object matches name: " + w.rest[0]);
    MelResult r;
    // Answered before the fullySpecified test and before the value is read, since only the number
    // of elements is wanted.
    if (w.flag({"size", "s"}))
    {
        r.kind = MelResult::Int;
        r.ints = {static_cast<int>(plug.evaluateNumElements())};
        call.result = r;
        return MS::kSuccess;
    }
    auto node = nodeOf(plug.node());
    PlugKey k = keyOf(plug);
    if (!fullySpecified(k)) return fail("getAttr", "No object matches name: " + w.rest[0]);
    // Stays -1 when the plug is a whole attribute; evaluateForRead sets it when the plug is one
    // component, and appendNumbers then returns just that number.
    int comp = -1;
    Value scratch;
    Value* v = evaluateForRead(*node, k, scratch, &comp);
    if (!v) return fail("getAttr", "Cannot read " + w.rest[0]);
    AttrImpl* a = k.attr->isComponent() ? k.attr->parent : k.attr;
    bool isInt = false;
    if (plug.isArray())
    {
        if (a->kind != AttrKind::Numeric) return fail("getAttr", "Cannot read the array " + w.rest[0]);
        r.kind = MelResult::DoubleArray;
        // The elements are run together without their indices: elements 0 and 5 with three
        // components each give six numbers, and the gap between them does not show.
        for (const auto& e : v->elements) appendNumbers(*a, e.second, -1, r, isInt);
        call.result = r;
        return MS::kSuccess;
    }
    if (a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum)
    {
        appendNumbers(*a, *v, comp, r, isInt);
        // Only a single whole number becomes an int. Several of them stay a double array. Clearing
        // doubles also keeps the angle conversion below from touching an int result.
        if (r.doubles.size() == 1 && isInt)
        {
            r.kind = MelResult::Int;
            r.ints = {static_cast<int>(r.doubles[0])};
            r.doubles.clear();
        }
        else
            r.kind = r.doubles.size() == 1 ? MelResult::Double : MelResult::DoubleArray;
        if (a->isAngle)
            for (double& x : r.doubles) x *= 180.0 / kPi;
    }
    else if (a->kind == AttrKind::Compound)
    {
        r.kind = MelResult::DoubleArray;
        // Numeric children are evaluated one by one and their numbers joined in child order.
        // Children of other kinds and array children are passed over.
        for (size_t c = 0; c < a->children.size(); ++c)
            if (a->children[c]->kind == AttrKind::Numeric && !a->children[c]->array)
            {
                // The child sits one level deeper, so its key is the index path of the compound
                // with one more entry. The -1 means that this level is not an array element, as in
                // the key used by meshShapeOf.
                Value* cv = evaluate(*node, PlugKey{a->children[c].get(), [&] {
                                                        auto i = k.idx;
                                                        i.push_back(-1);
                                                        return i;
                                                    }()});
                if (cv) appendNumbers(*a->children[c], *cv, -1, r, isInt);
            }
    }
    else
    {
        // Typed data is recognised by its class. The pointer can be null when nothing was stored;
        // each cast then gives null too and control falls through to the last tests.
        const auto& d = v->data;
        if (auto s = std::dynamic_pointer_cast<StringDataImpl>(d)) r = stringResult(s->str.asChar());
        else if (auto f = std::dynamic_pointer_cast<FloatArrayDataImpl>(d))
        {
            r.kind = MelResult::DoubleArray;
            for (unsigned i = 0; i < f->array.length(); ++i) r.doubles.push_back(f->array[i]);
        }
        else if (auto dd = std::dynamic_pointer_cast<DoubleArrayDataImpl>(d))
        {
            r.kind = MelResult::DoubleArray;
            r.doubles = dd->array.hostData();
        }
        else if (auto ia = std::dynamic_pointer_cast<IntArrayDataImpl>(d))
        {
            r.kind = MelResult::IntArray;
            r.ints = ia->array.hostData();
        }
        else if (auto pa = std::dynamic_pointer_cast<PointArrayDataImpl>(d))
        {
            r.kind = MelResult::DoubleArray;
            // Four numbers are returned per point, w included, so data set as a vectorArray comes
            // back with a 1 after each three numbers.
            for (unsigned i = 0; i < pa->array.length(); ++i)
                for (double x : {pa->array[i].x, pa->array[i].y, pa->array[i].z, pa->array[i].w}) r.doubles.push_back(x);
        }
        else if (auto m = std::dynamic_pointer_cast<MatrixDataImpl>(d))
        {
            r.kind = MelResult::DoubleArray;
            for (int i = 0; i < 16; ++i) r.doubles.push_back(m->matrix[i / 4][i % 4]);
        }
        else if (a->kind == AttrKind::Typed && a->dataType == MFnData::kString)
            r = stringResult("");
        else if (!d)
            r.kind = MelResult::DoubleArray;
        else
            return fail("getAttr", "The data of " + w.rest[0] + " cannot be shown.");
    }
    call.result = r;
    return MS::kSuccess;
}

// ---- connections -------------------------------------------------------------------------------------

MStatus connectAttrCmd(BuiltinCall& call)
{
    // Joins two plugs and, with -force, replaces the connection already there. The result text and
    // both lambdas use the final dst, which -nextAvailable may have changed to an element.
    Words w = split(call.args, {});
    if (w.rest.size() < 2) return fail("connectAttr", "Two attributes are needed.");
    MPlug src, dst;
    if (!plugOf(w.rest[0], src)) return fail("connectAttr", "No object matches name: " + w.rest[0]);
    if (!plugOf(w.rest[1], dst)) return fail("connectAttr", "No object matches name: " + w.rest[1]);
    if (w.flag({"na", "nextAvailable"}) && dst.isArray())
    {
        auto dn = nodeOf(dst.node());
        Value* v = findValue(*dn, keyOf(dst), true);
        // One past the highest index in use, not the first gap: with elements 0 and 3 the new one
        // is 4. An array without elements starts at 0.
        unsigned next = v && !v->elements.empty() ? v->elements.rbegin()->first + 1 : 0;
        dst = dst.elementByLogicalIndex(next);
    }
    const bool force = w.flag({"f", "force"}) != nullptr;
    // Has to be read before connectPlugs, since a forced connection drops the old source.
    const MPlug old = dst.source().hostPlain();  // kept for undo
    if (!old.isNull() && !force)
        return fail("connectAttr", "The destination attribute '" + std::string(dst.name().asChar()) +
                                       "' cannot be connected to while it has an incoming connection.");
    MStatus st = connectPlugs(src, dst, force);
    if (!st)
        return fail("connectAttr", "The attribute '" + std::string(src.name().asChar()) + "' cannot be connected to '" +
                                       std::string(dst.name().asChar()) + "'.");
    call.result = stringResult("Connected " + std::string(src.name().asChar()) + " to " + dst.name().asChar() + ".");
    // The new connection comes off first so that the destination is free for the old one. Redo
    // then forces, because undo may have put the old source back.
    call.undo = [src, dst, old] {
        disconnectPlugs(src, dst);
        if (!old.isNull()) connectPlugs(old, dst);
    };
    call.redo = [src, dst] { connectPlugs(src, dst, true); };
    return MS::kSuccess;
}

MStatus disconnectAttrCmd(BuiltinCall& call)
{
    Words w = split(call.args, {});
    if (w.rest.size() < 2) return fail("disconnectAttr", "Two attributes are needed.");
    MPlug src, dst;
    if (!plugOf(w.rest[0], src)) return fail("disconnectAttr", "No object matches name: " + w.rest[0]);
    if (!plugOf(w.rest[1], dst)) return fail("disconnectAttr", "No object matches name: " + w.rest[1]);
    // The result of disconnectPlugs is the check that the two plugs were joined, so undo
    // reconnects only a pair that really was connected.
    if (!disconnectPlugs(src, dst))
        return fail("disconnectAttr", "There is no connection from '" + std::string(src.name().asChar()) + "' to '" +
                                          dst.name().asChar() + "' to disconnect.");
    call.result = stringResult("Disconnected " + std::string(src.name().asChar()) + " from " + dst.name().asChar() + ".");
    call.undo = [src, dst] { connectPlugs(src, dst); };
    call.redo = [src, dst] { disconnectPlugs(src, dst); };
    return MS::kSuccess;
}

MStatus removeMultiInstanceCmd(BuiltinCall& call)
{
    // Removes one element of an array attribute. Without -break true, removeElement refuses an
    // element that is connected.
    Words w = split(call.args, {{"b", 1}, {"break", 1}});
    if (w.rest.empty()) return fail("removeMultiInstance", "No attribute given.");
    bool brk = false;
    if (auto* b = w.flag({"b", "break"}))
        if (!b->empty()) wordToBool((*b)[0], brk);
    MPlug p;
    // The name must point at one element; the array as a whole is refused.
    if (!plugOf(w.rest[0], p) || !p.isElement())
        return fail("removeMultiInstance", "No element matches name: " + w.rest[0]);
    // removeElement fills conns and value with what it takes away, and undo hands both back to
    // restoreElement. Redo does not collect them again, because undo has brought back the same
    // state that they were taken from.
    auto conns = std::make_shared<std::vector<std::shared_ptr<Connection>>>();
    auto value = std::make_shared<std::shared_ptr<Value>>();
    if (!removeElement(p, brk, conns.get(), value.get()))
        return fail("removeMultiInstance", "Cannot remove the connected element " + w.rest[0] + " without -b true.");
    call.undo = [p, conns, value] { restoreElement(p, *value, *conns); };
    call.redo = [p, brk] { removeElement(p, brk); };
    return MS::kSuccess;
}

MStatus listConnectionsCmd(BuiltinCall& call)
{
    // Lists what lies at the other end of the connections of the named nodes or plugs. By default
    // it looks both upstream and downstream and gives node names; -plugs gives plug names. A node
    // joined by two connections is listed twice, and without names the list is empty.
    Words w = split(call.args, {{"s", 1}, {"source", 1}, {"d", 1}, {"destination", 1}, {"p", 1}, {"plugs", 1},
                                {"t", 1}, {"type", 1}});
    // Keeps the default when the flag is missing or has no value.
    auto flagBool = [&](std::initializer_list<const char*> n, bool def) {
        auto* f = w.flag(n);
        bool b = def;
        if (f && !f->empty()) wordToBool((*f)[0], b);
        return b;
    };
    const bool src = flagBool({"s", "source"}, true), dst = flagBool({"d", "destination"}, true),
               plugs = flagBool({"p", "plugs"}, false);
    std::string typeFilter;
    if (auto* t = w.flag({"t", "type"}))
        if (!t->empty()) typeFilter = (*t)[0];
    std::vector<std::string> out;
    for (const auto& plugName : w.rest)
    {
        // The dot decides how a name is read: with one it is a plug and filters the connections,
        // without one it is a node and its connections all count.
        const bool isPlug = plugName.find('.') != std::string::npos;
        MPlug plug;
        std::shared_ptr<NodeImpl> n;
        if (isPlug)
        {
            if (!plugOf(plugName, plug)) return fail("listConnections", "No object matches name: " + plugName);
            n = nodeOf(plug.node());
        }
        else if (!(n = nodeNamed(plugName)))
            return fail("listConnections", "No object matches name: " + plugName);
        PlugKey k = isPlug ? keyOf(plug) : PlugKey();
        // The ends of a connection are held weakly, so a node that is gone arrives as null and is
        // skipped. The type filter compares the exact type name; a derived type does not match its
        // base.
        auto add = [&](const std::shared_ptr<NodeImpl>& other, const PlugKey& ok) {
            if (!other || (!typeFilter.empty() && other->type->info->name != typeFilter)) return;
            out.push_back(plugs ? std::string(makePlug(*other, ok).name().asChar()) : other->name);
        };
        if (src)
            for (const auto& c : n->in)
                if (!isPlug || isPrefixOf(k, c->dst)) add(c->srcNode.lock(), c->src);
        if (dst)
            for (const auto& c : n->out)
                if (!isPlug || isPrefixOf(k, c->src)) add(c->dstNode.lock(), c->dst);
    }
    call.result = stringsResult(out);
    return MS::kSuccess;
}

// ---- selection, delete, rename ---------------------------------------------------------------------

MStatus selectCmd(BuiltinCall& call)
{
    // Collects the named items first and touches the selection only when each name has been found,
    // so one bad name leaves it as it was.
    Words w = split(call.args, {});
    MSelectionList items;
    for (const auto& n : w.rest)
    {
        MSelectionList one;
        NodeImpl* node = findNode(n);
        // A plain node name must be in the scene. A name with a dot is left to MSelectionList to
        // resolve.
        if (n.find('.') == std::string::npos && (!node || !node->inScene))
            return fail("select", "No object matches name: " + n);
        if (!one.add(MString(n.c_str()))) return fail("select", "No object matches name: " + n);
        items.merge(one);
    }
    MSelectionList before = scene().selection;
    MGlobal::ListAdjustment mode = MGlobal::kReplaceList;
    // The tests run from weakest to strongest and a later one overrides: -clear beats -toggle,
    // which beats -deselect, which beats -add.
    if (w.flag({"add", "af", "addFirst"})) mode = w.flag({"af", "addFirst"}) ? MGlobal::kAddToHeadOfList : MGlobal::kAddToList;
    if (w.flag({"d", "deselect"})) mode = MGlobal::kRemoveFromList;
    if (w.flag({"tgl", "toggle"})) mode = MGlobal::kXORWithList;
    // An empty list in replace mode empties the selection, whatever names were given with -clear.
    if (w.flag({"cl", "clear"})) items.clear(), mode = MGlobal::kReplaceList;
    MGlobal::setActiveSelectionList(items, mode);
    // Read back after the change, since the outcome depends on the mode and on what was selected
    // before. Redo assigns it directly and does not apply the mode again, which for -toggle could
    // give another result.
    MSelectionList after = scene().selection;
    call.undo = [before] { scene().selection = before; };
    call.redo = [after] { scene().selection = after; };
    return MS::kSuccess;
}

MStatus deleteCmd(BuiltinCall& call)
{
    // Deletes the named nodes, or the selected ones when no name is given. The names are resolved
    // before the first deletion, so an unknown name means that nothing is deleted.
    Words w = split(call.args, {});
    std::vector<std::shared_ptr<NodeImpl>> victims;
    if (w.rest.empty())
    {
        for (const auto& it : scene().selection.hostItems())
            if (auto n = nodeOf(it.node)) victims.push_back(n);
        if (victims.empty()) return fail("delete", "Not enough objects or values.");
    }
    for (const auto& name : w.rest)
    {
        auto n = nodeNamed(name);
        if (!n) return fail("delete", "No object matches name: " + name);
        victims.push_back(n);
    }
    // A deleted shape leaves its transform, as Maya's delete does.
    auto deleted = std::make_shared<std::vector<DeletedNodes>>();
    for (const auto& n : victims)
        if (n->inScene) deleted->push_back(deleteNodes(n, false));
    // Restored in reverse order, so that each record meets the scene as it was just after its own
    // deletion.
    call.undo = [deleted] {
        for (auto it = deleted->rbegin(); it != deleted->rend(); ++it) restoreNodes(*it);
    };
    // The old records were used up by undo, so they are cleared and new ones made for the next
    // undo.
    call.redo = [victims, deleted] {
        deleted->clear();
        for (const auto& n : victims)
            if (n->inScene) deleted->push_back(deleteNodes(n, false));
    };
    return MS::kSuccess;
}

MStatus renameCmd(BuiltinCall& call)
{
    // With two words the first is the node and the second the new name; with one word the first
    // selected item is renamed.
    Words w = split(call.args, {});
    std::shared_ptr<NodeImpl> n;
    std::string want;
    if (w.rest.size() >= 2)
    {
        n = nodeNamed(w.rest[0]);
        want = w.rest[1];
        if (!n) return fail("rename", "No object matches name: " + w.rest[0]);
    }
    else if (w.rest.size() == 1 && !scene().selection.hostItems().empty())
    {
        n = nodeOf(scene().selection.hostItems()[0].node);
        want = w.rest[0];
    }
    if (!n || want.empty()) return fail("rename", "Not enough objects or values.");
    const std::string old = n->name;
    // The wanted name may be taken, so the final one can differ from it. That is why the result
    // and redo use n->name as it stands after this line. The lambdas set the stored names
    // directly, without asking for a unique name again.
    n->name = uniqueName(want, n.get());
    const std::string now = n->name;
    call.result = stringResult(now);
    call.undo = [n, old] { n->name = old; };
    call.redo = [n, now] { n->name = now; };
    return MS::kSuccess;
}

// ---- primitives ------------------------------------------------------------------------------------

MStatus primitiveCmd(BuiltinCall& call, bool cube)
{
    // Shared body of polyPlane and polyCube: builds the mesh, puts it under a new transform and
    // selects that transform.
    Words w = split(call.args, {{"w", 1}, {"width", 1}, {"h", 1}, {"height", 1}, {"d", 1}, {"depth", 1},
                                {"sx", 1}, {"subdivisionsX", 1}, {"sy", 1}, {"subdivisionsY", 1}, {"sz", 1},
                                {"subdivisionsZ", 1}, {"n", 1}, {"name", 1}, {"ax", 3}, {"axis", 3}, {"ch", 1},
                                {"constructionHistory", 1}, {"cuv", 1}, {"createUVs", 1}});
    const char* cmd = cube ? "polyCube" : "polyPlane";
    // Falls back to the default when the flag is missing, has no value or is not a number. The
    // default is assigned again on a bad word, so that nothing wordToDouble may have written to v
    // is kept.
    auto num = [&](std::initializer_list<const char*> n, double def) {
        auto* f = w.flag(n);
        double v = def;
        if (f && !f->empty() && !wordToDouble((*f)[0], v)) v = def;
        return v;
    };
    const double width = num({"w", "width"}, 1), height = num({"h", "height"}, 1), depth = num({"d", "depth"}, 1);
    // A plane has 10 subdivisions each way by default and a cube 1. The cast cuts off fractions,
    // so 2.7 becomes 2.
    const int sx = static_cast<int>(num({"sx", "subdivisionsX"}, cube ? 1 : 10));
    const int sy = static_cast<int>(num({"sy", "subdivisionsY"}, cube ? 1 : 10));
    const int sz = static_cast<int>(num({"sz", "subdivisionsZ"}, 1));
    // Both branches are cast to the base class so that the conditional has one type. A null mesh
    // means the sizes or counts could not be used and is reported below.
    std::shared_ptr<DataImpl> mesh = cube ? std::static_pointer_cast<DataImpl>(makeCubeMesh(width, height, depth, sx, sy, sz))
                                          : std::static_pointer_cast<DataImpl>(makePlaneMesh(width, height, sx, sy));
    if (!mesh) return fail(cmd, "Cannot make the mesh.");
    std::string name = cube ? "pCube1" : "pPlane1";
    if (auto* n = w.flag({"n", "name"}))
        if (!n->empty()) name = (*n)[0];
    MObject shape;
    MObject t = createMeshTransform(name, mesh, &shape);
    auto tn = nodeOf(t);
    if (!tn) return fail(cmd, "Cannot make the mesh.");
    MSelectionList before = scene().selection;
    MSelectionList sel;
    sel.add(t);
    scene().selection = sel;
    // Two names come back, the transform first and its shape second. They are read from the nodes,
    // since the names given may differ from the one asked for.
    call.result = stringsResult({tn->name, nodeOf(shape)->name});
    auto d = std::make_shared<DeletedNodes>();
    call.undo = [tn, d, before] {
        *d = deleteNodes(tn, false);
        scene().selection = before;
    };
    call.redo = [d, sel] {
        restoreNodes(*d);
        scene().selection = sel;
    };
    return MS::kSuccess;
}

MStatus polyPlaneCmd(BuiltinCall& call) { return primitiveCmd(call, false); }
MStatus polyCubeCmd(BuiltinCall& call) { return primitiveCmd(call, true); }

// ---- deformer ----------------------------------------------------------------------------------------

// The visible mesh shape a name (a transform or the shape itself) stands for.
std::shared_ptr<NodeImpl> meshShapeOf(const std::shared_ptr<NodeImpl>& n)
{
    if (!n) return nullptr;
    // A mesh is returned as it is, even an intermediate one. For another node its direct children
    // are searched and the first mesh that is not intermediate wins; the "<shape>Orig" meshes that
    // deformerCmd adds under the same transform are passed over this way. Null means there is
    // nothing to deform.
    BuiltinAttrs& b = builtinAttrs();
    auto intermediate = [&](const std::shared_ptr<NodeImpl>& s) {
        Value* v = evaluate(*s, PlugKey{b.intermediateObject.get(), {-1}});
        return v && v->u.b[0];
    };
    if (n->type->builtin == BuiltinKind::Mesh) return n;
    for (const auto& c : n->children)
        if (c->type->builtin == BuiltinKind::Mesh && !intermediate(c)) return c;
    return nullptr;
}

MStatus deformerCmd(BuiltinCall& call)
{
    // Places a new deformer node just before the inMesh of each shape. The graph edits are
    // gathered on one modifier, which is run once and then kept for undo and redo.
    Words w = split(call.args, {{"type", 1}, {"typ", 1}, {"n", 1}, {"name", 1}});
    auto* t = w.flag({"type", "typ"});
    if (!t || t->empty()) return fail("deformer", "The -type flag is required.");
    const std::string type = (*t)[0];
    auto info = Registry::get().nodeType(type);
    // The type must be registered as a deformer or geometry filter, since the wiring below relies
    // on the input and outputGeom attributes of MPxGeometryFilter.
    if (!info || (info->type != MPxNode::kDeformerNode && info->type != MPxNode::kGeometryFilter))
        return fail("deformer", "Invalid deformer type: " + type, MS::kInvalidParameter);

    std::vector<std::shared_ptr<NodeImpl>> shapes;
    auto addShape = [&](const std::shared_ptr<NodeImpl>& n) {
        auto s = meshShapeOf(n);
        if (!s) return false;
        // A transform and its own shape lead to the same mesh. Listing it once keeps the same
        // inMesh from being wired twice.
        if (std::find(shapes.begin(), shapes.end(), s) == shapes.end()) shapes.push_back(s);
        return true;
    };
    if (w.rest.empty())
    {
        for (const auto& it : scene().selection.hostItems())
            addShape(nodeOf(it.node));
    }
    for (const auto& name : w.rest)
    {
        auto n = nodeNamed(name);
        if (!n) return fail("deformer", "No object matches name: " + name);
        if (!addShape(n)) return fail("deformer", "No deformable objects selected.");
    }
    if (shapes.empty()) return fail("deformer", "No deformable objects selected.");

    // Held by a shared pointer because both lambdas need the same modifier, with its record of
    // edits, after this function has returned.
    auto mod = std::make_shared<MDagModifier>();
    MStatus st;
    MObject def = mod->createNode(MString(type.c_str()), MObject::kNullObj, &st);
    if (!st) return fail("deformer", "Cannot create a node of type " + type, st.statusCode());
    auto* name = w.flag({"n", "name"});
    if (name && !name->empty()) mod->renameNode(def, MString((*name)[0].c_str()));
    BuiltinAttrs& b = builtinAttrs();
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const auto& s = shapes[i];
        MPlug inMesh(s->object(), b.inMesh->object());
        // What feeds the shape now decides the case. With deformer A already in place, adding B
        // gives A to B to shape, so deformers run in the order in which they were added and the
        // original mesh stays at the head.
        MPlug upstream = inMesh.source();
        if (upstream.isNull())
        {
            // The first deformer keeps the original geometry in an intermediate "<shape>Orig".
            auto parent = s->parent.lock();
            MObject orig = mod->createNode("mesh", parent ? parent->object() : MObject::kNullObj, &st);
            if (!st) return fail("deformer", "Cannot create the original shape.");
            mod->renameNode(orig, MString((s->name + "Orig").c_str()));
            mod->newPlugValueBool(MPlug(orig, b.intermediateObject->object()), true);
            auto geo = shapeGeometry(s->object());
            // A clone, so that the original keeps its own points when the deformed result is later
            // written to the visible shape. Without geometry a null object is set.
            MObject data = geo ? MObject(std::static_pointer_cast<ObjectImpl>(geo->clone())) : MObject();
            mod->newPlugValue(MPlug(orig, b.outMesh->object()), data);
            upstream = MPlug(orig, b.outMesh->object());
        }
        else
            mod->disconnect(upstream, inMesh);
        // The same index is used on both sides: shape i enters through input[i] and leaves through
        // outputGeom[i].
        const int idx = static_cast<int>(i);
        MPlug input = MPlug(def, MPxGeometryFilter::input).elementByLogicalIndex(idx).child(MPxGeometryFilter::inputGeom);
        MPlug output = MPlug(def, MPxGeometryFilter::outputGeom).elementByLogicalIndex(idx);
        if (!(st = mod->connect(upstream, input)) || !(st = mod->connect(output, inMesh)))
            return fail("deformer", "Cannot insert the deformer.", st.statusCode());
    }
    st = mod->doIt();
    if (!st)
    {
        // Takes back the edits that were done before the failing one, so the scene is not left
        // with a half-wired deformer.
        mod->undoIt();
        return fail("deformer", "Cannot insert the deformer.", st.statusCode());
    }
    // Read after doIt, when the queued rename has taken effect.
    call.result = stringsResult({nodeOf(def)->name});
    call.undo = [mod] { mod->undoIt(); };
    call.redo = [mod] { mod->doIt(); };
    return MS::kSuccess;
}

// The constructor of the static object below enters the commands in the table while static objects
// are being initialised, so no other code has to call it. registerBuiltin must therefore work at
// that early stage. A new command in this namespace needs its own line here to be reachable from
// MEL.
struct RegisterSceneCommands
{
    RegisterSceneCommands()
    {
        registerBuiltin("createNode", createNodeCmd);
        registerBuiltin("setAttr", setAttrCmd);
        registerBuiltin("getAttr", getAttrCmd);
        registerBuiltin("connectAttr", connectAttrCmd);
        registerBuiltin("disconnectAttr", disconnectAttrCmd);
        registerBuiltin("removeMultiInstance", removeMultiInstanceCmd);
        registerBuiltin("listConnections", listConnectionsCmd);
        registerBuiltin("select", selectCmd);
        registerBuiltin("delete", deleteCmd);
        registerBuiltin("rename", renameCmd);
        registerBuiltin("polyPlane", polyPlaneCmd);
        registerBuiltin("polyCube", polyCubeCmd);
        registerBuiltin("deformer", deformerCmd);
    }
} registerSceneCommands;

} // namespace

} // namespace hostimpl
