#pragma once
// Multi-resolution levels for tests: a fine level from a polygon mesh, and coarser levels
// recovered from it by reverse subdivision (rings of the recovered mesh from the test ring
// builder).
#include <memory>

#include "Mesh/Mesh.h"
#include "Mesh/MultiMesh/MultiMesh.h"
#include "Mesh/MultiMesh/ReverseSubdivision.h"
#include "PolyFixtures.h"

namespace levelfix {

inline std::shared_ptr<tovrik::Mesh> makeLevel(const polyfix::PolyMesh& m)
{
    polyfix::Lists rings, faces;
    polyfix::buildRings(m, rings, faces);
    return std::make_shared<tovrik::Mesh>(m.points, m.connects, m.counts, rings, faces);
}

// Recovers the mesh below level 0 and inserts it in front; false when level 0 is refused.
inline bool pushCoarser(tovrik::MultiMesh& mm)
{
    tovrik::Mesh& fine = *mm.m_levels.front();
    tovrik::ReverseSubdivision rs(fine.m_pointsA, fine.m_faceConnects, fine.m_faceCounts, fine.m_vertexNeighbors,
                                  fine.m_vertexFaces);
    polyfix::PolyMesh coarse;
    if (!rs.getLowerLevel(coarse.points, coarse.connects, coarse.counts, fine.indicesOnLowerLevel, fine.m_subdTags))
        return false;
    mm.m_levels.insert(mm.m_levels.begin(), makeLevel(coarse));
    mm.m_currentLevel = 0;
    return true;
}

// The finest level is `subdivisions` Catmull-Clark steps of base; every coarser level is
// recovered from it.
inline tovrik::MultiMesh pyramid(const polyfix::PolyMesh& base, int subdivisions)
{
    polyfix::PolyMesh fine = base;
    for (int i = 0; i < subdivisions; ++i) fine = polyfix::catmullClark(fine).mesh;
    tovrik::MultiMesh mm;
    mm.m_levels.push_back(makeLevel(fine));
    for (int i = 0; i < subdivisions; ++i) pushCoarser(mm);
    return mm;
}

} // namespace levelfix
