#pragma once
// Wavefront OBJ files as Maya's OBJ translator reads and writes them: vertices, polygons of any
// size and texture coordinates (normals are read past); each group ("g" or "o") becomes a mesh.
#include <memory>
#include <string>
#include <vector>

#include "mesh/MeshData.h"

namespace hostimpl {

struct ObjMesh
{
    std::string name;  // the group's name, or empty
    std::shared_ptr<MeshDataImpl> mesh;
};

// The meshes of a file; false with a message naming the line for a file that cannot be read
// whole (missing, cut short, indices out of range, fields that are not numbers). Nothing is
// returned then.
bool readObj(const std::string& path, std::vector<ObjMesh>& meshes, std::string& error);

// What one mesh contributes to an exported file: world-space points, its UV set and polygons.
struct ObjExportMesh
{
    std::string name;
    std::vector<double> points;  // x, y, z per vertex
    std::vector<float> u, v;
    std::vector<int> faceCounts, faceConnects, uvIds;  // uvIds empty: no UVs
};
bool writeObj(const std::string& path, const std::vector<ObjExportMesh>& meshes, std::string& error);

} // namespace hostimpl
