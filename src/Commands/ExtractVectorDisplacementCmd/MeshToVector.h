#pragma once
#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MStatus.h>

#include <vector>

namespace tovrik {

// Turns a sculpted patch (a mesh with one open border and UVs in the unit square) into a vector
// displacement map: per texel of a resolution x resolution grid over the UV square, the aligned
// surface point at that UV minus the flat position of the UV in a square of side 2 around the
// origin. Texel (x, y) starts at float 3 * (y * resolution + x); texels outside every UV polygon
// are zero.
class MeshToVector
{
public:
    static MStatus extract(const MDagPath& mesh, std::vector<float>& map, int resolution);
};

// The matrix (points are row vectors, p * M) that takes the patch into its own frame (X along
// the UVs' u, Y along v, Z the border normal toward the inner vertices), its box centred on the
// origin and its larger half-extent scaled to 1 / padding.
MStatus getAlignMatrix(const MDagPath& mesh, MMatrix& matrix, double padding);

} // namespace tovrik
