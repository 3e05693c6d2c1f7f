/*
 * Builds a subdivided plane and a subdivided box as polygon meshes of quads, each with one UV set.
 * Points, UVs and faces are laid out on grids, and small index functions map grid positions to
 * ids, so the order in which points and UVs are appended must agree with those functions. The box
 * is a belt of rows around the X axis plus two caps that reuse the belt's border vertices.
 */
#include "mesh/Primitives.h"

#include <algorithm>

namespace hostimpl {

std::shared_ptr<MeshDataImpl> makePlaneMesh(double width, double height, int sx, int sy)
{
    // Counts below 1 become 1, since they are divisors below.
    sx = std::max(sx, 1);
    sy = std::max(sy, 1);
    auto data = std::make_shared<MeshDataImpl>();
    MeshGeometry& g = *data->geometry;
    MeshUVSet uvs;
    uvs.name = "map1";
    // Rows run from z = +height/2 to -height/2 and x grows within a row, so the corner order used
    // for the faces makes the normals point to +Y.
    for (int j = 0; j <= sy; ++j)
        for (int i = 0; i <= sx; ++i)
        {
            g.points.emplace_back(static_cast<float>(-width / 2 + i * width / sx), 0.0f,
                                  static_cast<float>(height / 2 - j * height / sy));
            uvs.u.push_back(static_cast<float>(i) / sx);
            uvs.v.push_back(static_cast<float>(j) / sy);
        }
    // With sx = 2 a row has 3 points, so id(1, 0) is 3.
    auto id = [sx](int j, int i) { return j * (sx + 1) + i; };
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i)
        {
            g.faceCounts.push_back(4);
            for (int c : {id(j, i), id(j, i + 1), id(j + 1, i + 1), id(j + 1, i)}) g.faceConnects.push_back(c);
        }
    // Points and UVs were appended in the same loop, so a corner's vertex id is also its UV id.
    uvs.uvIds = g.faceConnects;
    g.uvSets.push_back(std::move(uvs));
    return data;
}

std::shared_ptr<MeshDataImpl> makeCubeMesh(double w, double h, double d, int sx, int sy, int sz)
{
    sx = std::max(sx, 1);
    sy = std::max(sy, 1);
    sz = std::max(sz, 1);
    auto data = std::make_shared<MeshDataImpl>();
    MeshGeometry& g = *data->geometry;
    MeshUVSet uvs;
    uvs.name = "map1";

    const int rows = 2 * (sy + sz);  // belt rows; row `rows` is row 0 again
    // Position (y, z) and texture v of belt row r (r may be `rows`, the seam).
    auto beltYZ = [&](int r, double& y, double& z, double& v) {
        // The belt goes up the front, back over the top, down the back and forward along the
        // bottom, a quarter of v for each. With sy = 2 and sz = 1, rows 0 to 2 are the front, 3
        // ends the top, 5 ends the back at v = 0.75, and 6 is the seam at v = 1.
        if (r <= sy)
        {
            y = -h / 2 + r * h / sy; z = d / 2; v = 0.25 * r / sy;
        }
        else if (r <= sy + sz)
        {
            y = h / 2; z = d / 2 - (r - sy) * d / sz; v = 0.25 + 0.25 * (r - sy) / sz;
        }
        else if (r <= 2 * sy + sz)
        {
            y = h / 2 - (r - sy - sz) * h / sy; z = -d / 2; v = 0.5 + 0.25 * (r - sy - sz) / sy;
        }
        else
        {
            y = -h / 2; z = -d / 2 + (r - 2 * sy - sz) * d / sz; v = 0.75 + 0.25 * (r - 2 * sy - sz) / sz;
        }
    };
    // The modulo closes the belt: row `rows` gives the vertices of row 0. beltUV has no modulo,
    // because the seam needs UVs of its own at v = 1.
    auto beltVertex = [&](int r, int i) { return (r % rows) * (sx + 1) + i; };
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i <= sx; ++i)
        {
            double y, z, v;
            beltYZ(r, y, z, v);
            g.points.emplace_back(static_cast<float>(-w / 2 + i * w / sx), static_cast<float>(y),
                                  static_cast<float>(z));
        }
    // Belt UVs: rows 0..rows, the last repeating row 0 at v = 1.
    for (int r = 0; r <= rows; ++r)
        for (int i = 0; i <= sx; ++i)
        {
            double y, z, v;
            beltYZ(r, y, z, v);
            uvs.u.push_back(static_cast<float>(0.375 + 0.25 * i / sx));
            uvs.v.push_back(static_cast<float>(v));
        }
    auto beltUV = [&](int r, int i) { return r * (sx + 1) + i; };

    // Caps: grid (a, b), a = 0..sz across the depth, b = 0..sy up the height.
    // Right cap (+X): a runs from z = +d/2 to -d/2. Left cap (-X): a runs from z = -d/2 to +d/2.
    const int innerBase = rows * (sx + 1);
    // Zero when sy or sz is 1, as the caps then have no vertices off the belt.
    const int innerPerCap = (sy - 1) * (sz - 1);
    // Positions on the cap's rim return belt vertices, which keeps the box closed; the tests
    // follow the belt through front, top, back and bottom. Only inner positions get vertices of
    // their own, right cap first. With sy = sz = 2 the right cap's centre is innerBase and the
    // left one's innerBase + 1.
    auto capVertex = [&](bool right, int a, int b) {
        const int col = right ? sx : 0;
        const int az = right ? a : sz - a;  // steps from the front (z = +d/2)
        if (az == 0) return beltVertex(b, col);
        if (b == sy) return beltVertex(sy + az, col);
        if (az == sz) return beltVertex(sy + sz + (sy - b), col);
        if (b == 0) return beltVertex(2 * sy + sz + (sz - az), col);
        return innerBase + (right ? 0 : innerPerCap) + (b - 1) * (sz - 1) + (a - 1);
    };
    for (int cap = 0; cap < 2; ++cap)
    {
        const bool right = cap == 0;
        for (int b = 1; b < sy; ++b)
            for (int a = 1; a < sz; ++a)
            {
                // This loop order, right cap before left, b outside and a inside, is what the last
                // line of capVertex counts on.
                const double z = right ? d / 2 - a * d / sz : -d / 2 + a * d / sz;
                g.points.emplace_back(static_cast<float>(right ? w / 2 : -w / 2),
                                      static_cast<float>(-h / 2 + b * h / sy), static_cast<float>(z));
            }
    }
    // Cap UVs: the cap's side on the front shares the front's UVs; the rest are the cap's own,
    // column by column in a, each column bottom to top.
    const int rightUVBase = static_cast<int>(uvs.u.size());
    // Column a = 0 is left out because belt column sx already has the same UVs, u = 0.625 and v
    // from 0 to 0.25. On the left cap the shared column is a = sz, at u = 0.375.
    for (int a = 1; a <= sz; ++a)
        for (int b = 0; b <= sy; ++b)
        {
            uvs.u.push_back(static_cast<float>(0.625 + 0.25 * a / sz));
            uvs.v.push_back(static_cast<float>(0.25 * b / sy));
        }
    const int leftUVBase = static_cast<int>(uvs.u.size());
    for (int a = 0; a < sz; ++a)
        for (int b = 0; b <= sy; ++b)
        {
            uvs.u.push_back(static_cast<float>(0.125 + 0.25 * a / sz));
            uvs.v.push_back(static_cast<float>(0.25 * b / sy));
        }
    auto capUV = [&](bool right, int a, int b) {
        if (right) return a == 0 ? beltUV(b, sx) : rightUVBase + (a - 1) * (sy + 1) + b;
        return a == sz ? beltUV(b, 0) : leftUVBase + a * (sy + 1) + b;
    };

    // Takes vertex and UV ids in the same corner order, which keeps uvIds parallel to
    // faceConnects.
    auto addFace = [&](std::initializer_list<int> verts, std::initializer_list<int> uvIds) {
        g.faceCounts.push_back(static_cast<int>(verts.size()));
        g.faceConnects.insert(g.faceConnects.end(), verts);
        uvs.uvIds.insert(uvs.uvIds.end(), uvIds);
    };
    // In the last row, r + 1 equals rows: the vertices wrap to row 0 while the UVs use the extra
    // seam row.
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < sx; ++i)
            addFace({beltVertex(r, i), beltVertex(r, i + 1), beltVertex(r + 1, i + 1), beltVertex(r + 1, i)},
                    {beltUV(r, i), beltUV(r, i + 1), beltUV(r + 1, i + 1), beltUV(r + 1, i)});
    for (int cap = 0; cap < 2; ++cap)
    {
        const bool right = cap == 0;
        // One corner order serves both caps, since a runs in opposite z directions on them and the
        // normals so point outwards on either side.
        for (int b = 0; b < sy; ++b)
            for (int a = 0; a < sz; ++a)
                addFace({capVertex(right, a, b), capVertex(right, a + 1, b), capVertex(right, a + 1, b + 1),
                         capVertex(right, a, b + 1)},
                        {capUV(right, a, b), capUV(right, a + 1, b), capUV(right, a + 1, b + 1),
                         capUV(right, a, b + 1)});
    }
    g.uvSets.push_back(std::move(uvs));
    return data;
}

} // namespace hostimpl
