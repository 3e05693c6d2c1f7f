#pragma once
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

#include "Mesh/ListTable.h"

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
    // The same with the rings and vertex-face lists as flat tables, as a level keeps them.
    static MStatus extract(MObject& mesh, std::vector<float>& points, std::vector<unsigned int>& faceConnects,
                           std::vector<unsigned int>& faceCounts, std::vector<unsigned int>& triangles,
                           ListTable& vertexNeighbors, ListTable& vertexFaces);
};

} // namespace tovrik
