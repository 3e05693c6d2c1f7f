/*
 * Moves points, vectors and matrices between Maya's and Eigen's types, builds triangle frames and
 * the rotations between two sets of them, assembles a neighbour-averaging matrix, and converts
 * between world space and the active 3D view. The functions keep no state of their own.
 * buildRotations calls buildTangents, which calls buildMatrixFromVertices, so the earlier frames
 * must come from the same triangle list. The ray functions share rayThroughPixel, and
 * worldToViewNormal is made of two worldToView calls.
 */
#include "Utils/EigenUtils.h"

#include <maya/M3dView.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "Utils/Status.h"

#include <stdexcept>

namespace tovrik {

namespace {

// Both outputs are written only after the view has been found and the conversion has succeeded, so
// a false return leaves the caller's values untouched.
bool rayThroughPixel(short x, short y, Eigen::Vector3f& origin, Eigen::Vector3f& direction)
{
    MStatus status;
    M3dView view = M3dView::active3dView(&status);
    if (!status) return false;
    MPoint point(0.0, 0.0, 0.0, 1.0);
    MVector vector(0.0, 0.0, 0.0);
    if (!view.viewToWorld(x, y, point, vector)) return false;
    origin = Eigen::Vector3f(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
    direction = Eigen::Vector3f(static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z));
    return true;
}

// Shared rule of both views: an empty or ragged array gives an empty view.
bool viewable(size_t length)
{
    // Zero needs its own test, since 0 % 3 is 0 and would pass the check below.
    if (length == 0)
    {
        MGlobal::displayError("Input vector is empty.");
        return false;
    }
    if (length % 3 != 0)
    {
        MGlobal::displayError("Vector size must be a multiple of 3.");
        return false;
    }
    return true;
}
} // namespace

EigenUtils::PointsView EigenUtils::asEigen(std::vector<float>& points)
{
    // The view borrows the vector's memory: 12 floats become 4 rows without a copy. It is valid
    // only until the vector is resized or destroyed.
    if (!viewable(points.size())) return PointsView(nullptr, 0, 3);
    return PointsView(points.data(), static_cast<Eigen::Index>(points.size() / 3), 3);
}

EigenUtils::ConstPointsView EigenUtils::asEigenConst(const std::vector<float>& points)
{
    if (!viewable(points.size())) return ConstPointsView(nullptr, 0, 3);
    return ConstPointsView(points.data(), static_cast<Eigen::Index>(points.size() / 3), 3);
}

// The columns are the unit edge p0 to p1, the in-plane direction perpendicular to it, and the unit
// normal. With p0 = (0,0,0), p1 = (0,2,0) and p2 = (0,0,3) they are (0,1,0), (0,0,1) and (1,0,0).
Eigen::Matrix3f EigenUtils::buildMatrixFromVertices(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1,
                                                    const Eigen::Vector3f& p2)
{
    const Eigen::Vector3f e = p1 - p0;
    if (e.norm() < 1e-6f) return Eigen::Matrix3f::Identity();
    const Eigen::Vector3f f = p2 - p0;
    if (f.norm() < 1e-6f) return Eigen::Matrix3f::Identity();
    const Eigen::Vector3f e1 = e / e.norm();
    const Eigen::Vector3f c = e1.cross(f);
    // As e1 has unit length, this norm is the distance of p2 from the line of the edge, so
    // collinear corners end here. Identity keeps the frame invertible for buildRotations.
    if (c.norm() < 1e-6f) return Eigen::Matrix3f::Identity();
    const Eigen::Vector3f nrm = c / c.norm();
    Eigen::Matrix3f frame;
    frame.col(0) = e1;
    frame.col(1) = nrm.cross(e1);
    frame.col(2) = nrm;
    return frame;
}

std::vector<Eigen::Matrix3f> EigenUtils::buildTangents(const Eigen::MatrixXf& points, const MIntArray& triangles)
{
    const unsigned int count = triangles.length() / 3;
    std::vector<Eigen::Matrix3f> frames;
    frames.reserve(count);
    for (unsigned int t = 0; t < count; ++t)
    {
        const Eigen::Vector3f a = points.row(triangles[3 * t]).transpose();
        const Eigen::Vector3f b = points.row(triangles[3 * t + 1]).transpose();
        const Eigen::Vector3f c = points.row(triangles[3 * t + 2]).transpose();
        frames.push_back(buildMatrixFromVertices(a, b, c));
    }
    return frames;
}

std::vector<Eigen::Matrix3f> EigenUtils::buildRotations(const Eigen::MatrixXf& points, const MIntArray& triangles,
                                                        const std::vector<Eigen::Matrix3f>& fromFrames)
{
    const std::vector<Eigen::Matrix3f> to = buildTangents(points, triangles);
    std::vector<Eigen::Matrix3f> rotations;
    rotations.reserve(to.size());
    // Solves R * from = to for each triangle. fromFrames needs an entry for each triangle, in the
    // same order.
    for (size_t t = 0; t < to.size(); ++t) rotations.push_back(to[t] * fromFrames[t].inverse());
    return rotations;
}

Eigen::MatrixXf EigenUtils::toMatrix(const MPointArray& points)
{
    Eigen::MatrixXf m(points.length(), 3);
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        m(i, 0) = static_cast<float>(points[i].x);
        m(i, 1) = static_cast<float>(points[i].y);
        m(i, 2) = static_cast<float>(points[i].z);
    }
    return m;
}

Eigen::MatrixXf EigenUtils::toMatrix(const MFloatPointArray& points)
{
    Eigen::MatrixXf m(points.length(), 3);
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        m(i, 0) = points[i].x;
        m(i, 1) = points[i].y;
        m(i, 2) = points[i].z;
    }
    return m;
}

MPointArray EigenUtils::toMayaPointArray(const Eigen::MatrixXf& points)
{
    MPointArray out(static_cast<unsigned int>(points.rows()));
    for (Eigen::Index i = 0; i < points.rows(); ++i)
        out[static_cast<unsigned int>(i)] = MPoint(points(i, 0), points(i, 1), points(i, 2), 1.0);
    return out;
}

Eigen::Vector3f EigenUtils::toEigenVec3(const MPoint& p)
{
    return Eigen::Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

Eigen::Vector3f EigenUtils::toEigenVec3(const MVector& v)
{
    return Eigen::Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

Eigen::Matrix4f EigenUtils::toEigenMatrix(const MMatrix& matrix)
{
    // Maya's row-major doubles laid into column-major floats: the row-vector transform
    // becomes a column-vector one, translation in the fourth column.
    Eigen::Matrix4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m(r, c) = static_cast<float>(matrix(c, r));
    return m;
}

Eigen::Vector3f EigenUtils::transformPoint(const Eigen::Matrix4f& matrix, const Eigen::Vector3f& point)
{
    // The added 1 lets the translation act. The resulting w is dropped without a division, so the
    // matrix has to be affine.
    return (matrix * point.homogeneous()).head<3>();
}

Eigen::Vector3f EigenUtils::transformVector(const Eigen::Matrix4f& matrix, const Eigen::Vector3f& vector)
{
    return (matrix * Eigen::Vector4f(vector.x(), vector.y(), vector.z(), 0.0f)).head<3>();
}

// Multiplying the result by N x 3 points replaces each free vertex with the mean of its ring: a
// ring {2, 5} gives 0.5 in columns 2 and 5. Fixed or isolated vertices get a 1 on the diagonal and
// stay put. setFromTriplets sums duplicates, so a neighbour listed twice counts twice.
MStatus EigenUtils::relaxMatrix(const std::vector<MIntArray>& rings, const std::vector<bool>& fixed,
                                RelaxMatrix& relax)
{
    if (fixed.size() != rings.size()) throw std::runtime_error("relaxMatrix: rings / boundary size mismatch");
    const int n = static_cast<int>(rings.size());
    std::vector<Eigen::Triplet<float, int>> entries;
    entries.reserve(static_cast<size_t>(n) * 6);
    for (int i = 0; i < n; ++i)
    {
        const unsigned int k = rings[i].length();
        if (fixed[i] || k == 0)
        {
            entries.emplace_back(i, i, 1.0f);
            continue;
        }
        const float w = 1.0f / static_cast<float>(k);
        for (unsigned int j = 0; j < k; ++j) entries.emplace_back(i, rings[i][j], w);
    }
    relax.resize(n, n);
    relax.setFromTriplets(entries.begin(), entries.end());
    return MS::kSuccess;
}

void EigenUtils::viewToWorld(short x, short y, Eigen::Vector3f& origin, Eigen::Vector3f& direction)
{
    rayThroughPixel(x, y, origin, direction);
}

float EigenUtils::screenRadiusToWorld(short x, short y, short radius, const Eigen::Vector3f& worldPoint)
{
    Eigen::Vector3f o1, d1, o2, d2;
    if (!rayThroughPixel(x, y, o1, d1) || !rayThroughPixel(static_cast<short>(x + radius), y, o2, d2)) return 0.0f;
    // The first ray's direction serves as plane normal. With both origins at 0, d1 = (0,0,-1), d2
    // = (0.1,0,-1) and worldPoint = (3,0,-10), both t are 10, the hits are (0,0,-10) and
    // (1,0,-10), and the result is 1.
    Eigen::Vector3f n = d1;
    if (n.squaredNorm() > 0.0f) n.normalize();
    const float den1 = d1.dot(n), den2 = d2.dot(n);
    // A ray along the plane never crosses it.
    if (den1 == 0.0f || den2 == 0.0f) return 0.0f;
    const float t1 = (worldPoint - o1).dot(n) / den1;
    const float t2 = (worldPoint - o2).dot(n) / den2;
    return ((o1 + t1 * d1) - (o2 + t2 * d2)).norm();
}

MStatus EigenUtils::worldToView(const Eigen::Vector3f& worldPoint, short& x, short& y)
{
    M3dView view = M3dView::active3dView();
    MStatus status;
    view.worldToView(MPoint(worldPoint.x(), worldPoint.y(), worldPoint.z(), 1.0), x, y, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    return MS::kSuccess;
}

MStatus EigenUtils::worldToViewNormal(const Eigen::Vector3f& worldPoint, const Eigen::Vector3f& worldNormal,
                                      Eigen::Vector2f& screenNormal)
{
    // Cleared first, so a failed projection leaves (0, 0) in the output.
    screenNormal = Eigen::Vector2f::Zero();
    const Eigen::Vector3f tip =
        worldNormal.squaredNorm() > 0.0f ? Eigen::Vector3f(worldPoint + worldNormal.normalized()) : Eigen::Vector3f(worldPoint + worldNormal);
    short x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TV_CHECK_MSTATUS_AND_RETURN_IT(worldToView(worldPoint, x0, y0));
    TV_CHECK_MSTATUS_AND_RETURN_IT(worldToView(tip, x1, y1));
    // Pixels are whole numbers: (100, 50) and (103, 54) give (3, 4), then (0.6, 0.8). If both
    // points land on one pixel, the zero vector skips the normalization.
    Eigen::Vector2f direction(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
    if (direction.squaredNorm() > 0.0f) direction.normalize();
    screenNormal = direction;
    return MS::kSuccess;
}

} // namespace tovrik
