// Dependency-graph values, plugs, data handles and evaluation.
#include <gtest/gtest.h>

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>

#include "DgTestNodes.h"
#include "HostTesting.h"

namespace {

using dgtest::Doubler;


// Fixture for tstDoubler nodes. The helpers make a node, count its compute calls and reach its
// Doubler object, whose dirtied and connections lists record what the graph told it.
class DgEvaluation : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dgtest::registerTestNodes());
    }
    // Uses EXPECT_TRUE since gtest's ASSERT macros need a function that returns void; after a
    // failure the caller still gets whatever create returned.
    MObject make(const char* name)
    {
        MFnDependencyNode fn;
        MStatus st;
        MObject o = fn.create("tstDoubler", name, &st);
        EXPECT_TRUE(st);
        return o;
    }
    static int computes(const MObject& o) { return hosttest::computeCount(o); }
    // The cast is unchecked, so o must be a tstDoubler node.
    static Doubler* user(const MObject& o) { return static_cast<Doubler*>(MFnDependencyNode(o).userNode()); }
};

TEST_F(DgEvaluation, SparseElementsKeepAscendingLogicalOrder)
{
    MObject n = make("a");
    MPlug layer(n, Doubler::aLayer);
    // Written as 5, 1, 3 so that the ascending order checked below cannot come from the order of
    // creation.
    for (unsigned i : {5u, 1u, 3u}) ASSERT_TRUE(layer.elementByLogicalIndex(i).child(Doubler::aWeight).setFloat(float(i)));
    // Reading a missing element gives its default and leaves the array as it was.
    EXPECT_FLOAT_EQ(layer.elementByLogicalIndex(9).child(Doubler::aPerGeo).elementByLogicalIndex(0)
                        .child(Doubler::aTweak).elementByLogicalIndex(2).child(1).asFloat(),
                    0.0f);
    MIntArray ix;
    EXPECT_EQ(layer.getExistingArrayAttributeIndices(ix), 3u);
    EXPECT_EQ(std::vector<int>(ix.hostData()), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(layer.numElements(), 3u);
    EXPECT_EQ(layer.elementByPhysicalIndex(0).logicalIndex(), 1u);
    EXPECT_EQ(layer.elementByPhysicalIndex(2).logicalIndex(), 5u);
    // Three elements fill positions 0 to 2; position 3 gives a plug that is no element.
    EXPECT_FALSE(layer.elementByPhysicalIndex(3).isElement());

    MDataBlock block(hostimpl::nodeOf(n).get());
    MArrayDataHandle h = block.inputArrayValue(Doubler::aLayer);
    ASSERT_EQ(h.elementCount(), 3u);
    std::vector<unsigned> order;
    std::vector<float> weights;
    // The walk is bounded by elementCount, not by the status of next, which also runs once after
    // the last element.
    for (unsigned i = 0; i < h.elementCount(); ++i, h.next())
    {
        order.push_back(h.elementIndex());
        weights.push_back(h.inputValue().child(Doubler::aWeight).asFloat());
    }
    EXPECT_EQ(order, (std::vector<unsigned>{1, 3, 5}));
    EXPECT_EQ(weights, (std::vector<float>{1, 3, 5}));
    // Jumps take logical indices: 2 is absent although the array has three elements, while 3
    // exists.
    EXPECT_FALSE(h.jumpToElement(2));
    EXPECT_TRUE(h.jumpToElement(3));
    EXPECT_EQ(h.elementIndex(), 3u);

    // Physical positions follow a change of the element set between two steps of a walk.
    EXPECT_EQ(layer.elementByPhysicalIndex(0).logicalIndex(), 1u);
    // The builder starts from the present elements 1, 3 and 5. Without 1 and with 7 the set is 3,
    // 5, 7, so position 1 now means 5 and position 2 means 7.
    MArrayDataBuilder b = h.builder();
    b.removeElement(1);
    b.addElement(7);
    ASSERT_TRUE(h.set(b));
    EXPECT_EQ(layer.elementByPhysicalIndex(1).logicalIndex(), 5u);
    EXPECT_EQ(layer.elementByPhysicalIndex(2).logicalIndex(), 7u);
}

TEST_F(DgEvaluation, NestedCompoundArraysThroughPlugsAndHandles)
{
    MObject n = make("a");
    MPlug tweak = MPlug(n, Doubler::aLayer).elementByLogicalIndex(2).child(Doubler::aPerGeo).elementByLogicalIndex(4)
                      .child(Doubler::aTweak).elementByLogicalIndex(7);
    // Setting one child creates the elements on the way: layer[2], perGeo[4] and tweak[7].
    ASSERT_TRUE(tweak.child(1).setFloat(2.5f));
    EXPECT_EQ(std::string(tweak.name().asChar()), "a.layer[2].perGeo[4].tweak[7]");
    EXPECT_FLOAT_EQ(tweak.child(1).asFloat(), 2.5f);

    // Read back and write through array data handles and a builder.
    MDataBlock block(hostimpl::nodeOf(n).get());
    MArrayDataHandle layers = block.outputArrayValue(Doubler::aLayer);
    ASSERT_TRUE(layers.jumpToElement(2));
    MArrayDataHandle geos(layers.outputValue().child(Doubler::aPerGeo));
    ASSERT_TRUE(geos.jumpToElement(4));
    MArrayDataHandle tweaks(geos.outputValue().child(Doubler::aTweak));
    ASSERT_EQ(tweaks.elementCount(), 1u);
    // No jump is needed: a new handle stands on the first element, here the single tweak[7].
    EXPECT_FLOAT_EQ(tweaks.outputValue().asFloat3()[1], 2.5f);

    MArrayDataBuilder b = tweaks.builder();
    b.addElement(1).set3Float(1, 2, 3);
    b.addElement(9).set3Float(4, 5, 6);
    // Element 7 came along from the array, so adding 1 and 9 makes three.
    EXPECT_EQ(b.elementCount(), 3u);
    ASSERT_TRUE(tweaks.set(b));
    MIntArray ix;
    MPlug arr = tweak.array();
    arr.getExistingArrayAttributeIndices(ix);
    EXPECT_EQ(std::vector<int>(ix.hostData()), (std::vector<int>{1, 7, 9}));
    EXPECT_FLOAT_EQ(arr.elementByLogicalIndex(9).child(2).asFloat(), 6.0f);

    // A float3 changed in place through a handle read from the plug goes back with setValue.
    MDataHandle h;
    ASSERT_TRUE(arr.elementByLogicalIndex(1).getValue(h));
    h.asFloat3()[0] *= 10.0f;
    ASSERT_TRUE(arr.elementByLogicalIndex(1).setValue(h));
    EXPECT_FLOAT_EQ(arr.elementByLogicalIndex(1).child(0).asFloat(), 10.0f);
}

TEST_F(DgEvaluation, DirtyOutputIsComputedOnceWhenRead)
{
    MObject n = make("a");
    // The output starts dirty, so the first read computes: the default input 1 doubled is 2. The
    // second read finds it up to date and the count stays at 1.
    EXPECT_FLOAT_EQ(MPlug(n, Doubler::aOut).asFloat(), 2.0f);
    EXPECT_EQ(computes(n), 1);
    EXPECT_FLOAT_EQ(MPlug(n, Doubler::aOut).asFloat(), 2.0f);
    EXPECT_EQ(computes(n), 1);
    ASSERT_TRUE(MPlug(n, Doubler::aIn).setFloat(3.0f));
    EXPECT_EQ(computes(n), 1);  // setting only dirties
    EXPECT_FLOAT_EQ(MPlug(n, Doubler::aOut).asFloat(), 6.0f);
    EXPECT_EQ(computes(n), 2);
    // A nested child affecting the output dirties it too, and the node hears of it.
    user(n)->dirtied.clear();
    MPlug(n, Doubler::aLayer).elementByLogicalIndex(0).child(Doubler::aPerGeo).elementByLogicalIndex(0)
        .child(Doubler::aTweak).elementByLogicalIndex(3).child(0).setFloat(1.0f);
    ASSERT_FALSE(user(n)->dirtied.empty());
    EXPECT_EQ(user(n)->dirtied[0], "layer[0].perGeo[0].tweak[3].tweakX");
    // The value is not needed; the read makes the dirty output compute, which takes the count from
    // 2 to 3.
    MPlug(n, Doubler::aOut).asFloat();
    EXPECT_EQ(computes(n), 3);
}

TEST_F(DgEvaluation, ConnectionsPullUpstreamAndAreNotClamped)
{
    MObject a = make("a"), b = make("b");
    MDGModifier mod;
    ASSERT_TRUE(mod.connect(MPlug(a, Doubler::aOut), MPlug(b, Doubler::aIn)));
    ASSERT_TRUE(mod.doIt());
    // Each node hears of its own end only: a as the source, b as the destination.
    EXPECT_EQ(user(a)->connections, (std::vector<std::string>{"made src a.outVal"}));
    EXPECT_EQ(user(b)->connections, (std::vector<std::string>{"made dst b.inVal"}));
    // A change upstream reaches b's setDependentsDirty with b's own plug.
    user(b)->dirtied.clear();
    ASSERT_TRUE(MPlug(a, Doubler::aIn).setFloat(2.0f));
    EXPECT_EQ(user(b)->dirtied, (std::vector<std::string>{"inVal", "outVal"}));
    // Direct sets clamp to 0..10; the value 16 arriving from a is kept.
    ASSERT_TRUE(MPlug(a, Doubler::aIn).setFloat(20.0f));
    EXPECT_FLOAT_EQ(MPlug(a, Doubler::aIn).asFloat(), 10.0f);
    ASSERT_TRUE(MPlug(a, Doubler::aIn).setFloat(8.0f));
    // One read pulls the whole chain: a doubles 8 to 16 and b doubles that to 32. The three sets
    // before it computed nothing, so each node has run once.
    EXPECT_FLOAT_EQ(MPlug(b, Doubler::aOut).asFloat(), 32.0f);
    EXPECT_FLOAT_EQ(MPlug(b, Doubler::aIn).asFloat(), 16.0f);
    EXPECT_EQ(computes(a), 1);
    EXPECT_EQ(computes(b), 1);
    ASSERT_TRUE(MPlug(a, Doubler::aIn).setFloat(7.0f));
    // A dirty plug that compute does not handle (kUnknownParameter) keeps its value.
    MPlug weight = MPlug(b, Doubler::aLayer).elementByLogicalIndex(0).child(Doubler::aWeight);
    ASSERT_TRUE(weight.setFloat(0.5f));
    ASSERT_TRUE(MPlug(a, Doubler::aIn).setFloat(8.0f));
    EXPECT_FLOAT_EQ(weight.asFloat(), 0.5f);
    // The call that compute declined counts as well, so reading weight takes b from 1 to 2.
    EXPECT_EQ(computes(b), 2);
    MPlugArray src;
    // The flags ask for plugs that feed this one, not for those it feeds.
    EXPECT_TRUE(MPlug(b, Doubler::aIn).connectedTo(src, true, false));
    ASSERT_EQ(src.length(), 1u);
    EXPECT_TRUE(src[0] == MPlug(a, Doubler::aOut));
    // Undo takes the connection away; b keeps the last value that arrived.
    ASSERT_TRUE(mod.undoIt());
    EXPECT_EQ(user(b)->connections.back(), "broken dst b.inVal");
    EXPECT_FALSE(MPlug(b, Doubler::aIn).isConnected());
    EXPECT_FLOAT_EQ(MPlug(b, Doubler::aIn).asFloat(), 16.0f);  // kept from the last pull
}

} // namespace
