/*
 * Stamps the clone and wrinkle brushes on small grids and checks the result against the reference
 * points held in Brush::sReferencePointsArray. Each test fills that shared array before
 * initStroke, because the stamp's meshIndex picks the entry to use, and the fixture empties it
 * afterwards. Clone results are mostly read from m_deltas, which run parallel to m_indices, and
 * compared with cloneDeltas, a plain computation of the same stamp. Wrinkle results are read from
 * the mesh's points instead, since that brush's deltas are expected to be zero even when the
 * points move.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "BrushFixtures.h"
#include "Context/Tools/SculptTool/Brushes/CloneBrush.h"
#include "Context/Tools/SculptTool/Brushes/WrinkleBrush.h"
#include "HostTesting.h"
#include "MeshDeformer/MeshDeformer.h"

using namespace tovrik;
using brushfix::point;
using brushfix::stamp;
using brushfix::vid;

namespace {

using ReferenceBrushes = brushfix::BrushTest;


// The clone stamp as first principles give it: both whole arrays smoothed over the stamp's vertices,
// a frame pair for every triangle, the mean turn of the detail over each vertex's triangles.
std::vector<Eigen::Vector3f> cloneDeltas(const Mesh& mesh, const std::vector<float>& ref,
                                         const std::vector<std::int32_t>& ids, const SculptData& s)
{
    using Row = MeshDeformer::RowMatrixX3f;
    const Row R = EigenUtils::asEigenConst(ref);
    const Row P = EigenUtils::asEigenConst(mesh.activePoints());
    Row SR(R.rows(), 3), SP(P.rows(), 3);
    // Both arrays get the same neighbours, ids and last argument, so equal inputs smooth to equal
    // surfaces and any difference between the frames below comes from the shapes themselves.
    MeshDeformer::smoothPoints(R, SR, mesh.m_vertexNeighbors, ids, 10);
    MeshDeformer::smoothPoints(P, SP, mesh.m_vertexNeighbors, ids, 10);
    const auto& T = mesh.m_triangles;
    std::vector<Eigen::Matrix3f> M(T.size() / 3);
    for (size_t t = 0; t < M.size(); ++t)
    {
        auto frame = [&](const Row& X) {
            return EigenUtils::buildMatrixFromVertices(X.row(T[3 * t]).transpose(), X.row(T[3 * t + 1]).transpose(),
                                                       X.row(T[3 * t + 2]).transpose());
        };
        // Carries the triangle's frame on the smoothed reference onto its frame on the smoothed
        // sculpt. Where the two surfaces agree this is the identity and the detail is not turned.
        M[t] = frame(SP) * frame(SR).inverse();
    }
    std::vector<Eigen::Vector3f> out;
    for (const std::int32_t v : ids)
    {
        // The detail is what smoothing took away from the reference at this vertex.
        const Eigen::Vector3f d = (R.row(v) - SR.row(v)).transpose();
        Eigen::Vector3f m = Eigen::Vector3f::Zero();
        for (const unsigned int t : mesh.m_vertexTriangles[v]) m += M[t] * d;
        // Every stamped vertex must belong to at least one triangle, as it does on these grids, or
        // this would divide by zero.
        m /= float(mesh.m_vertexTriangles[v].size());
        // Only the direction of the mean is kept; the length goes back to that of the detail,
        // because the frames can stretch it and averaging can shorten it. A mean near zero has no
        // usable direction and counts as no detail.
        const Eigen::Vector3f turned = m.norm() > 1e-6f ? Eigen::Vector3f(m.normalized() * d.norm()) : Eigen::Vector3f::Zero();
        const Eigen::Vector3f p = P.row(v).transpose();
        const float w = Brush::calculateFalloff(std::min((p - s.center).norm() / s.radius, 1.0f));
        // The target is the smoothed sculpt plus the turned detail. If reference and sculpt are
        // the same, that sum is p itself and the delta is zero. A freeze weight of 1 lets the full
        // step through, 0 none of it.
        out.push_back((SP.row(v).transpose() + turned - p) * s.intensity * w * mesh.m_freezeWeights[v]);
    }
    return out;
}

} // namespace

TEST_F(ReferenceBrushes, MissingOrMismatchedReferencesWarnAndEndTheStamp)
{
    auto mesh = brushfix::grid(4);
    const std::vector<float> fits = mesh->activePoints();
    // Nine vertices against the 25 of the 4 x 4 grid. The last case puts this array second, behind
    // one that fits, so the count must be checked on the entry that meshIndex selects.
    const std::vector<float> coarse(3 * 9, 0.0f);
    const struct { std::vector<std::vector<float>> refs; std::int32_t meshIndex; std::string text; } cases[] = {
        {{}, 0, "Reference points empty."},
        {{fits}, 1, "Reference points array does not have enough entries."},
        {{fits}, -1, "Reference points array does not have enough entries."},
        {{coarse}, 0, "Reference points do not match mesh vertex count."},
        {{fits, coarse}, 1, "Reference points do not match mesh vertex count."},
    };
    for (const auto& c : cases)
    {
        Brush::sReferencePointsArray = c.refs;
        std::shared_ptr<Brush> brushes[] = {std::make_shared<CloneBrush>(), std::make_shared<WrinkleBrush>()};
        for (auto& brush : brushes)
        {
            hosttest::clearRecords();
            // All cases and both brushes share one mesh, so the list is emptied first; whatever it
            // holds afterwards came from this stamp.
            mesh->m_changedVertices.clear();
            const std::vector<float> before = mesh->activePoints();
            SculptData s = stamp(Eigen::Vector3f(2, 2, 0), 1.5f);
            s.meshIndex = c.meshIndex;
            brush->initStroke(mesh.get(), s);
            brush->stroke(s);
            brush->applyStrokeDeltas();
            const std::string name = brush->getName() == "clone" ? "CloneBrush: " : "WrinkleBrush: ";
            EXPECT_EQ(hosttest::warnings(), std::vector<std::string>({name + c.text})) << name << c.text;
            EXPECT_TRUE(brush->m_indices.empty());
            EXPECT_TRUE(mesh->m_changedVertices.empty()); // ended before the sphere query
            EXPECT_EQ(mesh->activePoints(), before);
        }
    }
}

TEST_F(ReferenceBrushes, EachMeshUsesItsOwnReferenceEntry)
{
    auto first = brushfix::wavedGrid(), second = brushfix::wavedGrid();
    Brush::sReferencePointsArray = {first->activePoints()};
    CloneBrush a, b;
    SculptData s = stamp(Eigen::Vector3f(4, 4, 0), 2.5f);
    a.initStroke(first.get(), s);
    a.stroke(s);
    EXPECT_TRUE(hosttest::warnings().empty());
    EXPECT_FALSE(a.m_indices.empty());
    // The array still has one entry, so index 1 is past its end. The second mesh has the same
    // shape as the first, which leaves the index as the only reason for the warning.
    s.meshIndex = 1;
    b.initStroke(second.get(), s);
    b.stroke(s);
    EXPECT_EQ(hosttest::warnings(),
              std::vector<std::string>({"CloneBrush: Reference points array does not have enough entries."}));
    EXPECT_TRUE(b.m_indices.empty());
}

TEST_F(ReferenceBrushes, CloneFromTheSculptItselfChangesNothing)
{
    auto mesh = brushfix::wavedGrid();
    Brush::sReferencePointsArray = {mesh->activePoints()};
    CloneBrush brush;
    const SculptData s = stamp(Eigen::Vector3f(4, 4, 0), 3.0f);
    brush.initStroke(mesh.get(), s);
    brush.stroke(s);
    // Guards the loop below, which would pass without checking a thing if the stamp had found no
    // vertices.
    ASSERT_GT(brush.m_indices.size(), 20u);
    for (const auto& d : brush.m_deltas) EXPECT_LT(d.norm(), 1e-5f);
}

TEST_F(ReferenceBrushes, CloneMatchesTheWholeMeshComputationAlsoAtTheBorder)
{
    auto mesh = brushfix::wavedGrid();
    std::vector<float> ref = mesh->activePoints();
    // The cosine adds detail and the 0.1 * y term tilts the sheet, so the frames really turn. At x
    // = 0, y = 1 the point rises by 0.2 + 0.1 = 0.3.
    for (size_t i = 0; i < ref.size(); i += 3) ref[i + 2] += 0.2f * std::cos(2.1f * ref[i]) + 0.1f * ref[i + 1];
    Brush::sReferencePointsArray = {ref};
    // Vertex (1, 1) lies about 4.2 from the first centre, outside the radius of 2.6, but well
    // inside the second stamp, which therefore also tests partial freezing. That stamp reaches
    // over two edges of the grid, where vertices have fewer neighbours and triangles.
    mesh->m_freezeWeights[vid(8, 1, 1)] = 0.25f;
    for (const Eigen::Vector3f c : {Eigen::Vector3f(4, 4, 0), Eigen::Vector3f(1, 0.5f, 0)})
    {
        CloneBrush brush;
        const SculptData s = stamp(c, 2.6f, 0.7f);
        brush.initStroke(mesh.get(), s);
        brush.stroke(s);
        ASSERT_FALSE(brush.m_indices.empty());
        // The deltas have not been applied, so the mesh still holds the positions the brush
        // started from.
        const auto expected = cloneDeltas(*mesh, ref, brush.m_indices, s);
        float largest = 0.0f;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_LT((brush.m_deltas[k] - expected[k]).norm(), 1e-5f) << "vertex " << brush.m_indices[k];
            largest = std::max(largest, expected[k].norm());
        }
        EXPECT_GT(largest, 0.01f); // the case does move something
    }
}

TEST_F(ReferenceBrushes, CloneCarriesABumpTurnedWithTheSurface)
{
    // Reference: a flat grid with its centre raised. Sculpt: the flat grid stood upright (its +z
    // normal turned to -y). The stamp raises the centre along the sculpt's own normal.
    const Eigen::Matrix3f turn = Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitX()).toRotationMatrix();
    auto mesh = brushfix::grid(8);
    std::vector<float> ref = mesh->activePoints();
    const std::int32_t centre = vid(8, 4, 4);
    ref[3 * centre + 2] = 0.5f;
    // The turn sends (x, y, 0) to (x, 0, y), so the centre moves from (4, 4, 0) to (4, 0, 4).
    for (std::int32_t v = 0; v < 81; ++v) brushfix::setPoint(*mesh, v, turn * point(*mesh, v));
    // setPoint writes only the active points, so the other buffer is brought in line, and the ray
    // index, built for the lying grid, is built again for the upright one.
    mesh->m_pointsB = mesh->m_pointsA;
    mesh->rebuildAccel();
    Brush::sReferencePointsArray = {ref};

    CloneBrush brush;
    const SculptData s = stamp(point(*mesh, centre), 2.5f);
    brush.initStroke(mesh.get(), s);
    brush.stroke(s);
    const auto it = std::find(brush.m_indices.begin(), brush.m_indices.end(), centre);
    ASSERT_NE(it, brush.m_indices.end());
    const Eigen::Vector3f d = brush.m_deltas[size_t(it - brush.m_indices.begin())];
    // The bump's height over its smoothed self, now along the sculpt's normal.
    const auto expected = cloneDeltas(*mesh, ref, brush.m_indices, s)[size_t(it - brush.m_indices.begin())];
    EXPECT_GT(d.norm(), 0.2f);
    EXPECT_NEAR(d.norm(), expected.norm(), 1e-5f);
    // A cosine above 0.99 allows about 8 degrees between the delta and the sculpt's normal.
    EXPECT_GT(d.normalized().dot(turn * Eigen::Vector3f::UnitZ()), 0.99f);
    brush.applyStrokeDeltas();
    // The upright sheet passes through the origin, so this dot product is the centre's height
    // above it.
    EXPECT_GT(point(*mesh, centre).dot(turn * Eigen::Vector3f::UnitZ()), 0.2f);
}

TEST_F(ReferenceBrushes, WrinkleTowardAShorterReferencePullsTheStampTogether)
{
    auto mesh = brushfix::grid(8);
    const std::int32_t centre = vid(8, 4, 4), frozen = vid(8, 5, 4);
    mesh->m_freezeWeights[frozen] = 0.0f; // the mask does not hold this brush
    const std::vector<float> before = mesh->activePoints();
    std::vector<float> ref = before;
    for (float& x : ref) x *= 0.5f; // every spring half as long
    Brush::sReferencePointsArray = {ref};

    WrinkleBrush brush;
    const SculptData s = stamp(point(*mesh, centre), 2.5f);
    brush.initStroke(mesh.get(), s);
    brush.stroke(s);
    brush.applyStrokeDeltas();
    for (const auto& d : brush.m_deltas) EXPECT_EQ(d, Eigen::Vector3f::Zero());

    // These four started exactly 1 from the centre. The frozen one is among them and must come
    // closer too.
    for (const std::int32_t n : {vid(8, 3, 4), frozen, vid(8, 4, 3), vid(8, 4, 5)})
        EXPECT_LT((point(*mesh, n) - point(*mesh, centre)).norm(), 0.95f) << n;
    EXPECT_GT((point(*mesh, frozen) - Eigen::Vector3f(5, 4, 0)).norm(), 0.01f);
    const auto moved = brushfix::moved(before, mesh->activePoints());
    for (std::int32_t v = 0; v < 81; ++v)
    {
        if (std::find(brush.m_indices.begin(), brush.m_indices.end(), v) == brush.m_indices.end())
            EXPECT_EQ(moved[v], Eigen::Vector3f::Zero()) << v;
        // The halved reference also lies in z = 0, so no spring has a reason to pull out of the
        // plane.
        EXPECT_LT(std::abs(moved[v].z()), 1e-6f); // a flat sheet stays flat
    }
}

TEST_F(ReferenceBrushes, WrinkleAtRestOrWithoutSpringsMovesNothing)
{
    for (const bool springs : {true, false})
    {
        hosttest::clearRecords();
        auto mesh = brushfix::wavedGrid();
        if (!springs) mesh->m_springs.clear();
        // With the sculpt as its own reference, the springs already have their rest length.
        Brush::sReferencePointsArray = {mesh->activePoints()};
        const std::vector<float> before = mesh->activePoints();
        WrinkleBrush brush;
        const SculptData s = stamp(Eigen::Vector3f(4, 4, 0), 2.5f);
        brush.initStroke(mesh.get(), s);
        brush.stroke(s);
        // Read straight after stroke, without applyStrokeDeltas, so this covers what the stamp
        // itself does to the points.
        const auto moved = brushfix::moved(before, mesh->activePoints());
        for (const auto& m : moved) EXPECT_LT(m.norm(), 1e-5f);
        EXPECT_EQ(hosttest::warnings(), springs ? std::vector<std::string>()
                                                : std::vector<std::string>({"WrinkleBrush: mesh has no particle data."}));
    }
}
