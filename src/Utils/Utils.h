#pragma once
#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MDataBlock.h>
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <Eigen/Core>

#include <cstdint>
#include <vector>

namespace tovrik {

// Moves data between Maya's containers and plain arrays, reads a deformer's input mesh and
// builds the vertex ring lists the smoothing, subdivision and region code walk.
//
// Ring order is part of the contract: entries keep exactly the order of
// MItMeshVertex::getConnectedVertices / getConnectedFaces (rotational around the vertex),
// which reverse subdivision and the spring builder rely on.
class Utils
{
public:
    // Conversions.
    static MPointArray toMPointArray(const std::vector<float>& points);
    static MIntArray toMIntArray(const std::vector<uint32_t>& values);
    static std::vector<float> toFloatArray(const MFloatPointArray& points);
    static std::vector<uint32_t> toUnsignedVec(const MIntArray& values);
    static bool almostEqual(float a, float b, float eps);
    static bool check(bool condition, const char* message);

    // Mesh and scene queries.
    static MStatus getInputMesh(MDataBlock& data, unsigned int geometryIndex, MObject& mesh);
    static MStatus getRingVertices(const MObject& mesh, std::vector<MIntArray>& rings);
    // The output lists are appended to, never cleared.
    static MStatus buildRings(std::vector<float> points, const std::vector<uint32_t>& polygonConnects,
                              const std::vector<uint32_t>& polygonCounts,
                              std::vector<std::vector<uint32_t>>& vertexRings,
                              std::vector<std::vector<uint32_t>>& vertexFaces);
    static MStatus getTransform(const MObject& node, MMatrix& matrix);
    // The same plug, not networked: a networked plug must not be used once the dependency
    // graph has changed, a non-networked one names its plug by node, attributes and logical
    // indices and can be kept. A null plug gives a null plug.
    static MStatus getNonNetworkedPlug(const MPlug& plug, MPlug& result);
    static MStatus getShapeNode(MDagPath& path);
    static MStatus getSelectedMeshes(MDagPathArray& paths);
    static MStatus getModulePath(const MString& moduleName, MString& path);
    static MStatus growSelection(MIntArray& selection, const std::vector<MIntArray>& rings, int steps);
    static MStatus extractMeshData(const MObject& mesh, std::vector<float>& points, std::vector<float>& normals,
                                   std::vector<uint32_t>* triangles = nullptr, std::vector<uint32_t>* edges = nullptr);

    // The active view and the host's main window.
    // Device pixel ratio of the main window; 1.0 without one.
    static float pixelRatio();
    // Sets the tumble pivot of the focused model panel's camera (through MEL).
    static MStatus setCameraInterest(const Eigen::Vector3f& worldPoint);
    // Model-view times projection of the active view (row-vector convention, element (i, j)
    // is Maya's [i][j]) and its viewport.
    static MStatus getMVPMatrix(Eigen::Matrix<float, 4, 4, Eigen::RowMajor>& mvp, unsigned int& x, unsigned int& y,
                                unsigned int& width, unsigned int& height);
};

} // namespace tovrik
