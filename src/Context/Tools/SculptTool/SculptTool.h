#pragma once
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <Eigen/Core>

#include <cstdint>
#include <memory>
#include <vector>

#include "Context/Tools/SculptTool/Brushes/Brush.h"
#include "Context/Tools/Tool.h"
#include "Context/TvMeshInfo.h"

namespace tovrik {

class Context;

// Left-button strokes: the press picks the surface and makes one brush per sculpt mesh and
// symmetry side, each drag event lays stamps along the pointer path, and the release hands the
// stroke's displacement at full resolution to one undoable tool command.
class SculptTool : public Tool
{
public:
    // One brush of the stroke: the mesh it works on and the matrix that carries world records
    // into its space (symmetry side times the inverse world matrix).
    struct BrushInfo
    {
        Eigen::Matrix4f toLocal = Eigen::Matrix4f::Identity();
        std::shared_ptr<Brush> brush;
        float scale = 1.0f;
        std::int32_t meshIndex = 0;
    };

    // A screen position of one stamp.
    struct pixel
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    explicit SculptTool(Context* context);
    ~SculptTool() override;

    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                    const MHWRender::MFrameContext& frameContext) override;
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                   const MHWRender::MFrameContext& frameContext) override;
    MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext) override;
    MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                       const MHWRender::MFrameContext& frameContext) override;

    // Ends the stroke in progress without a command (the tool is being left) and drops every
    // brush and record of the last stroke.
    void cancelStroke();
    // True from a press that made the stroke's brushes to its release or cancel.
    bool strokeActive() const { return m_strokeActive; }
    // Cancels the stroke held by any sculpt tool: an undo or redo of a stroke changes the layer
    // and the sculpt level under it, and the held stroke's release would record that change as
    // its own.
    static void cancelHeldStroke();
    // One stamp at a screen position; false ends the stamping of the current drag event.
    bool makeStroke(float x, float y, float dragFactor);
    // A new brush for the active name (smooth with Shift); empty when the name matches none.
    std::shared_ptr<Brush> getBrush(bool shiftHeld);
    void drawBrushMatrices(MHWRender::MUIDrawManager& drawManager);
    void drawSingleVertex(const MPoint& point, MHWRender::MUIDrawManager& drawManager);

    // Screen positions of the stamps of a drag from `from` by `delta` with the given spacing:
    // floor(|delta| / spacing) evenly spread stamps, the last at from + delta; none when the
    // spacing is not positive or not below the distance.
    static std::vector<pixel> stampPositions(const Eigen::Vector2f& from, const Eigen::Vector2f& delta,
                                             float spacing);

    bool m_ctrlHeld = false;
    bool m_shiftHeld = false;
    MString m_brushName;
    std::vector<BrushInfo> m_brushes;
    Eigen::Vector2f m_lastScreenPos = Eigen::Vector2f::Zero();
    float m_pixelRatio = 1.0f;
    Context* m_context;
    Eigen::Vector3f m_planePoint = Eigen::Vector3f::Zero();
    Eigen::Vector3f m_planeNormal = Eigen::Vector3f(0.0f, 1.0f, 0.0f);
    Eigen::Vector3f m_hitPoint = Eigen::Vector3f::Zero();
    Eigen::Vector3f m_hitNormal = Eigen::Vector3f::Zero();
    Eigen::Vector2f m_viewNormal = Eigen::Vector2f::Zero();
    std::vector<TvMeshInfo> m_meshInfos;
    bool m_eraseMode = false;
    // The brush named at the press: a name given during the stroke takes effect at the next press.
    std::shared_ptr<Brush> m_pressedBrush;
    std::vector<Eigen::Matrix4f> m_brushFrames;
    // From a press that made the stroke's brushes to its release: drags and the release act only then.
    bool m_strokeActive = false;
    void setStrokeActive(bool active);
};

} // namespace tovrik
