/*
 * Exercises the static helpers of Utils: array conversions, ring building from raw arrays and from
 * meshes, shape lookup on DAG paths, reading a deformer's input mesh, and plugs that stay usable
 * after graph changes. The ring tests feed a small hand-built grid to buildRings and compare it
 * with what getRingVertices reads from a Maya mesh of the same layout. The deformer tests load the
 * plugin first, since tvCorrectiveShape cannot be created before that, and then build their scene
 * through MEL. Besides return codes, many tests check what is left in the output argument and
 * whether a failure was recorded by the host.
 */
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MDataBlock.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MStringArray.h>

#include <vector>

#include "HostTesting.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"
#include "Utils/Utils.h"
#include "dg/Dg.h"

using tovrik::CorrectiveShape;
using tovrik::Utils;

namespace {

using Lists = std::vector<std::vector<uint32_t>>;

// A 3 x 3 vertex grid of four quads, laid out as polyPlane -sx 2 -sy 2 lays it out.
struct Grid
{
    std::vector<float> points;
    std::vector<uint32_t> connects;
    std::vector<uint32_t> counts{4, 4, 4, 4};
    Grid()
    {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
            {
                // Vertex 3 * j + i sits at (i - 1, 0, 1 - j), so indices run along +X and rows go
                // from z = 1 down to z = -1.
                points.push_back(-1.0f + i);
                points.push_back(0.0f);
                points.push_back(1.0f - j);
            }
        for (uint32_t j = 0; j < 2; ++j)
            for (uint32_t i = 0; i < 2; ++i)
            {
                const uint32_t v = 3 * j + i;
                // Walks around the quad rather than row by row: for i = j = 1, v is 4 and the face
                // is 4, 5, 8, 7. Listing 4, 5, 7, 8 would turn two sides into diagonals and change
                // the rings.
                for (uint32_t k : {v, v + 1, v + 4, v + 3}) connects.push_back(k);
            }
    }
};

std::vector<uint32_t> values(const MIntArray& a)
{
    return Utils::toUnsignedVec(a);
}

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns a path. After a failed lookup the caller still gets a path, which may be invalid.
MDagPath pathTo(const char* name)
{
    MSelectionList list;
    MDagPath path;
    EXPECT_TRUE(list.add(name));
    EXPECT_TRUE(list.getDagPath(0, path));
    return path;
}

} // namespace

class UtilsTest : public hosttest::HostTest {};

TEST_F(UtilsTest, Conversions)
{
    // Seven floats make two points: the trailing 7 is no full triple and is dropped, and w is
    // filled in as 1.
    const MPointArray points = Utils::toMPointArray({1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(points.length(), 2u);
    EXPECT_EQ(points[1], MPoint(4, 5, 6, 1));
    EXPECT_EQ(Utils::toMPointArray({}).length(), 0u);
    EXPECT_TRUE(Utils::almostEqual(1.0f, 1.0000001f, 1e-6f));
    // Equal values pass even with a tolerance of zero.
    EXPECT_TRUE(Utils::almostEqual(2.0f, 2.0f, 0.0f));
    EXPECT_FALSE(Utils::check(false, "grid"));
    ASSERT_EQ(hosttest::errors().size(), 1u);
    EXPECT_EQ(hosttest::errors()[0], "FAILED: grid");
}

TEST_F(UtilsTest, BuildRingsOfAGrid)
{
    Grid g;
    Lists rings, faces;
    ASSERT_TRUE(Utils::buildRings(g.points, g.connects, g.counts, rings, faces));
    ASSERT_EQ(rings.size(), 9u);
    ASSERT_EQ(faces.size(), 9u);
    // Corners have 2 neighbours and 1 face, edge midpoints 3 and 2, and the centre, vertex 4, has
    // 4 of both.
    const size_t expectedRing[9] = {2, 3, 2, 3, 4, 3, 2, 3, 2};
    const size_t expectedFaces[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    for (int v = 0; v < 9; ++v)
    {
        EXPECT_EQ(rings[v].size(), expectedRing[v]) << v;
        EXPECT_EQ(faces[v].size(), expectedFaces[v]) << v;
    }

    // The same order as the vertex iterator of a real mesh of that layout.
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n grid"));
    MSelectionList list;
    list.add("gridShape");
    MObject shape;
    list.getDependNode(0, shape);
    std::vector<MIntArray> meshRings;
    ASSERT_TRUE(Utils::getRingVertices(shape, meshRings));
    ASSERT_EQ(meshRings.size(), 9u);
    // Compares element by element, so the order within a ring matters and not just its members.
    for (int v = 0; v < 9; ++v) EXPECT_EQ(values(meshRings[v]), rings[v]) << v;

    // The lists are appended to.
    ASSERT_TRUE(Utils::buildRings(g.points, g.connects, g.counts, rings, faces));
    EXPECT_EQ(rings.size(), 18u);
    EXPECT_EQ(faces.size(), 18u);
    // The second run's lists start at index 9, so 13 = 9 + 4 is the centre again. The vertex
    // numbers inside them are not shifted by the append.
    EXPECT_EQ(rings[13], rings[4]);
}

TEST_F(UtilsTest, IsolatedVertexHasEmptyRings)
{
    Grid g;
    // Adds vertex 9, which no face refers to. It must still get its own empty entry, or list
    // indices would stop matching vertex indices.
    g.points.insert(g.points.end(), {5, 5, 5});
    Lists rings, faces;
    ASSERT_TRUE(Utils::buildRings(g.points, g.connects, g.counts, rings, faces));
    ASSERT_EQ(rings.size(), 10u);
    EXPECT_TRUE(rings[9].empty());
    EXPECT_TRUE(faces[9].empty());

    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh meshFn;
    meshFn.create(10, 4, Utils::toMPointArray(g.points), Utils::toMIntArray(g.counts), Utils::toMIntArray(g.connects),
                  data);
    // Starts with the wrong size on purpose: getRingVertices sizes the output to the vertex count,
    // 10 here, whereas buildRings appends.
    std::vector<MIntArray> meshRings(3);
    ASSERT_TRUE(Utils::getRingVertices(data, meshRings));
    ASSERT_EQ(meshRings.size(), 10u);
    EXPECT_EQ(meshRings[9].length(), 0u);
    EXPECT_EQ(meshRings[4].length(), 4u);
}

TEST_F(UtilsTest, RingsOfANonMeshObject)
{
    std::vector<MIntArray> rings(2);
    // A marker value, to show that a rejected object leaves the caller's rings as they were.
    rings[0].append(7);
    EXPECT_EQ(Utils::getRingVertices(MObject(), rings).statusCode(), MS::kInvalidParameter);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].length(), 1u);
}

TEST_F(UtilsTest, ShapeNodeSkipsIntermediateShapes)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -n plane"));
    // The deformer leaves the original geometry in an intermediate shape under the same transform.
    ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane"));
    MDagPath path = pathTo("plane");
    unsigned int shapes = 0;
    ASSERT_TRUE(path.numberOfShapesDirectlyBelow(shapes));
    ASSERT_EQ(shapes, 2u);

    // The path is changed in place, from the transform to its non-intermediate shape.
    ASSERT_TRUE(Utils::getShapeNode(path));
    EXPECT_EQ(std::string(path.partialPathName().asChar()), "planeShape");
    // Already on a mesh: left alone.
    ASSERT_TRUE(Utils::getShapeNode(path));
    EXPECT_EQ(std::string(path.partialPathName().asChar()), "planeShape");

    // A transform whose only meshes are intermediate.
    ASSERT_TRUE(MGlobal::executeCommand("setAttr planeShape.intermediateObject 1"));
    // The path has to be fetched again, because the calls above left it on the shape, where
    // getShapeNode would have nothing to search.
    path = pathTo("plane");
    EXPECT_EQ(Utils::getShapeNode(path).statusCode(), MS::kFailure);
    // On failure the path still points at the transform, and no status report is made.
    EXPECT_EQ(std::string(path.partialPathName().asChar()), "plane");
    EXPECT_TRUE(hosttest::statusReports().empty());
}

TEST_F(UtilsTest, InputMeshOfADeformer)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -n plane"));
    MStringArray created;
    ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane", created));
    MSelectionList list;
    list.add(created[0]);
    MObject deformer;
    list.getDependNode(0, deformer);
    // Element 1 holds geometry that is not a mesh.
    MFnFloatArrayData dataFn;
    MObject notAMesh = dataFn.create(MFloatArray(3, 1.0f));
    ASSERT_TRUE(MPlug(deformer, MPxGeometryFilter::input).elementByLogicalIndex(1).child(MPxGeometryFilter::inputGeom)
                    .setMObject(notAMesh));

    // The input is read through output handles, as during the deformer's evaluation: pull it first.
    list.add("planeShape");
    MObject shape;
    list.getDependNode(1, shape);
    MFloatPointArray points;
    ASSERT_TRUE(MFnMesh(shape).getPoints(points));

    MDataBlock block(dynamic_cast<hostimpl::NodeImpl*>(deformer.impl().get()));
    MObject mesh;
    ASSERT_TRUE(Utils::getInputMesh(block, 0, mesh));
    EXPECT_TRUE(mesh.hasFn(MFn::kMesh));
    // polyPlane defaults to 10 x 10 subdivisions, which gives 11 * 11 = 121 vertices.
    EXPECT_EQ(MFnMesh(mesh).numVertices(), 121);

    // The variable still holds the mesh of element 0, so the next check shows that a failed call
    // does not leave a stale mesh behind.
    EXPECT_EQ(Utils::getInputMesh(block, 1, mesh).statusCode(), MS::kFailure);
    EXPECT_FALSE(mesh.hasFn(MFn::kMesh));
    EXPECT_TRUE(hosttest::statusReports().empty());

    // No element at all: the failed jump is reported.
    EXPECT_FALSE(Utils::getInputMesh(block, 7, mesh));
    ASSERT_EQ(hosttest::statusReports().size(), 1u);
    EXPECT_EQ(hosttest::statusReports()[0].file, "Utils/Utils");
}

// A networked plug is good only until the graph changes; its non-networked form names the same
// plug and can be kept.
TEST_F(UtilsTest, NonNetworkedPlugOutlivesGraphChanges)
{
    ASSERT_TRUE(hosttest::loadPlugin());
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -n plane"));
    MStringArray created;
    ASSERT_TRUE(MGlobal::executeCommand("deformer -type tvCorrectiveShape plane", created));
    const std::string d = created[0].asChar();
    MSelectionList list;
    list.add(created[0]);
    MObject deformer;
    list.getDependNode(0, deformer);
    MFnDependencyNode deformerFn(deformer);
    const MPlug layers = deformerFn.findPlug("layer", true);
    // Indices 3 and 2 are logical ones in sparse arrays, so the elements need not exist beforehand
    // and their physical positions may differ.
    const MPlug perGeo = layers.elementByLogicalIndex(3).child(CorrectiveShape::aPerGeometry).elementByLogicalIndex(2);
    // Covers a whole array, an array element, a child below nested arrays, a component of a
    // compound element, and a plain attribute without parents.
    const MPlug cases[] = {
        layers,
        layers.elementByLogicalIndex(3),
        perGeo.child(CorrectiveShape::aOffsetPoints),
        perGeo.child(CorrectiveShape::aTweakLocation).elementByLogicalIndex(5).child(1),
        deformerFn.findPlug("envelope", true),
    };
    std::vector<MPlug> kept;
    std::vector<std::string> names;
    for (const MPlug& plug : cases)
    {
        MPlug plain;
        ASSERT_TRUE(Utils::getNonNetworkedPlug(plug, plain));
        EXPECT_FALSE(plain.isNetworked());
        EXPECT_TRUE(plain == plug) << plug.name().asChar();
        kept.push_back(plain);
        // Names are stored as strings before the graph changes, so the later comparison does not
        // depend on the networked plugs.
        names.push_back(plug.name().asChar());
    }
    EXPECT_EQ(names[3], d + ".layer[3].perGeo[2].tweakLocation[5].tweakLocationY");
    ASSERT_TRUE(MGlobal::executeCommand("createNode transform"));
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].name().asChar(), names[i]);
    // Writing through the kept envelope plug and reading through a fresh one shows that it still
    // reaches the node, beyond having the right name.
    ASSERT_TRUE(kept[4].setFloat(0.5f));
    EXPECT_EQ(MPlug(deformer, MPxGeometryFilter::envelope).asFloat(), 0.5f);

    // Starts as a valid plug, so a null result proves that a null source is copied over it and
    // counts as success.
    MPlug none = layers;
    ASSERT_TRUE(Utils::getNonNetworkedPlug(MPlug(), none));
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(hosttest::statusReports().empty());
}
