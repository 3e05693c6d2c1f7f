#pragma once
// Multi-resolution levels for tests: a fine level from a polygon mesh (rings from the test ring
// builder, which lists them as the host does), and coarser levels recovered from it by the
// multi-resolution mesh's reverse subdivision.
#include <memory>

#include "Mesh/Mesh.h"
#include "Mesh/MultiMesh/MultiMesh.h"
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
    mm.m_currentLevel = 0;
    return mm.reverseSubdivision() == MS::kSuccess;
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
