// Documents as modelling and scanning tools write them, imported by the stand-in host:
// textures that name their image, images without a file, cameras in metres, references
// to what the document does not hold (in it or in another file), meshes of lines, a source
// read by two inputs, polygon meshes with and without map channels, shading models
// without shininess and numbers written with decimal commas.
// What the import cannot take is said in the host's log; everything else arrives.
#include "importer/tests/HostProgramFixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace ImportTest {

namespace {

// The opening shared by the documents here: five lines with their newlines, in metres and Z up,
// with the COLLADA element left open for sceneOf to close. The number of lines matters:
// NumbersThatCannotBeReadAreNamed expects the log to name lines counted from the top of the
// document, so a line added here moves those expectations.
const char* const ROOT = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><contributor><authoring_tool>VCGLib | MeshLab</authoring_tool></contributor>
<created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z</modified>
<unit meter="1" name="meter"/><up_axis>Z_UP</up_axis></asset>
)";

// A triangle of material symbol "m" with texture coordinates.
const char* const TRIANGLE = R"(<geometry id="tri" name="tri"><mesh>
  <source id="tri-p"><float_array id="tri-pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#tri-pa" count="3" stride="3">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="tri-t"><float_array id="tri-ta" count="6">0 0 1 0 0 1</float_array>
    <technique_common><accessor source="#tri-ta" count="3" stride="2">
      <param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
  <triangles count="1" material="m"><input semantic="VERTEX" source="#tri-v" offset="0"/>
    <input semantic="TEXCOORD" source="#tri-t" offset="1" set="0"/><p>0 0 1 1 2 2</p></triangles>
</mesh></geometry>
)";

// Puts the nodes into the visual scene that the document shows and then closes the COLLADA element
// ROOT opened. It therefore has to be the last piece appended; a library added after it would
// stand outside the root element.
std::string sceneOf(const std::string& nodes)
{
    return "<library_visual_scenes><visual_scene id=\"scene\">" + nodes +
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
}

// Binds the symbol "m" of TRIANGLE to the material "#mat", so a document using it needs a material
// of that id, unless the missing one is the point. "UV0" is the name the textures here give as
// their texcoord, tied to set 0 of the mesh.
const char* const BIND_M = R"(<bind_material><technique_common>
  <instance_material symbol="m" target="#mat"><bind_vertex_input semantic="UV0" input_semantic="TEXCOORD" input_set="0"/></instance_material>
</technique_common></bind_material>)";

// The scanned-mesh shape: the texture names the image, no sampler in between, unless
// `newparams` declares one.
std::string texturedDocument(const std::string& images, const std::string& newparams, const std::string& texture)
{
    // The chain to follow is node "Scan", geometry "tri", symbol "m", material "mat", effect "fx"
    // and then `texture`. The parameters are put before the technique, inside the same profile,
    // where the texture can refer to them by sid. ROOT is made a std::string first because two
    // character pointers cannot be added.
    return std::string(ROOT) + "<library_images>" + images + "</library_images>\n" +
           R"(<library_materials><material id="mat" name="mat"><instance_effect url="#fx"/></material></library_materials>
<library_effects><effect id="fx"><profile_COMMON>)" +
           newparams + R"(<technique sid="common"><phong><diffuse><texture texture=")" + texture +
           R"(" texcoord="UV0"/></diffuse></phong></technique></profile_COMMON></effect></library_effects>
<library_geometries>)" +
           TRIANGLE + "</library_geometries>\n" +
           sceneOf(std::string("<node id=\"Scan\" name=\"Scan\"><instance_geometry url=\"#tri\">") + BIND_M +
                   "</instance_geometry></node>");
}

// A mesh of two faces over the four corners of a unit square, `primitive` its faces.
std::string squareMesh(const std::string& id, const std::string& primitive)
{
    // All ids are derived from `id`: "-p" positions, "-t" texture coordinates, "-c" colours and
    // "-v" the vertices element, so `primitive` has to refer to "#" + id + "-v" and the like. The
    // corners run around the square, so 0 1 2 3 is the whole quad and 0 1 2 with 0 2 3 its two
    // triangles. Texture and colour sources are there even when no input reads them, which lets a
    // test see whether unread data slips into the result.
    return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>\n<source id=\"" + id + "-p\"><float_array id=\"" +
           id + "-pa\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>\n<technique_common><accessor source=\"#" +
           id + "-pa\" count=\"4\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
           "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
           "<source id=\"" + id + "-t\"><float_array id=\"" + id + "-ta\" count=\"8\">0 0 1 0 1 1 0 1</float_array>\n"
           "<technique_common><accessor source=\"#" + id + "-ta\" count=\"4\" stride=\"2\"><param name=\"S\" "
           "type=\"float\"/><param name=\"T\" type=\"float\"/></accessor></technique_common></source>\n"
           "<source id=\"" + id + "-c\"><float_array id=\"" + id + "-ca\" count=\"12\">1 0 0 0 1 0 0 0 1 1 1 1</float_array>\n"
           "<technique_common><accessor source=\"#" + id + "-ca\" count=\"4\" stride=\"3\"><param name=\"R\" "
           "type=\"float\"/><param name=\"G\" type=\"float\"/><param name=\"B\" type=\"float\"/></accessor>"
           "</technique_common></source>\n<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id +
           "-p\"/></vertices>\n" + primitive + "\n</mesh></geometry>\n";
}

// Each test writes a document into the fixture's folder, lets the host import it and then reads
// the dumped scene as JSON. The dump links things by id: a node is found by its name, and its
// object or material by the id the node holds. The lookups return pointers into the JSON they are
// given, so that JSON has to outlive them.
class ToolDocuments : public HostProgramTest {
protected:
    // Imports into an empty scene of the unit given and dumps it; the host must succeed.
    nlohmann::json import(const std::string& document, const std::string& unit = "meters")
    {
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before the host opens it. A second import in the same test overwrites the
        // first document.
        std::ofstream(folder / "scene.dae") << document;
        return importIntoEmptyScene("scene.dae", unit);
    }
    // Searches depth first, each node before its children, and gives the first of that name, or
    // null when there is none. Names that occur twice would hide the later node, so the documents
    // here name their nodes differently.
    static const nlohmann::json* node(const nlohmann::json& nodes, const std::string& name)
    {
        for (const nlohmann::json& n : nodes) {
            // value() gives the empty string for a node without a name, where operator[] on a
            // const object needs the key to exist.
            if (n.value("name", std::string()) == name)
                return &n;
            // Leaves may come without the "children" key, so it is tested before it is read.
            if (n.contains("children"))
                if (const nlohmann::json* found = node(n["children"], name))
                    return found;
        }
        return nullptr;
    }
    // Ids are compared as JSON values, so it makes no difference whether the dump writes them as
    // numbers or strings. Every item of the list has to have an "id".
    static const nlohmann::json* byId(const nlohmann::json& list, const nlohmann::json& id)
    {
        for (const nlohmann::json& item : list)
            if (item["id"] == id)
                return &item;
        return nullptr;
    }
    // The file of the diffuse bitmap of a node's material; "" when it has none.
    static std::string diffuseFile(const nlohmann::json& scene, const std::string& nodeName)
    {
        // Goes from the node to its material, from there to the diffuse map, and from the map to
        // the texture of that id.
        const nlohmann::json* n = node(scene["nodes"], nodeName);
        if (n == nullptr || !n->contains("material"))
            return "";
        const nlohmann::json* material = byId(scene["materials"], (*n)["material"]);
        // Each optional key is tested before the next step reads through it, because operator[] on
        // a const object must not be asked for a key that is absent.
        if (material == nullptr || !material->contains("maps") || !(*material)["maps"].contains("diffuse"))
            return "";
        const nlohmann::json* texture = byId(scene["textures"], (*material)["maps"]["diffuse"]["map"]);
        // A texture that is not in the list and one without a file both give "", so a caller
        // expecting "" accepts either.
        return texture == nullptr ? "" : texture->value("file", std::string());
    }
    // Imports the square mesh `id` with these faces, shown by the node "Shown"; that node's object.
    nlohmann::json importSquare(const std::string& id, const std::string& primitive)
    {
        // The primitive must use ids derived from the same `id`, and the node "Shown" is fixed
        // because the lookup below goes by that name.
        const nlohmann::json scene =
            import(std::string(ROOT) + "<library_geometries>" + squareMesh(id, primitive) + "</library_geometries>\n" +
                   sceneOf("<node id=\"Shown\" name=\"Shown\"><instance_geometry url=\"#" + id + "\"/></node>"));
        const nlohmann::json* shown = node(scene["nodes"], "Shown");
        const nlohmann::json* object = shown != nullptr ? byId(scene["objects"], (*shown)["object"]) : nullptr;
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning JSON cannot do.
        EXPECT_NE(object, nullptr) << scene.dump() << log();
        // Returned as a copy, since `object` points into `scene`, which ends with this call.
        return object != nullptr ? *object : nlohmann::json::object();
    }
    // True when a single line holds all the words. Words spread over several lines do not count,
    // so a test cannot pass by putting together parts of different warnings.
    static bool mentions(const std::vector<std::string>& lines, const std::vector<std::string>& words)
    {
        for (const std::string& line : lines) {
            bool all = true;
            for (const std::string& word : words)
                all = all && line.find(word) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
};

}  // namespace

// No parameter has the sid "texture0", so the texture's name can only be resolved as the id of the
// image.
TEST_F(ToolDocuments, TextureNamingAnImageKeepsTheImage)
{
    // The picture is there: a missing one would be named.
    std::ofstream(folder / "scan_0.png") << "PNG";
    const nlohmann::json scene =
        import(texturedDocument(R"(<image id="texture0" name="texture0"><init_from>scan_0.png</init_from></image>)",
                                "", "texture0"));
    // Only the file name is looked for, so the path in front of it may be relative or absolute.
    EXPECT_NE(diffuseFile(scene, "Scan").find("scan_0.png"), std::string::npos) << scene.dump() << log();
    // Stricter than counting warnings: no line of the log may carry the "[log " prefix, whatever
    // its level.
    EXPECT_EQ(log().find("[log "), std::string::npos) << log();
}

TEST_F(ToolDocuments, ASamplerOfThatSidStillWins)
{
    // The name "texture0" fits two things here, the first image's id and the sampler's sid. The
    // sampler leads through the surface "surf" to the image "other", so by_sampler.png shows the
    // sampler was followed, while by_id.png would mean the image id had been tried first.
    const nlohmann::json scene = import(texturedDocument(
        R"(<image id="texture0"><init_from>by_id.png</init_from></image><image id="other"><init_from>by_sampler.png</init_from></image>)",
        R"(<newparam sid="surf"><surface type="2D"><init_from>other</init_from></surface></newparam>
<newparam sid="texture0"><sampler2D><source>surf</source></sampler2D></newparam>)",
        "texture0"));
    EXPECT_NE(diffuseFile(scene, "Scan").find("by_sampler.png"), std::string::npos) << scene.dump();
}

TEST_F(ToolDocuments, AnImageWithoutAFileGivesNoBitmapAndIsNamed)
{
    // The init_from element is there but empty. Resolved as a URI, an empty reference gives the
    // address of the document itself, which is how scene.dae could end up as a bitmap.
    const nlohmann::json scene =
        import(texturedDocument(R"(<image id="blank" name="blank"><init_from></init_from></image>)", "", "blank"));
    // Looks at all textures and not just the diffuse one, so a bitmap made from the document is
    // found even when no material uses it.
    for (const nlohmann::json& texture : scene["textures"])
        EXPECT_EQ(texture.value("file", std::string()).find("scene.dae"), std::string::npos) << texture.dump();
    EXPECT_EQ(diffuseFile(scene, "Scan"), "");
    const std::vector<std::string> lines = warnings();
    // Exactly one warning: the image is used by a texture as well, and that use must not report it
    // a second time.
    EXPECT_EQ(lines.size(), 1u) << log();
    EXPECT_TRUE(mentions(lines, {"\"blank\"", "no file"})) << log();
}

// Near and far, the orthographic magnification and the position all take the unit:
// one metre is 39.37 inches.
TEST_F(ToolDocuments, CameraLengthsTakeTheDocumentUnit)
{
    // The document is in metres and the scene in inches, so a length that misses the conversion is
    // wrong by a factor of about 39 and cannot pass by chance.
    const std::string document = std::string(ROOT) + R"(<library_cameras>
<camera id="persp"><optics><technique_common><perspective><yfov>45</yfov><aspect_ratio>1.5</aspect_ratio>
  <znear>1</znear><zfar>10</zfar></perspective></technique_common></optics></camera>
<camera id="ortho"><optics><technique_common><orthographic><xmag>1</xmag><aspect_ratio>1</aspect_ratio>
  <znear>0.5</znear><zfar>20</zfar></orthographic></technique_common></optics></camera>
</library_cameras>
)" + sceneOf(R"(<node id="Persp" name="Persp"><translate>1 0 0</translate><instance_camera url="#persp"/></node>
<node id="Ortho" name="Ortho"><instance_camera url="#ortho"/></node>)");
    const nlohmann::json scene = import(document, "inches");
    // An inch is 0.0254 metres, so this is about 39.37 inches to the metre.
    const double inches = 1.0 / 0.0254;
    // The clip distances as the document gives them, in metres; the checks below convert them.
    struct Expected {
        const char* node;
        double nearClip;
        double farClip;
    };
    // Worked through: the far plane of 10 metres has to come out near 393.70 inches, and the near
    // plane of 0.5 metres near 19.685.
    for (const Expected& e : {Expected{"Persp", 1, 10}, Expected{"Ortho", 0.5, 20}}) {
        const nlohmann::json* n = node(scene["nodes"], e.node);
        ASSERT_NE(n, nullptr) << scene.dump();
        // A camera is found like a mesh, as the object whose id the node holds.
        const nlohmann::json* camera = byId(scene["objects"], (*n)["object"]);
        ASSERT_NE(camera, nullptr) << scene.dump();
        EXPECT_NEAR((*camera)["near"].get<double>(), e.nearClip * inches, 1e-3) << camera->dump();
        EXPECT_NEAR((*camera)["far"].get<double>(), e.farClip * inches, 1e-2) << camera->dump();
        // Made a std::string so that the text is compared; two character pointers would compare
        // addresses.
        if (std::string(e.node) == "Ortho") {
            // The orthographic camera is dumped with a field of view, in radians, whose half angle
            // has the tangent xmag over 100. One metre is 39.37 inches, which gives 2 *
            // atan(0.3937), about 0.75. An unconverted xmag would give about 0.02.
            EXPECT_NEAR((*camera)["fov"].get<double>(), 2 * std::atan(inches / 100.0), 1e-4) << camera->dump();
        }
    }
}

TEST_F(ToolDocuments, BrokenReferencesAreWarnedOfOnceEach)
{
    // Each node fails at a different link. "Lost" has no geometry, "Unbound" names a material that
    // does not exist, "Bound" reaches the material "Orphan" whose effect is missing, and
    // "Textured" gets as far as an effect whose texture names no image.
    const std::string document = std::string(ROOT) + R"(<library_materials>
<material id="mat" name="Orphan"><instance_effect url="#no-effect"/></material>
<material id="mat2" name="Painted"><instance_effect url="#fx"/></material></library_materials>
<library_effects><effect id="fx" name="Painted-fx"><profile_COMMON><technique sid="common"><phong><diffuse>
  <texture texture="no-image" texcoord="UV0"/></diffuse></phong></technique></profile_COMMON></effect></library_effects>
<library_geometries>)" + TRIANGLE +
                                 "</library_geometries>\n" + sceneOf(std::string(R"(
<node id="Lost" name="Lost"><instance_geometry url="#no-geometry"/></node>
<node id="Bound" name="Bound"><instance_geometry url="#tri">)") + BIND_M + R"(</instance_geometry></node>
<node id="Unbound" name="Unbound"><instance_geometry url="#tri"><bind_material><technique_common>
  <instance_material symbol="m" target="#no-material"/></technique_common></bind_material></instance_geometry></node>
<node id="Textured" name="Textured"><instance_geometry url="#tri"><bind_material><technique_common>
  <instance_material symbol="m" target="#mat2"/></technique_common></bind_material></instance_geometry></node>)");
    const nlohmann::json scene = import(document);
    // The import goes on: every node is there, the triangle wherever it is found.
    for (const char* name : {"Lost", "Bound", "Unbound", "Textured"})
        EXPECT_NE(node(scene["nodes"], name), nullptr) << name;
    const std::vector<std::string> lines = warnings();
    // One warning for each broken link. The count catches a warning that is repeated or a
    // follow-up one, and the lines below check that each names its owner, the kind of thing and
    // the reference.
    EXPECT_EQ(lines.size(), 4u) << log();
    EXPECT_TRUE(mentions(lines, {"Node \"Lost\"", "geometry", "#no-geometry"})) << log();
    EXPECT_TRUE(mentions(lines, {"Node \"Unbound\"", "material", "#no-material"})) << log();
    EXPECT_TRUE(mentions(lines, {"Material \"Orphan\"", "effect", "#no-effect"})) << log();
    EXPECT_TRUE(mentions(lines, {"Effect \"Painted-fx\"", "image", "#no-image"})) << log();
}

TEST_F(ToolDocuments, AMissingExternalDocumentLosesOnlyWhatItHeld)
{
    // The document is named once, with the reason it could not be read.
    const std::pair<const char*, std::vector<std::string>> references[] = {
        {"missing.dae#n", {"Left out: the document \"missing.dae\"", "missing.dae: does not exist"}},
        {"http://127.0.0.1/library.dae#n",
         {"Left out: the document \"http://127.0.0.1/library.dae\"", "http://127.0.0.1/library.dae: not a local file"}},
#ifndef _WIN32
        // A server's document is looked for on its share (which the stand-in roots here).
        {"file://nosuchserver/share/library.dae#n",
         {"Left out: the document \"file://nosuchserver/share/library.dae\"",
          "\\\\nosuchserver\\share\\library.dae: does not exist"}},
#endif
    };
    // Each reference is paired with words that have to stand together in one warning: the document
    // as it was referred to, and the reason with the place that was looked at.
    for (const auto& [reference, words] : references) {
        SCOPED_TRACE(reference);
        // "Own" uses a geometry of this document and "Holder" the external node, so one import
        // shows both what has to survive and what is lost.
        const std::string document = std::string(ROOT) + "<library_geometries>" + TRIANGLE +
                                     "</library_geometries>\n" +
                                     sceneOf(std::string(R"(<node id="Own" name="Own"><instance_geometry url="#tri"/></node>
<node id="Holder" name="Holder"><instance_node url=")") +
                                             reference + "\"/></node>");
        // The cases share one fixture and so one log. Without clearing it, the count of one
        // warning below would include those of the references before.
        clearLog();
        const nlohmann::json scene = import(document);
        const nlohmann::json* own = node(scene["nodes"], "Own");
        ASSERT_NE(own, nullptr) << log();
        const nlohmann::json* mesh = byId(scene["objects"], (*own)["object"]);
        ASSERT_NE(mesh, nullptr) << scene.dump();
        // The triangle arrives whole, so the failed reference did not cut short the import of the
        // document's own geometry.
        EXPECT_EQ((*mesh)["mesh"]["faces"].size(), 1u);
        // Only the content of the instance is lost; the node that holds it stays in the scene.
        EXPECT_NE(node(scene["nodes"], "Holder"), nullptr);
        EXPECT_EQ(warnings().size(), 1u) << log();
        EXPECT_TRUE(mentions(warnings(), words)) << log();
    }
}

TEST_F(ToolDocuments, LinesAreSaidNotToBeImported)
{
    // The mesh has no faces at all: one line and one linestrip over the same three positions.
    const std::string document = std::string(ROOT) + R"(<library_geometries><geometry id="wire" name="wire"><mesh>
  <source id="w-p"><float_array id="w-pa" count="9">0 0 0 1 0 0 1 1 0</float_array>
    <technique_common><accessor source="#w-pa" count="3" stride="3">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="w-v"><input semantic="POSITION" source="#w-p"/></vertices>
  <lines count="1"><input semantic="VERTEX" source="#w-v" offset="0"/><p>0 1</p></lines>
  <linestrips count="1"><input semantic="VERTEX" source="#w-v" offset="0"/><p>0 1 2</p></linestrips>
</mesh></geometry></library_geometries>
)" + sceneOf(R"(<node id="Wire" name="Wire"><instance_geometry url="#wire"/></node>)");
    const nlohmann::json scene = import(document);
    // The node is kept although its mesh had nothing that could be imported.
    EXPECT_NE(node(scene["nodes"], "Wire"), nullptr);
    const std::vector<std::string> lines = warnings();
    ASSERT_EQ(lines.size(), 1u) << log();
    // The 2 is one line plus one strip. The strip "0 1 2" makes two segments, but it is counted
    // once; counted by segments the sum would be 3.
    EXPECT_TRUE(mentions(lines, {"Mesh \"wire\"", "2 lines or linestrips"})) << log();
}

// Robot-model meshes give their texture coordinates (or normals) from the positions source
// itself: every input that reads the source gets all of it, and no face is lost.
TEST_F(ToolDocuments, ASourceReadByTwoInputsKeepsItsFaces)
{
    // The indices come in pairs, the position at offset 0 and the texture coordinate at offset 1.
    // "0 0 1 1 2 2" is the first triangle and "0 0 2 2 3 3" the second, and both members of a pair
    // index "link-p", the positions source.
    const std::string triangles = R"(<triangles count="2"><input semantic="VERTEX" source="#link-v" offset="0"/>
  <input semantic="TEXCOORD" source="#link-p" offset="1" set="0"/><p>0 0 1 1 2 2 0 0 2 2 3 3</p></triangles>)";
    // Not const on purpose: operator[] then gives null for a missing key, so a mesh without "maps"
    // has size 0 and fails the assertion below with a message.
    nlohmann::json mesh = importSquare("link", triangles).value("mesh", nlohmann::json::object());
    const nlohmann::json faces = nlohmann::json::parse("[[0, 1, 2], [0, 2, 3]]");
    EXPECT_EQ(mesh["faces"], faces) << log();
    ASSERT_EQ(mesh["maps"].size(), 1u) << mesh.dump();
    // Texture coordinate set 0 arrives as map channel 1; channel 0 is where vertex colours are
    // expected, as the polygon test shows.
    EXPECT_EQ(mesh["maps"][0]["channel"], 1);
    // The channel holds all three components of the shared source, just like the positions. Had
    // one input taken values the other needed, the two lists would differ.
    EXPECT_EQ(mesh["maps"][0]["vertices"], mesh["vertices"]);
    EXPECT_EQ(mesh["maps"][0]["faces"], faces);
    EXPECT_EQ(log().find("[log "), std::string::npos) << log();
}

// Polygon meshes come in with the map channels their document has and no other: no colour
// channel made from the positions, which an export would then write as vertex colours.
TEST_F(ToolDocuments, PolygonMeshesGetOnlyTheirOwnMapChannels)
{
    // `inputs` is added to the primitive after its VERTEX input, and `channels` lists the map
    // channels the mesh may then have, no more and no fewer.
    struct Case {
        const char* what;
        const char* inputs;
        std::vector<int> channels;
    };
    // The square mesh carries a texture and a colour source in every case, but only an input makes
    // a channel of them: set 0 of TEXCOORD gives channel 1, set 0 of COLOR gives channel 0.
    const Case cases[] = {
        {"positions only", "", {}},
        {"texture coordinates", R"(<input semantic="TEXCOORD" source="#poly-t" offset="0" set="0"/>)", {1}},
        {"vertex colours", R"(<input semantic="COLOR" source="#poly-c" offset="0" set="0"/>)", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list holds character pointers; taking each as a std::string makes the comparison and
        // the concatenations below work on text.
        for (const std::string element : {"polylist", "polygons"}) {
            SCOPED_TRACE(element);
            // A polylist needs vcount to tell where each polygon ends, while in polygons every p
            // element is one polygon. Both describe the same quad.
            const std::string faces = element == "polylist" ? "<vcount>4</vcount><p>0 1 2 3</p>" : "<p>0 1 2 3</p>";
            // Any further input shares offset 0 with VERTEX, so one index per corner serves both
            // and the index list stays the same in every case.
            const std::string primitive = "<" + element + " count=\"1\"><input semantic=\"VERTEX\" source=\"#poly-v\" "
                                          "offset=\"0\"/>" + c.inputs + faces + "</" + element + ">";
            const nlohmann::json object = importSquare("poly", primitive);
            std::vector<int> channels;
            // A mesh without "maps" is read as an empty array, which gives the empty list the
            // first case expects.
            for (const nlohmann::json& map : object["mesh"].value("maps", nlohmann::json::array()))
                channels.push_back(map["channel"].get<int>());
            EXPECT_EQ(channels, c.channels) << object.dump();
            // The export writes vertex colours only when the document had them.
            ASSERT_EQ(host("export imported.json again.dae --silent"), 0) << log();
            // Both sides are truth values: the exported text has a COLOR input exactly when
            // channel 0 was expected. Texture coordinates alone must not bring one about.
            EXPECT_EQ(readFile(folder / "again.dae").find("semantic=\"COLOR\"") != std::string::npos,
                      c.channels == std::vector<int>{0});
        }
    }
}

// A blinn or phong without shininess, as the exporter writes a DirectX material without an
// effect file: glossiness and specular level take the default, never a negative value.
TEST_F(ToolDocuments, AShadingModelWithoutShininessTakesTheDefault)
{
    // `shader` names the element and the shader expected in the dump, `shininess` is the element's
    // text or nothing, and `expected` is checked against glossiness and specular level alike.
    struct Case {
        const char* shader;
        const char* shininess;
        double expected;
    };
    // The third case proves that a shininess which is given still counts: 20 arrives as 0.2.
    // Without it, an import that set 0 every time would pass.
    const Case cases[] = {
        {"blinn", "", 0.0},
        {"phong", "", 0.0},
        {"blinn", "<shininess><float>20</float></shininess>", 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shader) + c.shininess);
        // The shader's name is used for the opening and the closing tag, so the two cannot differ.
        // The document names no specular colour, leaving shininess as the one varying part.
        const std::string document =
            std::string(ROOT) +
            R"(<library_materials><material id="mat" name="No_Effect_File"><instance_effect url="#fx"/></material></library_materials>
<library_effects><effect id="fx"><profile_COMMON><technique sid="common"><)" +
            c.shader + "><ambient><color>0.5 0.5 0.5 1</color></ambient><diffuse><color>0.5 0.5 0.5 1</color></diffuse>" +
            c.shininess + "</" + c.shader + "></technique></profile_COMMON></effect></library_effects>\n<library_geometries>" +
            TRIANGLE + "</library_geometries>\n" +
            sceneOf(std::string("<node id=\"Scan\" name=\"Scan\"><instance_geometry url=\"#tri\">") + BIND_M +
                    "</instance_geometry></node>");
        const nlohmann::json scene = import(document);
        const nlohmann::json* n = node(scene["nodes"], "Scan");
        ASSERT_NE(n, nullptr) << log();
        const nlohmann::json* material = byId(scene["materials"], (*n)["material"]);
        ASSERT_NE(material, nullptr) << scene.dump();
        EXPECT_EQ((*material)["shader"], c.shader);
        EXPECT_NEAR((*material)["glossiness"].get<double>(), c.expected, 1e-6) << material->dump();
        EXPECT_NEAR((*material)["specularLevel"].get<double>(), c.expected, 1e-6) << material->dump();
    }
}

// A document written with decimal commas reads no number that has one: the import names the
// document once with how many elements hold them, whatever pieces their text is read in, and
// the line of the first and where it stopped the reading; each mesh that loses faces by them
// says so. A mesh whose own numbers were read gives no such reason.
TEST_F(ToolDocuments, NumbersThatCannotBeReadAreNamed)
{
    // A mesh of one triangle with neither material nor texture coordinates. `positions` is put in
    // as raw text, so it can hold commas and newlines, and `p` may name vertices that do not
    // exist. The float_array starts on the second line of the geometry, which the expected line
    // numbers rely on.
    auto triangle = [](const std::string& id, const std::string& positions, const std::string& p) {
        return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>\n<source id=\"" + id +
               "-p\"><float_array id=\"" + id + "-pa\" count=\"9\">" + positions +
               "</float_array>\n<technique_common><accessor source=\"#" + id +
               "-pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
               "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
               "<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id +
               "-p\"/></vertices>\n<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#" + id +
               "-v\" offset=\"0\"/><p>" + p + "</p></triangles>\n</mesh></geometry>\n";
    };
    // The bad number is the second key time, "1,5", so no mesh is touched by it. The list stands
    // on the second line of this text, the same place as the first positions list in the other
    // cases. The channel targets the translate with the sid "location" on the node "Left".
    const std::string animation = R"(<library_animations><animation id="lift">
<source id="lift-in"><float_array id="lift-in-a" count="2">0 1,5</float_array>
<technique_common><accessor source="#lift-in-a" count="2"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="lift-out"><float_array id="lift-out-a" count="2">0 1</float_array>
<technique_common><accessor source="#lift-out-a" count="2"><param name="Z" type="float"/></accessor></technique_common></source>
<sampler id="lift-s"><input semantic="INPUT" source="#lift-in"/><input semantic="OUTPUT" source="#lift-out"/></sampler>
<channel source="#lift-s" target="Left/location.Z"/></animation></library_animations>
)";
    // Both nodes show a mesh, so that each mesh is really imported and gets to report its dropped
    // face.
    const std::string nodes = R"(<node id="Left" name="Left"><translate sid="location">0 0 0</translate><instance_geometry url="#left"/></node>
<node id="Right" name="Right"><instance_geometry url="#right"/></node>)";
    // The warnings of unreadable numbers: other losses they cause are told on their own.
    auto unreadable = [this] {
        std::vector<std::string> lines = warnings();
        // Keeps only the lines that contain "could not be read"; the dropped faces and whatever
        // else follows from the bad numbers are left to other checks.
        std::erase_if(lines, [](const std::string& line) { return line.find("could not be read") == std::string::npos; });
        return lines;
    };
    // `count`, `line` and `stopped` are text since they are looked for in the log: how many
    // elements hold bad numbers, the line of the first one, and the text at which reading stopped.
    // `meshesSayWhy` tells whether the dropped faces are to be blamed on the numbers.
    struct Case {
        const char* what;
        std::string document;
        const char* count;
        const char* line;
        const char* stopped;
        bool meshesSayWhy;
    };
    // Builds 60,000 numbers separated by spaces, close to 240,000 characters in one element. The
    // element must still count once, so two such lists are expected as "2" and not as 120,000.
    std::string commas;
    for (int i = 0; i < 60000; ++i)
        commas += i == 0 ? "1,5" : " 1,5";
    // Line 7 holds the first float_array: after the root's five lines and the line that opens its library.
    const Case cases[] = {
        {"decimal commas", std::string(ROOT) + "<library_geometries>" +
                               triangle("left", "0 0 0 35,0226 0 0 0 1,5 0", "0 1 2") +
                               triangle("right", "0 0 0 2,25 0 0 0 2,25 0", "0 1 2") + "</library_geometries>\n" +
                               sceneOf(nodes),
         "2", "7", ",0226", true},
        {"a comma in an animation only", std::string(ROOT) + animation + "<library_geometries>" +
                                             triangle("left", "0 0 0 1 0 0 0 1 0", "0 1 7") +
                                             triangle("right", "0 0 0 1 0 0 0 1 0", "0 1 7") +
                                             "</library_geometries>\n" + sceneOf(nodes),
         "1", "7", ",5", false},
        {"60,000 commas in each of two lists", std::string(ROOT) + "<library_geometries>" +
                                                   triangle("left", commas, "0 1 2") +
                                                   triangle("right", commas, "0 1 2") + "</library_geometries>\n" +
                                                   sceneOf(nodes),
         "2", "7", ",5", true},
        {"the first comma two lines into its list", std::string(ROOT) + "<library_geometries>" +
                                                        triangle("left", "\n0 0 0\n1,5 0 0\n0 1 0\n", "0 1 2") +
                                                        triangle("right", "0 0 0 1 0 0 0 1,5 0", "0 1 2") +
                                                        "</library_geometries>\n" + sceneOf(nodes),
         "2", "9", ",5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        std::ofstream(folder / "scene.dae") << c.document;
        // Written for each case and still in the folder for the last import of this test, which
        // uses it too.
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
        // The import goes on: what it lost is in the host's log.
        EXPECT_EQ(host("import scene.dae --scene empty.json --dump imported.json"), 0) << log();
        const std::vector<std::string> lines = unreadable();
        // One line for the whole document, however many elements and numbers are bad. It is fatal
        // because the checks below describe this one line.
        ASSERT_EQ(lines.size(), 1u) << log();
        // Every warning that names the document names it in one form.
        std::set<std::string> names;
        // Cuts out the quoted name after each "Document", the opening text being 10 characters
        // long with its quote, and collects the names in a set. Equal names fall together, so a
        // size of 1 means the document was named and always in the same form.
        for (const std::string& line : warnings())
            if (const std::size_t at = line.find("Document \""); at != std::string::npos)
                names.insert(line.substr(at, line.find('"', at + 10) - at));
        EXPECT_EQ(names.size(), 1u) << log();
        // The pieces have to stand in the same warning. `stopped` is looked for with its quotes,
        // so ",5" does not match a longer remainder.
        EXPECT_TRUE(mentions(lines, {"scene.dae\": ", std::string(c.count) + " element(s) hold numbers that could not be read",
                                     std::string("line ") + c.line, std::string("\"") + c.stopped + "\""}))
            << log();
        // Both meshes lose their only face in every case, be it by unread positions or by an index
        // out of range.
        for (const char* mesh : {"left", "right"}) {
            const std::string dropped = "[log error] COLLADA import: Mesh \"" + std::string(mesh) +
                                        "\": 1 face(s) dropped: a position, normal or texture coordinate index out "
                                        "of range";
            // The ending is part of what is searched for. With a full stop right after "range", a
            // mesh that wrongly blames its numbers fails, since its sentence would go on with a
            // comma.
            EXPECT_NE(log().find(dropped + (c.meshesSayWhy ? ", as numbers of the mesh could not be read." : ".")),
                      std::string::npos)
                << log();
        }
    }

    // A document the imported one refers to is named on its own.
    clearLog();
    // Has no visual scene, so it closes the COLLADA element itself instead of using sceneOf. The
    // node "n" is what the other document refers to, and its mesh holds one bad number.
    std::ofstream(folder / "parts.dae") << std::string(ROOT) + "<library_geometries>" +
                                               triangle("left", "0 0 0 1,5 0 0 0 1 0", "0 1 2") +
                                               "</library_geometries>\n<library_nodes>" +
                                               R"(<node id="n" name="Part"><instance_geometry url="#left"/></node>)" +
                                               "</library_nodes>\n</COLLADA>\n";
    // Holds no numbers list of its own, so a warning about unreadable numbers can only come from
    // parts.dae.
    std::ofstream(folder / "scene.dae") << std::string(ROOT) + sceneOf(R"(<node id="Holder" name="Holder"><instance_node url="parts.dae#n"/></node>)");
    EXPECT_EQ(host("import scene.dae --scene empty.json --dump imported.json"), 0) << log();
    const std::vector<std::string> lines = unreadable();
    ASSERT_EQ(lines.size(), 1u) << log();
    // The warning has to carry the name of the referenced document, since the line it gives would
    // mean nothing in the one being imported.
    EXPECT_TRUE(mentions(lines, {"parts.dae\"", "1 element(s) hold numbers that could not be read", "\",5\""})) << log();
}

}  // namespace ImportTest
