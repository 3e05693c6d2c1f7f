// Deleted nodes: their handles are no longer valid, function sets refuse them, and the plug-in's
// node object is destroyed once nothing (an undo) can bring the node back.
#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPlugin.h>
#include <maya/MObjectHandle.h>
#include <maya/MPxNode.h>
#include <maya/MSelectionList.h>
#include <maya/MTypeId.h>

#include "HostTesting.h"
#include "command/CommandEngine.h"
#include "command/Mel.h"

namespace {

// Counts the CountedNode objects that exist. The constructor and destructor keep it, so a test can
// tell a node that is merely out of the scene from one whose object has been destroyed.
int liveNodes = 0;

class CountedNode : public MPxNode
{
public:
    CountedNode() { ++liveNodes; }
    ~CountedNode() override { --liveNodes; }
    static void* creator() { return new CountedNode; }
    static MStatus initialize() { return MS::kSuccess; }
};

class DeletedNodeTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        // Set back for each test, so the counts below cover that test's own nodes.
        liveNodes = 0;
        MObject none;
        MFnPlugin plugin(none, "Test", "1.0");
        ASSERT_TRUE(plugin.registerNode("tstCounted", MTypeId(0x7f001), CountedNode::creator, CountedNode::initialize));
    }
    // Returns a null object when the name is not found, because add then fails and o is left
    // untouched.
    static MObject node(const std::string& name)
    {
        MSelectionList l;
        MObject o;
        if (l.add(name.c_str())) l.getDependNode(0, o);
        return o;
    }
};

TEST_F(DeletedNodeTest, ModifierDeleteInvalidatesUntilUndoneAndDestroysWhenTheModifierGoes)
{
    MObject obj;
    {
        MDGModifier create;
        obj = create.createNode("tstCounted");
        ASSERT_TRUE(create.doIt());
    }
    // The modifier that made the node is gone by now; since its doIt ran and was not undone, the
    // node stays in the scene.
    MObjectHandle handle(obj);
    EXPECT_TRUE(handle.isValid());
    {
        MDGModifier del;
        ASSERT_TRUE(del.deleteNode(obj));
        ASSERT_TRUE(del.doIt());
        EXPECT_FALSE(handle.isValid());
        EXPECT_TRUE(handle.isAlive());  // the modifier can still undo
        MStatus st;
        MFnDependencyNode fn(obj, &st);
        EXPECT_FALSE(st);
        EXPECT_EQ(liveNodes, 1);
        ASSERT_TRUE(del.undoIt());
        EXPECT_TRUE(handle.isValid());
        MFnDependencyNode back(obj, &st);
        EXPECT_TRUE(st);
        // Leaves del in its done state. Ending the block after the undo would leave the node in
        // the scene and its object alive.
        ASSERT_TRUE(del.doIt());
    }
    // Nothing can undo the delete any more: the plug-in's object is gone, the handle stays invalid.
    EXPECT_EQ(liveNodes, 0);
    EXPECT_FALSE(handle.isValid());
    EXPECT_FALSE(handle.isAlive());
    // One entry although the delete ran twice: the object is destroyed once, when del goes.
    EXPECT_EQ(hosttest::journal("destroyNode").size(), 1u);
}

TEST_F(DeletedNodeTest, MelDeleteKeepsTheNodeForUndoUntilTheQueueDropsIt)
{
    ASSERT_TRUE(hosttest::mel("createNode tstCounted -n a; createNode tstCounted -n b;"));
    MObjectHandle a(node("a")), b(node("b"));
    ASSERT_TRUE(hosttest::mel("delete a;"));
    EXPECT_FALSE(a.isValid());
    // Both objects exist: b is in the scene and a is held by the undo queue.
    EXPECT_EQ(liveNodes, 2);
    ASSERT_TRUE(hosttest::mel("undo;"));
    EXPECT_TRUE(a.isValid());
    // Without undo the delete is final at once.
    ASSERT_TRUE(hostimpl::melExecute("delete b;", false, false, nullptr));
    EXPECT_FALSE(b.isValid());
    EXPECT_FALSE(b.isAlive());
    EXPECT_EQ(liveNodes, 1);
    ASSERT_TRUE(hosttest::mel("delete a;"));
    // The queued delete was the last thing holding a, so emptying the queue takes the count from 1
    // to 0.
    hostimpl::flushUndoQueue();
    EXPECT_EQ(liveNodes, 0);
}

TEST_F(DeletedNodeTest, UndoingACreationTwiceKeepsTheNodeForItsRedo)
{
    ASSERT_TRUE(hosttest::mel("createNode tstCounted -n c;"));
    MObjectHandle c(node("c"));
    ASSERT_TRUE(hosttest::mel("undo; redo; undo;"));
    EXPECT_FALSE(c.isValid());
    EXPECT_TRUE(c.isAlive());
    EXPECT_EQ(liveNodes, 1);
    // The pending redo holds the object, so redo brings back the same node and the old handle
    // becomes valid again.
    ASSERT_TRUE(hosttest::mel("redo;"));
    EXPECT_TRUE(c.isValid());
}

TEST_F(DeletedNodeTest, DeletedMeshIsRefusedByTheMeshFunctionSet)
{
    ASSERT_TRUE(hosttest::mel("polyPlane -n p;"));
    // Taken before the delete, as the name no longer finds the shape afterwards.
    MObject shape = node("pShape");
    ASSERT_FALSE(shape.isNull());
    ASSERT_TRUE(hosttest::mel("delete p;"));
    MStatus st;
    MFnMesh fn(shape, &st);
    EXPECT_FALSE(st);
    EXPECT_FALSE(MObjectHandle(shape).isValid());
    EXPECT_FALSE(MObjectHandle(MObject()).isValid());
}

} // namespace
