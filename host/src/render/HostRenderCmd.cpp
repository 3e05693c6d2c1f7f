// hostRender -f out.png [-dm shaded|wireframe|wireframeOnShaded] [-frame] [-w 800] [-h 600]:
// draws one Viewport 2.0 frame of the scene into a PNG file. By default it is the active view:
// its camera, its port size and the current tool's feedback drawing over the scene, so a pixel
// of the picture is the port pixel of the same position. -frame (or -w/-h) draws instead through
// a camera that frames the visible shapes, at the given size (the port size by default).
#include <maya/MGlobal.h>

#include <cstdlib>
#include <string>

#include "command/Builtins.h"
#include "render/FrameDriver.h"
#include "ui/Views.h"

namespace hostimpl {
namespace render {

namespace {

MStatus hostRenderCmd(BuiltinCall& call)
{
    std::string file;
    int width = 0, height = 0;
    bool frameBounds = false;
    DisplayMode mode = DisplayMode::Shaded;
    const auto& a = call.args;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const std::string& flag = a[i];
        const bool hasValue = i + 1 < a.size();
        if ((flag == "-f" || flag == "-file") && hasValue)
            file = a[++i];
        else if (flag == "-fr" || flag == "-frame")
            frameBounds = true;
        else if ((flag == "-w" || flag == "-width") && hasValue)
            width = std::atoi(a[++i].c_str());
        else if ((flag == "-h" || flag == "-height") && hasValue)
            height = std::atoi(a[++i].c_str());
        else if ((flag == "-dm" || flag == "-displayMode") && hasValue)
        {
            const std::string m = a[++i];
            if (m == "shaded") mode = DisplayMode::Shaded;
            else if (m == "wireframe") mode = DisplayMode::Wireframe;
            else if (m == "wireframeOnShaded") mode = DisplayMode::WireframeOnShaded;
            else
            {
                MGlobal::displayError(MString("hostRender: unknown display mode \"") + m.c_str() + "\".");
                return MS::kInvalidParameter;
            }
        }
        else
        {
            MGlobal::displayError(MString("hostRender: invalid flag or missing value: ") + flag.c_str());
            return MS::kInvalidParameter;
        }
    }
    if (file.empty())
    {
        MGlobal::displayError("hostRender: -f is required.");
        return MS::kInvalidParameter;
    }
    if (width || height) frameBounds = true;
    if (!width) width = ui::portWidth();
    if (!height) height = ui::portHeight();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    {
        MGlobal::displayError("hostRender: width and height must be between 1 and 16384.");
        return MS::kInvalidParameter;
    }
    std::string error;
    const bool written = frameBounds ? renderFrameToPng(file, width, height, mode, &error)
                                     : writePng(file, renderView(mode), &error);
    if (!written)
    {
        MGlobal::displayError(MString("hostRender: ") + error.c_str());
        return MS::kFailure;
    }
    call.result.kind = MelResult::String;
    call.result.strings = {file};
    return MS::kSuccess;
}

// refresh [-f] [-cv]: redraws the views; the stand-in draws no picture, but the frame's
// evaluation and geometry updates run as they would.
MStatus refreshCmd(BuiltinCall& call)
{
    ui::journalRefresh("refresh");
    refreshViews();
    return MS::kSuccess;
}

const bool registered = [] {
    registerBuiltin("hostRender", hostRenderCmd);
    if (!isBuiltin("refresh")) registerBuiltin("refresh", refreshCmd);
    return true;
}();

} // namespace

} // namespace render
} // namespace hostimpl
