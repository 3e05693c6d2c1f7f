#include <gtest/gtest.h>

#include <maya/MUserEventMessage.h>

#include "HostTesting.h"
#include "plugin/Registry.h"

class PluginMainTest : public hosttest::HostTest {};

TEST_F(PluginMainTest, LoadRegistersEventAndRunsPaintableLine)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    EXPECT_TRUE(MUserEventMessage::isUserEvent("TovrikContextChanged"));
    const auto mel = hosttest::journal("mel ");
    ASSERT_EQ(mel.size(), 1u);
    EXPECT_EQ(mel[0], "mel makePaintable -attrType multiFloat -sm deformer tvEyelidDeformer weights;");
    EXPECT_EQ(hosttest::journal("MFnPlugin Tovrik 1.0 Any").size(), 1u);

    ASSERT_TRUE(hosttest::unloadPlugin());
    EXPECT_FALSE(MUserEventMessage::isUserEvent("TovrikContextChanged"));
    EXPECT_EQ(hosttest::journal("MFnPlugin Unknown Unknown Any").size(), 1u);
    EXPECT_TRUE(hosttest::perrorTexts().empty());
}

TEST_F(PluginMainTest, ExistingUserEventIsNotRegisteredAgain)
{
    ASSERT_TRUE(MUserEventMessage::registerUserEvent("TovrikContextChanged"));
    hosttest::clearRecords();
    ASSERT_TRUE(hosttest::loadPlugin());
    EXPECT_TRUE(hosttest::journal("MUserEventMessage::registerUserEvent").empty());
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(PluginMainTest, FailedUserEventRegistrationStopsTheLoad)
{
    hosttest::failCall("MUserEventMessage::registerUserEvent", "TovrikContextChanged");
    EXPECT_FALSE(hosttest::loadPlugin());
    const auto& reports = hosttest::statusReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, hosttest::ReportKind::PAPIError);
    EXPECT_EQ(reports[0].file, "PluginMain");
    EXPECT_TRUE(hosttest::journal("mel ").empty());
    EXPECT_TRUE(hostimpl::Registry::get().nodeTypes.empty() ||
                hostimpl::Registry::get().nodeTypes.back()->plugin.empty());
}

TEST_F(PluginMainTest, FailedEventRemovalDoesNotFailTheUnload)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    hosttest::failCall("MUserEventMessage::deregisterUserEvent");
    EXPECT_TRUE(hosttest::unloadPlugin());
}
