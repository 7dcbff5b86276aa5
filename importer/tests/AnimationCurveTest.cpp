// Animation curves into key controllers: linear and Bezier float keys with
// their conversions and tangents, matrix curves, and converted copies.
#include "importer/tests/AnimationFixture.h"

#include "base/Math.h"

#include "importer/AnimationImporter.h"

#include <cmath>
#include <limits>

namespace ImportTest {
namespace {

constexpr int32_t LENGTH = Curve::PHYSICAL_DIMENSION_LENGTH;
constexpr int32_t NUMBER = Curve::PHYSICAL_DIMENSION_NUMBER;
constexpr int32_t ANGLE = Curve::PHYSICAL_DIMENSION_ANGLE;
constexpr DWORD flags(int in, int out) { return DWORD(in) << 7 | DWORD(out) << 10; }

class AnimationCurveTest : public ImportTestBase {
protected:
    // Imports the curve into a document in centimetres and degrees; its controllers.
    std::vector<Control*> import(const Curve& c)
    {
        auto a = asset(0.01);
        a->unit.angularUnit = Daskel::FileInfo::Unit::DEGREES;
        importer().writeGlobalAsset(a.get());
        EXPECT_TRUE(importer().writeAnimation(&c));
        auto it = importer().animationControllers.find(c.getUniqueId());
        return it == importer().animationControllers.end() ? std::vector<Control*>{} : it->second;
    }
};

// Values stay in the document's units: what a curve drives decides their conversion when it is assigned.
TEST_F(AnimationCurveTest, LinearCurveGivesOneControllerPerValueInTheDocumentsUnits)
{
    auto c = curve(1, Curve::INTERPOLATION_LINEAR, {0.5f, 1.0001f}, {10, 2, 90, 20, 3, 180}, {LENGTH, NUMBER, ANGLE});
    std::vector<Control*> controllers = import(*c);
    ASSERT_EQ(controllers.size(), 3u);
    const float expected[3][2] = {{10, 20}, {2, 3}, {90, 180}};
    for (int d = 0; d < 3; ++d) {
        ASSERT_NE(controllers[d], nullptr);
        EXPECT_EQ(controllers[d]->ClassID(), LININTERP_FLOAT_CLASS_ID);
        auto keys = keysOf<ILinFloatKey>(controllers[d]);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].time, 2400);
        EXPECT_EQ(keys[1].time, 4800);  // 4800.48 to the nearest tick
        for (int k = 0; k < 2; ++k) {
            EXPECT_FLOAT_EQ(keys[k].val, expected[d][k]) << d << " " << k;
            EXPECT_EQ(keys[k].flags, 0u);
        }
    }
}

// The sampler's input is time whatever its param is called.
TEST_F(AnimationCurveTest, InputNotMarkedAsTimeIsSecondsToo)
{
    auto c = curve(1, Curve::INTERPOLATION_LINEAR, {10.9f, -3.7f}, {1, 2}, {NUMBER}, Curve::PHYSICAL_DIMENSION_UNKNOWN);
    auto keys = keysOf<ILinFloatKey>(import(*c).at(0));
    ASSERT_EQ(keys.size(), 2u);
    // Sorted by time.
    EXPECT_EQ(keys[0].time, -17760);
    EXPECT_EQ(keys[1].time, 52320);
}

TEST_F(AnimationCurveTest, MixedCurveTakesTangentTypesFromTheKeysAround)
{
    auto c = curve(1, Curve::INTERPOLATION_MIXED, {0, 1, 2}, {0, 10, 20}, {NUMBER});
    tangents(*c, {-0.3f, 0, 0.7f, 8, 1.6f, 18}, {0.3f, 0, 1.4f, 13, 2.3f, 20},
             {Curve::INTERPOLATION_LINEAR, Curve::INTERPOLATION_BEZIER, Curve::INTERPOLATION_STEP});
    Control* controller = import(*c).at(0);
    EXPECT_EQ(controller->ClassID(), HYBRIDINTERP_FLOAT_CLASS_ID);
    auto keys = keysOf<IBezFloatKey>(controller);
    ASSERT_EQ(keys.size(), 3u);
    struct Expected {
        TimeValue time;
        DWORD flags;
        float intan, inLength, outtan, outLength;
    };
    const Expected expected[] = {
        {0, flags(BEZKEY_LINEAR, BEZKEY_LINEAR), 0, 0.333f, 0, 0.333f},
        {4800, flags(BEZKEY_LINEAR, BEZKEY_USER), 0, 0.333f, 3.0f / 1920, 0.4f},
        {9600, flags(BEZKEY_USER, BEZKEY_STEP), -2.0f / 1920, 0.4f, 0, 0.333f},
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(keys[k].time, expected[k].time);
        EXPECT_EQ(keys[k].flags, expected[k].flags);
        EXPECT_FLOAT_EQ(keys[k].val, 10.0f * k);
        EXPECT_NEAR(keys[k].intan, expected[k].intan, 1e-8);
        EXPECT_NEAR(keys[k].inLength, expected[k].inLength, 1e-6);
        EXPECT_NEAR(keys[k].outtan, expected[k].outtan, 1e-8);
        EXPECT_NEAR(keys[k].outLength, expected[k].outLength, 1e-6);
    }
}

TEST_F(AnimationCurveTest, StepCurveGetsStepTangents)
{
    auto c = curve(1, Curve::INTERPOLATION_STEP, {0, 1}, {0, 5}, {NUMBER});
    for (const IBezFloatKey& key : keysOf<IBezFloatKey>(import(*c).at(0))) {
        EXPECT_EQ(key.flags, flags(BEZKEY_STEP, BEZKEY_STEP));
        EXPECT_EQ(key.intan, 0.0f);
        EXPECT_EQ(key.outtan, 0.0f);
        EXPECT_FLOAT_EQ(key.inLength, 0.333f);
        EXPECT_FLOAT_EQ(key.outLength, 0.333f);
    }
}

// Tangents of one value per key and dimension are Hermite tangents: handles at a third of the
// segment, P0 + T0 / 3 and P1 - T1 / 3.
TEST_F(AnimationCurveTest, OneTangentValuePerKeyGivesHandlesAtAThird)
{
    for (auto kind : {Curve::INTERPOLATION_BEZIER, Curve::INTERPOLATION_HERMITE}) {
        auto c = curve(1 + uint64_t(kind), kind, {0, 2}, {0, 6}, {NUMBER});
        tangents(*c, {0, 3}, {12, 0});
        auto keys = keysOf<IBezFloatKey>(import(*c).at(0));
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].flags, flags(BEZKEY_USER, BEZKEY_USER));
        // Out handle of key 0 at (2/3 s, 4): 4 over 3200 ticks; in handle of key 1 at (4/3 s, 5).
        EXPECT_NEAR(keys[0].outtan, 4.0f / 3200, 1e-7);
        EXPECT_NEAR(keys[0].outLength, 1.0f / 3, 1e-6);
        EXPECT_NEAR(keys[1].intan, -1.0f / 3200, 1e-7);
        EXPECT_NEAR(keys[1].inLength, 1.0f / 3, 1e-6);
    }
}

TEST_F(AnimationCurveTest, BezierLengthsAreKeptFromZeroAndDegenerateSlopesAreFlat)
{
    // One key: both spans are the shortest; its in tangent lies at its own time.
    auto one = curve(1, Curve::INTERPOLATION_BEZIER, {1}, {4}, {NUMBER});
    tangents(*one, {1, 9}, {1.5f, 6});
    // End handles, which no segment evaluates, keep the default length (not one over a
    // tiny span that grows at every round trip); their slopes still come from the tangents.
    auto key = keysOf<IBezFloatKey>(import(*one).at(0)).at(0);
    EXPECT_FLOAT_EQ(key.inLength, 0.333f);
    EXPECT_EQ(key.intan, 0.0f);
    EXPECT_FLOAT_EQ(key.outLength, 0.333f);
    EXPECT_FLOAT_EQ(key.outtan, 2.0f / 2400);
    auto ends = curve(4, Curve::INTERPOLATION_BEZIER, {0, 1}, {0, 1}, {NUMBER});
    tangents(*ends, {-0.0001f, 0, 0.5f, 1}, {0.5f, 0, 1.0001f, 1});
    auto endKeys = keysOf<IBezFloatKey>(import(*ends).at(0));
    EXPECT_FLOAT_EQ(endKeys.at(0).inLength, 0.333f);
    EXPECT_FLOAT_EQ(endKeys.at(1).outLength, 0.333f);
    EXPECT_FLOAT_EQ(endKeys.at(1).inLength, 0.5f);

    // An in tangent 0.00005 s before its key, a second before the previous one.
    auto nearKey = curve(2, Curve::INTERPOLATION_BEZIER, {0, 1}, {0, 1}, {NUMBER});
    tangents(*nearKey, {-0.5f, 0, 0.99995f, 1}, {0.5f, 0, 1.5f, 1});
    EXPECT_FLOAT_EQ(keysOf<IBezFloatKey>(import(*nearKey).at(0)).at(1).inLength, 0.0001f);

    // Two keys at one time: no division by a zero span.
    auto twice = curve(3, Curve::INTERPOLATION_BEZIER, {1, 1}, {0, 1}, {NUMBER});
    tangents(*twice, {0.5f, 0, 0.5f, 1}, {1.5f, 0, 1.5f, 1});
    for (const IBezFloatKey& k : keysOf<IBezFloatKey>(import(*twice).at(0))) {
        EXPECT_TRUE(std::isfinite(k.inLength) && std::isfinite(k.outLength));
        EXPECT_TRUE(std::isfinite(k.intan) && std::isfinite(k.outtan));
    }
}

TEST_F(AnimationCurveTest, KeyTimesOutsideTheTickRangeAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, int32_t> cases[] = {
        {1e12f, INT32_MAX}, {-1e12f, INT32_MIN}, {2147483648.0f, INT32_MAX}, {nan, 0}, {-0.9f, -1}, {1.9f, 2}, {159.99984f, 160}};
    for (auto [time, ticks] : cases)
        EXPECT_EQ(Tavrin::toTicks(time), ticks) << time;
    auto farKey = curve(1, Curve::INTERPOLATION_LINEAR, {1e9f}, {1}, {NUMBER});
    EXPECT_EQ(keysOf<ILinFloatKey>(import(*farKey).at(0)).at(0).time, INT32_MAX);
}

// A matrix curve becomes position, Euler rotation and scale keys: linear keys stay linear, step keys
// step, and a turn from 170 to 190 degrees stays continuous.
TEST_F(AnimationCurveTest, MatrixCurveGivesLinearOrStepTransformKeys)
{
    // Two keys: a translation by (100, 0, 0) cm turned by 170 degrees, then by (100, 50, 0) cm turned by 190
    // degrees and scaled by 2 in Z; junk in the bottom rows.
    auto turn = [](double degrees, double sz, double ty) {
        const float c = float(std::cos(degrees * 3.14159265358979 / 180)), s = float(std::sin(degrees * 3.14159265358979 / 180));
        return std::vector<float>{c, -s, 0, 100, s, c, 0, float(ty), 0, 0, float(sz), 0, 7, 7, 7, 7};
    };
    std::vector<float> values = turn(170, 1, 0);
    for (float v : turn(190, 2, 50))
        values.push_back(v);
    const std::vector<int32_t> dimensions(16, NUMBER);
    for (auto [kind, type] : {std::pair{Curve::INTERPOLATION_LINEAR, BEZKEY_LINEAR}, std::pair{Curve::INTERPOLATION_STEP, BEZKEY_STEP}}) {
        SCOPED_TRACE(type);
        auto c = curve(1 + uint64_t(kind), kind, {0, 1}, values, dimensions);
        std::vector<Control*> controllers = import(*c);
        ASSERT_EQ(controllers.size(), 1u);
        Control* transform = controllers[0];
        EXPECT_EQ(transform->SuperClassID(), CTRL_MATRIX3_CLASS_ID);
        auto component = [&](Control* owner, int i) { return keysOf<IBezFloatKey>(dynamic_cast<Control*>(owner->SubAnim(i))); };
        auto y = component(transform->GetPositionController(), 1);
        ASSERT_EQ(y.size(), 2u);
        EXPECT_EQ(y[0].time, 0);
        EXPECT_EQ(y[1].time, 4800);
        EXPECT_NEAR(y[1].val, 0.5f, 1e-6);
        EXPECT_EQ(y[0].flags, flags(type, type));
        auto z = component(transform->GetRotationController(), 2);
        ASSERT_EQ(z.size(), 2u);
        EXPECT_NEAR(z[1].val - z[0].val, 20.0f * static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS), 1e-4);
        auto sz = component(transform->GetScaleController(), 2);
        ASSERT_EQ(sz.size(), 2u);
        EXPECT_NEAR(sz[1].val, 2.0f, 1e-5);
    }
    // Animate mode is as it was before.
    EXPECT_FALSE(Animating());
}

TEST_F(AnimationCurveTest, CloneWithConversionConvertsFloatKeysOnly)
{
    auto c = curve(1, Curve::INTERPOLATION_BEZIER, {0, 1}, {2, 4}, {NUMBER});
    tangents(*c, {-0.5f, 1, 0.5f, 3}, {0.5f, 3, 1.5f, 6});
    Control* source = import(*c).at(0);
    Tavrin::AnimationCreator creator(&importer());
    const Tavrin::ScaleConversionFunctor half(0.5f);
    Control* copy = creator.cloneWithConversion(source, &half);
    ASSERT_NE(copy, source);
    auto before = keysOf<IBezFloatKey>(source);
    auto after = keysOf<IBezFloatKey>(copy);
    ASSERT_EQ(after.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(after[k].time, before[k].time);
        EXPECT_EQ(after[k].flags, before[k].flags);
        EXPECT_FLOAT_EQ(after[k].val, before[k].val / 2);
        EXPECT_FLOAT_EQ(after[k].intan, before[k].intan / 2);
        EXPECT_FLOAT_EQ(after[k].outtan, before[k].outtan / 2);
        EXPECT_EQ(after[k].inLength, before[k].inLength);
        EXPECT_EQ(after[k].outLength, before[k].outLength);
    }
    // A plain copy without a functor, and of a controller that is not a float one.
    EXPECT_EQ(keysOf<IBezFloatKey>(creator.cloneWithConversion(source, nullptr))[1].val, 4.0f);
    auto* position = scene().create<BezierPoint3Control>(HYBRIDINTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID);
    position->Keys().push_back(IBezPoint3Key());
    position->Keys()[0].val = Point3(2, 2, 2);
    EXPECT_EQ(keysOf<IBezPoint3Key>(creator.cloneWithConversion(position, &half)).at(0).val, Point3(2, 2, 2));
}

}  // namespace
}  // namespace ImportTest
