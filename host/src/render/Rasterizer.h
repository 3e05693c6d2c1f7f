#pragma once
// A small software rasteriser for the stand-in Viewport 2.0: draws triangle, line and point
// batches through a perspective camera into a colour and depth buffer, honouring depth
// priority (a small depth bias per step), per-vertex or solid colours, headlight shading of lit
// shaders and alpha blending of transparent batches (drawn after the opaque ones).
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

struct Camera
{
    MPoint eye;
    MPoint target;
    MVector up{0.0, 1.0, 0.0};
    double verticalFov = 0.7;  // radians
    double nearClip = 0.1;
    double farClip = 1000.0;
};

// A perspective camera from the direction of Maya's default persp view, framing the box.
Camera frameBox(const MBoundingBox& worldBox, double aspect);

struct DrawBatch
{
    MHWRender::MGeometry::Primitive primitive = MHWRender::MGeometry::kTriangles;
    std::vector<float> positions;  // xyz per vertex, object space
    std::vector<float> normals;    // xyz per vertex; may be empty
    std::vector<float> colors;     // rgba per vertex; may be empty
    std::vector<unsigned int> indices;
    MMatrix worldMatrix;
    float solidColor[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    bool perVertexColor = false;
    bool lit = false;
    bool transparent = false;
    unsigned int depthPriority = 0;
    float pointSize = 4.0f;
};

class Rasterizer
{
public:
    Rasterizer(int width, int height);
    void setBackground(float r, float g, float b);
    // Clears the buffers and draws the batches: opaque ones in order, then transparent ones.
    void render(const Camera& camera, const std::vector<DrawBatch>& batches);
    const Image& image() const { return m_image; }

private:
    struct Vert
    {
        double sx, sy;  // pixel coordinates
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

    Image m_image;
    std::vector<double> m_depth;
    float m_background[3] = {kBackground, kBackground, kBackground};
    // Camera frame for the current render.
    double m_view[4][4] = {};
    double m_focal = 1.0;
    double m_near = 0.1, m_far = 1000.0;
    MVector m_forward;
};

// Writes an 8-bit RGB PNG. False with a reason when the file cannot be written.
bool writePng(const std::string& path, const Image& image, std::string* error);
// Reads a PNG back (tests look at rendered frames).
bool readPng(const std::string& path, Image& image);

} // namespace render
} // namespace hostimpl
