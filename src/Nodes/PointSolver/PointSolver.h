#pragma once
#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace tovrik {

// Turns the positions of chosen vertices into one weight per stored pose (feature),
// through a regularised radial-basis-function fit over the rigidly aligned, scaled poses.
class PointSolver : public MPxNode
{
public:
    PointSolver();
    ~PointSolver() override;

    MStatus compute(const MPlug& plug, MDataBlock& data) override;

    static void* creator();
    static MStatus initialize();

    static MString name;
    static MTypeId id;

    static MObject aInputMesh;
    static MObject aInputVertexIds;
    static MObject aFeatures;
    static MObject aOutput;
    static MObject aRbfFunction;
    static MObject aRegularization;
    static MObject aRadius;
};

} // namespace tovrik
