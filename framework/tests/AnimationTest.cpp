#include "framework/Animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Daskel::AnimationCurve;
using Daskel::SkinControllerData;
using Daskel::UniqueId;

// What a check hands its caller of its first problem: the first printed line without its
// "ERROR: [name] " and its line end.
std::string firstLineText(const std::string& output, const std::string& name) {
    const std::string prefix = "ERROR: [" + name + "] ";
    if (output.rfind(prefix, 0) != 0) {
        return "";
    }
    return output.substr(prefix.size(), output.find('\n') - prefix.size());
}

void fill(Daskel::FloatOrDoubleArray& list, uint64_t count) {
    const std::vector<float> values(count, 0.5f);
    list.appendValues(values.data(), count);
}

// A curve with keys, dimension and values for each array.
std::unique_ptr<AnimationCurve> makeCurve(uint64_t keys, uint64_t dimension, uint64_t outputs,
                                          AnimationCurve::InterpolationType type,
                                          const std::vector<int32_t>& perKeyTypes, uint64_t inTangents,
                                          uint64_t outTangents) {
    auto curve = std::make_unique<AnimationCurve>(UniqueId(395, 0, 0));
    curve->name = "anim";
    fill(curve->inputValues, keys);
    curve->outDimension = dimension;
    fill(curve->outputValues, outputs);
    curve->interpolationType = type;
    for (int32_t perKey : perKeyTypes) {
        curve->interpolationTypes.append(perKey);
    }
    fill(curve->inTangentValues, inTangents);
    fill(curve->outTangentValues, outTangents);
    return curve;
}

struct CurveCase {
    std::string name;
    std::unique_ptr<AnimationCurve> curve;
    int32_t problems;
    std::string output;
    // The text of a first problem that prints no line.
    std::string unprinted = "";
};

TEST(ValidateAnimationCurveTest, ProblemsAndLines) {
    using C = AnimationCurve;
    std::vector<CurveCase> cases;
    cases.push_back({"no keys and no dimension", makeCurve(0, 0, 0, C::INTERPOLATION_LINEAR, {}, 0, 0), 2,
                     "ERROR: [anim] Animation curve has no keys.\n"
                     "ERROR: [anim] Animation curve has no dimension.\n"});
    cases.push_back({"keys but no dimension", makeCurve(4, 0, 0, C::INTERPOLATION_LINEAR, {}, 0, 0), 1,
                     "ERROR: [anim] Animation curve has no dimension.\n"});
    cases.push_back({"no keys", makeCurve(0, 3, 5, C::INTERPOLATION_LINEAR, {}, 9, 9), 1,
                     "ERROR: [anim] Animation curve has no keys.\n"});
    cases.push_back({"valid linear", makeCurve(4, 3, 12, C::INTERPOLATION_LINEAR, {}, 0, 0), 0, ""});
    cases.push_back({"output count mismatch is silent", makeCurve(4, 3, 11, C::INTERPOLATION_LINEAR, {}, 0, 0), 1,
                     "", "Found 11 output values for 4 keys of dimension 3"});
    cases.push_back({"bezier without tangents", makeCurve(4, 1, 4, C::INTERPOLATION_BEZIER, {}, 0, 0), 2,
                     "ERROR: [anim] Found 0 IN tangent values for 8 tangents\n"
                     "ERROR: [anim] Found 0 OUT tangent values for 8 tangents\n"});
    cases.push_back({"valid bezier", makeCurve(4, 1, 4, C::INTERPOLATION_BEZIER, {}, 8, 8), 0, ""});
    // One tangent value per key and dimension, as older documents and many exporters write them.
    cases.push_back({"bezier with one tangent value per key", makeCurve(4, 2, 8, C::INTERPOLATION_BEZIER, {}, 8, 16),
                     0, ""});
    cases.push_back({"hermite with one tangent value per key", makeCurve(3, 1, 3, C::INTERPOLATION_HERMITE, {}, 3, 3),
                     0, ""});
    cases.push_back({"bezier with three tangent values per two keys",
                     makeCurve(2, 1, 2, C::INTERPOLATION_BEZIER, {}, 3, 4), 1,
                     "ERROR: [anim] Found 3 IN tangent values for 4 tangents\n"});
    cases.push_back({"hermite with wrong out tangents", makeCurve(2, 2, 4, C::INTERPOLATION_HERMITE, {}, 8, 7), 1,
                     "ERROR: [anim] Found 7 OUT tangent values for 8 tangents\n"});
    cases.push_back({"linear with tangents", makeCurve(2, 1, 2, C::INTERPOLATION_LINEAR, {}, 4, 0), 1,
                     "ERROR: [anim] Found 4 IN tangent values for 0 tangents\n"});
    cases.push_back({"mixed with hermite needs tangents",
                     makeCurve(3, 1, 3, C::INTERPOLATION_MIXED,
                               {C::INTERPOLATION_LINEAR, C::INTERPOLATION_HERMITE, C::INTERPOLATION_STEP}, 0, 6),
                     1, "ERROR: [anim] Found 0 IN tangent values for 6 tangents\n"});
    cases.push_back({"mixed without tangent types",
                     makeCurve(2, 1, 2, C::INTERPOLATION_MIXED, {C::INTERPOLATION_LINEAR, C::INTERPOLATION_STEP}, 0,
                               0),
                     0, ""});
    cases.push_back({"mixed with too few types",
                     makeCurve(3, 1, 3, C::INTERPOLATION_MIXED, {C::INTERPOLATION_LINEAR}, 0, 0), 1,
                     "ERROR: [anim] Found 1 interpolation types for 3 keys\n"});
    cases.push_back({"linear carrying per-key types",
                     makeCurve(2, 1, 2, C::INTERPOLATION_LINEAR, {C::INTERPOLATION_LINEAR, C::INTERPOLATION_BEZIER},
                               0, 0),
                     1, "ERROR: [anim] Found 2 mixed interpolation types (expected only one type).\n"});
    for (CurveCase& test : cases) {
        testing::internal::CaptureStdout();
        const int32_t printed = Daskel::validateAnimationCurve(test.curve.get(), true);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, test.problems) << test.name;
        EXPECT_EQ(output, test.output) << test.name;

        testing::internal::CaptureStdout();
        std::string first;
        const int32_t silent = Daskel::validateAnimationCurve(test.curve.get(), false, &first);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << test.name;
        EXPECT_EQ(silent, test.problems) << test.name;
        EXPECT_EQ(first, test.unprinted.empty() ? firstLineText(test.output, "anim") : test.unprinted) << test.name;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(validateAnimationCurve(nullptr, true), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ValidateAnimationCurveTest, DoubleValuesCountLikeFloats) {
    AnimationCurve curve(UniqueId(395, 1, 0));
    curve.name = "d";
    const double times[] = {0.0, 1.0};
    curve.inputValues.appendValues(times, 2);
    curve.outDimension = 1;
    curve.outputValues.appendValues(times, 2);
    curve.interpolationType = AnimationCurve::INTERPOLATION_STEP;
    EXPECT_EQ(Daskel::validateAnimationCurve(&curve, false), 0);
}

std::unique_ptr<SkinControllerData> makeSkin(uint64_t joints, uint64_t matrices, const std::vector<uint32_t>& perVertex,
                                             const std::vector<uint32_t>& weightIndices, uint64_t weights,
                                             const std::vector<int32_t>& jointIndices) {
    auto skin = std::make_unique<SkinControllerData>(UniqueId(1001, 0, 0));
    skin->name = "skin";
    skin->jointsCount = joints;
    skin->inverseBindMatrices.allocMemory(matrices);
    skin->inverseBindMatrices.setCount(matrices);
    for (uint32_t value : perVertex) {
        skin->jointsPerVertex.append(value);
    }
    for (uint32_t value : weightIndices) {
        skin->weightIndices.append(value);
    }
    fill(skin->weights, weights);
    for (int32_t value : jointIndices) {
        skin->jointIndices.append(value);
    }
    return skin;
}

struct SkinCase {
    std::string name;
    std::unique_ptr<SkinControllerData> skin;
    int32_t problems;
    std::string output;
};

TEST(ValidateSkinControllerDataTest, ProblemsAndLines) {
    std::vector<SkinCase> cases;
    cases.push_back({"valid", makeSkin(2, 2, {1, 2}, {0, 1, 2}, 3, {0, 1, -1}), 0, ""});
    cases.push_back({"weight index outside", makeSkin(2, 2, {1, 2}, {0, 1, 5}, 3, {0, 1, 1}), 1,
                     "ERROR: [skin] weight index 2=5 points outside of weight array of length 3\n"});
    cases.push_back({"bind matrices", makeSkin(3, 2, {1}, {0}, 1, {2}), 1,
                     "ERROR: [skin] found 2 bind matrices and 3 joints\n"});
    cases.push_back({"pair counts", makeSkin(2, 2, {2, 2}, {0, 0, 0}, 1, {0, 1}), 2,
                     "ERROR: [skin] found 4 joint-Vertex Pairs and 3 weights\n"
                     "ERROR: [skin] found 4 joint-Vertex Pairs and 2 joint indices\n"});
    cases.push_back({"joint index outside by absolute value", makeSkin(2, 2, {2}, {0, 0}, 1, {-2, 3}), 2,
                     "ERROR: [skin] joint index 0=2 points outside of joint array of length 2\n"
                     "ERROR: [skin] joint index 1=3 points outside of joint array of length 2\n"});
    cases.push_back({"all at once", makeSkin(1, 0, {1}, {4, 4}, 2, {}), 5,
                     "ERROR: [skin] found 0 bind matrices and 1 joints\n"
                     "ERROR: [skin] found 1 joint-Vertex Pairs and 2 weights\n"
                     "ERROR: [skin] weight index 0=4 points outside of weight array of length 2\n"
                     "ERROR: [skin] weight index 1=4 points outside of weight array of length 2\n"
                     "ERROR: [skin] found 1 joint-Vertex Pairs and 0 joint indices\n"});
    cases.push_back({"smallest joint index", makeSkin(2, 2, {1}, {0}, 1, {INT32_MIN}), 1,
                     "ERROR: [skin] joint index 0=-2147483648 points outside of joint array of length 2\n"});
    for (SkinCase& test : cases) {
        testing::internal::CaptureStdout();
        const int32_t printed = Daskel::validateSkinControllerData(test.skin.get(), true);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, test.problems) << test.name;
        EXPECT_EQ(output, test.output) << test.name;

        testing::internal::CaptureStdout();
        std::string first;
        EXPECT_EQ(Daskel::validateSkinControllerData(test.skin.get(), false, &first), test.problems) << test.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << test.name;
        EXPECT_EQ(first, firstLineText(test.output, "skin")) << test.name;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(validateSkinControllerData(nullptr, true), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(SkinControllerDataTest, Defaults) {
    const SkinControllerData skin(UniqueId(1001, 0, 0));
    EXPECT_EQ(skin.jointsCount, 0u);
    EXPECT_TRUE(skin.bindShapeMatrix.isIdentity());
    EXPECT_EQ(skin.inverseBindMatrices.getFlags(), 0u);
    EXPECT_EQ(skin.weights.getType(), Daskel::FloatOrDoubleArray::DATA_TYPE_UNKNOWN);
    EXPECT_EQ(skin.jointsPerVertex.getFlags(), 3u);
    EXPECT_EQ(skin.jointIndices.getFlags(), 3u);
}

TEST(ControllerTest, CopiesOfSkinAndMorphControllers) {
    Daskel::SkinController skin(UniqueId(399, 0, 0));
    EXPECT_EQ(skin.getControllerType(), Daskel::Controller::SKIN_CONTROLLER);
    EXPECT_FALSE(skin.source.isValid());
    skin.source = UniqueId(359, 1, 0);
    skin.skinControllerData = UniqueId(1001, 0, 0);
    skin.joints.allocMemory(2);
    skin.joints.setCount(2);
    skin.joints[0] = UniqueId(424, 1, 0);
    skin.joints[1] = UniqueId(424, 2, 0);
    const Daskel::SkinController skinCopy(skin);
    skin.joints.releaseMemory();
    EXPECT_EQ(skinCopy.getUniqueId(), UniqueId(399, 0, 0));
    EXPECT_EQ(skinCopy.source, UniqueId(359, 1, 0));
    EXPECT_EQ(skinCopy.skinControllerData, UniqueId(1001, 0, 0));
    ASSERT_EQ(skinCopy.joints.getCount(), 2u);
    EXPECT_EQ(skinCopy.joints[1], UniqueId(424, 2, 0));

    Daskel::MorphController morph(UniqueId(399, 1, 0));
    EXPECT_EQ(morph.getControllerType(), Daskel::Controller::MORPH_CONTROLLER);
    EXPECT_EQ(morph.morphTargets.getFlags(), 0u);
    EXPECT_EQ(morph.morphMethod, Daskel::MorphController::NORMALIZED);
    morph.morphMethod = Daskel::MorphController::RELATIVE;
    morph.name = "morph";
    const float weights[] = {0.25f, 0.75f};
    morph.morphWeights.appendValues(weights, 2);
    morph.morphWeights.animationList = UniqueId(1000, 0, 0);
    morph.morphTargets.allocMemory(2);
    morph.morphTargets.setCount(2);
    morph.morphTargets[0] = UniqueId(359, 5, 0);
    const Daskel::MorphController morphCopy(morph);
    EXPECT_EQ(morphCopy.getControllerType(), Daskel::Controller::MORPH_CONTROLLER);
    EXPECT_EQ(morphCopy.name, "morph");
    EXPECT_EQ(morphCopy.morphWeights.getValuesCount(), 2u);
    EXPECT_EQ(morphCopy.morphWeights.animationList, UniqueId(1000, 0, 0));
    EXPECT_EQ(morphCopy.morphTargets[0], UniqueId(359, 5, 0));
    EXPECT_EQ(morphCopy.morphMethod, Daskel::MorphController::RELATIVE);
}

TEST(AnimationListTest, CopyClonesTheBindings) {
    Daskel::AnimationList list(UniqueId(1000, 3, 0));
    list.bindings.append({UniqueId(395, 0, 0), 2, 0, 0});
    list.bindings.append({UniqueId(395, 1, 0), Daskel::AnimationBinding::ARRAY_ELEMENT_2D, 3, 4});
    const Daskel::AnimationList copy(list);
    EXPECT_EQ(copy.getUniqueId(), UniqueId(1000, 3, 0));
    ASSERT_EQ(copy.bindings.getCount(), 2u);
    EXPECT_NE(copy.bindings.getData(), list.bindings.getData());
    EXPECT_EQ(copy.bindings[1].animation, UniqueId(395, 1, 0));
    EXPECT_EQ(copy.bindings[1].animationClass, 16);
    EXPECT_EQ(copy.bindings[1].firstIndex, 3u);
    EXPECT_EQ(copy.bindings[1].secondIndex, 4u);
}

TEST(AnimationCurveTest, Defaults) {
    const AnimationCurve curve(UniqueId(395, 0, 0));
    EXPECT_EQ(curve.getAnimationType(), Daskel::Animation::ANIMATION_CURVE);
    EXPECT_EQ(curve.inPhysicalDimension, AnimationCurve::PHYSICAL_DIMENSION_UNKNOWN);
    EXPECT_EQ(curve.outDimension, 0u);
    EXPECT_EQ(curve.interpolationType, AnimationCurve::INTERPOLATION_UNKNOWN);
    EXPECT_EQ(curve.outPhysicalDimensions.getFlags(), 3u);
    EXPECT_EQ(curve.inputValues.getType(), Daskel::FloatOrDoubleArray::DATA_TYPE_UNKNOWN);
    EXPECT_EQ(curve.getKeyCount(), 0u);
}

}  // namespace
