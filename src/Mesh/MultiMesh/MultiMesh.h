#pragma once
#include <maya/MStatus.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Mesh/Mesh.h"
#include "Mesh/MultiMesh/SubdivideDeltas.h"

namespace tovrik {

// The resolution levels of one sculpt shape, coarsest first; the last level has the input
// mesh's topology.
class MultiMesh
{
public:
    std::shared_ptr<Mesh> getCurrentLevel();
    std::shared_ptr<Mesh> topLevelMesh();
    MStatus setAllLevelPoints(const std::vector<float>& points);
    MStatus levelUp();
    MStatus levelDown();
    MStatus goToHighestLevel();
    MStatus subdivideDeltas(std::vector<float>& deltas);
    void showAllFaces();
    void hideAllFaces();
    // Recovers the mesh below level 0 and makes it the new, current level 0.
    MStatus reverseSubdivision();

    std::uint32_t m_currentLevel = 0;
    std::vector<std::shared_ptr<Mesh>> m_levels;

private:
    // Storage of the delta subdivision kept between strokes: once grown, the steps between the
    // current and the finest level allocate only for the array swapped out to the caller.
    std::vector<float> m_deltaSteps[2];
    SubdivideDeltas::Scratch m_deltaScratch;
};

} // namespace tovrik
