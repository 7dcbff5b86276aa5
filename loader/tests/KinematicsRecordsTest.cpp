// Kinematics records, their resolution through instances, and the scene loader's
// kinematics instance (fed directly: no COLLADA 1.5 parser yet).
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "loader/KinematicsRecords.h"
#include "loader/PartLoaders.h"

#include <gtest/gtest.h>

namespace {

// A file loader with no parsed document behind it, which the tests feed by hand. The order of the
// members matters: file is built from loader and errorAdapter, so both must be declared before it,
// and it is destroyed before them.
struct FileFixture {
    Morrask::DocumentLoader loader{nullptr};
    Morrask::SaxParserErrorHandler errorAdapter{nullptr};
    Morrask::FileLoader file{loader, Orvane::URI("file:///k/doc.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                             loader.loadedKinds()};
};

// The caller owns the parameter and hands it on by moving it into addParamValue.
std::unique_ptr<Morrask::KinematicsParamValue> floatValue(const char* sid, double value) {
    auto parameter = std::make_unique<Morrask::KinematicsParamValue>();
    parameter->kind = Morrask::KinematicsParamValue::FLOAT;
    parameter->floatValue = value;
    parameter->sid = sid;
    return parameter;
}

}  // namespace

TEST(KinematicsRecords, TheFirstValueOfASidStaysAndCopiesAreDeep) {
    Morrask::KinematicsInstanceData instance;
    Morrask::addParamValue(instance, floatValue("a", 1.0));
    // The sid "a" is already taken, so this value is dropped: the three calls leave two
    // parameters, and "a" still reads 1.0.
    Morrask::addParamValue(instance, floatValue("a", 2.0));
    auto address = std::make_unique<Morrask::KinematicsParamValue>();
    address->kind = Morrask::KinematicsParamValue::SID_ADDRESS;
    address->address = new Morrask::SidAddress("m/j.axis");
    address->sid = "b";
    Morrask::addParamValue(instance, std::move(address));
    ASSERT_EQ(instance.parameters.size(), 2u);
    EXPECT_EQ(instance.parameters.at("a")->floatValue, 1.0);
    const Morrask::KinematicsInstanceData copy(instance);
    // Different pointers with the same text: the copy holds an address of its own, so destroying
    // the one in instance below does not touch it.
    EXPECT_NE(copy.parameters.at("b")->address, instance.parameters.at("b")->address);
    EXPECT_EQ(copy.parameters.at("b")->address->toString(), "m/j.axis");
    Morrask::destroyVariantValue(*instance.parameters.at("b"));
    EXPECT_EQ(instance.parameters.at("b")->address, nullptr);

    Morrask::BindAxisHolder axis;
    Morrask::setBindValueText(axis, "first");
    // The second text replaces the first instead of being appended to it.
    Morrask::setBindValueText(axis, "second");
    EXPECT_EQ(*axis.parameterName, "second");
    Morrask::releaseBindValue(axis);
    EXPECT_EQ(axis.kind, Morrask::BindAxisHolder::NONE);
}

TEST(KinematicsRecords, AnAddressContinuesInsideTheInstantiatedModel) {
    FileFixture f;
    // The model: id "model" with a joint "j" holding an axis "axis0".
    f.file.addToSidTree("model", nullptr);
    // A null id with a sid nests the new node under the one added last, which gives model/j/axis0.
    // The three moves up match the three additions; with fewer of them "system" would land inside
    // the model.
    f.file.addToSidTree(nullptr, "j");
    Morrask::SidTreeNode* axis = f.file.addToSidTree(nullptr, "axis0");
    f.file.moveUpInSidTree();
    f.file.moveUpInSidTree();
    f.file.moveUpInSidTree();
    // The articulated system instantiates it under the sid "inst".
    f.file.addToSidTree("system", nullptr);
    Morrask::SidTreeNode* instanceNode = f.file.addToSidTree(nullptr, "inst");
    Morrask::IntermediateInstance instance(Orvane::URI("file:///k/doc.dae#model"), Daskel::UniqueId::INVALID);
    instanceNode->setTarget(static_cast<Morrask::IntermediateTargetable*>(&instance), Morrask::SID_TARGET_INTERMEDIATE);
    // "inst" has no child "j" of its own. The lookup goes on at the node that the fragment of the
    // instance's URL names, "model", and finds j/axis0 there.
    EXPECT_EQ(f.file.resolveSid(Morrask::SidAddress("system/inst/j/axis0")), axis);
    // A sid that the model lacks gives null, not the last node that was reached.
    EXPECT_EQ(f.file.resolveSid(Morrask::SidAddress("system/inst/j/none")), nullptr);
}

TEST(SceneLoader, KinematicsInstancesCollectTheirBoundModels) {
    FileFixture f;
    // Only kmA and kmB are given an id here. The targets kmZ/j and null lead to no known model, so
    // four bindings leave two bound nodes.
    const Daskel::UniqueId modelA = f.file.getUniqueIdById("kmA", Daskel::ClassIds::NODE);
    const Daskel::UniqueId modelB = f.file.getUniqueIdById("kmB", Daskel::ClassIds::NODE);
    LoaderTest::RecordingWriter writer;
    Morrask::SceneLoader scene(&f.file);
    // Two instances: both records go on, the scene keeps one instance with the models of both.
    const char* const targets[][2] = {{"kmA/j1/axis", "kmZ/j"}, {"kmB", nullptr}};
    for (const auto& pair : targets) {
        const Orvane::URI url("#ks");
        const Morrask::InstanceAttributes instance{0, url};
        ASSERT_TRUE(scene.begin_instance_kinematics_scene(instance));
        for (const char* target : pair) {
            ASSERT_TRUE(scene.begin_bind_joint_axis(Morrask::BindJointAxisAttributes{target}));
            // Text may arrive in pieces, which are joined until end_axis. The value comes through
            // the same data_param, so the collected text must be empty again by then, or "v" would
            // read "axisv".
            scene.data_param("ax", 2);
            scene.data_param("is", 2);
            scene.end_axis();
            scene.data_param("v", 1);
            scene.end_value();
            scene.end_bind_joint_axis();
        }
        scene.end_instance_kinematics_scene();
    }
    const auto& records = f.loader.kinematicsData().instanceKinematicsScenes;
    ASSERT_EQ(records.size(), 2u);
    // The bare fragment "#ks" has been resolved against the URI of the file.
    EXPECT_EQ(records[0]->url.getURIString(), "file:///k/doc.dae#ks");
    ASSERT_EQ(records[0]->bindings.size(), 2u);
    EXPECT_EQ(records[0]->bindings[0]->target.toString(), "kmA/j1/axis");
    EXPECT_EQ(*records[0]->bindings[0]->axis.parameterName, "axis");
    EXPECT_EQ(*records[0]->bindings[0]->value.parameterName, "v");
    ASSERT_NE(scene.getScene()->instanceKinematicsScene, nullptr);
    const auto& bound = scene.getScene()->instanceKinematicsScene->boundNodes;
    ASSERT_EQ(bound.getCount(), 2u);
    EXPECT_EQ(bound[0], modelA);
    EXPECT_EQ(bound[1], modelB);
}
