#pragma once
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

namespace tovrik {

// Reads a Maya polygon mesh into the flat arrays a sculpt mesh level is built from.
class MeshExtractor
{
public:
    // The triangles output is replaced; the other outputs are appended to.
    static MStatus extract(MObject& mesh, std::vector<float>& points, std::vector<unsigned int>& faceConnects,
                           std::vector<unsigned int>& faceCounts, std::vector<unsigned int>& triangles,
                           std::vector<std::vector<unsigned int>>& vertexNeighbors,
                           std::vector<std::vector<unsigned int>>& vertexFaces);
};

} // namespace tovrik
