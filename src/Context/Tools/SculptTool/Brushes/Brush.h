#pragma once
#include <maya/MString.h>

#include <Eigen/Core>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrik {

class Mesh;
class TvMeshInfo;

// One stamp of a stroke as the sculpt tool hands it to the brushes. A plain value type.
struct SculptData
{
    Eigen::Vector3f center = Eigen::Vector3f::Zero();   // surface point of the stamp
    Eigen::Vector3f normal = Eigen::Vector3f::Zero();   // surface normal there; unit in a brush's own space
    Eigen::Vector3f rayOrigin = Eigen::Vector3f::Zero();
    Eigen::Vector3f rayDirection = Eigen::Vector3f(0.0f, 0.0f, 1.0f);
    float radius = 0.0f;                                // in the space of the mesh the record is for
    std::int16_t radius2d = 0;                          // screen radius, pixels
    float intensity = 0.0f;
    float normalDragFactor = 0.0f;                      // pointer motion along the press normal on screen
    bool invert = false;                                // Ctrl held at the press
    Eigen::Matrix4f brushFrame = Eigen::Matrix4f::Identity(); // column-major stamp frame
    std::int32_t meshIndex = 0;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// Carries points and vectors of the record through m and prepends m to the stamp frame; the radius
// is left as it is (the caller sets the per-mesh radius).
SculptData transformSculptData(const SculptData& data, const Eigen::Matrix4f& m);

// A brush turns each stamp into a change of one mesh level. Surface brushes record one delta per
// vertex in stroke(); the sculpt tool calls applyStrokeDeltas() only after every brush of the stamp
// has stroked, so both symmetry sides read the same positions.
class Brush
{
public:
    virtual ~Brush();
    virtual MString getName() const = 0;
    virtual void initStroke(Mesh* mesh, const SculptData& data) = 0;
    virtual void stroke(const SculptData& data) = 0;
    virtual void applyStrokeDeltas();

    // How the sculpt tool drives the brush; each brush states its own.
    // One stamp per drag event at the pointer, also off the surface: the brush works from the ray
    // and the stamp frame, not from the stamp's surface point or normal.
    virtual bool followsPointer() const { return false; }
    // Changes the layer itself during the drag (endDragEvent): the stroke is measured on the
    // layer's offset points and is not applied again at the release.
    virtual bool writesLayer() const { return false; }
    // Paints the level's mask colours: they are redrawn after each drag event and kept for undo.
    virtual bool paintsMask() const { return false; }
    // The stamp frame is drawn after each drag event.
    virtual bool drawsStampFrame() const { return false; }
    // After a drag event's stamps, with the record of the mesh the brush works on.
    virtual void endDragEvent(TvMeshInfo&) {}

    // 1 - 4d^3 + 3d^4 below d = 1, else 0: 1 at the centre, 0 with zero slope at the rim.
    static float calculateFalloff(float d)
    {
        if (d >= 1.0f) return 0.0f;
        const float d3 = d * d * d;
        return 1.0f - 4.0f * d3 + 3.0f * d3 * d;
    }
    static std::vector<float> getWeights(const std::vector<std::int32_t>& indices, const Mesh* mesh,
                                         const Eigen::Vector3f& center, float radius, bool oneVertexFull);

    // Reference point arrays (flat x, y, z in vertex order), the k-th for the k-th sculpted mesh.
    static std::vector<std::vector<float>> sReferencePointsArray;

    Mesh* m_mesh = nullptr;                 // level being sculpted, not owned
    std::vector<std::int32_t> m_indices;    // vertices of the current stamp
    std::vector<Eigen::Vector3f> m_deltas;  // one local-space displacement per entry of m_indices

protected:
    Brush() = default;

    // Common start of a sphere stamp: empties the lists, then, for a level, a finite centre and a
    // radius of at least 1e-6, fills m_indices from the sphere query and m_deltas with zeros.
    // False when the stamp has no vertex to work on.
    bool gatherSphere(const SculptData& data);
    // Freeze weight of vertex v in the level's weights (1 free, 0 frozen); a vertex without an
    // entry counts as free.
    static float freezeWeight(const std::vector<float>& weights, std::int32_t v)
    {
        return v >= 0 && static_cast<size_t>(v) < weights.size() ? weights[static_cast<size_t>(v)] : 1.0f;
    }
    // The reference array of the mesh with the given stroke index, or null after the warning that
    // names the brush. Each failed check ends the stamp, so a missing or short entry is never read.
    static const std::vector<float>* referencePoints(const Mesh& mesh, std::int32_t meshIndex, const char* brush);
};

using BrushPtr = std::shared_ptr<Brush>;

} // namespace tovrik
