/*
 * Adds painted weights to the geometry filter: weightValue looks one up in the data block, taking
 * the geometry's index first and the vertex's second.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MPxGeometryFilter.h>

MAYA_NAMESPACE_OPEN

// A deformer with per-vertex weights: weightList[i].weights[v], 1 by default.
class MPxDeformerNode : public MPxGeometryFilter
{
public:
    MPxDeformerNode();
    ~MPxDeformerNode() override;
    MPxNode::Type type() const override;

    float weightValue(MDataBlock& mblock, unsigned int multiIndex, unsigned int wtIndex);

    static MObject weightList;
    static MObject weights;
};

MAYA_NAMESPACE_CLOSE
