#pragma once
// A small software rasteriser for the stand-in Viewport 2.0: draws triangle, line and point
// batches through a perspective camera into a colour and depth buffer, honouring depth
// priority (a small depth bias per step), per-vertex or solid colours, headlight shading of lit
// shaders and alpha blending of transparent batches (drawn after the opaque ones).
#include <memory>
#include <string>
#include <vector>

#include <maya/MBoundingBox.h>
#include <maya/MHWGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

namespace hostimpl {
namespace render {

// Grey of an empty viewport.
constexpr float kBackground = 0.22f;

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<float> rgb;  // 3 floats per pixel, row 0 at the top
    void resize(int w, int h, const float background[3]);
    const float* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// A camera as the views hold it: row-vector matrices (a world point times view gives eye space,
// looking down -Z; times projection clip space) and the clip range.
struct Camera
{
    MMatrix view;
    MMatrix projection;
    bool orthographic = false;
    double nearClip = 0.1;
    double farClip = 1000.0;
};

// The projection of a frustum whose half-width and half-height at unit distance in front of the
// eye are halfW and halfH (row-vector, eye looking down -Z).
MMatrix perspectiveProjection(double halfW, double halfH, double nearClip, double farClip);
// A perspective camera looking from eye at target (vertical angle of view in radians).
Camera lookAt(const MPoint& eye, const MPoint& target, const MVector& up, double verticalFov, double aspect,
              double nearClip, double farClip);
// A perspective camera from the direction of Maya's default persp view, framing the box.
Camera frameBox(const MBoundingBox& worldBox, double aspect);
// False when the whole box lies outside one side of the camera's frustum.
bool boxInView(const Camera& camera, const MBoundingBox& box);

struct DrawBatch
{
    MHWRender::MGeometry::Primitive primitive = MHWRender::MGeometry::kTriangles;
    std::vector<float> positions;  // xyz per vertex, object space
    std::vector<float> normals;    // xyz per vertex; may be empty
    std::vector<float> colors;     // rgba per vertex; may be empty
    std::vector<unsigned int> indices;
    // Shared with what the frame driver keeps of a shape's buffers from frame to frame; when set,
    // read instead of the arrays above, so a frame copies nothing a shape did not change.
    std::shared_ptr<const std::vector<float>> sharedPositions;
    std::shared_ptr<const std::vector<float>> sharedNormals;
    std::shared_ptr<const std::vector<float>> sharedColors;
    std::shared_ptr<const std::vector<unsigned int>> sharedIndices;
    const std::vector<float>& positionData() const { return sharedPositions ? *sharedPositions : positions; }
    const std::vector<float>& normalData() const { return sharedNormals ? *sharedNormals : normals; }
    const std::vector<float>& colorData() const { return sharedColors ? *sharedColors : colors; }
    const std::vector<unsigned int>& indexData() const { return sharedIndices ? *sharedIndices : indices; }
    MMatrix worldMatrix;
    float solidColor[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    bool perVertexColor = false;
    bool lit = false;
    bool transparent = false;
    unsigned int depthPriority = 0;
    float pointSize = 4.0f;
    float lineWidth = 1.0f;
};

class Rasterizer
{
public:
    Rasterizer(int width, int height);
    void setBackground(float r, float g, float b);
    // Clears the buffers and draws the batches: opaque ones in order, then transparent ones.
    void render(const Camera& camera, const std::vector<DrawBatch>& batches);
    const Image& image() const { return m_image; }
    // Draws more batches over what render drew, through the same camera; without depth testing
    // (X-ray) they show through the scene.
    void overlay(const std::vector<DrawBatch>& batches, bool depthTest);
    // Port pixel position (y up) and view depth of a world point; false behind the eye plane.
    bool toPixel(const MPoint& world, double& sx, double& sy, double& depth) const;
    // Draws a line or filled triangle in port pixels (y up) on top of everything.
    void line2d(double x0, double y0, double x1, double y1, const float rgba[4], float width);
    void triangle2d(const double xy[6], const float rgba[4]);
    void dot2d(double x, double y, const float rgba[4], float size);

private:
    struct Vert
    {
        double sx, sy;  // pixel coordinates, row 0 at the top
        double w;       // view depth
        float color[4];
        float normal[3];
        bool valid;
    };
    void drawBatch(const DrawBatch& batch, bool transparentPass);
    void plot(int x, int y, double depth, const float rgba[4], bool blend);
    void triangle(const Vert& a, const Vert& b, const Vert& c, const DrawBatch& batch, bool blend);
    void line(const Vert& a, const Vert& b, const DrawBatch& batch, bool blend);
    void shade(const DrawBatch& batch, const float color[4], const float normal[3], float out[4]) const;
    bool m_depthTest = true;

    Image m_image;
    std::vector<double> m_depth;
    float m_background[3] = {kBackground, kBackground, kBackground};
    // Camera of the current render.
    Camera m_camera;
    MMatrix m_viewProjection;
    MVector m_forward;  // world view direction, for the headlight
};

// Writes an 8-bit RGB PNG. False with a reason when the file cannot be written.
bool writePng(const std::string& path, const Image& image, std::string* error);
// Reads a PNG back (tests look at rendered frames).
bool readPng(const std::string& path, Image& image);

} // namespace render
} // namespace hostimpl
