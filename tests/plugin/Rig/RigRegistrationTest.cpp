/*
 * Loads and unloads the plugin and checks what the host registry and the error output hold
 * afterwards. One test covers the successful round trip; the other makes a single registration or
 * deregistration call fail at a time and expects the whole load or unload to fail with exactly one
 * matching text.
 */
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "plugin/Registry.h"

namespace {

// One host call to make fail: call and name are handed to failCall, and text is the message
// expected from the plugin.
struct Step
{
    const char* call;
    const char* name;
    const char* text;
};

} // namespace

// Leaves loading to the tests, since a failure during load has to be armed beforehand.
class RigRegistrationTest : public hosttest::HostTest {};

TEST_F(RigRegistrationTest, RigNodesAndCommandRegisterAndGoAway)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    auto& reg = hostimpl::Registry::get();
    for (const char* node : {"tvUvDeltaTransfer", "tvEyelidDeformer", "tvStickyLips", "tvPointSolver"}) EXPECT_TRUE(reg.nodeType(node)) << node;
    ASSERT_TRUE(hosttest::unloadPlugin());
    for (const char* node : {"tvUvDeltaTransfer", "tvEyelidDeformer", "tvStickyLips", "tvPointSolver"})
    {
        auto info = reg.nodeType(node);
        // After unloading, a type may be gone or may remain as an entry with no owning plugin;
        // both count as deregistered.
        EXPECT_TRUE(!info || info->plugin.empty()) << node;
    }
}

TEST_F(RigRegistrationTest, FailedStepsReportTheirText)
{
    const Step load[] = {
        {"MFnPlugin::registerNode", "tvUvDeltaTransfer", "registerDeformer: tovrik::uvDeltaTransfer"},
        {"MFnPlugin::registerNode", "tvEyelidDeformer", "registerDeformer: tovrik::EyelidDeformer"},
        {"MFnPlugin::registerNode", "tvStickyLips", "registerDeformer: tovrik::StickyLips"},
        {"MFnPlugin::registerCommand", "tvEyelidDeformerCmd", "registerCommand: tovrik::EyelidDeformerCmd"},
        {"MFnPlugin::registerNode", "tvPointSolver", "registerNode: tovrik::PointSolver"},
    };
    for (const Step& s : load)
    {
        SCOPED_TRACE(s.text);
        // Gives each step a fresh host inside one test body. Tearing down first keeps the calls
        // paired with the SetUp that GoogleTest ran before the body and the TearDown it runs after
        // it.
        TearDown();
        SetUp();
        hosttest::failCall(s.call, s.name);
        EXPECT_FALSE(hosttest::loadPlugin());
        EXPECT_EQ(hosttest::perrorTexts(), std::vector<std::string>{s.text});
        // Whichever step fails, a failed load must leave no journal entries under this prefix.
        EXPECT_TRUE(hosttest::journal("mel ").empty());
    }

    const Step unload[] = {
        {"MFnPlugin::deregisterNode", "tvUvDeltaTransfer", "deregisterDeformer: tovrik::uvDeltaTransfer"},
        {"MFnPlugin::deregisterNode", "tvEyelidDeformer", "deregisterDeformer: tovrik::EyelidDeformer"},
        {"MFnPlugin::deregisterNode", "tvStickyLips", "deregisterDeformer: tovrik::StickyLips"},
        {"MFnPlugin::deregisterCommand", "tvEyelidDeformerCmd", "deregisterCommand: tovrik::EyelidDeformerCmd"},
        {"MFnPlugin::deregisterNode", "tvPointSolver", "deregisterNode: tovrik::PointSolver"},
    };
    for (const Step& s : unload)
    {
        SCOPED_TRACE(s.text);
        TearDown();
        SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        // Armed only after a complete load, so that the failure hits the unload.
        hosttest::failCall(s.call, s.name);
        EXPECT_FALSE(hosttest::unloadPlugin());
        EXPECT_EQ(hosttest::perrorTexts(), std::vector<std::string>{s.text});
    }
}
