// Binding imported controllers: node transforms (the position-rotation-scale
// pattern and the whole-matrix case), material colours and the colour
// sub-animation search.
#include "importer/tests/AnimationFixture.h"

#include "base/Math.h"

#include "importer/AnimationAssigner.h"

#include "host/sdk/Materials.h"

namespace ImportTest {
namespace {

// Builds small documents in memory, imports them and checks which controllers end up on a node's
// transform or a material's colours. A test writes curves and animation lists, hangs the lists on
// transformations or colours, and reads the result back from the scene. Controllers are compared
// by pointer with those the last import recorded per animation, which tells a converted copy from
// the recorded controller itself. Recorded float curves stay in the document's units, so a length
// or angle needs a copy, while a colour or a whole matrix takes the recorded controller. The last
// test imports nothing and searches a hand-built tree of parts for a colour.
constexpr int32_t LENGTH = Curve::PHYSICAL_DIMENSION_LENGTH;
constexpr int32_t NUMBER = Curve::PHYSICAL_DIMENSION_NUMBER;
constexpr int32_t ANGLE = Curve::PHYSICAL_DIMENSION_ANGLE;

// Animations: 1 one value (a length), 2 one angle, 3 three lengths, 4 a matrix.
void writeCurves(Daskel::IWriter& w)
{
    w.writeAnimation(curve(1, Curve::INTERPOLATION_LINEAR, {0, 1}, {0, 100}, {LENGTH}).get());
    w.writeAnimation(curve(2, Curve::INTERPOLATION_LINEAR, {0, 1}, {0, 90}, {ANGLE}).get());
    w.writeAnimation(curve(3, Curve::INTERPOLATION_LINEAR, {0, 1}, {1, 1, 1, 2, 3, 4}, {LENGTH, LENGTH, LENGTH}).get());
    // Two row-major 4x4 matrices, one per key: identity at 0 s and a move of 500 along X at 1 s.
    std::vector<float> matrices = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                   1, 0, 0, 500, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<int32_t> dimensions(16, NUMBER);
    // Elements 3, 7 and 11 are the translation column of a row-major matrix, the only part that is
    // a length; the other thirteen stay plain numbers.
    dimensions[3] = dimensions[7] = dimensions[11] = LENGTH;
    w.writeAnimation(curve(4, Curve::INTERPOLATION_LINEAR, {0, 1}, matrices, dimensions).get());
}

// One transformation of a node, animated through list `list` when it is not 0.
struct Step {
    Daskel::Transformation::TransformationType kind;
    // Read for a ROTATE step only; importNode gives the other kinds fixed values and ignores it.
    double axis[3];
    uint64_t list;
};

class AnimationAssignTest : public ImportTestBase {
protected:
    // Imports node "N" with the steps and the lists, in a document in centimetres; its transform controller.
    Control* importNode(std::vector<Step> steps, std::vector<std::unique_ptr<Daskel::AnimationList>> lists)
    {
        // The lists are move-only, so a lambda that held them directly could not be copied. The
        // shared pointer keeps it copyable and leaves the lists alive while the import runs it.
        auto shared = std::make_shared<std::vector<std::unique_ptr<Daskel::AnimationList>>>(std::move(lists));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function returns a pointer.
        EXPECT_TRUE(importDocument([steps, shared](Daskel::IWriter& w, const Load& load) {
            w.writeGlobalAsset(asset(0.01).get());
            // The lambda runs for more than one load. Each gets the asset with its unit, but the
            // curves, lists and scene are written in load 0 alone.
            if (load.number != 0)
                return true;
            writeCurves(w);
            for (auto& l : *shared)
                w.writeAnimationList(l.get());
            auto n = node(1, "N");
            for (const Step& s : steps) {
                Daskel::Transformation* t = nullptr;
                // The static values matter to the checks: the translation is (1, 2, 3) cm,
                // rotations have angle 0 and scales are 1. Any kind not named here, MATRIX among
                // them, becomes a default-constructed matrix.
                switch (s.kind) {
                case Daskel::Transformation::TRANSLATE: t = new Daskel::Translate(1, 2, 3); break;
                case Daskel::Transformation::ROTATE: t = new Daskel::Rotate(s.axis[0], s.axis[1], s.axis[2], 0); break;
                case Daskel::Transformation::SCALE: t = new Daskel::Scale(1, 1, 1); break;
                default: t = new Daskel::Matrix(); break;
                }
                if (s.list != 0)
                    t->animationList = listId(s.list);
                n->transformations().append(t);
            }
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            roots.push_back(std::move(n));
            w.writeVisualScene(visualScene(1, std::move(roots)).get());
            return true;
        }));
        INode* n = findNode(u"N");
        // Null when the import made no node "N", so callers check the result before they use it.
        return n ? n->GetTMController() : nullptr;
    }
    Control* recorded(uint64_t animation, std::size_t i = 0)
    {
        // Needs an import first, as it reads the last importer. `i` picks the value within a key:
        // animation 3 has three values per key, so 0 to 2 are valid, and `at` throws for an
        // animation or index that is not there.
        return last->animationControllers.at(animationId(animation)).at(i);
    }
};

using T = Daskel::Transformation;
const Step TRANSLATE{T::TRANSLATE, {}, 0};
const Step ROTATE_Z{T::ROTATE, {0, 0, 1}, 0};
const Step ROTATE_Y{T::ROTATE, {0, 1, 0}, 0};
const Step ROTATE_X{T::ROTATE, {1, 0, 0}, 0};
const Step SCALE{T::SCALE, {}, 0};

// Takes the step by value, so the shared constants above keep list 0 and stay unanimated for other
// tests.
Step animated(Step s, uint64_t list)
{
    s.list = list;
    return s;
}

TEST_F(AnimationAssignTest, PositionRotationScalePatternTakesTheCurves)
{
    std::vector<std::unique_ptr<Daskel::AnimationList>> lists;
    lists.push_back(animationList(1, {{1, 3}}));   // translate X
    lists.push_back(animationList(2, {{2, 13}}));  // angle about Z
    lists.push_back(animationList(3, {{3, 2}}));   // whole scale
    // Translate, rotations about Z, Y and X, then scale: this order is the pattern whose channels
    // can take curves one by one.
    Control* tm = importNode({animated(TRANSLATE, 1), animated(ROTATE_Z, 2), ROTATE_Y, ROTATE_X, animated(SCALE, 3)},
                             std::move(lists));
    ASSERT_NE(tm, nullptr);
    Control* position = tm->GetPositionController();
    ASSERT_EQ(position->NumSubs(), 3);
    // A copy of the curve in the document's centimetres, converted as a length.
    auto* x = dynamic_cast<Control*>(position->SubAnim(0));
    ASSERT_NE(x, nullptr);
    // The recorded controller must stay unconverted: its last key still reads 100, while the copy
    // reads 100 cm * 0.01 = 1.
    EXPECT_NE(x, recorded(1));
    ASSERT_EQ(keysOf<ILinFloatKey>(x).size(), 2u);
    EXPECT_FLOAT_EQ(keysOf<ILinFloatKey>(recorded(1))[1].val, 100.0f);
    EXPECT_FLOAT_EQ(keysOf<ILinFloatKey>(x)[1].val, 1.0f);
    // The other axes keep the node's place (translate (1, 2, 3) cm).
    Interval valid;
    Point3 at;
    // Y and Z are static, so 2 cm and 3 cm give 0.02 and 0.03. X is left out here because the
    // curve drives it.
    position->GetValue(0, &at, valid);
    EXPECT_NEAR(at.y, 0.02f, 1e-6);
    EXPECT_NEAR(at.z, 0.03f, 1e-6);
    // The angle about Z, in degrees until converted here.
    auto* z = dynamic_cast<Control*>(tm->GetRotationController()->SubAnim(2));
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(keysOf<ILinFloatKey>(z).size(), 2u);
    EXPECT_FLOAT_EQ(keysOf<ILinFloatKey>(z)[1].val, 90.0f * static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS));
    // Curve 3 declares its values as lengths, yet on a scale they must not be multiplied by 0.01:
    // its second key (2, 3, 4) arrives as 2, 3 and 4 on the three axes.
    Control* scale = tm->GetScaleController();
    EXPECT_EQ(scale->ClassID(), SCALE_XYZ_CLASS_ID);
    for (int i = 0; i < 3; ++i) {
        auto* axis = dynamic_cast<Control*>(scale->SubAnim(i));
        ASSERT_NE(axis, nullptr);
        EXPECT_NE(axis, recorded(3, std::size_t(i)));  // a copy
        auto keys = keysOf<ILinFloatKey>(axis);
        ASSERT_EQ(keys.size(), 2u);
        // Factors, as the document gives them.
        EXPECT_FLOAT_EQ(keys[1].val, 2.0f + float(i));
    }
}

TEST_F(AnimationAssignTest, OneAnimatedScaleAxisGetsConstantOnes)
{
    std::vector<std::unique_ptr<Daskel::AnimationList>> lists;
    lists.push_back(animationList(3, {{1, 4}}));  // scale Y
    Control* tm = importNode({TRANSLATE, animated(SCALE, 3)}, std::move(lists));
    Control* scale = tm->GetScaleController();
    ASSERT_EQ(scale->ClassID(), SCALE_XYZ_CLASS_ID);
    for (int i : {0, 2}) {
        auto* one = dynamic_cast<Control*>(scale->SubAnim(i));
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->ClassID(), LININTERP_FLOAT_CLASS_ID);
        // The 1 is the controller's own value and not a key, so it holds at whatever time is
        // asked, tick 100 here.
        EXPECT_TRUE(keysOf<ILinFloatKey>(one).empty());
        float value = 0;
        Interval valid;
        one->GetValue(100, &value, valid);
        EXPECT_EQ(value, 1.0f);
    }
    // Curve 1 is a length curve that gave 1 on a translation; as a scale factor its 100 stays 100.
    EXPECT_FLOAT_EQ(keysOf<ILinFloatKey>(dynamic_cast<Control*>(scale->SubAnim(1)))[1].val, 100.0f);
}

// A stack out of the pattern is sampled whole (every key and every frame a key) rather than mixed with the
// channels that fit; one whose channels cannot be evaluated keeps its static transform.
TEST_F(AnimationAssignTest, TransformsOutsideThePatternAreSampled)
{
    // What the import should leave on the node: no animation at all, keys sampled at every frame,
    // or the curve's own keys on the Y rotation.
    enum Kept { STATIC, SAMPLED, ROTATION_Y };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Binding> bindings;  // of list 2
        Kept kept;
    };
    // Every animated step of a case uses the same list 2, so one binding can reach several
    // transformations of the stack.
    const Case cases[] = {
        {"X then Z", {animated(ROTATE_X, 2), animated(ROTATE_Z, 2)}, {{2, 13}}, SAMPLED},
        {"nearly Y", {TRANSLATE, animated(Step{T::ROTATE, {0, 0.99999, 0}, 0}, 2)}, {{2, 13}}, SAMPLED},
        // Axis and angle bound to a curve of one value: nothing to evaluate.
        {"axis and angle", {TRANSLATE, animated(ROTATE_Y, 2)}, {{2, 12}}, STATIC},
        // Of two animations on one rotation the first is kept (and reported).
        {"two bindings", {TRANSLATE, animated(ROTATE_Y, 2)}, {{2, 13}, {2, 13}}, ROTATION_Y},
        {"translate after scale", {animated(SCALE, 2), animated(TRANSLATE, 2)}, {{1, 3}}, SAMPLED},
        {"matrix with others", {animated(Step{T::MATRIX, {}, 0}, 2), TRANSLATE}, {{4, 14}}, STATIC},
        // The stack of an exported node with an animated scale: its scale axis turns about its own axis.
        {"scale between its axis rotations",
         {animated(Step{T::ROTATE, {0.6, 0.8, 0}, 0}, 2), animated(SCALE, 2), animated(Step{T::ROTATE, {0.6, 0.8, 0}, 0}, 2)},
         {{1, 3}},
         SAMPLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<Daskel::AnimationList>> lists;
        lists.push_back(animationList(2, c.bindings));
        Control* tm = importNode(c.steps, std::move(lists));
        ASSERT_NE(tm, nullptr);
        EXPECT_EQ(tm->ClassID(), PRS_CONTROL_CLASS_ID);
        // A case that cannot be evaluated still has a position-rotation-scale controller, as the
        // line above checks, but nothing in it may be animated.
        EXPECT_EQ(tm->IsAnimated() != 0, c.kept != STATIC);
        if (c.kept == SAMPLED) {
            // Keys at every frame of the curve's second, on every part of the transform.
            for (Control* part : {tm->GetPositionController(), tm->GetRotationController()})
                EXPECT_EQ(keysOf<IBezFloatKey>(dynamic_cast<Control*>(part->SubAnim(0))).size(), 31u);
            // A scale about axes of its own keeps them in scale keys.
            Control* scale = tm->GetScaleController();
            // The scale comes either as three float controllers, of which the first is checked, or
            // as one controller with whole scale keys. Both need 31 keys: one second at 30 frames,
            // both ends counted.
            EXPECT_EQ(scale->NumSubs() == 3 ? keysOf<IBezFloatKey>(dynamic_cast<Control*>(scale->SubAnim(0))).size()
                                            : keysOf<IBezScaleKey>(scale).size(),
                      31u);
        }
        if (c.kept == ROTATION_Y) {
            // Two keys are the curve's own, at 0 s and 1 s; 31 would mean that the stack had been
            // sampled.
            EXPECT_EQ(keysOf<ILinFloatKey>(dynamic_cast<Control*>(tm->GetRotationController()->SubAnim(1))).size(), 2u);
        }
        // The framework sets the fixture up once per test, not per loop pass, so each case renews
        // it by hand. Everything read through `tm` has to come before this. Ending on SetUp leaves
        // a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(AnimationAssignTest, AnimatedMatrixReplacesTheTransformController)
{
    std::vector<std::unique_ptr<Daskel::AnimationList>> lists;
    lists.push_back(animationList(2, {{4, 14}}));
    Control* tm = importNode({animated(Step{T::MATRIX, {}, 0}, 2)}, std::move(lists));
    // Unlike a float curve, the matrix controller is assigned without a copy, so its lengths are
    // already converted: 500 cm reads as 5 at tick 4800, which is 1 s.
    EXPECT_EQ(tm, recorded(4));
    Matrix3 at1 = findNode(u"N")->GetNodeTM(4800);
    EXPECT_NEAR(at1.GetTrans().x, 5.0f, 1e-5);
    EXPECT_FALSE(Animating());
}

TEST_F(AnimationAssignTest, MaterialColoursGetColourControllers)
{
    struct Case {
        Daskel::EffectCommon::ShaderType shader;
        bool ambient;
        bool specular;
    };
    // All four colours are animated for every shader. The flags say which of ambient and specular
    // may get a controller: both for Blinn, neither for constant, ambient alone for Lambert.
    const Case cases[] = {{Daskel::EffectCommon::SHADER_BLINN, true, true},
                          {Daskel::EffectCommon::SHADER_CONSTANT, false, false},
                          {Daskel::EffectCommon::SHADER_LAMBERT, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shader));
        ASSERT_TRUE(importDocument([&c](Daskel::IWriter& w, const Load& load) {
            if (load.number != 0)
                return true;
            w.writeAnimation(curve(5, Curve::INTERPOLATION_LINEAR, {0, 1}, {0, 0, 0, 1, 1, 1}, {4, 4, 4}).get());
            w.writeAnimation(curve(6, Curve::INTERPOLATION_LINEAR, {0, 1}, {0, 1}, {4}).get());
            w.writeAnimation(curve(7, Curve::INTERPOLATION_LINEAR, {0, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {4, 4, 4, 4}).get());
            w.writeAnimationList(animationList(10, {{5, 6}}).get());          // diffuse: RGB
            // One single-value curve bound to two channels, which leaves green without a curve.
            w.writeAnimationList(animationList(11, {{6, 8}, {6, 10}}).get());  // emission: R and B
            w.writeAnimationList(animationList(12, {{7, 7}}).get());          // ambient: RGBA
            w.writeAnimationList(animationList(13, {{5, 6}}).get());          // specular
            MeshBuilder mesh(1, "Tri");
            mesh.positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
            mesh.primitive(P::TRIANGLES, {0, 1, 2}, {}, 1);
            w.writeGeometry(&mesh.mesh());
            auto e = effect(1, "fx", c.shader);
            Daskel::EffectCommon& common = *e->commonEffects[0];
            const std::pair<Daskel::ColorOrTexture*, uint64_t> colours[] = {
                {&common.diffuse, 10}, {&common.emission, 11}, {&common.ambient, 12}, {&common.specular, 13}};
            for (auto [slot, list] : colours) {
                setColor(*slot, 0.5, 0.5, 0.5);
                slot->color.animationList = listId(list);
            }
            w.writeEffect(e.get());
            Daskel::Material m(id(Daskel::ClassIds::MATERIAL, 1));
            m.instantiatedEffect = e->getUniqueId();
            w.writeMaterial(&m);
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            // The checks fetch the material through the node, so the scene needs one whose
            // geometry instance binds it.
            roots.push_back(node(1, "N"));
            bind(instanceGeometry(*roots[0], id(Daskel::ClassIds::GEOMETRY, 1)), 1, m.getUniqueId());
            w.writeVisualScene(visualScene(1, std::move(roots)).get());
            return true;
        }));
        auto* material = dynamic_cast<StdMat2*>(findNode(u"N")->GetMtl());
        ASSERT_NE(material, nullptr);
        IParamBlock2* block = material->GetShader()->GetParamBlock(0);
        auto colour = [&](ParamID id) { return block->GetController(id); };
        Control* diffuse = colour(1);
        ASSERT_NE(diffuse, nullptr);
        EXPECT_EQ(diffuse->ClassID(), POINT3_XYZ_CLASS_ID);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(diffuse->SubAnim(i), last->animationControllers.at(animationId(5))[std::size_t(i)]);
        Control* emission = colour(8);
        ASSERT_NE(emission, nullptr);
        Control* six = last->animationControllers.at(animationId(6))[0];
        // Red and blue share the very same controller. Green must still have one, since the colour
        // needs all three parts, but not curve 6.
        EXPECT_EQ(emission->SubAnim(0), six);
        EXPECT_EQ(emission->SubAnim(2), six);
        ASSERT_NE(emission->SubAnim(1), nullptr);
        EXPECT_NE(emission->SubAnim(1), six);
        EXPECT_EQ(colour(0) != nullptr, c.ambient);
        if (Control* ambient = colour(0)) {  // RGBA: alpha collected, not used
            EXPECT_EQ(ambient->NumSubs(), 3);
        }
        EXPECT_EQ(colour(2) != nullptr, c.specular);
        TearDown();
        SetUp();
    }
}

// An animatable with named parts.
class Named : public Animatable {
public:
    // The parts are not owned and may be null, as "Empty" is below. Indices are not checked, so
    // callers stay below NumSubs.
    std::vector<std::pair<MSTR, Animatable*>> subs;
    int NumSubs() override { return int(subs.size()); }
    Animatable* SubAnim(int i) override { return subs[std::size_t(i)].second; }
    MSTR SubAnimName(int i) override { return subs[std::size_t(i)].first; }
};

TEST_F(AnimationAssignTest, ColourSubAnimIsFoundDepthFirstInAnyCase)
{
    Named root, params, deep, leaf, other;
    // Both "Extra" and "Parameters" lead to a match, so the result shows the search order. The
    // search returns the part that holds the colour and writes the colour's position in it to
    // `index`.
    root.subs = {{u"Parameters", &params}, {u"Extra", &deep}, {u"Empty", nullptr}};
    params.subs = {{u"Intensity", &leaf}, {u"color", &leaf}};
    deep.subs = {{u"COLOR", &leaf}};
    int index = -1;
    // The last part pushed is searched first.
    EXPECT_EQ(Tavrin::AnimationAssigner::findColorSubAnim(&root, index), &deep);
    EXPECT_EQ(index, 0);
    deep.subs.clear();
    // With "Extra" emptied the search falls back to "Parameters", where "color" is second, hence
    // index 1.
    EXPECT_EQ(Tavrin::AnimationAssigner::findColorSubAnim(&root, index), &params);
    EXPECT_EQ(index, 1);
    // A cycle ends the search.
    other.subs = {{u"Loop", &root}};
    // Root and other now contain each other and neither has a colour, so the search has to notice
    // parts it has already visited in order to return null.
    root.subs = {{u"Loop", &other}};
    EXPECT_EQ(Tavrin::AnimationAssigner::findColorSubAnim(&root, index), nullptr);
}

}  // namespace
}  // namespace ImportTest
