#pragma once
// The stand-in Viewport 2.0 frame: runs the evaluation step (post-evaluation of the nodes
// evaluated since the last frame), updates every drawable shape as Maya does — for a shape with
// a geometry override whose geometry was flagged dirty (or that asks for an update through
// requiresGeometryUpdate): updateDG, updateRenderItems on the shape path's persistent item list
// (which holds the host's own material item for the shape's shading group), addUIDrawables when
// hasUIDrawables says so, populateGeometry with what the items' shaders read, cleanUp — and draws
// the populated items of every visible mesh and plug-in shape through the host camera.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MPxGeometryOverride.h>

#include "render/Rasterizer.h"

namespace hostimpl {
struct UiFrame;
namespace render {

enum class DisplayMode { Shaded, Wireframe, WireframeOnShaded };

// What one shape path keeps from frame to frame.
struct ShapeDrawState
{
    std::string pathName;
    MObject node;
    std::string classification;
    std::unique_ptr<MHWRender::MPxGeometryOverride> override;
    std::unique_ptr<MHWRender::MRenderItemList> items;
    bool populated = false;
    // What the last populateGeometry handed over, as the GPU keeps it: vertex streams by
    // semantic and, per item name, its indices. A buffer handed over again unchanged (same
    // stamp) keeps what was taken from it, and items of one index buffer share its indices.
    std::map<int, std::shared_ptr<std::vector<float>>> streams;
    std::map<std::string, std::shared_ptr<std::vector<unsigned int>>> itemIndices;
    std::map<int, unsigned long long> streamStamps;
    std::map<unsigned long long, std::shared_ptr<std::vector<unsigned int>>> indicesByStamp;
    // What was kept of one semantic or one item (empty when nothing was handed over).
    const std::vector<float>& stream(int semantic) const;
    const std::vector<unsigned int>& indicesOf(const std::string& itemName) const;
    int updates = 0;  // frames in which the override was updated
    ~ShapeDrawState();
};

struct FrameStats
{
    int shapesDrawn = 0;
    int shapesUpdated = 0;
    int shapesCulled = 0;
};

// One frame without drawing: evaluation step and shape updates. Returns the batches to draw
// and the world bounds of the visible shapes.
std::vector<DrawBatch> prepareFrame(DisplayMode mode, MBoundingBox* worldBounds, FrameStats* stats = nullptr);
// A whole frame into an image of the given size, through a camera that frames the visible
// shapes' bounds (the view's camera is not used).
Image renderFrame(int width, int height, DisplayMode mode, FrameStats* stats = nullptr);
// A frame of the active view: its camera, its port size, and the last feedback drawing of the
// current tool over the scene, so a pixel of the picture is the port pixel of the same position.
Image renderView(DisplayMode mode, FrameStats* stats = nullptr);
// Draws the recorded MUIDrawManager items over a rendered frame (the geometry overrides'
// addUIDrawables, then the last tool event's): 2D items in port pixels, 3D items through the
// rasteriser's camera.
void drawUiOverlay(Rasterizer& rz, int width, int height);
// What a shape's geometry override drew in its last addUIDrawables (null when it has none).
const UiFrame* shapeUiFrame(const std::string& pathName);
bool renderFrameToPng(const std::string& path, int width, int height, DisplayMode mode, std::string* error,
                      FrameStats* stats = nullptr);

// What a viewport refresh does without a picture (M3dView::refresh, the refresh command): the
// evaluation step and the shape updates of one frame.
void refreshViews();

// The override's UI drawables step: the host's UI part hands addUIDrawables its draw manager
// and frame context through this hook. The driver calls it after updateRenderItems and before
// populateGeometry for an override whose hasUIDrawables is true; without a hook the step is only
// journalled ("vp2 ui drawables <path>").
using UIDrawablesHook = void (*)(MHWRender::MPxGeometryOverride& override, const MDagPath& path);
void setUIDrawablesHook(UIDrawablesHook hook);

// The kept state of a shape path (null when it was never drawn).
ShapeDrawState* shapeState(const std::string& pathName);
// Drops the overrides made by a creator that goes away (plug-in unload).
void dropOverrides(const std::string& classification);
void dropAllShapeStates();

// The evaluation step Maya's evaluation manager runs after an evaluation: every plug-in node
// with dirty plugs is evaluated and then gets postEvaluation with those plugs.
void runEvaluationStep();

} // namespace render
} // namespace hostimpl
