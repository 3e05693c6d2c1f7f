#pragma once
#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <vector>

#include "Nodes/PointSolver/RbfSolver.h"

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

private:
    // What depends only on the poses and the settings, kept from the compute that made it: on an
    // animation frame only the tracked points move, and the aligned poses, their scale and the
    // fit come out the same. Each compute compares the poses as read and the settings with
    // what these were made from, and makes them again on any difference.
    std::vector<MPointArray> m_poses;         // the features as read, before alignment
    std::vector<MPointArray> m_alignedPoses;  // aligned onto the first and scaled
    double m_scale = 1.0;
    bool m_posesValid = false;
    short m_function = 0;
    float m_regularization = 0.0f;
    float m_radius = 0.0f;
    rbf::Solver m_solver;
    bool m_fitValid = false;
};

} // namespace tovrik
