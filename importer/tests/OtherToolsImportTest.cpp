// Valid documents as other tools write them, imported by the stand-in host: positions
// through their accessors, images inside effects, one document under two spellings,
// schema-instance attributes. Each keeps its nodes, meshes and textures.
#include "importer/tests/HostProgramFixture.h"

namespace ImportTest {

namespace {

// The root with the schema location other tools write.
std::string root(const std::string& version)
{
    // Any version other than 1.5.0 gets the 1.4.1 namespace and schema, while the version
    // attribute repeats the argument as it is.
    const bool v15 = version == "1.5.0";
    // The text stops after the asset with the COLLADA element still open; the caller has to append
    // the libraries and the closing tag. Metres and Z up go with the tests' expectation that mesh
    // coordinates arrive as written.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA xmlns=\"") +
           (v15 ? "http://www.collada.org/2008/03/COLLADASchema" : "http://www.collada.org/2005/11/COLLADASchema") +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
           (v15 ? "http://www.collada.org/2008/03/COLLADASchema collada_schema_1_5.xsd"
                : "http://www.collada.org/2005/11/COLLADASchema collada_schema_1_4_1.xsd") +
           "\" version=\"" + version +
           "\">\n<asset><created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z</modified>"
           "<unit meter=\"1\" name=\"meter\"/><up_axis>Z_UP</up_axis></asset>\n";
}

// Two meshes: "flat" has positions of stride 2 (X, Y), "strip" interleaves positions
// and texture coordinates in one array of stride 5 read from offset 0.
const char* const GEOMETRIES = R"(<library_geometries>
<geometry id="flat" name="flat"><mesh>
  <source id="flat-p"><float_array id="flat-pa" count="8">0 0 1 0 1 1 0 1</float_array>
    <technique_common><accessor source="#flat-pa" count="4" stride="2">
      <param name="X" type="float"/><param name="Y" type="float"/></accessor></technique_common></source>
  <vertices id="flat-v"><input semantic="POSITION" source="#flat-p"/></vertices>
  <triangles count="2" material="wood"><input semantic="VERTEX" source="#flat-v" offset="0"/><p>0 1 2 0 2 3</p></triangles>
</mesh></geometry>
<geometry id="strip" name="strip"><mesh>
  <source id="strip-p"><float_array id="strip-a" count="15">0 0 2 0 0 1 0 2 1 0 1 1 2 1 1</float_array>
    <technique_common><accessor source="#strip-a" count="3" stride="5">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      <param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <vertices id="strip-v"><input semantic="POSITION" source="#strip-p"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#strip-v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry>
</library_geometries>
)";

// The ids cam and sun are the ones scene() instantiates, so a document that ends with scene() must
// include this text.
const char* const CAMERA_AND_LIGHT = R"(<library_cameras><camera id="cam" name="cam"><optics><technique_common>
  <perspective><yfov>45</yfov><aspect_ratio>1.5</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective>
</technique_common></optics></camera></library_cameras>
<library_lights><light id="sun" name="sun"><technique_common><directional><color>1 1 1</color></directional>
</technique_common></light></library_lights>
)";

// Closes the COLLADA element and therefore has to come last. The binding goes to Flat alone, whose
// triangles name the material symbol wood; those of Strip name none.
std::string scene(const std::string& materialBinding)
{
    return R"(<library_visual_scenes><visual_scene id="scene">
  <node id="Flat" name="Flat"><instance_geometry url="#flat">)" +
           materialBinding + R"(</instance_geometry></node>
  <node id="Strip" name="Strip"><translate>5 0 0</translate><instance_geometry url="#strip"/></node>
  <node id="Cam" name="Cam"><translate>0 0 10</translate><instance_camera url="#cam"/></node>
  <node id="Sun" name="Sun"><instance_light url="#sun"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// The symbol wood must match the material attribute of Flat's triangles, and UV0 the texcoord of
// the effect's texture. Flat has no TEXCOORD input, and its bitmap is expected all the same.
const char* const BIND_WOOD = R"(<bind_material><technique_common>
  <instance_material symbol="wood" target="#wood-m"><bind_vertex_input semantic="UV0" input_semantic="TEXCOORD" input_set="0"/></instance_material>
</technique_common></bind_material>)";

// A 1.4.1 document whose image stands inside the effect (or its profile), its surface
// initialised by `surfaceInit`.
std::string document14(const std::string& effectImage, const std::string& profileImage, const std::string& surfaceInit)
{
    // The bitmap is reached through a chain of names: material wood-m, effect wood-fx, sampler
    // samp, surface surf, then the image named by surfaceInit. The tests fill one of the two image
    // places and leave the other empty, so the id wood-img occurs once.
    return root("1.4.1") + GEOMETRIES + CAMERA_AND_LIGHT + R"(<library_materials><material id="wood-m" name="Wood">
  <instance_effect url="#wood-fx"/></material></library_materials>
<library_effects><effect id="wood-fx">)" +
           effectImage + "<profile_COMMON>" + profileImage + R"(
  <newparam sid="surf"><surface type="2D">)" +
           surfaceInit + R"(</surface></newparam>
  <newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>
  <technique sid="common"><phong><diffuse><texture texture="samp" texcoord="UV0"/></diffuse></phong></technique>
</profile_COMMON></effect></library_effects>
)" + scene(BIND_WOOD);
}

// The same scene in 1.5.0, its image in library_images as that version has it.
std::string document15()
{
    // There is no surface in this chain: the sampler refers to the image directly through
    // instance_image, and the path stands in a ref element inside init_from.
    return root("1.5.0") + GEOMETRIES + CAMERA_AND_LIGHT + R"(<library_images><image id="wood-img" name="wood-img">
  <init_from><ref>maps/wood.png</ref></init_from></image></library_images>
<library_materials><material id="wood-m" name="Wood"><instance_effect url="#wood-fx"/></material></library_materials>
<library_effects><effect id="wood-fx"><profile_COMMON>
  <newparam sid="samp"><sampler2D><instance_image url="#wood-img"/></sampler2D></newparam>
  <technique sid="common"><phong><diffuse><texture texture="samp" texcoord="UV0"/></diffuse></phong></technique>
</profile_COMMON></effect></library_effects>
)" + scene(BIND_WOOD);
}

// In this form the path is the text of init_from itself. The id has to be the wood-img that the
// surface initialisers refer to.
const char* const WOOD_IMAGE = R"(<image id="wood-img" name="wood-img"><init_from>maps/wood.png</init_from></image>)";

// TEST_P and GetParam need a parameterised fixture. Nothing is added for that here, so
// HostProgramTest has to bring it, with strings as parameters.
class OtherToolsImport : public HostProgramTest {
protected:
    nlohmann::json import(const std::string& arguments) { return importIntoEmptyScene(arguments); }
};

// Flattens the node tree, parents before their children, and appends to out without clearing it.
// The pointers lead into the JSON passed in, which must outlive them and stay unchanged.
void collectNodes(const nlohmann::json& nodes, std::vector<const nlohmann::json*>& out)
{
    for (const nlohmann::json& node : nodes) {
        // An entry that is not an object is passed over.
        if (!node.is_object())
            continue;
        out.push_back(&node);
        // The key is tested first because operator[] on a const JSON value must not be given a
        // missing key.
        if (node.contains("children"))
            collectNodes(node["children"], out);
    }
}

// Returns the first match in the order of collectNodes, or null. A node without a name counts as
// having an empty one, so it does not end the search.
const nlohmann::json* byName(const std::vector<const nlohmann::json*>& nodes, const std::string& name)
{
    for (const nlohmann::json* node : nodes)
        if (node->value("name", std::string()) == name)
            return node;
    return nullptr;
}

// Follows a node's object id to the entry in the scene's object list. Null means either that the
// node has no object id or that no object bears it; the result points into scene.
const nlohmann::json* objectOf(const nlohmann::json& scene, const nlohmann::json& node)
{
    if (!node.contains("object") || !node["object"].is_string())
        return nullptr;
    for (const nlohmann::json& object : scene["objects"])
        if (object["id"] == node["object"])
            return &object;
    return nullptr;
}

}  // namespace

TEST_P(OtherToolsImport, NodesMeshesAndTexturesArrive)
{
    // The last branch serves init-planar, and would also take any parameter not named above it.
    const std::string text = GetParam() == "1.5.0"                ? document15()
                             : GetParam() == "image-in-effect"      ? document14(WOOD_IMAGE, "", "<init_from>wood-img</init_from>")
                             : GetParam() == "image-in-profile"     ? document14("", WOOD_IMAGE, "<init_from>wood-img</init_from>")
                                                                    : document14(WOOD_IMAGE, "",
                                                                                 R"(<init_planar><all ref="wood-img"/></init_planar>)");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the import reads it.
    std::ofstream(folder / "scene.dae") << text;
    const nlohmann::json scene = import("scene.dae");
    std::vector<const nlohmann::json*> nodes;
    collectNodes(scene["nodes"], nodes);
    // Non-fatal checks let one run report all the missing nodes, together with the host's log.
    for (const char* name : {"Flat", "Strip", "Cam", "Sun"})
        EXPECT_NE(byName(nodes, name), nullptr) << name << "\n" << readFile(folder / "host.log");

    const nlohmann::json* flat = byName(nodes, "Flat");
    const nlohmann::json* strip = byName(nodes, "Strip");
    // The pointers are dereferenced below, so here a missing node has to end the test.
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(strip, nullptr);
    const nlohmann::json* flatMesh = objectOf(scene, *flat);
    const nlohmann::json* stripMesh = objectOf(scene, *strip);
    ASSERT_NE(flatMesh, nullptr);
    ASSERT_NE(stripMesh, nullptr);
    // Flat's accessor has a stride of 2 and no Z: its 8 numbers make 4 points, and Z is expected
    // as 0. Read with a stride of 3, the first point would wrongly take its Z from the second.
    EXPECT_EQ((*flatMesh)["mesh"]["vertices"],
              nlohmann::json::parse("[[0.0,0.0,0.0],[1.0,0.0,0.0],[1.0,1.0,0.0],[0.0,1.0,0.0]]"));
    EXPECT_EQ((*flatMesh)["mesh"]["faces"].size(), 2u);
    // Strip's 15 numbers make 3 points of 5. Of the first, 0 0 2 0 0, the leading three are the
    // position and the last two are passed over. The node's translation by 5 must not appear here,
    // since mesh vertices stay in the node's own space.
    EXPECT_EQ((*stripMesh)["mesh"]["vertices"], nlohmann::json::parse("[[0.0,0.0,2.0],[1.0,0.0,2.0],[1.0,1.0,2.0]]"));
    EXPECT_EQ((*stripMesh)["mesh"]["faces"].size(), 1u);

    // The material of Flat keeps its bitmap.
    ASSERT_TRUE(flat->contains("material") && (*flat)["material"].is_string()) << flat->dump();
    // The node holds just the id of its material, so the entry is searched in the scene's list;
    // the pointer stays null if the id leads nowhere.
    const nlohmann::json* material = nullptr;
    for (const nlohmann::json& m : scene["materials"])
        if (m["id"] == (*flat)["material"])
            material = &m;
    ASSERT_NE(material, nullptr);
    // Both keys are checked before the lookup below, and a failure prints the material as it
    // arrived.
    ASSERT_TRUE(material->contains("maps") && (*material)["maps"].contains("diffuse")) << material->dump();
    // This is again an id, resolved against the scene's textures in the same way.
    const nlohmann::json& map = (*material)["maps"]["diffuse"]["map"];
    const nlohmann::json* texture = nullptr;
    for (const nlohmann::json& t : scene["textures"])
        if (t["id"] == map)
            texture = &t;
    ASSERT_NE(texture, nullptr) << scene["textures"].dump();
    EXPECT_EQ((*texture)["type"], "bitmap");
    // The folder in front of the file name depends on where the test runs, so just the name is
    // looked for.
    EXPECT_NE((*texture)["file"].get<std::string>().find("wood.png"), std::string::npos) << texture->dump();
}

INSTANTIATE_TEST_SUITE_P(Shapes, OtherToolsImport,
                         ::testing::Values("image-in-effect", "image-in-profile", "init-planar", "1.5.0"),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores only, so
                             // init-planar becomes init_planar and 1.5.0 becomes 1_5_0.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-' || c == '.')
                                     c = '_';
                             return name;
                         });

// A document opened as ./a.dae whose other document refers back to it by another
// spelling: each node and mesh comes once.
class OneDocumentOneIdentity : public OtherToolsImport {};

TEST_P(OneDocumentOneIdentity, IsImportedOnce)
{
    const std::string version = GetParam();
    // The scene of a does not use its own mesh directly. Holder refers to Shared in b, and Shared
    // refers back to tri in a, so the mesh is reached only by coming back to the first document.
    const std::string a = root(version) + R"(<library_geometries><geometry id="tri" name="tri"><mesh>
  <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#pa" count="3" stride="3"/></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene">
  <node id="Holder" name="Holder"><instance_node url="b.dae#Shared"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
    // b names a by its absolute file URI, as some tools write references.
    const std::string aUri = "file://" + (folder / "a.dae").string();
    const std::string b = root(version) + R"(<library_nodes>
  <node id="Shared" name="Shared"><instance_geometry url=")" + aUri + R"(#tri"/></node>
</library_nodes>
</COLLADA>
)";
    // Both files have to be complete before the import starts, as loading a leads to b.
    std::ofstream(folder / "a.dae") << a;
    std::ofstream(folder / "b.dae") << b;
    // The document is opened by a relative path while b names it by a full URI. If the two were
    // taken for different documents, a would be read again and its content could arrive twice.
    const nlohmann::json scene = import("./a.dae");
    std::vector<const nlohmann::json*> nodes;
    collectNodes(scene["nodes"], nodes);
    int holders = 0;
    int shared = 0;
    for (const nlohmann::json* node : nodes) {
        // A comparison adds 1 or 0, so nodes of the same name are counted where byName would stop
        // at the first.
        holders += node->value("name", std::string()) == "Holder";
        shared += node->value("name", std::string()) == "Shared";
    }
    EXPECT_EQ(holders, 1) << scene.dump();
    EXPECT_EQ(shared, 1) << scene.dump();
    int meshes = 0;
    // Objects without a mesh are left out of the count; a second copy of tri would raise it to 2.
    for (const nlohmann::json& object : scene["objects"])
        meshes += object.contains("mesh");
    EXPECT_EQ(meshes, 1) << scene.dump();
    const nlohmann::json* node = byName(nodes, "Shared");
    ASSERT_NE(node, nullptr);
    // The counts alone would also hold for a mesh that no node uses, so Shared must really lead to
    // an object.
    EXPECT_NE(objectOf(scene, *node), nullptr) << scene.dump();
}

INSTANTIATE_TEST_SUITE_P(Versions, OneDocumentOneIdentity, ::testing::Values("1.4.1", "1.5.0"),
                         [](const auto& info) {
                             // The dots are replaced as in the suite above, and the prefix makes
                             // 1.4.1 into v1_4_1.
                             std::string name = "v" + info.param;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

}  // namespace ImportTest
