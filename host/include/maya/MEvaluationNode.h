#pragma once
#include <maya/MObject.h>

// The evaluation-manager view of a node, passed to MPxNode::postEvaluation.
class MEvaluationNode
{
public:
    MEvaluationNode();
    MObject dependencyNode(MStatus* ReturnStatus = NULL) const;

    // Host side.
    explicit MEvaluationNode(const MObject& node) : m_node(node) {}

private:
    MObject m_node;
};
