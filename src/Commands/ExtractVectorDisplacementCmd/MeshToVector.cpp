/*
 * Bakes a sculpted patch into a flat array of three floats per texel. The border supplies the
 * frame: its centre is the origin, its edges give the normal and one of its vertices gives the up
 * direction, while the inner vertices decide which side the normal faces. extract gets that frame
 * as a matrix from getAlignMatrix, applies it to a copy of the mesh so the source keeps its
 * points, then walks the copy's polygons in UV space and samples the surface at the texels they
 * cover. Nothing is kept between calls, and the map is resized only after alignment and copying
 * have succeeded.
 */
#include "Commands/ExtractVectorDisplacementCmd/MeshToVector.h"

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MGlobal.h>
#include <maya/MImage.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>

#include "Utils/Status.h"

namespace tovrik {

namespace {
// At 1.05 the larger half-extent lands at 1 / 1.05, about 0.952, which leaves a margin inside the
// square from -1 to 1.
const double kPadding = 1.05;
const double kBoundsStart = 1e9;
// Compared with a squared length, so the shortest vector that still gets normalised is about 1e-10
// long.
const double kMinSquaredLength = 1e-20;
// Half-extents below this count as zero, which keeps the scale from being divided by almost
// nothing.
const double kMinExtent = 1e-8;
const double kBestDistanceStart = 1e9;

struct Point2
{
    double x, y;
};

// Twice the signed area of the triangle p1, p2, p3, positive when they run counter-clockwise:
// (0,0), (1,0), (0,1) gives 1.
double sign(const Point2& p1, const Point2& p2, const Point2& p3)
{
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
}

// The point is inside when it lies on the same side of the three edges, so either winding works.
// Zero counts as non-negative: a point exactly on an edge is inside a counter-clockwise triangle
// but not inside a clockwise one.
bool pointInsideTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    const double d1 = sign(p, a, b), d2 = sign(p, b, c), d3 = sign(p, c, a);
    const bool allNegative = d1 < 0 && d2 < 0 && d3 < 0;
    const bool allNonNegative = d1 >= 0 && d2 >= 0 && d3 >= 0;
    return allNegative || allNonNegative;
}

// Inside any triangle of the polygon's UV fan.
bool pointInsideFace(const Point2& p, const MFloatArray& us, const MFloatArray& vs)
{
    // Also protects the read of us[0] and vs[0] below.
    if (us.length() < 3) return false;
    const Point2 first{us[0], vs[0]};
    // The fan pivots on corner 0: a quad is tested as 0,1,2 and then 0,2,3. Writing i + 1 < length
    // avoids an unsigned subtraction.
    for (unsigned int i = 1; i + 1 < us.length(); ++i)
        if (pointInsideTriangle(p, first, Point2{us[i], vs[i]}, Point2{us[i + 1], vs[i + 1]})) return true;
    return false;
}

// A vector too short to divide by its length comes back unchanged, so callers can receive a zero
// or non-unit vector.
MVector normalizedIfLong(const MVector& v)
{
    const double squared = v * v;
    return squared > kMinSquaredLength ? v / std::sqrt(squared) : v;
}

// Rows X, Y, N and the origin: takes frame coordinates to mesh coordinates.
MMatrix makeMatrix(const MPoint& origin, const MVector& up, const MVector& normal)
{
    const MVector n = normalizedIfLong(normal);
    const MVector u = normalizedIfLong(up);
    // Crossing twice makes the axes perpendicular even when up leans toward the normal: x is
    // square to both, and y is up without its normal part. With up (0,1,0) and normal (0,0,1), x
    // is (1,0,0) and y is (0,1,0).
    const MVector x = normalizedIfLong(u ^ n);
    const MVector y = normalizedIfLong(n ^ x);
    MMatrix m;
    const MVector rows[3] = {x, y, n};
    for (unsigned int r = 0; r < 3; ++r)
    {
        m(r, 0) = rows[r].x;
        m(r, 1) = rows[r].y;
        m(r, 2) = rows[r].z;
        m(r, 3) = 0.0;
    }
    // Points are row vectors, so the translation belongs in the fourth row.
    m(3, 0) = origin.x;
    m(3, 1) = origin.y;
    m(3, 2) = origin.z;
    m(3, 3) = 1.0;
    return m;
}

// Takes its argument by value, so the caller's point keeps its w. Code that reads x, y and z
// directly needs w to be 1.
MPoint cartesian(MPoint p)
{
    if (p.w != 1.0) p.cartesianize();
    return p;
}

// Unnormalised normal of the triangle, turned to the side of ref.
MVector triNormal(const MPoint& p0, const MPoint& p1, const MPoint& p2, const MVector& ref)
{
    const MPoint a = cartesian(p0), b = cartesian(p1), c = cartesian(p2);
    // The cross product is twice the triangle's area long, so larger triangles weigh more when the
    // caller sums these normals.
    MVector n = (b - a) ^ (c - a);
    if (n * ref < 0) n = -n;
    return n;
}

// Mean position of the border vertices (onBorder) or of the inner ones.
MStatus centerOf(const MDagPath& mesh, bool onBorder, MPoint& center)
{
    MStatus status;
    MItMeshVertex it(mesh, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MVector sum(0.0, 0.0, 0.0);
    unsigned int count = 0;
    for (; !it.isDone(); it.next())
    {
        if (it.onBoundary() != onBorder) continue;
        sum += MVector(cartesian(it.position(MSpace::kObject)));
        ++count;
    }
    // A closed mesh has no border vertex and a single polygon has no inner one; both end here and
    // make getAlignMatrix fail.
    if (count == 0) return MS::kFailure;
    center = MPoint(sum / static_cast<double>(count));
    return MS::kSuccess;
}

// From the border centre to the border vertex nearest the middle of the top of the UV square
// (v above 0.5, u closest to 0.5), or to the first border vertex when none lies there.
MStatus findUpVector(const MDagPath& mesh, const MPoint& center, MVector& up)
{
    MStatus status;
    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MItMeshVertex it(mesh, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    int first = -1, best = -1;
    double bestDistance = kBestDistanceStart;
    for (; !it.isDone(); it.next())
    {
        if (!it.onBoundary()) continue;
        const int index = it.index();
        // Remembered before the UV test, so a border without usable UVs still yields a direction.
        if (first < 0) first = index;
        float2 uv;
        if (!it.getUV(uv) || uv[1] <= 0.5f) continue;
        const double distance = std::fabs(static_cast<double>(uv[0]) - 0.5);
        // Strictly smaller, so on a tie the vertex met first stays: u of 0.25 and 0.75 are both
        // 0.25 away.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = index;
        }
    }
    if (first < 0) return MS::kFailure;
    MPoint position;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoint(best >= 0 ? best : first, position, MSpace::kObject));
    // Left unnormalised and possibly tilted out of the border plane; makeMatrix corrects both.
    up = cartesian(position) - center;
    return MS::kSuccess;
}

// A copy of the mesh (UVs included) with every point multiplied by matrix.
MStatus extractMeshData(const MDagPath& mesh, const MMatrix& matrix, MObject& data)
{
    MStatus status;
    MFnMeshData dataFn;
    // With mesh data as its owner, the copy below lives in this object and adds no node to the
    // scene.
    data = dataFn.create(&status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFnMesh sourceFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    sourceFn.copy(mesh.node(), data, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFnMesh copyFn(data, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(copyFn.getPoints(points, MSpace::kObject));
    // The point stands on the left, matching the row-vector matrix that getAlignMatrix builds.
    for (unsigned int i = 0; i < points.length(); ++i) points[i] = points[i] * matrix;
    TV_CHECK_MSTATUS_AND_RETURN_IT(copyFn.setPoints(points, MSpace::kObject));
    return MS::kSuccess;
}

// Writes a map as an RGBA picture, each component c as (c / 2 + 1 / 2) * 255: for looking at a
// map outside Maya.
[[maybe_unused]] MStatus writeToFile(const MString& path, const std::vector<float>& map, int resolution)
{
    // The sign is tested before the casts, and the product is formed in size_t so that a large
    // resolution does not overflow int.
    if (resolution <= 0 || map.size() != 3 * static_cast<size_t>(resolution) * static_cast<size_t>(resolution))
    {
        MGlobal::displayError("Vector map size doesn't match resolution.");
        return MS::kFailure;
    }
    const unsigned int r = static_cast<unsigned int>(resolution);
    MImage image;
    MStatus status = image.create(r, r, 4, MImage::kByte);
    // A failed create leaves this null, which skips the pixel loop and leads to the shared error
    // branch below.
    unsigned char* pixels = status ? image.pixels() : nullptr;
    if (pixels)
    {
        for (size_t t = 0; t < static_cast<size_t>(r) * r; ++t)
        {
            for (size_t c = 0; c < 3; ++c)
            {
                // -1 becomes 0, 0 becomes 127.5 and is cut to 127, and 1 becomes 255. Components
                // outside -1 to 1 are clamped on the next line, before the cast to a byte.
                const float value = (map[3 * t + c] * 0.5f + 0.5f) * 255.0f;
                pixels[4 * t + c] = static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, value)));
            }
            pixels[4 * t + 3] = 255;
        }
        status = image.writeToFile(path, "png");
    }
    if (!pixels || !status)
    {
        MGlobal::displayError(MString("Failed to write image to file: ") + path);
        return MS::kFailure;
    }
    return MS::kSuccess;
}
} // namespace

MStatus getAlignMatrix(const MDagPath& mesh, MMatrix& matrix, double padding)
{
    MPoint borderCenter, innerCenter;
    TV_CHECK_MSTATUS_AND_RETURN_IT(centerOf(mesh, true, borderCenter));
    TV_CHECK_MSTATUS_AND_RETURN_IT(centerOf(mesh, false, innerCenter));
    // Points from the border toward the bulge and is used only to choose the side of the edge
    // normals.
    const MVector ref = normalizedIfLong(innerCenter - borderCenter);

    MStatus status;
    MItMeshEdge edges(mesh, MObject::kNullObj, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MVector normalSum(0.0, 0.0, 0.0);
    unsigned int borderEdges = 0;
    for (; !edges.isDone(); edges.next())
    {
        if (!edges.onBoundary()) continue;
        // Each border edge forms a triangle with the border centre. Their sum is an area-weighted
        // normal, so an uneven border still gives a stable direction, and turning each one toward
        // ref makes the edges' own direction irrelevant.
        normalSum += triNormal(edges.point(0, MSpace::kObject), edges.point(1, MSpace::kObject), borderCenter, ref);
        ++borderEdges;
    }
    if (borderEdges <= 2)
    {
        MGlobal::displayError("Not enough border edges to compute alignment matrix.");
        return MS::kFailure;
    }
    const MVector normal = normalizedIfLong(normalSum);

    MVector up;
    TV_CHECK_MSTATUS_AND_RETURN_IT(findUpVector(mesh, borderCenter, up));
    // makeMatrix leads from the frame to the mesh, so the way into the frame is its inverse.
    const MMatrix toFrame = makeMatrix(borderCenter, up, normal).inverse();

    MFnMesh meshFn(mesh, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MPointArray points;
    TV_CHECK_MSTATUS_AND_RETURN_IT(meshFn.getPoints(points, MSpace::kObject));
    // Only x and y are measured. Heights are never shifted, so z = 0 stays at the level of the
    // border centre.
    double minX = kBoundsStart, minY = kBoundsStart, maxX = -kBoundsStart, maxY = -kBoundsStart;
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        const MPoint p = cartesian(points[i] * toFrame);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    MMatrix translate;
    translate(3, 0) = -cx;
    translate(3, 1) = -cy;

    // Since cx and cy are midpoints, these are half the width and half the height. For x from -3
    // to 1 and y from -1 to 1, cx is -1, the extent is 2 and, with padding 1.05, s is about 0.476,
    // which takes x = 1 to 0.952.
    const double extent = std::max(std::fabs(maxY - cy), std::fabs(maxX - cx));
    const double s = extent < kMinExtent ? 1.0 / padding : 1.0 / (padding * extent);
    MMatrix scale;
    // One factor for the three axes keeps the proportions of the sculpt, height included.
    scale(0, 0) = scale(1, 1) = scale(2, 2) = s;

    // With row vectors the leftmost matrix acts first: into the frame, then centred, then scaled.
    // The offsets cx and cy were measured in frame units, so centring has to come before scaling.
    matrix = toFrame * translate * scale;
    return MS::kSuccess;
}

MStatus MeshToVector::extract(const MDagPath& mesh, std::vector<float>& map, int resolution)
{
    MMatrix align;
    TV_CHECK_MSTATUS_AND_RETURN_IT(getAlignMatrix(mesh, align, kPadding));
    MObject aligned;
    TV_CHECK_MSTATUS_AND_RETURN_IT(extractMeshData(mesh, align, aligned));

    const int r = resolution;
    // Zeroing first gives uncovered texels their value. A resolution of zero or less yields an
    // empty map and success.
    map.assign(r > 0 ? 3 * static_cast<size_t>(r) * static_cast<size_t>(r) : 0, 0.0f);
    if (r <= 0) return MS::kSuccess;

    MStatus status;
    MItMeshPolygon polygons(aligned, &status);
    TV_CHECK_MSTATUS_AND_RETURN_IT(status);
    MFloatArray us, vs;
    for (; !polygons.isDone(); polygons.next())
    {
        if (!polygons.getUVs(us, vs) || us.length() < 3 || us.length() != vs.length()) continue;
        // The box only narrows down which texels are tested; pointInsideFace makes the decision.
        float minU = 1.0f, maxU = 0.0f, minV = 1.0f, maxV = 0.0f;
        for (unsigned int i = 0; i < us.length(); ++i)
        {
            minU = std::min(minU, us[i]);
            maxU = std::max(maxU, us[i]);
            minV = std::min(minV, vs[i]);
            maxV = std::max(maxV, vs[i]);
        }
        // Clamped while still a double, so the cast to int stays in range. At r = 1024, 0.5 gives
        // texel 512 and 1.0 gives 1024, which is cut to 1023.
        const auto texel = [r](float c) {
            const double t = std::trunc(static_cast<double>(c) * r);
            return static_cast<int>(std::min(static_cast<double>(r - 1), std::max(0.0, t)));
        };
        const int x0 = texel(minU), x1 = texel(maxU), y0 = texel(minV), y1 = texel(maxV);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
            {
                // The sample sits at the texel's lower corner, not at its middle, so the largest
                // coordinate sampled is (r - 1) / r.
                float2 uv = {static_cast<float>(x) / static_cast<float>(r), static_cast<float>(y) / static_cast<float>(r)};
                if (!pointInsideFace(Point2{uv[0], uv[1]}, us, vs)) continue;
                MPoint p;
                // When no point is found, the texel keeps what it held, zero or an earlier
                // polygon's value.
                if (!polygons.getPointAtUV(p, uv, MSpace::kObject, nullptr, 0.0f)) continue;
                p = cartesian(p);
                float* t = &map[3 * (static_cast<size_t>(y) * static_cast<size_t>(r) + static_cast<size_t>(x))];
                // 2 * uv - 1 takes 0..1 to -1..1: at u = 0.75 the flat position is 0.5, so a
                // surface x of 0.6 stores 0.1. The flat square lies at z = 0, so z is stored
                // whole.
                t[0] = static_cast<float>(p.x - (2.0 * uv[0] - 1.0));
                t[1] = static_cast<float>(p.y - (2.0 * uv[1] - 1.0));
                t[2] = static_cast<float>(p.z);
            }
    }
    return MS::kSuccess;
}

} // namespace tovrik
