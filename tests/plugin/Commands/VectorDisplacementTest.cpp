// tvExtractVectorDisplacement and the patch-to-map extraction behind it.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MSelectionList.h>
#include <maya/MQuaternion.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../CorrectiveShape/CorrectiveShapeFixture.h"
#include "Commands/ExtractVectorDisplacementCmd/MeshToVector.h"
#include "Context/Tools/SculptTool/Brushes/VectorBrush.h"
#include "CommandChecks.h"

using tovrik::MeshToVector;
using tovrik::VectorBrush;

namespace {

const float kInward = 1.0f / 1.05f - 1.0f;  // the padding pulls the flat border in by this much

MDagPath pathOf(const char* name)
{
    MSelectionList list;
    MDagPath path;
    list.add(name);
    list.getDagPath(0, path);
    return path;
}

const float* texel(const std::vector<float>& map, int r, int x, int y)
{
    return &map[3 * (static_cast<size_t>(y) * r + x)];
}

// Largest distance of any texel from the map of a flat patch.
float flatMapError(const std::vector<float>& map, int r)
{
    float worst = 0.0f;
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x)
        {
            const float u = static_cast<float>(x) / r, v = static_cast<float>(y) / r;
            const float* t = texel(map, r, x, y);
            worst = std::max({worst, std::fabs(t[0] - (2 * u - 1) * kInward), std::fabs(t[1] - (2 * v - 1) * kInward),
                              std::fabs(t[2])});
        }
    return worst;
}

} // namespace

class VectorDisplacementTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        VectorBrush::m_vectorMap.clear();
        VectorBrush::m_mapResolution = 0;
        ASSERT_TRUE(hosttest::loadPlugin());
        // 9 x 9 vertices, UVs (i / 8, j / 8) filling the unit square; vertex 40 is the centre.
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 8 -sy 8 -n patch"));
        hosttest::clearRecords();
    }
    void TearDown() override
    {
        VectorBrush::m_vectorMap.clear();
        VectorBrush::m_mapResolution = 0;
        HostTest::TearDown();
    }

    static MStatus run(const std::string& flags)
    {
        return MGlobal::executeCommand(("tvExtractVectorDisplacement " + flags).c_str());
    }
};

TEST_F(VectorDisplacementTest, AFlatPatchGivesTheInwardPullOfThePaddingOnly)
{
    ASSERT_TRUE(run("-mesh patchShape"));
    EXPECT_EQ(VectorBrush::m_mapResolution, 1024);
    ASSERT_EQ(VectorBrush::m_vectorMap.size(), 3u * 1024 * 1024);
    const auto& map = VectorBrush::m_vectorMap;
    EXPECT_LT(flatMapError(map, 1024), 1e-5f);
    // Zero at the centre, pointing inward at the border.
    EXPECT_NEAR(texel(map, 1024, 512, 512)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(texel(map, 1024, 0, 0)[0], -kInward, 1e-6f);
    EXPECT_NEAR(texel(map, 1024, 0, 0)[1], -kInward, 1e-6f);
    EXPECT_GT(texel(map, 1024, 0, 0)[0], 0.0f);
    EXPECT_LT(texel(map, 1024, 1023, 1023)[1], 0.0f);
    EXPECT_TRUE(hosttest::errors().empty());
}

// The map lives in the patch's own frame: where the patch stands and how big it is do not matter.
TEST_F(VectorDisplacementTest, TheMapDoesNotDependOnThePatchPlacement)
{
    MMatrix m = MQuaternion(0.7, MVector(1.0, 1.0, 0.3)).asMatrix();
    m(3, 0) = 3.0;
    m(3, 1) = -2.0;
    m(3, 2) = 5.0;
    cstest::Points points = cstest::meshPoints("patchShape");
    for (size_t i = 0; i < points.size(); i += 3)
    {
        const MPoint p = MPoint(2.5 * points[i], 2.5 * points[i + 1], 2.5 * points[i + 2]) * m;
        points[i] = static_cast<float>(p.x);
        points[i + 1] = static_cast<float>(p.y);
        points[i + 2] = static_cast<float>(p.z);
    }
    cstest::setMeshPoints("patchShape", points);

    std::vector<float> map;
    ASSERT_TRUE(MeshToVector::extract(pathOf("patchShape"), map, 64));
    ASSERT_EQ(map.size(), 3u * 64 * 64);
    EXPECT_LT(flatMapError(map, 64), 1e-5f);
}

TEST_F(VectorDisplacementTest, ABumpRaisedOnThePatchGivesPositiveHeightsUnderIt)
{
    cstest::setMeshPoints("patchShape", cstest::moved(cstest::meshPoints("patchShape"), 40, 1, 0.5f));
    std::vector<float> map;
    ASSERT_TRUE(MeshToVector::extract(pathOf("patchShape"), map, 64));
    // The bump's top at the UV centre, scaled like the patch (half side 1 / 1.05).
    EXPECT_NEAR(texel(map, 64, 32, 32)[2], 0.5f / 1.05f, 1e-5f);
    EXPECT_NEAR(texel(map, 64, 32, 32)[0], 0.0f, 1e-6f);
    // Halfway down its slope, and flat beyond the faces around it.
    EXPECT_NEAR(texel(map, 64, 28, 32)[2], 0.25f / 1.05f, 1e-5f);
    EXPECT_NEAR(texel(map, 64, 23, 32)[2], 0.0f, 1e-6f);
    EXPECT_NEAR(texel(map, 64, 8, 50)[2], 0.0f, 1e-6f);
    for (float value : map) ASSERT_TRUE(std::isfinite(value));
}

// Builds a shape from points and polygons (a transform with a mesh shape in the scene). With
// withUVs, each vertex gets the UV ((x + 2) / 4, (y + 2) / 4), inside the unit square for points
// within 2 of the origin.
MString makeMesh(const std::vector<float>& points, const std::vector<int>& counts, const std::vector<int>& connects,
                 bool withUVs = true)
{
    MFloatPointArray p;
    for (size_t i = 0; i < points.size(); i += 3) p.append(MFloatPoint(points[i], points[i + 1], points[i + 2]));
    MIntArray c, v;
    for (int n : counts) c.append(n);
    for (int i : connects) v.append(i);
    MFnMesh meshFn;
    meshFn.create(static_cast<int>(p.length()), static_cast<int>(c.length()), p, c, v);
    if (withUVs)
    {
        MFloatArray us, vs;
        for (unsigned int i = 0; i < p.length(); ++i)
        {
            us.append((p[i].x + 2.0f) / 4.0f);
            vs.append((p[i].y + 2.0f) / 4.0f);
        }
        meshFn.setUVs(us, vs);
        meshFn.assignUVs(c, v);
    }
    return meshFn.fullPathName();
}

TEST_F(VectorDisplacementTest, RefusedPatchesAndNamesLeaveTheRightMap)
{
    ASSERT_TRUE(MGlobal::executeCommand("polyCube -n closed"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -sx 1 -sy 1 -n single"));
    // A closed cube with a triangle fin on edge 0-1: only the fin's two outer edges are border.
    const MString fin = makeMesh({-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1, -1, 1, -1, 1, 1, -1, -1, -1, -1, 1, -1, -1,
                                  0, -2, 2},
                                 {4, 4, 4, 4, 4, 4, 3},
                                 {0, 1, 3, 2, 2, 3, 5, 4, 4, 5, 7, 6, 6, 7, 1, 0, 1, 7, 5, 3, 6, 0, 2, 4, 0, 8, 1});
    // Patches the map cannot be made from: each is refused before the loaded map is touched.
    const auto patchNamed = [](const char* name) {
        EXPECT_TRUE(MGlobal::executeCommand(MString("polyPlane -w 2 -h 2 -sx 8 -sy 8 -n ") + name));
        return std::string(name) + "Shape";
    };
    const auto editUVs = [](const std::string& shape, float scale, float shift) {
        MFnMesh meshFn(pathOf(shape.c_str()));
        MFloatArray us, vs;
        meshFn.getUVs(us, vs);
        for (unsigned int i = 0; i < us.length(); ++i)
        {
            us[i] = (us[i] - 0.5f) * scale + 0.5f + shift;
            vs[i] = (vs[i] - 0.5f) * scale + 0.5f;
        }
        meshFn.setUVs(us, vs);
    };
    const std::string far = patchNamed("far"), notANumber = patchNamed("notANumber");
    cstest::setMeshPoints(far.c_str(), cstest::moved(cstest::meshPoints(far.c_str()), 40, 1, std::numeric_limits<float>::infinity()));
    cstest::setMeshPoints(notANumber.c_str(),
                          cstest::moved(cstest::meshPoints(notANumber.c_str()), 0, 0, std::numeric_limits<float>::quiet_NaN()));
    const std::string huge = patchNamed("huge"), tile = patchNamed("tile");
    editUVs(huge, 4e30f, 0.0f);  // UVs at about -2e30 and 2e30
    editUVs(tile, 1.0f, 1.0f);   // the next tile along u: no texel is covered
    const std::string point = patchNamed("point"), line = patchNamed("line");
    cstest::setMeshPoints(point.c_str(), cstest::Points(cstest::meshPoints(point.c_str()).size(), 0.25f));
    cstest::Points onALine = cstest::meshPoints(line.c_str());
    for (size_t i = 2; i < onALine.size(); i += 3) onALine[i] = 0.0f;
    cstest::setMeshPoints(line.c_str(), onALine);
    const MString noUVs = makeMesh({-1, -1, 0, 0, -1, 0, 1, -1, 0, -1, 0, 0, 0, 0, 0.5f, 1, 0, 0, -1, 1, 0, 0, 1, 0, 1, 1, 0},
                                   {4, 4, 4, 4}, {0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7}, false);
    const std::string notFinite = "tvExtractVectorDisplacement: the mesh has a point that is not a finite number.";
    const std::string outside = "tvExtractVectorDisplacement: the mesh's UVs must lie in the unit square.";
    const std::string flat = "tvExtractVectorDisplacement: the mesh has no area.";

    const std::string extraction = "Commands/ExtractVectorDisplacementCmd/ExtractVectorDisplacementCmd";
    const std::string patch = "Commands/ExtractVectorDisplacementCmd/MeshToVector";
    struct Case
    {
        const char* name;
        std::string flags;
        std::vector<std::string> errors;
        std::vector<std::string> reports;
        bool keepsMap;  // the failure comes before the old map is dropped
    } cases[] = {
        {"no flag", "", {"Please provide the mesh name with -mesh flag."}, {}, true},
        {"a transform", "-m patch", {"tvExtractVectorDisplacement: provided mesh is not a mesh node."}, {}, true},
        {"a name that matches nothing", "-m nothing", {}, {extraction}, true},
        {"a closed mesh: no border", "-m closedShape", {}, {patch, patch, extraction}, false},
        {"one polygon: no inner vertex", "-m singleShape", {}, {patch, patch, extraction}, false},
        {"two border edges", std::string("-m ") + fin.asChar(),
         {"Not enough border edges to compute alignment matrix."}, {patch, extraction}, false},
        {"an inner point at infinity", "-m " + far, {notFinite}, {}, true},
        {"a point that is not a number", "-m " + notANumber, {notFinite}, {}, true},
        {"no UVs", std::string("-m ") + noUVs.asChar(), {"tvExtractVectorDisplacement: the mesh has no UVs."}, {}, true},
        {"UVs at 2e30", "-m " + huge, {outside}, {}, true},
        {"UVs in the next tile", "-m " + tile, {outside}, {}, true},
        {"every point at one spot", "-m " + point, {flat}, {}, true},
        {"every point on a line", "-m " + line, {flat}, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VectorBrush::m_vectorMap.assign(3 * 4 * 4, 0.25f);
        VectorBrush::m_mapResolution = 4;
        hosttest::clearRecords();
        EXPECT_FALSE(run(c.flags));
        EXPECT_EQ(hosttest::errors(), c.errors);
        EXPECT_EQ(cmdtest::reportFiles(), c.reports);
        // A failed extraction leaves no usable map; the resolution stays as it was.
        EXPECT_EQ(VectorBrush::m_vectorMap.size(), c.keepsMap ? 48u : 0u);
        EXPECT_EQ(VectorBrush::m_mapResolution, 4);
    }
}
