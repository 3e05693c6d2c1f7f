#pragma once
// Scenes for the sculpt state and its records: 3 x 3 vertex polyPlanes (2 x 2 units in XZ,
// vertex 4 at the origin) driven by one tvCorrectiveShape, with helpers for layers, shapes
// and the scene facts a sculpt set-up changes.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFloatArrayData.h>
#include <maya/MFnSet.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxGeometryFilter.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <string>
#include <vector>

#include "../CorrectiveShape/CorrectiveShapeFixture.h"
#include "HostTesting.h"
#include "dg/Dg.h"
#include "MeshNode/MeshNode.h"
#include "Nodes/CorrectiveShape/CorrectiveShape.h"

namespace sculpttest {

using cstest::Points;

using cstest::nodeNamed;
using cstest::setFloats;

inline MPlug plugNamed(const MString& node, const char* attribute)
{
    return MFnDependencyNode(nodeNamed(node)).findPlug(attribute, true);
}

inline Points floats(const MPlug& plug)
{
    MObject data;
    if (!plug.getValue(data)) return {};
    MFnFloatArrayData dataFn(data);
    MFloatArray array;
    dataFn.copyTo(array);
    Points out;
    for (unsigned int i = 0; i < array.length(); ++i) out.push_back(array[i]);
    return out;
}

// A child of perGeo[geometry] of a deformer's layer[layer].
inline MPlug perGeoChild(const MObject& deformer, unsigned int layer, unsigned int geometry, MObject& attribute)
{
    return MPlug(deformer, tovrik::CorrectiveShape::aLayer)
        .elementByLogicalIndex(layer)
        .child(tovrik::CorrectiveShape::aPerGeometry)
        .elementByLogicalIndex(geometry)
        .child(attribute);
}

// The flat plane's points, as polyPlane makes them.
inline Points planePoints()
{
    return {-1, 0, 1, 0, 0, 1, 1, 0, 1, -1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, -1, 0, 0, -1, 1, 0, -1};
}

inline Points plus(Points p, float by)
{
    for (float& v : p) v += by;
    return p;
}

// Names of the scene's nodes of a type, in creation order.
inline std::vector<std::string> nodesOfType(const std::string& type)
{
    std::vector<std::string> out;
    for (const auto& n : hostimpl::scene().nodes)
        if (n && n->inScene && type == n->typeName()) out.push_back(n->name);
    return out;
}

class SculptSceneTest : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(hosttest::loadPlugin());
    }

    void makePlane(const std::string& name)
    {
        ASSERT_TRUE(MGlobal::executeCommand(("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n " + name).c_str()));
    }

    // Planes with the given names, all driven by one new deformer.
    void makeScene(const std::vector<std::string>& planes)
    {
        std::string targets;
        for (const std::string& p : planes)
        {
            makePlane(p);
            targets += " " + p;
        }
        MStringArray result;
        ASSERT_TRUE(MGlobal::executeCommand(("deformer -type tvCorrectiveShape" + targets).c_str(), result));
        ASSERT_EQ(result.length(), 1u);
        m_deformerName = result[0];
        m_deformer = nodeNamed(m_deformerName);
    }

    // Cuts outputGeom[index] from the mesh it feeds.
    void disconnectOutput(unsigned int index, const std::string& plane)
    {
        const std::string line = "disconnectAttr " + std::string(m_deformerName.asChar()) + ".outputGeometry[" +
                                 std::to_string(index) + "] " + plane + "Shape.inMesh";
        ASSERT_TRUE(MGlobal::executeCommand(line.c_str()));
    }

    MPlug layer(unsigned int l) const
    {
        return MPlug(m_deformer, tovrik::CorrectiveShape::aLayer).elementByLogicalIndex(l);
    }
    MPlug perGeoChild(unsigned int l, unsigned int g, MObject& attribute) const
    {
        return sculpttest::perGeoChild(m_deformer, l, g, attribute);
    }
    MPlug basePlug(unsigned int l, unsigned int g) const
    {
        return perGeoChild(l, g, tovrik::CorrectiveShape::aBasePoints);
    }
    MPlug offsetPlug(unsigned int l, unsigned int g) const
    {
        return perGeoChild(l, g, tovrik::CorrectiveShape::aOffsetPoints);
    }
    MPlug tweakPlug(unsigned int l, unsigned int g) const
    {
        return perGeoChild(l, g, tovrik::CorrectiveShape::aTweakLocation);
    }

    // A layer with perGeo elements at the given geometry indices: base = the flat plane,
    // offset = base + g + 1, so each element is recognisable.
    void makeLayer(unsigned int l, const std::vector<unsigned int>& geometries, bool selected)
    {
        for (unsigned int g : geometries)
        {
            setFloats(basePlug(l, g), planePoints());
            setFloats(offsetPlug(l, g), plus(planePoints(), static_cast<float>(g + 1)));
        }
        ASSERT_TRUE(layer(l).child(tovrik::CorrectiveShape::aSelected).setValue(selected));
    }

    void setTweak(unsigned int l, unsigned int g, unsigned int vertex, float x, float y, float z)
    {
        MPlug element = tweakPlug(l, g).elementByLogicalIndex(vertex);
        ASSERT_TRUE(element.child(0).setValue(x));
        ASSERT_TRUE(element.child(1).setValue(y));
        ASSERT_TRUE(element.child(2).setValue(z));
    }
    std::vector<float> tweak(unsigned int l, unsigned int g, unsigned int vertex) const
    {
        MPlug element = tweakPlug(l, g).elementByLogicalIndex(vertex);
        return {element.child(0).asFloat(), element.child(1).asFloat(), element.child(2).asFloat()};
    }

    static bool visible(const std::string& shape) { return plugNamed(shape.c_str(), "visibility").asBool(); }
    static bool inInitialShadingGroup(const MObject& shape)
    {
        MFnSet setFn(nodeNamed("initialShadingGroup"));
        MDagPath path;
        MDagPath::getAPathTo(shape, path);
        return setFn.isMember(path);
    }
    static std::string parentName(const MObject& shape)
    {
        MDagPath path;
        MDagPath::getAPathTo(shape, path);
        path.pop();
        return MFnDependencyNode(path.node()).name().asChar();
    }
    static tovrik::MeshNode* meshNode(const MObject& shape)
    {
        return dynamic_cast<tovrik::MeshNode*>(MFnDependencyNode(shape).userNode());
    }
    // Dirties the deformer's output and pulls the shape's, so the shape (re)builds its
    // multi-resolution mesh from its input.
    void evaluate(const MObject& shape) const
    {
        MPlug envelope(m_deformer, MPxGeometryFilter::envelope);
        envelope.setValue(envelope.asFloat());
        MFnDependencyNode(shape).findPlug("dummyOutput", true).asBool();
    }

    MString m_deformerName;
    MObject m_deformer;
};

} // namespace sculpttest
