// COLLADA 1.5 kinematics through the loader: the records the libraries leave and the
// kinematics scene that post-processing builds from them.
#include "LoaderTestSupport.h"

#include "loader/DocumentLoader.h"

#include <gtest/gtest.h>

using namespace LoaderTest;
#include "framework/Kinematics.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Base of the ids in these tests. The loader's tables are keyed by the full URI, so model1 is
// found under this text plus "#model1". The document text itself is handed over in memory.
const std::string kUri = "file:///virtual/kin.dae";

// Reads a test document byte for byte, without newline translation. A file that cannot be opened
// gives an empty string, which then fails the caller's ASSERT_TRUE on the load.
std::string dataText(const std::string& name) {
    std::ifstream in(std::string(VELLANOR_SOURCE_DIR) + "/loader/tests/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string number(double value) {
    // NaN stands for a limit that was not given. Streams may print it differently by platform and
    // sign, so it gets one fixed text that the expected lines can rely on.
    if (std::isnan(value)) {
        return "nan";
    }
    std::ostringstream out;
    // Default stream format: whole numbers come without a decimal point, six significant digits
    // are kept, and a negative zero prints as "-0", as in the expected T(-0,-0,-4).
    out << value;
    return out.str();
}

// Only translations and rotations may be passed: whatever is not TRANSLATE is cast to Rotate
// without a further check. Another kind needs its own branch here first.
std::string transformationText(const Daskel::Transformation* t) {
    if (t == nullptr) {
        return "none";
    }
    if (t->getTransformationType() == Daskel::Transformation::TRANSLATE) {
        const auto& translate = static_cast<const Daskel::Translate&>(*t);
        return "T(" + number(translate.x) + "," + number(translate.y) + "," + number(translate.z) + ")";
    }
    const auto& rotate = static_cast<const Daskel::Rotate&>(*t);
    return "R(" + number(rotate.axis[0]) + "," + number(rotate.axis[1]) + "," + number(rotate.axis[2]) + "," +
           number(rotate.angle) + ")";
}

// Writes the kinematics scene as lines; unique ids are named through `names`.
class KinematicsWriter : public RecordingWriter {
public:
    // Keeps a reference to the loader, because nameOf asks it for unique ids while a scene is
    // being written. The loader has to outlive the writer.
    explicit KinematicsWriter(Morrask::DocumentLoader& loader) : mLoader(loader) {}

    // The scene becomes text during the call, so the tests can compare it after the load without
    // holding on to the scene's objects.
    bool writeKinematicsScene(const Daskel::KinematicsScene* scene) override {
        std::vector<std::string> lines;
        dumpScene(*scene, lines);
        dumps.push_back(lines);
        return record("kinematics_scene");
    }

    // The id text a unique id was given for, or its numbers.
    std::string nameOf(const Daskel::UniqueId& id) const {
        // Goes the other way round from a lookup: each listed id is resolved under kUri and
        // compared with the given one. A test that wants a readable name for a new id has to add
        // it here; node "n" of the bindings test is not listed and prints as "new" with its class
        // id.
        for (const char* name : {"node1", "node2", "model1", "j1", "j2", "sys1", "m1", "m2", "j", "s"}) {
            if (mLoader.findUniqueId(Orvane::URI(kUri + "#" + name)) == id) {
                return name;
            }
        }
        // Only the class id is printed, so expected text does not depend on the other numbers of a
        // new id. Two ids of one class look the same here; where the difference matters, compare
        // the ids themselves.
        return id.isValid() ? "new" + std::to_string(id.classId) : "invalid";
    }

    // One entry for each writeKinematicsScene call, in call order: after two loads dumps[1] is the
    // scene of the second.
    std::vector<std::vector<std::string>> dumps;
    std::vector<const Daskel::KinematicsScene*> scenes;

private:
    // Models come first, then controllers, then instances. Tests use this order by position, for
    // example when they take the last line as an instance, so a new kind of line shifts their
    // indices.
    void dumpScene(const Daskel::KinematicsScene& scene, std::vector<std::string>& lines) const {
        for (uint64_t m = 0; m < scene.kinematicsModels.getCount(); ++m) {
            const Daskel::KinematicsModel& model = *scene.kinematicsModels[m];
            std::string base;
            for (uint64_t i = 0; i < model.baseLinks.getCount(); ++i) {
                base += " " + std::to_string(model.baseLinks[i]);
            }
            lines.push_back("model " + nameOf(model.uniqueId) + " base" + base);
            for (uint64_t j = 0; j < model.joints.getCount(); ++j) {
                const Daskel::Joint& joint = *model.joints[j];
                // The printed j is the position within this model. The placements and the axis
                // names below refer to the joint by the same number.
                std::string line = " joint " + std::to_string(j) + " '" + joint.name + "' " + nameOf(joint.uniqueId);
                for (uint64_t p = 0; p < joint.jointPrimitives.getCount(); ++p) {
                    const Daskel::JointPrimitive& primitive = *joint.jointPrimitives[p];
                    // A primitive that is not PRISMATIC prints as R. The limits follow the axis:
                    // "R(1,0,0 nan..90)" has an upper limit and no lower one.
                    line += std::string(primitive.getType() == Daskel::JointPrimitive::PRISMATIC ? " P(" : " R(") +
                            number(primitive.axis[0]) + "," + number(primitive.axis[1]) + "," +
                            number(primitive.axis[2]) + " " + number(primitive.limitMin) + ".." +
                            number(primitive.limitMax) + ")";
                }
                lines.push_back(line);
            }
            for (uint64_t i = 0; i < model.jointPlacements.getCount(); ++i) {
                const Daskel::JointPlacement& placement = *model.jointPlacements[i];
                // The two numbers count differently: the joint index is a position in this model,
                // while link numbers run on through the models of the scene.
                std::string line =
                    " place link " + std::to_string(placement.linkNumber) + " joint " + std::to_string(placement.jointIndex);
                // The transformations are printed in the order they are held. Order is part of the
                // result, since a turn followed by a move differs from the move followed by the
                // turn.
                for (uint64_t t = 0; t < placement.transformations.getCount(); ++t) {
                    line += " " + transformationText(placement.transformations[t]);
                }
                lines.push_back(line);
            }
        }
        for (uint64_t c = 0; c < scene.kinematicsControllers.getCount(); ++c) {
            const Daskel::KinematicsController& controller = *scene.kinematicsControllers[c];
            std::string line = "controller " + nameOf(controller.uniqueId) + " models";
            for (uint64_t i = 0; i < controller.kinematicsModels.getCount(); ++i) {
                // A controller refers to its models by unique id, not by position, so this line
                // does not change with the order in which the models were built.
                line += " " + nameOf(controller.kinematicsModels[i]);
            }
            lines.push_back(line);
            for (uint64_t i = 0; i < controller.axisInfos.getCount(); ++i) {
                const Daskel::ControllerAxis& axis = controller.axisInfos[i];
                // The flags are bools and print as 0 or 1.
                lines.push_back(" axis " + primitiveName(scene, axis.jointPrimitive) + " active " +
                                std::to_string(axis.active) + " locked " + std::to_string(axis.locked) + " index " +
                                std::to_string(axis.index));
            }
        }
        for (uint64_t s = 0; s < scene.instanceKinematicsScenes.getCount(); ++s) {
            const Daskel::InstanceKinematicsScene* instance = scene.instanceKinematicsScenes[s];
            // A null entry is a regular result: an instance_kinematics_scene whose url leads to no
            // scene keeps its place in the list. It must be told apart from an instance without
            // bindings, which prints as plain "instance".
            if (instance == nullptr) {
                lines.push_back("instance none");
                continue;
            }
            std::string line = "instance";
            for (uint64_t i = 0; i < instance->nodeLinkBindings.getCount(); ++i) {
                const Daskel::NodeLinkBinding& binding = instance->nodeLinkBindings[i];
                // A binding prints as node, position of the model in the scene and link number:
                // "(node2 0 1)" ties node2 to link 1 of the first model.
                line += " (" + nameOf(binding.nodeUniqueId) + " " + std::to_string(binding.kinematicsModelIndex) + " " +
                        std::to_string(binding.linkNumber) + ")";
            }
            lines.push_back(line);
        }
    }

    // "model/joint/primitive" positions of a primitive inside the scene, or none.
    static std::string primitiveName(const Daskel::KinematicsScene& scene, const Daskel::JointPrimitive* primitive) {
        // Compares addresses, not values. Models hold their own copies of joints, so a pointer to
        // a primitive outside the scene's models gives "elsewhere" even if its axis and limits are
        // equal. "0/2/0" is the first primitive of the third joint in the first model. Null skips
        // the loops and gives "none".
        for (uint64_t m = 0; primitive != nullptr && m < scene.kinematicsModels.getCount(); ++m) {
            const Daskel::KinematicsModel& model = *scene.kinematicsModels[m];
            for (uint64_t j = 0; j < model.joints.getCount(); ++j) {
                for (uint64_t p = 0; p < model.joints[j]->jointPrimitives.getCount(); ++p) {
                    if (model.joints[j]->jointPrimitives[p] == primitive) {
                        return std::to_string(m) + "/" + std::to_string(j) + "/" + std::to_string(p);
                    }
                }
            }
        }
        return primitive != nullptr ? "elsewhere" : "none";
    }

    Morrask::DocumentLoader& mLoader;
};

// Takes the texts only, in the order reported; the severity is left out of the comparison.
std::vector<std::string> messages(const RecordingErrors& errors) {
    std::vector<std::string> texts;
    for (const RecordedError& error : errors.errors) {
        texts.push_back(error.message);
    }
    return texts;
}

// GoogleTest makes a new fixture for each test, so loader tables start empty. Within one test they
// last from load to load, which the tests with two loads depend on.
class KinematicsLoad : public ::testing::Test {
protected:
    bool load(const std::string& text, const std::string& uri = kUri) { return loadText(loader, writer, text, uri); }

    // The order of these three members matters: they are built from top to bottom, and the loader
    // takes the address of errors while the writer takes a reference to the loader.
    RecordingErrors errors;
    Morrask::DocumentLoader loader{&errors};
    KinematicsWriter writer{loader};
};

}  // namespace

TEST_F(KinematicsLoad, SceneOfTheSeedDocument) {
    ASSERT_TRUE(load(dataText("kinematics-15.dae")));
    ASSERT_EQ(writer.dumps.size(), 1u);
    // The inverted placement can be followed by hand. Link 1 holds T(1,2,3) R(0,0,1,90); the
    // inverse reverses the order and negates each part, which gives R(0,0,1,-90) T(-1,-2,-3). A
    // zero that is negated becomes -0.
    const std::vector<std::string> expected = {
        "model model1 base 0",
        // The instance_joint's copy of j1 carries the instance's unique id.
        " joint 0 'Slide' new1004 P(0,0,1 -5..5)",
        " joint 1 '' new1004 R(0,0,1 nan..nan)",
        " joint 2 'j2' j2 R(1,0,0 nan..90) R(0,1,0 nan..nan)",
        " place link 0 joint 0 R(0,0,1,90)",
        // The attached link's own placement, inverted.
        " place link 1 joint 0 R(0,0,1,-90) T(-1,-2,-3)",
        " place link 1 joint 1 T(0,0,1)",
        " place link 2 joint 1",
        " place link 0 joint 2",
        " place link 3 joint 2 T(-0,-0,-4)",
        // j2 attached a second time: no second copy.
        " place link 0 joint 2 T(5,0,0)",
        " place link 4 joint 2",
        "controller sys1 models model1",
        " axis 0/0/0 active 0 locked 0 index 2",
        " axis 0/2/0 active 1 locked 1 index 0",
        // Ordered by node, then model, then link; the repeated bind is one binding.
        "instance (node1 0 0) (node2 0 0) (node2 0 1)",
    };
    EXPECT_EQ(writer.dumps[0], expected);
    // Both messages belong to a load that returned true: an address or a node that cannot be
    // resolved costs its own entry, not the scene.
    EXPECT_EQ(messages(errors),
              (std::vector<std::string>{
                  // This error type has no name.
                  "Error: Element with sid address \"j1/j1\" referenced in kinematics model "
                  "\"file:///virtual/kin.dae#model1\" is not a joint primitive.",
                  "Error: ERROR_UNRESOLVED_REFERENCE: Node with id \"ghost\" referenced in <bind_joint_axis> in "
                  "<bind_kinematics_model> could not be found.",
              }));
}

namespace {

// Returns the first joint of that name. The reference leads into the loader's records, so it must
// not be kept beyond them. An unknown name throws, which fails the test instead of leaving the
// caller without a joint.
const Daskel::Joint& jointNamed(const Morrask::KinematicsIntermediateData& data, const std::string& name) {
    for (const auto& joint : data.joints) {
        if (joint->name == name) {
            return *joint;
        }
    }
    throw std::runtime_error("no joint " + name);
}

// The type is checked before the cast because a model's components need not be links. A wrong
// index throws from at(), a wrong type from here, and either one ends the test as a failure.
const Morrask::KinematicsLinkData& linkAt(const Morrask::KinematicsModelData& model, std::size_t index) {
    const auto& component = model.components.at(index);
    if (component->getType() != Morrask::IntermediateTargetable::LINK) {
        throw std::runtime_error("not a link");
    }
    return static_cast<const Morrask::KinematicsLinkData&>(*component);
}

// Joins the texts with single spaces, in list order. An empty list gives an empty string.
std::string transformations(const std::vector<std::unique_ptr<Daskel::Transformation>>& list) {
    std::string text;
    for (const auto& t : list) {
        text += (text.empty() ? "" : " ") + transformationText(t.get());
    }
    return text;
}

}  // namespace

// Looks at the records from which the scene is built, using the document of the scene test above.
// A failure here points to the reading of the libraries; a failure only in the scene test points
// to the building.
TEST_F(KinematicsLoad, LibrariesLeaveTheirRecords) {
    ASSERT_TRUE(load(dataText("kinematics-15.dae")));
    const Morrask::KinematicsIntermediateData& data = loader.kinematicsData();

    // Joints of the library and of the model, in one list.
    ASSERT_EQ(data.joints.size(), 3u);
    const Daskel::Joint& slide = jointNamed(data, "Slide");
    // Name and id are separate: the joint is found by the name "Slide", while its id in the
    // document is "j1".
    EXPECT_EQ(slide.originalId, "j1");
    EXPECT_EQ(slide.uniqueId, loader.findUniqueId(Orvane::URI(kUri + "#j1")));
    ASSERT_EQ(slide.jointPrimitives.getCount(), 1u);
    const Daskel::JointPrimitive& p = *slide.jointPrimitives[0];
    EXPECT_EQ(p.getType(), Daskel::JointPrimitive::PRISMATIC);
    EXPECT_EQ(p.uniqueId.classId, Daskel::ClassIds::JOINT_PRIMITIVE);
    EXPECT_EQ(p.limitMin, -5.0f);
    EXPECT_EQ(p.limitMax, 5.0f);
    // Values that the document does not give are NaN rather than zero, since zero would be a valid
    // limit.
    EXPECT_TRUE(std::isnan(p.otherLimits[0]) && std::isnan(p.values.values[3]));
    const Daskel::Joint& j2 = jointNamed(data, "j2");
    ASSERT_EQ(j2.jointPrimitives.getCount(), 2u);
    EXPECT_TRUE(std::isnan(j2.jointPrimitives[0]->limitMin));
    EXPECT_EQ(j2.jointPrimitives[0]->limitMax, 90.0f);
    EXPECT_EQ(j2.jointPrimitives[1]->axis[1], 1.0);

    // The instance_joint's own unique id, not the joint's.
    ASSERT_EQ(data.instanceJoints.size(), 1u);
    // This url is kept as written in the document, relative to it. The url of a model instance,
    // checked further down, is already resolved to the full URI.
    EXPECT_EQ(data.instanceJoints[0]->url.getURIString(), "#j1");
    EXPECT_EQ(data.instanceJoints[0]->uniqueId.classId, Daskel::ClassIds::JOINT);
    EXPECT_NE(data.instanceJoints[0]->uniqueId, slide.uniqueId);

    // The link tree: transformations go to the element that holds them most closely.
    ASSERT_EQ(data.kinematicsModels.size(), 1u);
    // The key is the full URI with the fragment; the bare id "model1" would make at() throw.
    const Morrask::KinematicsModelData& model = *data.kinematicsModels.at(kUri + "#model1");
    EXPECT_EQ(model.name, "Arm");
    ASSERT_EQ(model.components.size(), 1u);
    const Morrask::KinematicsLinkData& base = linkAt(model, 0);
    EXPECT_EQ(transformations(base.transformations), "T(1,2,3)");
    ASSERT_EQ(base.attachments.size(), 5u);
    const Morrask::KinematicsAttachmentData& first = *base.attachments[0];
    EXPECT_EQ(first.kind, Morrask::KinematicsAttachmentData::FULL);
    EXPECT_EQ(first.joint.toString(), "model1/ij");
    EXPECT_EQ(transformations(first.transformations), "R(0,0,1,90)");
    // The attached link's own transformations, in document order. The scene takes them inverted
    // for the placement of that link at the joint.
    EXPECT_EQ(transformations(first.link.transformations), "T(1,2,3) R(0,0,1,90)");
    ASSERT_EQ(first.link.attachments.size(), 1u);
    EXPECT_EQ(transformations(first.link.attachments[0]->transformations), "T(0,0,1)");
    // An attachment of kind START carries transformations of its own, but the link inside it stays
    // empty.
    const Morrask::KinematicsAttachmentData& start = *base.attachments[2];
    EXPECT_EQ(start.kind, Morrask::KinematicsAttachmentData::START);
    EXPECT_EQ(transformations(start.transformations), "T(5,0,0)");
    EXPECT_TRUE(start.link.attachments.empty() && start.link.transformations.empty());

    // The articulated system.
    ASSERT_EQ(data.kinematicsControllers.size(), 1u);
    const auto& controller = *data.kinematicsControllers.at(kUri + "#sys1");
    ASSERT_EQ(controller.getType(), Morrask::IntermediateTargetable::ARTICULATED_SYSTEM);
    const auto& system = static_cast<const Morrask::ArticulatedSystemData&>(controller);
    EXPECT_EQ(system.name, "sys1");
    ASSERT_EQ(system.instances.size(), 1u);
    EXPECT_EQ(system.instances.front().url.getURIString(), kUri + "#model1");
    EXPECT_EQ(system.instances.front().parameters.at("n1")->floatValue, 2.5);
    // All four axis_infos are on record here, while the scene of the same document shows two axis
    // lines. Whether an address leads to a primitive is decided only when the scene is built.
    ASSERT_EQ(system.axisInfos.size(), 4u);
    // The address is still unresolved text at this stage. In the scene it has become the primitive
    // 0/0/0.
    EXPECT_EQ(system.axisInfos.front().axis.toString(), "j1/p");
    EXPECT_FALSE(system.axisInfos.front().active);
    EXPECT_EQ(system.axisInfos.front().index, 2);

    // The kinematics scene and its parameters.
    const Morrask::KinematicsSceneData& scene = *data.kinematicsScenes.at(kUri + "#ks1");
    EXPECT_EQ(scene.name, "ks1");
    ASSERT_EQ(scene.instances.size(), 1u);
    const auto& parameters = scene.instances.front().parameters;
    ASSERT_EQ(parameters.at("axis0")->kind, Morrask::KinematicsParamValue::SID_ADDRESS);
    // The address is split at the slash: the first part is the id, the rest are the sids to follow
    // from there, here the single "p".
    EXPECT_EQ(parameters.at("axis0")->address->id, "j1");
    EXPECT_EQ(parameters.at("axis0")->address->sids, std::vector<std::string>{"p"});
    // A float parameter is recorded with its kind even if an axis may later ask for an address
    // under that name, so the kind has to be read before the address.
    EXPECT_EQ(parameters.at("wrong")->kind, Morrask::KinematicsParamValue::FLOAT);
}

TEST_F(KinematicsLoad, ParameterValuesAndAxisInfos) {
    const std::string body =
        "<library_articulated_systems>"
        "<articulated_system><kinematics>"
        "<instance_kinematics_model url=\"#m\">"
        "<newparam sid=\"i\"><int>4294967297</int></newparam>"
        "<newparam sid=\"b\"><bool>false</bool></newparam>"
        "<newparam sid=\"s\"><SIDREF>m/j/a</SIDREF></newparam>"
        "<newparam sid=\"s\"><float>1</float></newparam>"
        "<setparam ref=\"s\"><SIDREF>other/x</SIDREF></setparam>"
        "<newparam sid=\"t\"><SIDREF>m/k</SIDREF></newparam>"
        "</instance_kinematics_model>"
        "<technique_common>"
        "<axis_info><active><bool>false</bool></active></axis_info>"
        "<axis_info axis=\"m/j/a\"><newparam sid=\"late\"><float>3</float></newparam>"
        "<index><param>p</param></index></axis_info>"
        "<frame_origin link=\"m/l\"/><frame_tip link=\"m/l\"/></technique_common>"
        "</kinematics></articulated_system>"
        "<articulated_system id=\"moving\"><motion><instance_articulated_system url=\"#x\"/>"
        "<technique_common/></motion></articulated_system>"
        "</library_articulated_systems>";
    ASSERT_TRUE(load(document15(body)));
    const auto& controllers = loader.kinematicsData().kinematicsControllers;
    // The system without id is filed under the file's URI; the motion records nothing.
    ASSERT_EQ(controllers.size(), 1u);
    const auto& system = static_cast<const Morrask::ArticulatedSystemData&>(*controllers.at(kUri));
    EXPECT_EQ(system.name, "");
    const auto& parameters = system.instances.front().parameters;
    EXPECT_EQ(parameters.at("i")->kind, Morrask::KinematicsParamValue::INT);
    // 4294967297 is 2^32 + 1. The value is held in 32 bits, so 1 is left.
    EXPECT_EQ(parameters.at("i")->intValue, 1);
    EXPECT_EQ(parameters.at("b")->kind, Morrask::KinematicsParamValue::BOOL);
    EXPECT_FALSE(parameters.at("b")->boolValue);
    // The first of two newparams of one sid stays.
    ASSERT_EQ(parameters.at("s")->kind, Morrask::KinematicsParamValue::SID_ADDRESS);
    EXPECT_EQ(parameters.at("s")->address->toString(), "m/j/a");
    // The setparam's SIDREF leaves nothing for the next one.
    EXPECT_EQ(parameters.at("t")->address->toString(), "m/k");
    // A newparam of an axis_info goes to the last instance.
    EXPECT_EQ(parameters.at("late")->floatValue, 3.0);
    // The body has two axis_infos, but the first has no axis attribute and leaves no record.
    ASSERT_EQ(system.axisInfos.size(), 1u);
    // The false of the first axis_info must not carry over to the second, which says nothing about
    // active and so gets the default, true.
    EXPECT_TRUE(system.axisInfos.front().active);
    // The index is given through a param, not as a number, so it keeps its default of 0.
    EXPECT_EQ(system.axisInfos.front().index, 0);
}

TEST_F(KinematicsLoad, AxisValuesStayInsideThePrimitive) {
    // Four values (the parser reports them and reads on): the fourth has no component.
    const std::string body =
        "<library_joints><joint id=\"j\"><revolute sid=\"r\"><axis>1 2 3 4</axis></revolute>"
        "<prismatic sid=\"p\"><axis>0 0 1</axis><axis>0 1</axis></prismatic></joint></library_joints>";
    ASSERT_TRUE(load(document15(body)));
    ASSERT_EQ(loader.kinematicsData().joints.size(), 1u);
    const Daskel::Joint& joint = *loader.kinematicsData().joints[0];
    ASSERT_EQ(joint.jointPrimitives.getCount(), 2u);
    const Daskel::JointPrimitive& revolute = *joint.jointPrimitives[0];
    // The values 1, 2 and 3 fill the three components; the 4 is dropped and must not be written
    // behind the axis.
    EXPECT_EQ(revolute.axis[0], 1.0);
    EXPECT_EQ(revolute.axis[2], 3.0);
    EXPECT_TRUE(std::isnan(revolute.limitMin));
    // A second axis starts again at the first component.
    const Daskel::JointPrimitive& prismatic = *joint.jointPrimitives[1];
    // The first axis leaves (0,0,1). The second has only two values, 0 and 1, which replace the
    // first two components, while the third keeps its 1: the result is (0,1,1).
    EXPECT_EQ(prismatic.axis[0], 0.0);
    EXPECT_EQ(prismatic.axis[1], 1.0);
    EXPECT_EQ(prismatic.axis[2], 1.0);
}

TEST_F(KinematicsLoad, TwoLoadsThroughOneLoaderBuildFromTheFirstRecords) {
    // The importer's two passes: the second pass's records lose to the first under
    // their URLs, while the SID tree now leads to the second pass's nodes.
    const std::string text = dataText("kinematics-15.dae");
    ASSERT_TRUE(load(text));
    ASSERT_TRUE(load(text));
    ASSERT_EQ(writer.dumps.size(), 2u);
    EXPECT_EQ(loader.kinematicsData().kinematicsModels.size(), 1u);
    // Without them the second pass's addresses would lead into freed records.
    EXPECT_EQ(loader.kinematicsData().discarded.size(), 3u);
    // Each pass makes its joints: the same unique id for an id, new ones for the primitives.
    const auto& joints = loader.kinematicsData().joints;
    // Three joints for each of the two loads, appended in order, so joints[3] is the second load's
    // counterpart of joints[0].
    ASSERT_EQ(joints.size(), 6u);
    EXPECT_EQ(joints[0]->uniqueId, joints[3]->uniqueId);
    EXPECT_NE(joints[0]->jointPrimitives[0]->uniqueId, joints[3]->jointPrimitives[0]->uniqueId);
    // A copy, because the last line is taken off below while the dump itself is still needed.
    std::vector<std::string> second = writer.dumps[1];
    // The instances of the first load are still there when the second scene is written, so the
    // second dump ends with one more instance line than the first. Without that line the two dumps
    // are equal.
    ASSERT_EQ(second.back(), "instance (node1 0 0) (node2 0 0) (node2 0 1)");
    // One instance per instance_kinematics_scene and load.
    second.pop_back();
    EXPECT_EQ(second, writer.dumps[0]);
    EXPECT_EQ(writer.dumps[1].back(), writer.dumps[0].back());
}

TEST_F(KinematicsLoad, NewparamsAfterAKinematicsEndGoNowhere) {
    const std::string body =
        "<library_articulated_systems>"
        "<articulated_system id=\"a\"><kinematics><instance_kinematics_model url=\"#m\"/>"
        "<technique_common><frame_origin link=\"m/l\"/><frame_tip link=\"m/l\"/></technique_common>"
        "</kinematics></articulated_system>"
        "<articulated_system id=\"b\"><motion><instance_articulated_system url=\"#a\"/><technique_common>"
        "<axis_info axis=\"a/x\"><newparam sid=\"stray\"><float>1</float></newparam></axis_info>"
        "</technique_common></motion></articulated_system>"
        "</library_articulated_systems>";
    // System a comes first and has an instance, so there is something the stray parameter of b
    // could wrongly be added to. The end of a's kinematics has to close that path.
    ASSERT_TRUE(load(document15(body)));
    const auto& system =
        static_cast<const Morrask::ArticulatedSystemData&>(*loader.kinematicsData().kinematicsControllers.at(kUri + "#a"));
    EXPECT_TRUE(system.instances.front().parameters.empty());
}

TEST_F(KinematicsLoad, LinkNumbersRunOnAcrossModels) {
    const std::string body =
        "<library_joints><joint id=\"j\"><revolute sid=\"r\"><axis>0 0 1</axis></revolute></joint>"
        "<joint id=\"u\"><revolute sid=\"r\"><axis>0 0 1</axis></revolute></joint></library_joints>"
        "<library_kinematics_models>"
        "<kinematics_model id=\"m1\"><technique_common><link><attachment_full joint=\"j\"><link/>"
        "</attachment_full></link></technique_common></kinematics_model>"
        "<kinematics_model id=\"m2\"><technique_common><link/><link><attachment_full joint=\"j\"><link/>"
        "</attachment_full></link></technique_common></kinematics_model>"
        "</library_kinematics_models>"
        "<library_articulated_systems><articulated_system id=\"s\"><kinematics>"
        "<instance_kinematics_model url=\"#m2\"/><instance_kinematics_model url=\"#m1\"/>"
        "<instance_kinematics_model url=\"#none\"/>"
        "<technique_common><axis_info axis=\"j/r\"/><axis_info axis=\"u/r\"/><frame_origin link=\"m1/l\"/><frame_tip link=\"m1/l\"/>"
        "</technique_common></kinematics></articulated_system></library_articulated_systems>";
    ASSERT_TRUE(load(document15(body)));
    ASSERT_EQ(writer.dumps.size(), 1u);
    // The models come in the table's order; link numbers run on from the first built,
    // joint indices start again, and each model has its own copy of the joint.
    const std::vector<std::string> m1 = {"model m1 base 0", " joint 0 'j' j R(0,0,1 nan..nan)",
                                         " place link 0 joint 0", " place link 1 joint 0"};
    // Base links are numbered before attached ones: m2 has the base links 0 and 1, and the link
    // attached to the second of them gets 2.
    const std::vector<std::string> m2 = {"model m2 base 0 1", " joint 0 'j' j R(0,0,1 nan..nan)",
                                         " place link 1 joint 0", " place link 2 joint 0"};
    // If m2 is built first it uses the numbers 0 to 2, so m1 begins at 3. If m1 is first it uses 0
    // and 1, and m2 has the base links 2 and 3 and the attached link 4.
    const std::vector<std::string> m1Second = {"model m1 base 3", " joint 0 'j' j R(0,0,1 nan..nan)",
                                               " place link 3 joint 0", " place link 4 joint 0"};
    const std::vector<std::string> m2Second = {"model m2 base 2 3", " joint 0 'j' j R(0,0,1 nan..nan)",
                                               " place link 3 joint 0", " place link 4 joint 0"};
    // The table gives no fixed order for the models, so the first line of the dump decides which
    // of the two valid results is expected.
    std::vector<std::string> expected = writer.dumps[0].at(0) == m1[0] ? m1 : m2;
    const std::vector<std::string>& next = writer.dumps[0].at(0) == m1[0] ? m2Second : m1Second;
    expected.insert(expected.end(), next.begin(), next.end());
    // The unknown model adds no id; the axis points into the model built first; the axis
    // of a joint no model attaches has no primitive.
    expected.push_back("controller s models m2 m1");
    expected.push_back(" axis 0/0/0 active 1 locked 0 index 0");
    expected.push_back(" axis none active 1 locked 0 index 0");
    EXPECT_EQ(writer.dumps[0], expected);
}

TEST_F(KinematicsLoad, ALoadWithoutKinematicsWritesAnEmptyScene) {
    ASSERT_TRUE(load(document15("")));
    // The writer is called once even if there is nothing to write, so a writer has to cope with a
    // scene without models, controllers and instances.
    ASSERT_EQ(writer.dumps.size(), 1u);
    EXPECT_TRUE(writer.dumps[0].empty());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(KinematicsLoad, ExtrasOfJointsAreOfferedWithTheJoint) {
    RecordingExtraHandler handler("none");
    loader.registerExtraDataCallbackHandler(&handler);
    ASSERT_TRUE(load(dataText("kinematics-15.dae")));
    ASSERT_EQ(handler.offers.size(), 1u);
    EXPECT_EQ(handler.offers[0].uniqueId, loader.findUniqueId(Orvane::URI(kUri + "#j1")));
    // Without this the offer from the first load would be counted again among those of the second.
    handler.offers.clear();
    const std::string scenes =
        "<library_joints><extra><technique profile=\"p\"><x/></technique></extra></library_joints>"
        "<library_kinematics_scenes><kinematics_scene id=\"k\"/>"
        "<extra><technique profile=\"p\"><x/></technique></extra></library_kinematics_scenes>"
        "<library_articulated_systems><articulated_system id=\"s\"><kinematics>"
        "<instance_kinematics_model url=\"#m\"/><technique_common><frame_origin link=\"m/l\"/>"
        "<frame_tip link=\"m/l\"/></technique_common></kinematics></articulated_system>"
        "<extra><technique profile=\"p\"><x/></technique></extra></library_articulated_systems>";
    // Another URI keeps the ids of this text apart from those already loaded under kUri.
    ASSERT_TRUE(load(document15(scenes), "file:///virtual/other.dae"));
    // Those of library_joints and library_articulated_systems, not that of library_kinematics_scenes.
    ASSERT_EQ(handler.offers.size(), 2u);
    // An extra that stands directly in a library belongs to no object, so it is offered with the
    // invalid id. The extra of joint j1 above came with the joint's id.
    EXPECT_EQ(handler.offers[0].uniqueId, Daskel::UniqueId::INVALID);
    EXPECT_EQ(handler.offers[1].uniqueId, Daskel::UniqueId::INVALID);
}

TEST_F(KinematicsLoad, BindingsFollowTheFirstInstanceThatPlacesThePrimitive) {
    const std::string body =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"/></visual_scene></library_visual_scenes>"
        "<library_joints><joint id=\"a\"><revolute sid=\"r\"><axis>0 0 1</axis></revolute></joint>"
        "<joint id=\"b\"><revolute sid=\"r\"><axis>0 0 1</axis></revolute></joint></library_joints>"
        "<library_kinematics_models>"
        "<kinematics_model id=\"m1\"><technique_common><link><attachment_full joint=\"a\"><link/>"
        "</attachment_full></link></technique_common></kinematics_model>"
        "<kinematics_model id=\"m2\"><technique_common><link><attachment_full joint=\"b\"><link/>"
        "</attachment_full></link></technique_common></kinematics_model>"
        "</library_kinematics_models>"
        "<library_kinematics_scenes><kinematics_scene id=\"ks\">"
        "<instance_kinematics_model url=\"#missing\"/>"
        "<instance_kinematics_model url=\"#m1\"><newparam sid=\"x\"><float>1</float></newparam>"
        "</instance_kinematics_model>"
        "<instance_kinematics_model url=\"#m1\"><newparam sid=\"x\"><SIDREF>b/r</SIDREF></newparam>"
        "</instance_kinematics_model>"
        "<instance_kinematics_model url=\"#m2\"><newparam sid=\"x\"><SIDREF>b/r</SIDREF></newparam>"
        "</instance_kinematics_model>"
        "</kinematics_scene></library_kinematics_scenes>"
        "<scene><instance_visual_scene url=\"#vs\"/>"
        "<instance_kinematics_scene url=\"#ks\"><bind_joint_axis target=\"n/r\"><axis><param>x</param></axis>"
        "<value><float>0</float></value></bind_joint_axis></instance_kinematics_scene>"
        "<instance_kinematics_scene url=\"#ks\"/>"
        "<instance_kinematics_scene url=\"#nope\"/></scene>";
    ASSERT_TRUE(load(document15(body)));
    // Each instance keeps its own parameters, in document order.
    const auto& instances = loader.kinematicsData().kinematicsScenes.at(kUri + "#ks")->instances;
    ASSERT_EQ(instances.size(), 4u);
    // The instances are walked with an iterator. The second one has x as a float and the third has
    // x as an address, although both name m1: parameters belong to the instance, not to the model.
    EXPECT_EQ(std::next(instances.begin())->parameters.at("x")->kind, Morrask::KinematicsParamValue::FLOAT);
    EXPECT_EQ(instances.back().url.getURIString(), kUri + "#m2");
    ASSERT_EQ(writer.dumps.size(), 1u);
    const std::vector<std::string>& dump = writer.dumps[0];
    // Each of the two models gives four lines: itself, one joint and two placements. With the
    // three instances that makes 11, so the instance lines are at 8, 9 and 10.
    ASSERT_EQ(dump.size(), 11u);
    // b is placed only in m2, on the link that holds its attachment.
    const bool m2First = dump[0] == "model m2 base 0";
    const std::string m2Index = m2First ? "0" : "1";
    // m2 has its base link at 0 if it was built first. After m1, which uses the links 0 and 1, the
    // base link is 2.
    const std::string m2Link = m2First ? "0" : "2";
    const Daskel::UniqueId node = loader.findUniqueId(Orvane::URI(kUri + "#n"));
    // The parameter x means b/r in two instances, but m1 does not place joint b. The binding
    // therefore has to lead to m2, named in the last instance.
    EXPECT_EQ(dump[8], "instance (new" + std::to_string(node.classId) + " " + m2Index + " " + m2Link + ")");
    EXPECT_EQ(dump[9], "instance");
    EXPECT_EQ(dump[10], "instance none");
    // The unknown model is reported once, although two elements of the scene instantiate ks.
    EXPECT_EQ(messages(errors), (std::vector<std::string>{
                                    "Error: ERROR_UNRESOLVED_REFERENCE: Kinematics Model \"" + kUri +
                                        "#missing\" could not be found.",
                                    "Error: ERROR_UNRESOLVED_REFERENCE: Kinematics scene \"" + kUri +
                                        "#nope\" could not be found.",
                                }));
}

TEST_F(KinematicsLoad, ADocumentEndingInsideAModelKeepsWhatItsSidNodesReach) {
    const std::string text = document15(
        "<library_joints><joint id=\"j\"><revolute sid=\"r\"/></joint></library_joints>"
        "<library_kinematics_models><kinematics_model id=\"m\"><technique_common><link sid=\"l\">"
        "<attachment_full joint=\"j\"><translate sid=\"t\">1 2 3</translate><link>");
    // The 6 is the length of "<link>", so the text ends right after the inner link is opened, and
    // neither that link nor its model is ever closed.
    const std::string truncated = text.substr(0, text.rfind("<link>") + 6);
    // The result is not checked, because this test is about the records that remain. The second
    // load shows that a leftover of the first does not disturb it.
    load(truncated);
    load(truncated);
    // A model that was never closed does not enter the table. It goes to the discarded records,
    // one for each load, so that the sid nodes pointing into it keep a living target.
    EXPECT_TRUE(loader.kinematicsData().kinematicsModels.empty());
    EXPECT_EQ(loader.kinematicsData().discarded.size(), 2u);
    // Both broken loads still reach the writer with a kinematics scene.
    EXPECT_EQ(writer.dumps.size(), 2u);
}
