/*
 * Runs tvAddLayer and tvMeshToLayer as MEL lines on a deformer with two meshes, then checks the
 * arrays stored in the layers, the meshes that come out, and the recorded errors and status
 * reports. Undo and redo are sent as MEL too, so the tests depend on which calls enter the undo
 * queue: commands sent through the mel helpers do, while edits through plugs, MDGModifier or a
 * plain MGlobal::executeCommand do not. Those direct edits set up the scene, or change it behind a
 * command, without adding undo steps.
 */
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MIntArray.h>
#include <maya/MPxGeometryFilter.h>

#include <limits>
#include <string>
#include <vector>

#include "CorrectiveShapeFixture.h"

using tovrik::CorrectiveShape;
using namespace cstest;

namespace {

// Copies the array out of the plug's data, so that a result can be kept and compared after the
// plug has been rewritten. A plug without data gives an empty vector, which therefore does not
// tell "never written" from "written empty".
Points floats(MPlug plug)
{
    Points values;
    MObject data = plug.asMObject();
    if (data.isNull()) return values;
    MFnFloatArrayData fn(data);
    const MFloatArray array = fn.array();
    for (unsigned int i = 0; i < array.length(); ++i) values.push_back(array[i]);
    return values;
}

// Returns logical indices, not a count, so gaps stay visible: a deformer with geometries 0 and 2
// gives {0, 2}.
std::vector<int> existing(MPlug plug)
{
    MIntArray indices;
    plug.getExistingArrayAttributeIndices(indices);
    std::vector<int> result;
    for (unsigned int i = 0; i < indices.length(); ++i) result.push_back(indices[i]);
    return result;
}

// Node and attribute are looked up by name on each call, so no plug is kept across the graph edits
// a test makes.
MPlug attributePlug(const MString& node, const MString& attribute)
{
    MObject object = nodeNamed(node);
    return MFnDependencyNode(object).findPlug(attribute, true);
}

} // namespace

// A deformer driving two planes at the sparse geometry indices 0 and 2: "plane" (9 vertices)
// through the deformer command, "wide" (16 vertices) wired to element 2 by hand, from an
// intermediate copy "wideOrig".
class LayerCommandsTest : public DeformerTest
{
protected:
    void SetUp() override
    {
        DeformerTest::SetUp();
        // A second name for the same points, to pair with m_wide in the checks on geometries 0 and
        // 2.
        m_plane = m_input;
        addDeformer();
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 3 -h 3 -sx 3 -sy 3 -n wide"));
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 3 -h 3 -sx 3 -sy 3 -n wideOrig"));
        ASSERT_TRUE(MGlobal::executeCommand("setAttr wideOrigShape.intermediateObject 1"));
        // Read before the wiring, while wideShape still holds its own points. wideOrig was made
        // with the same dimensions, so the deformer puts out these same points as long as no layer
        // moves them.
        m_wide = meshPoints("wideShape");
        MDGModifier wiring;
        // Index 1 is left out on purpose. Code that counted geometries 0, 1 instead of using their
        // logical indices would then write to the wrong element, and the {0, 2} checks would catch
        // it.
        ASSERT_TRUE(wiring.connect(attributePlug("wideOrigShape", "outMesh"),
                                   deformerPlug(MPxGeometryFilter::input).elementByLogicalIndex(2).child(
                                       MPxGeometryFilter::inputGeom)));
        ASSERT_TRUE(wiring.connect(deformerPlug(MPxGeometryFilter::outputGeom).elementByLogicalIndex(2),
                                   attributePlug("wideShape", "inMesh")));
        ASSERT_TRUE(wiring.doIt());
        hosttest::clearRecords();
    }

    MStatus mel(const std::string& line) { return hosttest::mel(line); }
    // Hands back the integer the command returns. The last two arguments turn the echo off and
    // undo on; without undo, a layer added this way could not be taken back by a later "undo".
    MStatus mel(const std::string& line, int& result)
    {
        return MGlobal::executeCommand(line.c_str(), result, false, true);
    }
    // Starts with a space, so it can be put straight after a command name.
    std::string d() const { return std::string(" -d ") + m_deformerName.asChar(); }

    Points base(unsigned int l, unsigned int g) { return floats(perGeo(l, g).child(CorrectiveShape::aBasePoints)); }
    Points offset(unsigned int l, unsigned int g) { return floats(perGeo(l, g).child(CorrectiveShape::aOffsetPoints)); }
    std::vector<int> layers() { return existing(deformerPlug(CorrectiveShape::aLayer)); }

    // The undeformed points of geometry 0 (27 floats) and geometry 2 (48 floats). The different
    // vertex counts let tvMeshToLayer tell the two apart.
    Points m_plane, m_wide;
};

TEST_F(LayerCommandsTest, AddLayerCapturesEveryOutputMesh)
{
    // Starts at -1 so that a command which returned nothing could not pass for one that made layer
    // 0.
    int index = -1;
    ASSERT_TRUE(mel("tvAddLayer" + d() + " -bt 3.5", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(layers(), std::vector<int>{0});
    EXPECT_EQ(existing(layerChild(0, CorrectiveShape::aPerGeometry)), (std::vector<int>{0, 2}));
    // Base and offset are both the current output mesh. Equal arrays give a zero delta, which is
    // why a new layer leaves the meshes alone.
    EXPECT_EQ(base(0, 0), m_plane);
    EXPECT_EQ(offset(0, 0), m_plane);
    EXPECT_EQ(base(0, 2), m_wide);
    EXPECT_EQ(offset(0, 2), m_wide);
    EXPECT_EQ(layerChild(0, CorrectiveShape::aBaseTime).asDouble(), 3.5);
    // The other children keep their defaults.
    EXPECT_TRUE(layerChild(0, CorrectiveShape::aVisibility).asBool());
    EXPECT_EQ(layerChild(0, CorrectiveShape::aIntensity).asFloat(), 1.0f);
    // A zero delta: the meshes stay as they are.
    EXPECT_EQ(output(), m_plane);
    EXPECT_EQ(meshPoints("wideShape"), m_wide);

    // Uses the long flag name and leaves out -bt, so the base time checked below has to be its
    // default of 0.
    ASSERT_TRUE(mel("tvAddLayer -deformer " + std::string(m_deformerName.asChar()), index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(layerChild(1, CorrectiveShape::aBaseTime).asDouble(), 0.0);
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(LayerCommandsTest, NewIndexFollowsTheLargestOne)
{
    // Writing a child plug is enough to create its layer element, which leaves layers 0, 1 and 5.
    // The next index is 5 + 1 = 6, neither the gap at 2 nor the count of 3.
    for (unsigned int l : {0u, 1u, 5u}) ASSERT_TRUE(layerChild(l, CorrectiveShape::aBaseTime).setDouble(1.0));
    int index = -1;
    ASSERT_TRUE(mel("tvAddLayer" + d(), index));
    EXPECT_EQ(index, 6);
}

TEST_F(LayerCommandsTest, UndoRemovesExactlyTheNewLayerAndRedoBringsItBack)
{
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    ASSERT_TRUE(mel("tvAddLayer" + d() + " -bt 2"));
    ASSERT_EQ(layers(), (std::vector<int>{0, 1}));

    ASSERT_TRUE(mel("undo"));
    EXPECT_EQ(layers(), std::vector<int>{0});
    // The older layer has to come through the undo with its arrays and both geometry elements, not
    // just with its index.
    EXPECT_EQ(base(0, 0), m_plane);
    EXPECT_EQ(existing(layerChild(0, CorrectiveShape::aPerGeometry)), (std::vector<int>{0, 2}));

    // The mesh changes after the command: redo writes the points captured by the first run.
    setInputPoints(0, moved(m_plane, 4, 1, 1.0f));
    ASSERT_TRUE(mel("redo"));
    EXPECT_EQ(layers(), (std::vector<int>{0, 1}));
    // A redo that read the mesh again would store vertex 4 one unit higher in y, since
    // setInputPoints has moved it in the meantime.
    EXPECT_EQ(base(1, 0), m_plane);
    EXPECT_EQ(offset(1, 0), m_plane);
    EXPECT_EQ(base(1, 2), m_wide);
    EXPECT_EQ(layerChild(1, CorrectiveShape::aBaseTime).asDouble(), 2.0);

    ASSERT_TRUE(mel("undo"));
    ASSERT_TRUE(mel("undo"));
    EXPECT_TRUE(layers().empty());
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(LayerCommandsTest, AddLayerRefusals)
{
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -n other"));
    hosttest::clearRecords();
    // The rows cover refusals at different stages. kSuccess in the code column does not mean that
    // the command succeeds: it marks rows where the argument parser refuses and the exact code is
    // left unchecked.
    struct Case
    {
        std::string line;
        const char* error;  // nullptr: Maya's own report only
        MStatus::MStatusCode code;  // checked where the command, not the parser, refuses
        bool reported;              // a failed call reported in the command's own name
    } cases[] = {
        {"tvAddLayer", "tvAddLayer requires a -deformer flag.", MS::kInvalidParameter, false},
        {"tvAddLayer -bt 1", "tvAddLayer requires a -deformer flag.", MS::kInvalidParameter, false},
        {"tvAddLayer -d planeShape", "planeShape is not a tvCorrectiveShape node.", MS::kInvalidParameter, false},
        // The selection list's own status comes back.
        {"tvAddLayer -d noSuchNode", nullptr, MS::kInvalidParameter, true},
        {"tvAddLayer" + d() + " -bt notANumber", nullptr, MS::kSuccess, false},
        {"tvAddLayer" + d() + " -unknownFlag", nullptr, MS::kSuccess, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Records are cleared for each row, so errors()[0] and the report count belong to this
        // command and not to the row before.
        hosttest::clearRecords();
        const MStatus status = mel(c.line);
        EXPECT_FALSE(status);
        if (c.error)
        {
            ASSERT_FALSE(hosttest::errors().empty());
            EXPECT_EQ(hosttest::errors()[0], c.error);
        }
        if (c.code != MS::kSuccess) EXPECT_EQ(status.statusCode(), c.code);
        if (c.reported)
        {
            ASSERT_EQ(hosttest::statusReports().size(), 1u);
            EXPECT_EQ(hosttest::statusReports()[0].kind, hosttest::ReportKind::PAPIError);
            EXPECT_EQ(hosttest::statusReports()[0].file, "Commands/AddLayerCmd/AddLayerCmd");
        }
        else
        {
            // Bad arguments give the user a plain error and no status report; a report is expected
            // only where an API call failed, as with the unknown node name.
            EXPECT_TRUE(hosttest::statusReports().empty());
        }
        EXPECT_TRUE(layers().empty());
    }
    // A failed command is not on the undo queue.
    hosttest::clearRecords();
    EXPECT_TRUE(mel("undo"));
    EXPECT_TRUE(layers().empty());
}

TEST_F(LayerCommandsTest, AddLayerOnADeformerWithoutOutputs)
{
    MStringArray result;
    ASSERT_TRUE(MGlobal::executeCommand("createNode tvCorrectiveShape -n lonely", result));
    hosttest::clearRecords();
    // The node was created on its own and drives no mesh, so there is nothing to capture. The
    // command must refuse and not leave a layer without geometry elements.
    EXPECT_EQ(mel("tvAddLayer -d lonely").statusCode(), MS::kFailure);
    ASSERT_FALSE(hosttest::errors().empty());
    EXPECT_EQ(hosttest::errors()[0], "The deformer has no output geometry.");
    EXPECT_TRUE(existing(MPlug(nodeNamed("lonely"), CorrectiveShape::aLayer)).empty());
}

TEST_F(LayerCommandsTest, FailedWriteInsideDoItLeavesNoLayer)
{
    // The second perGeo write fails: what the first one wrote is taken back with the element.
    hosttest::failCall("MPlug::setMObject", "", 3);
    // Each geometry takes two array writes, base and offset, so the third setMObject call is the
    // first one for geometry 2, after geometry 0 has been written completely.
    EXPECT_FALSE(mel("tvAddLayer" + d()));
    EXPECT_TRUE(layers().empty());
    ASSERT_FALSE(hosttest::statusReports().empty());
    // The last report is the one to look at: code further down may report the failed call first,
    // and the command adds its own afterwards.
    EXPECT_EQ(hosttest::statusReports().back().file, "Commands/AddLayerCmd/AddLayerCmd");
    EXPECT_TRUE(mel("undo"));
    EXPECT_TRUE(layers().empty());
}

TEST_F(LayerCommandsTest, MeshToLayerBakesTheSculptedMesh)
{
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n rest"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n sculpt"));
    // Two vertices move along different axes, the centre by 0.75 in y and corner 0 by -0.25 in z,
    // so a bake that lost a vertex or mixed up the axes would show.
    Points sculpted = moved(moved(m_plane, 4, 1, 0.75f), 0, 2, -0.25f);
    setMeshPoints("sculptShape", sculpted);
    hosttest::clearRecords();

    // Geometries are matched by vertex count: these meshes have nine vertices, so geometry 0 takes
    // the points and the 16-vertex geometry 2 is passed over.
    ASSERT_TRUE(mel("tvMeshToLayer" + d() + " -li 0 -bm restShape -om sculptShape"));
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_EQ(base(0, 0), m_plane);
    EXPECT_EQ(offset(0, 0), sculpted);
    // The 16-vertex geometry does not match and keeps what tvAddLayer wrote.
    EXPECT_EQ(base(0, 2), m_wide);
    EXPECT_EQ(offset(0, 2), m_wide);
    // The deformer now reproduces the sculpted mesh on the rest shape.
    EXPECT_EQ(output(), sculpted);
    EXPECT_EQ(meshPoints("wideShape"), m_wide);

    // The same mesh as base and offset: equal arrays, so the layer adds nothing.
    ASSERT_TRUE(mel("tvMeshToLayer" + d() + " -li 0 -bm sculptShape -om sculptShape"));
    EXPECT_EQ(base(0, 0), sculpted);
    EXPECT_EQ(offset(0, 0), sculpted);
    // The stored base differs from the incoming plane, but the layer adds offset minus base, which
    // is zero here, so the plane comes out unmoved.
    EXPECT_EQ(output(), m_plane);
}

TEST_F(LayerCommandsTest, MeshToLayerRefusals)
{
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n rest"));
    // Six by six vertices, 36 in all, against nine in the rest mesh.
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 5 -sy 5 -n dense"));
    // Meshes of the plane's vertex count with a point at infinity and one that is not a number.
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n far"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n notANumber"));
    setMeshPoints("farShape", moved(meshPoints("farShape"), 4, 1, std::numeric_limits<float>::infinity()));
    setMeshPoints("notANumberShape",
                  moved(meshPoints("notANumberShape"), 2, 0, std::numeric_limits<float>::quiet_NaN()));
    const std::string dd = d();
    // Each row spoils one argument of an otherwise valid line, so the first error names exactly
    // that one. "rest" is the transform and "restShape" the mesh below it, and only the shape is
    // accepted.
    struct Case
    {
        std::string line;
        const char* error;
    } cases[] = {
        {"tvMeshToLayer -li 0 -bm restShape -om restShape", "Please provide the deformer name with -d flag."},
        {"tvMeshToLayer" + dd + " -bm restShape -om restShape", "Please provide the layer index with -li flag."},
        {"tvMeshToLayer" + dd + " -li 0 -om restShape", "Please provide the base mesh name with -bm flag."},
        {"tvMeshToLayer" + dd + " -li 0 -bm restShape", "Please provide the offset mesh name with -om flag."},
        {"tvMeshToLayer" + dd + " -li 0 -bm rest -om restShape", "tvMeshToLayerCmd: base mesh is not a mesh node."},
        {"tvMeshToLayer" + dd + " -li 0 -bm restShape -om rest", "tvMeshToLayerCmd: offset mesh is not a mesh node."},
        {"tvMeshToLayer" + dd + " -li 0 -bm restShape -om denseShape",
         "tvMeshToLayerCmd: meshes have different vertex counts."},
        {"tvMeshToLayer -d restShape -li 0 -bm restShape -om restShape", "tvMeshToLayerCmd: not a deformer node."},
        {"tvMeshToLayer" + dd + " -li 3 -bm restShape -om restShape",
         "tvMeshToLayerCmd: provided layer index does not exist."},
        {"tvMeshToLayer" + dd + " -li 0 -bm restShape -om farShape",
         "tvMeshToLayerCmd: offset mesh has a point that is not a finite number."},
        {"tvMeshToLayer" + dd + " -li 0 -bm notANumberShape -om restShape",
         "tvMeshToLayerCmd: base mesh has a point that is not a finite number."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        hosttest::clearRecords();
        EXPECT_EQ(mel(c.line).statusCode(), MS::kFailure);
        ASSERT_FALSE(hosttest::errors().empty());
        EXPECT_EQ(hosttest::errors()[0], c.error);
        // A refusal must come before the first write, so the layer still has what tvAddLayer
        // stored. Meshes of nine vertices, such as the ones with a bad point, would otherwise have
        // gone into geometry 0.
        EXPECT_EQ(layers(), std::vector<int>{0});
        EXPECT_EQ(base(0, 0), m_plane);
        EXPECT_EQ(offset(0, 0), m_plane);
    }
}

TEST_F(LayerCommandsTest, MeshToLayerIsUndoneBeforeEarlierCommands)
{
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    // Layer 1 loses its element for geometry 2, so the bake below makes it anew.
    MDGModifier removal;
    ASSERT_TRUE(removal.removeMultiInstance(perGeo(1, 2), true));
    ASSERT_TRUE(removal.doIt());
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 3 -h 3 -sx 3 -sy 3 -n wideRest"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 3 -h 3 -sx 3 -sy 3 -n wideSculpt"));
    const Points sculpted = moved(m_wide, 5, 1, 2.0f);
    setMeshPoints("wideSculptShape", sculpted);

    ASSERT_TRUE(mel("tvMeshToLayer" + d() + " -li 1 -bm wideRestShape -om wideSculptShape"));
    // Layer 0 has a zero delta, so the output is layer 1's bake alone: the rest points plus 2 in y
    // at vertex 5, which is the sculpted mesh.
    EXPECT_EQ(offset(1, 2), sculpted);
    EXPECT_EQ(meshPoints("wideShape"), sculpted);

    // The element the bake made goes again, and the deformer no longer applies the bake.
    ASSERT_TRUE(mel("undo"));
    EXPECT_EQ(existing(layerChild(1, CorrectiveShape::aPerGeometry)), (std::vector<int>{0}));
    EXPECT_EQ(meshPoints("wideShape"), m_wide);
    ASSERT_TRUE(mel("redo"));
    EXPECT_EQ(existing(layerChild(1, CorrectiveShape::aPerGeometry)), (std::vector<int>{0, 2}));
    EXPECT_EQ(offset(1, 2), sculpted);
    EXPECT_EQ(meshPoints("wideShape"), sculpted);
    // A second undo after the redo: the command has to be able to remove the element it made a
    // second time, not just after its first run.
    ASSERT_TRUE(mel("undo"));
    EXPECT_EQ(existing(layerChild(1, CorrectiveShape::aPerGeometry)), (std::vector<int>{0}));
    EXPECT_EQ(meshPoints("wideShape"), m_wide);

    // Bake over an existing element, then undo back past the bake and the layer it went into.
    ASSERT_TRUE(mel("tvMeshToLayer" + d() + " -li 0 -bm wideRestShape -om wideSculptShape"));
    EXPECT_EQ(offset(0, 2), sculpted);
    ASSERT_TRUE(mel("undo"));
    // This element existed before the bake, so undo writes its former arrays back, where the undo
    // for layer 1 had to remove the whole element.
    EXPECT_EQ(base(0, 2), m_wide);
    EXPECT_EQ(offset(0, 2), m_wide);
    EXPECT_EQ(base(0, 0), m_plane);
    ASSERT_TRUE(mel("undo"));  // the second tvAddLayer
    ASSERT_TRUE(mel("undo"));  // the first
    EXPECT_TRUE(layers().empty());
    EXPECT_EQ(meshPoints("wideShape"), m_wide);
}

TEST_F(LayerCommandsTest, FailedBakeLeavesTheLayerAsItWas)
{
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n rest"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n sculpt"));
    setMeshPoints("sculptShape", moved(m_plane, 4, 1, 1.0f));
    // Both meshes differ from the stored plane, and at different vertices, so whichever array was
    // left behind by the failed command would show in the checks on base and offset.
    setMeshPoints("restShape", moved(m_plane, 2, 1, 1.0f));

    // The base points are written, then the offset write fails: the base goes back.
    hosttest::failCall("MPlug::setMObject", "", 2);
    EXPECT_FALSE(mel("tvMeshToLayer" + d() + " -li 0 -bm restShape -om sculptShape"));
    EXPECT_EQ(hosttest::statusReports().back().file, "Commands/MeshToLayerCmd/MeshToLayerCmd");
    EXPECT_EQ(base(0, 0), m_plane);
    EXPECT_EQ(offset(0, 0), m_plane);
    EXPECT_EQ(output(), m_plane);
    // The undo queue holds the tvAddLayer only.
    ASSERT_TRUE(mel("undo"));
    // One undo empties the layer list, which shows that the failed bake took no step of its own in
    // the queue.
    EXPECT_TRUE(layers().empty());
}

TEST_F(LayerCommandsTest, MeshToLayerWithoutMatchOrOnANonMeshInput)
{
    ASSERT_TRUE(mel("tvAddLayer" + d()));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 5 -sy 5 -n dense"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 5 -sy 5 -n denseSculpt"));
    setMeshPoints("denseSculptShape", moved(meshPoints("denseShape"), 3, 1, 1.0f));
    hosttest::clearRecords();

    // No geometry has 36 vertices: nothing is written, and that is no failure.
    EXPECT_TRUE(mel("tvMeshToLayer" + d() + " -li 0 -bm denseShape -om denseSculptShape"));
    // With no match the command still succeeds. The stored arrays and the {0, 2} elements below
    // have to be unchanged, with no element added for the 36-vertex mesh.
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_EQ(existing(layerChild(0, CorrectiveShape::aPerGeometry)), (std::vector<int>{0, 2}));
    EXPECT_EQ(offset(0, 0), m_plane);
    EXPECT_EQ(offset(0, 2), m_wide);

    // An input element that holds no mesh stops the command before anything is written.
    MFnFloatArrayData dataFn;
    // Float array data stands in for a geometry that is not a mesh, and is put into input element
    // 4.
    MObject notAMesh = dataFn.create(MFloatArray(3, 1.0f));
    ASSERT_TRUE(
        deformerPlug(MPxGeometryFilter::input).elementByLogicalIndex(4).child(MPxGeometryFilter::inputGeom).setMObject(
            notAMesh));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n sculpt"));
    setMeshPoints("sculptShape", moved(m_plane, 4, 1, 1.0f));
    hosttest::clearRecords();
    EXPECT_FALSE(mel("tvMeshToLayer" + d() + " -li 0 -bm sculptShape -om sculptShape"));
    ASSERT_FALSE(hosttest::errors().empty());
    EXPECT_EQ(hosttest::errors()[0], "tvMeshToLayerCmd: input mesh is not a mesh node.");
    // Geometry 0 has the matching count and comes before element 4. A command that wrote as it
    // went would have stored the raised centre there before it stopped, so the inputs must be
    // checked ahead of the first write.
    EXPECT_EQ(offset(0, 0), m_plane);
}

TEST_F(LayerCommandsTest, AddLayerRefusesANonMeshOutput)
{
    // A sculpt shape (not a mesh) fed by output element 3.
    MStringArray created;
    ASSERT_TRUE(MGlobal::executeCommand("createNode tvMesh -n sculptShape", created));
    MDGModifier wiring;
    ASSERT_TRUE(wiring.connect(deformerPlug(MPxGeometryFilter::outputGeom).elementByLogicalIndex(3),
                               attributePlug("sculptShape", "inputMesh")));
    ASSERT_TRUE(wiring.doIt());
    hosttest::clearRecords();

    EXPECT_EQ(mel("tvAddLayer" + d()).statusCode(), MS::kFailure);
    ASSERT_FALSE(hosttest::errors().empty());
    EXPECT_EQ(hosttest::errors()[0], "tvAddLayer only supports mesh geometry.");
    // Outputs 0 and 2 are valid meshes and come before the refused element 3, yet no layer may be
    // left for them either.
    EXPECT_TRUE(layers().empty());
}

// Undoing the deformer's creation keeps the node, so the layer commands kept for redo find it
// again when it comes back, round after round.
TEST_F(DeformerTest, LayersComeBackWhenTheDeformersCreationIsRedone)
{
    // The creation goes through the undoable mel helper, not addDeformer, because it has to be a
    // step in the undo queue. m_deformer is then set by hand, as the plug helpers work on it.
    ASSERT_TRUE(hosttest::mel("deformer -type tvCorrectiveShape plane"));
    m_deformer = nodeNamed("tvCorrectiveShape1");
    ASSERT_FALSE(m_deformer.isNull());
    ASSERT_TRUE(hosttest::mel("tvAddLayer -d tvCorrectiveShape1"));
    // The order mirrors the queue: the layer is undone before the deformer and redone after it,
    // since tvAddLayer needs the node to be there.
    ASSERT_TRUE(hosttest::mel("undo; undo; redo; redo;"));
    EXPECT_EQ(existing(deformerPlug(CorrectiveShape::aLayer)), std::vector<int>{0});
    EXPECT_EQ(floats(perGeo(0, 0).child(CorrectiveShape::aOffsetPoints)), m_input);

    ASSERT_TRUE(hosttest::mel("tvAddLayer -d tvCorrectiveShape1 -bt 2"));
    ASSERT_TRUE(deformerPlug(MPxGeometryFilter::envelope).setFloat(0.5f));  // not undoable: it stays
    for (int round = 0; round < 2; ++round)
    {
        // Takes back layer 1, layer 0 and the deformer, in that order. The envelope write is no
        // step, so three undos are enough.
        ASSERT_TRUE(hosttest::mel("undo; undo; undo;"));
        EXPECT_TRUE(nodeNamed("tvCorrectiveShape1").isNull());
        EXPECT_EQ(output(), m_input);
        ASSERT_TRUE(hosttest::mel("redo; redo; redo;"));
        // The same object comes back, not a new node of the same name, so plugs made from
        // m_deformer address the right node again.
        EXPECT_TRUE(nodeNamed("tvCorrectiveShape1") == m_deformer);
        EXPECT_EQ(existing(deformerPlug(CorrectiveShape::aLayer)), (std::vector<int>{0, 1}));
        EXPECT_EQ(layerChild(1, CorrectiveShape::aBaseTime).asDouble(), 2.0);
        EXPECT_EQ(floats(perGeo(1, 0).child(CorrectiveShape::aBasePoints)), m_input);
        EXPECT_EQ(floats(perGeo(1, 0).child(CorrectiveShape::aOffsetPoints)), m_input);
        // The value was set outside the undo queue, so it can only be 0.5 here if the node itself
        // was kept; a node made anew would have the default envelope.
        EXPECT_EQ(deformerPlug(MPxGeometryFilter::envelope).asFloat(), 0.5f);
        EXPECT_EQ(output(), m_input);
    }
    EXPECT_TRUE(hosttest::errors().empty());
    EXPECT_TRUE(hosttest::statusReports().empty());
}
