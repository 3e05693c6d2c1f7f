/*
 * Manages the stack of sculpt levels: moves between them, spreads points and deltas across them,
 * and adds a coarser one at the bottom. Two tables stored on the finer level of each pair,
 * indicesOnLowerLevel and m_subdTags, link it to the level below. Points travel down through the
 * index table, and deltas travel up from the current level through both. Reverse subdivision fills
 * these tables on the old level 0 before putting the new level in front of it.
 */
#include "Mesh/MultiMesh/MultiMesh.h"


#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <utility>

#include "Mesh/MultiMesh/ReverseSubdivision.h"
#include "Mesh/MultiMesh/SubdivideDeltas.h"
#include "Utils/EigenUtils.h"
#include "Utils/Status.h"
#include "Utils/Utils.h"

namespace tovrik {

std::shared_ptr<Mesh> MultiMesh::getCurrentLevel()
{
    if (m_currentLevel >= m_levels.size())
    {
        MGlobal::displayError("MultiMesh: current level exceeds number of levels");
        return nullptr;
    }
    return m_levels[m_currentLevel];
}

// Unlike getCurrentLevel, an empty stack gives null here with no message.
std::shared_ptr<Mesh> MultiMesh::topLevelMesh()
{
    if (m_levels.empty()) return nullptr;
    return m_levels.back();
}

// Sets the finest level to the input, then gives each coarser vertex the position of the fine
// vertex mapped to it, with no smoothing. An error part way leaves the finer levels already
// updated.
MStatus MultiMesh::setAllLevelPoints(const std::vector<float>& points)
{
    if (m_levels.empty())
    {
        MGlobal::displayError("[setAllLevelPoints] empty levels");
        return MS::kFailure;
    }
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_levels.back()->setPoints(points));
    // Each coarser level reads the one above it: the input for the finest, then the last made.
    std::vector<float> working;
    const std::vector<float>* finerPoints = &points;

    // The test decrements l, so the body sees the lower level's index: three levels give l = 1 and
    // then 0, and a single level skips the loop.
    for (size_t l = m_levels.size() - 1; l-- > 0;)
    {
        const Mesh& finer = *m_levels[l + 1];
        Mesh& lower = *m_levels[l];
        const size_t fineCount = finer.m_pointsA.size() / 3;
        if (finer.indicesOnLowerLevel.size() != fineCount)
        {
            MGlobal::displayError("[setAllLevelPoints] indicesOnLowerLevel size mismatch");
            return MS::kFailure;
        }
        const size_t lowerCount = lower.m_pointsA.size() / 3;
        std::vector<float> next(3 * lowerCount, 0.0f);
        for (size_t i = 0; i < fineCount; ++i)
        {
            const std::int32_t k = finer.indicesOnLowerLevel[i];
            // A negative entry marks a fine vertex with no counterpart on the lower level.
            if (k < 0) continue;
            if (static_cast<size_t>(k) >= lowerCount)
            {
                MString msg("[setAllLevelPoints] index on lower level exceeds number of points ");
                msg += k;
                msg += ", num points ";
                msg += static_cast<unsigned int>(lowerCount);
                MGlobal::displayError(msg);
                return MS::kFailure;
            }
            next[3 * k] = (*finerPoints)[3 * i];
            next[3 * k + 1] = (*finerPoints)[3 * i + 1];
            next[3 * k + 2] = (*finerPoints)[3 * i + 2];
        }
        TV_CHECK_MSTATUS_AND_RETURN_IT(lower.setPoints(next));
        // The swap keeps the new points alive after next goes out of scope, since the following
        // pass reads them through finerPoints.
        working.swap(next);
        finerPoints = &working;
    }
    return MS::kSuccess;
}

// Already being at the finest level counts as success and leaves the normals alone.
MStatus MultiMesh::levelUp()
{
    if (m_levels.empty()) return MS::kFailure;
    if (m_currentLevel + 1 < m_levels.size())
    {
        ++m_currentLevel;
        m_levels[m_currentLevel]->computeNormals();
    }
    return MS::kSuccess;
}

MStatus MultiMesh::levelDown()
{
    if (m_levels.empty()) return MS::kFailure;
    if (m_currentLevel == 0) return MS::kSuccess;
    --m_currentLevel;
    // The index is a public field and may lie past the end: with three levels, 5 drops to 4 and
    // fails here, while 3 drops to 2 and is accepted.
    if (m_currentLevel >= m_levels.size()) return MS::kFailure;
    m_levels[m_currentLevel]->computeNormals();
    return MS::kSuccess;
}

// Climbs one level at a time, so normals are recomputed on every level passed. With no levels the
// loop does not run and the result is success.
MStatus MultiMesh::goToHighestLevel()
{
    while (m_currentLevel + 1 < m_levels.size()) TV_CHECK_MSTATUS_AND_RETURN_IT(levelUp());
    return MS::kSuccess;
}

// Carries deltas of the current level up to the finest one, replacing the caller's array with one
// sized for that level. At the finest level they stay as they are.
MStatus MultiMesh::subdivideDeltas(std::vector<float>& deltas)
{
    if (m_levels.empty())
    {
        MGlobal::displayError("MultiMesh::subdivideDeltas: No levels available.");
        return MS::kFailure;
    }
    if (m_currentLevel + 1 >= m_levels.size()) return MS::kSuccess;

    // The steps alternate between two kept arrays; the result is swapped into the caller's array,
    // so no step copies a whole level.
    std::vector<float>* from = &deltas;
    for (size_t l = m_currentLevel + 1; l < m_levels.size(); ++l)
    {
        const Mesh& level = *m_levels[l];
        // Going from level 0 to 3, the steps write slots 1, 0, 1 and read the caller's array, slot
        // 1, slot 0, so input and output are never the same array.
        std::vector<float>& finer = m_deltaSteps[l % 2];
        finer.resize(3 * (level.m_pointsA.size() / 3));
        if (!SubdivideDeltas::subdivideDeltas(EigenUtils::asEigenConst(*from), level.m_subdTags,
                                              level.indicesOnLowerLevel, level.m_faces, level.m_vertexNeighbors,
                                              level.m_vertexFaces, EigenUtils::asEigen(finer), &m_deltaScratch))
        {
            MGlobal::displayError("MultiMesh::subdivideDeltas: Subdivision failed.");
            // After a failure the caller gets the last completed step, or its own input if the
            // first step failed.
            if (from != &deltas) deltas.swap(*from);
            return MS::kFailure;
        }
        from = &finer;
    }
    // The caller's former array becomes one of the kept slots.
    deltas.swap(*from);
    return MS::kSuccess;
}

namespace {
// True when the level already shows exactly the mask and its triangles are those of that mask:
// rebuilding would give the same tables. Levels with polygons under three corners are always
// rebuilt, since every triangulation pass reports those.
bool alreadyTriangulatedFor(const Mesh& level, const std::vector<bool>& mask, bool visible)
{
    if (level.m_visibility != mask || level.m_vertexTriangles.size() != mask.size()) return false;
    size_t triangles = 0;
    for (const auto& face : level.m_faces)
    {
        if (face.size() < 3) return false;
        // A polygon with n corners yields n - 2 triangles: a quad and a pentagon give 5, so 15
        // indices are expected when shown and 0 when hidden.
        triangles += face.size() - 2;
    }
    return level.m_triangles.size() == (visible ? 3 * triangles : 0);
}

// Every vertex of every level shown or hidden; the levels rebuild their triangles and wireframe.
void setAllVisible(std::vector<std::shared_ptr<Mesh>>& levels, bool visible, bool recomputeNormals)
{
    for (const auto& level : levels)
    {
        if (!level) continue;
        // The copy supplies only the length; assign overwrites every entry.
        std::vector<bool> mask = level->m_visibility;
        mask.assign(mask.size(), visible);
        if (!alreadyTriangulatedFor(*level, mask, visible)) level->setVisibility(mask);
        // Runs even when the rebuild was skipped, because a matching mask and triangle count say
        // nothing about whether points have moved.
        if (recomputeNormals) level->computeNormals();
    }
}
} // namespace

void MultiMesh::showAllFaces() { setAllVisible(m_levels, true, true); }

void MultiMesh::hideAllFaces() { setAllVisible(m_levels, false, false); }

MStatus MultiMesh::reverseSubdivision()
{
    // The recovered mesh goes in front of level 0, so only level 0 can be the source.
    if (m_levels.empty() || m_currentLevel != 0) return MS::kFailure;
    Mesh& fine = *m_levels[0];
    ReverseSubdivision rs(fine.activePoints(), fine.m_faceConnects, fine.m_faceCounts, fine.m_vertexNeighbors,
                          fine.m_vertexFaces);
    std::vector<float> points;
    std::vector<unsigned int> connects;
    std::vector<unsigned int> counts;
    // Writes the link tables straight into the fine level. Should a later step fail, that level is
    // still level 0, whose link tables the point and delta passes do not read.
    if (!rs.getLowerLevel(points, connects, counts, fine.indicesOnLowerLevel, fine.m_subdTags)) return MS::kFailure;

    std::vector<std::vector<unsigned int>> rings;
    std::vector<std::vector<unsigned int>> vertexFaces;
    if (!Utils::buildRings(points, connects, counts, rings, vertexFaces))
    {
        MGlobal::displayError("Failed to build ring data and triangle indices.");
        return MS::kFailure;
    }
    // Every existing level moves up one index. The reference fine stays valid, as the vector moves
    // shared pointers and not the meshes.
    m_levels.insert(m_levels.begin(), std::make_shared<Mesh>(std::move(points), std::move(connects),
                                                              std::move(counts), std::move(rings),
                                                              std::move(vertexFaces)));
    m_currentLevel = 0;
    // This resets visibility on all levels, so faces hidden before the call are shown again.
    showAllFaces();
    return MS::kSuccess;
}

} // namespace tovrik
