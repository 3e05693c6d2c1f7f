/*
 * Defines three plug-in types, a float node, a point deformer and a mesh-fed shape, each with a
 * function that registers it. Registration passes a creator and an initialize function. For the
 * float node and the shape, initialize fills static attribute handles, which compute later
 * compares with the requested plug, so registering comes before creating nodes. The float node and
 * the deformer also log what the host calls, in vectors per instance that a test can read back.
 */
#pragma once
// Small plug-in-style node types for the dependency-graph tests.
#include <maya/MDataBlock.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include <string>
#include <vector>

#include "dg/Dg.h"

namespace dgtest {

// out = 2 * in; in is clamped to 0..10 when set directly.
class Doubler : public MPxNode
{
public:
    static void* creator() { return new Doubler; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        aIn = n.create("inVal", "iv", MFnNumericData::kFloat, 1.0);
        // A function set acts on the attribute it created last, so the limits belong to inVal and
        // setWritable below to outVal.
        n.setMin(0.0);
        n.setMax(10.0);
        aOut = n.create("outVal", "ov", MFnNumericData::kFloat, 0.0);
        n.setWritable(false);
        MFnNumericAttribute p;
        aTweak = p.createPoint("tweak", "tw");
        p.setArray(true);
        p.setUsesArrayDataBuilder(true);
        MFnCompoundAttribute c;
        aPerGeo = c.create("perGeo", "pg");
        c.addChild(aTweak);
        c.setArray(true);
        // create moves c on to a new attribute: the array flag above stays with perGeo, and the
        // calls below shape layer. Built from the inside out, a full path reads
        // layer[i].perGeo[j].tweak[k].
        aLayer = c.create("layer", "lay");
        MFnNumericAttribute w;
        aWeight = w.create("weight", "wt", MFnNumericData::kFloat, 1.0);
        c.addChild(aWeight);
        c.addChild(aPerGeo);
        c.setArray(true);
        c.setUsesArrayDataBuilder(true);
        addAttribute(aIn);
        addAttribute(aOut);
        // Adding the parent brings in weight, perGeo and tweak as its children, so they are not
        // added on their own. attributeAffects comes last because it needs attributes that already
        // belong to the node.
        addAttribute(aLayer);
        attributeAffects(aIn, aOut);
        attributeAffects(aTweak, aOut);
        attributeAffects(aIn, aWeight);  // computed, but compute leaves it alone
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != aOut) return MS::kUnknownParameter;
        block.outputValue(aOut).setFloat(2.0f * block.inputValue(aIn).asFloat());
        // Marks the result valid, so the next read takes the stored value instead of computing
        // again.
        block.setClean(plug);
        return MS::kSuccess;
    }
    MStatus setDependentsDirty(const MPlug& plug, MPlugArray& affected) override
    {
        // The last flag asks for long names and the others leave out the node name and optional
        // indices, so inVal is logged as inVal, not iv. affected stays empty: attributeAffects
        // alone decides what gets dirty.
        dirtied.push_back(plug.partialName(false, false, false, false, false, true).asChar());
        return MS::kSuccess;
    }
    MStatus connectionMade(const MPlug& plug, const MPlug& other, bool asSrc) override
    {
        connections.push_back(std::string(asSrc ? "made src " : "made dst ") + plug.name().asChar());
        return MPxNode::connectionMade(plug, other, asSrc);
    }
    MStatus connectionBroken(const MPlug& plug, const MPlug& other, bool asSrc) override
    {
        connections.push_back(std::string(asSrc ? "broken src " : "broken dst ") + plug.name().asChar());
        return MPxNode::connectionBroken(plug, other, asSrc);
    }
    std::vector<std::string> dirtied;
    std::vector<std::string> connections;
    inline static MObject aIn, aOut, aLayer, aWeight, aPerGeo, aTweak;
};

inline MStatus registerTestNodes()
{
    MObject none;
    MFnPlugin plugin(none, "test", "1.0");
    return plugin.registerNode("tstDoubler", MTypeId(0x7f001), Doubler::creator, Doubler::initialize);
}

} // namespace dgtest

#include <maya/MItGeometry.h>
#include <maya/MPxDeformerNode.h>

namespace dgtest {

// Records each deform call and lifts every point by envelope * weight in y.
class Lifter : public MPxDeformerNode
{
public:
    static void* creator() { return new Lifter; }
    static MStatus initialize() { return MS::kSuccess; }
    MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix&, unsigned int multiIndex) override
    {
        const float env = block.inputValue(envelope).asFloat();
        // Logged before the loop, so a call with no points counts too.
        calls.push_back({multiIndex, env});
        for (; !iter.isDone(); iter.next())
        {
            MPoint p = iter.position();
            // The weight is looked up by component index, not loop count, so a deformer on part of
            // a mesh gets the right ones. Envelope 0.5 and weight 0.5 lift a point by 0.25.
            p.y += env * weightValue(block, multiIndex, static_cast<unsigned>(iter.index()));
            iter.setPosition(p);
        }
        return MS::kSuccess;
    }
    struct Call
    {
        unsigned index;
        float envelope;
    };
    std::vector<Call> calls;
};

inline MStatus registerTestDeformer()
{
    MObject none;
    MFnPlugin plugin(none, "test", "1.0");
    // kDeformerNode has to be named, as registerNode otherwise registers a plain dependency node.
    return plugin.registerNode("tstLifter", MTypeId(0x7f002), Lifter::creator, Lifter::initialize,
                               MPxNode::kDeformerNode);
}

} // namespace dgtest

#include <maya/MPxSurfaceShape.h>

namespace dgtest {

// A plug-in shape fed by a mesh: out is true once it has seen its input.
class Viewer : public MPxSurfaceShape
{
public:
    static void* creator() { return new Viewer; }
    static MStatus initialize()
    {
        MFnTypedAttribute t;
        aInput = t.create("inputMesh", "inm", MFnData::kMesh);
        MFnNumericAttribute n;
        aOut = n.create("dummyOutput", "dout", MFnNumericData::kBoolean, 0);
        n.setWritable(false);
        addAttribute(aInput);
        addAttribute(aOut);
        attributeAffects(aInput, aOut);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != aOut) return MS::kSuccess;
        // Asking for the mesh pulls the input; a null mesh object gives false.
        block.outputValue(aOut).setBool(!block.inputValue(aInput).asMesh().isNull());
        block.setClean(plug);
        return MS::kSuccess;
    }
    inline static MObject aInput, aOut;
};

inline MStatus registerTestShape()
{
    MObject none;
    MFnPlugin plugin(none, "test", "1.0");
    // The last argument would create the shape's UI class; NULL registers it without one.
    return plugin.registerShape("tstViewer", MTypeId(0x7f003), Viewer::creator, Viewer::initialize, NULL);
}

} // namespace dgtest
