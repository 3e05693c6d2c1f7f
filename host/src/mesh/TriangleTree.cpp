/*
 * Builds a binary tree of bounding boxes over a mesh's fan triangles and walks it to find the
 * nearest ray hit or the closest surface point. The constructor transforms the points, cuts the
 * faces into triangles, measures them and has build split m_order recursively. A leaf holds a
 * range of m_order, whose entries index m_triangles, so the triangles themselves stay in face
 * order. Both queries leave the tree unchanged, tighten their limit with every better triangle and
 * settle exact ties by the lowest index.
 */
#include "mesh/TriangleTree.h"

#include <algorithm>
#include <cmath>

namespace hostimpl {

namespace {
// A range of up to this many triangles becomes a leaf; five triangles are already split, into two
// and three.
constexpr int kLeafSize = 4;

// Sums the squared overshoot per axis, so a point inside the box gives 0. For a box 0..1 on every
// axis and p = (3, 0.5, -1) this is 4 + 0 + 1 = 5. No triangle in the box can be nearer than this,
// which lets closestPoint skip whole subtrees.
double boxDistance2(const double lo[3], const double hi[3], const MPoint& p)
{
    double d2 = 0;
    for (int a = 0; a < 3; ++a)
    {
        const double c = p[a];
        if (c < lo[a]) d2 += (lo[a] - c) * (lo[a] - c);
        else if (c > hi[a]) d2 += (c - hi[a]) * (c - hi[a]);
    }
    return d2;
}

// Entry parameter of the ray into the box, or false when it misses [tMin, tMax].
bool rayBox(const double lo[3], const double hi[3], const MPoint& o, const double inv[3], double tMin, double tMax,
            double& tEnter)
{
    for (int a = 0; a < 3; ++a)
    {
        // A zero direction component makes inv infinite. An origin strictly between the planes
        // then gives minus and plus infinity, which narrows nothing; an origin exactly on a plane
        // gives 0 * infinity, a NaN that must not reach the min and max below.
        double t0 = (lo[a] - o[a]) * inv[a];
        double t1 = (hi[a] - o[a]) * inv[a];
        if (std::isnan(t0) || std::isnan(t1))  // direction 0 along a and origin on a slab plane
        {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        // A ray running in the negative direction meets the hi plane first.
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    tEnter = tMin;
    return true;
}
} // namespace

// Solves o + t d = p0 + u e1 + v e2 by Cramer's rule (Möller-Trumbore). t is not limited to a
// range, which is left to the caller, and the outputs are written only on a hit. For p0 = (0,0,0),
// p1 = (1,0,0), p2 = (0,1,0), o = (0.25,0.25,1) and d = (0,0,-1), det is 1, u and v are 0.25 and t
// is 1, so b0 = 0.5 and b1 = 0.25.
bool rayTriangle(const MPoint& o, const MVector& d, const MPoint& p0, const MPoint& p1, const MPoint& p2,
                 double tolerance, double& t, double& b0, double& b1)
{
    const MVector e1 = p1 - p0, e2 = p2 - p0;
    const MVector pv = d ^ e2;
    const double det = e1 * pv;
    if (std::fabs(det) < 1e-300) return false;  // ray parallel to the triangle (or degenerate)
    const double invDet = 1.0 / det;
    const MVector tv = o - p0;
    const double u = (tv * pv) * invDet;
    // The slack is in barycentric units, not in length: 0.01 accepts u from -0.01 to 1.01. A hit
    // accepted this way can return slightly negative weights.
    if (u < -tolerance || u > 1 + tolerance) return false;
    const MVector qv = tv ^ e1;
    const double v = (d * qv) * invDet;
    if (v < -tolerance || u + v > 1 + tolerance) return false;
    t = (e2 * qv) * invDet;
    b0 = 1 - u - v;
    b1 = u;
    return true;
}

// Tries corner a, corner b, edge ab, corner c, edge ac and edge bc in turn, and what is left
// projects into the interior. Dot products with ab and ac decide each case, so no normal is
// needed.
MPoint closestPointOnTriangle(const MPoint& p, const MPoint& a, const MPoint& b, const MPoint& c, double& b0,
                              double& b1)
{
    // Regions of the triangle's Voronoi diagram.
    const MVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0) { b0 = 1; b1 = 0; return a; }
    const MVector bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3) { b0 = 0; b1 = 1; return b; }
    // vc, and likewise vb and va below, is the unnormalised weight of its corner; zero or less
    // puts p on or beyond the opposite edge.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
    {
        // With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 is 2 and d3 is -2, so v
        // is 0.5 and the result is (1,0,0).
        const double v = d1 / (d1 - d3);
        b0 = 1 - v; b1 = v;
        return a + ab * v;
    }
    const MVector cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6) { b0 = 0; b1 = 0; return c; }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
    {
        const double w = d2 / (d2 - d6);
        b0 = 1 - w; b1 = 0;
        return a + ac * w;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    {
        // w runs from b to c. The weight of c is not returned but follows as 1 - b0 - b1 = w.
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        b0 = 0; b1 = 1 - w;
        return b + (c - b) * w;
    }
    const double denom = va + vb + vc;
    if (denom == 0)  // degenerate triangle: fall back to its first corner
    {
        b0 = 1; b1 = 0;
        return a;
    }
    const double v = vb / denom, w = vc / denom;
    b0 = 1 - v - w; b1 = v;
    return a + ab * v + ac * w;
}

TriangleTree::TriangleTree(const MeshGeometry& g, const MeshTopology& t, const MMatrix& matrix)
    : m_revision(g.pointsRevision)
{
    const bool identity = matrix == MMatrix::identity;
    m_points.reserve(g.points.size());
    for (const MFloatPoint& fp : g.points)
    {
        const MPoint p(fp.x, fp.y, fp.z);
        m_points.push_back(identity ? p : p * matrix);
    }
    m_triangles.reserve(t.numTriangles);
    const int nv = static_cast<int>(m_points.size());
    for (int f = 0; f < t.numFaces; ++f)
    {
        // A face with n corners gives n - 2 triangles around its first corner: (0,1,3,2) becomes
        // (0,1,3) and (0,3,2). Faces with fewer than three corners give none.
        const int b = t.faceOffsets[f], n = t.faceOffsets[f + 1] - b;
        for (int k = 1; k + 1 < n; ++k)
        {
            TreeTriangle tri{f, k - 1, {g.faceConnects[b], g.faceConnects[b + k], g.faceConnects[b + k + 1]}};
            // A vertex id outside the point array drops just this triangle. The others keep their
            // fan number, because local comes from k and not from a count.
            if (tri.v[0] < 0 || tri.v[1] < 0 || tri.v[2] < 0 || tri.v[0] >= nv || tri.v[1] >= nv || tri.v[2] >= nv)
                continue;
            m_triangles.push_back(tri);
        }
    }
    // build permutes m_order alone, so the triangle indices that the queries return keep their
    // meaning.
    m_order.resize(m_triangles.size());
    for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = static_cast<int>(i);
    m_bounds.resize(9 * m_triangles.size());
    for (size_t i = 0; i < m_triangles.size(); ++i)
    {
        double* b = &m_bounds[9 * i];
        const TreeTriangle& tri = m_triangles[i];
        for (int a = 0; a < 3; ++a)
        {
            const double x = m_points[tri.v[0]][a], y = m_points[tri.v[1]][a], z = m_points[tri.v[2]][a];
            b[a] = std::min(x, std::min(y, z));
            b[3 + a] = std::max(x, std::max(y, z));
            b[6 + a] = (x + y + z) / 3;
        }
    }
    m_nodes.reserve(2 * m_triangles.size() / kLeafSize + 2);
    // This first call makes the root node 0, where both queries start. An empty mesh leaves
    // m_nodes empty, which they check for.
    if (!m_triangles.empty()) build(0, static_cast<int>(m_order.size()));
    m_bounds.clear();
    m_bounds.shrink_to_fit();
}

// Makes the node for m_order[begin, end) and returns its index. The slot is claimed before the
// children are built, but filled from a local copy afterwards: the recursion may reallocate
// m_nodes, and a reference held across it would dangle.
int TriangleTree::build(int begin, int end)
{
    const int id = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    Node node;
    // The inverted box lets the first triangle set both ends. clo and chi bound the triangle
    // centres in the same way, for choosing the split axis.
    for (int a = 0; a < 3; ++a) { node.lo[a] = std::numeric_limits<double>::max(); node.hi[a] = -node.lo[a]; }
    double clo[3], chi[3];
    for (int a = 0; a < 3; ++a) { clo[a] = node.lo[a]; chi[a] = node.hi[a]; }
    for (int i = begin; i < end; ++i)
    {
        const double* b = &m_bounds[9 * static_cast<size_t>(m_order[i])];
        for (int a = 0; a < 3; ++a)
        {
            node.lo[a] = std::min(node.lo[a], b[a]);
            node.hi[a] = std::max(node.hi[a], b[3 + a]);
            clo[a] = std::min(clo[a], b[6 + a]);
            chi[a] = std::max(chi[a], b[6 + a]);
        }
    }
    if (end - begin <= kLeafSize)
    {
        node.begin = begin;
        node.end = end;
        m_nodes[id] = node;
        return id;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
    // Splitting by count along the axis of widest centre spread leaves neither half empty, even
    // when all centres coincide, so the recursion ends. Ten triangles become 5 and 5, then 2 and 3
    // each.
    const int mid = (begin + end) / 2;
    std::nth_element(m_order.begin() + begin, m_order.begin() + mid, m_order.begin() + end, [&](int x, int y) {
        return m_bounds[9 * static_cast<size_t>(x) + 6 + axis] < m_bounds[9 * static_cast<size_t>(y) + 6 + axis];
    });
    node.left = build(begin, mid);
    node.right = build(mid, end);
    m_nodes[id] = node;
    return id;
}

TriangleTree::RayHit TriangleTree::intersect(const MPoint& o, const MVector& d, double tMin, double tMax,
                                             double tolerance) const
{
    RayHit best;
    if (m_nodes.empty()) return best;
    const double inv[3] = {1.0 / d.x, 1.0 / d.y, 1.0 / d.z};
    // Median splits keep the depth near log2(triangles / leaf size): a fixed stack is plenty.
    int stack[256];
    int top = 0;
    stack[top++] = 0;
    // Shrinks with each accepted hit. Passed to rayBox as the upper limit, it discards boxes the
    // ray enters beyond the best hit so far.
    double bestT = tMax;
    while (top > 0)
    {
        const Node& n = m_nodes[stack[--top]];
        double enter;
        if (!rayBox(n.lo, n.hi, o, inv, tMin, bestT, enter)) continue;
        if (n.left >= 0)
        {
            stack[top++] = n.right;
            stack[top++] = n.left;
            continue;
        }
        for (int i = n.begin; i < n.end; ++i)
        {
            const TreeTriangle& tri = m_triangles[m_order[i]];
            double t, b0, b1;
            if (!rayTriangle(o, d, m_points[tri.v[0]], m_points[tri.v[1]], m_points[tri.v[2]], tolerance, t, b0, b1))
                continue;
            if (t < tMin || t > bestT) continue;
            if (best.hit && t == bestT && m_order[i] > best.triangle) continue;  // ties: lowest triangle
            bestT = t;
            best.hit = true;
            best.t = t;
            best.triangle = m_order[i];
            best.b0 = b0;
            best.b1 = b1;
        }
    }
    return best;
}

TriangleTree::Closest TriangleTree::closestPoint(const MPoint& q, double maxDistance) const
{
    Closest best;
    if (m_nodes.empty()) return best;
    // Squaring a distance this large, the default included, would overflow to infinity, so the
    // limit is capped at the largest double.
    double bestD2 = maxDistance >= std::sqrt(std::numeric_limits<double>::max())
                        ? std::numeric_limits<double>::max()
                        : maxDistance * maxDistance;
    std::pair<double, int> stack[256];
    int top = 0;
    stack[top++] = {boxDistance2(m_nodes[0].lo, m_nodes[0].hi, q), 0};
    while (top > 0)
    {
        const auto [d2, id] = stack[--top];
        // bestD2 may have shrunk since this node was pushed. Equal distances still go on, so that
        // a tied triangle with a lower index can be found.
        if (d2 > bestD2) continue;
        const Node& n = m_nodes[id];
        if (n.left >= 0)
        {
            const double dl = boxDistance2(m_nodes[n.left].lo, m_nodes[n.left].hi, q);
            const double dr = boxDistance2(m_nodes[n.right].lo, m_nodes[n.right].hi, q);
            // Nearer child on top of the stack.
            if (dl < dr)
            {
                stack[top++] = {dr, n.right};
                stack[top++] = {dl, n.left};
            }
            else
            {
                stack[top++] = {dl, n.left};
                stack[top++] = {dr, n.right};
            }
            continue;
        }
        for (int i = n.begin; i < n.end; ++i)
        {
            const int ti = m_order[i];
            const TreeTriangle& tri = m_triangles[ti];
            double b0, b1;
            const MPoint c =
                closestPointOnTriangle(q, m_points[tri.v[0]], m_points[tri.v[1]], m_points[tri.v[2]], b0, b1);
            const MVector diff = c - q;
            const double dd = diff * diff;
            // The limit is inclusive: a point exactly at maxDistance counts.
            if (dd > bestD2) continue;
            if (best.found && dd == bestD2 && ti > best.triangle) continue;  // ties: lowest triangle
            bestD2 = dd;
            best.found = true;
            best.distance2 = dd;
            best.triangle = ti;
            best.point = c;
            best.b0 = b0;
            best.b1 = b1;
        }
    }
    return best;
}

} // namespace hostimpl
