// MFnPlugin and MDrawRegistry keep Maya's rules: names and ids are unique, a node type's
// initialize runs at registration and its failure fails it, unknown names cannot be taken back.
#include <gtest/gtest.h>

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>

#include "HostTesting.h"
#include "plugin/Registry.h"

namespace {

// The registry takes initialize as a plain function pointer without user data, so the count has to
// live outside the fixture.
int initCalls = 0;
// This is what the next initialize call returns. A test sets it to a failure code to make
// registration fail.
MStatus initResult = MS::kSuccess;

class PlainNode : public MPxNode
{
public:
    static void* creator() { return new PlainNode; }
    static MStatus initialize()
    {
        ++initCalls;
        return initResult;
    }
};

class PlainCmd : public MPxCommand
{
public:
    static void* creator() { return new PlainCmd; }
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};

// The creator returns null because the tests look at the registration bookkeeping and not at a
// created override.
MHWRender::MPxGeometryOverride* noOverride(const MObject&) { return nullptr; }

class PluginRegistryTest : public hosttest::HostTest
{
protected:
    // The two variables outlive a single test, so they are reset here. Otherwise a failing
    // initResult would spill into the next test.
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        initCalls = 0;
        initResult = MS::kSuccess;
    }
    // This must stay declared before plugin: members are initialised in declaration order, and
    // plugin's initializer uses this object.
    MObject pluginObject;
    MFnPlugin plugin{pluginObject, "Tovrik", "1.0", "Any"};
};

} // namespace

TEST_F(PluginRegistryTest, NodeTypesAreUniqueByNameAndIdAndRunTheirInitialize)
{
    auto& reg = hostimpl::Registry::get();
    ASSERT_TRUE(plugin.registerNode("tvA", 0x7000, PlainNode::creator, PlainNode::initialize));
    EXPECT_EQ(initCalls, 1);
    ASSERT_NE(reg.nodeType("tvA"), nullptr);

    struct Case
    {
        const char* name;
        // The first case pairs a taken name with a free id, the second a free name with a taken
        // id, so either clash alone has to be enough for a refusal.
        unsigned id;
    } clashes[] = {{"tvA", 0x7001}, {"tvB", 0x7000}};
    for (const Case& c : clashes)
    {
        EXPECT_FALSE(plugin.registerNode(c.name, c.id, PlainNode::creator, PlainNode::initialize)) << c.name;
        // Shapes share the names and ids of plain nodes, so a node type blocks a shape as well.
        EXPECT_FALSE(plugin.registerShape(c.name, c.id, PlainNode::creator, PlainNode::initialize, NULL)) << c.name;
    }
    EXPECT_EQ(initCalls, 1);  // a refused registration runs no initialize

    // The code returned by initialize comes back from registerNode unchanged, and the
    // half-registered type can then be found neither by name nor by id.
    initResult = MS::kInvalidParameter;
    EXPECT_EQ(plugin.registerNode("tvC", 0x7002, PlainNode::creator, PlainNode::initialize),
              MS::kInvalidParameter);
    EXPECT_EQ(reg.nodeType("tvC"), nullptr);
    EXPECT_EQ(reg.nodeType(MTypeId(0x7002)), nullptr);

    // Taking a type back needs its id alone and also frees the name. A second attempt fails
    // because the id is no longer known.
    ASSERT_TRUE(plugin.deregisterNode(0x7000));
    EXPECT_EQ(reg.nodeType("tvA"), nullptr);
    EXPECT_FALSE(plugin.deregisterNode(0x7000));
}

TEST_F(PluginRegistryTest, CommandsAndContextCommands)
{
    auto& reg = hostimpl::Registry::get();
    ASSERT_TRUE(plugin.registerCommand("tvCmd", PlainCmd::creator));
    EXPECT_FALSE(plugin.registerCommand("tvCmd", PlainCmd::creator));
    EXPECT_FALSE(plugin.deregisterCommand("tvMissing"));

    // One call registers two names: the context command, and the tool command that is flagged as
    // belonging to a tool.
    ASSERT_TRUE(plugin.registerContextCommand("tvCtxCmd", PlainCmd::creator, "tvCtxToolCmd", PlainCmd::creator));
    ASSERT_NE(reg.command("tvCtxToolCmd"), nullptr);
    EXPECT_TRUE(reg.command("tvCtxToolCmd")->isToolCommand);
    // The tool command goes with its context command, not on its own.
    EXPECT_FALSE(plugin.deregisterCommand("tvCtxToolCmd"));
    // Both names have to match. A wrong tool name refuses the call and leaves the pair in place,
    // which the next line depends on.
    EXPECT_FALSE(plugin.deregisterContextCommand("tvCtxCmd", "tvOtherTool"));
    ASSERT_TRUE(plugin.deregisterContextCommand("tvCtxCmd", "tvCtxToolCmd"));
    EXPECT_EQ(reg.command("tvCtxCmd"), nullptr);
    EXPECT_EQ(reg.command("tvCtxToolCmd"), nullptr);
    ASSERT_TRUE(plugin.deregisterCommand("tvCmd"));
    EXPECT_FALSE(plugin.deregisterCommand("tvCmd"));
}

TEST_F(PluginRegistryTest, GeometryOverrideCreators)
{
    using MHWRender::MDrawRegistry;
    ASSERT_TRUE(MDrawRegistry::registerGeometryOverrideCreator("drawdb/geometry/tvX", "tvXPlugin", noOverride));
    EXPECT_FALSE(MDrawRegistry::registerGeometryOverrideCreator("drawdb/geometry/tvX", "tvXPlugin", noOverride));
    // An entry belongs to the classification and the registrant together, so another registrant
    // cannot remove it, and it is still there for the right one.
    EXPECT_FALSE(MDrawRegistry::deregisterGeometryOverrideCreator("drawdb/geometry/tvX", "otherPlugin"));
    EXPECT_TRUE(MDrawRegistry::deregisterGeometryOverrideCreator("drawdb/geometry/tvX", "tvXPlugin"));
    EXPECT_FALSE(MDrawRegistry::deregisterGeometryOverrideCreator("drawdb/geometry/tvX", "tvXPlugin"));
}

TEST_F(PluginRegistryTest, FaultPlanFailsTheNamedCallOnly)
{
    // The fault is tied to the name "tvB", so registering "tvA" passes and the chosen status comes
    // back for "tvB".
    hosttest::failCall("MFnPlugin::registerCommand", "tvB", 0, MS::kInsufficientMemory);
    EXPECT_TRUE(plugin.registerCommand("tvA", PlainCmd::creator));
    EXPECT_EQ(plugin.registerCommand("tvB", PlainCmd::creator), MS::kInsufficientMemory);
    // k-th call: only the second matching call fails.
    hosttest::failCall("MFnPlugin::deregisterCommand", "", 2);
    EXPECT_TRUE(plugin.deregisterCommand("tvA"));
    EXPECT_TRUE(plugin.registerCommand("tvC", PlainCmd::creator));
    EXPECT_FALSE(plugin.deregisterCommand("tvC"));
    // The failed attempt left "tvC" registered and the fault is used up, so this try succeeds.
    EXPECT_TRUE(plugin.deregisterCommand("tvC"));
}
