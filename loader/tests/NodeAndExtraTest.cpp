// Node loader bindings and instances, extra-data dispatch, post-processing of
// animation bindings and instance controllers.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "loader/ExtraDataDispatcher.h"

#include "framework/Animation.h"
#include "parser/runtime/ElementHash.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace LoaderTest;

namespace {

// Four techniques sit at three levels: two nodes, their scene and the document root. Document
// order fixes the offer indices checked below: 0 is node n, 1 is node m, 2 is the scene and 3 is
// the root.
const char* const EXTRAS = R"(
<library_visual_scenes><visual_scene id="w">
  <node id="n"><extra><technique profile="MINE"><flag>1</flag></technique></extra></node>
  <node id="m"><extra><technique profile="OTHER"><skip/></technique></extra></node>
  <extra><technique profile="MINE"><scene_flag/></technique></extra>
</visual_scene></library_visual_scenes>
<extra><technique profile="MINE"><top/></technique></extra>)";

}  // namespace

// Both handlers are registered before a single load, so their records show that content taken by
// one does not leak into the other.
TEST(ExtraData, TechniquesAreOfferedWithTheirObjectAndOnlyAcceptedContentArrives) {
    RecordingExtraHandler mine("MINE");
    RecordingExtraHandler other("OTHER");
    Morrask::DocumentLoader loader(nullptr);
    loader.registerExtraDataCallbackHandler(&mine);
    loader.registerExtraDataCallbackHandler(&other);
    RecordingWriter writer;
    // A failed load has to end the test here, because the lines after it index into what the
    // writer received.
    ASSERT_TRUE(loadText(loader, writer, document14(EXTRAS)));
    EXPECT_EQ(mine.events, (std::vector<std::string>{"<flag", "1", "</flag", "<scene_flag", "</scene_flag", "<top",
                                                     "</top"}));
    EXPECT_EQ(other.events, (std::vector<std::string>{"<skip", "</skip"}));
    // Only three techniques carry the MINE profile, yet four offers are expected: the handler is
    // also asked about the OTHER technique on node m, and declining it keeps "skip" out of its
    // events.
    ASSERT_EQ(mine.offers.size(), 4u);
    const Daskel::VisualScene& world = *writer.visualScenes.at(0);
    EXPECT_EQ(mine.offers[0].uniqueId, world.rootNodes[0]->uniqueId);
    EXPECT_EQ(mine.offers[0].elementHash, elementHash("node"));
    EXPECT_EQ(mine.offers[2].uniqueId, world.uniqueId);
    EXPECT_EQ(mine.offers[2].elementHash, elementHash("visual_scene"));
    // An extra directly under the root belongs to no object, so the id is INVALID and hasObject is
    // false. The element hash is then the only thing that tells where the extra was found.
    EXPECT_EQ(mine.offers[3].uniqueId, Daskel::UniqueId::INVALID);
    EXPECT_FALSE(mine.offers[3].hasObject);
    EXPECT_EQ(mine.offers[3].elementHash, elementHash("COLLADA"));
}

// Accepting a technique must not outlive its closing tag. The foreign element follows the extra
// inside the same node, so if the acceptance were still in force its tags would be recorded after
// "</a".
TEST(ExtraData, AnswersEndWithTheirTechnique) {
    RecordingExtraHandler mine("MINE");
    Morrask::DocumentLoader loader(nullptr);
    loader.registerExtraDataCallbackHandler(&mine);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer,
                         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                         "xmlns:f=\"urn:foreign\" version=\"1.4.1\"><asset><created>2014-03-07T09:05:02Z</created>"
                         "<modified>2014-03-07T09:05:02Z</modified></asset>"
                         "<library_visual_scenes><visual_scene><node>"
                         "<extra><technique profile=\"MINE\"><a/></technique></extra>"
                         "<f:foreign/></node></visual_scene></library_visual_scenes></COLLADA>"));
    EXPECT_EQ(mine.events, (std::vector<std::string>{"<a", "</a"}));
}

// None of the camera, light, material and skin targets is declared in this document, so the checks
// also cover what an instance holds when its target is never found. Only "#shared" has a real
// counterpart.
TEST(NodeLoader, BindingsInstancesAndSkeletons) {
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document14(R"(
<library_nodes id="lib"><node id="shared" name="Shared"/></library_nodes>
<library_visual_scenes><visual_scene id="w">
  <node id="n" sid="ignored">
    <instance_camera url="#cam"/><instance_light url="#light"/>
    <instance_node url="#shared" name="ref"/>
    <instance_controller url="#skin">
      <skeleton>#rootJoint</skeleton><skeleton>#second</skeleton>
      <bind_material><technique_common>
        <instance_material symbol="zeta" target="#m2"/>
        <instance_material symbol="alpha" target="#m1">
          <bind_vertex_input semantic="B" input_semantic="TEXCOORD" input_set="1"/>
          <bind_vertex_input semantic="A" input_semantic="TEXCOORD"/>
          <bind_vertex_input semantic="B" input_semantic="TEXCOORD" input_set="1"/>
        </instance_material>
        <instance_material symbol="zeta" target="#m3"/>
      </technique_common></bind_material>
    </instance_controller>
  </node>
  <node id="j" type="JOINT"/>
</visual_scene></library_visual_scenes>)")));
    ASSERT_EQ(writer.libraryNodes.size(), 1u);
    const Daskel::Node& shared = *writer.libraryNodes[0]->nodes[0];
    const Daskel::Node& node = *writer.visualScenes.at(0)->rootNodes[0];
    // A plain node does not keep its sid, while a JOINT without one falls back to its id, which
    // gives "j" for the second root node.
    EXPECT_TRUE(node.sid.empty());
    EXPECT_EQ(writer.visualScenes.at(0)->rootNodes[1]->sid, "j");
    // The class of the target id follows from the kind of instance element, so it is set although
    // nothing with that id is loaded.
    EXPECT_EQ(node.instanceCameras()[0]->targetId.classId, Daskel::ClassIds::CAMERA);
    EXPECT_EQ(node.instanceLights()[0]->targetId.classId, Daskel::ClassIds::LIGHT);
    // The library node is declared ahead of the scene, and the reference has to yield the very id
    // that node was given.
    EXPECT_EQ(node.instanceNodes()[0]->targetId, shared.uniqueId);
    EXPECT_EQ(node.instanceNodes()[0]->name, "ref");

    const Daskel::InstanceController& controller = *node.instanceControllers()[0];
    EXPECT_EQ(controller.targetId.classId, Daskel::ClassIds::SKIN_CONTROLLER_DATA);
    // Ordered by material id; the first binding of a symbol wins.
    ASSERT_EQ(controller.materialBindings.getCount(), 2u);
    // The input names zeta, alpha, zeta. Zeta comes first with id 1, which alphabetical order
    // would not give, and its second entry adds no third binding.
    EXPECT_EQ(controller.materialBindings[0].name, "zeta");
    EXPECT_EQ(controller.materialBindings[0].materialId, 1u);
    EXPECT_EQ(controller.materialBindings[1].name, "alpha");
    const auto& m2 = controller.materialBindings[0].material;
    EXPECT_EQ(m2.classId, Daskel::ClassIds::MATERIAL);
    const auto& coordinates = controller.materialBindings[1].textureCoordinateBindings;
    // Three vertex inputs leave two bindings: the repeated B is dropped and the others stay in
    // document order, B before A.
    ASSERT_EQ(coordinates.getCount(), 2u);
    EXPECT_EQ(coordinates[0].semantic, "B");
    EXPECT_EQ(coordinates[0].textureMapId, 0u);
    EXPECT_EQ(coordinates[0].setIndex, 1u);
    EXPECT_EQ(coordinates[1].semantic, "A");
    // A missing input_set is stored as all ones, which keeps it distinct from an explicit set 0.
    EXPECT_EQ(coordinates[1].setIndex, ~uint64_t{0});

    // The lookup by targetId works because no source is registered for this skin, so the instance
    // still points at the skin data id that keys the table.
    const auto& records = loader.instanceControllers().at(controller.targetId);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records.front().skeletonRoots.size(), 2u);
    // The skeleton reference is kept as written, even though no node has that id.
    EXPECT_EQ(records.front().skeletonRoots[0].getURIString(), "#rootJoint");
}

// The document has no animations. The bindings are queued by hand and resolved against the scene
// during the load.
TEST(PostProcessing, AnimationBindingsBuildOneListPerValue) {
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    const std::string text = document14(R"(<library_visual_scenes><visual_scene id="w">
  <node id="n"><translate sid="t">0 0 0</translate><matrix sid="m">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node>
</visual_scene></library_visual_scenes>)");
    const Daskel::UniqueId curve1(395, 1);
    const Daskel::UniqueId curve2(395, 2);
    // A member that selects nothing (class 0) binds nothing, though its address leads to a value.
    struct Channel {
        Daskel::UniqueId curve;
        // A nonzero class is kept as given, as with 7 below. With 0 the class comes from the
        // member selected in the address: "(2)" on the translation gives 15 and "(1)(3)" on the
        // matrix gives 16.
        uint32_t animationClass;
        std::string target;
    };
    // The first three channels bind, two to the translation and one to the matrix. The rest fail
    // in different ways: no such element, a node instead of a value, and a member that does not
    // exist.
    const std::vector<Channel> channels = {{curve1, 7, "n/t.X"},     {curve2, 0, "n/t(2)"}, {curve1, 0, "n/m(1)(3)"},
                                           {curve1, 0, "n/missing"}, {curve1, 0, "n"},      {curve1, 0, "n/t.Q"}};
    // This must happen before loadText, since the queue is consumed while the document is loaded.
    for (const Channel& c : channels)
        loader.pendingAnimationBindings().push_back({c.curve, c.animationClass, Morrask::SidAddress(c.target), c.target});
    ASSERT_TRUE(loadText(loader, writer, text));
    // Three successful bindings produce two lists, one for each animated value, and both are
    // written after the scene.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "visual_scene", "animation_list", "animation_list",
                                                       "kinematics_scene", "finish"}));
    const Daskel::Node& node = *writer.visualScenes.at(0)->rootNodes[0];
    const Daskel::UniqueId translateList = node.transformations()[0]->animationList;
    const Daskel::UniqueId matrixList = node.transformations()[1]->animationList;
    EXPECT_EQ(translateList.classId, Daskel::ClassIds::ANIMATION_LIST);
    EXPECT_NE(translateList, matrixList);
    const auto& bindings = loader.animationLists().at(translateList)->bindings;
    // Bindings keep the order of the queue, so the class 7 channel is at 0 and the "(2)" channel
    // at 1.
    ASSERT_EQ(bindings.getCount(), 2u);
    EXPECT_EQ(bindings[0].animationClass, 7);
    EXPECT_EQ(bindings[1].animationClass, 15);
    EXPECT_EQ(bindings[1].firstIndex, 2u);
    const auto& matrixBindings = loader.animationLists().at(matrixList)->bindings;
    EXPECT_EQ(matrixBindings[0].animationClass, 16);
    EXPECT_EQ(matrixBindings[0].firstIndex, 1u);
    EXPECT_EQ(matrixBindings[0].secondIndex, 3u);
    // Each channel is told where its binding went, or that its target is no value.
    const std::vector<Daskel::AnimationChannel>& outcomes = loader.animationChannels();
    ASSERT_EQ(outcomes.size(), channels.size());
    // Each pair holds a list and a position within it. Positions restart per list, so the matrix
    // channel has 0 again. Failed channels also have position 0, so only the INVALID list id marks
    // a failure.
    const std::pair<Daskel::UniqueId, uint64_t> expected[] = {{translateList, 0}, {translateList, 1}, {matrixList, 0},
                                                              {Daskel::UniqueId::INVALID, 0},
                                                              {Daskel::UniqueId::INVALID, 0},
                                                              {Daskel::UniqueId::INVALID, 0}};
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].target, channels[i].target);
        EXPECT_EQ(outcomes[i].animationList, expected[i].first) << channels[i].target;
        EXPECT_EQ(outcomes[i].binding, expected[i].second) << channels[i].target;
    }
}

// Four instances share one skin but name their skeletons differently. Both skeletons contain a
// joint with sid "b1", so the joint that name resolves to depends on the skeleton root, and that
// decides which instances can share a controller.
TEST(PostProcessing, EqualSkinControllersAreWrittenOnce) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    const Daskel::UniqueId skinData(Daskel::ClassIds::SKIN_CONTROLLER_DATA, 0, 0);
    const std::string text = document14(R"(<library_visual_scenes><visual_scene id="w">
  <node id="skeleton"><node id="bone" sid="b1" type="JOINT"/></node>
  <node id="other"><node id="bone2" sid="b1" type="JOINT"/></node>
  <node><instance_controller url="#skin"><skeleton>#skeleton</skeleton></instance_controller></node>
  <node><instance_controller url="#skin"><skeleton>#skeleton</skeleton></instance_controller></node>
  <node><instance_controller url="#skin"><skeleton>#missing</skeleton><skeleton>#other</skeleton></instance_controller></node>
  <node><instance_controller url="#skin"><skeleton>#other</skeleton></instance_controller></node>
</visual_scene></library_visual_scenes>
<library_geometries><geometry id="base"><mesh><source id="p"><float_array id="pa" count="3">0 0 0</float_array>
<technique_common><accessor source="#pa" count="1" stride="3"/></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices></mesh></geometry></library_geometries>)");
    // The document declares no controller, so the skin's source geometry and joint names are
    // planted under its id before loading. The fragment matches the geometry "base" in the text.
    loader.controllerSources()[skinData] = Orvane::URI("file:///virtual/doc.dae#base");
    loader.skinJointNames()[skinData] = Morrask::SkinJointNames{{"b1", "nothing"}, false};
    // The load still succeeds although a joint name and one skeleton cannot be resolved.
    ASSERT_TRUE(loadText(loader, writer, text));
    // The instances resolved #skin to the same skin data id as the table above.
    const auto& records = loader.instanceControllers().at(skinData);
    // The records stay keyed by the skin data id even after the instances themselves have been
    // pointed at finished controllers.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(std::count(writer.events.begin(), writer.events.end(), "controller"), 2);
    auto it = records.begin();
    const Daskel::UniqueId first = (it++)->instanceController->targetId;
    // Post-processing has replaced the skin data id in the instance with the id of a real
    // controller.
    EXPECT_EQ(first.classId, Daskel::ClassIds::CONTROLLER);
    EXPECT_EQ((it++)->instanceController->targetId, first);
    const Daskel::UniqueId third = (it++)->instanceController->targetId;
    EXPECT_NE(third, first);
    // The third instance lists "#missing" before "#other" and the fourth only "#other". Both end
    // up at bone2, so they share a controller despite the different skeleton lists.
    EXPECT_EQ(it->instanceController->targetId, third);
    // "nothing" resolves under no skeleton: reported once per skin controller built.
    ASSERT_EQ(errors.errors.size(), 4u);
    EXPECT_EQ(errors.errors[0].message,
              "Error: ERROR_UNRESOLVED_REFERENCE: Could not resolve sid \"nothing\" referenced in skin controller.");
}
