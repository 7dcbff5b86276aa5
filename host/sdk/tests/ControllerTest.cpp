/*
 * Fills the key tables of animation controls, evaluates them at chosen ticks and compares the
 * results with values worked out by hand or with a second control. Keys are mostly built by key()
 * and float curves read through valueAt(). Keys go in either directly through Keys() or through
 * the key interface, which also reads them back with their computed slopes. The last two tests
 * make a Scene current before they take controls from it, and check how a transform and a
 * parameter block use their controllers.
 */
#include "host/sdk/ImportObjects.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Key cannot be deduced from the value's type, so callers name it and the value converts to
// whatever that key holds. Tangent slopes and lengths keep the key's defaults; tests that need
// others set them afterwards.
template <typename Key>
Key key(TimeValue t, decltype(Key::val) v, int inType = BEZKEY_SMOOTH, int outType = BEZKEY_SMOOTH)
{
    Key k;
    k.time = t;
    k.val = v;
    k.flags = SetOutTanType(SetInTanType(0, inType), outType);
    return k;
}

// Uses a fresh result and interval for each call, so nothing carries over between evaluations. The
// interval the control reports is dropped.
float valueAt(Control& c, TimeValue t)
{
    float f = 0;
    Interval valid;
    c.GetValue(t, &f, valid);
    return f;
}

}  // namespace

// Tick 50 is halfway from 0 to 10 and gives 5; tick 150 is halfway from 10 to 4 and gives 7. Ticks
// -50 and 1000 lie outside the keys and take the nearest key's value. At keys and outside them the
// match must be exact; in between, rounding is allowed.
TEST(Controllers, LinearFloatKeysInterpolateAndHoldAtTheEnds)
{
    LinearFloatControl c(LININTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    c.Keys() = {key<ILinFloatKey>(0, 0.0f), key<ILinFloatKey>(100, 10.0f), key<ILinFloatKey>(200, 4.0f)};
    EXPECT_EQ(valueAt(c, -50), 0.0f);
    EXPECT_EQ(valueAt(c, 0), 0.0f);
    EXPECT_FLOAT_EQ(valueAt(c, 50), 5.0f);
    EXPECT_EQ(valueAt(c, 100), 10.0f);
    EXPECT_FLOAT_EQ(valueAt(c, 150), 7.0f);
    EXPECT_EQ(valueAt(c, 1000), 4.0f);
    EXPECT_TRUE(c.IsAnimated());
    // The key interface reads the records back.
    IKeyControl* keys = GetKeyControlInterface(&c);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetNumKeys(), 3);
    ILinFloatKey k;
    // Indices start at 0, so this is the key at tick 100.
    keys->GetKey(1, &k);
    EXPECT_EQ(k.time, 100);
    EXPECT_EQ(k.val, 10.0f);
}

// The segment between two keys is shaped by the first key's out-tangent and the second key's
// in-tangent. Each case sets these two; the outer sides stay smooth.
TEST(Controllers, BezierFloatKeysByTangentType)
{
    struct Case {
        const char* what;
        int outType;
        int inType;
        float outTan;
        float inTan;
        TimeValue at;
        float expected;
    };
    // The line from 0 to 10 over 100 ticks gives 2.5 at tick 25 and 7.5 at 75. Flat tangents at
    // both ends make the curve symmetric, so tick 50 gives the mean, 5. A step on either side
    // still gives 0 at tick 99, one tick before the value jumps.
    const Case cases[] = {
        {"linear tangents give a straight line", BEZKEY_LINEAR, BEZKEY_LINEAR, 0, 0, 25, 2.5f},
        {"two smooth keys give a straight line", BEZKEY_SMOOTH, BEZKEY_SMOOTH, 0, 0, 75, 7.5f},
        {"a step out-tangent holds the value", BEZKEY_STEP, BEZKEY_SMOOTH, 0, 0, 99, 0.0f},
        {"a step in-tangent holds until the key", BEZKEY_SMOOTH, BEZKEY_STEP, 0, 0, 99, 0.0f},
        {"flat tangents meet in the middle", BEZKEY_FLAT, BEZKEY_FLAT, 0, 0, 50, 5.0f},
        {"flat custom tangents likewise", BEZKEY_USER, BEZKEY_USER, 0, 0, 50, 5.0f},
    };
    for (const Case& c : cases) {
        BezierFloatControl ctrl(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
        IBezFloatKey a = key<IBezFloatKey>(0, 0.0f, BEZKEY_SMOOTH, c.outType);
        IBezFloatKey b = key<IBezFloatKey>(100, 10.0f, c.inType, BEZKEY_SMOOTH);
        a.outtan = c.outTan;
        b.intan = c.inTan;
        ctrl.Keys() = {a, b};
        EXPECT_NEAR(valueAt(ctrl, c.at), c.expected, 1e-4f) << c.what;
        EXPECT_EQ(valueAt(ctrl, 0), 0.0f) << c.what;
        // Holds for the step cases too: the second key's own tick already has its own value.
        EXPECT_EQ(valueAt(ctrl, 100), 10.0f) << c.what;
    }
}

// Slopes are in value per tick, so the line between the keys has 10 / 100 = 0.1. An in-slope is
// measured going back from its key, which makes the same line -0.1 there.
TEST(Controllers, KeysReadBackCarryTheSlopesTheyEvaluateWith)
{
    BezierFloatControl ctrl(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    IBezFloatKey a = key<IBezFloatKey>(0, 0.0f, BEZKEY_USER, BEZKEY_SMOOTH);
    IBezFloatKey b = key<IBezFloatKey>(100, 10.0f, BEZKEY_LINEAR, BEZKEY_USER);
    a.intan = 0.5f;
    b.outtan = -0.5f;
    ctrl.Keys() = {a, b};
    IKeyControl* keys = GetKeyControlInterface(&ctrl);
    ASSERT_NE(keys, nullptr);
    IBezFloatKey first, second;
    keys->GetKey(0, &first);
    keys->GetKey(1, &second);
    EXPECT_FLOAT_EQ(first.outtan, 0.1f);    // smooth: through the neighbour
    EXPECT_FLOAT_EQ(second.intan, -0.1f);   // linear, pointing back down the line
    EXPECT_FLOAT_EQ(first.intan, 0.5f);     // custom slopes stay as set
    EXPECT_FLOAT_EQ(second.outtan, -0.5f);
    // Read back and set as custom slopes, the keys give the same curve.
    first.flags = second.flags = SetOutTanType(SetInTanType(0, BEZKEY_USER), BEZKEY_USER);
    // The second control gets the computed slopes as custom ones. Matching curves show that
    // reading and evaluating agree on unit and sign.
    BezierFloatControl copy(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    copy.Keys() = {first, second};
    for (TimeValue t : {10, 50, 90})
        EXPECT_NEAR(valueAt(copy, t), valueAt(ctrl, t), 1e-4f) << "tick " << t;
}

// A key table holds one key a tick: of keys set at one tick, sorting keeps the one set last, and a
// value set while animating at a tick that holds a key replaces it.
TEST(Controllers, AKeyTableHoldsOneKeyATick)
{
    BezierFloatControl ctrl(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    IKeyControl* keys = GetKeyControlInterface(&ctrl);
    ASSERT_NE(keys, nullptr);
    // Out of order on purpose, with ticks 4800 and 9600 set twice. The later values, 6 and 9, must
    // survive, so sorting has to keep the order of keys that share a tick.
    const IBezFloatKey set[] = {key<IBezFloatKey>(4800, 2.0f, BEZKEY_LINEAR, BEZKEY_LINEAR),
                                key<IBezFloatKey>(9600, 8.0f, BEZKEY_LINEAR, BEZKEY_LINEAR),
                                key<IBezFloatKey>(0, 0.0f, BEZKEY_LINEAR, BEZKEY_LINEAR),
                                key<IBezFloatKey>(4800, 6.0f, BEZKEY_LINEAR, BEZKEY_LINEAR),
                                key<IBezFloatKey>(9600, 9.0f, BEZKEY_LINEAR, BEZKEY_LINEAR)};
    // Makes room first, so that indices 0 to 4 exist when the keys are set.
    keys->SetNumKeys(5);
    // The cast is needed because SetKey takes a pointer to a key that is not const.
    for (int i = 0; i < 5; ++i)
        keys->SetKey(i, const_cast<IBezFloatKey*>(&set[i]));
    keys->SortKeys();
    ASSERT_EQ(keys->GetNumKeys(), 3);
    const std::pair<TimeValue, float> expected[] = {{0, 0.0f}, {4800, 6.0f}, {9600, 9.0f}};
    for (int i = 0; i < 3; ++i) {
        IBezFloatKey k;
        keys->GetKey(i, &k);
        EXPECT_EQ(k.time, expected[i].first);
        EXPECT_EQ(k.val, expected[i].second);
        // Every slope a number: no segment is without length.
        EXPECT_TRUE(std::isfinite(k.intan) && std::isfinite(k.outtan)) << i;
    }
    // Suspending first saves the animate state, so ResumeAnimate() can put it back after
    // AnimateOn().
    SuspendAnimate();
    AnimateOn();
    float value = 4.0f;
    ctrl.SetValue(4800, &value);
    ResumeAnimate();
    // The value went into the key at tick 4800; no fourth key was added beside it.
    EXPECT_EQ(keys->GetNumKeys(), 3);
    EXPECT_EQ(valueAt(ctrl, 4800), 4.0f);
}

// Both keys have the value 0, so any height in between comes from the custom slopes alone.
TEST(Controllers, CustomTangentsShapeTheCurveAndEvaluateTheSameEveryTime)
{
    BezierFloatControl c(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    IBezFloatKey a = key<IBezFloatKey>(0, 0.0f, BEZKEY_USER, BEZKEY_USER);
    IBezFloatKey b = key<IBezFloatKey>(160, 0.0f, BEZKEY_USER, BEZKEY_USER);
    a.outtan = 0.1f;  // rising out of the first key
    b.intan = 0.1f;   // and, seen from the second, rising before it too
    c.Keys() = {a, b};
    float quarter = valueAt(c, 40);
    EXPECT_GT(quarter, 0.0f);
    // The handle of the second key points back up: the curve is symmetric.
    EXPECT_NEAR(valueAt(c, 120), quarter, 1e-4f);
    // Runs from before the first key to tick 165, past the last one. Comparing the bytes is
    // stricter than ==, which would take 0.0 and -0.0 as equal.
    for (TimeValue t = -10; t <= 170; t += 7) {
        float first = valueAt(c, t), second = valueAt(c, t);
        EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0) << "tick " << t;
    }
}

// A scaled length times the ticks per frame, divided by the segment's ticks, is the fraction a
// plain length states. Each case compares a scaled curve with the plain curve it should equal.
TEST(Controllers, ScaledCustomLengthsCountInFramesAndStayInTheSegment)
{
    // Ticks per frame of the current scene: 160.
    ASSERT_EQ(GetTicksPerFrame(), 160);
    auto curve = [](float outLength, float inLength, bool scaled, TimeValue span) {
        auto c = std::make_unique<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
        IBezFloatKey a = key<IBezFloatKey>(0, 0.0f, BEZKEY_USER, BEZKEY_USER);
        IBezFloatKey b = key<IBezFloatKey>(span, 1.0f, BEZKEY_USER, BEZKEY_USER);
        // Dividing by the span keeps the shape the same for any segment: the value rises by 1, and
        // this slope is half that of the straight line.
        a.outtan = 0.5f / float(span);
        a.outLength = outLength;
        b.intan = 4.0f / float(span);
        b.inLength = inLength;
        if (scaled) {
            a.flags |= BEZKEY_SCALEDLENGTHS;
            b.flags |= BEZKEY_SCALEDLENGTHS;
        }
        c->Keys() = {a, b};
        return c;
    };
    struct Case {
        const char* what;
        float outLength, inLength;
        TimeValue span;
        // The same curve with plain lengths.
        float plainOut, plainIn;
    };
    // First case: 0.5 * 160 / 800 = 0.1 and 0.25 * 160 / 800 = 0.05. Second: 0.5 * 160 / 16 = 5,
    // held at 1, and 0.01 * 160 / 16 = 0.1. Third: a negative result is held at 0, and 2 * 160 /
    // 1600 = 0.2.
    const Case cases[] = {
        {"five frames: a tenth of the segment for 0.5", 0.5f, 0.25f, 800, 0.1f, 0.05f},
        {"a tenth of a frame: beyond the segment, held at its end", 0.5f, 0.01f, 16, 1.0f, 0.1f},
        {"negative lengths stay at the key", -0.5f, 2.0f, 1600, 0.0f, 0.2f},
    };
    for (const Case& c : cases) {
        auto scaled = curve(c.outLength, c.inLength, true, c.span);
        auto plain = curve(c.plainOut, c.plainIn, false, c.span);
        for (int i = 1; i < 6; ++i) {
            // Five ticks strictly inside the segment, since both curves meet the keys anyway. With
            // a span of 16 the whole-number division gives 2, 5, 8, 10 and 13.
            TimeValue t = c.span * i / 6;
            EXPECT_NEAR(valueAt(*scaled, t), valueAt(*plain, t), 1e-5f) << c.what << ", tick " << t;
        }
    }
    // Without the flag the lengths are fractions of the segment, kept inside it too.
    EXPECT_NEAR(valueAt(*curve(1.5f, 0.25f, false, 800), 300), valueAt(*curve(1.0f, 0.25f, false, 800), 300), 1e-6f);
}

// From no rotation to 1 radian about Z, halfway must be 0.5 radian about the same axis.
TEST(Controllers, RotationKeysInterpolateSpherically)
{
    BezierRotationControl c(HYBRIDINTERP_ROTATION_CLASS_ID, CTRL_ROTATION_CLASS_ID);
    c.Keys() = {key<IBezQuatKey>(0, Quat()), key<IBezQuatKey>(100, Quat(AngAxis(Point3::ZAxis, 1.0f)))};
    Quat q;
    Interval valid;
    c.GetValue(50, &q, valid);
    EXPECT_TRUE(q.Equals(Quat(AngAxis(Point3::ZAxis, 0.5f)), 1e-5f));
    AngAxis aa;
    // The same control can also be read as an angle and axis.
    c.GetValue(100, &aa, valid);
    EXPECT_NEAR(aa.angle, 1.0f, 1e-5f);
    EXPECT_NEAR(aa.axis.z, 1.0f, 1e-5f);
}

// The point (1, 0, 0) becomes (2, 0, 0) by scale, (0, 2, 0) by the quarter turn and (1, 4, 3) by
// the move. Moving before turning would give (-2, 3, 3), so the result shows the order.
TEST(Controllers, PrsComposesScaleRotationTranslation)
{
    Scene scene;
    ScopedCurrentScene current(scene);
    PRSControl* prs = scene.createDefaultPRS();
    // These casts are unchecked and must match the controller classes createDefaultPRS() makes.
    static_cast<BezierPoint3Control*>(prs->GetPositionController())->Default() = Point3(1.0f, 2.0f, 3.0f);
    auto* rot = static_cast<XYZControl*>(prs->GetRotationController());
    static_cast<BezierFloatControl*>(rot->GetZController())->Default() = PI / 2;
    static_cast<BezierScaleControl*>(prs->GetScaleController())->Default() = ScaleValue(Point3(2.0f, 1.0f, 1.0f));
    Matrix3 tm;
    Interval valid;
    prs->GetValue(0, &tm, valid);
    Point3 p = Point3(1.0f, 0.0f, 0.0f) * tm;
    // Scaled to 2, turned to +Y, moved.
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    EXPECT_FALSE(prs->IsAnimated());
    EXPECT_EQ(prs->NumSubs(), 3);
    // The Z angle is the third part, so both ways of reaching it must give the same object.
    EXPECT_EQ(prs->GetRotationController()->GetZController(), rot->SubAnim(2));
}

TEST(ParamBlocks, ValuesComeFromControllersWhenThereAreSome)
{
    Scene scene;
    ScopedCurrentScene current(scene);
    IParamBlock2* b = scene.create<IParamBlock2>(BlockID(0));
    ParamSlot& s = b->AddParam(7, TYPE_FLOAT, u"amount");
    CtrlValue v;
    v.f = 3.0f;
    s.values.push_back(v);
    // Each value has a controller entry beside it; null means that the stored value counts.
    s.controllers.push_back(nullptr);
    b->AddParam(9, TYPE_STRING, u"label").strings.push_back(u"text");
    EXPECT_EQ(b->IDtoIndex(7), 0);
    EXPECT_EQ(b->IDtoIndex(8), -1);
    EXPECT_EQ(b->GetFloat(7), 3.0f);
    EXPECT_EQ(b->GetAnimNum(7), 0);
    // A string cannot be animated, so it gets no animation number, while the float before it has
    // number 0.
    EXPECT_EQ(b->GetAnimNum(9), -1);
    EXPECT_EQ(std::u16string(b->GetStr(9)), u"text");
    EXPECT_EQ(std::u16string(b->GetParamDef(7).int_name), u"amount");

    auto* c = scene.create<LinearFloatControl>(LININTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    c->Keys() = {key<ILinFloatKey>(0, 0.0f), key<ILinFloatKey>(10, 1.0f)};
    b->SetController(7, 0, c);
    EXPECT_EQ(b->GetControllerByAnimNum(0), c);
    // Tick 5 is halfway between the keys at 0 and 10, so the controller gives 0.5 and the stored 3
    // no longer shows.
    EXPECT_FLOAT_EQ(b->GetFloat(7, 5), 0.5f);
    EXPECT_TRUE(b->IsAnimated());
}
