// OBJ files in and out: file -import makes a mesh under a transform per group (polygons of any
// size, UVs where present), file -exportSelected writes the meshes' current points in world
// space, and a file that cannot be read whole gives a clear error and creates nothing.
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "HostTesting.h"
#include "command/Mel.h"
#include "dg/Dg.h"

namespace {

// Each test goes through MEL file commands and then inspects the scene with MFnMesh, the returned
// strings or the recorded errors. Input text is written to a per-process temporary path, imported,
// and the resulting mesh is looked up by the name of its transform. The paths collect in one list
// that TearDown empties from disk, so a test that creates a file by another route has to add its
// path itself. The export test closes the loop by importing its own output and comparing it with
// the source mesh.
class ObjFileTest : public hosttest::HostTest
{
protected:
    // Named for this process: the suites of several build trees run side by side.
    static std::string path(const std::string& name)
    {
        return ::testing::TempDir() + "objfile" + std::to_string(::getpid()) + "_" + name;
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string p = path(name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a command reads it.
        std::ofstream(p) << text;
        files.push_back(p);
        return p;
    }
    void TearDown() override
    {
        // The result of remove is ignored, so a listed path that was never created does no harm.
        for (const auto& f : files) std::remove(f.c_str());
        hosttest::HostTest::TearDown();
    }
    static hostimpl::MelResult run(const std::string& mel, MStatus* st = nullptr)
    {
        hostimpl::MelResult r;
        const MStatus s = hostimpl::melExecute(mel, false, true, &r);
        if (st) *st = s;
        return r;
    }
    static MFnMesh meshOf(const std::string& name, MStatus* st)
    {
        // The statuses of add and getDagPath are dropped; a name that finds nothing can only show
        // through the status of the MFnMesh constructor, so callers check st before using the
        // result.
        MSelectionList l;
        MDagPath p;
        l.add(name.c_str());
        l.getDagPath(0, p);
        return MFnMesh(p, st);
    }
    std::vector<std::string> files;
};

// A quad, a triangle and a pentagon; corners given every way OBJ allows, one index negative.
const char* kMixed = R"(# mixed polygons
mtllib none.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 2 0 0
v 3 1 0 1.0
v 2.5 2 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
g panel
usemtl m
s 1
f 1/1 2/2 3/3 4/4
f 2//1 5//1 3//1
f 5/1/1 6/2/1 7/3/1 -5/4/1 -6/1/1
)";

TEST_F(ObjFileTest, ImportMakesAMeshWithItsPolygonsAndUVs)
{
    const std::string p = write("mixed.obj", kMixed);
    MStatus st;
    const auto r = run("file -import -type \"OBJ\" -returnNewNodes \"" + p + "\";", &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(r.strings, (std::vector<std::string>{"|panel", "|panel|panelShape"}));
    MFnMesh fn = meshOf("panel", &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.numVertices(), 7);
    EXPECT_EQ(fn.numPolygons(), 3);
    MIntArray counts, connects;
    fn.getVertices(counts, connects);
    EXPECT_EQ(std::vector<int>(&counts[0], &counts[0] + counts.length()), (std::vector<int>{4, 3, 5}));
    // OBJ indices count from 1 and negative ones count back from the last vertex read. With seven
    // vertices, -5 is vertex 3 (index 2 here) and -6 is vertex 2 (index 1), which gives the
    // pentagon's ending 2, 1.
    EXPECT_EQ(std::vector<int>(&connects[0], &connects[0] + connects.length()),
              (std::vector<int>{0, 1, 2, 3, 1, 4, 2, 4, 5, 6, 2, 1}));
    MPointArray pts;
    fn.getPoints(pts);
    // This vertex line carries a fourth number, which must not disturb the three coordinates.
    EXPECT_EQ(pts[5], MPoint(3.0, 1.0, 0.0));
    EXPECT_EQ(fn.numUVs(), 4);
    // Starting at -1, outside the file's UV range, keeps an unwritten result from passing. Corner
    // 2 of the quad is 3/3, whose vt line is 1 1.
    float u = -1, v = -1;
    ASSERT_TRUE(fn.getPolygonUV(0, 2, u, v));
    EXPECT_EQ(u, 1.0f);
    EXPECT_EQ(v, 1.0f);
    // The triangle's corners have no UVs.
    EXPECT_FALSE(fn.getPolygonUV(1, 0, u, v));
    // Undo takes the mesh away again.
    ASSERT_TRUE(hosttest::mel("undo;"));
    EXPECT_EQ(hostimpl::findNode("panel"), nullptr);
}

TEST_F(ObjFileTest, EachGroupBecomesAMeshOfItsOwnVertices)
{
    const std::string p = write("two.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 5 0 0\nv 6 0 0\nv 6 1 0\n"
                                           "o first\nf 1 2 3\ng second\nf 4 5 6\n");
    MStatus st;
    const auto r = run("file -i -rnn \"" + p + "\";", &st);
    ASSERT_TRUE(st);
    ASSERT_EQ(r.strings.size(), 4u);
    MFnMesh second = meshOf("second", &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(second.numVertices(), 3);
    MPointArray pts;
    second.getPoints(pts);
    // Indices in the file run across groups, but each mesh is numbered from 0: file vertex 4
    // becomes point 0 of the second mesh.
    EXPECT_EQ(pts[0], MPoint(5.0, 0.0, 0.0));
    // Without -rnn the command returns the file's path instead of the new nodes.
    EXPECT_EQ(run("file -i \"" + p + "\";").strings, std::vector<std::string>{p});
}

TEST_F(ObjFileTest, BadFilesGiveAClearErrorAndCreateNothing)
{
    struct Case
    {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing.obj", nullptr, "File not found"},
        {"cut.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2", "line 4: a polygon needs three vertices"},
        {"cutvertex.obj", "v 0 0 0\nv 1 0 0\nv 1 1", "line 3: a v line needs three coordinates"},
        {"range.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 4\n", "line 4: vertex 4 does not exist (3 read)"},
        {"uvrange.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/1 2/2 3/1\n", "texture coordinate 2 does not exist"},
        {"zero.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n", "vertex 0 does not exist"},
        {"text.obj", "v 0 zero 0\n", "line 1: \"zero\" is not a number"},
        {"nan.obj", "v 0 nan 0\n", "\"nan\" is not a number"},
        {"corner.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 x\n", "\"x\" is not a polygon corner"},
        {"twice.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 1\n", "uses vertex 1 twice"},
        {"empty.obj", "# nothing\nv 0 0 0\n", "holds no polygons"},
        // A good group before a bad line: still nothing.
        {"late.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nf 1 2 3\ng b\nf 1 2 9\n", "vertex 9 does not exist"},
    };
    // Counted once before the loop, so a node left behind by one case fails that case and those
    // after it.
    const size_t nodes = hostimpl::scene().nodes.size();
    for (const Case& c : cases)
    {
        const std::string p = c.text ? write(c.name, c.text) : path(c.name);
        // Clearing here makes the single error expected below belong to this case alone.
        hosttest::clearRecords();
        EXPECT_FALSE(hosttest::mel("file -import -rnn \"" + p + "\";")) << c.name;
        ASSERT_EQ(hosttest::errors().size(), 1u) << c.name;
        EXPECT_NE(hosttest::errors()[0].find(c.message), std::string::npos) << hosttest::errors()[0];
        EXPECT_EQ(hostimpl::scene().nodes.size(), nodes) << c.name;
    }
    EXPECT_FALSE(hosttest::mel("file -import -type \"FBX\" \"" + write("a.fbx", "") + "\";"));
    EXPECT_FALSE(hosttest::mel("file -import -exportAll \"x.obj\";"));
}

TEST_F(ObjFileTest, ExportWritesTheCurrentPointsInWorldSpaceAndReadsBackInOrder)
{
    ASSERT_TRUE(hosttest::mel("polyPlane -w 2 -h 2 -sx 2 -sy 1 -n sheet; setAttr sheet.translate 10 0 0;"));
    MStatus st;
    MFnMesh fn = meshOf("sheet", &st);
    ASSERT_TRUE(st);
    MPointArray pts;
    fn.getPoints(pts);
    // The plane has 3 by 2 vertices, so point 4 is the middle of the second row.
    pts[4].y = 0.75;  // a sculpted point
    ASSERT_TRUE(fn.setPoints(pts));
    const std::string out = path("sheet_out.obj");
    // Listed before the export runs, so the file is removed even if a later assertion ends the
    // test early.
    files.push_back(out);
    std::remove(out.c_str());
    ASSERT_TRUE(hosttest::mel("select sheet; file -force -options \"groups=1\" -type \"OBJexport\" -exportSelected \"" +
                              out + "\";"));
    ASSERT_TRUE(hosttest::mel("file -i \"" + out + "\";"));
    // The name sheet is still taken by the source mesh, hence the 1.
    MFnMesh back = meshOf("sheet1", &st);
    ASSERT_TRUE(st) << "the imported group is named after the exported transform";
    EXPECT_EQ(back.numVertices(), fn.numVertices());
    EXPECT_EQ(back.numPolygons(), fn.numPolygons());
    EXPECT_EQ(back.numUVs(), fn.numUVs());
    MPointArray world, again;
    // World points of the source are compared with the imported mesh's own object-space points.
    // Had the export written object space, every x would be off by the translation of 10.
    fn.getPoints(world, MSpace::kWorld);
    back.getPoints(again);
    // This has to stop the test on a mismatch, because the loop indexes both arrays by one length.
    ASSERT_EQ(again.length(), world.length());
    for (unsigned i = 0; i < world.length(); ++i) EXPECT_NEAR((again[i] - world[i]).length(), 0.0, 1e-5) << i;
    EXPECT_NEAR(again[4].y, 0.75, 1e-6);

    // Without -force an existing file stays; nothing selected writes nothing.
    EXPECT_FALSE(hosttest::mel("file -type \"OBJexport\" -exportSelected \"" + out + "\";"));
    ASSERT_TRUE(hosttest::mel("select -clear;"));
    // With -force given, the existing file is no reason to refuse, which leaves the empty
    // selection as the cause.
    EXPECT_FALSE(hosttest::mel("file -force -type \"OBJexport\" -exportSelected \"" + out + "\";"));
    // The selection is still empty here: -exportAll does not depend on it.
    ASSERT_TRUE(hosttest::mel("file -force -exportAll \"" + out + "\";"));
}

} // namespace
