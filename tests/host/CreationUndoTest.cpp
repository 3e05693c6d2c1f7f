// Undoing a node's creation keeps the node: redo brings back the same node, with the values
// and connections it had, so objects, handles and plug-in node objects kept to it stay good.
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObjectHandle.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "DgTestNodes.h"
#include "HostTesting.h"
#include "command/Mel.h"
#include "dg/DgAccess.h"

namespace {

MStatus now(const std::string& line) { return hostimpl::melExecute(line, false, false, nullptr); }

MPlug plugNamed(const std::string& name)
{
    MSelectionList list;
    MPlug plug;
    if (list.add(name.c_str())) list.getPlug(0, plug);
    return plug;
}

std::string sourceOf(const std::string& destination)
{
    const MPlug source = plugNamed(destination).source();
    return source.isNull() ? std::string() : std::string(source.name().asChar());
}

class CreationUndoTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dgtest::registerTestNodes());
        ASSERT_TRUE(dgtest::registerTestDeformer());
        ASSERT_TRUE(now("polyPlane -sx 1 -sy 1 -n plane; createNode tstDoubler -n side;"));
    }
    void TearDown() override
    {
        if (!m_file.empty()) std::remove(m_file.c_str());
        HostTest::TearDown();
    }
    std::string objFile()
    {
        m_file = ::testing::TempDir() + "creationUndo" + std::to_string(::getpid()) + ".obj";
        std::ofstream(m_file) << "o made\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
        return m_file;
    }
    std::string m_file;
};

TEST_F(CreationUndoTest, RedoBringsBackTheSameNodeWithItsValuesAndConnections)
{
    struct Case
    {
        const char* what;
        std::string node;       // the node whose identity is followed
        std::string attribute;  // a numeric attribute set and connected after the creation
        std::function<MStatus()> create, undo, redo;
        std::string keptConnection;  // a connection the creation made itself: "source destination"
    };
    auto melUndo = [] { return hosttest::mel("undo"); };
    auto melRedo = [] { return hosttest::mel("redo"); };
    auto dg = std::make_shared<MDGModifier>();
    auto dag = std::make_shared<MDagModifier>();
    const std::string obj = objFile();
    const Case cases[] = {
        {"createNode", "made", "inVal", [] { return hosttest::mel("createNode tstDoubler -n made"); }, melUndo, melRedo,
         ""},
        {"polyPlane", "made", "translateX", [] { return hosttest::mel("polyPlane -n made"); }, melUndo, melRedo, ""},
        {"file -import", "made", "translateX", [obj] { return hosttest::mel("file -i \"" + obj + "\""); }, melUndo,
         melRedo, ""},
        {"deformer", "tstLifter1", "envelope", [] { return hosttest::mel("deformer -type tstLifter plane"); },
         melUndo, melRedo, "tstLifter1.outputGeometry[0] planeShape.inMesh"},
        {"MDGModifier::createNode", "made", "inVal",
         [dg] {
             const MObject node = dg->createNode("tstDoubler");
             dg->renameNode(node, "made");
             return dg->doIt();
         },
         [dg] { return dg->undoIt(); }, [dg] { return dg->doIt(); }, ""},
        {"MDagModifier::createNode of a shape", "made", "translateX",
         [dag] {
             const MObject transform = dag->createNode("mesh");
             dag->renameNode(transform, "made");
             return dag->doIt();
         },
         [dag] { return dag->undoIt(); }, [dag] { return dag->doIt(); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.create());
        const MObject node = hostimpl::nodeByName(c.node);
        ASSERT_FALSE(node.isNull());
        const MObjectHandle handle(node);
        MPxNode* const user = MFnDependencyNode(node).userNode();
        const std::string plug = c.node + "." + c.attribute;
        ASSERT_TRUE(now("setAttr " + plug + " 0.25; connectAttr " + plug + " side.inVal;"));

        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(c.undo());
            EXPECT_FALSE(handle.isValid());
            EXPECT_TRUE(handle.isAlive());
            EXPECT_TRUE(hostimpl::nodeByName(c.node).isNull());
            EXPECT_EQ(sourceOf("side.inVal"), "");

            ASSERT_TRUE(c.redo());
            EXPECT_TRUE(handle.isValid());
            EXPECT_TRUE(hostimpl::nodeByName(c.node) == node);
            EXPECT_EQ(MFnDependencyNode(node).userNode(), user);
            EXPECT_DOUBLE_EQ(plugNamed(plug).asDouble(), 0.25);
            EXPECT_EQ(sourceOf("side.inVal"), plug);
            if (!c.keptConnection.empty())
            {
                const size_t space = c.keptConnection.find(' ');
                EXPECT_EQ(sourceOf(c.keptConnection.substr(space + 1)), c.keptConnection.substr(0, space));
            }
        }
        // The next case starts from the same scene.
        ASSERT_TRUE(now("delete " + c.node));
        EXPECT_TRUE(hosttest::errors().empty());
    }
}

// The same holds the other way round: undoing a delete brings back the node that was deleted.
TEST_F(CreationUndoTest, UndoOfADeleteBringsBackTheSameNode)
{
    ASSERT_TRUE(now("createNode tstDoubler -n made; setAttr made.inVal 0.25; connectAttr made.inVal side.inVal;"));
    const MObject node = hostimpl::nodeByName("made");
    MPxNode* const user = MFnDependencyNode(node).userNode();
    MDGModifier modifier;
    ASSERT_TRUE(modifier.deleteNode(node));
    const std::function<MStatus()> deletes[] = {[] { return hosttest::mel("delete made"); },
                                                [&modifier] { return modifier.doIt(); }};
    const std::function<MStatus()> undoes[] = {[] { return hosttest::mel("undo"); },
                                               [&modifier] { return modifier.undoIt(); }};
    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE(deletes[round % 2]());
        EXPECT_FALSE(MObjectHandle(node).isValid());
        EXPECT_EQ(sourceOf("side.inVal"), "");
        ASSERT_TRUE(undoes[round % 2]());
        EXPECT_TRUE(hostimpl::nodeByName("made") == node);
        EXPECT_EQ(MFnDependencyNode(node).userNode(), user);
        EXPECT_DOUBLE_EQ(plugNamed("made.inVal").asDouble(), 0.25);
        EXPECT_EQ(sourceOf("side.inVal"), "made.inVal");
    }
}

// Once nothing can redo the creation, the node goes for good.
TEST_F(CreationUndoTest, ModifierGoneWithItsCreationUndoneDestroysTheNode)
{
    MObject node;
    {
        MDGModifier modifier;
        node = modifier.createNode("tstDoubler");
        ASSERT_TRUE(modifier.doIt());
        ASSERT_TRUE(modifier.undoIt());
        EXPECT_TRUE(MObjectHandle(node).isAlive());
    }
    EXPECT_FALSE(MObjectHandle(node).isAlive());
    EXPECT_EQ(hosttest::journal("destroyNode").size(), 1u);
}

} // namespace
