#pragma once
// Derived topology of a mesh: edges, per-vertex rings and faces, triangle offsets.
// Built lazily from MeshGeometry::faceCounts/faceConnects and kept in its topologyCache.
//
// Order of the per-vertex lists (what MItMeshVertex::getConnectedVertices/Faces/Edges return):
// - The faces around a vertex v are listed in rotational order, walking AGAINST the winding
//   of the faces: after face f comes the face across the edge from v to the corner that
//   FOLLOWS v in f. Seen from the side the faces' normals point to, the walk is clockwise.
// - Neighbour k and edge k are the corner that PRECEDES v in face k (and the edge to it), so
//   face k lies between neighbour k and neighbour k+1. Around an interior vertex with m faces
//   there are m neighbours (face m-1 lies between neighbour m-1 and neighbour 0); at a border
//   vertex the walk starts at the face whose edge to its preceding corner is a border edge, and
//   the list ends with the far border neighbour (m faces, m+1 neighbours).
// - An interior vertex starts with the face of lowest index among its faces.
// - Vertices whose faces form several fans (non-manifold) list the fans one after another,
//   border fans first, each neighbour and face once.
// Consequences the plug-in relies on: for a 4-valent interior vertex neighbours 0/2 and 1/3 are
// opposite; reversing the face list around the face point of a Catmull-Clark subdivided polygon
// visits the polygon's corners in the polygon's own winding order.
//
// Edges are numbered in order of first appearance walking the polygons' sides (corner k to
// corner k+1); an edge's vertex 0 is the side's start corner in the first polygon that has it.
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/MeshData.h"

namespace hostimpl {

struct MeshTopology
{
    int numVertices = 0;
    int numFaces = 0;
    int numFaceVertices = 0;
    int numTriangles = 0;

    std::vector<int> faceOffsets;          // numFaces + 1, into faceConnects
    std::vector<int> faceTriangleOffsets;  // numFaces + 1, fan triangles (n - 2 per polygon of n >= 3)
    std::vector<int> faceVertexEdge;       // per face-vertex: the edge from this corner to the next

    std::vector<int> edgeVertices;     // 2 per edge
    std::vector<int> edgeFaceOffsets;  // numEdges + 1
    std::vector<int> edgeFaces;

    std::vector<int> ringOffsets;     // numVertices + 1
    std::vector<int> ringVertices;    // neighbours, rotational order (see above)
    std::vector<int> ringEdges;       // parallel to ringVertices
    std::vector<int> vertexFaceOffsets;  // numVertices + 1
    std::vector<int> vertexFaces;        // rotational order (see above)
    std::vector<std::uint8_t> vertexOnBoundary;

    int numEdges() const { return static_cast<int>(edgeVertices.size() / 2); }
    bool edgeOnBoundary(int e) const { return edgeFaceOffsets[e + 1] - edgeFaceOffsets[e] == 1; }
};

// The geometry's topology, built on first use and cached until invalidateTopology() (or until the
// vertex or face-vertex count no longer matches). Holders keep it alive across invalidation.
std::shared_ptr<const MeshTopology> meshTopology(const MeshGeometry& geometry);

// Whether a cached topology still matches the geometry's vertex, face and face-vertex counts.
bool topologyFits(const MeshTopology& topology, const MeshGeometry& geometry);

// Builds without caching (the cache calls this).
std::shared_ptr<MeshTopology> buildMeshTopology(const MeshGeometry& geometry);

} // namespace hostimpl
