#pragma once
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/Sparse>

#include <vector>

namespace tovrik {

// Conversions between Maya's and Eigen's types, N x 3 views over flat point arrays,
// triangle frames and the relax matrix.
class EigenUtils
{
public:
    using RowMatrixX3f = Eigen::Matrix<float, Eigen::Dynamic, 3, Eigen::RowMajor>;
    // Row i of a view is vertex i of the flat x, y, z array it looks at.
    using PointsView = Eigen::Map<RowMatrixX3f>;
    using ConstPointsView = Eigen::Map<const RowMatrixX3f>;
    using RelaxMatrix = Eigen::SparseMatrix<float, Eigen::ColMajor, int>;

    static PointsView asEigen(std::vector<float>& points);
    static ConstPointsView asEigenConst(const std::vector<float>& points);

    static Eigen::Matrix3f buildMatrixFromVertices(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1,
                                                   const Eigen::Vector3f& p2);
    static std::vector<Eigen::Matrix3f> buildTangents(const Eigen::MatrixXf& points, const MIntArray& triangles);
    static std::vector<Eigen::Matrix3f> buildRotations(const Eigen::MatrixXf& points, const MIntArray& triangles,
                                                       const std::vector<Eigen::Matrix3f>& fromFrames);

    static Eigen::MatrixXf toMatrix(const MPointArray& points);
    static Eigen::MatrixXf toMatrix(const MFloatPointArray& points);
    static MPointArray toMayaPointArray(const Eigen::MatrixXf& points);
    static Eigen::Vector3f toEigenVec3(const MPoint& point);
    static Eigen::Vector3f toEigenVec3(const MVector& vector);
    static Eigen::Matrix4f toEigenMatrix(const MMatrix& matrix);
    static Eigen::Vector3f transformPoint(const Eigen::Matrix4f& matrix, const Eigen::Vector3f& point);
    static Eigen::Vector3f transformVector(const Eigen::Matrix4f& matrix, const Eigen::Vector3f& vector);

    // The active view's screen conversions. Pixel coordinates are the view port's (y up).
    // The world ray through a pixel; origin and direction stay as they were on failure.
    static void viewToWorld(short x, short y, Eigen::Vector3f& origin, Eigen::Vector3f& direction);
    // World length that radius pixels from (x, y) cover on the camera-facing plane through
    // worldPoint; 0 when the view cannot give the rays.
    static float screenRadiusToWorld(short x, short y, short radius, const Eigen::Vector3f& worldPoint);
    static MStatus worldToView(const Eigen::Vector3f& worldPoint, short& x, short& y);
    // Unit screen direction of a world normal at a world point; (0, 0) when it points along
    // the view.
    static MStatus worldToViewNormal(const Eigen::Vector3f& worldPoint, const Eigen::Vector3f& worldNormal,
                                     Eigen::Vector2f& screenNormal);

    // Throws std::runtime_error when rings and fixed flags differ in length.
    static MStatus relaxMatrix(const std::vector<MIntArray>& rings, const std::vector<bool>& fixed,
                               RelaxMatrix& relax);
};

} // namespace tovrik
