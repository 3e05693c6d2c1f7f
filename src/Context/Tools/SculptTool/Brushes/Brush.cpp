/*
 * Holds the steps that brushes share: finding the vertices of a stamp, weighting them by distance,
 * looking up reference points and adding the recorded deltas to the level. A sphere stamp starts
 * with gatherSphere, which sizes m_deltas to m_indices; the brush then fills in deltas, and
 * applyStrokeDeltas adds them to the active points. The reference arrays are static, so all
 * brushes read the same set.
 */
#include "Context/Tools/SculptTool/Brushes/Brush.h"

#include <maya/MGlobal.h>

#include "Mesh/Mesh.h"
#include "Utils/EigenUtils.h"

#include <cmath>

namespace tovrik {

std::vector<std::vector<float>> Brush::sReferencePointsArray;

SculptData transformSculptData(const SculptData& data, const Eigen::Matrix4f& m)
{
    SculptData out = data;
    out.center = EigenUtils::transformPoint(m, data.center);
    out.rayOrigin = EigenUtils::transformPoint(m, data.rayOrigin);
    out.normal = EigenUtils::transformVector(m, data.normal);
    out.rayDirection = EigenUtils::transformVector(m, data.rayDirection);
    // Multiplying from the left carries the frame's axes and origin into the target space, so a
    // scale in m also changes the length of the axes.
    out.brushFrame = m * data.brushFrame;
    return out;
}

Brush::~Brush() = default;

void Brush::applyStrokeDeltas()
{
    // A brush that writes points directly after gatherSphere leaves its zero deltas here, and
    // adding them moves nothing. The lists are not emptied afterwards, so a second call would add
    // the same deltas again.
    if (!m_mesh || m_indices.empty() || m_deltas.empty() || m_indices.size() != m_deltas.size()) return;
    auto P = EigenUtils::asEigen(m_mesh->activePoints());
    for (size_t k = 0; k < m_indices.size(); ++k)
    {
        const std::int32_t v = m_indices[k];
        if (v < 0 || v >= P.rows()) continue;
        // A bad number (from a reference, a map or the stamp) never reaches the level, and so
        // never the layer: such a vertex keeps its position.
        const Eigen::RowVector3f moved = P.row(v) + m_deltas[k].transpose();
        if (moved.allFinite()) P.row(v) = moved;
    }
}

std::vector<float> Brush::getWeights(const std::vector<std::int32_t>& indices, const Mesh* mesh,
                                     const Eigen::Vector3f& center, float radius, bool oneVertexFull)
{
    std::vector<float> weights(indices.size(), 0.0f);
    // A lone vertex gets full weight however far it is from the centre, and even without a mesh or
    // a usable radius, because this test comes first.
    if (oneVertexFull && indices.size() == 1)
    {
        weights[0] = 1.0f;
        return weights;
    }
    if (!mesh || radius < 1e-6f) return weights;
    const auto P = EigenUtils::asEigenConst(mesh->activePoints());
    for (size_t k = 0; k < indices.size(); ++k)
    {
        const std::int32_t v = indices[k];
        if (v < 0 || v >= P.rows()) continue;
        // Distance as a fraction of the radius: halfway out, d = 0.5 gives 1 - 0.5 + 0.1875 =
        // 0.6875.
        const float d = (P.row(v).transpose() - center).norm() / radius;
        weights[k] = d >= 1.0f ? 0.0f : calculateFalloff(d);
    }
    return weights;
}

bool Brush::gatherSphere(const SculptData& data)
{
    // A stamp that does nothing must not leave the previous stamp's deltas to be added again.
    m_indices.clear();
    m_deltas.clear();
    // The radius test is written as a negation so that a NaN, which fails every comparison, is
    // rejected too.
    if (!m_mesh || !(data.radius >= 1e-6f) || !std::isfinite(data.radius) || !data.center.allFinite())
        return false;
    m_mesh->verticesInSphereLocal(data.center, data.radius, m_indices);
    m_deltas.assign(m_indices.size(), Eigen::Vector3f::Zero());
    return !m_indices.empty();
}

const std::vector<float>* Brush::referencePoints(const Mesh& mesh, std::int32_t meshIndex, const char* brush)
{
    const auto& refs = sReferencePointsArray;
    if (refs.empty())
    {
        MGlobal::displayWarning(MString(brush) + ": Reference points empty.");
        return nullptr;
    }
    if (meshIndex < 0 || static_cast<size_t>(meshIndex) >= refs.size())
    {
        MGlobal::displayWarning(MString(brush) + ": Reference points array does not have enough entries.");
        return nullptr;
    }
    const std::vector<float>& ref = refs[static_cast<size_t>(meshIndex)];
    // Sizes count floats, three per vertex. The reference must fit both point arrays, so a level
    // with another vertex count gets no reference.
    if (ref.size() != mesh.m_pointsA.size() || ref.size() != mesh.activePoints().size())
    {
        MGlobal::displayWarning(MString(brush) + ": Reference points do not match mesh vertex count.");
        return nullptr;
    }
    // Points into the static array, so it is valid only until that array is changed.
    return &ref;
}

} // namespace tovrik
