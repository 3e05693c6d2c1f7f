#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MObject.h>
#include <vector>

MAYA_NAMESPACE_OPEN

// The evaluation-manager view of a node, passed to MPxNode::postEvaluation.
class MEvaluationNode
{
public:
    MEvaluationNode();
    MObject dependencyNode(MStatus* ReturnStatus = NULL) const;
    // Whether a plug of the attribute was dirty in the evaluation.
    bool dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus = NULL) const;

    // Host side.
    explicit MEvaluationNode(const MObject& node) : m_node(node) {}
    void hostAddDirtyAttribute(const MObject& attribute);

private:
    MObject m_node;
    std::vector<MObject> m_dirtyAttributes;
};

MAYA_NAMESPACE_CLOSE
