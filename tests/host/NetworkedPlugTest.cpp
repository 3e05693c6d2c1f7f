// Maya's rule for networked plugs: one taken before a change of the graph (a connection, a
// disconnection, a node created or deleted) must not be used afterwards. The host refuses such a
// use with a failure and an error; non-networked plugs and plugs found again keep working.
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <string>

#include "DgTestNodes.h"
#include "HostTesting.h"
#include "command/Mel.h"
#include "dg/DgAccess.h"

namespace {

using dgtest::Doubler;

MStatus now(const std::string& line) { return hostimpl::melExecute(line, false, false, nullptr); }

class NetworkedPlugTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dgtest::registerTestNodes());
        ASSERT_TRUE(now("createNode tstDoubler -n a; createNode tstDoubler -n b; createNode tstDoubler -n c;"
                        "connectAttr a.outVal b.inVal;"));
        hosttest::clearRecords();
    }
    static MFnDependencyNode fn(const char* name) { return MFnDependencyNode(hostimpl::nodeByName(name)); }
    // A networked plug, found now.
    static MPlug networked(const char* node, MObject& attribute) { return fn(node).findPlug(attribute, true); }
    static MPlug weight(const MPlug& layer) { return layer.elementByLogicalIndex(2).child(Doubler::aWeight); }
};

TEST_F(NetworkedPlugTest, PlugTakenBeforeAGraphChangeIsRefused)
{
    struct Case
    {
        const char* change;
        const char* mel;
    };
    const Case cases[] = {
        {"connection", "connectAttr c.outVal b.layer[0].weight"},
        {"disconnection", "disconnectAttr a.outVal b.inVal"},
        {"node creation", "createNode tstDoubler"},
        {"node deletion", "delete c"},
        {"undo of a node creation", "undo"},
        {"redo of a node creation", "redo"},
    };
    ASSERT_TRUE(hosttest::mel("createNode tstDoubler -n d"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        MPlug in = networked("a", Doubler::aIn);
        MPlug layerWeight = weight(networked("a", Doubler::aLayer));
        MPlug plain = fn("a").findPlug(Doubler::aIn, false);
        MPlug byNode(hostimpl::nodeByName("a"), Doubler::aIn);
        EXPECT_TRUE(in.isNetworked());
        EXPECT_TRUE(layerWeight.isNetworked());
        EXPECT_FALSE(plain.isNetworked());
        EXPECT_FALSE(byNode.isNetworked());
        ASSERT_TRUE(in.setFloat(2.0f));
        const bool undoing = std::string(c.mel) == "undo" || std::string(c.mel) == "redo";
        ASSERT_TRUE(undoing ? hosttest::mel(c.mel) : now(c.mel));
        if (std::string(c.mel) == "undo") ASSERT_TRUE(hostimpl::nodeByName("d").isNull());

        MStatus status;
        EXPECT_EQ(in.asFloat(&status), 0.0f);
        EXPECT_FALSE(status);
        EXPECT_FALSE(in.setFloat(3.0f));
        EXPECT_FALSE(layerWeight.setFloat(0.5f));
        EXPECT_TRUE(layerWeight.child(0).isNull());
        MDGModifier modifier;
        EXPECT_FALSE(modifier.newPlugValueFloat(in, 4.0f));
        ASSERT_EQ(hosttest::staleNetworkedPlugUses().size(), 5u);
        EXPECT_EQ(hosttest::staleNetworkedPlugUses()[0],
                  "MPlug::asFloat: the networked plug a.inVal was found before the dependency graph changed; find "
                  "it again.");
        EXPECT_EQ(hosttest::staleNetworkedPlugUses()[2],
                  "MPlug::setFloat: the networked plug a.layer[2].weight was found before the dependency graph "
                  "changed; find it again.");
        EXPECT_EQ(hosttest::errors(), hosttest::staleNetworkedPlugUses());

        // Nothing was written; the non-networked plugs and the plug found again work.
        EXPECT_EQ(plain.asFloat(), 2.0f);
        ASSERT_TRUE(byNode.setFloat(5.0f));
        EXPECT_EQ(networked("a", Doubler::aIn).asFloat(), 5.0f);
        EXPECT_EQ(weight(networked("a", Doubler::aLayer)).asFloat(), 1.0f);
        hosttest::clearRecords();
    }
}

TEST_F(NetworkedPlugTest, ValueChangesKeepNetworkedPlugsGood)
{
    MPlug in = networked("a", Doubler::aIn);
    MPlug layerWeight = weight(networked("a", Doubler::aLayer));
    ASSERT_TRUE(now("setAttr a.inVal 4; setAttr a.layer[2].weight 0.5; setAttr b.layer[7].weight 0.25"));
    EXPECT_EQ(in.asFloat(), 4.0f);
    EXPECT_EQ(layerWeight.asFloat(), 0.5f);
    EXPECT_EQ(networked("b", Doubler::aOut).asFloat(), 16.0f);  // 2 * a.outVal
    EXPECT_TRUE(hosttest::staleNetworkedPlugUses().empty());
}

// The plugs a connection query gives are networked; the modifier keeps what it is given and
// runs after changes of its own and of others.
TEST_F(NetworkedPlugTest, ConnectionQueriesAndModifiers)
{
    MPlug source = networked("b", Doubler::aIn).source();
    ASSERT_FALSE(source.isNull());
    EXPECT_TRUE(source.isNetworked());

    MDGModifier modifier;
    ASSERT_TRUE(modifier.disconnect(source, networked("b", Doubler::aIn)));
    ASSERT_TRUE(modifier.connect(networked("c", Doubler::aOut), networked("b", Doubler::aIn)));
    ASSERT_TRUE(modifier.newPlugValueFloat(networked("c", Doubler::aIn), 3.0f));
    ASSERT_TRUE(now("createNode tstDoubler"));
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(networked("b", Doubler::aOut).asFloat(), 12.0f);
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(std::string(networked("b", Doubler::aIn).source().name().asChar()), "a.outVal");
    EXPECT_TRUE(hosttest::staleNetworkedPlugUses().empty());

    // A query's plug is taken before the change like any other.
    EXPECT_FALSE(source.isNull());
    MSelectionList list;
    EXPECT_FALSE(list.add(source));
    EXPECT_EQ(hosttest::staleNetworkedPlugUses().size(), 2u);
    hosttest::clearRecords();
}

} // namespace
