// Documents as modelling tools write them, imported by the stand-in host: each document's
// unit, up axis and place apply to what that document holds; every node and material keeps
// the name the document gives it; what the import cannot take is named in the host's log.
#include "importer/tests/HostProgramFixture.h"

#include "host/sdk/Materials.h"
#include "host/sdk/Objects.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ImportTest {

namespace {

constexpr float INCHES = 1.0f / 0.0254f;

std::string collada(const std::string& asset, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n" +
           asset + body + "</COLLADA>\n";
}

// An asset as a tool writes it; `unit` is the unit element or nothing.
std::string asset(const std::string& tool, const std::string& unit, const std::string& upAxis)
{
    return "<asset><contributor><authoring_tool>" + tool +
           "</authoring_tool></contributor><created>2020-01-01T00:00:00Z</created>"
           "<modified>2020-01-01T00:00:00Z</modified>" +
           unit + "<up_axis>" + upAxis + "</up_axis></asset>\n";
}

const char* const METRES = R"(<unit meter="1" name="meter"/>)";
const char* const CENTIMETRES = R"(<unit meter="0.01" name="centimeter"/>)";

// A triangle of three positions with texture coordinates, its faces of material symbol `symbol`.
std::string triangle(const std::string& id, const std::string& name, const std::string& positions,
                     const std::string& symbol = "m")
{
    return "<geometry id=\"" + id + "\" name=\"" + name + "\"><mesh>\n<source id=\"" + id +
           "-p\"><float_array id=\"" + id + "-pa\" count=\"9\">" + positions +
           "</float_array><technique_common><accessor source=\"#" + id +
           "-pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n<source id=\"" + id +
           "-t\"><float_array id=\"" + id + "-ta\" count=\"6\">0 0 1 0 0 1</float_array><technique_common>"
           "<accessor source=\"#" + id + "-ta\" count=\"3\" stride=\"2\"><param name=\"S\" type=\"float\"/>"
           "<param name=\"T\" type=\"float\"/></accessor></technique_common></source>\n<vertices id=\"" + id +
           "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices>\n<triangles count=\"1\" material=\"" +
           symbol + "\"><input semantic=\"VERTEX\" source=\"#" + id + "-v\" offset=\"0\"/><input semantic=\"TEXCOORD\" "
           "source=\"#" + id + "-t\" offset=\"1\" set=\"0\"/><p>0 0 1 1 2 2</p></triangles>\n</mesh></geometry>\n";
}

std::string scene(const std::string& nodes, const std::string& target = "#scene")
{
    return "<library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">\n" + nodes +
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"" + target +
           "\"/></scene>\n";
}

std::string bind(const std::string& symbol, const std::string& material)
{
    return "<instance_material symbol=\"" + symbol + "\" target=\"#" + material +
           "\"><bind_vertex_input semantic=\"UVMap\" input_semantic=\"TEXCOORD\" input_set=\"0\"/></instance_material>";
}

std::string geometryNode(const std::string& name, const std::string& geometry, const std::string& bindings)
{
    return "<node id=\"" + name + "\" name=\"" + name + "\"><instance_geometry url=\"#" + geometry +
           "\"><bind_material><technique_common>" + bindings +
           "</technique_common></bind_material></instance_geometry></node>\n";
}

// A material "<prefix>-mat" whose diffuse texture is the picture, through a surface and a sampler.
std::string texturedMaterial(const std::string& prefix, const std::string& picture)
{
    return "<library_images><image id=\"" + prefix + "-img\" name=\"" + prefix + "-img\"><init_from>" + picture +
           "</init_from></image></library_images>\n<library_materials><material id=\"" + prefix + "-mat\" name=\"" +
           prefix + "-mat\"><instance_effect url=\"#" + prefix +
           "-fx\"/></material></library_materials>\n<library_effects><effect id=\"" + prefix +
           "-fx\"><profile_COMMON><newparam sid=\"surface\"><surface type=\"2D\"><init_from>" + prefix +
           "-img</init_from></surface></newparam><newparam sid=\"sampler\"><sampler2D><source>surface</source>"
           "</sampler2D></newparam><technique sid=\"common\"><lambert><diffuse><texture texture=\"sampler\" "
           "texcoord=\"UVMap\"/></diffuse></lambert></technique></profile_COMMON></effect></library_effects>\n";
}

class DocumentContent : public HostProgramTest {
protected:
    void write(const std::string& name, const std::string& text)
    {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << text;
    }
    // Imports with these arguments into an empty scene of the unit and loads the dump into
    // `imported`; the log holds this import only.
    void import(const std::string& arguments, const std::string& unit = "meters")
    {
        clearLog();
        importIntoEmptyScene(arguments, unit);
        imported = std::make_unique<Scene>();
        ScopedCurrentScene current(*imported);
        loadSceneFile((folder / "imported.json").string(), *imported);
    }
    INode* node(const std::u16string& name) const { return imported->findNode(name); }
    // The file of the diffuse bitmap of a node's material, with forward slashes.
    std::string diffuseFile(const std::u16string& name) const
    {
        INode* n = node(name);
        auto* material = n ? dynamic_cast<StdMat2*>(n->GetMtl()) : nullptr;
        auto* bitmap = material ? dynamic_cast<BitmapTex*>(material->GetSubTexmap(ID_DI)) : nullptr;
        if (bitmap == nullptr)
            return "";
        const std::u16string wide(bitmap->GetMapName());
        std::string file(wide.begin(), wide.end());
        std::replace(file.begin(), file.end(), '\\', '/');
        return file;
    }
    std::unique_ptr<Scene> imported;
};

// The file URI of a file, with its drive on Windows (file:///C:/...).
std::string fileUri(const fs::path& file)
{
    const std::string name = fs::absolute(file).generic_string();
    return name.starts_with('/') ? "file://" + name : "file:///" + name;
}

std::string nameOf(INode* n)
{
    const std::u16string wide(n != nullptr ? n->GetName() : u"");
    return std::string(wide.begin(), wide.end());
}

// The first node at or below `from`, depth first, for which `found` holds (each node is
// passed to it in turn); null where none is.
INode* firstBelow(INode* from, const std::function<bool(INode*)>& found)
{
    std::vector<INode*> pending{from};
    while (!pending.empty()) {
        INode* next = pending.back();
        pending.pop_back();
        if (next == nullptr)
            continue;
        if (found(next))
            return next;
        for (int i = next->NumberOfChildren(); i-- > 0;)
            pending.push_back(next->GetChildNode(i));
    }
    return nullptr;
}

// The first node of the name at or below `from`.
INode* below(INode* from, const std::u16string& name)
{
    return firstBelow(from, [&](INode* n) { return std::u16string(n->GetName()) == name; });
}

void expectNear(const Point3& actual, const Point3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

}  // namespace

// A node of another document comes in scaled and turned by that document's asset, wherever it
// is instanced (the second instance is a copy of the first); the scene keeps the axes of the
// document the user opened. One layout, written in each document's own unit and axes.
TEST_F(DocumentContent, AnInstancedNodeOfAnotherDocumentKeepsItsUnitAndUpAxis)
{
    struct Case {
        const char* name;
        const char* openedUnit;
        const char* openedAxis;
        const char* holder;
        const char* again;
        const char* externalUnit;
        const char* externalAxis;
        const char* offset;
        const char* positions;
    };
    const Case cases[] = {
        {"metres Z up over centimetres Y up", METRES, "Z_UP", "1 0 0", "0 2 0", CENTIMETRES, "Y_UP", "0 100 0",
         "0 0 0 100 0 0 0 100 0"},
        {"centimetres Y up over metres Z up", CENTIMETRES, "Y_UP", "100 0 0", "0 0 -200", METRES, "Z_UP", "0 0 1",
         "0 0 0 1 0 0 0 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("main.dae", collada(asset("Blender 2.79.0", c.openedUnit, c.openedAxis),
                                  scene(std::string("<node id=\"Holder\" name=\"Holder\"><translate>") + c.holder +
                                        "</translate><instance_node url=\"parts/ext.dae#n\"/></node>\n"
                                        "<node id=\"Again\" name=\"Again\"><translate>" + c.again +
                                        "</translate><instance_node url=\"parts/ext.dae#n\"/></node>\n")));
        write("parts/ext.dae",
              collada(asset("Maya 2018", c.externalUnit, c.externalAxis),
                      "<library_geometries>" + triangle("tri", "tri", c.positions) +
                          "</library_geometries>\n<library_nodes><node id=\"n\" name=\"n\"><translate>" + c.offset +
                          "</translate><instance_geometry url=\"#tri\"/></node></library_nodes>\n"));
        import("main.dae", "inches");
        const bool turned = std::string(c.openedAxis) != "Z_UP";
        for (const auto& [holderName, place] : {std::pair{u"Holder", Point3(INCHES, 0, 0)},
                                                std::pair{u"Again", Point3(0, 2 * INCHES, 0)}}) {
            INode* holder = node(holderName);
            ASSERT_NE(holder, nullptr) << log();
            INode* parent = holder->GetParentNode();
            EXPECT_EQ(parent == imported->root() ? "the root" : nameOf(parent), turned ? "upaxis" : "the root");
            expectNear(holder->GetNodeTM(0).GetTrans(), place, "holder");
            INode* n = below(holder, u"n");
            ASSERT_NE(n, nullptr);
            expectNear(n->GetNodeTM(0).GetTrans(), place + Point3(0, 0, INCHES), "node");
            auto* mesh = dynamic_cast<TriObject*>(n->GetObjectRef());
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->GetMesh().getNumVerts(), 3);
            expectNear(mesh->GetMesh().verts[1] * n->GetNodeTM(0), place + Point3(INCHES, 0, INCHES), "x vertex");
            expectNear(mesh->GetMesh().verts[2] * n->GetNodeTM(0), place + Point3(0, 0, 2 * INCHES), "up vertex");
        }
    }
}

// The box around the world positions of the meshes of a node and of the nodes below it.
struct Bounds {
    Point3 low{1e30f, 1e30f, 1e30f};
    Point3 high{-1e30f, -1e30f, -1e30f};
};

Bounds meshBounds(INode* top)
{
    Bounds box;
    firstBelow(top, [&](INode* next) {
        if (auto* mesh = dynamic_cast<TriObject*>(next->GetObjectRef()))
            for (const Point3& v : mesh->GetMesh().verts) {
                const Point3 p = v * next->GetObjectTM(0);
                for (int k = 0; k < 3; ++k) {
                    box.low[k] = std::min(box.low[k], p[k]);
                    box.high[k] = std::max(box.high[k], p[k]);
                }
            }
        return false;
    });
    return box;
}

void expectBounds(INode* top, const Bounds& expected, const std::string& what)
{
    ASSERT_NE(top, nullptr) << what;
    const Bounds box = meshBounds(top);
    expectNear(box.low, expected.low, what + ", low corner");
    expectNear(box.high, expected.high, what + ", high corner");
}

// A geometry of another document comes in in that document's axes, as that document's nodes do
// and as it does alone: a triangle whose apex the referred document puts 2 m up stands 2 m up in
// the host, in the referred document's unit, whether the node shows it alone, among other
// instances or as a copy made by an instance of that node. So it stays through an export and a
// second import.
TEST_F(DocumentContent, AGeometryOfAnotherDocumentStandsInThatDocumentsAxes)
{
    struct Case {
        const char* opened;
        const char* referred;
        // The triangle of the referred document, its apex 2 m up that document's axis.
        const char* positions;
    };
    const Case cases[] = {
        {"Z_UP", "Y_UP", "0 0 0 1 0 0 0 2 0"},
        {"Y_UP", "Z_UP", "0 0 0 1 0 0 0 0 2"},
        {"Y_UP", "X_UP", "0 0 0 0 1 0 2 0 0"},
        {"X_UP", "Y_UP", "0 0 0 1 0 0 0 2 0"},
        {"Y_UP", "Y_UP", "0 0 0 1 0 0 0 2 0"},
    };
    // The triangle upright in the host, in inches: one metre along X (or, for X up, along Y:
    // that document's Y stays the host's) and two metres up.
    auto upright = [](const Case& c) {
        const bool xUp = std::string(c.referred) == "X_UP";
        return Bounds{Point3(0, 0, 0), Point3(xUp ? 0 : INCHES, xUp ? INCHES : 0, 2 * INCHES)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.referred) + " into " + c.opened);
        write("B.dae", collada(asset("Maya 2018", METRES, c.referred),
                               "<library_geometries>" + triangle("tri", "tri", c.positions) +
                                   "</library_geometries>\n" +
                                   scene("<node id=\"triNode\" name=\"triNode\"><instance_geometry url=\"#tri\"/>"
                                         "</node>\n")));
        write("A.dae", collada(asset("Blender 2.79.0", "<unit meter=\"0.0254\" name=\"inch\"/>", c.opened),
                               "<library_geometries>" + triangle("own", "own", "0 0 0 1 0 0 0 1 0") +
                                   "</library_geometries>\n" +
                                   scene("<node id=\"G\" name=\"G\"><instance_geometry url=\"B.dae#tri\"/></node>\n"
                                         "<node id=\"N\" name=\"N\"><instance_node url=\"B.dae#triNode\"/></node>\n"
                                         "<node id=\"Two\" name=\"Two\"><instance_geometry url=\"B.dae#tri\"/>"
                                         "<instance_geometry url=\"#own\"/></node>\n"
                                         "<node id=\"Again\" name=\"Again\"><instance_node url=\"#G\"/></node>\n")));
        import("B.dae", "inches");
        const Bounds alone = meshBounds(node(u"triNode"));
        expectBounds(node(u"triNode"), upright(c), "B alone");
        import("A.dae", "inches");
        expectBounds(below(node(u"N"), u"triNode"), alone, "the node of B");
        expectBounds(node(u"G"), alone, "the geometry of B");
        INode* two = node(u"Two");
        ASSERT_NE(two, nullptr) << log();
        ASSERT_EQ(two->NumberOfChildren(), 2);
        expectBounds(two->GetChildNode(0), alone, "the geometry of B beside another");
        expectBounds(below(node(u"Again"), u"G"), alone, "a copy of the node of the geometry of B");
        ASSERT_EQ(host("export imported.json trip.dae --silent"), 0) << log();
        import("trip.dae", "inches");
        expectBounds(node(u"G"), alone, "the geometry of B, exported and imported again");
        expectBounds(below(node(u"Again"), u"G"), alone, "its copy, exported and imported again");
    }
}

// A camera or light of another document looks where that document points it, as it does through
// that document's node and alone: its object's axes in the host are those of B's node, and they
// stay so through an export and a second import.
TEST_F(DocumentContent, ACameraOrLightOfAnotherDocumentLooksAlongThatDocumentsAxes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Z_UP", "Y_UP"}, {"Y_UP", "Z_UP"}, {"Y_UP", "X_UP"}, {"X_UP", "Z_UP"}, {"Y_UP", "Y_UP"}};
    auto expectAxes = [](INode* shown, INode* expected, const std::string& what) {
        ASSERT_NE(shown, nullptr) << what;
        ASSERT_NE(expected, nullptr) << what;
        for (int row = 0; row < 3; ++row)
            expectNear(shown->GetObjectTM(0).GetRow(row), expected->GetObjectTM(0).GetRow(row),
                       what + ", axis " + std::to_string(row));
    };
    // The node below `top` (or `top` itself) that shows an object of the given kind.
    auto shownBelow = [](INode* top, SClass_ID kind) {
        return firstBelow(top, [&](INode* n) {
            return n->GetObjectRef() != nullptr && n->GetObjectRef()->SuperClassID() == kind;
        });
    };
    for (const auto& [opened, referred] : cases) {
        SCOPED_TRACE(std::string(referred) + " into " + opened);
        write("B.dae",
              collada(asset("Maya 2018", METRES, referred),
                      R"(<library_cameras><camera id="cam" name="cam"><optics><technique_common><perspective>
<yfov>45</yfov><znear>0.1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_lights><light id="lt" name="lt"><technique_common><spot><color>1 1 1</color></spot></technique_common></light>
</library_lights>
)" + scene(R"(<node id="camNode" name="camNode"><instance_camera url="#cam"/></node>
<node id="ltNode" name="ltNode"><instance_light url="#lt"/></node>
)")));
        write("A.dae", collada(asset("Blender 2.79.0", METRES, opened),
                               scene(R"(<node id="C" name="C"><instance_camera url="B.dae#cam"/></node>
<node id="L" name="L"><instance_light url="B.dae#lt"/></node>
<node id="N" name="N"><instance_node url="B.dae#camNode"/><instance_node url="B.dae#ltNode"/></node>
)")));
        import("A.dae", "inches");
        expectAxes(node(u"C"), below(node(u"N"), u"camNode"), "the camera of B");
        expectAxes(node(u"L"), below(node(u"N"), u"ltNode"), "the light of B");
        ASSERT_EQ(host("export imported.json trip.dae --silent"), 0) << log();
        import("trip.dae", "inches");
        expectAxes(shownBelow(node(u"C"), CAMERA_CLASS_ID), below(node(u"N"), u"camNode"),
                   "the camera of B, exported and imported again");
        expectAxes(shownBelow(node(u"L"), LIGHT_CLASS_ID), below(node(u"N"), u"ltNode"),
                   "the light of B, exported and imported again");
    }
}

// A document without asset is in metres, as one whose asset gives no unit.
TEST_F(DocumentContent, ADocumentWithoutUnitIsInMetres)
{
    struct Case {
        const char* name;
        std::string asset;
        float metres;
    };
    const Case cases[] = {
        {"no asset", "", 1.0f},
        {"asset without unit", asset("SketchUp 8", "", "Z_UP"), 1.0f},
        {"asset in centimetres", asset("SketchUp 8", CENTIMETRES, "Z_UP"), 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("plain.dae",
              collada(c.asset, "<library_geometries>" + triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") +
                                   "</library_geometries>\n" +
                                   scene("<node id=\"Box\" name=\"Box\"><translate>1 0 0</translate>"
                                         "<instance_geometry url=\"#tri\"/></node>\n")));
        import("plain.dae", "inches");
        INode* box = node(u"Box");
        ASSERT_NE(box, nullptr) << log();
        const float length = c.metres * INCHES;
        expectNear(box->GetNodeTM(0).GetTrans(), Point3(length, 0, 0), "node");
        auto* mesh = dynamic_cast<TriObject*>(box->GetObjectRef());
        ASSERT_NE(mesh, nullptr);
        expectNear(mesh->GetMesh().verts[1], Point3(length, 0, 0), "vertex");
    }
}

// Every picture's file name is resolved against the document that names it, to an absolute
// path, whether the user opened the document by a relative or an absolute path.
TEST_F(DocumentContent, PicturesResolveAgainstTheirOwnDocumentToAbsolutePaths)
{
    const fs::path privateDocument = folder / "docs/deep/er/private.dae";
    write("docs/deep/er/private.dae",
          collada(asset("Maya 2018", CENTIMETRES, "Y_UP"),
                  texturedMaterial("oak", "../pics/Oak.jpg") + "<library_geometries>" +
                      triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") + "</library_geometries>\n<library_nodes>" +
                      geometryNode("Private", "tri", bind("m", "oak-mat")) + "</library_nodes>\n"));
    write("docs/main.dae",
          collada(asset("Blender 2.79.0", METRES, "Z_UP"),
                  texturedMaterial("maple", "images/Maple.jpg") + "<library_geometries>" +
                      triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") + "</library_geometries>\n" +
                      scene(geometryNode("Own", "tri", bind("m", "maple-mat")) +
                            "<node id=\"Holder\" name=\"Holder\"><instance_node url=\"" +
                            fileUri(privateDocument) + "#Private\"/></node>\n")));
    write("docs/duck.dae", collada(asset("Maya 8.0", CENTIMETRES, "Y_UP"),
                                   texturedMaterial("duck", "duckCM.tga") + "<library_geometries>" +
                                       triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") + "</library_geometries>\n" +
                                       scene(geometryNode("Duck", "tri", bind("m", "duck-mat")))));
    struct Case {
        std::string opened;
        std::vector<std::pair<std::u16string, std::string>> pictures;
    };
    const std::vector<std::pair<std::u16string, std::string>> both = {{u"Own", "docs/images/Maple.jpg"},
                                                                      {u"Private", "docs/deep/pics/Oak.jpg"}};
    const Case cases[] = {
        {"docs/duck.dae", {{u"Duck", "docs/duckCM.tga"}}},
        {"docs/main.dae", both},
        {fs::absolute(folder / "docs/main.dae").make_preferred().string(), both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        import("'" + c.opened + "'");
        for (const auto& [nodeName, picture] : c.pictures) {
            // The picture's absolute name as the system names it, with forward slashes.
            std::string expected = fs::absolute(folder / picture).make_preferred().string();
            std::replace(expected.begin(), expected.end(), '\\', '/');
            EXPECT_EQ(diffuseFile(nodeName), expected) << log();
        }
    }
}

// A picture whose name holds a NUL (%00) is no other picture: cut at the NUL
// its name would be that of a file that is there.
TEST_F(DocumentContent, APictureNamedWithANulIsRefusedNotCutShort)
{
    write("docs/pics/Oak.jpg", "jpeg");
    write("docs/zero.dae", collada(asset("Maya 2018", METRES, "Y_UP"),
                                  texturedMaterial("oak", "pics/Oak.jpg%00.png") + "<library_geometries>" +
                                      triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") + "</library_geometries>\n" +
                                      scene(geometryNode("Own", "tri", bind("m", "oak-mat")))));
    import("'docs/zero.dae'");
    ASSERT_NE(node(u"Own"), nullptr) << log();
    EXPECT_EQ(diffuseFile(u"Own"), "") << log();
    EXPECT_NE(log().find("cannot be converted without loss: it holds a NUL."), std::string::npos) << log();
}

// The opened document's scene imports the visual scene it names, also one of another
// document, which comes in turned and scaled by that document's asset.
TEST_F(DocumentContent, TheSceneImportsTheVisualSceneItNames)
{
    write("other.dae", collada(asset("Maya 2018", CENTIMETRES, "Y_UP"),
                               "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"Elsewhere\" "
                               "name=\"Elsewhere\"><translate>0 100 0</translate></node></visual_scene>"
                               "</library_visual_scenes>\n<scene><instance_visual_scene url=\"#vs\"/></scene>\n"));
    write("main.dae", collada(asset("Blender 2.79.0", METRES, "Z_UP"),
                              scene("<node id=\"Box\" name=\"Box\"/>\n", "other.dae#vs")));
    import("main.dae");
    EXPECT_EQ(node(u"Box"), nullptr);
    INode* elsewhere = node(u"Elsewhere");
    ASSERT_NE(elsewhere, nullptr) << log();
    expectNear(elsewhere->GetNodeTM(0).GetTrans(), Point3(0, 0, 1), "node");
    EXPECT_TRUE(warnings().empty()) << log();
}

// The child made for each instance of a node with several is named after what it instances
// (geometry, controller, camera, light), else after the node with the instance's number.
TEST_F(DocumentContent, EveryNodeHasAName)
{
    const std::string morph =
        R"(<library_controllers><controller id="smile" name="Smile"><morph source="#body" method="NORMALIZED">
<source id="smile-targets"><IDREF_array id="smile-targets-array" count="1">grin</IDREF_array>
<technique_common><accessor source="#smile-targets-array" count="1" stride="1"><param name="IDREF" type="IDREF"/></accessor></technique_common></source>
<source id="smile-weights"><float_array id="smile-weights-array" count="1">0.5</float_array>
<technique_common><accessor source="#smile-weights-array" count="1" stride="1"><param name="MORPH_WEIGHT" type="float"/></accessor></technique_common></source>
<targets><input semantic="MORPH_TARGET" source="#smile-targets"/><input semantic="MORPH_WEIGHT" source="#smile-weights"/></targets>
</morph></controller></library_controllers>
)";
    write("rig.dae",
          collada(asset("Blender 2.79.0", METRES, "Z_UP"),
                  R"(<library_cameras><camera id="eye" name="Eye"><optics><technique_common><perspective><yfov>45</yfov>
<znear>0.1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
<library_lights><light id="lamp" name="Lamp"><technique_common><point><color>1 1 1</color></point></technique_common></light></library_lights>
<library_geometries>)" + triangle("body", "Body", "0 0 0 1 0 0 0 1 0") +
                      triangle("grin", "Grin", "0 0 0 1 0 0 0 1 1") + "</library_geometries>\n" + morph +
                      scene(R"(<node id="Rig" name="Rig"><instance_geometry url="#body"/><instance_controller url="#smile"/>
<instance_camera url="#eye"/><instance_light url="#lamp"/><instance_light url="#gone"/></node>
<node id="Copy" name="Copy"><translate>5 0 0</translate><instance_node url="#Rig"/></node>
)")));
    import("rig.dae");
    INode* rig = node(u"Rig");
    ASSERT_NE(rig, nullptr) << log();
    const std::vector<std::string> expected = {"Body", "Smile", "Eye", "Lamp", "Rig5"};
    ASSERT_EQ(rig->NumberOfChildren(), int(expected.size()));
    for (int i = 0; i < rig->NumberOfChildren(); ++i)
        EXPECT_EQ(nameOf(rig->GetChildNode(i)), expected[std::size_t(i)]) << i;
    for (INode* n : imported->allNodes()) {
        if (n == imported->root())
            continue;
        EXPECT_NE(nameOf(n), "") << "a node under " << nameOf(n->GetParentNode());
    }
}

// A material comes in under the name the document gives it (else its id), whichever of an
// effect's materials a node binds first; a multi-material under its mesh's name, each slot
// under the symbol its faces use.
TEST_F(DocumentContent, MaterialsKeepTheirNames)
{
    auto effect = [](const std::string& id, const std::string& name) {
        return "<effect id=\"" + id + "\"" + (name.empty() ? "" : " name=\"" + name + "\"") +
               "><profile_COMMON><technique sid=\"common\"><phong><diffuse><color>0.8 0.8 0.8 1</color></diffuse>"
               "</phong></technique></profile_COMMON></effect>";
    };
    const std::string walls =
        R"(<geometry id="walls" name="Walls"><mesh>
<source id="walls-p"><float_array id="walls-pa" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
<technique_common><accessor source="#walls-pa" count="4" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="walls-v"><input semantic="POSITION" source="#walls-p"/></vertices>
<triangles count="1" material="bricks"><input semantic="VERTEX" source="#walls-v" offset="0"/><p>0 1 2</p></triangles>
<triangles count="1" material="trim"><input semantic="VERTEX" source="#walls-v" offset="0"/><p>0 2 3</p></triangles>
</mesh></geometry>
)";
    write("house.dae",
          collada(asset("SketchUp 8.0.16846", "<unit meter=\"0.0254\" name=\"inch\"/>", "Z_UP"),
                  R"(<library_materials>
<material id="ID6" name="__White_"><instance_effect url="#ID7"/></material>
<material id="phong1" name="phong1"><instance_effect url="#phong1-fx"/></material>
<material id="Brick-material"><instance_effect url="#Brick-fx"/></material>
<material id="First" name="First"><instance_effect url="#shared-fx"/></material>
<material id="Second" name="Second"><instance_effect url="#shared-fx"/></material>
</library_materials>
<library_effects>)" + effect("ID7", "") +
                      effect("phong1-fx", "phong1-fx") + effect("Brick-fx", "Brick-fx") +
                      effect("shared-fx", "Shared") + "</library_effects>\n<library_geometries>" +
                      triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") + walls + "</library_geometries>\n" +
                      scene(geometryNode("Later", "tri", bind("m", "Second")) +
                            geometryNode("White", "tri", bind("m", "ID6")) +
                            geometryNode("Phong", "tri", bind("m", "phong1")) +
                            geometryNode("Brick", "tri", bind("m", "Brick-material")) +
                            geometryNode("House", "walls", bind("bricks", "phong1") + bind("trim", "ID6")))));
    import("house.dae");
    const std::pair<std::u16string, std::string> named[] = {
        {u"White", "__White_"}, {u"Phong", "phong1"}, {u"Brick", "Brick-material"}, {u"Later", "First"}};
    for (const auto& [nodeName, materialName] : named) {
        INode* n = node(nodeName);
        ASSERT_NE(n, nullptr) << log();
        ASSERT_NE(n->GetMtl(), nullptr);
        const std::u16string wide(n->GetMtl()->GetName().data());
        EXPECT_EQ(std::string(wide.begin(), wide.end()), materialName);
    }
    INode* house = node(u"House");
    ASSERT_NE(house, nullptr);
    auto* multi = dynamic_cast<MultiMtl*>(house->GetMtl());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(std::u16string(multi->GetName().data()), u"Walls");
    std::vector<std::pair<std::u16string, std::u16string>> slots;
    for (int i = 0; i < multi->NumSubMtls(); ++i)
        if (Mtl* sub = multi->GetSubMtl(i))
            slots.emplace_back(multi->GetSubMtlSlotName(i).data(), sub->GetName().data());
    const std::vector<std::pair<std::u16string, std::u16string>> expectedSlots = {{u"bricks", u"phong1"},
                                                                                 {u"trim", u"__White_"}};
    EXPECT_EQ(slots, expectedSlots);
}

// An instance whose target no document holds leaves a dummy node, and a scene whose visual
// scene no document holds imports what it can: each is one warning, naming the reference (or
// the document that could not be read, with the reason).
TEST_F(DocumentContent, AnInstanceOfWhatNoDocumentHoldsIsNamedOnce)
{
    struct Case {
        const char* name;
        std::string nodes;
        std::string target;
        std::vector<std::string> words;
    };
    const std::string box = "<node id=\"Box\" name=\"Box\"><instance_geometry url=\"#tri\"/></node>\n";
    const Case cases[] = {
        {"camera", box + R"(<node id="Cam" name="Cam"><instance_camera url="#no-camera"/></node>)", "#scene",
         {"Node \"Cam\"", "camera", "#no-camera"}},
        {"light", box + R"(<node id="Sun" name="Sun"><instance_light url="#no-light"/></node>)", "#scene",
         {"Node \"Sun\"", "light", "#no-light"}},
        {"controller", box + R"(<node id="Body" name="Body"><instance_controller url="#no-skin"/></node>)",
         "#scene", {"Node \"Body\"", "controller", "#no-skin"}},
        {"visual scene of the document", box, "#missing", {"The scene", "visual scene", "#missing"}},
        {"visual scene of another document", box, "nonexist.dae#vs",
         {"Left out: the document \"nonexist.dae\"", "could not be read", "nonexist.dae: does not exist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("lossy.dae", collada(asset("Blender 2.79.0", METRES, "Z_UP"),
                                   "<library_geometries>" + triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") +
                                       "</library_geometries>\n" + scene(c.nodes, c.target)));
        import("lossy.dae");
        const std::vector<std::string> lines = warnings();
        ASSERT_EQ(lines.size(), 1u) << log();
        for (const std::string& word : c.words)
            EXPECT_NE(lines.front().find(word), std::string::npos) << word << "\n" << log();
    }
}

// A meter value that is no number of metres as written: a decimal comma (tools write their
// locale's number) stands for the point; what is still no finite positive number is metres, named
// once, in the opened document and in one it refers to alike.
TEST_F(DocumentContent, AUnitThatCannotBeReadIsMetresAndNamed)
{
    struct Case {
        const char* meter;
        float metres;
        bool named;
    };
    const Case cases[] = {
        {"0,01", 0.01f, false}, {"0,010000", 0.01f, false}, {"2,54E-2", 0.0254f, false}, {"0.01", 0.01f, false},
        {"abc", 1.0f, true},    {"0", 1.0f, true},          {"-0.01", 1.0f, true},       {"1e400", 1.0f, true},
        {"1e39", 1.0f, true},   {"0,0,1", 1.0f, true},
    };
    for (const Case& c : cases) {
        for (const bool referred : {false, true}) {
            SCOPED_TRACE(std::string(c.meter) + (referred ? " in the referred document" : " in the opened document"));
            const std::string unit = std::string("<unit meter=\"") + c.meter + "\" name=\"centimeter\"/>";
            const std::string box = "<node id=\"Box\" name=\"Box\"><translate>1 0 0</translate>"
                                    "<instance_geometry url=\"#tri\"/></node>\n";
            write("part.dae", collada(asset("SketchUp 8", referred ? unit : METRES, "Z_UP"),
                                      "<library_geometries>" + triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") +
                                          "</library_geometries>\n<library_nodes>" + box + "</library_nodes>\n"));
            write("plain.dae",
                  collada(asset("SketchUp 8", referred ? METRES : unit, "Z_UP"),
                          "<library_geometries>" + triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") +
                              "</library_geometries>\n" +
                              scene(referred ? "<node id=\"Holder\" name=\"Holder\"><instance_node url=\"part.dae#Box\"/>"
                                               "</node>\n"
                                             : box)));
            import("plain.dae", "inches");
            INode* boxNode = node(u"Box");
            ASSERT_NE(boxNode, nullptr) << log();
            const float length = c.metres * INCHES;
            expectNear(boxNode->GetNodeTM(0).GetTrans(), Point3(length, 0, 0), "node");
            auto* mesh = dynamic_cast<TriObject*>(boxNode->GetObjectRef());
            ASSERT_NE(mesh, nullptr);
            expectNear(mesh->GetMesh().verts[1], Point3(length, 0, 0), "vertex");
            const std::vector<std::string> lines = warnings();
            if (!c.named) {
                EXPECT_TRUE(lines.empty()) << log();
                continue;
            }
            ASSERT_EQ(lines.size(), 1u) << log();
            EXPECT_NE(lines[0].find(std::string("meter=\"") + c.meter + "\""), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(referred ? "part.dae" : "plain.dae"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("read in metres"), std::string::npos) << lines[0];
        }
    }
}

// COLLADA's up axis is Y: a document without asset is turned as one whose asset names no up
// axis, whether it is opened or referred to; a document of the same up axis as the one that
// refers to it needs no turn between them.
TEST_F(DocumentContent, ADocumentWithoutAssetIsYUp)
{
    struct Case {
        const char* name;
        std::string asset;
        bool turned;
    };
    const Case cases[] = {
        {"no asset", "", true},
        {"asset without up axis", "<asset><created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z"
                                  "</modified><unit meter=\"1\" name=\"meter\"/></asset>\n",
         true},
        {"Y up", asset("Maya 2018", METRES, "Y_UP"), true},
        {"Z up", asset("Blender 2.79.0", METRES, "Z_UP"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One metre along the document's up axis.
        write("plain.dae", collada(c.asset, "<library_geometries>" + triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") +
                                                "</library_geometries>\n" +
                                                scene("<node id=\"Box\" name=\"Box\"><translate>0 " +
                                                      std::string(c.turned ? "1 0" : "0 1") +
                                                      "</translate><instance_geometry url=\"#tri\"/></node>\n")));
        import("plain.dae");
        INode* box = node(u"Box");
        ASSERT_NE(box, nullptr) << log();
        EXPECT_EQ(box->GetParentNode() == imported->root() ? "the root" : nameOf(box->GetParentNode()),
                  c.turned ? "upaxis" : "the root");
        expectNear(box->GetNodeTM(0).GetTrans(), Point3(0, 0, 1), "node");
    }

    // A node of a document without asset under one whose asset names no up axis: no turn between.
    write("part.dae", collada("", "<library_geometries>" + triangle("tri", "tri", "0 0 0 1 0 0 0 1 0") +
                                      "</library_geometries>\n<library_nodes><node id=\"n\" name=\"n\"><translate>0 1 0"
                                      "</translate><instance_geometry url=\"#tri\"/></node></library_nodes>\n"));
    write("main.dae", collada(cases[1].asset, scene("<node id=\"Holder\" name=\"Holder\"><translate>1 0 0</translate>"
                                                     "<instance_node url=\"part.dae#n\"/></node>\n")));
    import("main.dae");
    INode* n = node(u"n");
    ASSERT_NE(n, nullptr) << log();
    EXPECT_EQ(nameOf(n->GetParentNode()), "Holder");
    expectNear(n->GetNodeTM(0).GetTrans(), Point3(1, 0, 1), "node");
}

}  // namespace ImportTest
