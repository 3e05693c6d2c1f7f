#pragma once
// The host's polygon primitives, laid out as Maya's polyPlane and polyCube lay them out.
#include <memory>

#include "mesh/MeshData.h"

namespace hostimpl {

// polyPlane (axis +Y): a width (X) by height (Z) plane in the XZ plane, centred at the origin,
// facing +Y. (sx + 1) x (sy + 1) vertices row by row: row j at z = height/2 - j * height/sy,
// column i at x = -width/2 + i * width/sx. Face (j, i) = (v(j,i), v(j,i+1), v(j+1,i+1), v(j+1,i)),
// faces row by row, counter-clockwise seen from +Y. UV set "map1": one UV per vertex,
// (i / sx, j / sy), ids equal to the vertex ids. Subdivision counts below 1 count as 1.
std::shared_ptr<MeshDataImpl> makePlaneMesh(double width, double height, int sx, int sy);

// polyCube: a width (X) by height (Y) by depth (Z) box centred at the origin, outward-facing quads.
// Vertices: first the belt around the X axis, 2 (sy + sz) rows of (sx + 1) vertices, x from -w/2
// to +w/2 in each row; the rows climb the front (z = +d/2) from y = -h/2, run back over the top,
// down the back and forward under the bottom. Then the inner vertices of the right (+X) and of
// the left (-X) cap. Faces: the belt row by row (front, top, back, bottom), then the right cap,
// then the left cap. With one subdivision each this is Maya's cube: vertices 0 (-,-,+) 1 (+,-,+)
// 2 (-,+,+) 3 (+,+,+) 4 (-,+,-) 5 (+,+,-) 6 (-,-,-) 7 (+,-,-), faces front (0,1,3,2), top
// (2,3,5,4), back (4,5,7,6), bottom (6,7,1,0), right (1,7,5,3), left (6,0,2,4), and the 14 UVs of
// Maya's cross layout in "map1" (belt in u 0.375..0.625 over v 0..1, right cap u 0.625..0.875,
// left cap u 0.125..0.375, both caps in v 0..0.25). Subdivision counts below 1 count as 1.
std::shared_ptr<MeshDataImpl> makeCubeMesh(double width, double height, double depth, int sx, int sy, int sz);

} // namespace hostimpl
