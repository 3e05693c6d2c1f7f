#include <gtest/gtest.h>

#include <maya/MFloatPointArray.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>

#include <cmath>
#include <vector>

#include "Context/MeshSwitching.h"
#include "SculptScene.h"

using tovrik::MeshSwitching;
using tovrik::TvMeshInfo;

namespace {

// Plane "a" bent onto the local plane y = x (the deformer passes it through, no layer) and
// switched to a tvMesh; the transform's scale is the case.
class PickTest : public sculpttest::SculptSceneTest
{
protected:
    void SetUp() override
    {
        SculptSceneTest::SetUp();
        makeScene({"a"});
        MFnGeometryFilter filterFn(m_deformer);
        MFnMesh inputFn(filterFn.inputShapeAtIndex(0));
        MFloatPointArray points;
        ASSERT_TRUE(inputFn.getPoints(points, MSpace::kObject));
        for (unsigned int i = 0; i < points.length(); ++i) points[i].y = points[i].x;
        ASSERT_TRUE(inputFn.setPoints(points, MSpace::kObject));
        ASSERT_TRUE(state.initSculpt(m_deformerName));
        ASSERT_TRUE(state.getMeshInfos(infos));
        evaluate(infos[0].m_node);
    }

    MeshSwitching state;
    std::vector<TvMeshInfo> infos;
};

// A straight-down ray at world (0.5, ., 0.3): the hit lies on the scaled surface and its
// normal is the unit normal of that surface, tilted by the scale as the surface is.
TEST_F(PickTest, HitThroughScaledAndMirroredTransforms)
{
    struct Case
    {
        const char* scale;
        float sx;                 // x scale: world plane Y = X / sx
        Eigen::Vector3f normal;   // unit world normal facing the ray
    };
    const Case cases[] = {
        {"1 1 1", 1.0f, Eigen::Vector3f(-1, 1, 0).normalized()},
        {"2 1 1", 2.0f, Eigen::Vector3f(-1, 2, 0).normalized()},
        {"2 1 3", 2.0f, Eigen::Vector3f(-1, 2, 0).normalized()},
        {"-1 1 1", -1.0f, Eigen::Vector3f(1, 1, 0).normalized()},
        {"-2 1 1", -2.0f, Eigen::Vector3f(1, 2, 0).normalized()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(MGlobal::executeCommand(MString("setAttr a.scale ") + c.scale));
        Eigen::Vector3f point, normal;
        const Eigen::Vector3f origin(0.5f, 5.0f, 0.3f);
        ASSERT_EQ(MeshSwitching::hitMeshes(infos, origin, Eigen::Vector3f(0, -2, 0), point, normal), 0);
        EXPECT_NEAR(point.x(), 0.5f, 1e-5f);
        EXPECT_NEAR(point.y(), 0.5f / c.sx, 1e-5f);
        EXPECT_NEAR(point.z(), 0.3f, 1e-5f);
        EXPECT_NEAR(normal.norm(), 1.0f, 1e-5f);
        EXPECT_TRUE(normal.isApprox(c.normal, 1e-5f)) << normal.transpose();
    }
}

// A transform scaled to zero (all of it, or one axis) has no inverse: its shape is a miss, and no
// ray through the non-finite inverse reaches the index.
TEST_F(PickTest, SingularTransformIsAMiss)
{
    for (const char* scale : {"0 0 0", "0 1 1", "1 1 0"})
    {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(MGlobal::executeCommand(MString("setAttr a.scale ") + scale));
        Eigen::Vector3f point(9, 9, 9), normal(8, 8, 8);
        EXPECT_EQ(MeshSwitching::hitMeshes(infos, Eigen::Vector3f(0.5f, 5, 0.3f), Eigen::Vector3f(0, -1, 0), point,
                                           normal),
                  -1);
        EXPECT_EQ(point, Eigen::Vector3f(9, 9, 9));
        EXPECT_EQ(normal, Eigen::Vector3f(8, 8, 8));
    }
}

TEST_F(PickTest, MissesLeaveTheResultsAndEqualDistancesKeepTheFirst)
{
    Eigen::Vector3f point(9, 9, 9), normal(8, 8, 8);
    EXPECT_EQ(MeshSwitching::hitMeshes(infos, Eigen::Vector3f(0.5f, 5, 0.3f), Eigen::Vector3f(0, 1, 0), point, normal),
              -1);
    EXPECT_EQ(point, Eigen::Vector3f(9, 9, 9));
    EXPECT_EQ(normal, Eigen::Vector3f(8, 8, 8));
    std::vector<TvMeshInfo> none;
    EXPECT_EQ(MeshSwitching::hitMeshes(none, Eigen::Vector3f(0.5f, 5, 0.3f), Eigen::Vector3f(0, -1, 0), point, normal),
              -1);

    std::vector<TvMeshInfo> twice{infos[0], infos[0]};
    EXPECT_EQ(MeshSwitching::hitMeshes(twice, Eigen::Vector3f(0.5f, 5, 0.3f), Eigen::Vector3f(0, -1, 0), point, normal),
              0);
}

} // namespace
