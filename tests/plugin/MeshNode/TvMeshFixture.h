/*
 * Gives each test a fresh scene in which a plain mesh shape drives the sculpt shape through a real
 * connection. The plug-in has to be loaded before the tvMesh node can be created, and the node
 * must exist before it can be connected. Tests then reach the node's flags and levels directly
 * through the node pointer, or change the upstream grid and let the connection carry the edit.
 */
#pragma once
// A scene for the sculpt shape's tests: a polyPlane grid whose outMesh feeds a tvMesh shape
// under the grid's transform, with the plug-in loaded.
#include <gtest/gtest.h>

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <string>

#include "HostTesting.h"
#include "MeshNode/MeshNode.h"
#include "dg/DgAccess.h"
#include "mesh/Primitives.h"

class TvMeshTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        hosttest::HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
        // Two by two quads, so nine vertices. The call also fills in m_meshShape.
        m_transform = hostimpl::createMeshTransform("grid", hostimpl::makePlaneMesh(2.0, 2.0, 2, 2), &m_meshShape);
        ASSERT_FALSE(m_transform.isNull());
        MStatus st;
        MFnDagNode dag;
        m_tvMesh = dag.create("tvMesh", "gridSculpt", m_transform, &st);
        ASSERT_TRUE(st);
        MFnDependencyNode fnMesh(m_meshShape), fnTv(m_tvMesh);
        MDGModifier mod;
        ASSERT_TRUE(mod.connect(fnMesh.findPlug("outMesh", false), fnTv.findPlug("inputMesh", false)));
        // connect only queues the connection; doIt makes it.
        ASSERT_TRUE(mod.doIt());
        node = dynamic_cast<tovrik::MeshNode*>(fnTv.userNode());
        ASSERT_NE(node, nullptr);
        // Comes last, so the journal and errors a test reads contain nothing from the setup.
        hosttest::clearRecords();
    }

    MPlug plug(const char* name) const { return MFnDependencyNode(m_tvMesh).findPlug(name, false); }
    std::string sculptPath() const
    {
        MDagPath p;
        MDagPath::getAPathTo(m_tvMesh, p);
        return p.fullPathName().asChar();
    }
    void clearFlags()
    {
        node->m_wireframeOpacityDirty = node->m_pointsDirty = node->m_normalsDirty = node->m_topologyDirty =
            node->m_colorsDirty = false;
    }
    // Moves one vertex of the grid's own geometry (what an upstream edit does).
    void moveGridVertex(int v, float dy)
    {
        // Edits a clone and hands it back through setShapeGeometry, so the change arrives as new
        // geometry.
        auto data = std::dynamic_pointer_cast<hostimpl::MeshDataImpl>(hostimpl::shapeGeometry(m_meshShape));
        ASSERT_TRUE(data);
        auto copy = std::dynamic_pointer_cast<hostimpl::MeshDataImpl>(data->clone());
        copy->geometry->points[v].y += dy;
        ASSERT_TRUE(hostimpl::setShapeGeometry(m_meshShape, copy));
    }

    MObject m_transform, m_meshShape, m_tvMesh;
    // Belongs to the host's node, so the test must not delete it.
    tovrik::MeshNode* node = nullptr;
};
