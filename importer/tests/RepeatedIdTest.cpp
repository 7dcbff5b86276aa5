// Documents merged by hand, in which two elements of one kind share an id: each imports, the
// import takes of each kind the element it keeps by id (the first or the last, by kind), and
// the host's log names each repeated id once; elements of different kinds that share one are
// each kept. Nothing that is still read is freed: the sanitizer build catches a read of a
// replaced tree.
#include "importer/tests/ImportFixture.h"

#include "host/sdk/ClassIds.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Objects.h"
#include "host/sdk/SceneFile.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ImportTest {
namespace {

struct RepeatedIdCase {
    const char* document;
    // The warning's words: the kind, the id's place and which element is taken.
    const char* kind;
    const char* id;
    const char* taken;
    // Texts of the scene's dump, each with the number of times it stands there.
    std::vector<std::pair<std::string, int>> dumped;
};

std::string named(const std::string& name)
{
    return "\"name\": \"" + name + "\"";
}

const char* const LAST_SCENE = "the last is the one imported";
const char* const LAST_NODE = "instances and animations of the id reach the last";
const char* const LAST_OBJECT = "instances of the id show the last";
const char* const FIRST = "the first is imported";

const std::vector<RepeatedIdCase> CASES = {
    {"visual-scenes-instanced", "visual scenes", "visual-scenes-instanced.dae#VS", LAST_SCENE,
     {{named("n2"), 1}, {named("n1"), 0}}},
    {"visual-scenes-not-instanced", "visual scenes", "visual-scenes-not-instanced.dae#VS", LAST_SCENE,
     {{named("n2"), 1}, {named("n1"), 0}}},
    // The last scene's node instances a node of the first, which stays to be read.
    {"visual-scenes-second-instances-first", "visual scenes", "visual-scenes-second-instances-first.dae#VS",
     LAST_SCENE, {{named("n2"), 1}, {named("n1"), 1}}},
    // The first scene, whose node instances itself, is not shown; its nodes are still read.
    {"visual-scenes-first-instances-itself", "visual scenes", "visual-scenes-first-instances-itself.dae#VS",
     LAST_SCENE, {{named("n2"), 1}, {named("n1"), 0}}},
    // The scene is another document's.
    {"visual-scenes-referred", "visual scenes", "visual-scenes-not-instanced.dae#VS", LAST_SCENE,
     {{named("n2"), 1}, {named("n1"), 0}}},
    // Both nodes are shown; the instance copies the last.
    {"nodes-instanced", "nodes", "nodes-instanced.dae#n", LAST_NODE, {{named("a"), 1}, {named("b"), 2}}},
    {"nodes-not-instanced", "nodes", "nodes-not-instanced.dae#n", LAST_NODE, {{named("a"), 1}, {named("b"), 1}}},
    {"library-nodes-instanced", "nodes", "library-nodes-instanced.dae#L", LAST_NODE,
     {{named("L2"), 1}, {named("L1"), 0}}},
    {"library-nodes-not-instanced", "nodes", "library-nodes-not-instanced.dae#L", LAST_NODE,
     {{named("L2"), 0}, {named("L1"), 0}}},
    // The second triangle stands one metre up.
    {"geometries-instanced", "geometries", "geometries-instanced.dae#g", LAST_OBJECT,
     {{"[0.0, 0.0, 1.0]", 1}, {"[1.0, 0.0, 1.0]", 1}, {"[1.0, 0.0, 0.0]", 0}}},
    {"geometries-not-instanced", "geometries", "geometries-not-instanced.dae#g", LAST_OBJECT, {{"\"mesh\"", 0}}},
    // The loader gives the skin the joints of the last; its data is the last's too.
    {"skin-controllers-instanced", "skin controllers", "skin-controllers-instanced.dae#c", "the last is imported",
     {{"\"j2\"", 2}, {"\"j1\"", 1}}},
    {"skin-controllers-not-instanced", "skin controllers", "skin-controllers-not-instanced.dae#c",
     "the last is imported", {{"\"j2\"", 1}, {"\"j1\"", 1}}},
    // A skin controller copied whole, its sources' ids with it, in its library and in one of its
    // own: the last copy's bind shape stands 7 along x, and the first copy's weights are not read twice.
    {"skin-controllers-copied", "skin controllers", "skin-controllers-copied.dae#c", "the last is imported",
     {{"[7.0, 0.0, 0.0]", 1}, {"\"j1\"", 2}}},
    {"skin-controllers-copied-by-ids", "skin controllers", "skin-controllers-copied-by-ids.dae#c",
     "the last is imported", {{"[7.0, 0.0, 0.0]", 1}, {"\"j1\"", 2}}},
    {"skin-controllers-copied-in-two-libraries", "skin controllers", "skin-controllers-copied-in-two-libraries.dae#c",
     "the last is imported", {{"[7.0, 0.0, 0.0]", 1}, {"\"j1\"", 2}}},
    {"morph-controllers-instanced", "morph controllers", "morph-controllers-instanced.dae#m", FIRST,
     {{"target-first", 1}, {"target-second", 0}}},
    {"morph-controllers-not-instanced", "morph controllers", "morph-controllers-not-instanced.dae#m", FIRST,
     {{"target-first", 0}, {"target-second", 0}}},
    // The first sampler's keys, 1 and 5 metres.
    {"animations-instanced", "animation samplers", "animations-instanced.dae#a-s", "channels of the id read the first",
     {{"\"value\": 1.0\n", 1}, {"\"value\": 5.0\n", 1}, {"\"value\": 10.0\n", 0}, {"\"value\": 50.0\n", 0}}},
    {"animations-not-instanced", "animation samplers", "animations-not-instanced.dae#a-s",
     "channels of the id read the first", {{"\"keys\"", 0}}},
    {"effects-instanced", "effects", "effects-instanced.dae#e", FIRST,
     {{"\"diffuse\": [1.0, 0.0, 0.0]", 1}, {"\"diffuse\": [0.0, 1.0, 0.0]", 0}}},
    {"effects-not-instanced", "effects", "effects-not-instanced.dae#e", FIRST, {{"\"diffuse\"", 0}}},
    {"materials-instanced", "materials", "materials-instanced.dae#mat", FIRST,
     {{named("mat-first"), 1}, {named("mat-second"), 0}}},
    {"materials-not-instanced", "materials", "materials-not-instanced.dae#mat", FIRST, {{"mat-first", 0}}},
    {"images-instanced", "images", "images-instanced.dae#img", FIRST, {{"first.png", 1}, {"second.png", 0}}},
    {"images-not-instanced", "images", "images-not-instanced.dae#img", FIRST, {{"first.png", 0}}},
    // The last camera's field of view (60 degrees high).
    {"cameras-instanced", "cameras", "cameras-instanced.dae#c", LAST_OBJECT, {{"\"fov\": 1.312", 1}}},
    {"cameras-not-instanced", "cameras", "cameras-not-instanced.dae#c", LAST_OBJECT, {{"\"camera\"", 0}}},
    {"lights-instanced", "lights", "lights-instanced.dae#l", LAST_OBJECT,
     {{"\"color\": [0.0, 1.0, 0.0]", 1}, {"\"color\": [1.0, 0.0, 0.0]", 0}}},
    {"lights-not-instanced", "lights", "lights-not-instanced.dae#l", LAST_OBJECT, {{"\"light\"", 0}}},
};

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class RepeatedIdTest : public ImportTestBase {
protected:
    // Imports the document into an empty scene of metres, with an empty log.
    void importInto(const std::string& path)
    {
        CurrentScene().clear();
        CurrentScene().unitType = UNITS_METERS;
        CurrentScene().unitScale = 1.0f;
        GetCOREInterface()->Log()->Clear();
        Tavrin::DocumentImporter importer(GetCOREInterface(), &imp, path);
        EXPECT_TRUE(importer.import());
    }
};

TEST_F(RepeatedIdTest, EachKindTakesItsCopyAndNamesTheIdOnce)
{
    const std::string folder = std::string(VELLANOR_SOURCE_DIR) + "/importer/tests/data/repeated-ids/";
    for (const RepeatedIdCase& c : CASES) {
        SCOPED_TRACE(c.document);
        importInto(folder + c.document + ".dae");
        std::vector<std::u16string> repeated;
        for (const auto& entry : GetCOREInterface()->Log()->Entries()) {
            if (entry.text.starts_with(u"Two or more "))
                repeated.push_back(entry.text);
            // A copy reads its own data: none is taken for another's.
            EXPECT_EQ(entry.text.find(u"not valid"), std::u16string::npos) << std::string(entry.text.begin(), entry.text.end());
        }
        ASSERT_EQ(repeated.size(), 1u);
        const std::string text(repeated[0].begin(), repeated[0].end());
        EXPECT_TRUE(text.starts_with(std::string("Two or more ") + c.kind + " have the id \"")) << text;
        EXPECT_TRUE(text.ends_with(std::string(c.id) + "\": " + c.taken + ".")) << text;
        const std::string dump = dumpScene(CurrentScene());
        for (const auto& [part, count] : c.dumped)
            EXPECT_EQ(occurrences(dump, part), count) << part;
    }
}

// Elements of different kinds that share an id: each reference finds the element of the kind it
// names, so both are kept, and the host's log names the id once.
TEST_F(RepeatedIdTest, ElementsOfDifferentKindsThatShareAnIdAreEachKept)
{
    struct SharedIdCase {
        const char* document;
        const char* kinds;
        const char* outcome;
        // Nodes and the super class of the object each shows.
        std::vector<std::pair<std::u16string, SClass_ID>> shown;
        std::vector<std::pair<std::string, int>> dumped;
    };
    const char* const KEPT = "each reference reaches the element of its kind";
    const std::vector<SharedIdCase> cases = {
        // The scene's references come before the elements they name.
        {"geometry-camera", "a geometry and a camera", KEPT,
         {{u"a", CAMERA_CLASS_ID}, {u"b", GEOMOBJECT_CLASS_ID}, {u"c", GEOMOBJECT_CLASS_ID}},
         {{"\"type\": \"mesh\"", 1}, {"\"fov\": 1.312", 1}}},
        {"geometry-light", "a geometry and a light", KEPT,
         {{u"a", GEOMOBJECT_CLASS_ID}, {u"b", LIGHT_CLASS_ID}, {u"c", LIGHT_CLASS_ID}},
         {{"\"type\": \"mesh\"", 1}, {"\"color\": [0.0, 1.0, 0.0]", 1}}},
        // The library's node is instanced below b, five metres up.
        {"geometry-node", "a geometry and a node", KEPT,
         {{u"a", GEOMOBJECT_CLASS_ID}, {u"lib", HELPER_CLASS_ID}},
         {{"\"type\": \"mesh\"", 1}, {named("lib"), 1}, {"[0.0, 0.0, 5.0]", 1}}},
        {"material-effect", "a material and an effect", KEPT, {{u"a", GEOMOBJECT_CLASS_ID}},
         {{named("paint"), 1}, {"\"diffuse\": [1.0, 0.0, 0.0]", 1}}},
        // A mesh's source may be either: both instances show the morph, and the log says so.
        {"geometry-controller", "a geometry and a controller",
         "references do not tell its geometry from its controller, so one of the two is lost", {},
         {{"\"type\": \"mesh\"", 1}, {"\"type\": \"derived\"", 1}, {"\"object\": \"object2\"", 2}}},
    };
    const std::string folder = std::string(VELLANOR_SOURCE_DIR) + "/importer/tests/data/shared-ids/";
    for (const SharedIdCase& c : cases) {
        SCOPED_TRACE(c.document);
        importInto(folder + c.document + ".dae");
        std::vector<std::string> warnings;
        for (const auto& entry : GetCOREInterface()->Log()->Entries())
            if (entry.type == DWORD(SYSLOG_WARN))
                warnings.emplace_back(entry.text.begin(), entry.text.end());
        EXPECT_EQ(warnings.size(), 1u);
        for (const std::string& warning : warnings) {
            EXPECT_TRUE(warning.starts_with("Elements of different kinds have the id \"")) << warning;
            EXPECT_TRUE(warning.ends_with(std::string(c.document) + ".dae#x\" (" + c.kinds + "): " + c.outcome + "."))
                << warning;
        }
        for (const auto& [name, superClass] : c.shown) {
            INode* node = CurrentScene().findNode(name);
            ASSERT_NE(node, nullptr) << std::string(name.begin(), name.end());
            Object* object = node->GetObjectRef();
            EXPECT_EQ(object != nullptr ? object->SuperClassID() : 0, superClass) << std::string(name.begin(), name.end());
        }
        const std::string dump = dumpScene(CurrentScene());
        for (const auto& [part, count] : c.dumped)
            EXPECT_EQ(occurrences(dump, part), count) << part;
    }
}

// Many elements of one id: one warning, whatever their number.
TEST_F(RepeatedIdTest, ManyNodesOfOneIdAreOneWarning)
{
    std::string nodes;
    for (int i = 0; i < 2000; ++i)
        nodes += "<node id=\"n\" name=\"n" + std::to_string(i % 3) + "\"/>";
    const std::string path = ::testing::TempDir() + "many-nodes-of-one-id.dae";
    std::ofstream(path) << "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                           "version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"s\">"
                        << nodes << "</visual_scene></library_visual_scenes></COLLADA>";
    GetCOREInterface()->Log()->Clear();
    Tavrin::DocumentImporter importer(GetCOREInterface(), &imp, path);
    EXPECT_TRUE(importer.import());
    int repeated = 0;
    for (const auto& entry : GetCOREInterface()->Log()->Entries())
        repeated += entry.text.starts_with(u"Two or more nodes have the id ") ? 1 : 0;
    EXPECT_EQ(repeated, 1);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ImportTest
