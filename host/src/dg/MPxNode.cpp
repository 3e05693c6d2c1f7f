/*
 * Gives plug-in nodes their default behaviour: callbacks answer with fixed statuses, compute
 * handles just the output elements of deformers, and the identity queries read from the attached
 * host node.
 */
#include <maya/MPxNode.h>

#include <maya/MDGContext.h>
#include <maya/MDataBlock.h>
#include <maya/MEvaluationNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxGeometryFilter.h>

#include "dg/Dg.h"

namespace hostimpl {
MStatus geometryFilterCompute(MPxGeometryFilter& node, const MPlug& plug, MDataBlock& block);
}

MPxNode::MPxNode() = default;
MPxNode::~MPxNode() = default;
void MPxNode::postConstructor() {}

// Maya's base compute is the built-in node's: a deformer deforms its outputGeom elements.
MStatus MPxNode::compute(const MPlug& plug, MDataBlock& dataBlock)
{
    // Comparing a plug with an attribute ignores its index, so isElement is needed to keep the
    // array as a whole out. For other nodes and plugs the answer is kUnknownParameter, which tells
    // the caller that the plug was not handled.
    if (auto* gf = dynamic_cast<MPxGeometryFilter*>(this))
        if (plug == MPxGeometryFilter::outputGeom && plug.isElement())
            return hostimpl::geometryFilterCompute(*gf, plug, dataBlock);
    return MS::kUnknownParameter;
}

MStatus MPxNode::setDependentsDirty(const MPlug&, MPlugArray&) { return MS::kSuccess; }
MStatus MPxNode::connectionMade(const MPlug&, const MPlug&, bool) { return MS::kUnknownParameter; }
MStatus MPxNode::connectionBroken(const MPlug&, const MPlug&, bool) { return MS::kUnknownParameter; }
MStatus MPxNode::legalConnection(const MPlug&, const MPlug&, bool, bool&) const { return MS::kUnknownParameter; }
MStatus MPxNode::postEvaluation(const MDGContext&, const MEvaluationNode&, PostEvaluationType) { return MS::kSuccess; }
MPxNode::Type MPxNode::type() const { return kDependNode; }

// m_hostNode can be null, and this query and the three below then give a null or default result.
MObject MPxNode::thisMObject() const { return m_hostNode ? m_hostNode->object() : MObject(); }
MString MPxNode::name() const { return m_hostNode ? MString(m_hostNode->name.c_str()) : MString(); }
MTypeId MPxNode::typeId() const { return m_hostNode ? m_hostNode->type->info->id : MTypeId(); }
MString MPxNode::typeName() const { return m_hostNode ? MString(m_hostNode->type->info->name.c_str()) : MString(); }
