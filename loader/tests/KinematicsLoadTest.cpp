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

const std::string kUri = "file:///virtual/kin.dae";

std::string dataText(const std::string& name) {
    std::ifstream in(std::string(VELLANOR_SOURCE_DIR) + "/loader/tests/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string number(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    std::ostringstream out;
    out << value;
    return out.str();
}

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
    explicit KinematicsWriter(Morrask::DocumentLoader& loader) : mLoader(loader) {}

    bool writeKinematicsScene(const Daskel::KinematicsScene* scene) override {
        std::vector<std::string> lines;
        dumpScene(*scene, lines);
        dumps.push_back(lines);
        return record("kinematics_scene");
    }

    // The id text a unique id was given for, or its numbers.
    std::string nameOf(const Daskel::UniqueId& id) const {
        for (const char* name : {"node1", "node2", "model1", "j1", "j2", "sys1"}) {
            if (mLoader.findUniqueId(Orvane::URI(kUri + "#" + name)) == id) {
                return name;
            }
        }
        return id.isValid() ? "new" + std::to_string(id.classId) : "invalid";
    }

    std::vector<std::vector<std::string>> dumps;
    std::vector<const Daskel::KinematicsScene*> scenes;

private:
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
                std::string line = " joint " + std::to_string(j) + " '" + joint.name + "' " + nameOf(joint.uniqueId);
                for (uint64_t p = 0; p < joint.jointPrimitives.getCount(); ++p) {
                    const Daskel::JointPrimitive& primitive = *joint.jointPrimitives[p];
                    line += std::string(primitive.getType() == Daskel::JointPrimitive::PRISMATIC ? " P(" : " R(") +
                            number(primitive.axis[0]) + "," + number(primitive.axis[1]) + "," +
                            number(primitive.axis[2]) + " " + number(primitive.limitMin) + ".." +
                            number(primitive.limitMax) + ")";
                }
                lines.push_back(line);
            }
            for (uint64_t i = 0; i < model.jointPlacements.getCount(); ++i) {
                const Daskel::JointPlacement& placement = *model.jointPlacements[i];
                std::string line =
                    " place link " + std::to_string(placement.linkNumber) + " joint " + std::to_string(placement.jointIndex);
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
                line += " " + nameOf(controller.kinematicsModels[i]);
            }
            lines.push_back(line);
            for (uint64_t i = 0; i < controller.axisInfos.getCount(); ++i) {
                const Daskel::ControllerAxis& axis = controller.axisInfos[i];
                lines.push_back(" axis " + primitiveName(scene, axis.jointPrimitive) + " active " +
                                std::to_string(axis.active) + " locked " + std::to_string(axis.locked) + " index " +
                                std::to_string(axis.index));
            }
        }
        for (uint64_t s = 0; s < scene.instanceKinematicsScenes.getCount(); ++s) {
            const Daskel::InstanceKinematicsScene* instance = scene.instanceKinematicsScenes[s];
            if (instance == nullptr) {
                lines.push_back("instance none");
                continue;
            }
            std::string line = "instance";
            for (uint64_t i = 0; i < instance->nodeLinkBindings.getCount(); ++i) {
                const Daskel::NodeLinkBinding& binding = instance->nodeLinkBindings[i];
                line += " (" + nameOf(binding.nodeUniqueId) + " " + std::to_string(binding.kinematicsModelIndex) + " " +
                        std::to_string(binding.linkNumber) + ")";
            }
            lines.push_back(line);
        }
    }

    // "model/joint/primitive" positions of a primitive inside the scene, or none.
    static std::string primitiveName(const Daskel::KinematicsScene& scene, const Daskel::JointPrimitive* primitive) {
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

std::vector<std::string> messages(const RecordingErrors& errors) {
    std::vector<std::string> texts;
    for (const RecordedError& error : errors.errors) {
        texts.push_back(error.message);
    }
    return texts;
}

}  // namespace

TEST(KinematicsLoad, SceneOfTheSeedDocument) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    KinematicsWriter writer(loader);
    ASSERT_TRUE(loadText(loader, writer, dataText("kinematics-15.dae"), kUri));
    ASSERT_EQ(writer.dumps.size(), 1u);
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
    EXPECT_EQ(messages(errors),
              (std::vector<std::string>{
                  // This error type has no name.
                  "Error: : Element with sid address \"j1/j1\" referenced in kinematics model "
                  "\"file:///virtual/kin.dae#model1\" is not a joint primitive.",
                  "Error: ERROR_UNRESOLVED_REFERENCE: Node with id \"ghost\" referenced in <bind_joint_axis> in "
                  "<bind_kinematics_model> could not be found.",
              }));
}
