/*
 * Defines the per-geometry hook that deformers override and the static attributes they share;
 * multiIndex ties one deform call to its element of input and outputGeom.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>

MAYA_NAMESPACE_OPEN

// Base of deformers: input[i].inputGeom is deformed into outputGeom[i], scaled by envelope.
class MPxGeometryFilter : public MPxNode
{
public:
    MPxGeometryFilter();
    ~MPxGeometryFilter() override;
    MPxNode::Type type() const override;

    // Points are moved through iter, and mat takes them from local to world space.
    virtual MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex);
    virtual MObject& accessoryAttribute() const;
    virtual MStatus accessoryNodeSetup(MDagModifier& cmd);

    static MObject input;
    static MObject inputGeom;
    static MObject groupId;
    static MObject outputGeom;
    static MObject originalGeometry;
    static MObject envelope;
};

MAYA_NAMESPACE_CLOSE
