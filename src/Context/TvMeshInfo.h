#pragma once
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <Eigen/Core>

#include <memory>
#include <vector>

#include "Mesh/MultiMesh/MultiMesh.h"

namespace tovrik {

class MeshNode;

// One element of a layer's tweakLocation array: the vertex (the element's logical index) and
// its vector.
struct TweakValue
{
    unsigned int index = 0;
    float value[3] = {0.0f, 0.0f, 0.0f};
};

// One vertex's mask as a sculpt level keeps it: its RGBA colour (the mask amount in the third
// channel) and its freeze weight.
struct MaskValue
{
    unsigned int index = 0;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float freeze = 1.0f;
};

// What a mask stroke changed on one shape: the painted level and, per changed vertex, its mask
// at the press and at the release. Empty for other strokes.
struct MaskChange
{
    MObject node;  // the tvMesh shape, redrawn after a restore
    std::weak_ptr<Mesh> level;
    std::vector<MaskValue> before;
    std::vector<MaskValue> after;
};

// Puts the before (or after) values of a mask change back on its level, when the level still
// exists, and marks the shape's colours for a redraw.
void restoreMask(const MaskChange& change, bool after);

// Replaces points with the floats of the plug's float-array value.
MStatus getPointsFromPlug(const MPlug& plug, std::vector<float>& points);

// What a tool works through on one sculpted tvMesh shape during a press-drag-release: the
// shape, the selected layer's point plugs for its geometry and the snapshot that the stroke's
// deltas are measured against.
class TvMeshInfo
{
public:
    enum DeltasMode
    {
        kMeshPoints = 0,   // active points of the shape's current level
        kOffsetPoints = 1  // the layer's offsetPoints (erase strokes change the layer directly)
    };

    TvMeshInfo(const MObject& node, const MPlug& basePlug, const MPlug& offsetPlug, const MPlug& tweakPlug);
    explicit TvMeshInfo(const MObject& node);

    // World matrix of the shape, acting on column vectors.
    Eigen::Matrix4f getTransform() const;
    // Mean of the absolute scale factors of the world matrix; 1.0 when that cannot be had.
    float getScale() const;
    MeshNode* getMeshNode();
    std::shared_ptr<MultiMesh> getMultiMesh();

    MStatus cachePoints(DeltasMode mode);
    MStatus getSculptDeltas(std::vector<float>& deltas);
    // The tweaks seen by an offset-points snapshot (before) and the tweaks now (after), for
    // the stroke's undo record; both empty after a mesh-points snapshot.
    MStatus getTweakChange(std::vector<TweakValue>& before, std::vector<TweakValue>& after);
    // Snapshot of the current level's mask (colours and freeze weights) for a mask stroke.
    MStatus cacheMask();
    // The vertices whose mask changed since cacheMask, with their values then and now; empty
    // without a snapshot.
    void getMaskChange(MaskChange& change);
    void setDirt(bool points, bool normals, bool all);
    void setColorDirt();
    MStatus applyEraseMask(const std::vector<float>& mask);
    // Puts the layer's offsetPoints and tweaks back as an offset-points snapshot saw them.
    MStatus restoreOffsetPoints();
    MStatus getOffsetPoints(std::vector<float>& points);

    MObject m_node;
    MPlug m_basePlug;
    MPlug m_offsetPlug;
    MPlug m_tweakPlug;
    DeltasMode m_deltasMode = kMeshPoints;
    std::vector<float> m_cachedPoints;
    // Tweak values at an offset-points snapshot, in physical element order.
    std::vector<TweakValue> m_cachedTweaks;
    // The level and its colours and freeze weights at a mask snapshot.
    std::weak_ptr<Mesh> m_cachedMaskLevel;
    std::vector<float> m_cachedColors;
    std::vector<float> m_cachedFreeze;

private:
    // The points a snapshot is measured from: the current level's own array, or the layer's
    // offsetPoints read into scratch.
    MStatus readCurrentPoints(std::vector<float>& scratch, const std::vector<float>*& points);
};

// Reads the elements of a tweakLocation array plug, in physical order.
MStatus getTweaksFromPlug(const MPlug& plug, std::vector<TweakValue>& tweaks);
// Writes each value to the element of its index.
MStatus setTweaksOnPlug(const MPlug& plug, const std::vector<TweakValue>& tweaks);

} // namespace tovrik
