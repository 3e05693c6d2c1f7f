#include "Utils/EigenUtils.h"

#include <maya/MGlobal.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <stdexcept>

namespace tovrik {

namespace {
// Shared rule of both views: an empty or ragged array gives an empty view.
bool viewable(size_t length)
{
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
    if (!viewable(points.size())) return PointsView(nullptr, 0, 3);
    return PointsView(points.data(), static_cast<Eigen::Index>(points.size() / 3), 3);
}

EigenUtils::ConstPointsView EigenUtils::asEigenConst(const std::vector<float>& points)
{
    if (!viewable(points.size())) return ConstPointsView(nullptr, 0, 3);
    return ConstPointsView(points.data(), static_cast<Eigen::Index>(points.size() / 3), 3);
}

Eigen::Matrix3f EigenUtils::buildMatrixFromVertices(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1,
                                                    const Eigen::Vector3f& p2)
{
    const Eigen::Vector3f e = p1 - p0;
    if (e.norm() < 1e-6f) return Eigen::Matrix3f::Identity();
    const Eigen::Vector3f f = p2 - p0;
    if (f.norm() < 1e-6f) return Eigen::Matrix3f::Identity();
    const Eigen::Vector3f e1 = e / e.norm();
    const Eigen::Vector3f c = e1.cross(f);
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
    for (size_t t = 0; t < to.size(); ++t) rotations.push_back(to[t] * fromFrames[t].inverse());
    return rotations;
}

Eigen::MatrixXf EigenUtils::toMatrix(const MPointArray& points)
{
    Eigen::MatrixXf m;
    toMatrix(points, m);
    return m;
}

void EigenUtils::toMatrix(const MPointArray& points, Eigen::MatrixXf& m)
{
    const unsigned int n = points.length();
    m.resize(n, 3);
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0, n, 16384), [&](const tbb::blocked_range<unsigned int>& r) {
        for (unsigned int i = r.begin(); i < r.end(); ++i)
        {
            const MPoint& p = points[i];
            m(i, 0) = static_cast<float>(p.x);
            m(i, 1) = static_cast<float>(p.y);
            m(i, 2) = static_cast<float>(p.z);
        }
    });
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
    MPointArray out;
    toMayaPointArray(points, out);
    return out;
}

void EigenUtils::toMayaPointArray(const Eigen::MatrixXf& points, MPointArray& out)
{
    const unsigned int n = static_cast<unsigned int>(points.rows());
    if (out.length() != n) out.setLength(n);
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0, n, 16384), [&](const tbb::blocked_range<unsigned int>& r) {
        for (unsigned int i = r.begin(); i < r.end(); ++i)
            out[i] = MPoint(points(i, 0), points(i, 1), points(i, 2), 1.0);
    });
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
    return (matrix * point.homogeneous()).head<3>();
}

Eigen::Vector3f EigenUtils::transformVector(const Eigen::Matrix4f& matrix, const Eigen::Vector3f& vector)
{
    return (matrix * Eigen::Vector4f(vector.x(), vector.y(), vector.z(), 0.0f)).head<3>();
}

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

} // namespace tovrik
