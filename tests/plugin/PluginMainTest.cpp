/*
 * Loads and unloads the plug-in against the test host and reads the host's journal to see which
 * registrations ran and in what order. The early tests cover the user event, which is registered
 * before everything else and removed last. The later ones are driven by two tables of steps, one
 * for the load and one for the unload, each failed in turn to show that the sequence stops there.
 * Those tests rely on the tables listing the steps in the order the plug-in runs them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <maya/MUserEventMessage.h>

#include "HostTesting.h"
#include "plugin/Registry.h"

class PluginMainTest : public hosttest::HostTest {};

// Checks one complete load and unload: the event comes and goes, and exactly one MEL line runs,
// the one that makes the deformer's weights paintable.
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
    // The unload entry has no vendor or version, unlike the load entry above, so the two can be
    // told apart in the journal.
    EXPECT_EQ(hosttest::journal("MFnPlugin Unknown Unknown Any").size(), 1u);
    EXPECT_TRUE(hosttest::perrorTexts().empty());
}

// Load must ask whether the event exists before registering it, and carry on without an error or a
// status report when it does.
TEST_F(PluginMainTest, ExistingUserEventIsNotRegisteredAgain)
{
    ASSERT_TRUE(MUserEventMessage::registerUserEvent("TovrikContextChanged"));
    // Removes this test's own registration from the journal, which would otherwise be found by the
    // check below.
    hosttest::clearRecords();
    ASSERT_TRUE(hosttest::loadPlugin());
    EXPECT_TRUE(hosttest::journal("MUserEventMessage::registerUserEvent").empty());
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}

// The event comes first, so its failure must leave nothing else done: no MEL line and no node type
// that belongs to the plug-in.
TEST_F(PluginMainTest, FailedUserEventRegistrationStopsTheLoad)
{
    hosttest::failCall("MUserEventMessage::registerUserEvent", "TovrikContextChanged");
    EXPECT_FALSE(hosttest::loadPlugin());
    const auto& reports = hosttest::statusReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, hosttest::ReportKind::PAPIError);
    EXPECT_EQ(reports[0].file, "PluginMain");
    EXPECT_TRUE(hosttest::journal("mel ").empty());
    // The emptiness test must come first, since back() needs an element. If types exist, the last
    // one added must have no plug-in name.
    EXPECT_TRUE(hostimpl::Registry::get().nodeTypes.empty() ||
                hostimpl::Registry::get().nodeTypes.back()->plugin.empty());
}

// Unlike the steps in the tables below, a failure to remove the event is ignored and unload still
// succeeds.
TEST_F(PluginMainTest, FailedEventRemovalDoesNotFailTheUnload)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    hosttest::failCall("MUserEventMessage::deregisterUserEvent");
    EXPECT_TRUE(hosttest::unloadPlugin());
}

namespace {

// The registration steps built so far, in the order of the load; unload takes them back in the
// same order.
struct Step
{
    // Used twice: as the start of the journal line and as the name given to failCall.
    const char* call;
    const char* arg;     // the fault plan's key: the registered name
    const char* perror;  // the text given to MStatus::perror when the step fails
};

// Row order matters: the tests take the index as the position in the load, so a new registration
// must be inserted where the plug-in performs it. The perror texts are compared word for word.
const Step kLoadSteps[] = {
    {"MFnPlugin::registerNode", "tvCorrectiveShape", "registerDeformer: tovrik::CorrectiveShape"},
    {"MFnPlugin::registerNode", "tvUvDeltaTransfer", "registerDeformer: tovrik::uvDeltaTransfer"},
    {"MFnPlugin::registerNode", "tvEyelidDeformer", "registerDeformer: tovrik::EyelidDeformer"},
    {"MFnPlugin::registerNode", "tvStickyLips", "registerDeformer: tovrik::StickyLips"},
    {"MFnPlugin::registerCommand", "tvSetReferenceMesh", "registerCommand: tovrik::SetReferenceMeshCmd"},
    {"MFnPlugin::registerCommand", "tvAddLayer", "registerCommand: tovrik::AddLayerCmd"},
    {"MFnPlugin::registerCommand", "tvGetAreaVertices", "registerCommand: tovrik::GetAreaVertices"},
    {"MFnPlugin::registerCommand", "tvMeshToLayer", "registerCommand: tovrik::MeshToLayerCmd"},
    {"MFnPlugin::registerCommand", "tvTest", "registerCommand: tovrik::TestCommand"},
    {"MFnPlugin::registerCommand", "tvExtractVectorDisplacement",
     "registerCommand: tovrik::ExtractVectorDisplacementCmd"},
    {"MFnPlugin::registerCommand", "tvEyelidDeformerCmd", "registerCommand: tovrik::EyelidDeformerCmd"},
    {"MFnPlugin::registerNode", "tvPointSolver", "registerNode: tovrik::PointSolver"},
    {"MFnPlugin::registerShape", "tvMesh", "registerShape: tovrik::MeshNode"},
    {"MDrawRegistry::registerGeometryOverrideCreator", "drawdb/geometry/tvMesh",
     "registerGeometryOverrideCreator: tovrik::MeshOverride"},
    {"MFnPlugin::registerContextCommand", "tovrikCtxCmd", "registerContextCommand: tovrik::ContextCmd"},
};

// The shape registered with registerShape is taken back with deregisterNode, so its row names that
// call.
const Step kUnloadSteps[] = {
    {"MFnPlugin::deregisterNode", "tvCorrectiveShape", "deregisterDeformer: tovrik::CorrectiveShape"},
    {"MFnPlugin::deregisterNode", "tvUvDeltaTransfer", "deregisterDeformer: tovrik::uvDeltaTransfer"},
    {"MFnPlugin::deregisterNode", "tvEyelidDeformer", "deregisterDeformer: tovrik::EyelidDeformer"},
    {"MFnPlugin::deregisterNode", "tvStickyLips", "deregisterDeformer: tovrik::StickyLips"},
    {"MFnPlugin::deregisterCommand", "tvSetReferenceMesh", "deregisterCommand: tovrik::SetReferenceMeshCmd"},
    {"MFnPlugin::deregisterCommand", "tvAddLayer", "deregisterCommand: tovrik::AddLayerCmd"},
    {"MFnPlugin::deregisterCommand", "tvGetAreaVertices", "deregisterCommand: tovrik::GetAreaVertices"},
    {"MFnPlugin::deregisterCommand", "tvMeshToLayer", "deregisterCommand: tovrik::MeshToLayerCmd"},
    {"MFnPlugin::deregisterCommand", "tvTest", "deregisterCommand: tovrik::TestCommand"},
    {"MFnPlugin::deregisterCommand", "tvExtractVectorDisplacement",
     "deregisterCommand: tovrik::ExtractVectorDisplacementCmd"},
    {"MFnPlugin::deregisterCommand", "tvEyelidDeformerCmd", "deregisterCommand: tovrik::EyelidDeformerCmd"},
    {"MFnPlugin::deregisterNode", "tvPointSolver", "deregisterNode: tovrik::PointSolver"},
    {"MFnPlugin::deregisterNode", "tvMesh", "deregisterNode: tovrik::MeshNode"},
    {"MDrawRegistry::deregisterGeometryOverrideCreator", "drawdb/geometry/tvMesh",
     "deregisterGeometryOverrideCreator: tovrik::MeshNode"},
    {"MFnPlugin::deregisterContextCommand", "tovrikCtxCmd", "deregisterContextCommand: tovrik::ContextCmd"},
};

// Builds the start of the journal line, for example "MFnPlugin::registerCommand tvTest".
std::string entry(const Step& step)
{
    return std::string(step.call) + " " + step.arg;
}

// A journal line of the step: its call and key, then possibly more words.
bool isEntryOf(const std::string& line, const Step& step)
{
    // The space after the key keeps a longer name from matching: a line for "tvTestMore" is not an
    // entry of "tvTest". The rfind from position 0 is a plain starts-with check.
    const std::string e = entry(step);
    return line == e || line.rfind(e + " ", 0) == 0;
}

// Whether the steps appear in the journal in this relative order (other entries may lie between).
template <size_t N>
bool inOrder(const Step (&steps)[N], size_t count)
{
    // One forward pass over the journal. The position never moves back, so a step that ran too
    // early is not found and the result is false. A count of 0 gives true.
    const auto& j = hosttest::journal();
    size_t at = 0;
    for (size_t k = 0; k < count; ++k)
    {
        while (at < j.size() && !isEntryOf(j[at], steps[k])) ++at;
        if (at == j.size()) return false;
        ++at;
    }
    return true;
}

// Looks for the step anywhere in the journal, whatever its position.
bool journalled(const Step& step)
{
    const auto& j = hosttest::journal();
    return std::any_of(j.begin(), j.end(), [&](const std::string& line) { return isEntryOf(line, step); });
}

} // namespace

// Besides the order of the tables, checks what surrounds them: the MEL line follows all load
// steps, and the event's removal is the last entry of the unload.
TEST_F(PluginMainTest, StepsRunInTableOrder)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    EXPECT_TRUE(inOrder(kLoadSteps, std::size(kLoadSteps)));
    // The MEL line runs after every registration.
    const auto& j = hosttest::journal();
    const auto mel = std::find_if(j.begin(), j.end(), [](const std::string& e) { return e.rfind("mel ", 0) == 0; });
    ASSERT_NE(mel, j.end());
    // A step that is missing gives end(), which is not less than the MEL line's position, so
    // absence fails here too.
    for (const Step& step : kLoadSteps)
        EXPECT_LT(std::find_if(j.begin(), j.end(), [&](const std::string& line) { return isEntryOf(line, step); }),
                  mel)
            << step.arg;

    // Clears the load's entries, so the order below is searched in the unload alone.
    hosttest::clearRecords();
    ASSERT_TRUE(hosttest::unloadPlugin());
    EXPECT_TRUE(inOrder(kUnloadSteps, std::size(kUnloadSteps)));
    EXPECT_EQ(hosttest::journal().back(), "MUserEventMessage::deregisterUserEvent TovrikContextChanged");
}

// Fails each load step in turn. The steps before it must have run, and neither it nor any later
// one may appear in the journal.
TEST_F(PluginMainTest, FailedStepStopsTheLoad)
{
    for (size_t k = 0; k < std::size(kLoadSteps); ++k)
    {
        const Step& failing = kLoadSteps[k];
        SCOPED_TRACE(failing.perror);
        // SetUp runs once per test, not once per pass, so the host is reset here. Otherwise
        // registrations and faults from the last pass would carry over.
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        hosttest::failCall(failing.call, failing.arg);

        const MStatus status = hosttest::loadPlugin();
        EXPECT_EQ(status.statusCode(), MS::kFailure);
        EXPECT_EQ(hosttest::perrorTexts(), std::vector<std::string>{failing.perror});
        // The event is registered before the first table step and is not taken back when a later
        // step fails, so it exists even for k = 0.
        EXPECT_TRUE(MUserEventMessage::isUserEvent("TovrikContextChanged"));
        EXPECT_TRUE(inOrder(kLoadSteps, k));
        // Starts at k and not k + 1, because the failing call must not be journalled either. With
        // k = 2, rows 0 and 1 are present and rows 2 onwards absent.
        for (size_t later = k; later < std::size(kLoadSteps); ++later) EXPECT_FALSE(journalled(kLoadSteps[later]));
        EXPECT_TRUE(hosttest::journal("mel ").empty());
    }
}

// The same walk for the unload. Each pass needs a complete load first, and the first failure ends
// the unload with that step's text as the only one reported.
TEST_F(PluginMainTest, FailedDeregistrationStopsTheUnload)
{
    for (size_t k = 0; k < std::size(kUnloadSteps); ++k)
    {
        const Step& failing = kUnloadSteps[k];
        SCOPED_TRACE(failing.perror);
        hostimpl::resetHost();
        hostimpl::setEcho(false);
        ASSERT_TRUE(hosttest::loadPlugin());
        hosttest::clearRecords();
        // Set after the load, so the load itself runs without a fault and only the unload meets
        // one.
        hosttest::failCall(failing.call, failing.arg);

        const MStatus status = hosttest::unloadPlugin();
        EXPECT_EQ(status.statusCode(), MS::kFailure);
        EXPECT_EQ(hosttest::perrorTexts(), std::vector<std::string>{failing.perror});
        EXPECT_TRUE(inOrder(kUnloadSteps, k));
        for (size_t later = k; later < std::size(kUnloadSteps); ++later)
            EXPECT_FALSE(journalled(kUnloadSteps[later]));
        // The event is removed after all the table steps, so a failure in any of them leaves it
        // registered.
        EXPECT_TRUE(hosttest::journal("MUserEventMessage::deregisterUserEvent").empty());
        EXPECT_TRUE(MUserEventMessage::isUserEvent("TovrikContextChanged"));
    }
}
