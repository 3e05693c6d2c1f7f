// Maya's evaluation manager calls postEvaluation on every node it evaluated, with the plugs
// that were dirty in that evaluation; the frame driver runs this step before it draws.
#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>

#include <algorithm>

#include "dg/Dg.h"
#include "render/FrameDriver.h"

bool MEvaluationNode::dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus) const
{
    if (m_node.isNull() || attribute.isNull())
    {
        if (ReturnStatus) *ReturnStatus = MS::kInvalidParameter;
        return false;
    }
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return std::find(m_dirtyAttributes.begin(), m_dirtyAttributes.end(), attribute) != m_dirtyAttributes.end();
}

void MEvaluationNode::hostAddDirtyAttribute(const MObject& attribute) { m_dirtyAttributes.push_back(attribute); }

namespace hostimpl {
namespace render {

void runEvaluationStep()
{
    const std::vector<std::shared_ptr<NodeImpl>> nodes = scene().nodes;
    for (const auto& n : nodes)
    {
        if (!n || !n->inScene || !n->user || !n->type) continue;
        MEvaluationNode evaluationNode(n->object());
        std::vector<PlugKey> dirty;
        const auto& attrs = n->type->attrs;
        for (size_t i = 0; i < attrs.size() && i < n->values.size(); ++i)
        {
            const Value& v = n->values[i];
            if (!v.dirty && !v.dirtyBelow) continue;
            evaluationNode.hostAddDirtyAttribute(MObject(std::static_pointer_cast<ObjectImpl>(attrs[i])));
            if (!attrs[i]->array)
            {
                dirty.push_back(PlugKey{attrs[i].get(), {-1}});
                continue;
            }
            for (const auto& e : v.elements)
                if (e.second.dirty || e.second.dirtyBelow)
                    dirty.push_back(PlugKey{attrs[i].get(), {static_cast<int>(e.first)}});
        }
        if (dirty.empty()) continue;
        // Evaluate the node, then tell it which plugs were dirty.
        for (const PlugKey& k : dirty) evaluate(*n, k);
        if (!n->inScene || !n->user) continue;
        n->user->postEvaluation(MDGContext::fsNormal, evaluationNode, MPxNode::kEvaluatedDirectly);
    }
}

} // namespace render
} // namespace hostimpl
