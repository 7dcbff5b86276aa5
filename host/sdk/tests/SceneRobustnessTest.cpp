// Damaged and unusual scene files: loading either works, and then the dump
// reloads to itself, or it stops with one error that names the file, the
// place and what was expected, leaving an empty scene.
#include "host/sdk/SceneFile.h"
#include "host/sdk/Scene.h"
#include "host/sdk/Objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdk/tests/SceneMutations.h"
#include "host/sdk/Node.h"
#include "base/testing/SmallStack.h"

namespace {

using SceneMutations::json;

// The two fields are independent: a refused file with a proper error has loaded false and an empty
// failure, while a file that loads but whose dump does not reload has loaded true and a failure
// text. Tests therefore look at both.
struct Outcome {
    bool loaded = false;
    std::string failure;  // empty when the case behaved
};

// Loads `text`; checks the error or the dump round trip.
Outcome check(const std::string& text, const std::string& name, bool roundTrip = true)
{
    Outcome out;
    Scene scene;
    // Declared after the scene it refers to, so the guard is destroyed before that scene on each
    // of the returns below.
    ScopedCurrentScene current(scene);
    try {
        loadSceneText(text, name, scene);
    } catch (const SceneFileError& e) {
        std::string what = e.what();
        // rfind with position 0 is a prefix test. For name "box.json#7" and path "/nodes/0" the
        // text must start with "box.json#7: " and also contain ": /nodes/0: "; an empty path, the
        // document root, has to be shown as "/".
        if (e.file() != name || what.rfind(name + ": ", 0) != 0)
            out.failure = "error does not name the file: " + what;
        else if (!e.path().empty() && e.path()[0] != '/')
            out.failure = "error place is not a JSON pointer: " + what;
        else if (what.find(": " + (e.path().empty() ? std::string("/") : e.path()) + ": ") == std::string::npos)
            out.failure = "error does not give the place: " + what;
        else if (e.message().empty())
            out.failure = "error says nothing: " + what;
        else if (dumpScene(scene) != dumpScene(*std::make_unique<Scene>()))
            out.failure = "a bad file left a scene behind: " + what;
        // Reached with an empty failure when the refusal was in order; loaded stays false, which
        // is how the caller tells a refusal from a load.
        return out;
    } catch (const std::exception& e) {
        // Any other exception that gets out of the loader, such as one from the JSON library, is a
        // failure even though the file was refused. The callers still count it as not loaded.
        out.failure = std::string("not a scene file error: ") + e.what();
        return out;
    }
    // Set before the round trip, so a fault in the dump is reported without turning the case into
    // a refusal.
    out.loaded = true;
    if (!roundTrip)
        return out;
    // The input text itself is not compared, since it need not be in canonical form. The first
    // dump is the reference, and loading and dumping it again must give the same bytes.
    std::string first = dumpScene(scene);
    Scene again;
    try {
        loadSceneText(first, name + " (dump)", again);
    } catch (const std::exception& e) {
        out.failure = std::string("the dump does not load: ") + e.what() + "\n" + first;
        return out;
    }
    std::string second = dumpScene(again);
    if (second != first)
        out.failure = "dump of the reloaded dump differs:\n" + first + "\n----\n" + second;
    return out;
}

// A node chain `levels` deep.
json chain(int levels)
{
    // Built from the inside out: chain(3) starts with n2, wraps it in n1 and then in n0, which is
    // returned. Each pass copies the tree made so far, so the work grows with the square of
    // levels. The count must be at least 1, or the single node would be named "n-1".
    json node = {{"name", "n" + std::to_string(levels - 1)}};
    for (int i = levels - 2; i >= 0; --i)
        node = {{"name", "n" + std::to_string(i)}, {"children", json::array({node})}};
    return node;
}

std::string scene(json body)
{
    // The body is a copy, so the caller's value stays as it was. It has to be an object (or null,
    // which becomes one), because indexing an array by a string key throws; a format or version
    // already in it is overwritten.
    body["format"] = "vellanor-host-scene";
    body["version"] = 1;
    return body.dump();
}

// A scene file with one primitive object on node "n".
std::string sceneWithObject(const json& object)
{
    // The node refers to the object by the object's own id, so the object must have one:
    // operator[] on a const json does not add a missing member.
    return scene({{"objects", json::array({object})}, {"nodes", json::array({{{"name", "n"}, {"object", object["id"]}}})}});
}

}  // namespace

TEST(SceneRobustness, MutatedExamplesLoadOrFailCleanly)
{
    // Read once and shared by the 500 seeds of each example, as mutate() parses its own copy of
    // the text.
    const auto examples = SceneMutations::examples();
    int loaded = 0, refused = 0;
    for (std::size_t e = 0; e < examples.size(); ++e) {
        for (uint32_t seed = 1; seed <= 500; ++seed) {
            // The factor keeps the random streams apart: neighbouring seeds lie 7919 apart and the
            // example index is at most 5, so no two cases share an engine seed. Case "box.json#17"
            // is example 0 with seed 17, which gives 17 * 7919 + 0 = 134623.
            SceneMutations::Random r(seed * 7919u + uint32_t(e));
            std::string text = SceneMutations::mutate(examples[e].second, r);
            std::string name = examples[e].first + "#" + std::to_string(seed);
            Outcome o = check(text, name);
            // An EXPECT rather than an ASSERT, so one bad mutant does not hide the others. The
            // text is cut at 4000 characters to keep the log readable; the name is enough to make
            // the whole mutant again.
            EXPECT_TRUE(o.failure.empty()) << name << ": " << o.failure << "\n" << text.substr(0, 4000);
            (o.loaded ? loaded : refused)++;
        }
    }
    // Both roads are taken often enough to mean something.
    EXPECT_GT(loaded, 250);
    // Six examples with 500 seeds make 3000 cases, so the limits ask for more than a twelfth
    // loaded and more than a third refused. A change to mutate() or to the loader's strictness can
    // shift these shares.
    EXPECT_GT(refused, 1000);
}

TEST(SceneRobustness, HandMadeCases)
{
    // An aggregate filled by position: a row that leaves out the last value gets the round trip
    // check. The description also serves as the file name that the error has to begin with.
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        bool roundTrip = true;
    };
    // A braced list of pairs that each start with a string becomes a JSON object. That is why the
    // table spells out json::array wherever a list is meant, even for a single element.
    json two = {{"name", "A"}};
    const std::vector<Case> cases = {
        {"empty file", "", false},
        {"deep raw nesting", std::string(20000, '[') + std::string(20000, ']'), false},
        {"deep nesting in a member", scene({{"scene", SceneMutations::nested(json::object(), 5000)}}), false},
        // The indented dump grows with the square of the depth: the deepest
        // allowed tree is only loaded.
        {"nodes 1000 deep", scene({{"nodes", json::array({chain(1000)})}}), true, false},
        {"nodes 200 deep", scene({{"nodes", json::array({chain(200)})}}), true},
        {"duplicate node names", scene({{"nodes", json::array({two, two})}}), true},
        {"a target named by two nodes",
         scene({{"nodes", json::array({{{"name", "A"}, {"target", "B"}}, {{"name", "B"}}, {{"name", "B"}}})}}), false},
        {"a target that is the node itself",
         scene({{"nodes", json::array({{{"name", "A"}, {"target", "A"}}})}}), true},
        {"a node that is its own object",
         scene({{"nodes", json::array({{{"name", "A"}, {"object", "A"}}})}}), false},
        {"a material that holds itself",
         scene({{"materials", json::array({{{"id", "m"}, {"type", "multi"},
                                             {"subMaterials", json::array({{{"material", "m"}}})}}})}}),
         false},
        {"xref objects in a circle",
         scene({{"objects", json::array({{{"id", "a"}, {"type", "xref"}, {"file", "x"}, {"source", "b"}},
                                         {{"id", "b"}, {"type", "xref"}, {"file", "y"}, {"source", "a"}}})}}),
         false},
        {"a face past the vertices",
         scene({{"objects", json::array({{{"id", "o"}, {"type", "mesh"},
                                          {"mesh", {{"vertices", json::array({{0, 0, 0}})},
                                                    {"faces", json::array({{0, 0, 7}})}}}}})}}),
         false},
        {"a face with a negative corner",
         scene({{"objects", json::array({{{"id", "o"}, {"type", "poly"},
                                          {"mesh", {{"vertices", json::array({{0, 0, 0}})},
                                                    {"faces", json::array({{0, -1, 0}})}}}}})}}),
         false},
        {"a huge frame rate", scene({{"scene", {{"frameRate", 1e300}}}}), false},
        {"a NaN frame rate", scene({{"scene", {{"frameRate", "nan"}}}}), false},
        // Once overflowed when multiplied by the frame rate.
        {"ticks per frame at the int limit", scene({{"scene", {{"ticksPerFrame", 2147483647}}}}), false},
        // Blocks hold ints as floats: these once came back as other numbers.
        {"an int parameter past float precision",
         sceneWithObject({{"id", "o"}, {"type", "primitive"}, {"class", "cylinder"}, {"parameters", {{"sides", 16777217}}}}),
         false},
        {"an int parameter at the int limit",
         sceneWithObject({{"id", "o"}, {"type", "primitive"}, {"class", "sphere"}, {"parameters", {{"segments", 2147483647}}}}),
         false},
        {"a light's map size at the int limit",
         sceneWithObject({{"id", "o"}, {"type", "light"}, {"kind", "omni"}, {"shadowMapSize", 2147483647}}), true},
        {"keys at both ends of time",
         scene({{"nodes", json::array({{{"name", "a"},
                                        {"transform", {{"type", "prs"},
                                                       {"position", {{"type", "bezierPosition"},
                                                                     {"keys", json::array({{{"time", -2147483648LL}, {"value", {0, 0, 0}}},
                                                                                           {{"time", 2147483647}, {"value", {1, 1, 1}}}})}}}}}}})}}),
         true},
        {"a huge key time",
         scene({{"nodes", json::array({{{"name", "A"},
                                        {"transform", {{"type", "prs"},
                                                       {"position", {{"type", "linearPosition"},
                                                                     {"keys", json::array({{{"time", 1e300},
                                                                                            {"value", {0, 0, 0}}}})}}}}}}})}}),
         false},
    };
    for (const Case& c : cases) {
        // For a row with loads false, check() also judges the error text and that the scene was
        // left empty.
        Outcome o = check(c.text, c.what, c.roundTrip);
        EXPECT_TRUE(o.failure.empty()) << c.what << ": " << o.failure;
        // Needed beside the failure text: a bad file that loads and round trips well would leave
        // that text empty and show up only here.
        EXPECT_EQ(o.loaded, c.loads) << c.what;
    }
}

// Huge segment counts (at the int limit they also overflowed the ring
// arithmetic) once asked for meshes that never finished building.
TEST(SceneRobustness, HugePrimitiveCountsBuildBoundedMeshes)
{
    // 16777216 is 2^24, up to which a float holds every integer exactly, so these counts get past
    // the loader, while the 16777217 in the table above is refused. The bound must then come from
    // the building of the mesh, for the negative count too.
    const std::vector<json> primitives = {
        {{"id", "c"}, {"type", "primitive"}, {"class", "cylinder"},
         {"parameters", {{"sides", 16777216}, {"heightsegments", 16777216}}}},
        {{"id", "s"}, {"type", "primitive"}, {"class", "sphere"}, {"parameters", {{"segments", 16777216}}}},
        {{"id", "n"}, {"type", "primitive"}, {"class", "sphere"}, {"parameters", {{"segments", -16777216}}}},
    };
    for (const json& p : primitives) {
        Scene scene;
        ScopedCurrentScene current(scene);
        std::string text = sceneWithObject(p);
        loadSceneText(text, "primitive", scene);
        Object* obj = scene.findNode(u"n")->GetObjectRef();
        // An ASSERT ends the whole test, not just this primitive, because the lines below use the
        // pointer.
        ASSERT_NE(obj, nullptr);
        // The conversion may answer with the object itself or with a new one. Only a new one
        // belongs to the caller, hence the comparison before DeleteThis() below.
        Object* tri = obj->ConvertToType(0, TRIOBJ_CLASS_ID);
        ASSERT_NE(tri, nullptr) << p.dump();
        Mesh& m = static_cast<TriObject*>(tri)->mesh;
        EXPECT_GT(m.getNumFaces(), 0) << p.dump();
        // The limit works out to 40403 vertices. The mesh is a reference into the converted
        // object, so these checks must come before that object is deleted.
        EXPECT_LE(m.getNumVerts(), 201 * 201 + 2) << p.dump();
        if (tri != obj)
            tri->DeleteThis();
    }
}

// Walks whose depth a scene decides, each of which once took a call per level: run on
// a thread with a 1 MiB stack, so a large main stack hides no regression.
TEST(SceneRobustness, DeepScenesLoadTransformAndDumpOnASmallStack)
{
    static constexpr int COUNT = 20000;
    // A deep tree of nodes, loaded.
    const std::string nested = scene({{"nodes", json::array({chain(1000)})}});
    // A chain of maps, each holding the next, on one node's material.
    json textures = json::array();
    // Each texture names the next by id, so a reference points forward to an entry the loader has
    // not reached yet. The last, t19999, has no maps, which ends the chain without a circle.
    for (int i = 0; i < COUNT; ++i) {
        json texture = {{"id", "t" + std::to_string(i)}, {"type", "mix"}};
        if (i + 1 < COUNT)
            texture["maps"] = json::array({"t" + std::to_string(i + 1)});
        textures.push_back(texture);
    }
    const std::string maps =
        scene({{"textures", textures},
               {"materials", json::array({{{"id", "m"}, {"type", "standard"}, {"maps", {{"diffuse", {{"map", "t0"}}}}}}})},
               {"nodes", json::array({{{"name", "n"}, {"material", "m"}}})}});
    // The JSON texts are made before this call, on the ordinary stack, since the JSON library's
    // own dump recurses. The scenes live inside the lambda, so their loading, walking, dumping and
    // destruction all happen on the small stack. An ASSERT in here leaves the lambda only.
    VellanorTesting::runOnSmallStack([&] {
        Scene fromFile;
        ScopedCurrentScene current(fromFile);
        ASSERT_NO_THROW(loadSceneText(nested, "nested", fromFile));
        INode* deepest = fromFile.root();
        while (deepest->NumberOfChildren() > 0)
            deepest = deepest->GetChildNode(0);
        EXPECT_EQ(std::u16string(deepest->GetName()), u"n999");
        EXPECT_FALSE(dumpScene(fromFile).empty());

        Scene mapped;
        ScopedCurrentScene currentMapped(mapped);
        ASSERT_NO_THROW(loadSceneText(maps, "maps", mapped));
        const std::string mapDump = dumpScene(mapped);
        // The material names t0 alone, so finding the last id shows that the far end of the chain
        // survived loading and dumping.
        EXPECT_NE(mapDump.find("\"t19999\""), std::string::npos);

        // A long chain of nodes, as an import of instanced chains makes it: its world
        // transform and its dump, which loads again and dumps to the same text.
        Scene built;
        ScopedCurrentScene currentBuilt(built);
        INode* parent = built.root();
        for (int i = 0; i < COUNT; ++i) {
            // Each new node is the parent of the next, so after the loop the variable holds the
            // deepest of the 20000 nodes, whose world transform depends on all those above it.
            parent = built.createNode(u"c", parent);
        }
        EXPECT_TRUE(parent->GetNodeTM(0).IsIdentity());
        const std::string dump = dumpScene(built);
        // The bound is 104857600 bytes. A dump that nested each child in its parent with even one
        // column of indent per level would need about 20000 * 20000 / 2 = 200000000 blanks and
        // fail here.
        EXPECT_LT(dump.size(), std::size_t{100} << 20);
        Scene again;
        ScopedCurrentScene currentAgain(again);
        ASSERT_NO_THROW(loadSceneText(dump, "built", again));
        EXPECT_EQ(dumpScene(again), dump);
    });
}
