#include "Nodes/CorrectiveShape/SubMesh.h"

#include <algorithm>

#include "Utils/Status.h"

namespace tovrik {

bool buildTangentBasis(const float p0[3], const float p1[3], const float p2[3], Eigen::Matrix3f& frame)
{
    const Eigen::Vector3f a(p0[0], p0[1], p0[2]);
    const Eigen::Vector3f e = Eigen::Vector3f(p1[0], p1[1], p1[2]) - a;
    if (e.norm() < 1e-6f) return false;
    const Eigen::Vector3f f = Eigen::Vector3f(p2[0], p2[1], p2[2]) - a;
    if (f.norm() < 1e-6f) return false;
    const Eigen::Vector3f e1 = e / e.norm();
    const Eigen::Vector3f c = e1.cross(f);
    if (c.norm() < 1e-6f) return false;
    const Eigen::Vector3f nrm = c / c.norm();
    frame.col(0) = e1;
    frame.col(1) = nrm.cross(e1);
    frame.col(2) = nrm;
    return true;
}

namespace {
Eigen::Vector3f rowOf(const Eigen::MatrixXf& table, int row)
{
    return table.row(row).transpose();
}

bool frameOfRows(const Eigen::MatrixXf& table, int v, int a, int b, Eigen::Matrix3f& frame)
{
    const Eigen::Vector3f p0 = rowOf(table, v), p1 = rowOf(table, a), p2 = rowOf(table, b);
    return buildTangentBasis(p0.data(), p1.data(), p2.data(), frame);
}
} // namespace

MStatus SubMesh::rebuild(const Eigen::MatrixXf& base, const Eigen::MatrixXf& offset,
                         const std::vector<MIntArray>& rings, const MIntArray& changed, const MIntArray& triangles,
                         const Eigen::MatrixXf& delta)
{
    clear();
    m_regionVertices = changed;
    m_globalBase = base;
    m_globalCurrent = base;
    m_globalTriangles = triangles;

    const int h = static_cast<int>(changed.length());
    const int n = static_cast<int>(base.rows());
    if (h == 0 || n == 0 || rings.size() != static_cast<size_t>(n) || delta.rows() != n) return MS::kFailure;

    m_base.resize(h, 3);
    m_offset.resize(h, 3);
    m_current.resize(h, 3);
    m_delta.resize(h, 3);
    m_localRings.assign(static_cast<size_t>(h), MIntArray());
    m_localToGlobal = MIntArray(static_cast<unsigned int>(h), 0);
    m_globalToLocal = MIntArray(static_cast<unsigned int>(n), -1);
    m_boundary.assign(static_cast<size_t>(h), false);

    for (int k = 0; k < h; ++k)
    {
        const int v = changed[static_cast<unsigned int>(k)];
        m_localToGlobal[static_cast<unsigned int>(k)] = v;
        m_globalToLocal[static_cast<unsigned int>(v)] = k;
        m_base.row(k) = base.row(v);
        m_offset.row(k) = offset.row(v);
        m_current.row(k) = base.row(v);
        m_delta.row(k) = delta.row(v);
    }

    for (int l = 0; l < h; ++l)
    {
        const MIntArray& ring = rings[static_cast<size_t>(m_localToGlobal[static_cast<unsigned int>(l)])];
        for (unsigned int k = 0; k < ring.length(); ++k)
        {
            const int local = m_globalToLocal[static_cast<unsigned int>(ring[k])];
            if (local < 0)
                m_boundary[static_cast<size_t>(l)] = true;
            else
                m_localRings[static_cast<size_t>(l)].append(local);
        }
    }

    const unsigned int triangleCount = triangles.length() / 3;
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        const int a = m_globalToLocal[static_cast<unsigned int>(triangles[3 * t])];
        const int b = m_globalToLocal[static_cast<unsigned int>(triangles[3 * t + 1])];
        const int c = m_globalToLocal[static_cast<unsigned int>(triangles[3 * t + 2])];
        if (a < 0 || b < 0 || c < 0) continue;
        m_localTriangles.append(a);
        m_localTriangles.append(b);
        m_localTriangles.append(c);
    }

    TV_CHECK_MSTATUS_AND_RETURN_IT(EigenUtils::relaxMatrix(m_localRings, m_boundary, m_relax));

    m_vertexGlobalTriangles.assign(static_cast<size_t>(h), MIntArray());
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        for (unsigned int corner = 0; corner < 3; ++corner)
        {
            const int c = m_globalTriangles[3 * t + corner];
            if (c < 0 || c >= n) continue;
            const int local = m_globalToLocal[static_cast<unsigned int>(c)];
            if (local >= 0) m_vertexGlobalTriangles[static_cast<size_t>(local)].append(static_cast<int>(t));
        }
    }
    return MS::kSuccess;
}

bool SubMesh::shouldRebuild(const MIntArray& changed) const
{
    if (changed.length() != m_regionVertices.length()) return true;
    for (unsigned int i = 0; i < changed.length(); ++i)
        if (changed[i] != m_regionVertices[i]) return true;
    return false;
}

void SubMesh::clear()
{
    m_base.resize(0, 0);
    m_offset.resize(0, 0);
    m_current.resize(0, 0);
    m_delta.resize(0, 0);
    m_globalBase.resize(0, 0);
    m_globalCurrent.resize(0, 0);
    m_localRings.clear();
    m_vertexGlobalTriangles.clear();
    m_boundary.clear();
    m_localToGlobal.clear();
    m_globalToLocal.clear();
    m_localTriangles.clear();
    m_globalTriangles.clear();
    m_regionVertices.clear();
    m_relax = EigenUtils::RelaxMatrix();
}

Eigen::MatrixXf& SubMesh::getPoints(PointType type)
{
    switch (type)
    {
    case kBase: return m_base;
    case kOffset: return m_offset;
    case kCurrent: return m_current;
    case kDelta: break;
    }
    return m_delta;
}

void SubMesh::setPointsFromGlobal(PointType type, const Eigen::MatrixXf& global)
{
    if (type == kBase) m_globalBase = global;
    if (type == kCurrent) m_globalCurrent = global;
    Eigen::MatrixXf& table = getPoints(type);
    for (unsigned int i = 0; i < m_localToGlobal.length(); ++i)
        table.row(static_cast<Eigen::Index>(i)) = global.row(m_localToGlobal[i]);
}

void SubMesh::transferSculptDeltas(bool tangentSpace, float intensity)
{
    if (tangentSpace)
        m_current += intensity * rotateSculptDeltas();
    else
        m_current += intensity * m_delta;
}

Eigen::MatrixXf SubMesh::rotateSculptDeltas()
{
    Eigen::MatrixXf rotated = m_delta;
    const unsigned int h = m_localToGlobal.length();
    if (h == 0 || m_globalBase.rows() == 0 || m_globalCurrent.rows() == 0 || m_globalTriangles.length() == 0 ||
        m_vertexGlobalTriangles.size() != h)
        return rotated;

    const int baseRows = static_cast<int>(m_globalBase.rows());
    const int currentRows = static_cast<int>(m_globalCurrent.rows());
    for (unsigned int i = 0; i < h; ++i)
    {
        const int v = m_localToGlobal[i];
        if (v < 0 || v >= baseRows || v >= currentRows) continue;
        const Eigen::Vector3f d = m_delta.row(static_cast<Eigen::Index>(i)).transpose();
        const float length = d.norm();
        if (length < 1e-8f)
        {
            rotated.row(static_cast<Eigen::Index>(i)).setZero();
            continue;
        }

        Eigen::Vector3f sum = Eigen::Vector3f::Zero();
        int count = 0;
        const MIntArray& around = m_vertexGlobalTriangles[i];
        for (unsigned int k = 0; k < around.length(); ++k)
        {
            const unsigned int t = static_cast<unsigned int>(around[k]);
            if (3 * t + 2 >= m_globalTriangles.length()) continue;
            int corner = -1;
            for (int c = 0; c < 3; ++c)
                if (m_globalTriangles[3 * t + static_cast<unsigned int>(c)] == v) corner = c;
            if (corner < 0) continue;
            const int a = m_globalTriangles[3 * t + static_cast<unsigned int>((corner + 1) % 3)];
            const int b = m_globalTriangles[3 * t + static_cast<unsigned int>((corner + 2) % 3)];
            if (a < 0 || b < 0 || a >= baseRows || b >= baseRows || std::max(a, b) >= currentRows) continue;
            Eigen::Matrix3f from, to;
            if (!frameOfRows(m_globalBase, v, a, b, from) || !frameOfRows(m_globalCurrent, v, a, b, to)) continue;
            sum += to * from.transpose() * d;
            ++count;
        }
        if (count == 0) continue;
        const Eigen::Vector3f mean = sum / static_cast<float>(count);
        const float meanLength = mean.norm();
        if (meanLength > 1e-8f) rotated.row(static_cast<Eigen::Index>(i)) = (mean * length / meanLength).transpose();
    }
    return rotated;
}

void SubMesh::deltaMush(int iterations)
{
    const Eigen::MatrixXf smoothedOffset = smoothPoints(m_offset, iterations);
    const Eigen::MatrixXf smoothedCurrent = smoothPoints(m_current, iterations);
    const Eigen::MatrixXf detail = m_offset - smoothedOffset;
    const Eigen::MatrixXf carried = rotateVectors(smoothedOffset, smoothedCurrent, detail);
    m_current = smoothedCurrent + carried;
}

Eigen::MatrixXf SubMesh::smoothPoints(const Eigen::MatrixXf& points, int iterations)
{
    Eigen::MatrixXf result = points;
    if (points.rows() == 0 || m_relax.rows() == 0 || iterations <= 0) return result;
    for (int i = 0; i < iterations; ++i)
    {
        Eigen::MatrixXf next = m_relax * result;
        result.swap(next);
    }
    return result;
}

Eigen::MatrixXf SubMesh::rotateVectors(const Eigen::MatrixXf& from, const Eigen::MatrixXf& to,
                                       const Eigen::MatrixXf& vectors)
{
    const Eigen::Index h = vectors.rows();
    Eigen::MatrixXf result = Eigen::MatrixXf::Zero(h, 3);
    std::vector<int> counts(static_cast<size_t>(h), 0);

    const std::vector<Eigen::Matrix3f> fromFrames = EigenUtils::buildTangents(from, m_localTriangles);
    const std::vector<Eigen::Matrix3f> rotations = EigenUtils::buildRotations(to, m_localTriangles, fromFrames);
    for (size_t t = 0; t < rotations.size(); ++t)
    {
        for (unsigned int corner = 0; corner < 3; ++corner)
        {
            const int i = m_localTriangles[static_cast<unsigned int>(3 * t) + corner];
            const Eigen::Vector3f v = vectors.row(i).transpose();
            result.row(i) += (rotations[t] * v).transpose();
            ++counts[static_cast<size_t>(i)];
        }
    }
    for (Eigen::Index i = 0; i < h; ++i)
        if (counts[static_cast<size_t>(i)] > 0) result.row(i) /= static_cast<float>(counts[static_cast<size_t>(i)]);
    return result;
}

void SubMesh::applyToGlobal(Eigen::MatrixXf& global, float envelope) const
{
    for (unsigned int i = 0; i < m_localToGlobal.length(); ++i)
    {
        const Eigen::Index v = m_localToGlobal[i];
        global.row(v) = envelope * m_current.row(static_cast<Eigen::Index>(i)) + (1.0f - envelope) * global.row(v);
    }
}

} // namespace tovrik
