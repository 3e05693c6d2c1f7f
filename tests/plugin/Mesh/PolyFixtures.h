#pragma once
// Test-only polygon meshes: a cube, an open quad grid, a torus, a small Catmull-Clark
// subdivider and a ring builder that lists faces clockwise around each vertex (seen from the
// side the counter-clockwise faces face) with neighbour k the corner before the vertex in
// face k, as Maya's vertex iterator does.
#include <Eigen/Core>
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace polyfix {

using Index = unsigned int;
using Lists = std::vector<std::vector<Index>>;

struct PolyMesh
{
    std::vector<float> points;
    std::vector<Index> counts;
    std::vector<Index> connects;

    Index numVertices() const { return static_cast<Index>(points.size() / 3); }
    Eigen::Vector3f point(Index i) const { return {points[3 * i], points[3 * i + 1], points[3 * i + 2]}; }
    Lists faces() const
    {
        Lists out;
        size_t o = 0;
        for (Index c : counts)
        {
            out.emplace_back(connects.begin() + o, connects.begin() + o + c);
            o += c;
        }
        return out;
    }
};

inline void addPoint(PolyMesh& m, const Eigen::Vector3f& p)
{
    m.points.insert(m.points.end(), {p.x(), p.y(), p.z()});
}

inline void addFace(PolyMesh& m, std::vector<Index> f)
{
    m.counts.push_back(static_cast<Index>(f.size()));
    m.connects.insert(m.connects.end(), f.begin(), f.end());
}

// Unit cube around the origin, faces counter-clockwise seen from outside.
inline PolyMesh cube()
{
    PolyMesh m;
    for (int i = 0; i < 8; ++i)
        addPoint(m, Eigen::Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    addFace(m, {0, 2, 3, 1});  // -z
    addFace(m, {4, 5, 7, 6});  // +z
    addFace(m, {0, 1, 5, 4});  // -y
    addFace(m, {2, 6, 7, 3});  // +y
    addFace(m, {0, 4, 6, 2});  // -x
    addFace(m, {1, 3, 7, 5});  // +x
    return m;
}

// nx by ny quads in the z = 0 plane, facing +z.
inline PolyMesh grid(Index nx, Index ny, float size = 1.0f)
{
    PolyMesh m;
    for (Index y = 0; y <= ny; ++y)
        for (Index x = 0; x <= nx; ++x) addPoint(m, Eigen::Vector3f(size * x / nx, size * y / ny, 0.0f));
    for (Index y = 0; y < ny; ++y)
        for (Index x = 0; x < nx; ++x)
        {
            const Index a = y * (nx + 1) + x;
            addFace(m, {a, a + 1, a + nx + 2, a + nx + 1});
        }
    return m;
}

// A closed ring of quads: every vertex has valence 4, no boundary.
inline PolyMesh torus(Index nu, Index nv)
{
    PolyMesh m;
    for (Index i = 0; i < nu; ++i)
        for (Index j = 0; j < nv; ++j)
        {
            const float u = 6.2831853f * i / nu, v = 6.2831853f * j / nv;
            addPoint(m, Eigen::Vector3f((2 + std::cos(v)) * std::cos(u), (2 + std::cos(v)) * std::sin(u), std::sin(v)));
        }
    for (Index i = 0; i < nu; ++i)
        for (Index j = 0; j < nv; ++j)
        {
            const Index i1 = (i + 1) % nu, j1 = (j + 1) % nv;
            addFace(m, {i * nv + j, i1 * nv + j, i1 * nv + j1, i * nv + j1});
        }
    return m;
}

// A regular polygon of k corners in the z = 0 plane, facing +z.
inline PolyMesh polygon(Index k)
{
    PolyMesh m;
    std::vector<Index> f;
    for (Index i = 0; i < k; ++i)
    {
        const float a = 6.2831853f * i / k;
        addPoint(m, Eigen::Vector3f(std::cos(a), std::sin(a), 0.0f));
        f.push_back(i);
    }
    addFace(m, f);
    return m;
}

// A pyramid over a regular k-gon: the base facing -z, k triangles up to the apex.
inline PolyMesh pyramid(Index k)
{
    PolyMesh m = polygon(k);
    std::reverse(m.connects.begin(), m.connects.end());
    addPoint(m, Eigen::Vector3f(0.0f, 0.0f, 1.0f));
    for (Index i = 0; i < k; ++i) addFace(m, {i, (i + 1) % k, k});
    return m;
}

// Closed triangle meshes, faces counter-clockwise seen from outside.
inline PolyMesh tetrahedron()
{
    PolyMesh m;
    for (const auto& p : {Eigen::Vector3f(1, 1, 1), Eigen::Vector3f(1, -1, -1), Eigen::Vector3f(-1, 1, -1),
                          Eigen::Vector3f(-1, -1, 1)})
        addPoint(m, p);
    for (std::vector<Index> f : {std::vector<Index>{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}) addFace(m, f);
    return m;
}

inline PolyMesh octahedron()
{
    PolyMesh m;
    for (const auto& p : {Eigen::Vector3f(1, 0, 0), Eigen::Vector3f(-1, 0, 0), Eigen::Vector3f(0, 1, 0),
                          Eigen::Vector3f(0, -1, 0), Eigen::Vector3f(0, 0, 1), Eigen::Vector3f(0, 0, -1)})
        addPoint(m, p);
    for (std::vector<Index> f : {std::vector<Index>{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5},
                                 {3, 1, 5}, {0, 3, 5}})
        addFace(m, f);
    return m;
}

inline PolyMesh icosahedron()
{
    PolyMesh m;
    const float t = 1.6180340f;
    for (const auto& p : {Eigen::Vector3f(-1, t, 0), Eigen::Vector3f(1, t, 0), Eigen::Vector3f(-1, -t, 0),
                          Eigen::Vector3f(1, -t, 0), Eigen::Vector3f(0, -1, t), Eigen::Vector3f(0, 1, t),
                          Eigen::Vector3f(0, -1, -t), Eigen::Vector3f(0, 1, -t), Eigen::Vector3f(t, 0, -1),
                          Eigen::Vector3f(t, 0, 1), Eigen::Vector3f(-t, 0, -1), Eigen::Vector3f(-t, 0, 1)})
        addPoint(m, p);
    for (std::vector<Index> f :
         {std::vector<Index>{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5},
          {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}})
        addFace(m, f);
    return m;
}

// nx by ny quads, each split into two triangles along its diagonal, facing +z.
inline PolyMesh triangleGrid(Index nx, Index ny)
{
    PolyMesh m;
    for (Index y = 0; y <= ny; ++y)
        for (Index x = 0; x <= nx; ++x) addPoint(m, Eigen::Vector3f(float(x), float(y), 0.0f));
    for (Index y = 0; y < ny; ++y)
        for (Index x = 0; x < nx; ++x)
        {
            const Index a = y * (nx + 1) + x;
            addFace(m, {a, a + 1, a + nx + 2});
            addFace(m, {a, a + nx + 2, a + nx + 1});
        }
    return m;
}

// The same mesh with vertex v renumbered to order[v].
inline PolyMesh renumbered(const PolyMesh& m, const std::vector<Index>& order)
{
    PolyMesh r;
    r.points.resize(m.points.size());
    for (Index v = 0; v < m.numVertices(); ++v)
        for (int a = 0; a < 3; ++a) r.points[3 * order[v] + a] = m.points[3 * v + a];
    r.counts = m.counts;
    for (Index v : m.connects) r.connects.push_back(order[v]);
    return r;
}

// Neighbours and faces of every vertex, clockwise around it. A boundary vertex starts at the
// face whose edge to the previous corner is a border edge, so the walk covers all its faces.
inline void buildRings(const PolyMesh& m, Lists& rings, Lists& vertexFaces)
{
    const Index n = m.numVertices();
    const Lists faces = m.faces();
    rings.assign(n, {});
    vertexFaces.assign(n, {});
    Lists incident(n);
    for (Index f = 0; f < faces.size(); ++f)
        for (Index v : faces[f]) incident[v].push_back(f);
    auto around = [&](Index f, Index v, int step) {
        const auto& fc = faces[f];
        const size_t k = fc.size();
        const size_t i = std::find(fc.begin(), fc.end(), v) - fc.begin();
        return fc[(i + k + step) % k];
    };
    // The face (other than f) around v that has the corner w before v.
    auto faceWithPrev = [&](Index v, Index w, Index f) -> int {
        for (Index g : incident[v])
            if (g != f && around(g, v, -1) == w) return static_cast<int>(g);
        return -1;
    };
    auto faceWithNext = [&](Index v, Index w) -> int {
        for (Index g : incident[v])
            if (around(g, v, +1) == w) return static_cast<int>(g);
        return -1;
    };
    for (Index v = 0; v < n; ++v)
    {
        if (incident[v].empty()) continue;
        // Interior: start at the lowest face. Border: at the face whose edge to its previous
        // corner has no face on the other side.
        Index start = *std::min_element(incident[v].begin(), incident[v].end());
        bool border = false;
        for (Index g : incident[v])
            if (faceWithNext(v, around(g, v, -1)) < 0)
            {
                start = g;
                border = true;
                break;
            }
        // Neighbour k precedes v in face k; a border list ends with the far border neighbour.
        Index f = start;
        for (size_t guard = 0; guard <= incident[v].size(); ++guard)
        {
            vertexFaces[v].push_back(f);
            rings[v].push_back(around(f, v, -1));
            const Index next = around(f, v, +1);
            const int g = faceWithPrev(v, next, f);
            if (g < 0)
            {
                if (border) rings[v].push_back(next);
                break;
            }
            if (static_cast<Index>(g) == start) break;
            f = static_cast<Index>(g);
        }
    }
}

// One Catmull-Clark step. Fine vertices: the coarse vertices' points first (same order), then
// one face point per coarse face, then one edge point per coarse edge (in order of first
// occurrence). Each coarse face of k corners becomes k quads, counter-clockwise as the face.
struct Subdivided
{
    PolyMesh mesh;
    Index numVertexPoints = 0;
    Index firstFacePoint = 0;
    Index firstEdgePoint = 0;
    std::map<std::pair<Index, Index>, Index> edgePoint;  // coarse edge (lo, hi) -> fine vertex
};

inline Subdivided catmullClark(const PolyMesh& c)
{
    Subdivided s;
    const Index n = c.numVertices();
    const Lists faces = c.faces();
    const Index nf = static_cast<Index>(faces.size());
    s.numVertexPoints = n;
    s.firstFacePoint = n;
    s.firstEdgePoint = n + nf;

    std::vector<Eigen::Vector3f> facePt(nf, Eigen::Vector3f::Zero());
    for (Index f = 0; f < nf; ++f)
    {
        for (Index v : faces[f]) facePt[f] += c.point(v);
        facePt[f] /= static_cast<float>(faces[f].size());
    }
    std::map<std::pair<Index, Index>, std::vector<Index>> edgeFaces;
    std::vector<std::pair<Index, Index>> edgeOrder;
    for (Index f = 0; f < nf; ++f)
        for (size_t i = 0; i < faces[f].size(); ++i)
        {
            Index a = faces[f][i], b = faces[f][(i + 1) % faces[f].size()];
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            if (!edgeFaces.count(key)) edgeOrder.push_back(key);
            edgeFaces[key].push_back(f);
        }
    std::vector<Eigen::Vector3f> edgePt;
    for (auto& e : edgeOrder)
    {
        const auto& fs = edgeFaces[e];
        Eigen::Vector3f p = c.point(e.first) + c.point(e.second);
        if (fs.size() == 2)
            p = (p + facePt[fs[0]] + facePt[fs[1]]) / 4.0f;
        else
            p /= 2.0f;
        s.edgePoint[e] = s.firstEdgePoint + static_cast<Index>(edgePt.size());
        edgePt.push_back(p);
    }
    // Vertex points.
    std::vector<std::vector<Index>> vFaces(n);
    for (Index f = 0; f < nf; ++f)
        for (Index v : faces[f]) vFaces[v].push_back(f);
    std::vector<std::vector<std::pair<Index, Index>>> vEdges(n);
    for (auto& e : edgeOrder)
    {
        vEdges[e.first].push_back(e);
        vEdges[e.second].push_back(e);
    }
    for (Index v = 0; v < n; ++v)
    {
        const Eigen::Vector3f S = c.point(v);
        std::vector<std::pair<Index, Index>> border;
        for (auto& e : vEdges[v])
            if (edgeFaces[e].size() == 1) border.push_back(e);
        Eigen::Vector3f p = S;
        if (border.empty() && !vFaces[v].empty())
        {
            const float k = static_cast<float>(vFaces[v].size());
            Eigen::Vector3f Q = Eigen::Vector3f::Zero(), R = Eigen::Vector3f::Zero();
            for (Index f : vFaces[v]) Q += facePt[f];
            Q /= k;
            for (auto& e : vEdges[v]) R += (c.point(e.first) + c.point(e.second)) / 2.0f;
            R /= static_cast<float>(vEdges[v].size());
            p = (Q + 2.0f * R + (k - 3.0f) * S) / k;
        }
        else if (border.size() == 2 && vFaces[v].size() > 1)
        {
            const Index a = border[0].first == v ? border[0].second : border[0].first;
            const Index b = border[1].first == v ? border[1].second : border[1].first;
            p = (c.point(a) + 6.0f * S + c.point(b)) / 8.0f;
        }
        addPoint(s.mesh, p);
    }
    for (auto& p : facePt) addPoint(s.mesh, p);
    for (auto& p : edgePt) addPoint(s.mesh, p);

    for (Index f = 0; f < nf; ++f)
    {
        const auto& fc = faces[f];
        const size_t k = fc.size();
        for (size_t i = 0; i < k; ++i)
        {
            const Index v = fc[i], next = fc[(i + 1) % k], prev = fc[(i + k - 1) % k];
            addFace(s.mesh, {v, s.edgePoint[{std::min(v, next), std::max(v, next)}], s.firstFacePoint + f,
                             s.edgePoint[{std::min(v, prev), std::max(v, prev)}]});
        }
    }
    return s;
}

// One step numbered as a standard Catmull-Clark refiner numbers its vertices: face points,
// then edge points, then vertex points.
inline PolyMesh refinerNumbered(const Subdivided& s)
{
    const Index n = s.mesh.numVertices();
    const Index faces = s.firstEdgePoint - s.firstFacePoint, edges = n - s.firstEdgePoint;
    std::vector<Index> order(n);
    for (Index v = 0; v < n; ++v)
        order[v] = v < s.firstFacePoint ? faces + edges + v : v < s.firstEdgePoint ? v - s.firstFacePoint
                                                                                 : faces + (v - s.firstEdgePoint);
    return renumbered(s.mesh, order);
}

// Newell normal of a polygon.
inline Eigen::Vector3f faceNormal(const std::vector<float>& pts, const std::vector<Index>& f)
{
    Eigen::Vector3f nrm = Eigen::Vector3f::Zero();
    for (size_t i = 0; i < f.size(); ++i)
    {
        Eigen::Vector3f a(pts[3 * f[i]], pts[3 * f[i] + 1], pts[3 * f[i] + 2]);
        const Index j = f[(i + 1) % f.size()];
        Eigen::Vector3f b(pts[3 * j], pts[3 * j + 1], pts[3 * j + 2]);
        nrm += a.cross(b);
    }
    return nrm.normalized();
}

} // namespace polyfix
