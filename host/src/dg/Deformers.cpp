// Deformer proxies and the deformer function set.
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MItGeometry.h>
#include <maya/MPlugArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MPxGeometryFilter.h>

#include "core/HostState.h"
#include "dg/Dg.h"

using hostimpl::nodePtr;

// These statics start as null objects and are filled by deformerAttributes further down. Within
// one source file, statics are initialised in order of definition, so they must stay above it;
// otherwise their own construction would run after the attributes had been stored.
MObject MPxGeometryFilter::input;
MObject MPxGeometryFilter::inputGeom;
MObject MPxGeometryFilter::groupId;
MObject MPxGeometryFilter::outputGeom;
MObject MPxGeometryFilter::originalGeometry;
MObject MPxGeometryFilter::envelope;
MObject MPxDeformerNode::weightList;
MObject MPxDeformerNode::weights;

namespace {
// Its constructor runs during static initialisation and creates one set of attributes shared by
// the deformer types. typeDefFor in Dg.cpp hands these same objects to each deformer type, and
// plug keys compare attributes by pointer, so they must not be created a second time.
struct DeformerAttributes
{
    DeformerAttributes()
    {
        MFnTypedAttribute typed;
        MFnNumericAttribute num;
        MFnCompoundAttribute comp;
        // A function set works on the attribute it created last, so setters belong directly after
        // their create call: setStorable here applies to inputGeom, and after the next
        // typed.create it would apply to another attribute.
        MPxGeometryFilter::inputGeom = typed.create("inputGeometry", "ig", MFnData::kAny);
        typed.setStorable(false);
        MPxGeometryFilter::groupId = num.create("groupId", "gi", MFnNumericData::kInt, 0);
        // The children exist before the compound is built. The array flag sits on the compound,
        // which gives plugs of the form input[i].inputGeometry and input[i].groupId.
        MPxGeometryFilter::input = comp.create("input", "ip");
        comp.addChild(MPxGeometryFilter::inputGeom);
        comp.addChild(MPxGeometryFilter::groupId);
        comp.setArray(true);
        comp.setUsesArrayDataBuilder(true);
        MPxGeometryFilter::outputGeom = typed.create("outputGeometry", "og", MFnData::kAny);
        typed.setArray(true);
        typed.setUsesArrayDataBuilder(true);
        typed.setStorable(false);
        // connectPlugs refuses a destination that is not writable, so outputGeometry can serve as
        // a source but not be driven.
        typed.setWritable(false);
        MPxGeometryFilter::originalGeometry = typed.create("originalGeometry", "orggeom", MFnData::kAny);
        typed.setArray(true);
        // The limits matter when a number is set: clampInto in Dg.cpp would store 1.5 as 1.0. A
        // value that arrives over a connection is copied without clamping.
        MPxGeometryFilter::envelope = num.create("envelope", "en", MFnNumericData::kFloat, 1.0);
        num.setKeyable(true);
        num.setMin(0.0);
        num.setMax(1.0);
        // Both weights and weightList are arrays, so a weight has two indices:
        // weightList[geometry].weights[point]. The default of 1.0 matches what weightValue returns
        // for an absent weight.
        MPxDeformerNode::weights = num.create("weights", "w", MFnNumericData::kFloat, 1.0);
        num.setArray(true);
        num.setUsesArrayDataBuilder(true);
        MPxDeformerNode::weightList = comp.create("weightList", "wl");
        comp.addChild(MPxDeformerNode::weights);
        comp.setArray(true);
        comp.setUsesArrayDataBuilder(true);
    }
} deformerAttributes;


} // namespace

namespace hostimpl {

// The first shape downstream (or upstream) of a plug, through other deformers, or null.
MObject shapeAlong(const MPlug& plug, MItDependencyGraph::Direction direction)
{
    // The iterator takes its root plug by non-const reference, so it gets a local copy.
    MPlug p = plug;
    MStatus st;
    MItDependencyGraph it(p, MFn::kShape, direction, MItDependencyGraph::kDepthFirst, MItDependencyGraph::kPlugLevel,
                          &st);
    // Takes the first item the depth-first walk meets. If the plug leads to several shapes, the
    // others are ignored; a failed iterator and an empty walk both give a null object.
    return st && !it.isDone() ? it.currentItem() : MObject();
}
MObject shapeBelow(const MPlug& plug) { return shapeAlong(plug, MItDependencyGraph::kDownstream); }
MObject shapeAbove(const MPlug& plug) { return shapeAlong(plug, MItDependencyGraph::kUpstream); }

// Runs deform over an iterator on the output copy (the mesh domain's MItGeometry).
MStatus deformWithIterator(MPxGeometryFilter& node, MDataBlock& block, MDataHandle& out, unsigned group,
                           const MMatrix& m, unsigned index)
{
    MStatus st;
    // The false asks for a writable iterator, since deform moves points through it.
    MItGeometry iter(out, group, false, &st);
    if (!st) return st;
    return node.deform(block, iter, m, index);
}

// What Maya's deformer does for outputGeom[i]: copy the input geometry, then deform the copy.
MStatus geometryFilterCompute(MPxGeometryFilter& node, const MPlug& plug, MDataBlock& block)
{
    // Output element i is made from input element i, so one logical index selects both.
    const unsigned index = plug.logicalIndex();
    MStatus st;
    MPlug inPlug(node.thisMObject(), MPxGeometryFilter::input);
    MPlug element = inPlug.elementByLogicalIndex(index);
    MDataHandle inHandle = block.inputValue(element, &st);
    MDataHandle outHandle = block.outputValue(plug, &st);
    if (!st) return st;
    // An input element without a value is not an error: the output becomes a null object, the plug
    // is cleaned and compute succeeds.
    if (!inHandle.hostValue())
    {
        outHandle.setMObject(MObject());
        block.setClean(plug);
        return MS::kSuccess;
    }
    MDataHandle inGeom = inHandle.child(MPxGeometryFilter::inputGeom);
    // Must come before the iterator is built, because the iterator runs over whatever geometry the
    // output handle holds.
    outHandle.copy(inGeom);
    const unsigned group = static_cast<unsigned>(inHandle.child(MPxGeometryFilter::groupId).asInt());
    // The returned handle is dropped on purpose; the call is made so that envelope is pulled
    // through the block before deform runs.
    block.inputValue(MPxGeometryFilter::envelope);
    // Geometry that is not a mesh passes through undeformed, and st still holds the success from
    // the output handle.
    if (!outHandle.asMesh().isNull())
    {
        MMatrix m;
        // deform gets the world matrix of the shape this output feeds. Without such a shape, or
        // without a path to it, m stays the identity.
        MObject shape = shapeBelow(plug);
        if (!shape.isNull())
        {
            MDagPath path;
            if (MDagPath::getAPathTo(shape, path)) m = path.inclusiveMatrix();
        }
        st = deformWithIterator(node, block, outHandle, group, m, index);
    }
    // Runs whether or not deform succeeded; a failure reaches the caller through st.
    block.setClean(plug);
    return st;
}

} // namespace hostimpl

MPxGeometryFilter::MPxGeometryFilter() = default;
MPxGeometryFilter::~MPxGeometryFilter() = default;
MPxNode::Type MPxGeometryFilter::type() const { return kGeometryFilter; }
// A filter that doesn't override this passes its input geometry through unchanged.
MStatus MPxGeometryFilter::deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) { return MS::kSuccess; }
MObject& MPxGeometryFilter::accessoryAttribute() const
{
    // The method returns a reference, so the null object has to outlive the call. One static
    // serves all nodes that don't override this.
    static MObject none;
    return none;
}
MStatus MPxGeometryFilter::accessoryNodeSetup(MDagModifier&) { return MS::kSuccess; }

MPxDeformerNode::MPxDeformerNode() = default;
MPxDeformerNode::~MPxDeformerNode() = default;
MPxNode::Type MPxDeformerNode::type() const { return kDeformerNode; }

// Reads weightList[multiIndex].weights[wtIndex] and treats a missing level as full weight. If
// weightList[0] holds just weights[3] = 0.25, then (0, 3) gives 0.25 and (0, 4) gives 1.0.
float MPxDeformerNode::weightValue(MDataBlock& mblock, unsigned int multiIndex, unsigned int wtIndex)
{
    MStatus st;
    MArrayDataHandle lists = mblock.inputArrayValue(weightList, &st);
    if (!st || !lists.jumpToElement(multiIndex)) return 1.0f;
    MDataHandle list = lists.inputValue(&st);
    if (!st) return 1.0f;
    MArrayDataHandle w(list.child(weights), &st);
    if (!st || !w.jumpToElement(wtIndex)) return 1.0f;
    return w.inputValue().asFloat();
}

// ---- MFnGeometryFilter ----------------------------------------------------------------------------

HOST_FN_CTORS(MFnGeometryFilter)
MFn::Type MFnGeometryFilter::type() const { return MFn::kGeometryFilt; }

namespace {
// Lists the logical indices of the elements that are present, in ascending order. The lookup
// passes create = false, so a query doesn't add elements. The single -1 addresses the whole array,
// so attr must be a root attribute.
std::vector<unsigned> existing(const MObject& node, const MObject& attr)
{
    std::vector<unsigned> r;
    hostimpl::NodeImpl* n = nodePtr(node);
    if (!n) return r;
    hostimpl::PlugKey k{hostimpl::attrOf(attr).get(), {-1}};
    if (hostimpl::Value* v = hostimpl::findValue(*n, k, false))
        for (const auto& e : v->elements) r.push_back(e.first);
    return r;
}
} // namespace

MStatus MFnGeometryFilter::getOutputGeometry(MObjectArray& objects) const
{
    objects.clear();
    // A failing status from faultFor ends the call before the node is looked at; objects is
    // already cleared, so the caller gets an empty list.
    if (MStatus f = hostimpl::faultFor("MFnGeometryFilter::getOutputGeometry"); !f) return f;
    if (!nodePtr(m_object)) return MS::kInvalidParameter;
    MPlug out(m_object, MPxGeometryFilter::outputGeom);
    for (unsigned i : existing(m_object, MPxGeometryFilter::outputGeom))
    {
        MObject s = hostimpl::shapeBelow(out.elementByLogicalIndex(i));
        // Elements without a shape are skipped, so a position in objects is not an element index.
        // With elements 0 and 3 and a shape below 3 alone, that shape lands at position 0.
        if (!s.isNull()) objects.append(s);
    }
    return MS::kSuccess;
}

MStatus MFnGeometryFilter::getInputGeometry(MObjectArray& objects) const
{
    objects.clear();
    if (!nodePtr(m_object)) return MS::kInvalidParameter;
    MPlug in(m_object, MPxGeometryFilter::input);
    for (unsigned i : existing(m_object, MPxGeometryFilter::input))
    {
        // Starts at the inputGeometry child, since that is where geometry enters, and walks
        // upstream through earlier deformers.
        MObject s = hostimpl::shapeAbove(in.elementByLogicalIndex(i).child(MPxGeometryFilter::inputGeom));
        if (!s.isNull()) objects.append(s);
    }
    return MS::kSuccess;
}

// index is the logical element index, not a position in getInputGeometry's list. An unattached
// function set and an element without a shape give the same kInvalidParameter.
MObject MFnGeometryFilter::inputShapeAtIndex(unsigned int index, MStatus* st) const
{
    MObject s;
    if (nodePtr(m_object))
        s = hostimpl::shapeAbove(
            MPlug(m_object, MPxGeometryFilter::input).elementByLogicalIndex(index).child(MPxGeometryFilter::inputGeom));
    if (st) *st = s.isNull() ? MS::kInvalidParameter : MS::kSuccess;
    return s;
}

MObject MFnGeometryFilter::outputShapeAtIndex(unsigned int index, MStatus* st) const
{
    MObject s;
    if (nodePtr(m_object))
        s = hostimpl::shapeBelow(MPlug(m_object, MPxGeometryFilter::outputGeom).elementByLogicalIndex(index));
    if (st) *st = s.isNull() ? MS::kInvalidParameter : MS::kSuccess;
    return s;
}

// Tries the elements in ascending order and returns the first that leads to shape. 0 is a real
// index as well as the failure value, so callers need st to tell them apart.
unsigned int MFnGeometryFilter::indexForOutputShape(const MObject& shape, MStatus* st) const
{
    if (MStatus f = hostimpl::faultFor("MFnGeometryFilter::indexForOutputShape"); !f)
    {
        if (st) *st = f;
        return 0;
    }
    if (nodePtr(m_object))
    {
        MPlug out(m_object, MPxGeometryFilter::outputGeom);
        for (unsigned i : existing(m_object, MPxGeometryFilter::outputGeom))
            if (hostimpl::shapeBelow(out.elementByLogicalIndex(i)) == shape)
            {
                if (st) *st = MS::kSuccess;
                return i;
            }
    }
    if (st) *st = MS::kInvalidParameter;
    return 0;
}

// Turns a position among the connected outputs into a logical index. With elements 0, 2 and 5 and
// connections leaving 2 and 5, position 1 gives 5 and position 2 is invalid.
unsigned int MFnGeometryFilter::indexForOutputConnection(unsigned int connectionIndex, MStatus* st) const
{
    std::vector<unsigned> connected;
    if (hostimpl::NodeImpl* n = nodePtr(m_object))
        for (unsigned i : existing(m_object, MPxGeometryFilter::outputGeom))
        {
            hostimpl::PlugKey k{hostimpl::attrOf(MPxGeometryFilter::outputGeom).get(), {static_cast<int>(i)}};
            for (const auto& c : n->out)
                if (c->src == k)
                {
                    connected.push_back(i);
                    // An element that feeds several destinations counts once.
                    break;
                }
        }
    if (connectionIndex >= connected.size())
    {
        if (st) *st = MS::kInvalidParameter;
        return 0;
    }
    if (st) *st = MS::kSuccess;
    return connected[connectionIndex];
}

// Counts the output elements that lead to a shape, as getOutputGeometry finds them. On failure
// that list is empty, so the result is 0.
unsigned int MFnGeometryFilter::numOutputConnections(MStatus* st) const
{
    MObjectArray a;
    MStatus s = getOutputGeometry(a);
    if (st) *st = s;
    return a.length();
}

MStatus MFnGeometryFilter::getPathAtIndex(unsigned int index, MDagPath& path) const
{
    MStatus st;
    MObject s = outputShapeAtIndex(index, &st);
    if (!st) return st;
    return MDagPath::getAPathTo(s, path);
}

float MFnGeometryFilter::envelope(MStatus* st) const
{
    if (!nodePtr(m_object))
    {
        if (st) *st = MS::kInvalidParameter;
        return 0;
    }
    return MPlug(m_object, MPxGeometryFilter::envelope).asFloat(st);
}

// Writes through a plug, so the change takes the ordinary plug route instead of touching the
// stored value here.
MStatus MFnGeometryFilter::setEnvelope(float envelope)
{
    if (!nodePtr(m_object)) return MS::kInvalidParameter;
    return MPlug(m_object, MPxGeometryFilter::envelope).setFloat(envelope);
}
