/*
 * Declares the draw interface through which tools and locators issue points, lines, meshes and
 * text as viewport feedback. The host's frame type is only forward-declared, so callers compile
 * without knowing how a frame stores what is drawn. Constructor and destructor are private: the
 * befriended UiDrawAccess wraps a UiFrame in a manager, and drawing code works through the one it
 * is handed.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

namespace hostimpl { struct UiDrawAccess; struct UiFrame; }

MAYA_NAMESPACE_OPEN

namespace MHWRender {

// Immediate drawing of tool feedback and locators. All drawing, including state such as the
// colour and X-ray drawing (beginDrawInXray ... endDrawInXray), goes between beginDrawable and
// endDrawable; ending a drawable resets the state. The stand-in refuses a call outside a
// drawable with an error. 2D calls take viewport pixels, 3D calls world points.
class MUIDrawManager
{
public:
    enum Selectability
    {
        kNonSelectable,
        kSelectable,
        kAutomatic
    };
    enum Primitive
    {
        kPoints,
        kLines,
        kLineStrip,
        kClosedLine,
        kTriangles,
        kTriStrip
    };
    enum TextAlignment
    {
        kLeft,
        kCenter,
        kRight
    };

    void beginDrawable(Selectability selectability = kAutomatic, unsigned int selectionName = 0);
    void endDrawable();
    void beginDrawInXray();
    void endDrawInXray();

    void setColor(const MColor& color);
    void setPointSize(float value);
    void setLineWidth(float value);
    unsigned int depthPriority() const;
    void setDepthPriority(unsigned int priority);

    void line(const MPoint& startPoint, const MPoint& endPoint);
    void line2d(const MPoint& startPoint, const MPoint& endPoint);
    // The single draw2D flag covers the whole array, so pixel and world points cannot be mixed in
    // one call.
    MStatus lineStrip(const MPointArray& points, bool draw2D);
    MStatus lineList(const MPointArray& points, bool draw2D);
    // Position is the one array without a default; the four after it may stay NULL.
    void mesh(Primitive mode, const MPointArray& position, const MVectorArray* normal = NULL,
              const MColorArray* color = NULL, const MUintArray* index = NULL, const MPointArray* texcoord = NULL);
    void point(const MPoint& point);
    void point2d(const MPoint& point);
    void rect(const MPoint& center, const MVector& up, const MVector& normal, double scaleX, double scaleY,
              bool filled = false);
    void rect2d(const MPoint& center, const MVector& up, double scaleX, double scaleY, bool filled = false);
    void circle(const MPoint& center, const MVector& normal, double radius, bool filled = false);
    void circle2d(const MPoint& center, double radius, bool filled = false);
    // The third argument's type selects the overload: circle2d(c, 5.0, true) matches the bool
    // version and fills, while circle2d(c, 5.0, 16) sets the subdivision and leaves the circle
    // unfilled.
    void circle2d(const MPoint& center, double radius, int numSubdivision, bool filled = false);
    void text(const MPoint& position, const MString& text, TextAlignment alignment = kLeft,
              const int* backgroundSize = NULL, const MColor* backgroundColor = NULL, bool dynamic = false);
    void text2d(const MPoint& position, const MString& text, TextAlignment alignment = kLeft,
                const int* backgroundSize = NULL, const MColor* backgroundColor = NULL, bool dynamic = false);

private:
    friend struct hostimpl::UiDrawAccess;
    explicit MUIDrawManager(hostimpl::UiFrame* frame);
    ~MUIDrawManager();
    // Copying is deleted, so a second manager cannot come to share m_frame through a copy.
    MUIDrawManager(const MUIDrawManager&) = delete;
    MUIDrawManager& operator=(const MUIDrawManager&) = delete;
    hostimpl::UiFrame* m_frame;
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE
