// Mesh primitives: how indices are distributed and faces counted, source problems.
#include "LoaderTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace LoaderTest;

namespace {

// A mesh with eight positions (stride 3), four normals, two uv sources and `primitive`;
// the vertices element holds the positions unless told otherwise.
std::string meshDocument(const std::string& primitive, const std::string& extraSources = std::string(),
                         const std::string& vertexInputs = R"(<input semantic="POSITION" source="#pos"/>)") {
    return document14(R"(<library_geometries><geometry id="g"><mesh>
  <source id="pos"><float_array id="pos-a" count="24">0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</float_array>
    <technique_common><accessor source="#pos-a" count="8" stride="3"/></technique_common></source>
  <source id="nrm"><float_array id="nrm-a" count="12">0 0 1 0 0 -1 1 0 0 -1 0 0</float_array>
    <technique_common><accessor source="#nrm-a" count="4" stride="3"/></technique_common></source>
  <source id="uv0"><float_array id="uv0-a" count="4">0 0 1 1</float_array>
    <technique_common><accessor source="#uv0-a" count="2" stride="2"/></technique_common></source>
  <source id="uv1"><float_array id="uv1-a" count="4">0.5 0.5 0.25 0.25</float_array>
    <technique_common><accessor source="#uv1-a" count="2" stride="2"/></technique_common></source>)" +
                      extraSources + R"(
  <vertices id="v">)" + vertexInputs + R"(</vertices>
  )" + primitive + R"(
</mesh></geometry></library_geometries>)");
}

// A fresh loader and writer for each call, so nothing carries over from one document to the next.
// The text must hold exactly one geometry that gets written. The mesh is returned by value and
// outlives the writer; when no mesh arrived, an empty copy is returned, so the caller's checks
// fail in an orderly way instead of reading past the end.
GeometryCopy loadMesh(const std::string& text, RecordingErrors* errors = nullptr) {
    Morrask::DocumentLoader loader(errors);
    RecordingWriter writer;
    EXPECT_TRUE(loadText(loader, writer, text));
    EXPECT_EQ(writer.geometries.size(), 1u);
    return writer.geometries.empty() ? GeometryCopy() : writer.geometries[0];
}

// With a single input at offset 0 each value of a p is one whole vertex, which lets the cases
// below read index lists and vertex counts directly.
const char* const VERTEX_ONLY = R"(<input semantic="VERTEX" source="#v" offset="0"/>)";

}  // namespace

TEST(MeshLoader, PrimitivesDistributeIndicesAndCountFaces) {
    struct Case {
        const char* name;
        std::string primitive;
        // 0 when no whole face is left: the mesh is still written, but without this primitive.
        size_t primitives;
        int32_t type;
        // Strips and fans count triangles, two fewer than their vertices: a fan of five gives 3. A
        // line strip counts segments, one fewer than its vertices: three give 2. Polygons count
        // without their holes.
        uint64_t faces;
        // Holds the vertices of kept faces alone. With a vcount of 4 4 and five indices, the first
        // quad keeps 0 1 2 3, and index 4 goes with the face that could not be filled.
        std::vector<uint32_t> positions;
        // One entry for each polygon, strip or fan, with holes as negative entries after their
        // polygon: a quad, two triangular holes and a triangle give 4, -3, -3, 3, which is 2
        // faces. The sizes add up to the 13 positions.
        std::vector<int32_t> counts;
        // Strips or fans that were kept, so two strips of which one is too short give 1.
        uint64_t groups;
        // The loader error that names what the primitive left out; none when empty.
        std::string leftOut = "";
    };
    const std::string v = VERTEX_ONLY;
    // Two kinds of loss are expected without an error: the holes of a ph whose p is empty, and a
    // line strip of one vertex. A triangle strip of two vertices is dropped too, but reported. A
    // polylist without vcount has no faces at all, so its 3 vertices all count as left over. In
    // the last case the inputs take 2 values for a vertex and the p holds 1, so not even one
    // vertex is complete.
    const Case cases[] = {
        {"triangles", "<triangles count=\"2\">" + v + "<p>0 1 2 0 2 3</p></triangles>", 1,
         Daskel::MeshPrimitive::TRIANGLES, 2, {0, 1, 2, 0, 2, 3}, {}, 0},
        {"too few for a triangle", "<triangles count=\"1\">" + v + "<p>0 1</p></triangles>", 0, 0, 0, {}, {}, 0,
         "a triangles element: 2 vertices past its last whole triangle."},
        {"one index past a triangle", "<triangles count=\"1\">" + v + "<p>0 1 2 0</p></triangles>", 1,
         Daskel::MeshPrimitive::TRIANGLES, 1, {0, 1, 2}, {}, 0, "a triangles element: 1 vertex past its last whole triangle."},
        {"polylist", "<polylist count=\"2\">" + v + "<vcount>4 3</vcount><p>0 1 2 3 4 5 6</p></polylist>", 1,
         Daskel::MeshPrimitive::POLYLIST, 2, {0, 1, 2, 3, 4, 5, 6}, {4, 3}, 0},
        {"polylist short of its vcount", "<polylist count=\"2\">" + v + "<vcount>4 4</vcount><p>0 1 2 3 4</p></polylist>",
         1, Daskel::MeshPrimitive::POLYLIST, 1, {0, 1, 2, 3}, {4}, 0,
         "a polylist element: 1 face of its vcount whose vertices it does not hold."},
        {"polylist past its vcount", "<polylist count=\"1\">" + v + "<vcount>3</vcount><p>0 1 2 3 4</p></polylist>", 1,
         Daskel::MeshPrimitive::POLYLIST, 1, {0, 1, 2}, {3}, 0, "a polylist element: 2 vertices past the faces of its vcount."},
        {"polylist without vcount", "<polylist count=\"1\">" + v + "<p>0 1 2</p></polylist>", 0, 0, 0, {}, {}, 0,
         "a polylist element: 3 vertices past the faces of its vcount."},
        {"polygons with two holes",
         "<polygons count=\"1\">" + v + "<ph><p>0 1 2 3</p><h>4 5 6</h><h>7 6 5</h></ph><p>0 1 2</p></polygons>", 1,
         Daskel::MeshPrimitive::POLYGONS, 2, {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 0, 1, 2}, {4, -3, -3, 3}, 0},
        {"ph with an empty p skips its holes",
         "<polygons count=\"1\">" + v + "<ph><p></p><h>4 5 6</h></ph><p>0 1 2</p></polygons>", 1,
         Daskel::MeshPrimitive::POLYGONS, 1, {0, 1, 2}, {3}, 0},
        {"tristrips drop a strip of two",
         "<tristrips count=\"2\">" + v + "<p>0 1 2 3</p><p>4 5</p></tristrips>", 1,
         Daskel::MeshPrimitive::TRIANGLE_STRIPS, 2, {0, 1, 2, 3}, {4}, 1,
         "a tristrips element: 1 strip or fan of fewer than three vertices."},
        {"a fan of five", "<trifans count=\"1\">" + v + "<p>0 1 2 3 4</p></trifans>", 1,
         Daskel::MeshPrimitive::TRIANGLE_FANS, 3, {0, 1, 2, 3, 4}, {5}, 1},
        {"linestrips drop a strip of one", "<linestrips count=\"2\">" + v + "<p>0 1 2</p><p>3</p></linestrips>", 1,
         Daskel::MeshPrimitive::LINE_STRIPS, 2, {0, 1, 2}, {3}, 1},
        {"lines, one primitive per p", "<lines count=\"2\">" + v + "<p>0 1 2 3</p></lines>", 1,
         Daskel::MeshPrimitive::LINES, 2, {0, 1, 2, 3}, {}, 0},
        {"a tuple cut short", "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                              "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/><p>0</p></triangles>",
         0, 0, 0, {}, {}, 0, "a triangles element: 1 index value of vertices cut short (a vertex takes 2)."},
    };
    for (const Case& c : cases) {
        // A new handler for each case, since the checks below count its errors.
        RecordingErrors errors;
        const GeometryCopy mesh = loadMesh(meshDocument(c.primitive), &errors);
        if (c.leftOut.empty()) {
            EXPECT_TRUE(errors.errors.empty()) << c.name << ": " << errors.errors[0].message;
        } else {
            // An assertion, not an expectation, because the next lines read the first error.
            ASSERT_EQ(errors.errors.size(), 1u) << c.name;
            // Leftovers are severity 0 errors, so the load goes on, and loadMesh expects it to
            // succeed.
            EXPECT_EQ(errors.errors[0].severity, 0) << c.name;
            EXPECT_NE(errors.errors[0].message.find("Mesh \"g\": left out of " + c.leftOut + " Its whole faces are kept."),
                      std::string::npos)
                << c.name << ": " << errors.errors[0].message;
        }
        ASSERT_EQ(mesh.primitives.size(), c.primitives) << c.name;
        // Nothing to compare when the primitive was dropped, and primitives[0] would not exist.
        if (c.primitives == 0) {
            continue;
        }
        const PrimitiveCopy& p = mesh.primitives[0];
        EXPECT_EQ(p.type, c.type) << c.name;
        EXPECT_EQ(p.faceCount, c.faces) << c.name;
        EXPECT_EQ(p.positions, c.positions) << c.name;
        EXPECT_EQ(p.faceVertexCounts, c.counts) << c.name;
        EXPECT_EQ(p.groupCount, c.groups) << c.name;
    }
}

TEST(MeshLoader, OffsetsSetsAndSecondSourcesShiftTheirIndices) {
    // The highest offset is 2, so a vertex takes three values, and the first p splits into 0 3 1,
    // 1 2 0 and 2 1 1. Column one gives the positions 0 1 2, column two the normals 3 2 1 and
    // column three the texture coordinates 1 0 1. Both uv inputs read column three.
    const GeometryCopy mesh = loadMesh(meshDocument(R"(
  <triangles count="1">
    <input semantic="VERTEX" source="#v" offset="0"/>
    <input semantic="NORMAL" source="#nrm" offset="1"/>
    <input semantic="TEXCOORD" source="#uv0" offset="2" set="0"/>
    <input semantic="UV" source="#uv1" offset="2" set="1"/>
    <p>0 3 1 1 2 0 2 1 1</p>
  </triangles>
  <triangles count="1">
    <input semantic="VERTEX" source="#v" offset="0"/>
    <input semantic="NORMAL" source="#nrm2" offset="0"/>
    <p>0 1 2</p>
  </triangles>)",
                                                    R"(<source id="nrm2"><float_array id="nrm2-a" count="3">0 1 0</float_array>
    <technique_common><accessor source="#nrm2-a" count="1" stride="3"/></technique_common></source>)"));
    ASSERT_EQ(mesh.primitives.size(), 2u);
    const PrimitiveCopy& first = mesh.primitives[0];
    EXPECT_EQ(first.positions, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(first.normals, (std::vector<uint32_t>{3, 2, 1}));
    ASSERT_EQ(first.uvs.size(), 2u);
    // The lists are named after their source ids, and the semantics TEXCOORD and UV are treated
    // alike.
    EXPECT_EQ(first.uvNames, (std::vector<std::string>{"uv0", "uv1"}));
    EXPECT_EQ(first.uvs[0], (std::vector<uint32_t>{1, 0, 1}));
    // The second uv source follows the first two uv pairs in the mesh's uv list.
    EXPECT_EQ(first.uvs[1], (std::vector<uint32_t>{3, 2, 3}));
    // The second normal source is appended after four normals.
    EXPECT_EQ(mesh.normals.size(), 15u);
    // Indices 0 1 2 move up by the four normals already there. They are shifted whatever the
    // source holds: nrm2 brings a single normal, and 5 and 6 still come through.
    EXPECT_EQ(mesh.primitives[1].normals, (std::vector<uint32_t>{4, 5, 6}));
    // Two sources of two pairs each; the second triangles element has no uv input and adds
    // nothing.
    EXPECT_EQ(mesh.uvs.size(), 8u);
}

// One source may feed any number of inputs: each gets all its values, wherever the source's
// block went first, and each input's indices start where the source's values begin in its
// own target.
TEST(MeshLoader, OneSourceFeedsEveryInputThatReadsIt) {
    // The same 24 values as the source pos in meshDocument. They must be changed together, as each
    // case compares against this list.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    // The values of the source uvw in the document below: two entries of three numbers, so
    // whatever follows them starts at index 2.
    const std::vector<float> uvw = {0.5f, 0.5f, 0, 0.25f, 0.25f, 0};
    // The first list is taken by value, so appending changes a copy and the shared lists stay as
    // they are.
    auto join = [](std::vector<float> a, const std::vector<float>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::string inputs;
        std::vector<float> uvs;
        std::vector<std::vector<uint32_t>> uvLists;
        std::vector<float> normals;
        std::vector<uint32_t> normalIndices;
    };
    // The first two cases differ just in the order of the inputs and expect the same result. In
    // the third, uvw fills six numbers, or two entries of three, before the positions arrive in
    // the same list, so 0 1 2 5 6 7 becomes 2 3 4 7 8 9. In the last, the positions go into the
    // still empty normal list, so the indices are not shifted.
    const Case cases[] = {
        {"texture coordinates of the positions after them",
         R"(<input semantic="VERTEX" source="#v" offset="0"/><input semantic="TEXCOORD" source="#pos" offset="0" set="0"/>)",
         positions, {{0, 1, 2, 5, 6, 7}}, {}, {}},
        {"texture coordinates of the positions before them",
         R"(<input semantic="TEXCOORD" source="#pos" offset="0" set="0"/><input semantic="VERTEX" source="#v" offset="0"/>)",
         positions, {{0, 1, 2, 5, 6, 7}}, {}, {}},
        {"the positions as a second set, after a set of two",
         R"(<input semantic="VERTEX" source="#v" offset="0"/><input semantic="TEXCOORD" source="#uvw" offset="0" set="0"/>
            <input semantic="TEXCOORD" source="#pos" offset="0" set="1"/>)",
         join(uvw, positions), {{0, 1, 2, 5, 6, 7}, {2, 3, 4, 7, 8, 9}}, {}, {}},
        {"normals of the positions",
         R"(<input semantic="VERTEX" source="#v" offset="0"/><input semantic="NORMAL" source="#pos" offset="0"/>)", {},
         {}, positions, {0, 1, 2, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeometryCopy mesh = loadMesh(meshDocument("<triangles count=\"2\">" + c.inputs +
                                                            "<p>0 1 2 5 6 7</p></triangles>",
                                                        R"(<source id="uvw"><float_array id="uvw-a" count="6">0.5 0.5 0 0.25 0.25 0</float_array>
    <technique_common><accessor source="#uvw-a" count="2" stride="3"/></technique_common></source>)"));
        // Reading the source a second time must leave the positions as they were, neither doubled
        // nor moved away to the other target.
        EXPECT_EQ(mesh.positions, positions);
        ASSERT_EQ(mesh.primitives.size(), 1u);
        const PrimitiveCopy& p = mesh.primitives[0];
        EXPECT_EQ(p.positions, (std::vector<uint32_t>{0, 1, 2, 5, 6, 7}));
        EXPECT_EQ(mesh.uvs, c.uvs);
        EXPECT_EQ(p.uvs, c.uvLists);
        EXPECT_EQ(mesh.normals, c.normals);
        EXPECT_EQ(p.normals, c.normalIndices);
    }
}

// Numbers the parser cannot read (decimal commas) are counted for the mesh that holds them,
// and for no other: the meshes after it start from none.
TEST(MeshLoader, UnreadableNumbersAreCountedForTheirMesh) {
    // All ids start with the id of the geometry, so the three meshes of one document do not refer
    // to each other's sources by mistake.
    auto geometry = [](const std::string& id, const std::string& positions, const std::string& p) {
        return "<geometry id=\"" + id + "\"><mesh><source id=\"" + id + "-p\"><float_array id=\"" + id +
               "-pa\" count=\"9\">" + positions + "</float_array><technique_common><accessor source=\"#" + id +
               "-pa\" count=\"3\" stride=\"3\"/></technique_common></source><vertices id=\"" + id +
               "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices><triangles count=\"1\">"
               "<input semantic=\"VERTEX\" source=\"#" + id + "-v\" offset=\"0\"/><p>" + p +
               "</p></triangles></mesh></geometry>";
    };
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    // The comma sits once among the coordinates and once among the indices, so both kinds of array
    // are covered. The third mesh is well formed and shows that the count starts again. The load
    // succeeds although no error handler is given.
    EXPECT_TRUE(loadText(loader, writer,
                         document14("<library_geometries>" + geometry("comma", "0 0 0 1,5 0 0 0 1,5 0", "0 1 2") +
                                    geometry("index", "0 0 0 1 0 0 0 1 0", "0 1,0 2") +
                                    geometry("sound", "0 0 0 1 0 0 0 1 0", "0 1 2") + "</library_geometries>")));
    ASSERT_EQ(writer.geometries.size(), 3u);
    // Not one for each bad number: this array holds 1,5 twice and still counts 1.
    EXPECT_EQ(writer.geometries[0].unreadableNumbers, 1u);
    EXPECT_EQ(writer.geometries[1].unreadableNumbers, 1u);
    EXPECT_EQ(writer.geometries[2].unreadableNumbers, 0u);
}

// Inputs at several offsets, some shared, with gaps and an unused last offset, over index
// streams long enough to be delivered in blocks that cut tuples: every index array and list
// gets the values of its offset, shifted by its source's first index.
TEST(MeshLoader, SharedOffsetsGapsAndSeveralSetsDistributeByOffset) {
    struct Input {
        // Empty for normals that come through the vertices element: they have no input of their
        // own in the primitive and share the offset of VERTEX.
        std::string xml;
        char target;  // p positions, n normals, u uv lists, c colour lists
        uint64_t offset;
        // What is added to each value of the p: the index at which the source's own entries begin
        // in the mesh's list.
        uint32_t firstIndex;
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        // How many values one vertex takes in the p, which is the highest offset plus 1. An input
        // that feeds nothing counts as well: the one at offset 4 makes the first case five wide.
        uint64_t width;
        // The vertices element holds the normals too.
        bool verticesWithNormals;
    };
    // A negative set leaves the attribute out, as for inputs that have no set.
    auto input = [](const char* semantic, const char* source, uint64_t offset, int set) {
        std::string xml = std::string("<input semantic=\"") + semantic + "\" source=\"#" + source + "\" offset=\"" +
                          std::to_string(offset) + "\"";
        if (set >= 0) {
            xml += " set=\"" + std::to_string(set) + "\"";
        }
        return xml + "/>";
    };
    // The shifts follow the order of the inputs, not their set numbers. In the first case uv0
    // comes first with two pairs, so uv1 starts at 2; in the second uv1 comes first and starts at
    // 0, and uv0 starts at 2. The source named nowhere does not exist, and its input must still
    // widen the vertex without giving a list.
    const Case cases[] = {
        {"VERTEX with two inputs, two uv sets and two colour sets on shared offsets, offset 2 unused",
         {{input("VERTEX", "v", 0, -1), 'p', 0, 0},
          {"", 'n', 0, 0},
          {input("TEXCOORD", "uv0", 1, 0), 'u', 1, 0},
          {input("TEXCOORD", "uv1", 1, 1), 'u', 1, 2},
          {input("COLOR", "col0", 3, 0), 'c', 3, 0},
          {input("COLOR", "col1", 3, 1), 'c', 3, 1},
          {input("EXTRA_DATA", "nowhere", 4, -1), '-', 4, 0}},
         5, true},
        {"gaps before and between, uv sets apart, a normal at the last offset",
         {{input("TEXCOORD", "uv1", 6, 1), 'u', 6, 0},
          {input("VERTEX", "v", 2, -1), 'p', 2, 0},
          {input("UV", "uv0", 3, 0), 'u', 3, 2},
          {input("COLOR", "col1", 2, 0), 'c', 2, 0},
          {input("NORMAL", "nrm", 9, -1), 'n', 9, 0}},
         10, false},
        {"every input on one offset", {{input("VERTEX", "v", 0, -1), 'p', 0, 0}, {"", 'n', 0, 0},
                                       {input("COLOR", "col0", 0, 0), 'c', 0, 0},
                                       {input("TEXCOORD", "uv0", 0, 0), 'u', 0, 0}},
         1, true},
    };
    const std::string sources = R"(
  <source id="col0"><float_array id="col0-a" count="6">1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#col0-a" count="2" stride="3"/></technique_common></source>
  <source id="col1"><float_array id="col1-a" count="8">1 0 0 1 0 1 0 1</float_array>
    <technique_common><accessor source="#col1-a" count="2" stride="4"/></technique_common></source>)";
    // A fixed seed gives the same numbers on each run, so a failing case can be repeated.
    std::mt19937 random(5);
    for (const Case& c : cases) {
        // 2 x 3 x 701 tuples: whole and cut tuples in the blocks of 1000 values.
        const uint64_t vertices = 3 * 701;
        // 2103 vertices times the width: 2103 values at width 1, 10515 at width 5 and 21030 at
        // width 10.
        std::vector<uint64_t> values(vertices * c.width);
        std::string p;
        for (uint64_t& value : values) {
            // Values up to 999999 lie far past the few entries of the sources. That is fine here,
            // since the test looks at how indices are distributed, and the wide range makes a
            // value from a wrong offset very unlikely to match.
            value = random() % 1000000;
            p += std::to_string(value) + " ";
        }
        std::string inputs;
        for (const Input& in : c.inputs) {
            inputs += in.xml;
        }
        // Two triangles elements of the same inputs: the second takes the sources as they are.
        const std::string triangles = "<triangles count=\"701\">" + inputs + "<p>" + p + "</p></triangles>";
        // Both elements are compared with the same expected lists. If the second one appended the
        // sources again, its indices would be shifted further and fail.
        const GeometryCopy mesh = loadMesh(meshDocument(
            triangles + triangles, sources,
            c.verticesWithNormals ? R"(<input semantic="POSITION" source="#pos"/><input semantic="NORMAL" source="#nrm"/>)"
                                  : R"(<input semantic="POSITION" source="#pos"/>)"));
        ASSERT_EQ(mesh.primitives.size(), 2u) << c.name;
        for (const PrimitiveCopy& primitive : mesh.primitives) {
            std::vector<uint32_t> positions;
            std::vector<uint32_t> normals;
            std::vector<std::vector<uint32_t>> uvs;
            std::vector<std::vector<uint32_t>> colors;
            // Rebuilds the lists from the raw values, independently of the loader's blocks. The uv
            // and colour lists are pushed in input order, which must also be their order in the
            // primitive.
            for (const Input& in : c.inputs) {
                std::vector<uint32_t> expected;
                for (uint64_t k = 0; k < vertices; ++k) {
                    // Vertex k begins at k times the width. At width 5 and offset 3, vertex 1
                    // reads value 8.
                    expected.push_back(static_cast<uint32_t>(values[k * c.width + in.offset] + in.firstIndex));
                }
                switch (in.target) {
                case 'p':
                    positions = expected;
                    break;
                case 'n':
                    normals = expected;
                    break;
                case 'u':
                    uvs.push_back(expected);
                    break;
                case 'c':
                    colors.push_back(expected);
                    break;
                // Inputs marked '-' feed nothing, so no list is expected for them.
                default:
                    break;
                }
            }
            // 2103 vertices, three to a triangle.
            EXPECT_EQ(primitive.faceCount, 701u) << c.name;
            EXPECT_EQ(primitive.positions, positions) << c.name;
            EXPECT_EQ(primitive.normals, normals) << c.name;
            EXPECT_EQ(primitive.uvs, uvs) << c.name;
            EXPECT_EQ(primitive.colors, colors) << c.name;
        }
    }
}

// Index lists through the other primitive kinds: polygons keep their lists over several p
// elements, a dropped strip leaves nothing in any list, every lines p makes its own lists.
TEST(MeshLoader, IndexListsFollowGroupsAcrossPElements) {
    // Offset 1 belongs to no input, but the highest offset is 2, so a vertex still takes three
    // values. The test puts 9 into that unused place; a 9 in any list would show that a wrong
    // column was read.
    const std::string inputs = R"(<input semantic="VERTEX" source="#v" offset="0"/>
    <input semantic="TEXCOORD" source="#uv0" offset="2" set="0"/><input semantic="TEXCOORD" source="#uv1" offset="2" set="1"/>)";
    const GeometryCopy mesh = loadMesh(meshDocument(
        "<polygons count=\"2\">" + inputs + "<p>0 9 1 1 9 0 2 9 1</p><p>3 9 0 4 9 1 5 9 0 6 9 1</p></polygons>" +
        "<tristrips count=\"2\">" + inputs + "<p>0 9 1 1 9 0 2 9 1</p><p>3 9 0 4 9 1</p></tristrips>" +
        "<lines count=\"2\">" + inputs + "<p>0 9 1 1 9 0</p><p>2 9 0 3 9 1</p></lines>"));
    // One primitive for the polygons, one for the strips and two for the lines, whose p elements
    // do not share one.
    ASSERT_EQ(mesh.primitives.size(), 4u);
    const PrimitiveCopy& polygons = mesh.primitives[0];
    EXPECT_EQ(polygons.positions, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    // Both sets read column three, 1 0 1 and then 0 1 0 1. The second list is the same with 2
    // added, because uv1 follows the two pairs of uv0. The two p elements end up in one list of
    // seven, as long as the positions.
    EXPECT_EQ(polygons.uvs, (std::vector<std::vector<uint32_t>>{{1, 0, 1, 0, 1, 0, 1}, {3, 2, 3, 2, 3, 2, 3}}));
    EXPECT_EQ(polygons.faceVertexCounts, (std::vector<int32_t>{3, 4}));
    const PrimitiveCopy& strips = mesh.primitives[1];
    // The second strip has just vertices 3 and 4. Its entries must go from the positions and from
    // both uv lists, or later indices would no longer belong together.
    EXPECT_EQ(strips.positions, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(strips.uvs, (std::vector<std::vector<uint32_t>>{{1, 0, 1}, {3, 2, 3}}));
    EXPECT_EQ(mesh.primitives[2].uvs, (std::vector<std::vector<uint32_t>>{{1, 0}, {3, 2}}));
    // The second p of the lines starts lists of its own, with the same shifts as the first: 0 1
    // and 2 3.
    EXPECT_EQ(mesh.primitives[3].positions, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(mesh.primitives[3].uvs, (std::vector<std::vector<uint32_t>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(mesh.primitives[3].uvNames, (std::vector<std::string>{"uv0", "uv1"}));
}

// A p whose values stop inside a vertex loses that vertex from every list it reached, and
// the next p starts a vertex of its own: its lists stay aligned with the positions.
TEST(MeshLoader, AVertexCutShortLeavesNothingInAnyList) {
    // Three inputs at three offsets, so a vertex takes three values, and a p whose length is no
    // multiple of three ends inside a vertex.
    const std::string inputs = R"(<input semantic="VERTEX" source="#v" offset="0"/>
    <input semantic="NORMAL" source="#nrm" offset="1"/><input semantic="TEXCOORD" source="#uv0" offset="2" set="0"/>)";
    RecordingErrors errors;
    // The first polygon has 11 values: three whole vertices, then 3 3, which reach the positions
    // and normals but not the uv list. The strip has 10 values, so its last 3 reaches the
    // positions alone.
    const GeometryCopy mesh = loadMesh(
        meshDocument("<polygons count=\"2\">" + inputs + "<p>0 0 0 1 1 1 2 2 0 3 3</p><p>4 0 1 5 1 0 6 2 1</p></polygons>" +
                     "<tristrips count=\"1\">" + inputs + "<p>0 0 0 1 1 1 2 2 0 3</p></tristrips>"),
        &errors);
    ASSERT_EQ(mesh.primitives.size(), 2u);
    const PrimitiveCopy& polygons = mesh.primitives[0];
    // Index 3 is gone, and the second p continues with 4. Had the two stray values stayed, normals
    // and positions would have one entry more than the uv list, and everything after them would be
    // paired wrongly.
    EXPECT_EQ(polygons.positions, (std::vector<uint32_t>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(polygons.normals, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(polygons.uvs, (std::vector<std::vector<uint32_t>>{{0, 1, 0, 1, 0, 1}}));
    EXPECT_EQ(polygons.faceVertexCounts, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(polygons.faceCount, 2u);
    const PrimitiveCopy& strip = mesh.primitives[1];
    EXPECT_EQ(strip.positions, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(strip.normals, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(strip.uvs, (std::vector<std::vector<uint32_t>>{{0, 1, 0}}));
    EXPECT_EQ(strip.faceCount, 1u);
    // One report for each element, with its own number of cut values: 11 leaves 2 over and 10
    // leaves 1 when divided by 3.
    ASSERT_EQ(errors.errors.size(), 2u);
    EXPECT_NE(errors.errors[0].message.find(
                  "Mesh \"g\": left out of a polygons element: 2 index values of vertices cut short (a vertex takes 3)."),
              std::string::npos)
        << errors.errors[0].message;
    EXPECT_NE(errors.errors[1].message.find("left out of a tristrips element: 1 index value of vertices cut short"),
              std::string::npos)
        << errors.errors[1].message;
}

TEST(MeshLoader, MissingPositionsAreReported) {
    RecordingErrors errors;
    // The primitive has a normal input but none for VERTEX, so the positions are never referred
    // to, although the document contains them.
    const GeometryCopy mesh = loadMesh(
        meshDocument("<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#nrm\" offset=\"0\"/>"
                     "<p>0 1 2</p></triangles>"),
        &errors);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].message, "Critical error: ERROR_DATA_NOT_VALID: Line: 14, Column: 77: "
                                        "No positions, can't import!");
    // In spite of the critical error the load succeeds and the mesh is written with its primitive,
    // which just has no positions.
    ASSERT_EQ(mesh.primitives.size(), 1u);
    EXPECT_TRUE(mesh.primitives[0].positions.empty());
}

// Positions without accessor give no coordinates: their mesh is skipped; a uv source
// without usable stride only loses its texture coordinates.
TEST(MeshLoader, SourcesWithoutAccessorAreSkippedAfterTheReport) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    // The first mesh has no accessor on its positions. The second has sound positions, but its uv
    // stride is 4294967296, which is 2 to the power of 32 and one more than 32 bits can hold; the
    // message below names it as a dimension of 0.
    EXPECT_TRUE(loadText(loader, writer, document14(R"(<library_geometries><geometry id="g"><mesh>
  <source id="pos"><float_array id="pos-a" count="9">0 0 0 1 0 0 1 1 0</float_array></source>
  <vertices id="v"><input semantic="POSITION" source="#pos"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry>
<geometry id="h"><mesh>
  <source id="hpos"><float_array id="hpos-a" count="9">0 0 0 1 0 0 1 1 0</float_array>
    <technique_common><accessor source="#hpos-a" count="3" stride="3"/></technique_common></source>
  <source id="uv"><float_array id="uv-a" count="2">0 0</float_array>
    <technique_common><accessor source="#uv-a" count="1" stride="4294967296"/></technique_common></source>
  <vertices id="hv"><input semantic="POSITION" source="#hpos"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#hv" offset="0"/>
    <input semantic="TEXCOORD" source="#uv" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>)")));
    // Both problems are reported in document order with severity 0, so the second mesh is still
    // read after the first one fails.
    ASSERT_EQ(errors.errors.size(), 2u);
    EXPECT_EQ(errors.errors[0].severity, 0);
    EXPECT_NE(errors.errors[0].message.find("The positions source pos of mesh g gives no two or three coordinates"),
              std::string::npos);
    EXPECT_EQ(errors.errors[1].severity, 0);
    EXPECT_NE(errors.errors[1].message.find("The uv source #uv has a wrong dimension of 0. Dimensions between 2 "
                                            "and 4 are allowed. The mesh \"h\" takes no values from it."),
              std::string::npos)
        << errors.errors[1].message;
    // Mesh g is left out entirely, so the first geometry written is h.
    ASSERT_EQ(writer.geometries.size(), 1u);
    const GeometryCopy& mesh = writer.geometries[0];
    EXPECT_EQ(mesh.originalId, "h");
    ASSERT_EQ(mesh.primitives.size(), 1u);
    EXPECT_EQ(mesh.primitives[0].positions, (std::vector<uint32_t>{0, 1, 2}));
    // The uv input is dropped together with its source, so no list of indices into missing values
    // is left; positions and faces stay.
    EXPECT_TRUE(mesh.primitives[0].uvs.empty());
    EXPECT_EQ(mesh.positions.size(), 9u);
}

TEST(MeshLoader, HugeCountsOnlyReserve) {
    // Four billion floats would fill about 16 GB, so the announced counts must not be taken as
    // sizes. The result follows the numbers that are really there: nine coordinates and three
    // indices.
    const GeometryCopy mesh = loadMesh(document14(R"(<library_geometries><geometry id="g"><mesh>
  <source id="pos"><float_array id="pos-a" count="4000000000">0 0 0 1 0 0 1 1 0</float_array>
    <technique_common><accessor source="#pos-a" count="4000000000" stride="3"/></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#pos"/></vertices>
  <triangles count="4000000000"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>)"));
    EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
    ASSERT_EQ(mesh.primitives.size(), 1u);
    EXPECT_EQ(mesh.primitives[0].positions, (std::vector<uint32_t>{0, 1, 2}));
}

// Keeps the counts and capacities of the arrays a mesh is handed over with.
class CapacityWriter : public RecordingWriter {
public:
    struct Sizes {
        uint64_t count = 0;
        uint64_t capacity = 0;
    };
    // Pushes the sizes in a fixed order that the tests rely on: the positions of the mesh, then
    // for each primitive its position indices, its uv lists and, for a polylist, its vertex
    // counts.
    bool writeGeometry(const Daskel::Geometry* geometry) override {
        const auto& mesh = static_cast<const Daskel::Mesh&>(*geometry);
        // The positions must be held as floats here, since the pointer is used on the next line
        // without a check for null.
        const auto* values = const_cast<Daskel::Mesh&>(mesh).positions.getFloatValues();
        arrays.push_back({values->getCount(), values->getCapacity()});
        for (const Daskel::MeshPrimitive* primitive : mesh.primitives) {
            arrays.push_back({primitive->positionIndices.getCount(), primitive->positionIndices.getCapacity()});
            for (const Daskel::IndexList* list : primitive->uvCoordIndices) {
                arrays.push_back({list->indices.getCount(), list->indices.getCapacity()});
            }
            // Null for triangles, which carry no counts. Strips and polygons have counts too, but
            // are kept out by the second condition, so that the number of recorded sizes depends
            // on the primitive in a known way.
            const auto* counts = dynamic_cast<const Daskel::MeshPrimitiveWithFaceVertexCount*>(primitive);
            if (counts != nullptr && primitive->getPrimitiveType() == Daskel::MeshPrimitive::POLYLIST) {
                arrays.push_back({counts->faceVertexCounts.getCount(), counts->faceVertexCounts.getCapacity()});
            }
        }
        // The base class still copies the mesh and records the event, so geometries and events are
        // filled as with the plain writer.
        return RecordingWriter::writeGeometry(geometry);
    }
    std::vector<Sizes> arrays;
};

// A mesh of `vertices` positions (all zero) and `corners` corners of the primitive, whose p
// feeds POSITION and TEXCOORD at offsets 0 and 1; `counts` are the counts it announces.
std::string announcedMesh(const char* primitive, uint64_t vertices, uint64_t corners, uint64_t arrayCount,
                          uint64_t primitiveCount, uint64_t cornersPerFace) {
    // Each number takes two characters, the zero and its separator, and a vertex has three
    // numbers, hence six characters a vertex.
    std::string zeros;
    zeros.reserve(vertices * 6);
    for (uint64_t i = 0; i < vertices * 3; ++i) {
        zeros += i % 3 == 2 ? "0\n" : "0 ";
    }
    std::string indices;
    // A corner is two indices with their separators, so four characters.
    indices.reserve(corners * 4);
    std::string vcount;
    for (uint64_t i = 0; i < corners; ++i) {
        // A line break after three corners keeps the lines short; to the reader of the numbers it
        // is white space like the blanks.
        indices += i % 3 == 2 ? "0 0\n" : "0 0 ";
    }
    // Compared as a std::string, since two char pointers would be compared by address.
    if (std::string(primitive) == "polylist") {
        vcount = "<vcount>";
        // The division drops a remainder, so corners has to be a multiple of cornersPerFace for
        // the vcount to cover them all.
        for (uint64_t f = 0; f < corners / cornersPerFace; ++f) {
            vcount += std::to_string(cornersPerFace) + " ";
        }
        vcount += "</vcount>";
    }
    // Just the float_array and the primitive take their counts from the arguments; the accessor
    // states the true number of vertices. A caller can therefore announce too much without making
    // the source itself unreadable.
    return document14(R"(<library_geometries><geometry id="g"><mesh>
  <source id="pos"><float_array id="pos-a" count=")" + std::to_string(arrayCount) + R"(">)" + zeros +
                      R"(</float_array>
    <technique_common><accessor source="#pos-a" count=")" + std::to_string(vertices) + R"(" stride="3"/></technique_common></source>
  <source id="uv"><float_array id="uv-a" count="2">0 0</float_array>
    <technique_common><accessor source="#uv-a" count="1" stride="2"/></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#pos"/></vertices>
  <)" + primitive + R"( count=")" + std::to_string(primitiveCount) + R"("><input semantic="VERTEX" source="#v" offset="0"/>
    <input semantic="TEXCOORD" source="#uv" offset="1" set="0"/>)" + vcount + "<p>" + indices + "</p></" +
                      primitive + R"(>
</mesh></geometry></library_geometries>)");
}

// Arrays whose counts are told reserve them once, also far past a million values, from a
// file and from memory: what arrives fills the room exactly, nothing is grown by copying.
TEST(MeshLoader, TruthfulCountsAreReservedWhole) {
    struct Case {
        const char* primitive;
        uint64_t cornersPerFace;
    };
    const uint64_t vertices = 400000;
    // A multiple of both 3 and 4, so either primitive ends on a whole face: 400000 triangles or
    // 300000 quads.
    const uint64_t corners = 1200000;
    const std::string folder = scratchFolder("announced-counts");
    for (const Case& c : {Case{"triangles", 3}, Case{"polylist", 4}}) {
        const uint64_t faces = corners / c.cornersPerFace;
        // The announced counts match the content here: 1200000 numbers for 400000 vertices, and
        // the true number of faces.
        const std::string text = announcedMesh(c.primitive, vertices, corners, vertices * 3, faces, c.cornersPerFace);
        const std::string path = folder + "/" + c.primitive + ".dae";
        writeTextFile(path, text);
        // The same text through both ways of loading, since each must know how much of the
        // document is still to come.
        for (const bool fromFile : {true, false}) {
            Morrask::DocumentLoader loader(nullptr);
            CapacityWriter writer;
            if (fromFile) {
                ASSERT_TRUE(loader.loadDocument(path, &writer));
            } else {
                ASSERT_TRUE(loadText(loader, writer, text));
            }
            // In the order in which CapacityWriter records: coordinates, position indices, uv
            // indices and, for the polylist, one vertex count for each face.
            const std::vector<uint64_t> expected = c.cornersPerFace == 3
                                                       ? std::vector<uint64_t>{vertices * 3, corners, corners}
                                                       : std::vector<uint64_t>{vertices * 3, corners, corners, faces};
            // The sizes must agree before the loop below indexes both vectors.
            ASSERT_EQ(writer.arrays.size(), expected.size()) << c.primitive;
            for (std::size_t a = 0; a < expected.size(); ++a) {
                EXPECT_EQ(writer.arrays[a].count, expected[a]) << c.primitive << " array " << a;
                // Capacity equal to count means the room was reserved at once. An array grown step
                // by step would normally end with room to spare.
                EXPECT_EQ(writer.arrays[a].capacity, expected[a]) << c.primitive << " array " << a << (fromFile ? " from the file" : " from memory");
            }
        }
    }
}

// A count the document cannot fill reserves no more than its remaining bytes could hold.
TEST(MeshLoader, HostileCountsReserveNoMoreThanTheDocumentHolds) {
    // Four vertices and twelve corners, but four billion announced for both, so the document falls
    // far short of its counts.
    const std::string text = announcedMesh("triangles", 4, 12, 4000000000, 4000000000, 3);
    Morrask::DocumentLoader loader(nullptr);
    CapacityWriter writer;
    ASSERT_TRUE(loadText(loader, writer, text));
    ASSERT_EQ(writer.arrays.size(), 3u);
    // Four vertices of three coordinates, and below it the twelve corners: the counts hold what
    // arrived, not what was announced.
    EXPECT_EQ(writer.arrays[0].count, 12u);
    EXPECT_EQ(writer.arrays[1].count, 12u);
    for (const CapacityWriter::Sizes& sizes : writer.arrays) {
        // A number takes at least one digit and one separator, so a text of n bytes holds about n
        // / 2 numbers at most. A reservation above that could not have come from the size of the
        // document.
        EXPECT_LE(sizes.capacity, text.size() / 2);
    }
}

TEST(MeshLoader, LinesWithoutMaterialGetNoneAndMaterialIdsFollowTheSymbolTable) {
    // The last element has no count attribute and still loads, so a missing count does not cost
    // the primitive its faces.
    const GeometryCopy mesh = loadMesh(meshDocument(std::string("<lines count=\"1\" material=\"red\">") +
                                                    VERTEX_ONLY + "<p>0 1</p></lines><lines count=\"1\">" +
                                                    VERTEX_ONLY + "<p>2 3</p></lines><triangles material=\"blue\">" +
                                                    VERTEX_ONLY + "<p>0 1 2</p></triangles>"));
    ASSERT_EQ(mesh.primitives.size(), 3u);
    EXPECT_EQ(mesh.primitives[0].material, "red");
    // Symbols are numbered from 1 in the order they first appear. The lines without a material get
    // 0 and use up no number, so blue is 2 and not 3.
    EXPECT_EQ(mesh.primitives[0].materialId, 1u);
    EXPECT_EQ(mesh.primitives[1].material, "");
    EXPECT_EQ(mesh.primitives[1].materialId, 0u);
    EXPECT_EQ(mesh.primitives[2].materialId, 2u);
}

TEST(SplineLoader, ControlVerticesTangentsAndInterpolations) {
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document14(R"(<library_geometries><geometry id="s" name="Curve"><spline closed="true">
  <source id="cv"><float_array id="cv-a" count="6">0 0 0 1 1 1</float_array>
    <technique_common><accessor source="#cv-a" count="2" stride="3"/></technique_common></source>
  <source id="in"><float_array id="in-a" count="6">9 9 9 8 8 8</float_array>
    <technique_common><accessor source="#in-a" count="2" stride="3"/></technique_common></source>
  <source id="interp"><Name_array id="interp-a" count="3">LINEAR BEZIER linear</Name_array>
    <technique_common><accessor source="#interp-a" count="3"/></technique_common></source>
  <control_vertices>
    <input semantic="POSITION" source="#cv"/><input semantic="IN_TANGENT" source="#in"/>
    <input semantic="INTERPOLATION" source="#interp"/>
  </control_vertices>
</spline></geometry></library_geometries>)")));
    ASSERT_EQ(writer.geometries.size(), 1u);
    const GeometryCopy& spline = writer.geometries[0];
    EXPECT_EQ(spline.type, Daskel::Geometry::GEO_TYPE_SPLINE);
    EXPECT_EQ(spline.name, "Curve");
    EXPECT_EQ(spline.controlVertices, (std::vector<float>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(spline.inTangents, (std::vector<float>{9, 9, 9, 8, 8, 8}));
    // The document has no OUT_TANGENT input, so this list stays empty and is not filled from the
    // in-tangents.
    EXPECT_TRUE(spline.outTangents.empty());
    // The lower-case name stops the conversion.
    EXPECT_EQ(spline.interpolations, (std::vector<int32_t>{0, 1}));
}

TEST(GeometryLoader, ConvexMeshesAndAssetsInsideGeometriesLeaveNoTrace) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    // The convex mesh refers to g, which comes after it, and has no content of its own. The asset
    // inside g has a title, so that any value taken from it would show in the document's asset.
    ASSERT_TRUE(loadText(loader, writer, document14(R"(<library_geometries>
  <geometry id="hull"><convex_mesh convex_hull_of="#g"/></geometry>
  <geometry id="g"><asset><created>2026-01-01T00:00:00Z</created><modified>2026-01-01T00:00:00Z</modified>
    <title>inner</title></asset><mesh>
    <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3"/></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
  </mesh></geometry>
</library_geometries>)")));
    EXPECT_TRUE(errors.errors.empty());
    // The whole list is compared: one asset and one geometry, so neither the inner asset nor the
    // hull was written. The kinematics scene is written although the document has none.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "geometry", "kinematics_scene", "finish"}));
    // The document's own asset gives created and modified; a third pair would mean the inner title
    // had got in.
    EXPECT_EQ(writer.assets.at(0)->valuePairs.getCount(), 2u);
    // Both geometries were entered in the SID tree, side by side under its root.
    const auto& ids = loader.getIdSidNodes();
    // Checked before the at() calls below, which throw for a missing id. The hull has its entry
    // here although no geometry was written for it.
    ASSERT_TRUE(ids.count("hull") == 1 && ids.count("g") == 1);
    EXPECT_EQ(ids.at("hull")->getParent(), &loader.getSidTreeRoot());
    // The parent of g is the root and not hull, so the entry of the first geometry was closed
    // before the second began.
    EXPECT_EQ(ids.at("g")->getParent(), &loader.getSidTreeRoot());
}
