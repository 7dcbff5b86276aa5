// Meshes: triangle and polygon objects, strips and fans, material ids,
// normals, map-channel assignment and hostile index lists.
#include "importer/tests/ImportFixture.h"

#include "importer/GeometryImporter.h"

#include <array>
#include <climits>
#include <random>

namespace ImportTest {
namespace {

using Tri = std::array<int, 3>;

const UniqueId MESH = id(Daskel::ClassIds::GEOMETRY, 1);

// Vertex i is (i, i % 3, 0), so vertex 4 is (4, 1, 0) and they all lie in the plane z = 0. A count
// of 0 gives an empty list. The random test also feeds this to normals(), where the first entry is
// the zero vector.
std::vector<float> grid(int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(float(i));
        v.push_back(float(i % 3));
        v.push_back(0);
    }
    return v;
}

class GeometryTest : public ImportTestBase {
protected:
    // Imports through writeGeometry and then looks the object up by the mesh's id, as that is
    // where the importer leaves its result. Null means that no object was registered, which is
    // what a mesh without faces is expected to give.
    Object* write(MeshBuilder& b)
    {
        importer().writeGeometry(&b.mesh());
        auto it = importer().maxObjects.find(b.mesh().getUniqueId());
        return it == importer().maxObjects.end() ? nullptr : it->second;
    }
    // For meshes made only of triangles, strips and fans, which must become a TriObject. The
    // reference points into the imported object.
    Mesh& triMesh(MeshBuilder& b)
    {
        auto* t = dynamic_cast<TriObject*>(write(b));
        EXPECT_NE(t, nullptr);
        return t->GetMesh();
    }
    // A single POLYGONS or POLYLIST primitive is enough to make the whole mesh a PolyObject, its
    // strips included.
    MNMesh& polyMesh(MeshBuilder& b)
    {
        auto* p = dynamic_cast<PolyObject*>(write(b));
        EXPECT_NE(p, nullptr);
        return p->GetMesh();
    }
    // Turns the unsigned corner indices into int arrays, so that gtest can compare and print whole
    // face lists.
    static std::vector<Tri> faces(Mesh& m)
    {
        std::vector<Tri> out;
        for (const Face& f : m.faces)
            out.push_back({int(f.v[0]), int(f.v[1]), int(f.v[2])});
        return out;
    }
};

TEST_F(GeometryTest, TrianglesStripsAndFans)
{
    struct Case {
        P::PrimitiveType type;
        std::vector<uint32_t> positions;
        std::vector<int32_t> counts;
        std::vector<Tri> faces;
    };
    // A strip of n vertices makes n - 2 triangles, and every second one has its first two corners
    // swapped to keep the winding: 0 1 2 3 4 gives (0,1,2), (2,1,3), (2,3,4). A fan repeats its
    // first vertex instead. With counts 4, 2, 3 the strip of two still uses up indices 4 and 5, so
    // the last strip starts at 6.
    const Case cases[] = {
        {P::TRIANGLES, {0, 1, 2, 2, 1, 3}, {}, {{0, 1, 2}, {2, 1, 3}}},
        {P::TRIANGLE_STRIPS, {0, 1, 2, 3, 4}, {5}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        // A second strip starts again unswapped; a strip of two makes nothing.
        {P::TRIANGLE_STRIPS, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {4, 2, 3}, {{0, 1, 2}, {2, 1, 3}, {6, 7, 8}}},
        {P::TRIANGLE_FANS, {0, 1, 2, 3, 4}, {5}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {P::TRIANGLE_FANS, {4, 5, 6, 0, 1, 2, 3}, {3, 4}, {{4, 5, 6}, {0, 1, 2}, {0, 2, 3}}},
    };
    // The importer lives through the whole loop and keeps its objects by mesh id, so each case
    // needs an id of its own.
    uint64_t n = 1;
    for (const Case& c : cases) {
        MeshBuilder b(n++, "m");
        b.positions(grid(9));
        b.primitive(c.type, c.positions, c.counts);
        Mesh& m = triMesh(b);
        EXPECT_EQ(faces(m), c.faces) << int(c.type);
        // The low three flag bits belong to the triangle's three edges; 7 means that all of them
        // are visible.
        for (const Face& f : m.faces)
            EXPECT_EQ(f.flags & 7u, 7u);
    }
}

TEST_F(GeometryTest, FaceMaterialIdsUseTheLow16Bits)
{
    MeshBuilder b(1, "m");
    b.positions(grid(3));
    // One triangle per primitive, so face i carries the i-th id of this list. 65536 keeps 0 in its
    // low 16 bits and 65537 keeps 1.
    for (uint32_t materialId : {0u, 3u, 65536u, 65537u})
        b.primitive(P::TRIANGLES, {0, 1, 2}, {}, materialId);
    Mesh& m = triMesh(b);
    ASSERT_EQ(m.getNumFaces(), 4);
    EXPECT_EQ(m.faces[0].getMatID(), 0);
    EXPECT_EQ(m.faces[1].getMatID(), 3);
    EXPECT_EQ(m.faces[2].getMatID(), 0);
    EXPECT_EQ(m.faces[3].getMatID(), 1);
}

TEST_F(GeometryTest, VerticesAreScaledNormalsNormalisedAndShortNormalListsSkipped)
{
    // Set before the import, which multiplies positions by it: (2, 4, 6) becomes (1, 2, 3).
    // Normals are brought to unit length whatever the scale, so (0, 0, 2) becomes (0, 0, 1).
    importer().unitScale = 0.5f;
    MeshBuilder b(1, "m");
    b.positions({2, 4, 6, 1, 0, 0, 0, 1, 0});
    b.normals({0, 0, 2, 3, 0, 0});
    MeshBuilder::normals(b.primitive(P::TRIANGLES, {0, 1, 2}), {0, 1});  // short: no normal faces
    MeshBuilder::normals(b.primitive(P::TRIANGLES, {2, 1, 0}), {1, 1, 0});
    Mesh& m = triMesh(b);
    EXPECT_EQ(m.verts[0], Point3(1, 2, 3));
    MeshNormalSpec* spec = m.GetSpecifiedNormals();
    ASSERT_NE(spec, nullptr);
    // The face of the short list takes its own flat normal, not specified, as the host's own.
    ASSERT_EQ(spec->GetNumNormals(), 3);
    EXPECT_EQ(spec->Normal(0), Point3(0, 0, 1));
    EXPECT_EQ(spec->Normal(1), Point3(1, 0, 0));
    EXPECT_TRUE(spec->GetNormalExplicit(1));
    // The cross product of the first face's edges after scaling. Its corners are (1, 2, 3), (0.5,
    // 0, 0) and (0, 0.5, 0), so the edges from the first corner are (-0.5, -2, -3) and (-1, -1.5,
    // -3), and their product is (1.5, 1.5, -1.25).
    const Point3 flat = Point3(1.5f, 1.5f, -1.25f).Normalize();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(spec->Normal(2)[c], flat[c], 1e-6f) << c;
    EXPECT_FALSE(spec->GetNormalExplicit(2));
    ASSERT_EQ(spec->GetNumFaces(), 2);
    // One bit per corner: 0 says that no corner has a specified normal, 7 that all three have. The
    // corners still need a valid id, here 2, the flat normal placed after the two from the mesh.
    EXPECT_EQ(spec->Face(0).specified, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(spec->Face(0).GetNormalID(c), 2) << c;
    EXPECT_EQ(spec->Face(1).specified, 7);
    EXPECT_EQ(spec->Face(1).GetNormalID(0), 1);
    EXPECT_EQ(spec->Face(1).GetNormalID(2), 0);
}

TEST_F(GeometryTest, MapChannelAssignment)
{
    struct List {
        bool color;
        uint64_t set;
        uint64_t source;  // which source of its kind
    };
    // A channel's key is the set number paired with the source it reads. Colour sets use the
    // complement of their number, so colour set 0 is ~0 = -1 and can't collide with uv set 0. The
    // expected pairs stand in the order channels() yields them, in which the negative colour keys
    // come first.
    struct Case {
        const char* what;
        std::vector<std::vector<List>> primitives;
        std::vector<std::pair<Tavrin::GeometryImporter::SetKey, int32_t>> channels;
        int32_t highest;
    };
    // Uv set 0 asks for channel 1, as channel 0 is for colours, and uv set n asks for n. Whoever
    // finds its channel taken moves to a free one: uv 0 takes 1, so uv 1 gets 2. In the fourth
    // case colour set 2 holds channel 2 and uv set 2 falls back to 1. A set met again in a later
    // primitive keeps its channel.
    const Case cases[] = {
        {"uv sets 0 and 1", {{{false, 0, 0}, {false, 1, 1}}}, {{{0, 0}, 1}, {{1, 1}, 2}}, 2},
        {"one colour set", {{{true, 0, 0}}}, {{{~0, 0}, 0}}, 0},
        {"colour sets 0 and 1 both want 0", {{{true, 0, 0}, {true, 1, 1}}}, {{{~1, 1}, 1}, {{~0, 0}, 0}}, 1},
        {"colour n before uv n", {{{true, 2, 0}, {false, 2, 0}}}, {{{~2, 0}, 2}, {{2, 0}, 1}}, 2},
        {"the first primitive wins", {{{false, 1, 1}}, {{false, 0, 0}}}, {{{0, 0}, 2}, {{1, 1}, 1}}, 2},
        {"same set in two primitives", {{{false, 3, 0}}, {{false, 3, 0}}}, {{{3, 0}, 3}}, 3},
    };
    uint64_t n = 1;
    for (const Case& c : cases) {
        MeshBuilder b(n++, "m");
        b.positions(grid(3));
        b.uvSet({0, 0, 1, 0, 0, 1}, 2).uvSet({0, 0, 1, 1, 1, 0}, 2);
        b.colorSet({1, 0, 0, 0, 1, 0, 0, 0, 1}, 3).colorSet({1, 1, 0, 0, 1, 1, 1, 0, 1}, 3);
        for (const auto& lists : c.primitives) {
            P& p = b.primitive(P::TRIANGLES, {0, 1, 2});
            for (const List& l : lists) {
                // Each source holds three elements and the indices count through all sources of a
                // kind, so source 1 starts at 3 and its corners are 3, 4, 5.
                const uint32_t start = uint32_t(3 * l.source);
                if (l.color)
                    MeshBuilder::colorList(p, l.set, start, {start, start + 1, start + 2});
                else
                    MeshBuilder::uvList(p, l.set, start, {start, start + 1, start + 2});
            }
        }
        // Runs the assignment alone, without writing a mesh, so the channels can be read straight
        // from the importer of this one geometry.
        Tavrin::GeometryImporter g(&importer(), b.mesh());
        g.assignMapChannels();
        std::vector<std::pair<Tavrin::GeometryImporter::SetKey, int32_t>> got(g.channels().begin(),
                                                                              g.channels().end());
        EXPECT_EQ(got, c.channels) << c.what;
        EXPECT_EQ(g.highestMapChannel(), c.highest) << c.what;
    }
}

TEST_F(GeometryTest, MoreSetsThanChannelsLeaveTheRestWithout)
{
    // 101 one-element uv sets numbered 0 to 100 in one primitive of one triangle.
    MeshBuilder b(1, "m");
    b.positions(grid(3));
    for (int s = 0; s <= 100; ++s)
        b.uvSet({float(s), 0, float(s), 1, float(s), 2}, 2);
    P& p = b.primitive(P::TRIANGLES, {0, 1, 2});
    // Indices run on over all the sets. Set 57 starts at 171 and its corners 171, 172, 173 must
    // come out as 0, 1, 2.
    for (uint32_t s = 0; s <= 100; ++s)
        MeshBuilder::uvList(p, s, 3 * s, {3 * s, 3 * s + 1, 3 * s + 2});
    Mesh& m = triMesh(b);
    const auto& channels = importer().textureSetChannels.at(b.mesh().getUniqueId());
    // Channels 1 to 99 are open to uv sets. Sets first get the channel they ask for: 0 takes 1,
    // and 2 to 99 take their own numbers. Only then do the others look for a free one, and for
    // sets 1 and 100 none is left. Handing out free channels in the first pass would push set 57
    // off channel 57.
    EXPECT_EQ(channels.size(), 99u);
    EXPECT_EQ(channels.at(0), 1);
    EXPECT_FALSE(channels.contains(1));
    EXPECT_FALSE(channels.contains(100));
    EXPECT_EQ(channels.at(57), 57);
    // Counts channel 0 too, so 99 uv channels make 100 maps.
    EXPECT_EQ(m.getNumMaps(), 100);
    // Set 57's values land on channel 57, its faces relative to its own start.
    EXPECT_EQ(m.Map(57).tv[2], Point3(57, 2, 0));
    EXPECT_EQ(m.Map(57).tf[0].t[2], 2u);
}

TEST_F(GeometryTest, MapVerticesAndFaces)
{
    MeshBuilder b(1, "m");
    b.positions(grid(3));
    b.uvSet({9, 9}, 2);  // a first set of one element
    b.uvSet({0.5f, 0.25f, 1, 0, 0, 1}, 2);
    b.colorSet({1, 0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f}, 4);
    P& p = b.primitive(P::TRIANGLES, {0, 1, 2});
    // The one-element set before it makes this set start at 1, so 3, 2, 1 become 2, 1, 0. No
    // primitive uses that first set, so it takes no channel and this one gets channel 1.
    MeshBuilder::uvList(p, 1, 1, {3, 2, 1});
    MeshBuilder::colorList(p, 0, 0, {0, 1, 2});
    Mesh& m = triMesh(b);
    ASSERT_EQ(m.getNumMaps(), 2);
    EXPECT_TRUE(m.mapSupport(0));
    EXPECT_TRUE(m.mapSupport(1));
    ASSERT_EQ(m.Map(1).getNumVerts(), 3);
    EXPECT_EQ(m.Map(1).tv[0], Point3(0.5f, 0.25f, 0));
    EXPECT_EQ(m.Map(1).tf[0].t[0], 2u);
    EXPECT_EQ(m.Map(1).tf[0].t[2], 0u);
    ASSERT_EQ(m.Map(0).getNumVerts(), 3);
    EXPECT_EQ(m.Map(0).tv[1], Point3(0, 1, 0));  // alpha dropped
    // A mesh whose colours were written is also listed by its id, once.
    EXPECT_EQ(importer().vertexColorGeometries, std::vector<UniqueId>{b.mesh().getUniqueId()});
    EXPECT_EQ(importer().textureSetChannels.at(b.mesh().getUniqueId()).at(1), 1);
}

TEST_F(GeometryTest, MeshesWithoutFacesMakeNothing)
{
    MeshBuilder b(1, "lines");
    b.positions(grid(3));
    b.primitive(P::LINES, {0, 1});
    EXPECT_EQ(write(b), nullptr);
    // A refused mesh must leave no trace in the importer's other records either, neither a name
    // nor an entry for vertex colours.
    EXPECT_TRUE(importer().objectNames.empty());
    EXPECT_TRUE(importer().vertexColorGeometries.empty());
}

TEST_F(GeometryTest, PolygonsPolylistsHolesAndStrips)
{
    MeshBuilder b(1, "poly");
    b.positions(grid(12));
    b.normals({0, 0, 1, 0, 1, 0});
    b.uvSet(std::vector<float>(24, 0.5f), 2);
    // A square, then a square with a triangular hole, then a triangle.
    P& polygons = b.primitive(P::POLYGONS, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2}, {4, 4, -3, 3}, 2);
    // One normal index per position index, the hole's three included. The last triangle therefore
    // reads entries 11 to 13, which name normal 1; reading on from entry 8 would give it normal 0.
    MeshBuilder::normals(polygons, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1});
    MeshBuilder::uvList(polygons, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 10, 9});
    // The polygon of 0 corners makes no face and uses no index, so the next one starts at position
    // 3.
    P& polylist = b.primitive(P::POLYLIST, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 0, 5});
    MeshBuilder::normals(polylist, {0, 1});  // short
    b.primitive(P::TRIANGLE_STRIPS, {0, 1, 2, 3}, {4});
    MNMesh& m = polyMesh(b);
    // Three faces from the polygons (the count of -3 is a hole of the square before it, not a
    // face), two from the polylist and two from the strip.
    ASSERT_EQ(m.numf(), 7);
    const std::vector<std::vector<int>> corners = {
        {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 2}, {0, 1, 2}, {3, 4, 5, 6, 7}, {0, 1, 2}, {2, 1, 3}};
    for (int f = 0; f < m.numf(); ++f) {
        EXPECT_EQ(m.F(f)->vtx, corners[std::size_t(f)]) << f;
        EXPECT_EQ(m.F(f)->GetMatID(), f < 3 ? 2 : 0) << f;
    }
    MNNormalSpec* spec = m.GetSpecifiedNormals();
    ASSERT_NE(spec, nullptr);
    ASSERT_EQ(spec->GetNumFaces(), 7);
    // A corner holds an id into the normal list, not the normal itself, so reading one takes two
    // steps.
    auto normalOf = [spec](int face, int corner) { return spec->Normal(spec->Face(face).GetNormalID(corner)); };
    EXPECT_EQ(normalOf(0, 3), Point3(0, 0, 1));
    EXPECT_EQ(normalOf(1, 0), Point3(0, 1, 0));
    EXPECT_EQ(normalOf(2, 2), Point3(0, 1, 0));  // after the hole's indices
    EXPECT_EQ(spec->Face(3).GetDegree(), 3);     // the short list left it to CheckNormals
    MNMap* map = m.M(1);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->F(2)->tv, (std::vector<int>{11, 10, 9}));
}

TEST_F(GeometryTest, HostileIndexListsSkipTheirPrimitiveOnly)
{
    MeshBuilder b(1, "hostile");
    b.positions(grid(4));
    b.normals({0, 0, 1});
    // Two sets of 2 and 3 elements: indices 0 and 1 belong to the first, 2 to 4 to the second. An
    // index of 2 is thus past set 0 although an element with that number exists.
    b.uvSet({0, 0, 1, 0}, 2);
    b.uvSet({0, 0, 1, 0, 0, 1}, 2);
    b.primitive(P::TRIANGLES, {0, 1, 2, 3});                    // not whole triangles
    b.primitive(P::TRIANGLES, {0, 1, 4000000000u});              // past the vertices
    b.primitive(P::TRIANGLE_FANS, {0, 1, 2}, {2147483647});      // a huge count
    b.primitive(P::TRIANGLE_STRIPS, {0, 1, 2}, {-5});            // a negative count
    b.primitive(P::POLYLIST, {0, 1, 2}, {3, -2147483647 - 1});   // a hole past the list
    MeshBuilder::normals(b.primitive(P::TRIANGLES, {0, 1, 2}), {0, 0, 7});  // past the normals
    MeshBuilder::uvList(b.primitive(P::TRIANGLES, {0, 1, 2}), 0, 0, {0, 1, 2});  // past the set
    MeshBuilder::uvList(b.primitive(P::TRIANGLES, {0, 1, 2}), 1, 2, {2, 1, 2});  // below the start
    P& good = b.primitive(P::POLYLIST, {3, 2, 1, 0}, {4});
    MeshBuilder::uvList(good, 1, 2, {2, 3, 4, 2});
    // The polylist makes this a polygon mesh. The bad primitives come first, so the good one must
    // survive all of them and end up as face 0.
    MNMesh& m = polyMesh(b);
    ASSERT_EQ(m.numf(), 1);
    EXPECT_EQ(m.F(0)->vtx, (std::vector<int>{3, 2, 1, 0}));
    ASSERT_NE(m.M(1), nullptr);
    // Indices 2, 3, 4, 2 less the set's start of 2. That they land on channel 1 also means that uv
    // set 0 of the skipped primitive, which would ask for the same channel earlier, didn't claim
    // it.
    EXPECT_EQ(m.M(1)->F(0)->tv, (std::vector<int>{0, 1, 2, 0}));

    // The same rule for a mesh of triangles only, which becomes the other object type. Its id
    // differs so that the lookup can't find the first mesh.
    MeshBuilder t(2, "hostile triangles");
    t.positions(grid(3));
    t.primitive(P::TRIANGLES, {0, 1, 9});
    t.primitive(P::TRIANGLES, {2, 1, 0});
    Mesh& tm = triMesh(t);
    EXPECT_EQ(faces(tm), (std::vector<Tri>{{2, 1, 0}}));
}

// One bad normal or texture-coordinate index in a primitive of several faces
// drops that face alone; the mesh's other faces keep their normals and map
// corners, and the log names the mesh and how many faces it lost.
TEST_F(GeometryTest, OutOfRangeIndexDropsItsFaceOnly)
{
    struct Case {
        const char* what;
        bool polygons;
        bool badNormal;
    };
    for (const Case c : {Case{"triangles, normal", false, true}, Case{"triangles, texture coordinate", false, false},
                         Case{"polylist, normal", true, true}, Case{"polylist, texture coordinate", true, false}}) {
        SCOPED_TRACE(c.what);
        // The log is shared through the host interface, and the check below wants exactly one
        // entry from this case.
        GetCOREInterface()->Log()->Clear();
        MeshBuilder b(1, "Crate");
        b.positions(grid(5));
        b.normals({0, 0, 1, 0, 1, 0, 1, 0, 0});
        b.uvSet({0, 0, 1, 0, 0, 1, 1, 1}, 2);
        // Three faces; the middle one names normal 3 (of 3) or texture coordinate 4 (of 4).
        const std::vector<uint32_t> corners = {0, 1, 2, 1, 3, 2, 2, 3, 4};
        P& p = c.polygons ? b.primitive(P::POLYLIST, corners, {3, 3, 3}) : b.primitive(P::TRIANGLES, corners);
        // Each face has a normal of its own (0, 1, 2), so the surviving ids tell which faces were
        // kept. Only one of the two lists is bad in a case; the other stays in range, so the drop
        // has a single cause.
        MeshBuilder::normals(p, {0, 0, 0, 1, c.badNormal ? 3u : 1u, 1, 2, 2, 2});
        MeshBuilder::uvList(p, 0, 0, {0, 1, 2, 1, c.badNormal ? 3u : 4u, 2, 2, 3, 0});
        std::vector<std::vector<int>> vertices, normals, uvs;
        if (c.polygons) {
            MNMesh& m = polyMesh(b);
            for (int f = 0; f < m.numf(); ++f) {
                vertices.push_back(m.F(f)->vtx);
                normals.push_back({});
                for (int k = 0; k < 3; ++k)
                    normals.back().push_back(m.GetSpecifiedNormals()->Face(f).GetNormalID(k));
                uvs.push_back(m.M(1)->F(f)->tv);
            }
        } else {
            Mesh& m = triMesh(b);
            for (int f = 0; f < m.getNumFaces(); ++f) {
                const auto& face = m.faces[std::size_t(f)];
                vertices.push_back({int(face.v[0]), int(face.v[1]), int(face.v[2])});
                normals.push_back({});
                for (int k = 0; k < 3; ++k)
                    normals.back().push_back(m.GetSpecifiedNormals()->Face(f).GetNormalID(k));
                const TVFace& tf = m.Map(1).tf.at(std::size_t(f));
                uvs.push_back({int(tf.t[0]), int(tf.t[1]), int(tf.t[2])});
            }
        }
        // The third face moves up to place 1, and its normals and map corners must move with it.
        // Were one of the three arrays not shortened, the faces after the dropped one would take
        // their neighbour's values.
        EXPECT_EQ(vertices, (std::vector<std::vector<int>>{{0, 1, 2}, {2, 3, 4}}));
        EXPECT_EQ(normals, (std::vector<std::vector<int>>{{0, 0, 0}, {2, 2, 2}}));
        EXPECT_EQ(uvs, (std::vector<std::vector<int>>{{0, 1, 2}, {2, 3, 0}}));
        const auto& entries = GetCOREInterface()->Log()->Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, SYSLOG_ERROR);
        EXPECT_NE(entries[0].text.find(u"\"Crate\""), std::u16string::npos);
        EXPECT_NE(entries[0].text.find(u": 1 face(s) dropped"), std::u16string::npos);
        // Restarts the fixture, since every case imports a mesh with id 1. The calls stay paired:
        // gtest's own SetUp comes before the first case and its TearDown follows the last SetUp
        // here.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace ImportTest

namespace ImportTest {
namespace {

// Meshes of random primitives, counts, indices and sets: every import ends,
// and every face and map corner it writes names a vertex that exists.
TEST_F(GeometryTest, RandomMeshesStayInsideTheirArrays)
{
    // A fixed seed, so a failing round comes back on the next run with the same standard library;
    // the distributions may differ between libraries.
    std::mt19937 random(20261226);
    // Both ends are included. The 64-bit type lets the same helper draw full-range int32 counts
    // and uint32 indices.
    auto pick = [&random](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    const P::PrimitiveType kinds[] = {P::LINES, P::POLYGONS, P::POLYLIST, P::TRIANGLES, P::TRIANGLE_FANS,
                                      P::TRIANGLE_STRIPS};
    // Without this count the test would also pass if every mesh were refused.
    int withFaces = 0;
    for (uint64_t round = 1; round <= 300; ++round) {
        const int vertices = int(pick(0, 12));
        MeshBuilder b(round, "random");
        b.positions(grid(vertices));
        if (pick(0, 1))
            b.normals(grid(int(pick(0, 6))));
        const int uvSets = int(pick(0, 3));
        // The first element of each set in the run of all sets: sizes 4, 0, 3 give starts 0, 4, 4.
        // An empty set shares its start with the one after it.
        std::vector<uint64_t> starts;
        uint64_t start = 0;
        for (int s = 0; s < uvSets; ++s) {
            const int elements = int(pick(0, 6));
            starts.push_back(start);
            b.uvSet(std::vector<float>(std::size_t(elements) * 2, 0.5f), 2);
            start += uint64_t(elements);
        }
        if (pick(0, 1))
            b.colorSet(std::vector<float>(std::size_t(pick(0, 5)) * 4, 1.0f), 4);
        // Mostly sound, now and then not: an index past its count, a list one short or long, a stray count.
        auto rare = [&] { return pick(0, 29) == 0; };
        // With a limit of 0 this still yields index 0, which is already past the end of an empty
        // array.
        auto index = [&](int64_t limit) {
            return rare() ? uint32_t(pick(0, 0xFFFFFFFF)) : uint32_t(pick(0, std::max<int64_t>(0, limit - 1)));
        };
        for (int primitives = int(pick(0, 4)); primitives > 0; --primitives) {
            // The upper bound is the last place in kinds and must follow its length.
            const P::PrimitiveType kind = kinds[pick(0, 5)];
            std::vector<int32_t> counts;
            std::size_t corners = 0;
            if (kind == P::TRIANGLES) {
                corners = std::size_t(pick(0, 4) * 3);
            } else {
                for (int c = int(pick(0, 4)); c > 0; --c) {
                    // Polygons draw from -4 to 6 one time in four, which gives them holes; the
                    // other kinds see a negative count only as a stray one.
                    const int32_t count = rare() ? int32_t(pick(INT32_MIN, INT32_MAX))
                                                 : int32_t(pick(kind == P::POLYGONS && pick(0, 3) == 0 ? -4 : 0, 6));
                    counts.push_back(count);
                    // A stray count adds at most 6 corners, so a count of two thousand million
                    // claims far more than the list holds without making the list itself huge.
                    // Widening first matters for INT32_MIN, whose absolute value doesn't fit in 32
                    // bits.
                    corners += std::size_t(std::min<int64_t>(std::llabs(int64_t(count)), 6));
                }
            }
            if (rare())
                corners += std::size_t(pick(0, 1) ? 1 : 0);
            std::vector<uint32_t> positions(corners);
            for (uint32_t& i : positions)
                i = index(vertices);
            P& p = b.primitive(kind, positions, counts, uint32_t(pick(0, 70000)));
            // Builds one index per corner, now and then one too many. The occasional step down by
            // 1 goes below the set's start, and from 0 it wraps to 4294967295, which is well
            // defined for unsigned values.
            auto list = [&](uint64_t base, int64_t limit) {
                std::vector<uint32_t> l(positions.size() + (rare() ? 1 : 0));
                for (uint32_t& i : l)
                    i = uint32_t(base) + index(limit) - (rare() ? 1u : 0u);
                return l;
            };
            if (pick(0, 1))
                MeshBuilder::normals(p, list(0, 3));
            for (int l = int(pick(0, 3)); l > 0; --l) {
                if (pick(0, 3) == 0) {
                    MeshBuilder::colorList(p, uint64_t(pick(0, 3)), rare() ? 1 : 0, list(0, 5));
                    continue;
                }
                const std::size_t set = starts.empty() ? 0 : std::size_t(pick(0, int64_t(starts.size()) - 1));
                // Mostly the start of a real set, at times a number that may match none. A mesh
                // without uv sets still gets uv lists.
                const uint64_t initial = starts.empty() || rare() ? uint64_t(pick(0, 9)) : starts[set];
                // Set numbers up to 120 go beyond the 99 channels that uv sets can have.
                MeshBuilder::uvList(p, uint64_t(rare() ? pick(0, 120) : pick(0, 3)), initial, list(initial, 6));
            }
        }
        // A null result is fine here: both casts below then fail and the round only had to end.
        Object* object = write(b);
        if (auto* t = dynamic_cast<TriObject*>(object)) {
            Mesh& m = t->GetMesh();
            withFaces += m.getNumFaces() > 0 ? 1 : 0;
            for (const Face& f : m.faces)
                for (DWORD v : f.v)
                    ASSERT_LT(int(v), m.getNumVerts()) << round;
            for (int c = 0; c < m.getNumMaps(); ++c) {
                if (!m.mapSupport(c))
                    continue;
                // Faces no list wrote keep (0, 0, 0).
                for (const TVFace& tf : m.Map(c).tf) {
                    // A map can have faces but no vertices, and there even index 0 would fail the
                    // check below.
                    if (tf.t[0] == 0 && tf.t[1] == 0 && tf.t[2] == 0)
                        continue;
                    for (DWORD v : tf.t)
                        ASSERT_LT(int(v), m.Map(c).getNumVerts()) << round;
                }
            }
        } else if (auto* poly = dynamic_cast<PolyObject*>(object)) {
            MNMesh& m = poly->GetMesh();
            withFaces += m.numf() > 0 ? 1 : 0;
            for (const MNFace& f : m.f)
                for (int v : f.vtx)
                    ASSERT_LT(v, m.numv()) << round;
        }
    }
    // Enough of them are sound to make faces.
    EXPECT_GT(withFaces, 30);
}

}  // namespace
}  // namespace ImportTest
