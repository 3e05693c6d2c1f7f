// tvSetReferenceMesh: the reference shapes of the clone and wrinkle brushes.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include <limits>
#include <string>
#include <vector>

#include "../CorrectiveShape/CorrectiveShapeFixture.h"
#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "CommandChecks.h"

using tovrik::Brush;

namespace {
// Runs the command on two small planes and compares the static list Brush::sReferencePointsArray
// with the points read from the scene in SetUp. The list outlives a test, so it is emptied before
// and after each one. The failure test loads a known list before every bad call, then checks the
// status code, the errors, the reports and that the list is unchanged.
const char* const kSource = "Commands/SetReferenceMeshCmd/SetReferenceMeshCmd";
}

class ReferenceMeshTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Brush::sReferencePointsArray.clear();
        ASSERT_TRUE(hosttest::loadPlugin());
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 1 -sy 1 -n refA"));
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 2 -sy 2 -n refB"));
        m_refA = cstest::meshPoints("refAShape");
        // Raises vertex 4 by one along y, and the next line writes that back to the scene, so the
        // command has to read the edited points.
        m_refB = cstest::moved(cstest::meshPoints("refBShape"), 4, 1, 1.0f);
        cstest::setMeshPoints("refBShape", m_refB);
        ASSERT_EQ(m_refA.size(), 12u);
        ASSERT_EQ(m_refB.size(), 27u);
        // Vertex 4's y is float 4 * 3 + 1 = 13. The sizes above are 4 and 9 vertices with three
        // floats each.
        ASSERT_EQ(m_refB[13], 1.0f);
        hosttest::clearRecords();
    }
    void TearDown() override
    {
        Brush::sReferencePointsArray.clear();
        HostTest::TearDown();
    }

    static MStatus run(const std::string& flags)
    {
        return MGlobal::executeCommand(("tvSetReferenceMesh " + flags).c_str());
    }

    cstest::Points m_refA, m_refB;
};

TEST_F(ReferenceMeshTest, StoresOneEntryPerMeshInTheOrderGiven)
{
    ASSERT_TRUE(run("-me refAShape -meshes refBShape"));
    // The entries keep their own lengths, 12 and 27 floats, and follow the order of the flags.
    EXPECT_EQ(Brush::sReferencePointsArray, (std::vector<std::vector<float>>{m_refA, m_refB}));

    // A new run replaces the whole list; a mesh may be named twice, of any vertex count.
    ASSERT_TRUE(run("-me refBShape -me refBShape"));
    // Exactly two entries: the list of the first run is replaced, not extended.
    EXPECT_EQ(Brush::sReferencePointsArray, (std::vector<std::vector<float>>{m_refB, m_refB}));
    EXPECT_TRUE(hosttest::errors().empty());
}

// Every mesh is read before the list is replaced: a failing name keeps the list that was loaded.
TEST_F(ReferenceMeshTest, AFailedRunKeepsThePreviousList)
{
    // A reference with one point at infinity and one with a point that is not a number.
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 1 -sy 1 -n farRef"));
    // Only one coordinate is bad in each mesh, here y of point 2 and below x of point 1, so a
    // check of the first point alone would miss both.
    cstest::setMeshPoints("farRefShape", cstest::moved(m_refA, 2, 1, std::numeric_limits<float>::infinity()));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 1 -sy 1 -n nanRef"));
    cstest::setMeshPoints("nanRefShape", cstest::moved(m_refA, 1, 0, std::numeric_limits<float>::quiet_NaN()));
    struct Case
    {
        const char* name;
        const char* flags;
        const char* fault;  // host call made to fail, or null
        std::vector<std::string> errors;
        std::vector<std::string> reports;
        MStatus::MStatusCode code;
    } cases[] = {
        {"no flag", "", nullptr, {"tvSetReferenceMesh: name at least one mesh shape with -meshes."}, {},
         MS::kFailure},
        {"a name that matches no node", "-me refAShape -me nothing", nullptr, {"Node not found: nothing"},
         {kSource, kSource}, MS::kInvalidParameter},
        {"a transform", "-me refA -me refBShape", nullptr, {"Node is not a mesh: refA"}, {kSource},
         MS::kFailure},
        {"the node cannot be taken from the list", "-me refAShape", "MSelectionList::getDependNode",
         {"Failed to get node: refAShape"}, {kSource, kSource}, MS::kFailure},
        {"the points cannot be read", "-me refBShape", "MFnMesh::getPoints",
         {"Failed to get points from mesh: refBShape"}, {kSource}, MS::kFailure},
        {"a point at infinity", "-me refAShape -me farRefShape", nullptr,
         {"Mesh has a point that is not a finite number: farRefShape"}, {kSource}, MS::kFailure},
        {"a point that is not a number", "-me nanRefShape", nullptr,
         {"Mesh has a point that is not a finite number: nanRefShape"}, {kSource}, MS::kFailure},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loaded in the order B, A so that a partial write would show: with -me refAShape -me
        // nothing, the first mesh can be read before the second name fails, and the list must
        // still start with refB.
        ASSERT_TRUE(run("-me refBShape -me refAShape"));
        hosttest::clearRecords();
        // Set only after the good run, which may need the same host call, and cleared right after
        // the bad one so that the next case can load its list.
        if (c.fault) hosttest::failCall(c.fault);
        const MStatus status = run(c.flags);
        hostimpl::clearFaults();
        EXPECT_EQ(status.statusCode(), c.code);
        EXPECT_EQ(hosttest::errors(), c.errors);
        EXPECT_EQ(cmdtest::reportFiles(), c.reports);
        EXPECT_EQ(Brush::sReferencePointsArray, (std::vector<std::vector<float>>{m_refB, m_refA}));
    }
}
