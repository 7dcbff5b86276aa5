#include "framework/Kinematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Daskel::JointPrimitive;
using Daskel::UniqueId;

// Records its own destruction and owns one operand.
class RecordingNode : public FormulaNode {
public:
    // Takes ownership of the operand, which has to come from new. The log is only borrowed and has
    // to outlive the node.
    RecordingNode(int id, std::vector<int>* log, RecordingNode* operand = nullptr)
        : mId(id), mLog(log), mOperand(operand) {}
    // The body runs before the members are destroyed, so a node logs its own id ahead of its
    // operand's.
    ~RecordingNode() override { mLog->push_back(mId); }

    bool accept(FormulaNodeVisitor&) override { return false; }
    NodeType getType() const override { return CONSTANT; }
    // The clone logs to the same list but gets no operand, so it stands for this single node and
    // not for the tree below it.
    FormulaNode* clone(int32_t) const override { return new RecordingNode(mId, mLog); }

private:
    int mId;
    std::vector<int>* mLog;
    std::unique_ptr<RecordingNode> mOperand;
};

TEST(JointPrimitiveTest, LimitsStartAsNaN) {
    const JointPrimitive primitive(UniqueId(1005, 0, 0), JointPrimitive::REVOLUTE);
    EXPECT_EQ(primitive.getType(), JointPrimitive::REVOLUTE);
    EXPECT_TRUE(std::isnan(primitive.limitMin));
    EXPECT_TRUE(std::isnan(primitive.limitMax));
    // A NaN never equals itself, so only a NaN test finds a missing limit.
    EXPECT_FALSE(primitive.limitMin == primitive.limitMin);
    for (float value : primitive.otherLimits) {
        EXPECT_TRUE(std::isnan(value));
    }
    for (float value : primitive.values.values) {
        EXPECT_TRUE(std::isnan(value));
    }
    // Unlike the limits, the axis starts at zero and not at NaN.
    EXPECT_EQ(primitive.axis[0], 0.0);
}

TEST(JointTest, CopyOwnsItsPrimitives) {
    auto joint = std::make_unique<Daskel::Joint>(UniqueId(1004, 0, 0));
    joint->originalId = "j";
    joint->name = "joint";
    auto* primitive = new JointPrimitive(UniqueId(1005, 0, 0), JointPrimitive::PRISMATIC);
    primitive->axis[2] = 1.0;
    // Only the lower limit is set, so the copy has to carry both a real limit and a missing one.
    primitive->limitMin = -1.0f;
    joint->jointPrimitives.append(primitive);
    const Daskel::Joint copy(*joint);
    // Frees the original joint and its primitives, so the checks below can only succeed on
    // primitives the copy owns.
    joint.reset();
    EXPECT_EQ(copy.getUniqueId(), UniqueId(1004, 0, 0));
    EXPECT_EQ(copy.name, "joint");
    ASSERT_EQ(copy.jointPrimitives.getCount(), 1u);
    EXPECT_EQ(copy.jointPrimitives[0]->getUniqueId(), UniqueId(1005, 0, 0));
    EXPECT_EQ(copy.jointPrimitives[0]->getType(), JointPrimitive::PRISMATIC);
    EXPECT_EQ(copy.jointPrimitives[0]->axis[2], 1.0);
    EXPECT_EQ(copy.jointPrimitives[0]->limitMin, -1.0f);
    EXPECT_TRUE(std::isnan(copy.jointPrimitives[0]->limitMax));

    // A model's use of a joint gets an id of its own; the primitives keep theirs.
    Daskel::Joint use(copy);
    // The id is a plain writable field. Changing it here affects neither the joint it was copied
    // from nor the primitives.
    use.uniqueId = UniqueId(1004, 8, 0);
    EXPECT_EQ(use.getUniqueId(), UniqueId(1004, 8, 0));
    EXPECT_EQ(use.jointPrimitives[0]->getUniqueId(), UniqueId(1005, 0, 0));
    EXPECT_EQ(copy.getUniqueId(), UniqueId(1004, 0, 0));
}

TEST(FormulaTest, DestroyingAFormulaDestroysItsExpressionTrees) {
    std::vector<int> log;
    {
        Daskel::Formula formula(UniqueId(1002, 0, 0));
        EXPECT_EQ(formula.parameters.getCount(), 0u);
        EXPECT_EQ(formula.expressions.getFlags(), 3u);
        // Node 1 holds node 2 as its operand, so a single append hands over the whole tree. On
        // destruction it logs 1 and then 2, before the second expression logs 3.
        formula.expressions.append(new RecordingNode(1, &log, new RecordingNode(2, &log)));
        formula.expressions.append(new RecordingNode(3, &log));
        auto* parameter = new Daskel::FormulaParameter(Daskel::FormulaParameter::FLOAT, "p");
        parameter->floatValue = 2.5f;
        formula.parameters.append(parameter);
        EXPECT_EQ(formula.parameters[0]->sid, "p");
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(FormulaTest, FormulasOwnTheirFormulas) {
    std::vector<int> log;
    {
        Daskel::Formulas formulas;
        auto* formula = new Daskel::Formula(UniqueId(1002, 1, 0));
        formula->expressions.append(new RecordingNode(7, &log));
        formulas.append(formula);
        // This formula has no expressions, so it adds nothing to the log and shows that an empty
        // one can be destroyed too.
        formulas.append(new Daskel::Formula(UniqueId(1002, 2, 0)));
    }
    // Deletion goes down two levels, from the list to the formula and from there to its
    // expression.
    EXPECT_EQ(log, std::vector<int>{7});
}

TEST(KinematicsSceneTest, OwnsModelsControllersAndInstances) {
    Daskel::KinematicsScene scene;
    auto* model = new Daskel::KinematicsModel(UniqueId(1006, 0, 0));
    auto* joint = new Daskel::Joint(UniqueId(1004, 1, 0));
    auto* primitive = new JointPrimitive(UniqueId(1005, 1, 0), JointPrimitive::REVOLUTE);
    joint->jointPrimitives.append(primitive);
    model->joints.append(joint);
    // The arguments are the link number and the joint index, as the checks at the end read them
    // back.
    auto* placement = new Daskel::JointPlacement(3, 0);
    placement->transformations.append(new Daskel::Translate(1, 0, 0));
    placement->transformations.append(new Daskel::Rotate(0, 0, 1, 45));
    model->jointPlacements.append(placement);
    model->baseLinks.append(3);
    scene.kinematicsModels.append(model);

    auto* controller = new Daskel::KinematicsController(UniqueId(1007, 0, 0));
    EXPECT_EQ(controller->kinematicsModels.getFlags(), 3u);
    EXPECT_EQ(controller->kinematicsModels.getData(), nullptr);
    controller->kinematicsModels.allocMemory(1);
    // Allocating makes room for the element; the count is set separately before the slot is
    // filled.
    controller->kinematicsModels.setCount(1);
    // The controller stores the model's id, not a pointer, so it takes no part in owning the
    // model.
    controller->kinematicsModels[0] = model->getUniqueId();
    // The joint already owns this primitive, so the axis entry only points to it. It must not be
    // deleted through the entry, and it is valid only as long as the model that holds the joint.
    controller->axisInfos.append({primitive, true, false, 2});
    EXPECT_EQ(controller->axisInfos.getFlags(), 3u);
    EXPECT_TRUE(std::isnan(controller->firstValues.values[0]));
    scene.kinematicsControllers.append(controller);
    scene.instanceKinematicsScenes.append(new Daskel::InstanceKinematicsScene(UniqueId(1008, 0, 0)));

    // The placement appended as a JointPlacement is read here as a LinkRecord, by reference, so
    // nothing is copied.
    const Daskel::KinematicsModel::LinkRecord& link = *model->jointPlacements[0];
    EXPECT_EQ(link.linkNumber, 3u);
    EXPECT_EQ(link.jointIndex, 0u);
    EXPECT_EQ(link.transformations.getCount(), 2u);
    const Daskel::KinematicsController::AxisInfo& axis = controller->axisInfos[0];
    EXPECT_EQ(axis.jointPrimitive, primitive);
    EXPECT_TRUE(axis.active);
    EXPECT_EQ(axis.index, 2);
    EXPECT_EQ(scene.reserved.getCount(), 0u);
}

}  // namespace
