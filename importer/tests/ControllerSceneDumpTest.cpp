// A whole import of a scripted document with a skin over a morph, a morph
// with an animated weight, an animated node and an animated material
// colour, compared with its golden scene dump.
#include "importer/tests/AnimationFixture.h"

namespace ImportTest {
namespace {

// The ids sit at namespace scope because the skin's data is written in a different call of
// writeDocument from the controller that refers to it. BONE takes 10 to stay clear of nodes 1 to 3
// below.
const UniqueId SKIN = id(Daskel::ClassIds::CONTROLLER, 1);
const UniqueId MORPH = id(Daskel::ClassIds::CONTROLLER, 2);
const UniqueId DATA = id(Daskel::ClassIds::SKIN_CONTROLLER_DATA, 1);
const UniqueId BONE = id(Daskel::ClassIds::NODE, 10);

// Load 1 gets the asset and the skin's data and nothing more; any other load gets the asset and
// the rest of the scene.
bool writeDocument(Daskel::IWriter& w, const Load& load)
{
    w.writeGlobalAsset(asset(0.01).get());
    Daskel::SkinController skin(SKIN);
    skin.source = MORPH;
    skin.skinControllerData = DATA;
    fill(skin.joints, std::vector<UniqueId>{BONE});
    if (load.number == 1) {
        Daskel::SkinControllerData data(DATA);
        data.jointsCount = 1;
        // At rest the bone's translation of 20 in z cancels the inverse bind's -20, so the bind
        // shape's 10 is what remains.
        data.bindShapeMatrix = translation(0, 0, 10);
        fill(data.inverseBindMatrices, std::vector<Orvane::Math::Matrix4>{translation(0, 0, -20)});
        // Weights are shared through indices: 0, 1, 0 gives the three vertices 1, 0.5 and 1, each
        // on joint 0. The counts must match the three points of the meshes below.
        const double weights[] = {1, 0.5};
        data.weights.appendValues(weights, 2);
        const uint32_t counts[] = {1, 1, 1};
        data.jointsPerVertex.appendValues(counts, 3);
        const int32_t joints[] = {0, 0, 0};
        data.jointIndices.appendValues(joints, 3);
        const uint32_t weightIndices[] = {0, 1, 0};
        data.weightIndices.appendValues(weightIndices, 3);
        return w.writeSkinControllerData(&data);
    }
    // Raised differs from Base in z alone and Wide in x and y alone, so the two morph targets can
    // be told apart in the result.
    writeMesh(w, 1, "Base", {0, 0, 0, 100, 0, 0, 0, 100, 0});
    writeMesh(w, 2, "Raised", {0, 0, 50, 100, 0, 50, 0, 100, 50});
    writeMesh(w, 3, "Wide", {0, 0, 0, 200, 0, 0, 0, 200, 0});

    // 1: a Bezier curve for a translation's X; 2: a step curve for a morph weight; 3: a red-green-blue curve.
    auto x = curve(1, Curve::INTERPOLATION_BEZIER, {0, 2}, {0, 100}, {Curve::PHYSICAL_DIMENSION_LENGTH});
    // Tangents are absolute time and value pairs. Between the keys the curve runs from (0, 0)
    // through (0.5, 50) and (1.5, 50) to (2, 100), which gives 50 at time 1.
    tangents(*x, {-0.5f, -50, 1.5f, 50}, {0.5f, 50, 2.5f, 150});
    w.writeAnimation(x.get());
    w.writeAnimation(curve(2, Curve::INTERPOLATION_STEP, {0, 1}, {0, 1}, {Curve::PHYSICAL_DIMENSION_NUMBER}).get());
    w.writeAnimation(curve(3, Curve::INTERPOLATION_LINEAR, {0, 1}, {1, 0, 0, 0, 0, 1}, {4, 4, 4}).get());
    // List n holds curve n; the morph weights, the diffuse colour and the bone's translation refer
    // to these lists by id.
    w.writeAnimationList(animationList(1, {{1, 3}}).get());
    w.writeAnimationList(animationList(2, {{2, 15, 1}}).get());
    w.writeAnimationList(animationList(3, {{3, 6}}).get());

    Daskel::MorphController morph(MORPH);
    morph.source = id(Daskel::ClassIds::GEOMETRY, 1);
    fill(morph.morphTargets, std::vector<UniqueId>{id(Daskel::ClassIds::GEOMETRY, 2), id(Daskel::ClassIds::GEOMETRY, 3)});
    const float weights[] = {0.3f, 0};
    morph.morphWeights.appendValues(weights, 2);
    morph.morphWeights.animationList = listId(2);
    w.writeController(&morph);
    w.writeController(&skin);

    auto paint = effect(1, "paint", Daskel::EffectCommon::SHADER_BLINN);
    setColor(paint->commonEffects[0]->diffuse, 1, 0, 0);
    paint->commonEffects[0]->diffuse.color.animationList = listId(3);
    w.writeEffect(paint.get());
    Daskel::Material material(id(Daskel::ClassIds::MATERIAL, 1));
    material.instantiatedEffect = paint->getUniqueId();
    w.writeMaterial(&material);

    std::vector<std::unique_ptr<Daskel::Node>> roots;
    // Each node is completed before it moves into roots, as its pointer is null afterwards.
    auto bone = std::make_unique<Daskel::Node>(BONE);
    bone->name = "Bone";
    bone->type = Daskel::Node::JOINT;
    auto* move = new Daskel::Translate(0, 0, 20);
    move->animationList = listId(1);
    bone->transformations().append(move);
    roots.push_back(std::move(bone));
    auto skinned = node(1, "Skinned");
    instanceController(*skinned, SKIN);
    roots.push_back(std::move(skinned));
    auto morphed = node(2, "Morphed");
    instanceController(*morphed, MORPH);
    roots.push_back(std::move(morphed));
    auto painted = node(3, "Painted");
    // The painted mesh is Wide, used here as plain geometry as well as a morph target.
    bind(instanceGeometry(*painted, id(Daskel::ClassIds::GEOMETRY, 3)), 1, material.getUniqueId());
    roots.push_back(std::move(painted));
    w.writeVisualScene(visualScene(1, std::move(roots)).get());
    return true;
}

class ControllerSceneDumpTest : public ImportTestBase {};

TEST_F(ControllerSceneDumpTest, ScriptedControllersGiveTheGoldenScene)
{
    ASSERT_TRUE(importDocument(writeDocument));
    expectGoldenScene("controllers.json");
}

}  // namespace
}  // namespace ImportTest
