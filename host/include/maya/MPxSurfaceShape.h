#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MBoundingBox.h>
#include <maya/MPxNode.h>
#include <maya/MSelectionMask.h>

MAYA_NAMESPACE_OPEN

// Base of plug-in surface shapes: DAG shapes under a transform that Viewport 2.0 draws
// through the geometry override registered for their draw classification.
class MPxSurfaceShape : public MPxNode
{
public:
    MPxSurfaceShape();
    ~MPxSurfaceShape() override;

    MPxNode::Type type() const override;

    virtual bool isBounded() const;
    virtual MBoundingBox boundingBox() const;
    virtual MSelectionMask getShapeSelectionMask() const;
    virtual MSelectionMask getComponentSelectionMask() const;

    void setRenderable(bool renderable);
    bool isRenderable() const;

private:
    bool m_renderable = false;
};

MAYA_NAMESPACE_CLOSE
