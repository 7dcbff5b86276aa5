// Skin and morph controllers, the skin views over Skin and Physique, and the
// Biped preparation of bones.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "exporter/ControllerList.h"
#include "exporter/SkinInterface.h"
#include "exporter/tests/SceneExportFixture.h"
#include "host/sdk/Biped.h"
#include "base/StringUtils.h"

namespace {

using ExportTest::readFile;

using ControllerRoad = ExportTest::SceneExportFixture;

// The one mesh most scenes here build on: a single face over three vertices. Skin weight lists and
// channel point lists for it therefore carry three entries each, one per vertex.
const char* const TRIANGLE = R"({"id": "tri", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})";
// A transform as four rows: the three axes and then the translation, here all zero, so bind
// matrices change nothing in the expected text.
const char* const IDENTITY = "[[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]";

// Gives the JSON of a skin modifier with one bone for the triangle. The bone is found by the fixed
// node name "Bone", so a scene using this needs such a node. Each weight entry is a pair of bone
// index and weight; vertex 1 gets just 0.25, which makes it the one partial weight. The name is
// pasted in unescaped, so pass plain names.
std::string skin(const std::string& node)
{
    // The std::string around the first literal is needed because two char pointers can't be added;
    // from there on each + appends to a string.
    return std::string(R"({"type": "skin", "node": ")") + node + R"(", "skinInitTM": )" + IDENTITY +
           R"(, "bones": [{"node": "Bone", "initTM": )" + IDENTITY +
           R"(}], "weights": [[[0, 1]], [[0, 0.25]], [[0, 1]]]})";
}

// Two nodes share one object that carries a skin on top of a morph. This pins the order in which
// controllers are numbered and chained, and what the second node gets when the object has already
// been written for the first.
TEST_F(ControllerRoad, ChainedControllersAndSharedObjects)
{
    // The modifier list runs from the top of the stack down: the skin stands first, yet the
    // expected ids number the morpher below it 1 and the skin 2. Swapping the two entries would
    // change every id checked here.
    std::string document = exportScene(std::string(R"("objects": [)") + TRIANGLE + R"(, {"id": "bone", "type": "bone"},
        {"id": "skinned", "type": "derived", "object": "tri", "modifiers": [)" + skin("A") + R"(,
          {"type": "morpher", "channels": [
            {"name": "up", "target": null, "points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "weight": 50},
            {"name": "off", "active": false},
            {"name": "down", "target": null, "points": [[0, 0, -1], [1, 0, -1], [0, 1, -1]], "weight": 10}]}]}],
      "nodes": [{"name": "A", "object": "skinned"}, {"name": "B", "object": "skinned"}, {"name": "Bone", "object": "bone"}])");
    // The morph below the skin is number 1 and builds on the geometry; the skin builds on the morph.
    EXPECT_EQ(all(document, "<controller id=\"([^\"]+)\""), (std::vector<std::string>{"geom-A-morph1", "geom-A-skin2"}));
    // Matches come in document order, so this also fixes that the morph is written before the skin
    // that refers to it.
    EXPECT_EQ(all(document, "<(?:skin|morph) source=\"([^\"]+)\""),
              (std::vector<std::string>{"#geom-A", "#geom-A-morph1"}));
    // Channels 0 and 2 are used; each has the geometry of its own points.
    EXPECT_EQ(all(document, "<IDREF_array[^>]*>([^<]*)<"),
              std::vector<std::string>{"geom-A-morph1-helper_geometry0-up geom-A-morph1-helper_geometry2-down"});
    // Channel weights are percentages: 50 becomes 0.5. The comparison is on exact text, and 10
    // comes out as 0.09999999 rather than 0.1, so a change in how the fraction is computed or
    // printed shows up here.
    EXPECT_EQ(all(document, "id=\"geom-A-morph1-weights-array\" count=\"2\">([^<]*)<"),
              std::vector<std::string>{"0.5 0.09999999"});
    // B's channels get geometries too, though only A's controller refers to them.
    EXPECT_EQ(all(document, "<geometry id=\"([^\"]+)\""),
              (std::vector<std::string>{"geom-A", "geom-A-morph1-helper_geometry0-up",
                                        "geom-A-morph1-helper_geometry2-down", "geom-B-morph1-helper_geometry0-up",
                                        "geom-B-morph1-helper_geometry2-down"}));
    // B shares the object: no controller of its own, the instance of A's, the joints marked for it too.
    EXPECT_EQ(all(document, "<instance_controller url=\"([^\"]+)\""),
              (std::vector<std::string>{"#geom-A-skin2", "#geom-A-skin2"}));
    // One skeleton entry per instance is expected, two in all, although there is a single joint
    // and a single controller.
    EXPECT_EQ(all(document, "<skeleton>([^<]+)<"), (std::vector<std::string>{"#node-Bone", "#node-Bone"}));
    // Full weights share index 0; the weights source holds 1 and the partial ones.
    EXPECT_EQ(all(document, "<v>([^<]*)</v>"), std::vector<std::string>{"0 0 0 1 0 0"});
    // The list above reads as joint and weight index pairs: (0,0), (0,1), (0,0). Looked up here,
    // vertices 0 and 2 get 1 and vertex 1 gets 0.25. The "skin2-" in the pattern keeps out the
    // morph's weights array, which has two entries as well.
    EXPECT_EQ(all(document, "skin2-weights-array\" count=\"2\">([^<]*)<"), std::vector<std::string>{"1 0.25"});
}

// A skin with an empty bone list and a skin that is not the topmost modifier must both be passed
// over without leaving a trace in the document.
TEST_F(ControllerRoad, ModifiersThatGiveNoController)
{
    struct Row {
        const char* name;
        std::string modifiers;
    };
    const Row rows[] = {
        {"skin without bones",
         std::string(R"({"type": "skin", "node": "A", "skinInitTM": )") + IDENTITY + R"(, "bones": [], "weights": []})"},
        {"skin below another modifier", std::string(R"({"type": "generic", "class": [1, 2]}, )") + skin("A")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string document = exportScene(std::string(R"("objects": [)") + TRIANGLE + R"(, {"id": "bone", "type": "bone"},
            {"id": "skinned", "type": "derived", "object": "tri", "modifiers": [)" + row.modifiers + R"(]}],
          "nodes": [{"name": "A", "object": "skinned"}, {"name": "Bone", "object": "bone"}])");
        // Library and instance are checked separately, because an instance left behind without its
        // library would be a reference to nothing. The second pattern stops before the closing
        // bracket since that element carries attributes.
        EXPECT_EQ(document.find("<library_controllers>"), std::string::npos);
        EXPECT_EQ(document.find("<instance_controller"), std::string::npos);
    }
}

// Builds the session by hand instead of calling exportScene, because the node tree has to be
// altered after it is built and before the document is written.
TEST_F(ControllerRoad, UnresolvedReferencesAreLeftOut)
{
    // A morph target whose node has no geometry refers to nothing; so does the
    // channel of a spline node, which gets no geometry of its own points.
    loadSceneText(std::string(R"({"format": "vellanor-host-scene", "version": 1, "objects": [)") + TRIANGLE + R"(,
        {"id": "none", "type": "generic", "superClass": 16, "class": [7, 7]},
        {"id": "line", "type": "spline", "class": "editableSpline", "splines": [{"closed": false, "knots": [
          {"type": "corner", "point": [0, 0, 0], "in": [0, 0, 0], "out": [0, 0, 0]},
          {"type": "corner", "point": [1, 0, 0], "in": [1, 0, 0], "out": [1, 0, 0]}]}]},
        {"id": "morphed", "type": "derived", "object": "tri", "modifiers": [{"type": "morpher", "channels": [
          {"name": "gone", "target": "Empty", "points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "weight": 50},
          {"name": "kept", "target": null, "points": [[0, 0, 2], [1, 0, 2], [0, 1, 2]], "weight": 20}]}]},
        {"id": "bent", "type": "derived", "object": "line", "modifiers": [{"type": "morpher", "channels": [
          {"name": "own", "target": null, "points": [[0, 0, 1], [1, 0, 1]], "weight": 50}]}]}],
      "nodes": [{"name": "M", "object": "morphed"}, {"name": "Empty", "object": "none"},
                {"name": "S", "object": "bent"}]})",
                  "case.json", scene());
    // Declared outside the block because the session is given its address, so the list has to
    // outlive the session.
    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    {
        // The block ends the session before the document is read back. The path is in the host's
        // form; mSandbox / "out/case.dae" below names the same file for the test.
        Tavrin::ExportSession session(core(), native("out\\case.dae"), &xrefIds, false);
        // Asserted rather than expected, since the next statement reaches into the tree. Index 2
        // there is node S: the root's children follow the order M, Empty, S of the scene text, so
        // a node inserted earlier would shift it.
        ASSERT_TRUE(session.getNodeTree().build(false));
        // A modified shape counts as a mesh; as a spline node it writes its spline.
        session.getNodeTree().getRoot()->getChildren().at(2)->setKind(Tavrin::ExportNode::KIND_SPLINE);
        session.writeDocument();
    }
    std::string document = readFile(mSandbox / "out/case.dae");
    std::string output;
    // Node S ends up with a morph that has no targets, so this also checks that empty arrays still
    // satisfy the schema. On failure the validator's output is printed.
    EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out/case.dae", output)) << output;
    // The helper geometry of "kept" has number 1, its place in the channel bank, although "gone"
    // before it yields no geometry. The geometries of the nodes come first, the helper geometries
    // after them.
    EXPECT_EQ(all(document, "<geometry id=\"([^\"]+)\""),
              (std::vector<std::string>{"geom-M", "geom-S", "geom-M-morph1-helper_geometry1-kept"}));
    EXPECT_EQ(all(document, "<(spline|mesh)"), (std::vector<std::string>{"mesh", "spline", "mesh"}));
    EXPECT_EQ(all(document, "<IDREF_array[^>]*count=\"1\">([^<]*)<"),
              (std::vector<std::string>{"geom-M-morph1-helper_geometry1-kept"}));
    // M comes first and keeps one of its two targets; S loses its only one and still writes an
    // array, with count 0. The weights arrays checked next must have the same counts, because
    // target and weight are matched by position.
    EXPECT_EQ(all(document, "<IDREF_array id=\"[^\"]+\" count=\"([0-9]+)\""), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(all(document, "<float_array id=\"[^\"]+-weights-array\" count=\"([0-9]+)\""),
              (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(all(document, "<morph source=\"([^\"]+)\""), (std::vector<std::string>{"#geom-M", "#geom-S"}));
}

TEST_F(ControllerRoad, MorphWeightAnimationsAddressTheWrittenWeights)
{
    // The weights source holds the written channels only; an animated weight
    // is addressed by its place there, not by its place in the channel bank.
    const char* const ANIMATED = R"({"name": "smile", "target": null, "points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]],
        "weight": {"type": "linearFloat", "keys": [{"frame": 0, "value": 0}, {"frame": 10, "value": 50}]}})";
    // The target is the whole address expected in the animation channel: the id of the weights
    // source with the index in parentheses.
    struct Row {
        const char* name;
        std::string channels;
        const char* target;
    };
    // In row two the bank is flat, off, smile: smile has bank index 2, but "off" is not written,
    // so its weight stands at 1. In row three "gone" is active, yet its target node has no
    // geometry, so it takes no place either and smile moves to 0.
    const Row rows[] = {
        {"unused channel first", std::string(R"({"name": "off", "active": false}, )") + ANIMATED,
         "geom-M-morph1-weights(0)"},
        {"used, unused, animated",
         std::string(R"({"name": "flat", "target": null, "points": [[0, 0, 2], [1, 0, 2], [0, 1, 2]], "weight": 25},
             {"name": "off", "active": false}, )") + ANIMATED,
         "geom-M-morph1-weights(1)"},
        {"target without geometry first",
         std::string(R"({"name": "gone", "target": "Empty", "points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "weight": 5}, )") +
             ANIMATED,
         "geom-M-morph1-weights(0)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The node "Empty" is present for all rows, though just the third refers to it, so the
        // rows differ in their channels alone.
        std::string document = exportScene(std::string(R"("objects": [)") + TRIANGLE + R"(,
            {"id": "none", "type": "generic", "superClass": 16, "class": [7, 7]},
            {"id": "morphed", "type": "derived", "object": "tri", "modifiers": [{"type": "morpher", "channels": [)" +
                                           row.channels + R"(]}]}],
          "nodes": [{"name": "M", "object": "morphed"}, {"name": "Empty", "object": "none"}])");
        // Comparing the full list also proves that the constant weights, such as the 25 of "flat",
        // get no animation channel.
        EXPECT_EQ(all(document, "<channel source=\"[^\"]+\" target=\"([^\"]+)\""), std::vector<std::string>{row.target});
        // The keys are percentages, written as fractions like the weights themselves.
        EXPECT_EQ(all(document, "-output-array\" count=\"2\">([^<]*)<"), std::vector<std::string>{"0 0.5"});
    }
}

// The scene is completed in code so that a bone entry can have a null node. Such a bone must
// vanish from the joints and from the vertex influences together, or the remaining joint indices
// would point at the wrong bone.
TEST_F(ControllerRoad, BoneWithoutNodeLeavesItsJointAndInfluencesOut)
{
    loadSceneText(std::string(R"({"format": "vellanor-host-scene", "version": 1, "objects": [)") + TRIANGLE +
                      R"(, {"id": "bone", "type": "bone"}], "nodes": [{"name": "Bone", "object": "bone"}]})",
                  "case.json", scene());
    INode* bone = nullptr;
    // The loop keeps the last child of the root, which is "Bone" while it is the sole node. It has
    // to run before "Skinned" is created below.
    for (int i = 0; i < core()->GetRootNode()->NumberOfChildren(); ++i)
        bone = core()->GetRootNode()->GetChildNode(i);
    TriObject* mesh = CreateNewTriObject();
    // Two vertices without faces are enough: the count just has to match the two weight lists set
    // below.
    mesh->mesh.setNumVerts(2);
    auto* modifier = scene().create<SkinModifier>();
    INode* skinned = scene().createNode(u"Skinned");
    modifier->skinnedNode = skinned;
    // The order of these calls gives the bone indices the weights use: the missing node is 0 and
    // "Bone" is 1.
    modifier->AddBone(nullptr, Matrix3(true));
    modifier->AddBone(bone, Matrix3(true));
    // Vertex 0 is split evenly between the missing bone and "Bone"; vertex 1 hangs on the missing
    // bone alone and so loses its only influence.
    modifier->weights = {{{0, 0.5f}, {1, 0.5f}}, {{0, 1.0f}}};
    IDerivedObject* derived = CreateDerivedObject(mesh);
    derived->AddModifier(modifier);
    skinned->SetObjectRef(derived);
    std::string document = exportCurrentScene();
    EXPECT_EQ(all(document, "joints-array\" count=\"[0-9]+\">([^<]*)<"), std::vector<std::string>{"joint0"});
    // Vertex 0 keeps one influence and vertex 1 none. The vertex without influences still needs
    // its 0 here, because the counts are matched to vertices by position.
    EXPECT_EQ(all(document, "<vcount>([^<]*)</vcount>"), std::vector<std::string>{"1 0"});
    // Bone 1 of the modifier has become joint 0. Weight index 1 rather than 0, the place of full
    // weights, shows that the remaining 0.5 is not scaled up to 1.
    EXPECT_EQ(all(document, "<v>([^<]*)</v>"), std::vector<std::string>{"0 1"});
}

TEST_F(ControllerRoad, XRefObjectSkinIsReadThroughATemporaryNode)
{
    // The text is a raw literal, so the doubled backslashes reach the JSON parser, which turns
    // each pair into one. Node A holds the reference object; the skin sits on the object named as
    // its source.
    std::string document = exportScene(std::string(R"("objects": [)") + TRIANGLE + R"(, {"id": "bone", "type": "bone"},
        {"id": "skinned", "type": "derived", "object": "tri", "modifiers": [)" + skin("A") + R"(]},
        {"id": "ref", "type": "xref", "file": "C:\\scenes\\other.max", "source": "skinned"}],
      "nodes": [{"name": "A", "object": "ref"}, {"name": "Bone", "object": "bone"}])");
    // The id is built from node A, not from the temporary node, and the number is 1 because the
    // skin is the only modifier.
    EXPECT_EQ(all(document, "<controller id=\"([^\"]+)\""), std::vector<std::string>{"geom-A-skin1"});
    EXPECT_EQ(all(document, "<skin source=\"([^\"]+)\""), std::vector<std::string>{"#geom-A"});
    EXPECT_EQ(all(document, "joints-array\" count=\"1\">([^<]*)<"), std::vector<std::string>{"joint0"});
    // The temporary node is gone again.
    EXPECT_EQ(core()->GetRootNode()->NumberOfChildren(), 2);
}

// The morph sits on the referenced object, but its helper geometries must be written under the
// name of the node that holds the reference; otherwise the target list would name ids that don't
// exist.
TEST_F(ControllerRoad, XRefObjectMorphChannelsHaveTheirGeometries)
{
    std::string document = exportScene(std::string(R"("objects": [)") + TRIANGLE + R"(,
        {"id": "morphed", "type": "derived", "object": "tri", "modifiers": [{"type": "morpher", "channels": [
          {"name": "up", "target": null, "points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "weight": 50}]}]},
        {"id": "ref", "type": "xref", "file": "C:\\scenes\\other.max", "source": "morphed"}],
      "nodes": [{"name": "A", "object": "ref"}])");
    EXPECT_EQ(all(document, "<geometry id=\"([^\"]+)\""),
              (std::vector<std::string>{"geom-A", "geom-A-morph1-helper_geometry0-up"}));
    EXPECT_EQ(all(document, "<IDREF_array[^>]*>([^<]*)<"), std::vector<std::string>{"geom-A-morph1-helper_geometry0-up"});
    // With no skin above it, the morph is the top of the chain and is what the node instantiates.
    EXPECT_EQ(all(document, "<instance_controller url=\"([^\"]+)\""), std::vector<std::string>{"#geom-A-morph1"});
}

// Channel names as users type them: blanks and markup characters; and a node
// named like a helper geometry. Every id is an xs:ID, unique, and the targets
// name the geometries.
TEST_F(ControllerRoad, MorphChannelNamesGiveValidUniqueIds)
{
    // With the blank turned into an underscore, channel 0 of Face would get
    // geom-Face-morph1-helper_geometry0-big_smile, the very id the second node's geometry claims.
    // The second channel's name consists solely of characters an id can't hold.
    std::string document = exportScene(std::string(R"("objects": [)") + TRIANGLE + R"(,
        {"id": "morphed", "type": "derived", "object": "tri", "modifiers": [{"type": "morpher", "channels": [
          {"name": "big smile", "target": null, "points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "weight": 50},
          {"name": "<&>\"", "target": null, "points": [[0, 0, 2], [1, 0, 2], [0, 1, 2]], "weight": 20}]}]},
        {"id": "other", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}}],
      "nodes": [{"name": "Face", "object": "morphed"},
                {"name": "Face-morph1-helper_geometry0-big_smile", "object": "other"}])");
    const std::vector<std::string> geometries = all(document, "<geometry id=\"([^\"]+)\"");
    // Two node geometries plus one for each of the two channels.
    ASSERT_EQ(geometries.size(), 4u) << document;
    // An ASCII subset of the names XML allows for an xs:ID, so it is stricter than the schema: no
    // leading digit, no blank, no colon.
    const std::regex ncName("[A-Za-z_][A-Za-z0-9_.-]*");
    // The blank before id keeps attributes that merely end in "id", such as sid, out of the
    // uniqueness check.
    std::vector<std::string> ids = all(document, " id=\"([^\"]+)\"");
    for (const std::string& id : ids)
        EXPECT_TRUE(std::regex_match(id, ncName)) << id;
    // Sorting brings equal ids next to each other, which adjacent_find relies on.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << document;
    const std::vector<std::string> targets = all(document, "<IDREF_array[^>]*count=\"2\">([^<]*)<");
    ASSERT_EQ(targets.size(), 1u) << document;
    // Splitting at blanks is how a reader of the list separates the ids. A blank left in "big
    // smile" would give an extra word and fail the lookup and the count.
    std::istringstream words(targets[0]);
    std::string target;
    int count = 0;
    while (words >> target) {
        ++count;
        EXPECT_NE(std::find(geometries.begin(), geometries.end(), target), geometries.end()) << target;
        EXPECT_NE(target, "geom-Face-morph1-helper_geometry0-big_smile") << "the node's own geometry";
    }
    EXPECT_EQ(count, 2);
}

// A Biped controller that records the export calls it receives.
class BipedController : public PRSControl, public IBipedExport, public IBipedFootsteps {
public:
    Class_ID ClassID() override { return BIPSLAVE_CONTROL_CLASS_ID; }
    // Both interfaces are this object itself. The casts matter: with several base classes, a void
    // pointer must hold the address of the base the caller casts it back to, or calls would go
    // through the wrong table.
    void* GetInterface(ULONG id) override
    {
        if (id == I_BIPINTERFACE)
            return static_cast<IBipedExport*>(this);
        if (id == I_BIPFOOTSTEP)
            return static_cast<IBipedFootsteps*>(this);
        return PRSControl::GetInterface(id);
    }
    // Nothing is freed, since the interfaces are not separate objects; the id is noted so that the
    // test can check the pairing and order of releases.
    void ReleaseInterface(ULONG id, void*) override { calls.push_back("release " + std::to_string(id)); }
    void RemoveNonUniformScale(BOOL onOff) override { calls.push_back("scale " + std::to_string(onOff)); }
    // The range is recorded just as 1 or 0, for whether it starts at negative infinity; the other
    // arguments are recorded as they are.
    void ExportPose(Interval range, int flags, int mode, int bias, int fixed, int reserved) override
    {
        calls.push_back("pose " + std::to_string(range.Start() == TIME_NegInfinity) + " " + std::to_string(flags) + " " +
                        std::to_string(mode) + " " + std::to_string(bias) + " " + std::to_string(fixed) + " " +
                        std::to_string(reserved));
    }
    std::vector<std::string> calls;
};

// Checks the skin view over Physique directly, without writing a document: bone order, lookups
// inside and outside the valid ranges, and the calls made to the Biped controller.
TEST_F(ControllerRoad, PhysiqueView)
{
    // Pelvis (Biped) > Spine > {Dummy, Arm}; vertices: rigid on Spine, blended Spine/Arm, blended without nodes.
    INode* pelvis = scene().createNode(u"Pelvis");
    INode* spine = scene().createNode(u"Spine", pelvis);
    INode* dummy = scene().createNode(u"Dummy", spine);
    // Dummy is created before Arm, which puts them at bone indices 2 and 3 in the walk below
    // Spine.
    INode* arm = scene().createNode(u"Arm", spine);
    auto* biped = scene().create<BipedController>();
    pelvis->SetTMController(biped);
    INode* skinned = scene().createNode(u"Body");
    auto* physique = scene().create<PhysiqueModifier>();
    physique->skinnedNode = skinned;
    // Dummy has no initial matrix here, yet it counts as a bone below because it lies under
    // Pelvis.
    physique->initTMs = {{pelvis, Matrix3(true)}, {spine, Matrix3(true)}, {arm, Matrix3(true)}};
    physique->vertices = {{{spine}, {1.0f}}, {{spine, arm}, {0.25f, 0.75f}}, {{}, {}}};
    IDerivedObject* derived = CreateDerivedObject(CreateNewTriObject());
    derived->AddModifier(physique);
    skinned->SetObjectRef(derived);

    {
        // The block destroys the view before the recorded calls are compared, so the list is
        // complete by then.
        Tavrin::PhysiqueSkinInterface view(physique, skinned);
        // The hierarchy below the topmost bone Physique knows, in pre-order, the dummy included.
        ASSERT_EQ(view.getNumBones(), 4);
        EXPECT_EQ(view.getBone(0), pelvis);
        EXPECT_EQ(view.getBone(1), spine);
        EXPECT_EQ(view.getBone(2), dummy);
        EXPECT_EQ(view.getBone(3), arm);
        EXPECT_EQ(view.getBone(4), nullptr);
        struct Row {
            int vertex, influence, count, bone;
            float weight;
        };
        // Vertex 1, influence 1 is Arm: bone 3, weight 0.75. An influence past the count, a vertex
        // without nodes and vertex 3, past the end, all give bone -1 and weight 0 instead of
        // failing.
        const Row rows[] = {
            {0, 0, 1, 1, 1.0f}, {0, 1, 1, -1, 0.0f},  {1, 0, 2, 1, 0.25f},
            {1, 1, 2, 3, 0.75f}, {2, 0, 0, -1, 0.0f}, {3, 0, 0, -1, 0.0f},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.vertex) + "/" + std::to_string(row.influence));
            EXPECT_EQ(view.getNumAssignedBones(row.vertex), row.count);
            EXPECT_EQ(view.getBoneIndex(row.vertex, row.influence), row.bone);
            // Exact comparison works because 0.25, 0.75 and 1 have exact float values.
            EXPECT_EQ(view.getBoneWeight(row.vertex, row.influence), row.weight);
        }
        Matrix3 m;
        // The view reports that it has no initial matrix for the skin, so callers must check the
        // result before using m.
        EXPECT_FALSE(view.getSkinInitTM(m, true));
        EXPECT_TRUE(view.getBoneInitTM(arm, m));
        EXPECT_TRUE(physique->rigid);
        EXPECT_TRUE(physique->blending);
    }
    // Comparing the whole list fixes order and number of calls: scaling is switched off before the
    // pose is set, and the footstep interface is released before the main one. In the pose entry
    // the leading 1 stands for the range starting at negative infinity.
    EXPECT_EQ(biped->calls, (std::vector<std::string>{"scale 0", "pose 1 4096 80 -16 1 0",
                                                      "release " + std::to_string(I_BIPFOOTSTEP),
                                                      "release " + std::to_string(I_BIPINTERFACE)}));

    // Vertex 0 without a bone: no bones at all.
    physique->vertices = {{{}, {}}, {{spine}, {1.0f}}};
    // Vertex 1 still has Spine, so the empty result hangs on vertex 0 alone.
    Tavrin::PhysiqueSkinInterface empty(physique, skinned);
    EXPECT_EQ(empty.getNumBones(), 0);
}

}  // namespace
