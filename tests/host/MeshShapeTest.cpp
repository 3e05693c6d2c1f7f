// Mesh function sets and iterators on mesh shapes in the scene: through the shape node and
// through a DAG path with its world matrix.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include "HostTesting.h"
#include "dg/DgAccess.h"
#include "mesh/MeshData.h"
#include "mesh/Primitives.h"

namespace {

// Exercises mesh function sets and iterators against a plane that sits in the scene under a moved
// transform. The tests build that plane, edit its points through MFnMesh, then look at the
// geometry the shape node holds to see what was really stored. Access through the shape node stays
// in object space, while access through a DAG path applies the transform's x = 10. The last test
// starts from bare arrays and lets the function set make the transform and shape itself.
struct PlaneInScene
{
    MObject transform, shape;
};

// A 2 x 2 plane (3 x 3 vertices) whose transform is moved to x = 10.
PlaneInScene movedPlane()
{
    PlaneInScene p;
    p.transform = hostimpl::createMeshTransform("pPlane1", hostimpl::makePlaneMesh(2, 2, 2, 2), &p.shape);
    MFnDependencyNode fn(p.transform);
    fn.findPlug("translateX", true).setValue(10.0);
    return p;
}

// Reads the geometry the shape holds now, so call it again after each edit; a pointer kept from
// earlier still shows the state before the edit. The cast gives null if the geometry is not a
// mesh.
std::shared_ptr<hostimpl::MeshDataImpl> shapeData(const MObject& shape)
{
    return std::dynamic_pointer_cast<hostimpl::MeshDataImpl>(hostimpl::shapeGeometry(shape));
}

} // namespace

class MeshShapeTest : public hosttest::HostTest {};

TEST_F(MeshShapeTest, ShapeNodeIsReadAndWrittenInObjectSpace)
{
    const PlaneInScene p = movedPlane();
    MStatus st;
    MFnMesh fn(p.shape, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.name(), "pPlaneShape1");
    EXPECT_EQ(fn.numVertices(), 9);
    MPoint pt;
    fn.getPoint(0, pt, MSpace::kWorld);  // no path: world space is the shape's own
    EXPECT_EQ(pt, MPoint(-1, 0, 1));

    const auto before = shapeData(p.shape);
    ASSERT_TRUE(fn.setPoint(0, MPoint(-1, 3, 1)));
    const auto after = shapeData(p.shape);
    EXPECT_EQ(after->geometry->points[0], MFloatPoint(-1, 3, 1));
    EXPECT_EQ(before->geometry->points[0], MFloatPoint(-1, 0, 1));  // the old geometry is not changed
    // A second edit has to start from the result of the first: vertex 0 must still have y = 3
    // after vertex 1 is moved.
    ASSERT_TRUE(fn.setPoint(1, MPoint(0, 4, 1)));
    EXPECT_EQ(shapeData(p.shape)->geometry->points[0], MFloatPoint(-1, 3, 1));

    MObject shape = p.shape;
    MItMeshVertex it(shape, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(it.position(), MPoint(-1, 3, 1));
}

TEST_F(MeshShapeTest, DagPathAddsTheWorldMatrix)
{
    const PlaneInScene p = movedPlane();
    MDagPath transformPath;
    ASSERT_TRUE(MDagPath::getAPathTo(p.transform, transformPath));
    MStatus st;
    MFnMesh fn(transformPath, &st);  // a path to the transform reaches its shape
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.name(), "pPlaneShape1");
    MPointArray world, object;
    fn.getPoints(world, MSpace::kWorld);
    fn.getPoints(object, MSpace::kObject);
    EXPECT_EQ(world[0], MPoint(9, 0, 1));
    EXPECT_EQ(object[0], MPoint(-1, 0, 1));
    // The world point goes through the inverse matrix before it is stored: x = 9 - 10 = -1, with y
    // and z unchanged.
    ASSERT_TRUE(fn.setPoint(0, MPoint(9, 2, 1), MSpace::kWorld));
    EXPECT_EQ(shapeData(p.shape)->geometry->points[0], MFloatPoint(-1, 2, 1));

    // A ray cast in world space hits the moved plane.
    MFloatPoint hit;
    float t = 0;
    // In world space the plane spans x = 9 to 11, so this ray meets it. The polygon under it does
    // not use the raised vertex 0 and lies at y = 0, hence t = 5.
    EXPECT_TRUE(fn.closestIntersection({10.5f, 5, 0.5f}, {0, -1, 0}, nullptr, nullptr, false, MSpace::kWorld, 100,
                                       false, nullptr, hit, &t, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(t, 5.0f);
    // x = 0.5 lies over the plane only in object space, so a hit here would mean that the matrix
    // was ignored.
    EXPECT_FALSE(fn.closestIntersection({0.5f, 5, 0.5f}, {0, -1, 0}, nullptr, nullptr, false, MSpace::kWorld, 100,
                                        false, nullptr, hit, &t, nullptr, nullptr, nullptr, nullptr));

    MDagPath shapePath;
    MDagPath::getAPathTo(p.shape, shapePath);
    MItMeshPolygon poly(shapePath, MObject::kNullObj, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(poly.center(MSpace::kWorld), MPoint(9.5, 0.5, 0.5));  // vertex 0 was raised to y = 2
}

TEST_F(MeshShapeTest, CreateWithoutOwnerAddsAMeshToTheScene)
{
    MFloatPointArray pts;
    pts.append(0, 0, 0);
    pts.append(1, 0, 0);
    pts.append(0, 0, -1);
    // One polygon with three corners: the array has length 1 and value 3.
    MIntArray counts(1, 3), connects;
    connects.hostData() = {0, 1, 2};
    MFnMesh fn;
    MStatus st;
    // The returned object is the new transform, while fn itself ends up attached to the shape
    // below it.
    const MObject transform = fn.create(3, 1, pts, counts, connects, MObject::kNullObj, &st);
    ASSERT_TRUE(st);
    EXPECT_TRUE(transform.hasFn(MFn::kTransform));
    EXPECT_EQ(fn.name(), "polySurfaceShape1");
    EXPECT_EQ(fn.numPolygons(), 1);
    EXPECT_FALSE(hostimpl::nodeByName("polySurface1").isNull());
}
