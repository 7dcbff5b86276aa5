/*
 * Holds the table of primitive kinds and turns four of them, box, cylinder, sphere and plane, into
 * triangle meshes. A table row tells where each parameter lives in an object's block, so value and
 * count can read parameters by name. buildPrimitiveMesh picks a branch by class id, reads the
 * parameters through those two and adds vertices and faces through Builder. planarMap runs last,
 * since it needs the finished vertices and faces.
 */
#include "host/sdk/Primitives.h"

#include <algorithm>
#include <cmath>
#include <string>

// The number beside a name is its place in that primitive's block, so one name can sit at
// different places: "height" is 2 for the box but 1 for the cylinder. Lookups go by spelling, so
// renaming an entry means renaming it in the calls to value and count too.
const std::vector<PrimitiveType>& primitiveTypes()
{
    // Function-local: built on first use, after every constant it reads.
    static const std::vector<PrimitiveType> types = {
        {"box", BOXOBJ_CLASS_ID, false,
         {{"length", 0, TYPE_FLOAT, 10}, {"width", 1, TYPE_FLOAT, 10}, {"height", 2, TYPE_FLOAT, 10},
          {"widthsegments", 3, TYPE_INT, 1}, {"lengthsegments", 4, TYPE_INT, 1}, {"heightsegments", 5, TYPE_INT, 1},
          {"generateuvs", 6, TYPE_INT, 1}}},
        {"sphere", SPHERE_CLASS_ID, false,
         {{"radius", 0, TYPE_FLOAT, 10}, {"segments", 1, TYPE_INT, 16}, {"smooth", 2, TYPE_BOOL, 1},
          {"hemisphere", 3, TYPE_FLOAT, 0}, {"squash", 4, TYPE_FLOAT, 0}, {"recenter", 5, TYPE_INT, 0},
          {"generateuvs", 6, TYPE_INT, 1}, {"sliceon", 7, TYPE_INT, 0}, {"slicefrom", 8, TYPE_FLOAT, 0},
          {"sliceto", 9, TYPE_FLOAT, 0}}},
        {"cylinder", CYLINDER_CLASS_ID, false,
         {{"radius", 0, TYPE_FLOAT, 5}, {"height", 1, TYPE_FLOAT, 20}, {"heightsegments", 2, TYPE_INT, 1},
          {"capsegments", 3, TYPE_INT, 1}, {"sides", 4, TYPE_INT, 12}, {"smooth", 5, TYPE_BOOL, 1},
          {"sliceon", 6, TYPE_INT, 0}, {"slicefrom", 7, TYPE_FLOAT, 0}, {"sliceto", 8, TYPE_FLOAT, 0},
          {"generateuvs", 9, TYPE_INT, 1}}},
        {"torus", TORUS_CLASS_ID, false,
         {{"radius1", 0, TYPE_FLOAT, 10}, {"radius2", 1, TYPE_FLOAT, 3}, {"rotation", 2, TYPE_FLOAT, 0},
          {"twist", 3, TYPE_FLOAT, 0}, {"segments", 4, TYPE_INT, 24}, {"sides", 5, TYPE_INT, 12},
          {"smooth", 6, TYPE_INT, 2}, {"sliceon", 7, TYPE_INT, 0}, {"sliceto", 8, TYPE_FLOAT, 0},
          {"slicefrom", 9, TYPE_FLOAT, 0}, {"generateuvs", 10, TYPE_INT, 1}}},
        {"teapot", TEAPOT_CLASS_ID, false,
         {{"radius", 0, TYPE_FLOAT, 10}, {"segments", 1, TYPE_INT, 4}, {"smooth", 2, TYPE_BOOL, 1},
          {"teapart", 3, TYPE_INT, 0}, {"body", 4, TYPE_BOOL, 1}, {"handle", 5, TYPE_BOOL, 1},
          {"spout", 6, TYPE_BOOL, 1}, {"lid", 7, TYPE_BOOL, 1}, {"generateuvs", 8, TYPE_BOOL, 1}}},
        {"cone", CONE_CLASS_ID, false,
         {{"radius1", 0, TYPE_FLOAT, 10}, {"radius2", 1, TYPE_FLOAT, 0}, {"height", 2, TYPE_FLOAT, 20},
          {"heightsegments", 3, TYPE_INT, 5}, {"capsegments", 4, TYPE_INT, 1}, {"sides", 5, TYPE_INT, 24},
          {"smooth", 6, TYPE_BOOL, 1}, {"sliceon", 7, TYPE_INT, 0}, {"slicefrom", 8, TYPE_FLOAT, 0},
          {"sliceto", 9, TYPE_FLOAT, 0}, {"generateuvs", 10, TYPE_INT, 1}}},
        {"tube", TUBE_CLASS_ID, false,
         {{"radius1", 0, TYPE_FLOAT, 10}, {"radius2", 1, TYPE_FLOAT, 8}, {"height", 2, TYPE_FLOAT, 20},
          {"sides", 3, TYPE_INT, 18}, {"capsegments", 4, TYPE_INT, 1}, {"heightsegments", 5, TYPE_INT, 5},
          {"smooth", 6, TYPE_BOOL, 1}, {"sliceon", 7, TYPE_INT, 0}, {"slicefrom", 8, TYPE_FLOAT, 0},
          {"sliceto", 9, TYPE_FLOAT, 0}, {"generateuvs", 10, TYPE_INT, 1}}},
        {"geosphere", GSPHERE_CLASS_ID, true,
         {{"radius", 0, TYPE_FLOAT, 10}, {"segments", 1, TYPE_INT, 4}, {"geodesicbasetype", 2, TYPE_INT, 0},
          {"hemisphere", 3, TYPE_BOOL, 0}, {"smooth", 4, TYPE_BOOL, 1}, {"basetopivot", 5, TYPE_BOOL, 0},
          {"generateuvs", 6, TYPE_BOOL, 1}}},
        {"pyramid", PYRAMID_CLASS_ID, false,
         {{"width", 0, TYPE_FLOAT, 10}, {"depth", 1, TYPE_FLOAT, 10}, {"height", 2, TYPE_FLOAT, 10},
          {"widthsegments", 3, TYPE_INT, 1}, {"depthsegments", 4, TYPE_INT, 1}, {"heightsegments", 5, TYPE_INT, 1},
          {"generateuvs", 6, TYPE_INT, 1}}},
        {"plane", PLANE_CLASS_ID, true,
         {{"lenght", 0, TYPE_FLOAT, 10}, {"width", 1, TYPE_FLOAT, 10}, {"widthsegments", 2, TYPE_INT, 1},
          {"lenghtsegments", 3, TYPE_INT, 1}, {"density", 4, TYPE_FLOAT, 1}, {"scale", 5, TYPE_FLOAT, 1},
          {"generateuvs", 6, TYPE_INT, 1}}},
    };
    return types;
}

// Compares the whole text, case included, so "Box" does not match "box"; an unknown name gives
// null.
const PrimitiveType* findPrimitive(const std::string& name)
{
    for (const PrimitiveType& t : primitiveTypes())
        if (name == t.name)
            return &t;
    return nullptr;
}

const PrimitiveType* findPrimitive(const Class_ID& cid)
{
    for (const PrimitiveType& t : primitiveTypes())
        if (cid == t.cid)
            return &t;
    return nullptr;
}

namespace {

// Appends to a mesh it does not own, so the mesh must outlive it. Faces refer to vertices by the
// index that vertex returned.
struct Builder {
    Mesh& mesh;
    int vertex(float x, float y, float z)
    {
        mesh.verts.emplace_back(x, y, z);
        return mesh.getNumVerts() - 1;
    }
    // The corners go counter-clockwise as seen from outside, which sets the side the face looks
    // to. group is a bit mask: faces that share a bit are smoothed together.
    void tri(int a, int b, int c, DWORD group, MtlID id = 0)
    {
        Face f;
        f.setVerts(a, b, c);
        f.setEdgeVisFlags(1, 1, 1);
        f.smGroup = group;
        f.setMatID(id);
        mesh.faces.push_back(f);
    }
    // Splits along the diagonal from a to c: corners 0, 2, 3, 1 become triangles 0, 2, 3 and 0, 3,
    // 1. The corners must follow the outline in order, or the triangles overlap.
    void quad(int a, int b, int c, int d, DWORD group, MtlID id = 0)
    {
        tri(a, b, c, group, id);
        tri(a, c, d, group, id);
    }
};

float value(ParametricObject& o, const char* name)
{
    // Needs an object whose class is in the table; buildPrimitiveMesh has matched the class id
    // before it calls this.
    const PrimitiveType* t = findPrimitive(o.ClassID());
    for (const ParamSpec& s : t->params)
        if (std::string(name) == s.name)
            return t->block2 ? o.pblock2->GetFloat(ParamID(s.index)) : o.pblock->GetFloat(s.index);
    // A name the row does not list reads as zero, with no error.
    return 0.0f;
}

// The most segments or sides a primitive is built with: the block holds any
// int, and a mesh of billions of faces (or a count at the int limit, which
// overflows the ring arithmetic) would never finish.
constexpr int MOST_SEGMENTS = 200;

// Keeps the result between least and MOST_SEGMENTS: with a least of 3, a stored 1 gives 3, 12
// stays 12 and 5000 gives 200. least must not exceed 200, as std::clamp needs ordered bounds.
int count(ParametricObject& o, const char* name, int least)
{
    const PrimitiveType* t = findPrimitive(o.ClassID());
    for (const ParamSpec& s : t->params)
        if (std::string(name) == s.name)
            return std::clamp(t->block2 ? o.pblock2->GetInt(ParamID(s.index)) : o.pblock->GetInt(s.index), least,
                              MOST_SEGMENTS);
    return least;
}

// Planar texture coordinates from x and y over the bounding box.
void planarMap(Mesh& m)
{
    if (m.verts.empty())
        return;
    Point3 lo = m.verts[0], hi = m.verts[0];
    for (const Point3& p : m.verts)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    m.setMapSupport(1, 1);
    MeshMap& map = m.Map(1);
    // One texture vertex per mesh vertex, in the same order, so the map faces can reuse the mesh
    // faces' indices.
    map.setNumVerts(m.getNumVerts());
    for (int i = 0; i < m.getNumVerts(); ++i) {
        const Point3& p = m.verts[std::size_t(i)];
        // A flat extent gives 0 in place of a division by zero. On a box 10 wide, x runs from -5
        // to 5, so x = 0 maps to u = 0.5.
        float u = hi.x > lo.x ? (p.x - lo.x) / (hi.x - lo.x) : 0.0f;
        float v = hi.y > lo.y ? (p.y - lo.y) / (hi.y - lo.y) : 0.0f;
        map.tv[std::size_t(i)] = Point3(u, v, 0.0f);
    }
    map.setNumFaces(m.getNumFaces());
    for (int i = 0; i < m.getNumFaces(); ++i)
        map.tf[std::size_t(i)].setTVerts(int(m.faces[std::size_t(i)].v[0]), int(m.faces[std::size_t(i)].v[1]),
                                         int(m.faces[std::size_t(i)].v[2]));
}

}  // namespace

bool buildPrimitiveMesh(ParametricObject& o, Mesh& mesh)
{
    // The old contents go first, so the mesh is empty when the result is false.
    mesh = Mesh();
    Builder b{mesh};
    Class_ID cid = o.ClassID();
    if (cid == BOXOBJ_CLASS_ID) {
        // Width along X, length along Y, height up from the base.
        float w = value(o, "width") / 2, l = value(o, "length") / 2, h = value(o, "height");
        // The bits of the index pick the side: bit 0 is X, bit 1 is Y and bit 2 is height. v[5],
        // binary 101, is thus (w, -l, h).
        int v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = b.vertex(i & 1 ? w : -w, i & 2 ? l : -l, i & 4 ? h : 0.0f);
        // Each side has a smoothing bit of its own, so the edges stay sharp, and a material id of
        // its own. The corners are shared, so eight vertices serve twelve triangles.
        b.quad(v[0], v[2], v[3], v[1], 2, 1);  // bottom
        b.quad(v[4], v[5], v[7], v[6], 4, 0);  // top
        b.quad(v[0], v[1], v[5], v[4], 8, 4);  // front
        b.quad(v[1], v[3], v[7], v[5], 16, 3); // right
        b.quad(v[3], v[2], v[6], v[7], 32, 5); // back
        b.quad(v[2], v[0], v[4], v[6], 64, 2); // left
    } else if (cid == CYLINDER_CLASS_ID) {
        float r = value(o, "radius"), h = value(o, "height");
        int sides = count(o, "sides", 3), rings = count(o, "heightsegments", 1);
        std::vector<std::vector<int>> ring(std::size_t(rings + 1));
        for (int k = 0; k <= rings; ++k)
            for (int s = 0; s < sides; ++s) {
                float a = 2 * PI * float(s) / float(sides);
                ring[std::size_t(k)].push_back(b.vertex(r * std::cos(a), r * std::sin(a), h * float(k) / float(rings)));
            }
        // Centre points for the caps. The defaults, 12 sides and 1 segment, give 2 * 12 + 2 = 26
        // vertices, with 24 cap and 24 side triangles.
        int bottom = b.vertex(0, 0, 0), top = b.vertex(0, 0, h);
        for (int s = 0; s < sides; ++s) {
            // Joins the last side to the first vertex: with 12 sides, s = 11 gives n = 0.
            int n = (s + 1) % sides;
            // The bottom cap takes n before s and the top cap s before n, so that one looks down
            // and the other up.
            b.tri(bottom, ring[0][std::size_t(n)], ring[0][std::size_t(s)], 1, 1);
            b.tri(top, ring[std::size_t(rings)][std::size_t(s)], ring[std::size_t(rings)][std::size_t(n)], 2, 0);
            for (int k = 0; k < rings; ++k)
                b.quad(ring[std::size_t(k)][std::size_t(s)], ring[std::size_t(k)][std::size_t(n)],
                       ring[std::size_t(k + 1)][std::size_t(n)], ring[std::size_t(k + 1)][std::size_t(s)], 4, 2);
        }
    } else if (cid == SPHERE_CLASS_ID) {
        float r = value(o, "radius");
        int seg = count(o, "segments", 4);
        // Bands run over half a circle, so there are half as many as segments around it: 16
        // segments give 8 bands, with 7 rows of vertices between the poles. At least two bands
        // keep one row, which front and back below need.
        int rings = std::max(2, seg / 2);
        // Each pole is a single vertex, so the rows run from 1 to rings - 1; a row at 0 would put
        // all its vertices on one point.
        int northPole = b.vertex(0, 0, r);
        std::vector<std::vector<int>> ring;
        for (int k = 1; k < rings; ++k) {
            float phi = PI * float(k) / float(rings);
            std::vector<int> row;
            for (int s = 0; s < seg; ++s) {
                float a = 2 * PI * float(s) / float(seg);
                row.push_back(b.vertex(r * std::sin(phi) * std::cos(a), r * std::sin(phi) * std::sin(a), r * std::cos(phi)));
            }
            ring.push_back(row);
        }
        int southPole = b.vertex(0, 0, -r);
        for (int s = 0; s < seg; ++s) {
            std::size_t n = std::size_t((s + 1) % seg), c = std::size_t(s);
            b.tri(northPole, ring.front()[c], ring.front()[n], 1);
            b.tri(southPole, ring.back()[n], ring.back()[c], 1);
            for (std::size_t k = 0; k + 1 < ring.size(); ++k)
                b.quad(ring[k][c], ring[k + 1][c], ring[k + 1][n], ring[k][n], 1);
        }
    } else if (cid == PLANE_CLASS_ID) {
        float l = value(o, "lenght") / 2, w = value(o, "width") / 2;
        int a = b.vertex(-w, -l, 0), c = b.vertex(w, -l, 0), d = b.vertex(w, l, 0), e = b.vertex(-w, l, 0);
        b.quad(a, c, d, e, 1);
    } else {
        return false;
    }
    planarMap(mesh);
    return true;
}
