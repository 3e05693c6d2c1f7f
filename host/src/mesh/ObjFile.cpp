/*
 * Turns OBJ text into mesh data and mesh data back into OBJ text. Reading first parses the whole
 * file into file-wide coordinate arrays and groups of faces, and only then cuts out one mesh per
 * group that has faces, renumbering its vertices and UVs from 0. Writing goes the other way:
 * meshes are appended to one text buffer, with running bases turning per-mesh indices into
 * file-wide ones. Both directions report failure through a false return and the error string.
 */
#include "mesh/ObjFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace hostimpl {

namespace {

bool number(const std::string& s, double& out)
{
    // Succeeds only if the whole token is a finite number. strtod reports overflow through errno,
    // which it does not reset on success, so errno is cleared first. The end pointer rejects
    // trailing text such as "1.5x", and isfinite rejects "inf" and "nan", which strtod accepts.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool integer(const std::string& s, long& out)
{
    // Same whole-token rule as number(), in base 10. The result may be zero or negative; resolve()
    // decides whether it is a usable index.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

// An OBJ index (1-based, or negative from the end of what was read so far) as 0-based.
bool resolve(long index, size_t count, long& out)
{
    // With 8 entries read, 1 gives 0, 8 gives 7, -1 gives 7 and -8 gives 0, while 0, 9 and -9
    // fail. On failure out keeps its old value.
    if (index > 0 && static_cast<size_t>(index) <= count) out = index - 1;
    else if (index < 0 && static_cast<size_t>(-index) <= count) out = static_cast<long>(count) + index;
    else return false;
    return true;
}

// One polygon; v and vt run in parallel, one entry per corner, holding 0-based indices into the
// file-wide arrays.
struct Face
{
    std::vector<long> v, vt;  // vt entries -1 where the corner has none
};

struct Group
{
    std::string name;
    std::vector<Face> faces;
};

// Maya node names: letters, digits and underscores, not starting with a digit.
std::string nodeName(const std::string& s)
{
    // "2-legs" becomes "_2_legs". The cast to unsigned char matters because isalnum and isdigit
    // are undefined for negative char values.
    std::string r;
    for (char c : s) r += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    if (!r.empty() && std::isdigit(static_cast<unsigned char>(r[0]))) r = "_" + r;
    return r;
}

} // namespace

bool readObj(const std::string& path, std::vector<ObjMesh>& meshes, std::string& error)
{
    // Meshes are added only after the whole file has parsed, so an error return further down
    // leaves the list empty.
    meshes.clear();
    std::ifstream in(path);
    if (!in)
    {
        error = "File not found: " + path;
        return false;
    }
    std::vector<double> vs;  // x, y, z
    std::vector<float> us, uvv;
    // One unnamed group exists from the start, so groups.back() is valid and faces before any g or
    // o line have a place to go.
    std::vector<Group> groups(1);
    std::string line;
    int lineNo = 0;
    // Returns false so that callers can report and leave in one statement. It captures lineNo by
    // reference, so the message names the line last read, which for a continued statement is its
    // final line.
    auto bad = [&](const std::string& what) {
        error = path + " line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line))
    {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A backslash at the end continues the line.
        while (!line.empty() && line.back() == '\\')
        {
            line.pop_back();
            std::string next;
            if (!std::getline(in, next)) return bad("the file ends inside a continued line");
            ++lineNo;
            if (!next.empty() && next.back() == '\r') next.pop_back();
            line += " " + next;
        }
        // Cut after continuation lines are joined, so a # also hides the text that was joined on
        // behind it.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ss(line);
        std::string key;
        if (!(ss >> key)) continue;
        std::vector<std::string> f;
        for (std::string w; ss >> w;) f.push_back(w);
        if (key == "v" || key == "vn")
        {
            if (f.size() < 3) return bad("a " + key + " line needs three coordinates");
            double x[3];
            // Fields after the third must be numbers too but are dropped. Normals get the same
            // check, and nothing of them is stored.
            for (size_t i = 0; i < f.size(); ++i)
            {
                double d;
                if (!number(f[i], d)) return bad("\"" + f[i] + "\" is not a number");
                if (i < 3) x[i] = d;
            }
            if (key == "v") vs.insert(vs.end(), {x[0], x[1], x[2]});
        }
        else if (key == "vt")
        {
            if (f.empty()) return bad("a vt line needs a coordinate");
            // A vt line with one coordinate gets 0 for the second; a third one is checked and
            // dropped.
            double uv[2] = {0.0, 0.0};
            for (size_t i = 0; i < f.size(); ++i)
            {
                double d;
                if (!number(f[i], d)) return bad("\"" + f[i] + "\" is not a number");
                if (i < 2) uv[i] = d;
            }
            us.push_back(static_cast<float>(uv[0]));
            uvv.push_back(static_cast<float>(uv[1]));
        }
        else if (key == "f")
        {
            if (f.size() < 3) return bad("a polygon needs three vertices");
            Face face;
            for (const std::string& c : f)
            {
                std::vector<std::string> parts;
                size_t start = 0;
                // Splits at slashes and keeps empty parts: "3//5" gives "3", "" and "5", so the
                // empty middle part means a corner without a UV.
                for (size_t slash; (slash = c.find('/', start)) != std::string::npos; start = slash + 1)
                    parts.push_back(c.substr(start, slash - start));
                parts.push_back(c.substr(start));
                long vi = 0, ti = 0, resolved = 0;
                if (parts.size() > 3 || !integer(parts[0], vi)) return bad("\"" + c + "\" is not a polygon corner");
                // Indices resolve against what has been read so far, so a face can only use
                // vertices that stand above it in the file. This is also what gives negative
                // indices their meaning.
                if (!resolve(vi, vs.size() / 3, resolved))
                    return bad("vertex " + parts[0] + " does not exist (" + std::to_string(vs.size() / 3) + " read)");
                // Compares resolved indices, so with 8 vertices read, "1" and "-8" in one polygon
                // count as the same vertex.
                if (std::find(face.v.begin(), face.v.end(), resolved) != face.v.end())
                    return bad("the polygon uses vertex " + parts[0] + " twice");
                face.v.push_back(resolved);
                long t = -1;
                if (parts.size() > 1 && !parts[1].empty())
                {
                    if (!integer(parts[1], ti)) return bad("\"" + c + "\" is not a polygon corner");
                    if (!resolve(ti, us.size(), t))
                        return bad("texture coordinate " + parts[1] + " does not exist (" + std::to_string(us.size()) +
                                   " read)");
                }
                // The normal's index only has to be an integer; it is not checked against a count,
                // and ti serves as scratch space here.
                if (parts.size() > 2 && !parts[2].empty() && !integer(parts[2], ti))
                    return bad("\"" + c + "\" is not a polygon corner");
                face.vt.push_back(t);
            }
            groups.back().faces.push_back(std::move(face));
        }
        else if (key == "g" || key == "o")
        {
            const std::string name = f.empty() ? std::string() : nodeName(f[0]);
            // A group without faces yet is renamed instead of followed by a new one. Thus "g
            // default", vertices, "g box", faces, which is the layout writeObj produces, gives a
            // single group named "box".
            if (groups.back().faces.empty())
                groups.back().name = name;
            else
                groups.push_back(Group{name, {}});
        }
        // Other statements (s, usemtl, mtllib, l, p, ...) do not shape the mesh.
    }
    // getline ends the loop both at the end of the file and on a read error; bad() is set only for
    // the latter.
    if (in.bad()) return bad("the file cannot be read");

    for (const Group& g : groups)
    {
        if (g.faces.empty()) continue;
        // The group's vertices, in file order: a file of one group keeps its vertex numbering.
        std::map<long, int> vmap, tmap;
        // The maps first collect the indices in use, and numbers are given afterwards, because
        // std::map then iterates in ascending file order. A group using file vertices 7, 4 and 5
        // gets 4 as 0, 5 as 1 and 7 as 2.
        for (const Face& f : g.faces)
        {
            for (long v : f.v) vmap[v] = 0;
            for (long t : f.vt)
                if (t >= 0) tmap[t] = 0;
        }
        int next = 0;
        for (auto& e : vmap) e.second = next++;
        next = 0;
        for (auto& e : tmap) e.second = next++;
        auto data = std::make_shared<MeshDataImpl>();
        MeshGeometry& geo = *data->geometry;
        for (const auto& e : vmap)
            geo.points.emplace_back(static_cast<float>(vs[3 * e.first]), static_cast<float>(vs[3 * e.first + 1]),
                                    static_cast<float>(vs[3 * e.first + 2]));
        MeshUVSet uv;
        uv.name = "map1";
        for (const auto& e : tmap)
        {
            uv.u.push_back(us[e.first]);
            uv.v.push_back(uvv[e.first]);
        }
        for (const Face& f : g.faces)
        {
            geo.faceCounts.push_back(static_cast<int>(f.v.size()));
            for (size_t i = 0; i < f.v.size(); ++i)
            {
                geo.faceConnects.push_back(vmap[f.v[i]]);
                // uvIds is either empty, when no corner of the group has a UV, or parallel to
                // faceConnects with -1 for corners without one.
                if (!tmap.empty()) uv.uvIds.push_back(f.vt[i] >= 0 ? tmap[f.vt[i]] : -1);
            }
        }
        geo.uvSets.push_back(std::move(uv));
        geo.touchPoints();
        meshes.push_back(ObjMesh{g.name == "default" ? std::string() : g.name, data});
    }
    if (meshes.empty())
    {
        meshes.clear();
        error = path + ": the file holds no polygons";
        return false;
    }
    return true;
}

bool writeObj(const std::string& path, const std::vector<ObjExportMesh>& meshes, std::string& error)
{
    // The text is built in memory first, so an existing file is not truncated until all of it is
    // ready.
    std::ostringstream out;
    out << "# This file uses centimeters as units for non-parametric coordinates.\n\n";
    char buf[128];
    // OBJ indices start at 1 and count through the whole file. After a first mesh of 8 vertices
    // vBase is 9, so vertex 0 of the second mesh is written as 9.
    size_t vBase = 1, tBase = 1;
    for (const ObjExportMesh& m : meshes)
    {
        out << "g default\n";
        for (size_t i = 0; i + 2 < m.points.size(); i += 3)
        {
            std::snprintf(buf, sizeof buf, "v %f %f %f\n", m.points[i], m.points[i + 1], m.points[i + 2]);
            out << buf;
        }
        for (size_t i = 0; i < m.u.size(); ++i)
        {
            std::snprintf(buf, sizeof buf, "vt %f %f\n", m.u[i], m.v[i]);
            out << buf;
        }
        out << "s off\ng " << m.name << "\nusemtl initialShadingGroup\n";
        // Runs on over all polygons of the mesh, as faceConnects and uvIds are flat lists with one
        // entry per corner.
        size_t c = 0;
        for (int count : m.faceCounts)
        {
            out << "f";
            for (int k = 0; k < count; ++k, ++c)
            {
                out << " " << vBase + static_cast<size_t>(m.faceConnects[c]);
                if (!m.uvIds.empty() && m.uvIds[c] >= 0) out << "/" << tBase + static_cast<size_t>(m.uvIds[c]);
            }
            out << "\n";
        }
        vBase += m.points.size() / 3;
        tBase += m.u.size();
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
    {
        error = "Cannot write " + path;
        return false;
    }
    f << out.str();
    // Closing flushes the buffered text, so a write that fails at this late point still shows in
    // the stream state tested next.
    f.close();
    if (!f)
    {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

} // namespace hostimpl
