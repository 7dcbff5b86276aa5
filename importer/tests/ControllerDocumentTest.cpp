// Skinned and morphed meshes of documents written as other tools and the
// conformance documents write them, imported by the stand-in host and compared
// with what the document says: bones, weights and bind matrices; morph
// channels, their shapes and weights; sources read as their accessors shape them.
#include "importer/tests/HostProgramFixture.h"

#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

std::string header()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z</modified>
<unit meter="1" name="meter"/><up_axis>Z_UP</up_axis></asset>
)";
}

// A mesh of three vertices; with `faces` one triangle over them.
std::string mesh(const std::string& id, const std::string& positions, bool faces = true)
{
    std::string text = "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>\n<source id=\"" + id +
                       "-p\"><float_array id=\"" + id + "-pa\" count=\"9\">" + positions +
                       "</float_array>\n<technique_common><accessor source=\"#" + id +
                       "-pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
                       "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
                       "<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices>\n";
    if (faces)
        text += "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#" + id +
                "-v\" offset=\"0\"/><p>0 1 2</p></triangles>\n";
    return text + "</mesh></geometry>\n";
}

// A morph of "base" over the targets, with one weight each.
std::string morph(const std::string& id, const std::string& source, const std::string& method,
                  const std::vector<std::string>& targets, const std::string& weights)
{
    std::string names;
    for (const std::string& t : targets)
        names += (names.empty() ? "" : " ") + t;
    const std::string n = std::to_string(targets.size());
    return "<controller id=\"" + id + "\" name=\"" + id + "\"><morph source=\"#" + source + "\"" +
           (method.empty() ? "" : " method=\"" + method + "\"") + ">\n<source id=\"" + id +
           "-targets\"><IDREF_array id=\"" + id + "-targets-array\" count=\"" + n + "\">" + names +
           "</IDREF_array>\n<technique_common><accessor source=\"#" + id + "-targets-array\" count=\"" + n +
           "\" stride=\"1\"><param name=\"IDREF\" type=\"IDREF\"/></accessor></technique_common></source>\n"
           "<source id=\"" + id + "-weights\"><float_array id=\"" + id + "-weights-array\" count=\"" + n + "\">" +
           weights + "</float_array>\n<technique_common><accessor source=\"#" + id + "-weights-array\" count=\"" + n +
           "\" stride=\"1\"><param name=\"MORPH_WEIGHT\" type=\"float\"/></accessor></technique_common></source>\n"
           "<targets><input semantic=\"MORPH_TARGET\" source=\"#" + id +
           "-targets\"/><input semantic=\"MORPH_WEIGHT\" source=\"#" + id + "-weights\"/></targets>\n"
           "</morph></controller>\n";
}

std::string scene(const std::string& nodes)
{
    return "<library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">\n" + nodes +
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
}

template <typename M>
M* modifierOf(INode* node, int skip = 0)
{
    auto* derived = node ? dynamic_cast<IDerivedObject*>(node->GetObjectRef()) : nullptr;
    for (int i = 0; derived && i < derived->NumModifiers(); ++i)
        if (auto* m = dynamic_cast<M*>(derived->GetModifier(i)))
            if (skip-- == 0)
                return m;
    return nullptr;
}

// Whether the node's modifiers stand on a triangle mesh: the base mesh kept under them.
bool standsOnMesh(INode* node)
{
    auto* derived = node ? dynamic_cast<IDerivedObject*>(node->GetObjectRef()) : nullptr;
    return derived != nullptr && dynamic_cast<TriObject*>(derived->GetObjRef()) != nullptr;
}

class ControllerDocument : public HostProgramTest {
protected:
    // Imports the document into an empty scene; the imported scene is `imported`.
    void import(const std::string& document)
    {
        std::ofstream(folder / "doc.dae") << document;
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
        ASSERT_EQ(host("import doc.dae --scene empty.json --dump imported.json"), 0) << readFile(folder / "host.log");
        ScopedCurrentScene current(imported);
        loadSceneFile((folder / "imported.json").string(), imported);
    }
    std::string log() { return readFile(folder / "host.log"); }
    Scene imported;
};

std::string nameOf(INode* n)
{
    if (n == nullptr)
        return {};
    const std::u16string wide(n->GetName());
    return std::string(wide.begin(), wide.end());
}

// Per vertex, (bone node name, weight) in the Skin's order.
using Influences = std::vector<std::vector<std::pair<std::string, float>>>;

Influences influences(const SkinModifier& skin)
{
    Influences out;
    for (const auto& vertex : skin.weights) {
        out.emplace_back();
        for (const auto& i : vertex)
            out.back().emplace_back(nameOf(skin.Bones().at(std::size_t(i.bone)).node), i.weight);
    }
    return out;
}

void expectInfluences(const Influences& actual, const Influences& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t v = 0; v < expected.size(); ++v) {
        SCOPED_TRACE(v);
        ASSERT_EQ(actual[v].size(), expected[v].size());
        for (std::size_t k = 0; k < expected[v].size(); ++k) {
            EXPECT_EQ(actual[v][k].first, expected[v][k].first);
            EXPECT_NEAR(actual[v][k].second, expected[v][k].second, 1e-5f);
        }
    }
}

// The bind pose of a bone: the inverse of its inverse bind matrix.
Point3 bindPosition(const SkinModifier& skin, const std::string& bone)
{
    for (const auto& b : skin.Bones())
        if (nameOf(b.node) == bone)
            return b.initTM.GetTrans();
    ADD_FAILURE() << "no bone " << bone;
    return Point3();
}

// Translations by (x, y, 0), row by row.
std::string inverseTranslations(const std::vector<std::pair<int, int>>& at)
{
    std::string text;
    for (auto [x, y] : at)
        text += "1 0 0 " + std::to_string(-x) + " 0 1 0 " + std::to_string(-y) + " 0 0 1 0 0 0 0 1 ";
    return text;
}

// A skin (`id`, by default "skin") of `body` over the joints, as the document's JOINT source names them (`array` is
// Name_array or IDREF_array), with the inverse bind matrices and vertex weights given.
std::string skin(const std::string& array, const std::vector<std::string>& joints, const std::string& matrices,
                 const std::string& weights, const std::string& vcount, const std::string& v,
                 const std::string& id = "skin", const std::string& body = "body")
{
    std::string names;
    for (const std::string& j : joints)
        names += (names.empty() ? "" : " ") + j;
    const std::string n = std::to_string(joints.size());
    const std::string type = array == "IDREF_array" ? "IDREF" : "name";
    const std::string weightCount = std::to_string(std::count(weights.begin(), weights.end(), ' ') + 1);
    return "<library_controllers><controller id=\"" + id + "\" name=\"" + id + "\"><skin source=\"#" + body + "\">\n"
           "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n"
           "<source id=\"" + id + "-joints\"><" + array + " id=\"" + id + "-joints-array\" count=\"" + n + "\">" + names + "</" +
           array + ">\n<technique_common><accessor source=\"#" + id + "-joints-array\" count=\"" + n +
           "\" stride=\"1\"><param name=\"JOINT\" type=\"" + type + "\"/></accessor></technique_common></source>\n"
           "<source id=\"" + id + "-binds\"><float_array id=\"" + id + "-binds-array\" count=\"" + std::to_string(16 * joints.size()) +
           "\">" + matrices + "</float_array>\n<technique_common><accessor source=\"#" + id + "-binds-array\" count=\"" + n +
           "\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/></accessor></technique_common></source>\n"
           "<source id=\"" + id + "-weights\"><float_array id=\"" + id + "-weights-array\" count=\"" + weightCount + "\">" + weights +
           "</float_array>\n<technique_common><accessor source=\"#" + id + "-weights-array\" count=\"" + weightCount +
           "\" stride=\"1\"><param name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source>\n"
           "<joints><input semantic=\"JOINT\" source=\"#" + id + "-joints\"/>"
           "<input semantic=\"INV_BIND_MATRIX\" source=\"#" + id + "-binds\"/></joints>\n"
           "<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#" + id + "-joints\" offset=\"0\"/>"
           "<input semantic=\"WEIGHT\" source=\"#" + id + "-weights\" offset=\"1\"/>\n<vcount>" + vcount + "</vcount><v>" + v +
           "</v></vertex_weights>\n</skin></controller></library_controllers>\n";
}

// Bone1 at (1, 0, 0) and below it Bone2 at (1, 1, 0), under "Armature".
const char* const ARMATURE = R"(<node id="Armature" name="Armature">
  <node id="Bone1" name="Bone1" sid="b1" type="JOINT"><translate>1 0 0</translate>
    <node id="Bone2" name="Bone2" sid="b2" type="JOINT"><translate>0 1 0</translate></node></node></node>
)";

std::string skinnedBody(const std::string& skeleton)
{
    return "<node id=\"Body\" name=\"Body\"><instance_controller url=\"#skin\">" +
           (skeleton.empty() ? std::string() : "<skeleton>" + skeleton + "</skeleton>") + "</instance_controller></node>\n";
}

void expectPoints(const std::vector<Point3>& points, const std::vector<Point3>& expected)
{
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(points[k][c], expected[k][c], 1e-5f) << k << "," << c;
}

const char* const BASE = "0 0 0 1 0 0 0 1 0";

// A RELATIVE target holds offsets from the base; a NORMALIZED one (the default) the shape.
TEST_F(ControllerDocument, MorphMethodDecidesWhatATargetHolds)
{
    struct Case {
        const char* method;
        std::vector<Point3> shape;
    };
    const Case cases[] = {
        {"RELATIVE", {Point3(0, 0, 1), Point3(1, 0, 1), Point3(0, 1, 1)}},
        {"NORMALIZED", {Point3(0, 0, 1), Point3(0, 0, 1), Point3(0, 0, 1)}},
        {"", {Point3(0, 0, 1), Point3(0, 0, 1), Point3(0, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        imported.clear();
        import(header() + "<library_geometries>" + mesh("base", BASE) + mesh("lift", "0 0 1 0 0 1 0 0 1") +
               "</library_geometries>\n<library_controllers>" + morph("face", "base", c.method, {"lift"}, "0.5") +
               "</library_controllers>\n" +
               scene("<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\"/></node>\n"));
        auto* morpher = modifierOf<MorphR3>(imported.findNode(u"Face"));
        ASSERT_NE(morpher, nullptr);
        morphChannel& channel = morpher->chanBank.at(0);
        EXPECT_TRUE(channel.mActive);
        EXPECT_EQ(std::u16string(channel.mName.data()), u"lift");
        expectPoints(channel.mPoints, c.shape);
        EXPECT_NEAR(channel.cblock->GetFloat(0), 50.0f, 1e-4f);
    }
}

// A target that a node also shows, and a target without faces, are whole targets.
TEST_F(ControllerDocument, MorphTargetsInTheSceneAndWithoutFacesFillTheirChannels)
{
    import(header() + "<library_geometries>" + mesh("base", BASE) + mesh("smile", "0 0 2 1 0 2 0 1 2") +
           mesh("frown", "0 0 -1 1 0 -1 0 1 -1", false) + "</library_geometries>\n<library_controllers>" +
           morph("face", "base", "NORMALIZED", {"smile", "frown"}, "0.25 0.75") + "</library_controllers>\n" +
           scene("<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\"/></node>\n"
                 "<node id=\"Smile\" name=\"Smile\"><translate>5 0 0</translate><instance_geometry url=\"#smile\"/></node>\n"));
    INode* face = imported.findNode(u"Face");
    auto* morpher = modifierOf<MorphR3>(face);
    ASSERT_NE(morpher, nullptr);
    // The base mesh stays under the Morpher.
    EXPECT_TRUE(standsOnMesh(face));
    morphChannel& smile = morpher->chanBank.at(0);
    EXPECT_TRUE(smile.mActive);
    EXPECT_EQ(std::u16string(smile.mName.data()), u"smile");
    EXPECT_EQ(smile.mConnection, imported.findNode(u"Smile"));
    expectPoints(smile.mPoints, {Point3(0, 0, 2), Point3(1, 0, 2), Point3(0, 1, 2)});
    morphChannel& frown = morpher->chanBank.at(1);
    EXPECT_TRUE(frown.mActive);
    EXPECT_EQ(std::u16string(frown.mName.data()), u"frown");
    expectPoints(frown.mPoints, {Point3(0, 0, -1), Point3(1, 0, -1), Point3(0, 1, -1)});
    EXPECT_NEAR(frown.cblock->GetFloat(0), 75.0f, 1e-4f);
}

// A weight is animated whether its channel addresses the weights' source or, as some tools write
// it, their float_array: the second weight goes from 0 to 100 % over a second, the first stays.
TEST_F(ControllerDocument, MorphWeightsAreAnimatedThroughTheirSourceOrTheirArray)
{
    for (const char* target : {"face-weights(1)", "face-weights-array(1)"}) {
        SCOPED_TRACE(target);
        imported.clear();
        import(header() + R"(<library_animations><animation id="w">
<source id="w-in"><float_array id="w-in-a" count="2">0 1</float_array><technique_common>
  <accessor source="#w-in-a" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="w-out"><float_array id="w-out-a" count="2">0 1</float_array><technique_common>
  <accessor source="#w-out-a" count="2" stride="1"><param type="float"/></accessor></technique_common></source>
<sampler id="w-s"><input semantic="INPUT" source="#w-in"/><input semantic="OUTPUT" source="#w-out"/></sampler>
<channel source="#w-s" target=")" + target + R"("/></animation></library_animations>
<library_geometries>)" + mesh("base", BASE) + mesh("smile", "0 0 2 1 0 2 0 1 2") +
               mesh("frown", "0 0 -1 1 0 -1 0 1 -1") + "</library_geometries>\n<library_controllers>" +
               morph("face", "base", "NORMALIZED", {"smile", "frown"}, "0.25 0") + "</library_controllers>\n" +
               scene("<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\"/></node>\n"));
        auto* morpher = modifierOf<MorphR3>(imported.findNode(u"Face"));
        ASSERT_NE(morpher, nullptr);
        morphChannel& frown = morpher->chanBank.at(1);
        EXPECT_NEAR(frown.cblock->GetFloat(0, 0), 0.0f, 1e-4f);
        EXPECT_NEAR(frown.cblock->GetFloat(0, 2400), 50.0f, 1e-3f);
        EXPECT_NEAR(frown.cblock->GetFloat(0, 4800), 100.0f, 1e-3f);
        EXPECT_NEAR(morpher->chanBank.at(0).cblock->GetFloat(0, 2400), 25.0f, 1e-4f);
    }
}

// A target that cannot be used leaves its channel empty and says so; the others and the base stay.
TEST_F(ControllerDocument, UnusableMorphTargetSkipsOnlyItsChannel)
{
    import(header() + "<library_geometries>" + mesh("base", BASE) + mesh("smile", "0 0 2 1 0 2 0 1 2") +
           "</library_geometries>\n<library_controllers>" +
           morph("face", "base", "", {"missing", "smile"}, "1 0.5") + "</library_controllers>\n" +
           scene("<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\"/></node>\n"));
    auto* morpher = modifierOf<MorphR3>(imported.findNode(u"Face"));
    ASSERT_NE(morpher, nullptr);
    EXPECT_FALSE(morpher->chanBank.at(0).mActive);
    EXPECT_TRUE(morpher->chanBank.at(0).mPoints.empty());
    morphChannel& smile = morpher->chanBank.at(1);
    EXPECT_TRUE(smile.mActive);
    expectPoints(smile.mPoints, {Point3(0, 0, 2), Point3(1, 0, 2), Point3(0, 1, 2)});
    EXPECT_NE(log().find("Morph \"face\": target 1 has no mesh positions"), std::string::npos) << log();
}

// An inverse bind matrix that cannot be inverted (no scale at all, none along one axis, or so
// little that the inverse passes the float range) binds its bone where its node stands at time
// 0, so that its vertices stay where the bind shape puts them; it is named once, and the other
// bone keeps its bind pose.
TEST_F(ControllerDocument, ABoneWhoseInverseBindMatrixCannotBeInvertedIsBoundWhereItsNodeStands)
{
    const std::string first = "1 0 0 -1 0 1 0 0 0 0 1 0 0 0 0 1 ";
    const struct {
        const char* what;
        const char* second;
    } cases[] = {
        {"zeros", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1"},
        {"no scale along Y", "1 0 0 -1 0 0 0 -1 0 0 1 0 0 0 0 1"},
        {"an inverse past the float range", "1e-39 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        imported.clear();
        clearLog();
        import(header() + "<library_geometries>" + mesh("body", BASE) + "</library_geometries>\n" +
               skin("Name_array", {"b1", "b2"}, first + c.second, "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0") +
               scene(ARMATURE + skinnedBody("#Armature")));
        auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"));
        ASSERT_NE(s, nullptr) << log();
        EXPECT_EQ(bindPosition(*s, "Bone1"), Point3(1, 0, 0));
        EXPECT_EQ(bindPosition(*s, "Bone2"), Point3(1, 1, 0));
        expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone1", 0.5f}, {"Bone2", 0.5f}}, {{"Bone2", 1}}});
        const std::string words = "Skin \"skin\": the inverse bind matrix of joint(s) 2 cannot be inverted; their bones "
                                  "are bound where their nodes stand at time 0.";
        EXPECT_EQ(warnings(), std::vector<std::string>{"[log warning] COLLADA import: " + words}) << log();
    }
}

// Name_array joints are sids (below the skeleton, or else in the visual scene), then ids;
// IDREF_array joints are ids. Each way binds both bones with their weights and bind poses.
TEST_F(ControllerDocument, SkinJointsAreFoundBySidThenById)
{
    struct Case {
        const char* what;
        const char* array;
        std::vector<std::string> joints;
        const char* skeleton;
    };
    const Case cases[] = {
        {"sids without a skeleton", "Name_array", {"b1", "b2"}, ""},
        {"ids under a skeleton", "Name_array", {"Bone1", "Bone2"}, "#Armature"},
        {"sids under a skeleton", "Name_array", {"b1", "b2"}, "#Armature"},
        {"ids without a skeleton", "Name_array", {"Bone1", "Bone2"}, ""},
        {"IDREF_array", "IDREF_array", {"Bone1", "Bone2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imported.clear();
        import(header() + "<library_geometries>" + mesh("body", BASE) + "</library_geometries>\n" +
               skin(c.array, c.joints, inverseTranslations({{1, 0}, {1, 1}}), "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0") +
               scene(ARMATURE + skinnedBody(c.skeleton)));
        auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Bones().size(), 2u);
        expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone1", 0.5f}, {"Bone2", 0.5f}}, {{"Bone2", 1}}});
        EXPECT_EQ(bindPosition(*s, "Bone1"), Point3(1, 0, 0));
        EXPECT_EQ(bindPosition(*s, "Bone2"), Point3(1, 1, 0));
    }
}

// A joint that names nothing keeps its place: the joints after it keep their vertices and
// inverse bind matrices, and the import says which joint was lost.
TEST_F(ControllerDocument, UnresolvedJointShiftsNoOtherJoint)
{
    import(header() + "<library_geometries>" + mesh("body", BASE) + "</library_geometries>\n" +
           skin("Name_array", {"b1", "gone", "b2"}, inverseTranslations({{1, 0}, {7, 7}, {1, 1}}), "1 0.5",
                "1 2 1", "0 0 0 1 1 1 2 0") +
           scene(ARMATURE + skinnedBody("#Armature")));
    auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Bones().size(), 2u);
    expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone1", 0.5f}}, {{"Bone2", 1}}});
    EXPECT_EQ(bindPosition(*s, "Bone2"), Point3(1, 1, 0));
    EXPECT_NE(log().find("Skin \"skin\": joint(s) 2 name no node of the scene and bind no bone; 1 vertices lose"),
              std::string::npos)
        << log();
}

// Joint -1 is the bind shape: the Skin holds no such share, so the vertex's other weights take
// it, and the import says how many vertices changed.
TEST_F(ControllerDocument, BindShapeShareGoesToTheOtherWeights)
{
    import(header() + "<library_geometries>" + mesh("body", BASE) + "</library_geometries>\n" +
           skin("Name_array", {"b1", "b2"}, inverseTranslations({{1, 0}, {1, 1}}), "1 0.25 0.75", "1 2 1",
                "0 0 -1 1 1 2 1 0") +
           scene(ARMATURE + skinnedBody("#Armature")));
    auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"));
    ASSERT_NE(s, nullptr);
    expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone2", 1}}, {{"Bone2", 1}}});
    EXPECT_NE(log().find("Skin \"skin\": 1 vertices give part of their weight to the bind shape"), std::string::npos)
        << log();
}

// A skeleton that only library_nodes holds gets its host nodes, and the Skin binds them.
TEST_F(ControllerDocument, SkeletonInLibraryNodesGivesBones)
{
    import(header() + "<library_geometries>" + mesh("body", BASE) + "</library_geometries>\n" +
           skin("Name_array", {"b1", "b2"}, inverseTranslations({{1, 0}, {1, 1}}), "1 0.5", "1 2 1",
                "0 0 0 1 1 1 1 0") +
           "<library_nodes>" + ARMATURE + "</library_nodes>\n" + scene(skinnedBody("#Armature")));
    auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Bones().size(), 2u);
    expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone1", 0.5f}, {"Bone2", 0.5f}}, {{"Bone2", 1}}});
    EXPECT_EQ(bindPosition(*s, "Bone2"), Point3(1, 1, 0));
    INode* bone2 = imported.findNode(u"Bone2");
    ASSERT_NE(bone2, nullptr);
    EXPECT_EQ(bone2->GetNodeTM(0).GetTrans(), Point3(1, 1, 0));
}

// A morph over a morph stacks two Morphers over the base mesh, whether or not a node shows the
// inner morph; a node that does shows the inner one only.
TEST_F(ControllerDocument, MorphOverAMorphImportsAsAStack)
{
    for (bool innerShown : {false, true}) {
        SCOPED_TRACE(innerShown);
        imported.clear();
        import(header() + "<library_geometries>" + mesh("base", BASE) + mesh("smile", "0 0 2 1 0 2 0 1 2") +
               mesh("wide", "0 0 0 2 0 0 0 2 0") + "</library_geometries>\n<library_controllers>" +
               morph("outer", "inner", "", {"wide"}, "0.5") + morph("inner", "base", "", {"smile"}, "1") +
               "</library_controllers>\n" +
               scene("<node id=\"Face\" name=\"Face\"><instance_controller url=\"#outer\"/></node>\n" +
                     std::string(innerShown ? "<node id=\"Plain\" name=\"Plain\"><instance_controller "
                                              "url=\"#inner\"/></node>\n"
                                            : "")));
        INode* face = imported.findNode(u"Face");
        auto* outer = modifierOf<MorphR3>(face, 0);
        auto* inner = modifierOf<MorphR3>(face, 1);
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(std::u16string(outer->chanBank.at(0).mName.data()), u"wide");
        EXPECT_EQ(std::u16string(inner->chanBank.at(0).mName.data()), u"smile");
        EXPECT_TRUE(standsOnMesh(face));
        if (innerShown) {
            INode* plain = imported.findNode(u"Plain");
            ASSERT_NE(modifierOf<MorphR3>(plain, 0), nullptr);
            EXPECT_EQ(modifierOf<MorphR3>(plain, 1), nullptr);
            EXPECT_EQ(std::u16string(modifierOf<MorphR3>(plain, 0)->chanBank.at(0).mName.data()), u"smile");
        }
    }
}

// A chain of morphs stacks one Morpher a link on every node that shows a link of it. A morph
// that is its own source, two that are each other's, and a morph over one of those stand on no
// mesh: each is left out with one warning, and its node stays without a Morpher.
TEST_F(ControllerDocument, MorphChainsAndMorphsThatNameThemselves)
{
    import(header() + "<library_geometries>" + mesh("base", BASE) + mesh("t0", "0 0 1 1 0 1 0 1 1") +
           mesh("t1", "0 0 2 1 0 2 0 1 2") + mesh("t2", "0 0 3 1 0 3 0 1 3") +
           "</library_geometries>\n<library_controllers>" + morph("c2", "c1", "", {"t2"}, "0.5") +
           morph("c0", "base", "", {"t0"}, "0.5") + morph("c1", "c0", "", {"t1"}, "0.5") +
           morph("loop", "loop", "", {"t0"}, "0.5") + morph("ping", "pong", "", {"t0"}, "0.5") +
           morph("pong", "ping", "", {"t1"}, "0.5") + morph("tail", "loop", "", {"t2"}, "0.5") +
           "</library_controllers>\n" +
           scene("<node id=\"Top\" name=\"Top\"><instance_controller url=\"#c2\"/></node>\n"
                 "<node id=\"Middle\" name=\"Middle\"><instance_controller url=\"#c1\"/></node>\n"
                 "<node id=\"Loop\" name=\"Loop\"><instance_controller url=\"#loop\"/></node>\n"
                 "<node id=\"Ping\" name=\"Ping\"><instance_controller url=\"#ping\"/></node>\n"
                 "<node id=\"Tail\" name=\"Tail\"><instance_controller url=\"#tail\"/></node>\n"));
    const std::vector<std::pair<const char16_t*, std::vector<std::u16string>>> chains = {
        {u"Top", {u"t2", u"t1", u"t0"}},
        {u"Middle", {u"t1", u"t0"}},
    };
    for (const auto& [name, channels] : chains) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        INode* node = imported.findNode(name);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(standsOnMesh(node));
        for (std::size_t i = 0; i < channels.size(); ++i) {
            auto* morpher = modifierOf<MorphR3>(node, int(i));
            ASSERT_NE(morpher, nullptr) << i;
            EXPECT_EQ(std::u16string(morpher->chanBank.at(0).mName.data()), channels[i]);
        }
        EXPECT_EQ(modifierOf<MorphR3>(node, int(channels.size())), nullptr);
    }
    const std::string logged = log();
    for (const std::string id : {"loop", "ping", "pong", "tail"}) {
        SCOPED_TRACE(id);
        const std::string warning = "Morph \"" + id +
                                    "\": its source is no mesh or morph of the document that could be imported; the "
                                    "morph is left out.";
        const std::size_t at = logged.find(warning);
        EXPECT_NE(at, std::string::npos) << logged;
        EXPECT_EQ(logged.find(warning, at + 1), std::string::npos) << logged;
    }
    EXPECT_EQ(logged.find("\"c0\""), std::string::npos) << logged;
    for (const char16_t* name : {u"Loop", u"Ping", u"Tail"}) {
        INode* node = imported.findNode(name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(modifierOf<MorphR3>(node), nullptr);
    }
}

// A chain shown at several links, one link only through instance_node copies, two morphs over
// one inner link, a skin over another, and weights animated on links no node shows: every node
// gets a stack of its own holding exactly the Morphers of its chain, innermost last, each with its
// own weight and animation; an export and a second import of the scene give the same stacks.
TEST_F(ControllerDocument, MixedMorphChainGivesEveryNodeItsOwnStack)
{
    auto weightAnimation = [](const std::string& morph, const std::string& values) {
        const std::string id = morph + "-anim";
        return "<animation id=\"" + id + "\"><source id=\"" + id + "-in\"><float_array id=\"" + id +
               "-in-a\" count=\"2\">0 1</float_array><technique_common><accessor source=\"#" + id +
               "-in-a\" count=\"2\" stride=\"1\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common>"
               "</source><source id=\"" + id + "-out\"><float_array id=\"" + id + "-out-a\" count=\"2\">" + values +
               "</float_array><technique_common><accessor source=\"#" + id + "-out-a\" count=\"2\" stride=\"1\">"
               "<param type=\"float\"/></accessor></technique_common></source><sampler id=\"" + id +
               "-s\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id +
               "-out\"/></sampler><channel source=\"#" + id + "-s\" target=\"" + morph + "-weights(0)\"/></animation>\n";
    };
    // Each morph's one target is named after it: c0 over the base, each ci over c(i-1), x over c3.
    std::string geometries = mesh("base", BASE);
    std::string controllers;
    const std::vector<std::pair<std::string, std::string>> links = {
        {"c0", "0.4"}, {"c1", "0.2"}, {"c2", "0"}, {"c3", "0.35"}, {"c4", "0.5"}, {"c5", "0.6"}, {"x", "0.7"}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto& [id, weight] = links[i];
        const std::string z = std::to_string(i + 1);
        geometries += mesh("t-" + id, "0 0 " + z + " 1 0 " + z + " 0 1 " + z);
        const std::string source = id == "c0" ? "base" : id == "x" ? "c3" : "c" + std::to_string(i - 1);
        controllers += morph(id, source, "", {"t-" + id}, weight);
    }
    // The skin stands on c4, below c5.
    std::string skins = skin("Name_array", {"b1", "b2"}, inverseTranslations({{1, 0}, {1, 1}}), "1 0.5", "1 2 1",
                             "0 0 0 1 1 1 1 0", "skin", "c4");
    skins.insert(skins.rfind("</library_controllers>"), controllers);
    const std::string document =
        header() + "<library_animations>" + weightAnimation("c0", "0.4 0.8") + weightAnimation("c2", "0 1") +
        weightAnimation("c4", "0.5 0") + "</library_animations>\n<library_geometries>" + geometries +
        "</library_geometries>\n" + skins +
        "<library_nodes><node id=\"Two\" name=\"Two\"><instance_controller url=\"#c2\"/></node></library_nodes>\n" +
        scene(ARMATURE + std::string("<node id=\"One\" name=\"One\"><instance_controller url=\"#c1\"/></node>\n"
                                     "<node id=\"CopyA\" name=\"CopyA\"><instance_node url=\"#Two\"/></node>\n"
                                     "<node id=\"CopyB\" name=\"CopyB\"><instance_node url=\"#Two\"/></node>\n"
                                     "<node id=\"Top\" name=\"Top\"><instance_controller url=\"#c5\"/></node>\n"
                                     "<node id=\"Side\" name=\"Side\"><instance_controller url=\"#x\"/></node>\n") +
              skinnedBody("#Armature"));
    // Per link, its weight in percent at 0 s and at 1 s.
    const std::map<std::u16string, std::pair<float, float>> weights = {
        {u"t-c0", {40, 80}}, {u"t-c1", {20, 20}}, {u"t-c2", {0, 100}}, {u"t-c3", {35, 35}},
        {u"t-c4", {50, 0}},  {u"t-c5", {60, 60}}, {u"t-x", {70, 70}}};
    struct Shown {
        const char* what;
        std::vector<std::u16string> chain;
    };
    const std::vector<Shown> shown = {
        {"One", {u"t-c1", u"t-c0"}},
        {"CopyA", {u"t-c2", u"t-c1", u"t-c0"}},
        {"CopyB", {u"t-c2", u"t-c1", u"t-c0"}},
        {"Top", {u"t-c5", u"t-c4", u"t-c3", u"t-c2", u"t-c1", u"t-c0"}},
        {"Side", {u"t-x", u"t-c3", u"t-c2", u"t-c1", u"t-c0"}},
        {"Body", {u"skin", u"t-c4", u"t-c3", u"t-c2", u"t-c1", u"t-c0"}},
    };
    auto expectStacks = [&] {
        std::map<Object*, std::u16string> stackOwners;
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.what);
            INode* node = imported.findNode(std::u16string(s.what, s.what + std::strlen(s.what)));
            ASSERT_NE(node, nullptr);
            // The copies show the library node's instance in a child of their own.
            if (std::string(s.what).starts_with("Copy")) {
                ASSERT_EQ(node->NumberOfChildren(), 1);
                node = node->GetChildNode(0);
            }
            EXPECT_TRUE(standsOnMesh(node));
            auto* stack = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
            ASSERT_NE(stack, nullptr);
            ASSERT_EQ(stack->NumModifiers(), int(s.chain.size()));
            for (std::size_t m = 0; m < s.chain.size(); ++m) {
                SCOPED_TRACE(m);
                if (s.chain[m] == u"skin") {
                    auto* skinned = dynamic_cast<SkinModifier*>(stack->GetModifier(int(m)));
                    ASSERT_NE(skinned, nullptr);
                    expectInfluences(influences(*skinned),
                                     {{{"Bone1", 1}}, {{"Bone1", 0.5f}, {"Bone2", 0.5f}}, {{"Bone2", 1}}});
                    continue;
                }
                auto* morpher = dynamic_cast<MorphR3*>(stack->GetModifier(int(m)));
                ASSERT_NE(morpher, nullptr);
                const morphChannel& channel = morpher->chanBank.at(0);
                EXPECT_EQ(std::u16string(channel.mName.data()), s.chain[m]);
                const auto [atStart, atEnd] = weights.at(s.chain[m]);
                EXPECT_NEAR(channel.cblock->GetFloat(0, 0), atStart, 1e-3f);
                EXPECT_NEAR(channel.cblock->GetFloat(0, 4800), atEnd, 1e-3f);
                EXPECT_EQ(std::count_if(morpher->chanBank.begin(), morpher->chanBank.end(),
                                        [](const morphChannel& c) { return c.mActive; }),
                          1);
            }
            // Nodes of one morph may share its stack; no other morph's node has it.
            auto [owner, added] = stackOwners.try_emplace(stack, s.chain.front());
            EXPECT_TRUE(added || owner->second == s.chain.front()) << "the stack of " << std::string(s.what);
        }
    };
    import(document);
    {
        SCOPED_TRACE("imported");
        expectStacks();
    }
    EXPECT_EQ(log().find("Morph \""), std::string::npos) << log();
    ASSERT_EQ(host("export imported.json trip.dae --silent"), 0) << log();
    imported.clear();
    import(readFile(folder / "trip.dae"));
    {
        SCOPED_TRACE("exported and imported again");
        expectStacks();
    }
}

// A morph over a skin stands on the skin's mesh with the Skin below its Morpher, whether
// only the morph is shown (its instance's skeleton binds the skin) or a node shows the skin
// too. A skin that cannot be built leaves the mesh and the morph, and the import says so.
TEST_F(ControllerDocument, MorphOverASkinGetsTheMeshTheSkinAndTheMorph)
{
    const std::string smile = mesh("smile", "0 0 2 1 0 2 0 1 2");
    const std::string faceNode = "<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\">"
                                 "<skeleton>#Armature</skeleton></instance_controller></node>\n";
    const std::string overSkin = morph("face", "skin", "", {"smile"}, "1");
    struct Case {
        const char* what;
        std::string matrices;
        std::string morphs;
        std::string nodes;
        int morphers;
        bool skinned;
    };
    const Case cases[] = {
        {"only the morph shown", inverseTranslations({{1, 0}, {1, 1}}), overSkin, ARMATURE + faceNode, 1, true},
        {"the skin shown too", inverseTranslations({{1, 0}, {1, 1}}), overSkin,
         ARMATURE + skinnedBody("#Armature") +
             "<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\"/></node>\n",
         1, true},
        {"a morph over a morph over the skin", inverseTranslations({{1, 0}, {1, 1}}),
         morph("face", "inner", "", {"smile"}, "1") + morph("inner", "skin", "", {"smile"}, "1"), ARMATURE + faceNode,
         2, true},
        {"a skin short of bind matrices", inverseTranslations({{1, 0}}), overSkin, ARMATURE + faceNode, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imported.clear();
        std::string controllers = skin("Name_array", {"b1", "b2"}, c.matrices, "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0");
        const std::string close = "</library_controllers>\n";
        controllers.insert(controllers.rfind(close), c.morphs);
        import(header() + "<library_geometries>" + mesh("body", BASE) + smile + "</library_geometries>\n" +
               controllers + scene(c.nodes));
        INode* face = imported.findNode(u"Face");
        EXPECT_TRUE(standsOnMesh(face)) << log();
        auto* derived = face != nullptr ? dynamic_cast<IDerivedObject*>(face->GetObjectRef()) : nullptr;
        ASSERT_NE(derived, nullptr);
        ASSERT_EQ(derived->NumModifiers(), c.morphers + (c.skinned ? 1 : 0));
        for (int m = 0; m < c.morphers; ++m) {
            auto* morpher = dynamic_cast<MorphR3*>(derived->GetModifier(m));
            ASSERT_NE(morpher, nullptr);
            expectPoints(morpher->chanBank.at(0).mPoints, {Point3(0, 0, 2), Point3(1, 0, 2), Point3(0, 1, 2)});
        }
        if (c.skinned) {
            auto* s = dynamic_cast<SkinModifier*>(derived->GetModifier(c.morphers));
            ASSERT_NE(s, nullptr);
            expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone1", 0.5f}, {"Bone2", 0.5f}}, {{"Bone2", 1}}});
            EXPECT_EQ(bindPosition(*s, "Bone2"), Point3(1, 1, 0));
            EXPECT_EQ(log().find("Morph \"face\""), std::string::npos) << log();
        } else {
            EXPECT_NE(log().find("Morph \"face\": the skin below it could not be built"), std::string::npos) << log();
        }
        if (INode* body = imported.findNode(u"Body")) {
            EXPECT_NE(modifierOf<SkinModifier>(body), nullptr);
        }
    }
}

// The world position of each vertex of the node's stack at tick `t`, as the host works the stack
// out from the bottom: a Skin carries the vertices into the world through its bones and back into
// the node's frame, a Morpher adds its weighted offsets from the base mesh there, and the node's
// transform places the result.
std::vector<Point3> hostWorldPositions(INode* node, TimeValue t = 0)
{
    std::vector<Point3> points;
    auto* derived = node ? dynamic_cast<IDerivedObject*>(node->GetObjectRef()) : nullptr;
    auto* base = derived ? dynamic_cast<TriObject*>(derived->GetObjRef()) : nullptr;
    if (base == nullptr)
        return points;
    points = base->GetMesh().verts;
    const std::vector<Point3> cache = points;
    const Matrix3 objectTM = node->GetObjectTM(t);
    for (int m = derived->NumModifiers() - 1; m >= 0; --m) {
        if (auto* skin = dynamic_cast<SkinModifier*>(derived->GetModifier(m))) {
            for (std::size_t v = 0; v < points.size() && v < skin->weights.size(); ++v) {
                Point3 world;
                for (const auto& influence : skin->weights[v]) {
                    const auto& bone = skin->Bones().at(std::size_t(influence.bone));
                    world += (points[v] * skin->skinInitTM * Inverse(bone.initTM) * bone.node->GetNodeTM(t)) *
                             influence.weight;
                }
                points[v] = world * Inverse(objectTM);
            }
        } else if (auto* morpher = dynamic_cast<MorphR3*>(derived->GetModifier(m))) {
            // A channel's offset is its point less the base mesh's, the weight in percent.
            for (const morphChannel& channel : morpher->chanBank)
                if (channel.mActive && channel.cblock != nullptr)
                    for (std::size_t v = 0; v < points.size() && v < channel.mPoints.size(); ++v)
                        points[v] += (channel.mPoints[v] - cache[v]) * (channel.cblock->GetFloat(0, t) / 100.0f);
        }
    }
    for (Point3& p : points)
        p = p * objectTM;
    return points;
}

// The document's own maths: 4x4 matrices, row-major, applied to column vectors.
using Matrix4d = std::vector<double>;

Matrix4d product(const Matrix4d& a, const Matrix4d& b)
{
    Matrix4d out(16, 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[std::size_t(4 * r + c)] += a[std::size_t(4 * r + k)] * b[std::size_t(4 * k + c)];
    return out;
}

// A 4x4 matrix of the document (row-major, column vectors) applied to a point.
Point3 applied(const std::vector<double>& m, const Point3& p)
{
    Point3 out;
    for (int r = 0; r < 3; ++r)
        out[r] = float(m[std::size_t(4 * r)] * p.x + m[std::size_t(4 * r + 1)] * p.y + m[std::size_t(4 * r + 2)] * p.z +
                       m[std::size_t(4 * r + 3)]);
    return out;
}

std::string matrixText(const std::vector<double>& m)
{
    std::string text;
    for (double v : m)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

const Matrix4d IDENTITY4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The inverse of a turn and a move: the turn transposed, the move turned back.
Matrix4d rigidInverse(const Matrix4d& m)
{
    Matrix4d out = IDENTITY4;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[std::size_t(4 * r + c)] = m[std::size_t(4 * c + r)];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out[std::size_t(4 * r + 3)] -= out[std::size_t(4 * r + k)] * m[std::size_t(4 * k + 3)];
    return out;
}

// One transformation element of a node; with a sid, `at1s` is the value its animation gives at
// 1 s (linearly from the written value at 0), for the ANGLE of a rotate or the X of a translate.
// A "matrix" is a move by the first three values and a turn about Z by the fourth, written as
// one matrix; its animation gives that matrix with the turn animated (exact at its keys).
struct Transformation {
    Transformation(std::string element, std::vector<double> values, std::string sid = {}, double at1s = 0,
                   double at0s = NAN)
        : element(std::move(element)), values(std::move(values)), sid(std::move(sid)), at1s(at1s), at0s(at0s) {}
    std::string element;
    std::vector<double> values;
    std::string sid;
    double at1s;
    // The animation's value at 0 s where it is not the written one.
    double at0s;
    bool turns() const { return element == "rotate" || element == "matrix"; }
    double first() const { return !std::isnan(at0s) ? at0s : turns() ? values[3] : values[0]; }
    // A matrix's move and turn, the turn by `angle` degrees.
    Matrix4d moveAndTurn(double angle) const
    {
        return product(Transformation("translate", {values[0], values[1], values[2]}).matrix(0),
                       Transformation("rotate", {0, 0, 1, angle}).matrix(0));
    }

    std::string text() const
    {
        std::string out = "<" + element + (sid.empty() ? "" : " sid=\"" + sid + "\"") + ">";
        if (element == "matrix")
            return out + matrixText(moveAndTurn(values[3])) + "</matrix>";
        for (std::size_t i = 0; i < values.size(); ++i)
            out += (i ? " " : "") + std::to_string(values[i]);
        return out + "</" + element + ">";
    }
    Matrix4d matrix(double seconds) const
    {
        std::vector<double> v = values;
        if (!sid.empty()) {
            double& animated = turns() ? v[3] : v[0];
            animated = first() + (at1s - first()) * seconds;
        }
        if (element == "matrix")
            return moveAndTurn(v[3]);
        if (element == "translate")
            return {1, 0, 0, v[0], 0, 1, 0, v[1], 0, 0, 1, v[2], 0, 0, 0, 1};
        if (element == "scale")
            return {v[0], 0, 0, 0, 0, v[1], 0, 0, 0, 0, v[2], 0, 0, 0, 0, 1};
        // Rotate: Rodrigues' formula about the unit axis.
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const double x = v[0] / length, y = v[1] / length, z = v[2] / length;
        const double a = v[3] * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
        return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, 0, t * x * y + s * z, t * y * y + c,
                t * y * z - s * x, 0,                 t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0,
                0,                 0,                 0,                 1};
    }
    // The animation that drives it: two linear keys, 0 s and 1 s.
    std::string animation(const std::string& node) const
    {
        if (sid.empty())
            return {};
        const std::string id = node + "-" + sid;
        const bool matrix = element == "matrix";
        const std::string param = matrix ? "TRANSFORM" : element == "rotate" ? "ANGLE" : "X";
        auto source = [&](const std::string& suffix, const std::string& array, const std::string& values,
                          const std::string& name, const std::string& type, int stride = 1) {
            return "<source id=\"" + id + suffix + "\"><" + array + " id=\"" + id + suffix + "-a\" count=\"" +
                   std::to_string(2 * stride) + "\">" + values + "</" + array +
                   "><technique_common><accessor source=\"#" + id + suffix + "-a\" count=\"2\" stride=\"" +
                   std::to_string(stride) + "\"><param name=\"" + name + "\" type=\"" + type +
                   "\"/></accessor></technique_common></source>\n";
        };
        const std::string outputs = matrix ? matrixText(moveAndTurn(first())) + " " + matrixText(moveAndTurn(at1s))
                                           : std::to_string(first()) + " " + std::to_string(at1s);
        return "<animation id=\"" + id + "\">" + source("-in", "float_array", "0 1", "TIME", "float") +
               source("-out", "float_array", outputs, param, matrix ? "float4x4" : "float", matrix ? 16 : 1) +
               source("-ip", "Name_array", "LINEAR LINEAR", "INTERPOLATION", "name") + "<sampler id=\"" + id +
               "-s\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id +
               "-out\"/><input semantic=\"INTERPOLATION\" source=\"#" + id + "-ip\"/></sampler><channel source=\"#" + id +
               "-s\" target=\"" + node + "/" + sid + (matrix ? "" : element == "rotate" ? ".ANGLE" : ".X") +
               "\"/></animation>\n";
    }
};

using Transformations = std::vector<Transformation>;

Matrix4d transformOf(const Transformations& steps, double seconds)
{
    Matrix4d m = IDENTITY4;
    for (const Transformation& step : steps)
        m = product(m, step.matrix(seconds));
    return m;
}

// A node that shows the morph over the skin (or the morph over that morph), under a parent of its own.
struct MorphedNode {
    MorphedNode(std::string name, Transformations own, Transformations parent, bool outer = false,
                std::string skeleton = "Rig", bool direct = false)
        : name(std::move(name)), own(std::move(own)), parent(std::move(parent)), outer(outer),
          skeleton(std::move(skeleton)), direct(direct) {}
    std::string name;
    Transformations own;
    Transformations parent;
    bool outer;
    // The rig its instance names as its skeleton.
    std::string skeleton;
    // Whether it instances the skin itself, not the morph over it.
    bool direct;
    std::string url() const { return direct ? "skin" : outer ? "outer" : "face"; }
};

// A morph over a two-joint skin, with the document's formulas beside it: the skin puts a vertex
// at the sum over its joints of weight * JM * IBM * BSM * v (JM the joint's world matrix); the
// morph over it adds each target's weighted offset from the base mesh (a RELATIVE target is that
// offset). Neither depends on the transform of a node that shows them. The host gets the
// document's lengths in its unit and its axes turned to Z up.
struct MorphOverSkin {
    std::string upAxis = "Z_UP";
    double meter = 1;
    std::string method;
    std::string target = "0 0 0 2 0 0 0 1 0";
    double weight = 1;
    Matrix4d bindShape = IDENTITY4;
    std::vector<MorphedNode> nodes = {{"Face", {}, {}}};
    // A morph "outer" over the morph, of this target at half weight, when there is one.
    std::string outerTarget;
    // The rigs with the two joints, each moved along x; the first one's joints are "J1" and "J2".
    std::vector<std::pair<std::string, double>> rigs = {{"Rig", 0}};
    // A morph "inner" of the body, of this target at half weight, below the skin, when there is one.
    std::string innerTarget;
    // Whether the second joint's inverse bind matrix cannot be inverted: it is bound where the joint
    // stands at time 0, which its animation (30 degrees there, to 120 at 1 s) says, not its rotate (90).
    bool singularJoint2 = false;
    // How that joint stands: "rotate" (its rotate animated), "matrix" (its matrix animated) or
    // "static" (turned 90 degrees, not animated).
    std::string singularPose = "rotate";

    static std::vector<Point3> base() { return {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)}; }
    // The document's axes turned to Z up.
    Matrix4d upAxisTurn() const
    {
        if (upAxis == "Y_UP")
            return {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        if (upAxis == "X_UP")
            return {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        return IDENTITY4;
    }
    // The first joint stands at its bind pose, turned 90 degrees about Y at (1, 2, 0); the second,
    // bound at (1, 0, 0), stands turned 45 degrees about Z at (0, 0, 1).
    static Transformations joint1() { return {{"translate", {1, 2, 0}}, {"rotate", {0, 1, 0, 90}}}; }
    Transformations joint2() const
    {
        if (singularJoint2 && singularPose == "static")
            return {{"translate", {0, 0, 1}}, {"rotate", {0, 0, 1, 90}}};
        if (singularJoint2 && singularPose == "matrix")
            return {{"matrix", {0, 0, 1, 90}, "pose", 120, 30}};
        if (singularJoint2)
            return {{"translate", {0, 0, 1}}, {"rotate", {0, 0, 1, 90}, "turn", 120, 30}};
        return {{"translate", {0, 0, 1}}, {"rotate", {0, 0, 1, 45}}};
    }
    static Matrix4d inverseBind1() { return {0, 0, -1, 0, 0, 1, 0, -2, 1, 0, 0, -1, 0, 0, 0, 1}; }
    static Matrix4d inverseBind2() { return {1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

    std::string document() const
    {
        std::string text = header();
        text.replace(text.find("<unit meter=\"1\""), 15, "<unit meter=\"" + std::to_string(meter) + "\"");
        text.replace(text.find("Z_UP"), 4, upAxis);
        std::string animations;
        for (const MorphedNode& n : nodes)
            for (const Transformations* steps : {&n.own, &n.parent})
                for (const Transformation& step : *steps)
                    animations += step.animation(steps == &n.own ? n.name : n.name + "Parent");
        for (const auto& [rig, x] : rigs)
            for (const Transformation& step : joint2())
                animations += step.animation((rig == rigs.front().first ? "" : rig) + "J2");
        if (!animations.empty())
            text += "<library_animations>" + animations + "</library_animations>\n";
        const std::string inverseBinds =
            matrixText(inverseBind1()) + " " + (singularJoint2 ? matrixText(Matrix4d(16, 0.0)) : matrixText(inverseBind2()));
        std::string controllers = skin("Name_array", {"j1", "j2"}, inverseBinds, "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0",
                                       "skin", innerTarget.empty() ? "body" : "inner");
        const std::string open = "<bind_shape_matrix>", close = "</bind_shape_matrix>";
        const std::size_t from = controllers.find(open);
        controllers.replace(from, controllers.find(close) - from, open + matrixText(bindShape));
        controllers.insert(controllers.rfind("</library_controllers>"),
                           morph("face", "skin", method, {"target"}, std::to_string(weight)) +
                               (outerTarget.empty() ? "" : morph("outer", "face", "", {"outerTarget"}, "0.5")) +
                               (innerTarget.empty() ? "" : morph("inner", "body", "", {"innerTarget"}, "0.5")));
        auto steps = [](const Transformations& s) {
            std::string out;
            for (const Transformation& step : s)
                out += step.text();
            return out;
        };
        std::string shown;
        for (const auto& [rig, x] : rigs) {
            const std::string prefix = rig == rigs.front().first ? "" : rig;
            shown += "<node id=\"" + rig + "\" name=\"" + rig + "\">" + (x != 0 ? Transformation("translate", {x, 0, 0}).text() : "") +
                     "<node id=\"" + prefix + "J1\" name=\"" + prefix + "J1\" sid=\"j1\" type=\"JOINT\">" + steps(joint1()) +
                     "</node><node id=\"" + prefix + "J2\" name=\"" + prefix + "J2\" sid=\"j2\" type=\"JOINT\">" +
                     steps(joint2()) + "</node></node>\n";
        }
        for (const MorphedNode& n : nodes)
            shown += "<node id=\"" + n.name + "Parent\" name=\"" + n.name + "Parent\">" + steps(n.parent) + "<node id=\"" +
                     n.name + "\" name=\"" + n.name + "\">" + steps(n.own) +
                     "<instance_controller url=\"#" + n.url() +
                     "\"><skeleton>#" + n.skeleton + "</skeleton></instance_controller></node></node>\n";
        return text + "<library_geometries>" + mesh("body", BASE) + mesh("target", target) +
               (outerTarget.empty() ? "" : mesh("outerTarget", outerTarget)) +
               (innerTarget.empty() ? "" : mesh("innerTarget", innerTarget)) + "</library_geometries>\n" + controllers +
               scene(shown);
    }
    // Where the document puts each vertex, in the host's unit and axes; with `outer`, of the
    // morph over the morph.
    std::vector<Point3> expected(double seconds, const MorphedNode& node) const
    {
        return expected(seconds, node.outer, node.skeleton, node.direct);
    }
    std::vector<Point3> expected(double seconds, bool outer = false, const std::string& skeleton = "Rig",
                                 bool direct = false) const
    {
        // A position that is no number leaves its vertex at the base.
        auto pointsOf = [](const std::string& text) {
            std::vector<float> values;
            std::istringstream in(text);
            for (std::string word; in >> word;)
                values.push_back(std::strtof(word.c_str(), nullptr));
            std::vector<Point3> points;
            for (std::size_t i = 0; i + 2 < values.size(); i += 3)
                points.emplace_back(values[i], values[i + 1], values[i + 2]);
            for (std::size_t v = 0; v < points.size() && v < base().size(); ++v)
                if (!std::isfinite(points[v].x) || !std::isfinite(points[v].y) || !std::isfinite(points[v].z))
                    points[v] = base()[v];
            return points;
        };
        const std::vector<Point3> shapes = pointsOf(target);
        const std::vector<Point3> outerShapes = pointsOf(outer ? outerTarget : std::string());
        const std::vector<Point3> innerShapes = pointsOf(innerTarget);
        double rigX = 0;
        for (const auto& [rig, x] : rigs)
            if (rig == skeleton)
                rigX = x;
        const Matrix4d rig = Transformation("translate", {rigX, 0, 0}).matrix(0);
        const Matrix4d joint2At0 = product(rig, transformOf(joint2(), 0));
        const Matrix4d joints[] = {product(product(rig, transformOf(joint1(), seconds)), inverseBind1()),
                                   product(product(rig, transformOf(joint2(), seconds)),
                                           singularJoint2 ? rigidInverse(joint2At0) : inverseBind2())};
        const std::vector<std::vector<std::pair<int, double>>> weights = {{{0, 1}}, {{0, 0.5}, {1, 0.5}}, {{1, 1}}};
        // Z up from the document's up axis, and its lengths in metres.
        const Matrix4d toHost = product(upAxisTurn(), {meter, 0, 0, 0, 0, meter, 0, 0, 0, 0, meter, 0, 0, 0, 0, 1});
        std::vector<Point3> out;
        for (std::size_t v = 0; v < base().size(); ++v) {
            const Point3 inner = innerShapes.empty() ? Point3() : (innerShapes[v] - base()[v]) * 0.5f;
            const Point3 bound = applied(bindShape, base()[v] + inner);
            Point3 skinned;
            for (const auto& [joint, w] : weights[v])
                skinned += applied(joints[joint], bound) * float(w);
            const Point3 offset = direct ? Point3() : method == "RELATIVE" ? shapes[v] : shapes[v] - base()[v];
            const Point3 outerOffset = outerShapes.empty() ? Point3() : (outerShapes[v] - base()[v]) * 0.5f;
            out.push_back(applied(toHost, skinned + offset * float(weight) + outerOffset));
        }
        return out;
    }
};

void expectNear(const std::vector<Point3>& host, const std::vector<Point3>& expected, float tolerance)
{
    ASSERT_EQ(host.size(), expected.size());
    for (std::size_t v = 0; v < expected.size(); ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(host[v][k], expected[v][k], tolerance) << "vertex " << v << ", coordinate " << k;
}

// The size of the model: the diagonal of the box around its vertices.
float sizeOf(const std::vector<Point3>& points)
{
    Point3 low = points.at(0), high = points.at(0);
    for (const Point3& p : points)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    return Length(high - low);
}

// Every vertex of every node of the document where the document puts it, at each time (in seconds).
void expectEveryNode(Scene& imported, const MorphOverSkin& document, const std::vector<double>& seconds,
                     const std::string& log, float tolerance = 1e-4f)
{
    for (const MorphedNode& n : document.nodes) {
        SCOPED_TRACE(n.name);
        INode* node = imported.findNode(std::u16string(n.name.begin(), n.name.end()));
        ASSERT_NE(node, nullptr) << log;
        for (double t : seconds)
            expectNear(hostWorldPositions(node, TimeValue(t * 4800)), document.expected(t, n), tolerance);
    }
}

const char* const MORPH_FOLLOWS_ANIMATION = "\"face\": the turn or scale of node";

// A morph over a skin: every vertex where the document's formulas put it, in either up axis and
// unit, on a node as it stands, turned and scaled, or animated, and on each of two nodes with
// transforms of their own. A node whose turn or scale is animated gets its morph right at time 0,
// the host's offsets following that turn and scale from there, and the log says so once.
TEST_F(ControllerDocument, MorphOverASkinPutsEveryVertexWhereTheDocumentDoes)
{
    const Transformations turnedAndScaled = {{"rotate", {0, 0, 1, 90}}, {"scale", {3, 3, 3}}};
    const Transformations turnedAboutX = {{"translate", {4, 5, 6}}, {"rotate", {1, 0, 0, 90}}, {"scale", {15, 15, 15}}};
    const Transformations spinning = {{"translate", {1, 0, 0}}, {"rotate", {0, 0, 1, 30}, "spin", 120}};
    const Transformations moving = {{"translate", {10, 0, 0}, "move", 60}, {"rotate", {1, 0, 0, 40}}, {"scale", {2, 2, 2}}};
    MorphOverSkin yUp;
    yUp.upAxis = "Y_UP";
    yUp.meter = 0.01;
    yUp.target = "0 0 39.37 1 0 39.37 0 1 0";
    struct Case {
        const char* what;
        MorphOverSkin document;
        // Whether the node's turn or scale is animated: exact at time 0 only, and told.
        bool told = false;
    };
    auto with = [](MorphOverSkin d, std::vector<MorphedNode> nodes) {
        d.nodes = std::move(nodes);
        return d;
    };
    MorphOverSkin lifted;
    lifted.method = "RELATIVE";
    lifted.target = "0 0 1 0 1 1 0 0 0";
    lifted.weight = 0.5;
    lifted.bindShape = {1, 0, 0, 0.5, 0, 1, 0, -2, 0, 0, 1, 1, 0, 0, 0, 1};
    MorphOverSkin overMorph =
        with(lifted, {{"Face", turnedAndScaled, {}, true}, {"Other", turnedAboutX, {}}, {"Third", spinning, {}, true}});
    overMorph.nodes.back().own.back().sid.clear();
    overMorph.outerTarget = "0 0 0 0 0 0 0 3 0";
    const Case cases[] = {
        {"Z up, the node as it stands", MorphOverSkin{}},
        {"Z up, the node turned 90 degrees about Z and scaled 3", with(MorphOverSkin{}, {{"Face", turnedAndScaled, {}}})},
        {"Z up, half a lifting offset, the node turned about X and scaled 15, a moved bind shape",
         with(lifted, {{"Face", turnedAboutX, {}}})},
        {"Y up in centimetres, the node as it stands", yUp},
        {"Y up in centimetres, the node turned and scaled, its parent turned", with(yUp, {{"Face", turnedAndScaled,
                                                                                           {{"rotate", {1, 1, 0, 35}}}}})},
        {"Y up in centimetres, the node moving, turned and scaled", with(yUp, {{"Face", moving, {}}})},
        {"Z up, the node spinning", with(MorphOverSkin{}, {{"Face", spinning, {}}}), true},
        {"Y up in centimetres, the parent spinning", with(yUp, {{"Face", turnedAndScaled, spinning}}), true},
        {"Z up, one controller on two nodes", with(lifted, {{"Face", turnedAndScaled, {}}, {"Other", turnedAboutX, {}}})},
        {"Y up in centimetres, one controller on two nodes, one as it stands",
         with(yUp, {{"Face", {}, {}}, {"Other", turnedAndScaled, {{"scale", {1, 2, 1}}}}})},
        {"Z up, a morph over the morph on two nodes, the inner morph on a third", overMorph},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imported.clear();
        const std::size_t logged = log().size();
        import(c.document.document());
        expectEveryNode(imported, c.document, c.told ? std::vector<double>{0} : std::vector<double>{0, 1}, log());
        const std::string text = log().substr(logged);
        const std::size_t told = text.find(MORPH_FOLLOWS_ANIMATION);
        EXPECT_EQ(told != std::string::npos, c.told) << text;
        if (told != std::string::npos) {
            EXPECT_EQ(text.find(MORPH_FOLLOWS_ANIMATION, told + 1), std::string::npos) << text;
        }
    }
}

// A morph over a skin on a turned and scaled node, exported and imported three times through the
// host: every vertex stays where the document put it, within a hundred-thousandth of the model's
// size. The export writes the morph's targets where the document keeps them, not in the node's
// frame, so the import does not turn them again.
TEST_F(ControllerDocument, MorphOverASkinKeepsEveryVertexThroughThreeRoundTrips)
{
    MorphOverSkin widening;
    widening.nodes = {{"Face", {{"rotate", {0, 0, 1, 90}}, {"scale", {3, 3, 3}}}, {}}};
    MorphOverSkin lifted = widening;
    lifted.method = "RELATIVE";
    lifted.target = "0 0 1 0 1 1 0 0 0";
    lifted.weight = 0.5;
    lifted.nodes = {{"Face", {{"translate", {4, 5, 6}}, {"rotate", {1, 0, 0, 90}}, {"scale", {15, 15, 15}}}, {}}};
    MorphOverSkin yUp = widening;
    yUp.upAxis = "Y_UP";
    yUp.meter = 0.01;
    yUp.target = "0 0 39.37 1 0 39.37 0 1 0";
    const std::pair<const char*, MorphOverSkin> cases[] = {
        {"a target widening x, the node turned and scaled", widening},
        {"half a lifting offset, the node moved, turned about X and scaled 15", lifted},
        {"Y up in centimetres, the node turned and scaled", yUp},
    };
    for (const auto& [what, document] : cases) {
        SCOPED_TRACE(what);
        imported.clear();
        import(document.document());
        const std::vector<Point3> expected = document.expected(0);
        const float tolerance = 1e-5f * sizeOf(expected);
        for (int trip = 1; trip <= 3; ++trip) {
            SCOPED_TRACE(trip);
            ASSERT_EQ(host("export imported.json trip.dae --silent"), 0) << log();
            imported.clear();
            import(readFile(folder / "trip.dae"));
            expectNear(hostWorldPositions(imported.findNode(u"Face")), expected, tolerance);
        }
    }
}

// A morph over a skin over a morph whose mesh the document does not hold: the log names the
// outer morph with the skin it loses, and the inner morph.
TEST_F(ControllerDocument, MorphOverASkinOverAMorphOfNoMeshNamesWhatIsLeftOut)
{
    MorphOverSkin document;
    document.innerTarget = "0 0 1 1 0 1 0 1 0";
    std::string text = document.document();
    const std::string inner = "<morph source=\"#body\"";
    ASSERT_NE(text.find(inner), std::string::npos);
    text.replace(text.find(inner), inner.size(), "<morph source=\"#nowhere\"");
    import(text);
    const std::string logged = log();
    EXPECT_NE(logged.find("Morph \"inner\": its source is no mesh or morph"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Morph \"face\": the skin below it, \"skin\", stands on no mesh or morph of the document "
                          "that could be imported; the morph and the skin are left out."),
              std::string::npos)
        << logged;
}

// One morph over a skin on several nodes: each node's instance names a skeleton of its own or
// shares one, each node stands in a frame of its own or shares one.
std::vector<std::pair<std::string, MorphOverSkin>> sharedControllerCases()
{
    MorphOverSkin lifted;
    lifted.method = "RELATIVE";
    lifted.target = "0 0 1 0 1 1 0 0 0";
    lifted.weight = 0.5;
    lifted.bindShape = {1, 0, 0, 0.5, 0, 1, 0, -2, 0, 0, 1, 1, 0, 0, 0, 1};
    lifted.rigs = {{"Rig", 0}, {"K0", 5}};
    const Transformations turnedAndScaled = {{"rotate", {0, 0, 1, 90}}, {"scale", {3, 3, 3}}};
    const Transformations turnedAboutX = {{"translate", {4, 5, 6}}, {"rotate", {1, 0, 0, 90}}, {"scale", {15, 15, 15}}};
    auto with = [](MorphOverSkin d, std::vector<MorphedNode> nodes) {
        d.nodes = std::move(nodes);
        return d;
    };
    MorphOverSkin yUp = lifted;
    yUp.upAxis = "Y_UP";
    yUp.meter = 0.01;
    yUp.bindShape = {1, 0, 0, 19.685, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return {
        {"two nodes as they stand, the second on a skeleton moved 5 along x",
         with(lifted, {{"Face", {}, {}}, {"Other", {}, {}, false, "K0"}})},
        {"two nodes turned and scaled, each on its own skeleton",
         with(lifted, {{"Face", turnedAndScaled, {}}, {"Other", turnedAboutX, {}, false, "K0"}})},
        {"three nodes of one skeleton, three transforms",
         with(lifted, {{"Face", {}, {}}, {"Other", turnedAndScaled, {}}, {"Third", turnedAboutX, {}}})},
        {"Y up in centimetres, a moved bind shape, two nodes on K0 in one frame and one on Rig",
         with(yUp, {{"Face", turnedAndScaled, {}, false, "K0"}, {"Other", turnedAndScaled, {}, false, "K0"},
                    {"Third", turnedAboutX, {}}})},
    };
}

// Each node of a shared controller binds its own instance's skeleton; a morph over a skin over a
// morph beside a node of the inner skin alone; a joint bound where its animation puts it at time
// 0; a target position that is no number in a mesh with faces. At time 0 and 1 s, and the log
// names what it should, once.
TEST_F(ControllerDocument, ControllerStacksOnEveryNodePutEveryVertexWhereTheDocumentDoes)
{
    struct Case {
        std::string what;
        MorphOverSkin document;
        // A text the log holds once, when given; it never leaves out a morph or a skin.
        std::string told;
    };
    std::vector<Case> cases;
    for (const auto& [what, document] : sharedControllerCases())
        cases.push_back({what, document, {}});
    MorphOverSkin overInner;
    overInner.innerTarget = "0 0 1 1 0 1 0 1 0";
    overInner.nodes = {{"Face", {{"rotate", {0, 0, 1, 90}}, {"scale", {3, 3, 3}}}, {}},
                       {"Direct", {}, {}, false, "Rig", true}};
    cases.push_back({"a morph over a skin over a morph, and a node of the inner skin alone", overInner, {}});
    MorphOverSkin singular;
    singular.singularJoint2 = true;
    singular.nodes = {{"Face", {}, {}}, {"Other", {{"rotate", {1, 0, 0, 90}}}, {}, false, "K0"}};
    singular.rigs = {{"Rig", 0}, {"K0", 5}};
    cases.push_back({"a singular inverse bind matrix on an animated joint", singular,
                     "the inverse bind matrix of joint(s) 2 cannot be inverted"});
    MorphOverSkin noNumber;
    noNumber.target = "0 0 0 NaN 0 0 0 1 0";
    cases.push_back({"a target position that is no number, in a mesh with faces", noNumber,
                     "Morph \"face\": target 1 (\"target\"): 1 position(s) that are no finite numbers"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imported.clear();
        const std::size_t logged = log().size();
        import(c.document.document());
        expectEveryNode(imported, c.document, {0, 0.5, 1}, log());
        const std::string text = log().substr(logged);
        for (const char* lost : {"the morph is left out", "the skin is left out"})
            EXPECT_EQ(text.find(lost), std::string::npos) << text;
        if (!c.told.empty()) {
            const std::size_t told = text.find(c.told);
            EXPECT_NE(told, std::string::npos) << text;
            EXPECT_EQ(text.find(c.told, told + 1), std::string::npos) << text;
        }
    }
}

// A joint whose inverse bind matrix cannot be inverted is bound where it stands at time 0, in
// the axes the other joints' bind data keeps, in every up axis, standing still or animated by
// its rotate or by its matrix: the vertex that joint alone moves stands at time 0 where the bind
// shape puts it, turned to the host's axes, on a node of the skin and on a node of a morph over
// it, and every vertex follows the joints at 1 s. So it stays through an export and a second
// import.
TEST_F(ControllerDocument, AJointOfNoBindPoseIsBoundInTheOtherJointsAxesInEveryUpAxis)
{
    const std::pair<const char*, double> axes[] = {{"Z_UP", 1}, {"Y_UP", 0.01}, {"X_UP", 0.0254}};
    for (const auto& [upAxis, meter] : axes)
        for (const char* pose : {"static", "rotate", "matrix"}) {
            SCOPED_TRACE(std::string(upAxis) + ", " + pose);
            MorphOverSkin document;
            document.upAxis = upAxis;
            document.meter = meter;
            document.singularJoint2 = true;
            document.singularPose = pose;
            document.bindShape = {1, 0, 0, 0.5, 0, 1, 0, -2, 0, 0, 1, 1, 0, 0, 0, 1};
            document.nodes = {{"Face", {}, {}}, {"Body", {{"translate", {4, 5, 6}}}, {}, false, "Rig", true}};
            const Matrix4d toHost =
                product(document.upAxisTurn(), {meter, 0, 0, 0, 0, meter, 0, 0, 0, 0, meter, 0, 0, 0, 0, 1});
            const Point3 bindShapePlace = applied(toHost, applied(document.bindShape, MorphOverSkin::base()[2]));
            const float tolerance = 1e-5f * sizeOf(document.expected(0));
            imported.clear();
            const std::size_t logged = log().size();
            import(document.document());
            for (const std::u16string name : {u"Face", u"Body"}) {
                SCOPED_TRACE(std::string(name.begin(), name.end()));
                const std::vector<Point3> positions = hostWorldPositions(imported.findNode(name));
                ASSERT_EQ(positions.size(), 3u) << log();
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(positions[2][k], bindShapePlace[k], tolerance) << "coordinate " << k;
            }
            expectEveryNode(imported, document, {0, 1}, log(), tolerance);
            const std::string text = log().substr(logged);
            const std::string told = "the inverse bind matrix of joint(s) 2 cannot be inverted";
            EXPECT_NE(text.find(told), std::string::npos) << text;
            EXPECT_EQ(text.find(told, text.find(told) + 1), std::string::npos) << text;
            EXPECT_EQ(text.find("left out"), std::string::npos) << text;
            ASSERT_EQ(host("export imported.json trip.dae --silent"), 0) << log();
            imported.clear();
            import(readFile(folder / "trip.dae"));
            expectEveryNode(imported, document, {0, 1}, log(), tolerance);
        }
}

// The same, exported and imported three times: every node's weights and bind shape are written,
// and every vertex of every node stays within a hundred-thousandth of the model's size.
TEST_F(ControllerDocument, MorphOverASkinOnSeveralNodesKeepsEveryNodeThroughThreeRoundTrips)
{
    for (const auto& [what, document] : sharedControllerCases()) {
        SCOPED_TRACE(what);
        imported.clear();
        import(document.document());
        for (int trip = 1; trip <= 3; ++trip) {
            SCOPED_TRACE(trip);
            ASSERT_EQ(host("export imported.json trip.dae --silent"), 0) << log();
            const std::string written = readFile(folder / "trip.dae");
            EXPECT_EQ(written.find("<vertex_weights count=\"0\""), std::string::npos);
            imported.clear();
            import(written);
            expectEveryNode(imported, document, {0}, log(), 1e-5f * sizeOf(document.expected(0)));
        }
    }
}

// The module's own export of a Skin below a Morpher comes back as that stack.
TEST_F(ControllerDocument, OwnExportOfASkinBelowAMorpherComesBack)
{
    std::ofstream(folder / "morphed.json") << R"({"format": "vellanor-host-scene", "version": 1,
 "scene": {"unit": {"type": "meters", "scale": 1}},
 "objects": [
  {"id": "tri", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}},
  {"id": "bone", "type": "bone"},
  {"id": "face", "type": "derived", "object": "tri", "modifiers": [
    {"type": "morpher", "channels": [{"name": "smile", "points": [[0, 0, 2], [1, 0, 2], [0, 1, 2]], "weight": 50}]},
    {"type": "skin", "node": "Face", "skinInitTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]],
     "bones": [{"node": "Bone01", "initTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 0, 0]]}],
     "weights": [[[0, 1]], [[0, 1]], [[0, 1]]]}]}],
 "nodes": [{"name": "Face", "object": "face"},
           {"name": "Bone01", "object": "bone", "transform": {"matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 0, 0]]}}]})";
    ASSERT_EQ(host("export morphed.json morphed.dae --silent"), 0) << log();
    import(readFile(folder / "morphed.dae"));
    INode* face = imported.findNode(u"Face");
    EXPECT_TRUE(standsOnMesh(face)) << log();
    auto* derived = face != nullptr ? dynamic_cast<IDerivedObject*>(face->GetObjectRef()) : nullptr;
    ASSERT_NE(derived, nullptr);
    ASSERT_EQ(derived->NumModifiers(), 2);
    auto* morpher = dynamic_cast<MorphR3*>(derived->GetModifier(0));
    ASSERT_NE(morpher, nullptr);
    expectPoints(morpher->chanBank.at(0).mPoints, {Point3(0, 0, 2), Point3(1, 0, 2), Point3(0, 1, 2)});
    EXPECT_NEAR(morpher->chanBank.at(0).cblock->GetFloat(0), 50.0f, 1e-4f);
    auto* s = dynamic_cast<SkinModifier*>(derived->GetModifier(1));
    ASSERT_NE(s, nullptr);
    expectInfluences(influences(*s), {{{"Bone01", 1}}, {{"Bone01", 1}}, {{"Bone01", 1}}});
    EXPECT_EQ(bindPosition(*s, "Bone01"), Point3(1, 0, 0));
}

// A node of one document that instances a skin of another gets that skin whole.
TEST_F(ControllerDocument, SkinInAnotherDocumentIsImported)
{
    std::ofstream(folder / "other.dae") << header() + "<library_geometries>" + mesh("body", BASE) +
                                               "</library_geometries>\n" +
                                               skin("Name_array", {"b1", "b2"}, inverseTranslations({{1, 0}, {1, 1}}),
                                                    "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0") +
                                               "</COLLADA>\n";
    import(header() +
           scene(std::string(ARMATURE) + "<node id=\"Body\" name=\"Body\"><instance_controller url=\"other.dae#skin\">"
                                         "<skeleton>#Armature</skeleton></instance_controller></node>\n"));
    auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"));
    ASSERT_NE(s, nullptr) << log();
    ASSERT_EQ(s->Bones().size(), 2u);
    expectInfluences(influences(*s), {{{"Bone1", 1}}, {{"Bone1", 0.5f}, {"Bone2", 0.5f}}, {{"Bone2", 1}}});
    EXPECT_EQ(bindPosition(*s, "Bone2"), Point3(1, 1, 0));
}

// Two characters whose rigs name their joints alike, as a tool writes them: joint names and
// sids repeat, ids are made unique. The dump says which "J0" each bone is, loads again
// (`import` loads it) and dumps to the same text; every node keeps the name it came with.
TEST_F(ControllerDocument, RigsWithTheSameJointNamesDumpAndLoadAgain)
{
    auto rig = [](const std::string& rig, int x) {
        return "<node id=\"" + rig + "\" name=\"" + rig + "\"><translate>" + std::to_string(x) + " 0 0</translate>\n"
               "  <node id=\"" + rig + "_J0\" name=\"J0\" sid=\"J0\" type=\"JOINT\"><translate>1 0 0</translate>\n"
               "    <node id=\"" + rig + "_J1\" name=\"J1\" sid=\"J1\" type=\"JOINT\"><translate>0 1 0</translate>"
               "</node></node></node>\n";
    };
    auto body = [](const std::string& name, const std::string& skin, const std::string& rig) {
        return "<node id=\"" + name + "\" name=\"" + name + "\"><instance_controller url=\"#" + skin + "\"><skeleton>#" +
               rig + "_J0</skeleton></instance_controller></node>\n";
    };
    import(header() + "<library_geometries>" + mesh("heroMesh", BASE) + mesh("guardMesh", BASE) +
           "</library_geometries>\n" +
           skin("Name_array", {"J0", "J1"}, inverseTranslations({{1, 0}, {1, 1}}), "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0",
                "heroSkin", "heroMesh") +
           skin("Name_array", {"J0", "J1"}, inverseTranslations({{6, 0}, {6, 1}}), "1 0.5", "1 2 1", "0 0 0 1 1 1 1 0",
                "guardSkin", "guardMesh") +
           scene(rig("Hero", 0) + rig("Guard", 5) + body("HeroBody", "heroSkin", "Hero") +
                 body("GuardBody", "guardSkin", "Guard")));

    ASSERT_EQ(host("dump imported.json again.json"), 0) << log();
    EXPECT_EQ(readFile(folder / "again.json"), readFile(folder / "imported.json"));
    for (const auto& [bodyName, rigName] : {std::pair{u"HeroBody", u"Hero"}, std::pair{u"GuardBody", u"Guard"}}) {
        auto* s = modifierOf<SkinModifier>(imported.findNode(bodyName));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Bones().size(), 2u);
        EXPECT_EQ(nameOf(s->Bones()[0].node), "J0");
        EXPECT_EQ(nameOf(s->Bones()[1].node), "J1");
        ASSERT_NE(s->Bones()[0].node, nullptr);
        EXPECT_EQ(s->Bones()[1].node->GetParentNode(), s->Bones()[0].node);
        EXPECT_EQ(std::u16string(s->Bones()[0].node->GetParentNode()->GetName()), rigName);
    }

    // Shared names are told apart, unique ones stay plain.
    const nlohmann::json dump = nlohmann::json::parse(readFile(folder / "imported.json"));
    std::vector<nlohmann::json> bones, skinned;
    for (const nlohmann::json& object : dump["objects"])
        if (object["type"] == "derived")
            for (const nlohmann::json& modifier : object["modifiers"]) {
                skinned.push_back(modifier["node"]);
                for (const nlohmann::json& bone : modifier["bones"])
                    bones.push_back(bone["node"]);
            }
    std::sort(skinned.begin(), skinned.end());
    std::sort(bones.begin(), bones.end());
    EXPECT_EQ(nlohmann::json(skinned), nlohmann::json::parse(R"(["GuardBody", "HeroBody"])"));
    EXPECT_EQ(nlohmann::json(bones), nlohmann::json::parse(R"([{"name": "J0", "index": 0}, {"name": "J1", "index": 0},
                                                               {"name": "J0", "index": 1}, {"name": "J1", "index": 1}])"));
}


// Where an accessor finds its elements in its array: `offset` values before the first, an
// unnamed param ahead of each element's values (`before`) or behind them (`after`), and `gap`
// values between elements that no param names (the accessor's stride alone says so).
struct Layout {
    int offset = 0;
    bool before = false;
    bool after = false;
    int gap = 0;
};

// A source of `elements` laid out so in an array of kind `array` (float_array, Name_array,
// IDREF_array); `param` the named param, `type` the unnamed one's type, `pad` the values no param
// reads.
std::string laidOut(const std::string& id, const std::string& array, const std::vector<std::vector<std::string>>& elements,
                    const std::string& param, const std::string& type, const std::string& pad, const Layout& l)
{
    std::vector<std::string> values(std::size_t(l.offset), pad);
    for (std::size_t e = 0; e < elements.size(); ++e) {
        if (l.before)
            values.push_back(pad);
        values.insert(values.end(), elements[e].begin(), elements[e].end());
        if (l.after)
            values.push_back(pad);
        if (e + 1 < elements.size())
            values.insert(values.end(), std::size_t(l.gap), pad);
    }
    const std::size_t stride = elements.at(0).size() + (l.before ? 1 : 0) + (l.after ? 1 : 0) + std::size_t(l.gap);
    std::string text;
    for (const std::string& v : values)
        text += (text.empty() ? "" : " ") + v;
    const std::string unnamed = "<param type=\"" + type + "\"/>";
    return "<source id=\"" + id + "\"><" + array + " id=\"" + id + "-a\" count=\"" + std::to_string(values.size()) + "\">" +
           text + "</" + array + ">\n<technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(elements.size()) + "\" stride=\"" + std::to_string(stride) + "\"" +
           (l.offset ? " offset=\"" + std::to_string(l.offset) + "\"" : std::string()) + ">" + (l.before ? unnamed : "") +
           param + (l.after ? unnamed : "") + "</accessor></technique_common></source>\n";
}

std::vector<std::vector<std::string>> single(const std::vector<std::string>& values)
{
    std::vector<std::vector<std::string>> elements;
    for (const std::string& v : values)
        elements.push_back({v});
    return elements;
}

// The layouts of a skin's or morph's sources, by the source's name; the others are whole.
using Layouts = std::vector<std::pair<std::string, Layout>>;

Layout layoutOf(const Layouts& layouts, const std::string& source)
{
    for (const auto& [name, layout] : layouts)
        if (name == source)
            return layout;
    return {};
}

// Bone1 and Bone2 bound 2 m along x from where they stand, the body's three vertices weighted
// 1 to Bone1, 0.8 and 0.2 to both, 1 to Bone2; each source laid out as `layouts` say.
std::string skinOfLaidOutSources(const Layouts& layouts)
{
    std::vector<std::vector<std::string>> binds;
    for (const char* y : {"0", "-1"})
        binds.push_back({"1", "0", "0", "-2", "0", "1", "0", y, "0", "0", "1", "0", "0", "0", "0", "1"});
    return "<library_controllers><controller id=\"skin\" name=\"skin\"><skin source=\"#body\">\n"
           "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n" +
           laidOut("joints", "Name_array", single({"b1", "b2"}), "<param name=\"JOINT\" type=\"name\"/>", "name", "x",
                   layoutOf(layouts, "joints")) +
           laidOut("binds", "float_array", binds, "<param name=\"TRANSFORM\" type=\"float4x4\"/>", "float", "9",
                   layoutOf(layouts, "binds")) +
           laidOut("weights", "float_array", single({"1", "0.8", "0.2"}), "<param name=\"WEIGHT\" type=\"float\"/>",
                   "float", "9", layoutOf(layouts, "weights")) +
           "<joints><input semantic=\"JOINT\" source=\"#joints\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#binds\"/>"
           "</joints>\n<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#joints\" offset=\"0\"/>"
           "<input semantic=\"WEIGHT\" source=\"#weights\" offset=\"1\"/>\n<vcount>1 2 1</vcount>"
           "<v>0 0 0 1 1 2 1 0</v></vertex_weights>\n</skin></controller></library_controllers>\n";
}

// A morph of "base" toward "smile" at 75 % and "frown" at 50 %, its sources laid out as `layouts` say.
std::string morphOfLaidOutSources(const Layouts& layouts)
{
    return "<library_controllers><controller id=\"face\" name=\"face\"><morph source=\"#base\" method=\"NORMALIZED\">\n" +
           laidOut("targets", "IDREF_array", single({"smile", "frown"}), "<param name=\"IDREF\" type=\"IDREF\"/>", "IDREF",
                   "base", layoutOf(layouts, "targets")) +
           laidOut("morph-weights", "float_array", single({"0.75", "0.5"}), "<param name=\"MORPH_WEIGHT\" type=\"float\"/>",
                   "float", "0.25", layoutOf(layouts, "morph-weights")) +
           "<targets><input semantic=\"MORPH_TARGET\" source=\"#targets\"/>"
           "<input semantic=\"MORPH_WEIGHT\" source=\"#morph-weights\"/></targets>\n</morph></controller>"
           "</library_controllers>\n";
}

// What the import made of the skin or morph: bones with their bind places and weights, or
// channels with their names, shapes and weights.
struct ControllerResult {
    bool found = false;
    Influences influences;
    std::vector<Point3> binds;
    std::vector<std::u16string> channels;
    std::vector<std::vector<Point3>> shapes;
    std::vector<float> weights;
    std::vector<std::string> warnings;
};

// Every source of a skin or morph is read as its accessor shapes it, as tools write them: from
// the accessor's offset, past unnamed params before or after each element, past values between
// elements that the stride alone skips. Each comes in as the same skin or morph with its sources
// whole, without a word, and again after the export of what came in.
TEST_F(ControllerDocument, EverySourceOfASkinOrMorphIsReadAsItsAccessorShapesIt)
{
    struct Case {
        const char* what;
        bool morph;
        Layouts layouts;
    };
    const Case cases[] = {
        {"weights with offset 1 and stride 2", false, {{"weights", {1, false, false, 1}}}},
        {"weights behind an unnamed param", false, {{"weights", {0, true}}}},
        {"weights before an unnamed param, from offset 2", false, {{"weights", {2, false, true}}}},
        {"inverse bind matrices with offset 1", false, {{"binds", {1}}}},
        {"inverse bind matrices of stride 17, an unnamed value after each", false, {{"binds", {0, false, true}}}},
        {"joints with offset 1", false, {{"joints", {1}}}},
        {"joints of stride 2 behind an unnamed param", false, {{"joints", {0, true}}}},
        {"every skin source with offset 1", false, {{"joints", {1}}, {"binds", {1}}, {"weights", {1}}}},
        {"a morph weight with offset 1", true, {{"morph-weights", {1}}}},
        {"morph weights behind an unnamed param", true, {{"morph-weights", {0, true}}}},
        {"morph targets with offset 1 and stride 2", true, {{"targets", {1, false, false, 1}}}},
        {"morph targets behind an unnamed param", true, {{"targets", {0, true}}}},
    };
    auto importOf = [this](bool morph, const Layouts& layouts) {
        ControllerResult result;
        imported.clear();
        clearLog();
        if (morph)
            import(header() + "<library_geometries>" + mesh("base", BASE) + mesh("smile", "0 0 2 1 0 2 0 1 2") +
                   mesh("frown", "0 0 -1 1 0 -1 0 1 -1") + "</library_geometries>\n" + morphOfLaidOutSources(layouts) +
                   scene("<node id=\"Face\" name=\"Face\"><instance_controller url=\"#face\"/></node>\n"));
        else
            import(header() + "<library_geometries>" + mesh("body", BASE) + "</library_geometries>\n" +
                   skinOfLaidOutSources(layouts) + scene(ARMATURE + skinnedBody("#Armature")));
        result.warnings = warnings();
        return result;
    };
    // What the scene imported holds of the skin or morph.
    auto read = [this](ControllerResult result) {
        if (auto* s = modifierOf<SkinModifier>(imported.findNode(u"Body"))) {
            result.found = true;
            result.influences = influences(*s);
            for (const auto& b : s->Bones())
                result.binds.push_back(b.initTM.GetTrans());
        }
        if (auto* m = modifierOf<MorphR3>(imported.findNode(u"Face"))) {
            result.found = true;
            for (std::size_t c = 0; c < 2; ++c) {
                morphChannel& channel = m->chanBank.at(c);
                result.channels.push_back(channel.mName.data());
                result.shapes.push_back(channel.mPoints);
                result.weights.push_back(channel.cblock != nullptr ? channel.cblock->GetFloat(0) : -1.0f);
            }
        }
        return result;
    };

    // The same after the export of what came in.
    auto exportedAgain = [this, &read]() {
        ControllerResult result;
        if (host("export imported.json trip.dae --silent") != 0) {
            ADD_FAILURE() << log();
            return result;
        }
        imported.clear();
        import(readFile(folder / "trip.dae"));
        return read(result);
    };

    const ControllerResult skin = read(importOf(false, {}));
    ASSERT_TRUE(skin.found) << log();
    expectInfluences(skin.influences, {{{"Bone1", 1}}, {{"Bone1", 0.8f}, {"Bone2", 0.2f}}, {{"Bone2", 1}}});
    EXPECT_EQ(skin.binds, (std::vector<Point3>{Point3(2, 0, 0), Point3(2, 1, 0)}));
    EXPECT_TRUE(skin.warnings.empty()) << log();
    const ControllerResult morph = read(importOf(true, {}));
    ASSERT_TRUE(morph.found) << log();
    EXPECT_EQ(morph.channels, (std::vector<std::u16string>{u"smile", u"frown"}));
    EXPECT_EQ(morph.weights, (std::vector<float>{75.0f, 50.0f}));
    EXPECT_TRUE(morph.warnings.empty()) << log();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ControllerResult& control = c.morph ? morph : skin;
        const ControllerResult first = read(importOf(c.morph, c.layouts));
        EXPECT_TRUE(first.warnings.empty()) << log();
        for (const ControllerResult& result : {first, exportedAgain()}) {
            if (!result.found) {
                ADD_FAILURE() << "the skin or morph is left out";
                continue;
            }
            if (c.morph) {
                EXPECT_EQ(result.channels, control.channels);
                EXPECT_EQ(result.weights, control.weights);
                ASSERT_EQ(result.shapes.size(), control.shapes.size());
                for (std::size_t k = 0; k < control.shapes.size(); ++k)
                    expectPoints(result.shapes[k], control.shapes[k]);
            } else {
                expectInfluences(result.influences, control.influences);
                EXPECT_EQ(result.binds, control.binds);
            }
        }
    }
}

// An accessor that counts fewer elements than its array holds reads only those: a curve of two
// keys over an array of four times drives its node, and a mesh over an array of four positions
// and texture coordinates that counts three has three of each.
TEST_F(ControllerDocument, AnAccessorCountingFewerElementsThanItsArrayReadsOnlyThose)
{
    import(header() + R"(<library_animations><animation id="move">
<source id="move-in"><float_array id="move-in-a" count="4">0 1 2 3</float_array><technique_common>
  <accessor source="#move-in-a" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="move-out"><float_array id="move-out-a" count="6">0 0 0 4 0 0</float_array><technique_common>
  <accessor source="#move-out-a" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
  <param name="Z" type="float"/></accessor></technique_common></source>
<sampler id="move-s"><input semantic="INPUT" source="#move-in"/><input semantic="OUTPUT" source="#move-out"/></sampler>
<channel source="#move-s" target="Mover/t"/></animation></library_animations>
<library_geometries><geometry id="tri" name="tri"><mesh>
<source id="tri-p"><float_array id="tri-pa" count="12">0 0 0 1 0 0 0 1 0 5 5 5</float_array><technique_common>
  <accessor source="#tri-pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
  <param name="Z" type="float"/></accessor></technique_common></source>
<source id="tri-uv"><float_array id="tri-uva" count="8">0 0 1 0 0 1 7 7</float_array><technique_common>
  <accessor source="#tri-uva" count="3" stride="2"><param name="S" type="float"/><param name="T" type="float"/>
  </accessor></technique_common></source>
<vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#tri-v" offset="0"/>
  <input semantic="TEXCOORD" source="#tri-uv" offset="0" set="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
)" + scene("<node id=\"Mover\" name=\"Mover\"><translate sid=\"t\">0 0 0</translate></node>\n"
                 "<node id=\"Tri\" name=\"Tri\"><instance_geometry url=\"#tri\"/></node>\n"));
    EXPECT_TRUE(warnings().empty()) << log();
    INode* mover = imported.findNode(u"Mover");
    ASSERT_NE(mover, nullptr);
    const std::pair<TimeValue, float> keys[] = {{0, 0.0f}, {2400, 2.0f}, {4800, 4.0f}, {9600, 4.0f}};
    for (const auto& [tick, x] : keys)
        EXPECT_NEAR(mover->GetNodeTM(tick).GetTrans().x, x, 1e-4f) << tick;
    INode* tri = imported.findNode(u"Tri");
    auto* object = tri != nullptr ? dynamic_cast<TriObject*>(tri->GetObjectRef()) : nullptr;
    ASSERT_NE(object, nullptr) << log();
    expectPoints(object->GetMesh().verts, {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)});
    EXPECT_EQ(object->GetMesh().getNumMapVerts(1), 3);
    // An accessor that leaves its count out (as the schema does not let it) reads its array whole, as before.
    imported.clear();
    import(header() + R"(<library_geometries><geometry id="uncounted" name="uncounted"><mesh>
<source id="u-p"><float_array id="u-pa" count="9">0 0 0 2 0 0 0 2 0</float_array><technique_common>
  <accessor source="#u-pa" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
  <param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="u-v"><input semantic="POSITION" source="#u-p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#u-v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
)" + scene("<node id=\"Uncounted\" name=\"Uncounted\"><instance_geometry url=\"#uncounted\"/></node>\n"));
    INode* uncounted = imported.findNode(u"Uncounted");
    object = uncounted != nullptr ? dynamic_cast<TriObject*>(uncounted->GetObjectRef()) : nullptr;
    ASSERT_NE(object, nullptr) << log();
    expectPoints(object->GetMesh().verts, {Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 2, 0)});
}

}  // namespace
}  // namespace ImportTest
