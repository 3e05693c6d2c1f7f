/*
 * Gives plug-in nodes their virtual callbacks for computing, dirtying and connecting plugs, plus
 * static helpers that declare attributes on a node class. Each instance also carries a pointer to
 * its scene node, which the host sets after construction through hostSetNode.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace hostimpl { class NodeImpl; }

MAYA_NAMESPACE_OPEN

// Base of plug-in nodes.
class MPxNode
{
public:
    enum Type
    {
        kDependNode,
        kLocatorNode,
        kDeformerNode,
        kManipContainer,
        kSurfaceShape,
        kFieldNode,
        kEmitterNode,
        kSpringNode,
        kIkSolverNode,
        kHardwareShader,
        kHwShaderNode,
        kTransformNode,
        kObjectSet,
        kFluidEmitterNode,
        kImagePlaneNode,
        kParticleAttributeMapperNode,
        kCameraSetNode,
        kConstraintNode,
        kManipulatorNode,
        kMotionPathNode,
        kClientDeviceNode,
        kThreadedDeviceNode,
        kAssembly,
        kSkinCluster,
        kGeometryFilter,
        kBlendShape,
        kLast
    };

    enum PostEvaluationEnum
    {
        // Tells postEvaluation how the node was evaluated; kLeaveDirty asks it not to clean the
        // data.
        kEvaluatedIndirectly = 0,
        kEvaluatedDirectly = 1,
        kLeaveDirty = 2
    };
    typedef unsigned int PostEvaluationType;

    MPxNode();
    virtual ~MPxNode();

    // Work that needs the node's own MObject belongs here, since in Maya that object does not
    // exist yet while the constructor runs.
    virtual void postConstructor();
    virtual MStatus compute(const MPlug& plug, MDataBlock& dataBlock);
    virtual MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray);
    virtual MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc);
    virtual MStatus connectionBroken(const MPlug& plug, const MPlug& otherPlug, bool asSrc);
    virtual MStatus legalConnection(const MPlug& plug, const MPlug& otherPlug, bool asSrc, bool& isLegal) const;
    virtual MStatus postEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode,
                                   PostEvaluationType evalType);
    virtual Type type() const;

    virtual MObject thisMObject() const;
    MString name() const;
    MTypeId typeId() const;
    MString typeName() const;

    static MStatus addAttribute(const MObject& attr);
    // Both attributes must already have been added with addAttribute, so the calls in a node's
    // initialize function follow that order.
    static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);
    static MStatus inheritAttributesFrom(const MString& parentClassName);

    // Host side: the scene node this instance belongs to.
    hostimpl::NodeImpl* hostNode() const { return m_hostNode; }
    void hostSetNode(hostimpl::NodeImpl* node) { m_hostNode = node; }

private:
    // Null from construction until hostSetNode runs, so hostNode can return null before then.
    hostimpl::NodeImpl* m_hostNode = nullptr;
};

MAYA_NAMESPACE_CLOSE
