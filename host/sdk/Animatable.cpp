/*
 * Evaluates animation controllers and parameter blocks, and converts text between UTF-8 and
 * UTF-16. A controller's Evaluate fills a CtrlValue, and the GetValue overloads pick the member
 * that suits the controller's super class and the requested type. Key controllers interpolate
 * their sorted keys, while the PRS and XYZ controllers combine the values of their
 * sub-controllers. Parameter blocks keep a stored value and an optional controller for each entry,
 * and the controller takes precedence on reading. Keys have to be sorted before they are
 * evaluated, since the segment search is a binary one.
 */
#include "host/sdk/Animatable.h"
#include "host/sdk/Scene.h"

#include <algorithm>
#include <cmath>

#ifdef _WIN32
std::u16string utf8ToUtf16(const std::string& s)
{
    // Handled apart because MultiByteToWideChar treats a length of zero as an error.
    if (s.empty())
        return {};
    const int size = static_cast<int>(s.size());
    // The first call only measures and the second one fills. The length is passed explicitly, so
    // no terminator is counted and embedded nulls are converted like other characters.
    std::u16string wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, s.data(), size, nullptr, 0)), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), size, Orvane::Win::winText(wide.data()), static_cast<int>(wide.size()));
    return wide;
}

std::string utf16ToUtf8(const std::u16string& s)
{
    // WideCharToMultiByte also rejects a zero length.
    if (s.empty())
        return {};
    const LPCWSTR wide = Orvane::Win::winText(s.c_str());
    const int size = static_cast<int>(s.size());
    std::string text(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
}
#else
std::u16string utf8ToUtf16(const std::string& s)
{
    return WinStandIn::widen(s);
}

std::string utf16ToUtf8(const std::u16string& s)
{
    return WinStandIn::narrow(s);
}
#endif

// ---------------------------------------------------------------- Animatable

void* Animatable::GetInterface(ULONG /*id*/)
{
    return nullptr;
}

BaseInterface* Animatable::GetInterface(Interface_ID /*id*/)
{
    return nullptr;
}

BOOL Animatable::IsAnimated()
{
    // The search goes down the tree through each sub's own IsAnimated and stops at the first
    // animated one. Empty sub slots are skipped.
    for (int i = 0; i < NumSubs(); ++i)
        if (Animatable* s = SubAnim(i); s && s->IsAnimated())
            return 1;
    return 0;
}

void Animatable::DeleteThis()
{
    // An owner that answers true has taken care of the object, so nothing may touch it after that.
    // Without an owner, or when the owner answers false, the object deletes itself and must have
    // come from new.
    if (owner_ && owner_->release(this))
        return;
    delete this;
}

ReferenceTarget* ReferenceMaker::GetReference(int i)
{
    return i >= 0 && i < int(refs_.size()) ? refs_[std::size_t(i)] : nullptr;
}

void ReferenceMaker::SetReference(int i, ReferenceTarget* target)
{
    if (i < 0)
        return;
    // The table grows to reach i and fills the gap with nulls: setting entry 3 of an empty table
    // leaves 0 to 2 null. The target replaced is not deleted.
    if (std::size_t(i) >= refs_.size())
        refs_.resize(std::size_t(i) + 1, nullptr);
    refs_[std::size_t(i)] = target;
}

int ReferenceMaker::ReplaceReference(int i, ReferenceTarget* target, BOOL /*delOld*/)
{
    SetReference(i, target);
    return 0;
}

// ---------------------------------------------------------------- kept transforms

namespace KeptTransforms {

namespace {
// Counts start at 1: a mark of 0 was never used.
std::uint64_t count = 1;
}  // namespace

std::uint64_t current()
{
    return count;
}

void changing(std::uint64_t marked)
{
    // The count moves only if the mark was made at the current count. With count 5, a change
    // marked 5 makes it 6, and further changes still marked 5 leave it at 6, so a run of changes
    // costs one step.
    if (marked == count)
        ++count;
}

}  // namespace KeptTransforms

// ---------------------------------------------------------------- Control

void Control::GetValue(TimeValue t, float* val, Interval& valid, GetSetMethod)
{
    // The super class tells which member of the CtrlValue the controller fills. A value with
    // several components gives its first one, so a position of (4, 5, 6) reads as 4.
    CtrlValue v = Evaluate(t);
    SClass_ID s = SuperClassID();
    if (s == CTRL_FLOAT_CLASS_ID)
        *val = v.f;
    else if (s == CTRL_POINT4_CLASS_ID)
        *val = v.p4.x;
    else if (s == CTRL_SCALE_CLASS_ID)
        *val = v.s.s.x;
    else
        *val = v.p.x;
    valid = FOREVER;
}

void Control::GetValue(TimeValue t, Point3* val, Interval& valid, GetSetMethod)
{
    CtrlValue v = Evaluate(t);
    SClass_ID s = SuperClassID();
    // A single float is spread over all three components, so 2 becomes (2, 2, 2), and a matrix
    // gives its translation.
    if (s == CTRL_FLOAT_CLASS_ID)
        *val = Point3(v.f, v.f, v.f);
    else if (s == CTRL_SCALE_CLASS_ID)
        *val = v.s.s;
    else if (s == CTRL_POINT4_CLASS_ID)
        *val = Point3(v.p4.x, v.p4.y, v.p4.z);
    else if (s == CTRL_MATRIX3_CLASS_ID)
        *val = v.m.GetTrans();
    else
        *val = v.p;
    valid = FOREVER;
}

void Control::GetValue(TimeValue t, Point4* val, Interval& valid, GetSetMethod)
{
    CtrlValue v = Evaluate(t);
    SClass_ID s = SuperClassID();
    if (s == CTRL_POINT4_CLASS_ID)
        *val = v.p4;
    else if (s == CTRL_FLOAT_CLASS_ID)
        *val = Point4(v.f, v.f, v.f, v.f);
    else
        *val = Point4(v.p, 1.0f);
    valid = FOREVER;
}

void Control::GetValue(TimeValue t, Quat* val, Interval& valid, GetSetMethod)
{
    CtrlValue v = Evaluate(t);
    SClass_ID s = SuperClassID();
    // A scale controller answers with the orientation of its scale axes, and a matrix controller
    // with the rotation taken from its matrix.
    if (s == CTRL_SCALE_CLASS_ID)
        *val = v.s.q;
    else if (s == CTRL_MATRIX3_CLASS_ID)
        *val = Quat(v.m);
    else
        *val = v.q;
    valid = FOREVER;
}

void Control::GetValue(TimeValue t, AngAxis* val, Interval& valid, GetSetMethod method)
{
    Quat q;
    // Goes through the Quat overload, so the choice by super class and the validity come from
    // there.
    GetValue(t, &q, valid, method);
    *val = AngAxis(q);
}

void Control::GetValue(TimeValue t, ScaleValue* val, Interval& valid, GetSetMethod)
{
    CtrlValue v = Evaluate(t);
    SClass_ID s = SuperClassID();
    if (s == CTRL_SCALE_CLASS_ID)
        *val = v.s;
    else
        *val = ScaleValue(v.p);
    valid = FOREVER;
}

void Control::GetValue(TimeValue t, Matrix3* val, Interval& valid, GetSetMethod method)
{
    CtrlValue v = Evaluate(t);
    // For CTRL_RELATIVE the caller must put the parent transform in *val beforehand. The
    // controller's own matrix stands on the left, so with row vectors it applies before the
    // parent. With other methods the old content is ignored.
    if (method == CTRL_RELATIVE)
        *val = v.m * *val;
    else
        *val = v.m;
    valid = FOREVER;
}

// ---------------------------------------------------------------- keys

namespace {

// Components of the key value types.
template <typename V>
struct Comp;
// Comp lets the curve code handle float, Point3 and Point4 alike, one component at a time. A new
// value type for Bezier keys needs its own specialisation with n, get and set.
template <>
struct Comp<float> {
    static constexpr int n = 1;
    static float get(const float& v, int) { return v; }
    static void set(float& v, int, float f) { v = f; }
};
template <>
struct Comp<Point3> {
    static constexpr int n = 3;
    static float get(const Point3& v, int i) { return v[i]; }
    static void set(Point3& v, int i, float f) { v[i] = f; }
};
template <>
struct Comp<Point4> {
    static constexpr int n = 4;
    static float get(const Point4& v, int i) { return v[i]; }
    static void set(Point4& v, int i, float f) { v[i] = f; }
};

float lerp(float a, float b, float u)
{
    return a + (b - a) * u;
}

// The value a key's tangents shape: a scale key's factors.
template <typename Key>
const auto& curveValue(const Key& k)
{
    return k.val;
}
// Overload for scale keys, whose tangents shape only the three factors and not the orientation.
const Point3& curveValue(const IBezScaleKey& k)
{
    return k.val.s;
}

// Slope (value per tick) of component c leaving key i (out = true) or
// arriving at key i, by the key's tangent type.
template <typename Key, typename V>
double slope(const std::vector<Key>& keys, std::size_t i, int c, bool out)
{
    // Neighbouring keys must have different times, as the linear case divides by the distance
    // between them. SortKeys ensures this by leaving one key a tick.
    const Key& k = keys[i];
    int type = out ? GetOutTanType(k.flags) : GetInTanType(k.flags);
    float v = Comp<V>::get(curveValue(k), c);
    auto valueOf = [&](std::size_t j) { return double(Comp<V>::get(curveValue(keys[j]), c)); };
    switch (type) {
    case BEZKEY_USER:
        // In-tangents point backwards: the handle at T - r is v + a * r.
        return out ? double(Comp<V>::get(k.outtan, c)) : -double(Comp<V>::get(k.intan, c));
    case BEZKEY_FLAT:
    case BEZKEY_STEP:
        return 0.0;
    case BEZKEY_LINEAR:
        // At an end of the table there may be no neighbour on the asked side, and the slope is
        // then 0.
        if (out && i + 1 < keys.size())
            return (valueOf(i + 1) - v) / double(keys[i + 1].time - k.time);
        if (!out && i > 0)
            return (v - valueOf(i - 1)) / double(k.time - keys[i - 1].time);
        return 0.0;
    default: {
        // Smooth: the slope through the neighbours (one-sided at the ends).
        std::size_t a = i > 0 ? i - 1 : i;
        // For keys at ticks 0, 10 and 30 with values 0, 5 and 20, the middle key gets (20 - 0) /
        // 30, about 0.67 a tick. At the first key a is i itself, giving (5 - 0) / 10 = 0.5. A lone
        // key has a equal to b and gives 0.
        std::size_t b = i + 1 < keys.size() ? i + 1 : i;
        if (a == b || keys[b].time == keys[a].time)
            return 0.0;
        return (valueOf(b) - valueOf(a)) / double(keys[b].time - keys[a].time);
    }
    }
}

// A handle's length as a fraction of its segment (`span` ticks): custom
// lengths with the scaling flag count in frames, so they are scaled by ticks
// per frame over the segment; the result is kept inside the segment.
template <typename V>
float lengthOf(const V& lengths, int c, int type, DWORD flags, double span)
{
    // A third of the segment for each handle makes the curve's time run evenly with its parameter,
    // so only the values bend.
    if (type != BEZKEY_USER)
        return 1.0f / 3.0f;
    float length = Comp<V>::get(lengths, c);
    // With 160 ticks a frame and a span of 4800 ticks, a length of 10 frames becomes 10 * 160 /
    // 4800, a third of the segment. A zero span skips the division.
    if ((flags & BEZKEY_SCALEDLENGTHS) && span != 0.0)
        length = length * static_cast<float>(GetTicksPerFrame() / span);
    // Handles that stay within the segment keep the curve's time from running backwards, which the
    // bisection in bezierComponent relies on.
    return std::clamp(length, 0.0f, 1.0f);
}

// Cubic Bezier of one component between keys i and i + 1 at tick t: the
// curve's time is solved for by bisection, so the result is the same for
// the same inputs on every run.
template <typename Key, typename V>
float bezierComponent(const std::vector<Key>& keys, std::size_t i, int c, TimeValue t)
{
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    // The times are widened before subtracting, so keys far apart cannot overflow the integer
    // type.
    double dt = double(b.time) - double(a.time);
    double v0 = Comp<V>::get(a.val, c), v3 = Comp<V>::get(b.val, c);
    // A step on either side of the segment holds the left key's value. The right key's value
    // appears only once t reaches that key.
    if (GetOutTanType(a.flags) == BEZKEY_STEP || GetInTanType(b.flags) == BEZKEY_STEP)
        return float(v0);
    double lo = lengthOf(a.outLength, c, GetOutTanType(a.flags), a.flags, dt);
    double li = lengthOf(b.inLength, c, GetInTanType(b.flags), b.flags, dt);
    double so = slope<Key, V>(keys, i, c, true);
    double si = slope<Key, V>(keys, i + 1, c, false);
    // The four x values are the curve's control times and the y values its control values. Each
    // inner point lies along its key's slope by its handle length, forward from a and backward
    // from b. For flat keys at ticks 0 and 30 with values 0 and 10, the points are (0, 0), (10,
    // 0), (20, 10) and (30, 10).
    double x0 = a.time, x1 = a.time + lo * dt, x2 = b.time - li * dt, x3 = b.time;
    double y0 = v0, y1 = v0 + so * lo * dt, y2 = v3 - si * li * dt, y3 = v3;
    auto bez = [](double p0, double p1, double p2, double p3, double s) {
        double r = 1 - s;
        return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
    };
    double lowS = 0, highS = 1;
    // Time never decreases along the curve, so halving the parameter range closes in on t. Sixty
    // halvings leave a range of 2^-60, too fine to show in the float result. In the example with
    // flat keys, tick 10 leads to parameter 1/3 and a value of about 2.59, and tick 15 to 1/2 and
    // 5.
    for (int iter = 0; iter < 60; ++iter) {
        double mid = 0.5 * (lowS + highS);
        if (bez(x0, x1, x2, x3, mid) < double(t))
            lowS = mid;
        else
            highS = mid;
    }
    return float(bez(y0, y1, y2, y3, 0.5 * (lowS + highS)));
}

// Index i with keys[i].time <= t < keys[i + 1].time, and the fraction.
template <typename Key>
bool segment(const std::vector<Key>& keys, TimeValue t, std::size_t& i, float& u)
{
    // The size is tested first, so front and back are not reached on an empty table. At the first
    // or last key's own tick the answer is false too, and endKey then supplies that key's value.
    if (keys.size() < 2 || t <= keys.front().time || t >= keys.back().time)
        return false;
    // upper_bound finds the first key later than t, and the one before it starts the segment. With
    // keys at 0, 10 and 20 and t = 10 it finds index 2, so i is 1 and u is 0.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](TimeValue x, const Key& k) { return x < k.time; });
    i = std::size_t(it - keys.begin()) - 1;
    double span = double(keys[i + 1].time) - double(keys[i].time);
    u = span > 0 ? float((double(t) - double(keys[i].time)) / span) : 0.0f;
    return true;
}

template <typename Key>
const Key& endKey(const std::vector<Key>& keys, TimeValue t)
{
    // The table must hold at least one key; Evaluate answers for empty tables before coming here.
    return t <= keys.front().time ? keys.front() : keys.back();
}

// Outside the keys the end key holds; between keys i and i + 1 (fraction u)
// `between(i, u)` gives the value.
template <typename Key, typename Between>
CtrlValue evalSegments(const std::vector<Key>& k, TimeValue t, Between between)
{
    std::size_t i;
    float u;
    // i and u are set only when segment returns true, so they are not read on the other path.
    if (!segment(k, t, i, u))
        return ctrlValue(endKey(k, t).val);
    return ctrlValue(between(i, u));
}

// Every component of a Bezier value between keys i and i + 1.
template <typename Key, typename V = decltype(Key::val)>
V bezierValue(const std::vector<Key>& k, std::size_t i, TimeValue t)
{
    V v{};
    // The components are solved apart, since each may have its own handle lengths and therefore
    // its own time curve.
    for (int c = 0; c < Comp<V>::n; ++c)
        Comp<V>::set(v, c, bezierComponent<Key, V>(k, i, c, t));
    return v;
}

bool stepsBetween(const IBezQuatKey& a, const IBezQuatKey& b)
{
    return GetOutTanType(a.flags) == BEZKEY_STEP || GetInTanType(b.flags) == BEZKEY_STEP;
}

CtrlValue evalKeys(const std::vector<ILinFloatKey>& k, TimeValue t)
{
    return evalSegments(k, t, [&](std::size_t i, float u) { return lerp(k[i].val, k[i + 1].val, u); });
}
CtrlValue evalKeys(const std::vector<ILinPoint3Key>& k, TimeValue t)
{
    return evalSegments(k, t, [&](std::size_t i, float u) { return k[i].val + (k[i + 1].val - k[i].val) * u; });
}
CtrlValue evalKeys(const std::vector<ILinRotKey>& k, TimeValue t)
{
    return evalSegments(k, t, [&](std::size_t i, float u) { return Slerp(k[i].val, k[i + 1].val, u); });
}
CtrlValue evalKeys(const std::vector<ILinScaleKey>& k, TimeValue t)
{
    // The factors are interpolated straight and the orientation of the axes by Slerp, both with
    // the same fraction.
    return evalSegments(k, t, [&](std::size_t i, float u) {
        return ScaleValue(k[i].val.s + (k[i + 1].val.s - k[i].val.s) * u, Slerp(k[i].val.q, k[i + 1].val.q, u));
    });
}
CtrlValue evalKeys(const std::vector<IBezFloatKey>& k, TimeValue t)
{
    return evalSegments(k, t, [&](std::size_t i, float) { return bezierValue(k, i, t); });
}
CtrlValue evalKeys(const std::vector<IBezPoint3Key>& k, TimeValue t)
{
    return evalSegments(k, t, [&](std::size_t i, float) { return bezierValue(k, i, t); });
}
CtrlValue evalKeys(const std::vector<IBezPoint4Key>& k, TimeValue t)
{
    return evalSegments(k, t, [&](std::size_t i, float) { return bezierValue(k, i, t); });
}
CtrlValue evalKeys(const std::vector<IBezQuatKey>& k, TimeValue t)
{
    // Rotations between Bezier keys are interpolated spherically (the
    // tangents of rotation keys are not evaluated).
    return evalSegments(k, t, [&](std::size_t i, float u) {
        // Slerp would start turning at once, so a step has to be tested here; the other Bezier
        // types test it in bezierComponent.
        return stepsBetween(k[i], k[i + 1]) ? k[i].val : Slerp(k[i].val, k[i + 1].val, u);
    });
}
CtrlValue evalKeys(const std::vector<IBezScaleKey>& k, TimeValue t)
{
    // The factors as Bezier curves, the orientation spherically.
    return evalSegments(k, t, [&](std::size_t i, float u) {
        // bezierComponent needs a value that Comp knows, so the factors are copied into Point3
        // keys. All the keys are copied and not just the two around t, because a smooth slope at
        // key i looks at i - 1 and one at i + 1 looks at i + 2.
        std::vector<IBezPoint3Key> factors(k.size());
        for (std::size_t j = 0; j < k.size(); ++j) {
            factors[j].time = k[j].time;
            factors[j].flags = k[j].flags;
            factors[j].val = k[j].val.s;
            factors[j].intan = k[j].intan;
            factors[j].outtan = k[j].outtan;
            factors[j].inLength = k[j].inLength;
            factors[j].outLength = k[j].outLength;
        }
        return ScaleValue(bezierValue(factors, i, t), Slerp(k[i].val.q, k[i + 1].val.q, u));
    });
}

}  // namespace

namespace {

// A key as read back carries the slopes its tangent types evaluate to, as
// the host computes smooth, flat and linear tangents into the key itself.
template <typename Key>
void reportTangents(const std::vector<Key>& keys, std::size_t i, Key& key)
{
    // Key types without handle lengths are left as they are stored.
    if constexpr (requires { key.outLength; }) {
        using V = std::remove_cvref_t<decltype(key.intan)>;
        // Slopes are computed from the table, while the results go into the caller's copy. User
        // tangents keep their stored values. The in-tangent is negated because it points back in
        // time, the reverse of what slope does when it reads one: a rise of 0.5 a tick is reported
        // as -0.5.
        for (int c = 0; c < Comp<V>::n; ++c) {
            if (GetInTanType(key.flags) != BEZKEY_USER)
                Comp<V>::set(key.intan, c, float(0.0 - slope<Key, V>(keys, i, c, false)));  // no -0
            if (GetOutTanType(key.flags) != BEZKEY_USER)
                Comp<V>::set(key.outtan, c, float(slope<Key, V>(keys, i, c, true)));
        }
    }
}

}  // namespace

template <typename Key>
void KeyControl<Key>::GetKey(int i, IKey* key)
{
    // The caller must pass a key of this controller's own type, as the cast is not checked. An
    // index outside the table makes at throw.
    Key& out = *static_cast<Key*>(key);
    out = keys_.at(std::size_t(i));
    reportTangents(keys_, std::size_t(i), out);
}

template <typename Key>
void KeyControl<Key>::SortKeys()
{
    Changing();
    // The sort must be stable: keys at one tick keep the order they were added in, which is how
    // the loop below can tell the last one set.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    // A table holds one key a tick: of keys set at one tick the one set last stays, as a value set at
    // a tick that holds a key replaces that key.
    std::size_t kept = 0;
    // Compacts in place, with kept never ahead of i. For keys A at 0, B at 10, C at 10 and D at
    // 20, C steps kept back and overwrites B, leaving A, C and D.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (kept > 0 && keys_[kept - 1].time == keys_[i].time)
            --kept;
        keys_[kept++] = keys_[i];
    }
    keys_.resize(kept);
}

template <typename Key>
CtrlValue KeyControl<Key>::Evaluate(TimeValue t)
{
    // Without keys the controller has a constant value, and evalKeys may count on at least one
    // key.
    if (keys_.empty())
        return ctrlValue(default_);
    return evalKeys(keys_, t);
}

// The member templates are defined in this source file, so each key type used elsewhere must be
// instantiated here. A new one also needs an evalKeys overload.
template class KeyControl<ILinFloatKey>;
template class KeyControl<ILinPoint3Key>;
template class KeyControl<ILinRotKey>;
template class KeyControl<ILinScaleKey>;
template class KeyControl<IBezFloatKey>;
template class KeyControl<IBezPoint3Key>;
template class KeyControl<IBezQuatKey>;
template class KeyControl<IBezScaleKey>;
template class KeyControl<IBezPoint4Key>;

Control* CreateKeyController(const Class_ID& cid)
{
    // The class id chooses the key type, and the super class passed along decides how GetValue
    // reads the result. Position and Point3 ids thus share a Bezier control type but report
    // different super classes. The caller receives a new object, or null for an id not listed.
    if (cid == LININTERP_FLOAT_CLASS_ID)
        return new LinearFloatControl(cid, CTRL_FLOAT_CLASS_ID);
    if (cid == LININTERP_POSITION_CLASS_ID)
        return new LinearPoint3Control(cid, CTRL_POSITION_CLASS_ID);
    if (cid == LININTERP_ROTATION_CLASS_ID)
        return new LinearRotationControl(cid, CTRL_ROTATION_CLASS_ID);
    if (cid == LININTERP_SCALE_CLASS_ID)
        return new LinearScaleControl(cid, CTRL_SCALE_CLASS_ID);
    if (cid == HYBRIDINTERP_FLOAT_CLASS_ID)
        return new BezierFloatControl(cid, CTRL_FLOAT_CLASS_ID);
    if (cid == HYBRIDINTERP_POSITION_CLASS_ID)
        return new BezierPoint3Control(cid, CTRL_POSITION_CLASS_ID);
    if (cid == HYBRIDINTERP_ROTATION_CLASS_ID)
        return new BezierRotationControl(cid, CTRL_ROTATION_CLASS_ID);
    if (cid == HYBRIDINTERP_POINT3_CLASS_ID || cid == HYBRIDINTERP_COLOR_CLASS_ID)
        return new BezierPoint3Control(cid, CTRL_POINT3_CLASS_ID);
    if (cid == HYBRIDINTERP_SCALE_CLASS_ID)
        return new BezierScaleControl(cid, CTRL_SCALE_CLASS_ID);
    if (cid == HYBRIDINTERP_POINT4_CLASS_ID || cid == HYBRIDINTERP_FRGBA_CLASS_ID)
        return new BezierPoint4Control(cid, CTRL_POINT4_CLASS_ID);
    return nullptr;
}

// ---------------------------------------------------------------- PRS

Animatable* PRSControl::SubAnim(int i)
{
    return i == 0 ? pos_ : (i == 1 ? rot_ : (i == 2 ? scl_ : nullptr));
}

MSTR PRSControl::SubAnimName(int i)
{
    return i == 0 ? u"Position" : (i == 1 ? u"Rotation" : (i == 2 ? u"Scale" : u""));
}

BOOL PRSControl::AssignController(Animatable* control, int subAnim)
{
    // Anything that is not a Control, null included, is refused before Changing is called. The
    // controller being replaced is not deleted.
    auto* c = dynamic_cast<Control*>(control);
    if (!c)
        return 0;
    Changing();
    if (subAnim == 0)
        pos_ = c;
    else if (subAnim == 1)
        rot_ = c;
    else if (subAnim == 2)
        scl_ = c;
    else
        return 0;
    return 1;
}

BOOL PRSControl::IsAnimated()
{
    // Asks the three parts directly, and a missing part counts as not animated.
    return (pos_ && pos_->IsAnimated()) || (rot_ && rot_->IsAnimated()) || (scl_ && scl_->IsAnimated());
}

CtrlValue PRSControl::Evaluate(TimeValue t)
{
    Interval valid;
    // A part without a controller keeps its default-constructed value.
    ScaleValue s;
    if (scl_)
        scl_->GetValue(t, &s, valid);
    Quat q;
    if (rot_)
        rot_->GetValue(t, &q, valid);
    Point3 p;
    if (pos_)
        pos_->GetValue(t, &p, valid);
    // Scale about its axes, then rotation, then translation.
    Matrix3 u;
    s.q.MakeMatrix(u);
    // Turning into the scale axes, scaling, and turning back stretches along those axes. When s.q
    // is the identity, u drops out and a plain scale is left.
    Matrix3 m = Inverse(u) * ScaleMatrix(s.s) * u;
    RotateMatrix(m, q);
    // The translation is set after scale and rotation so that neither alters it.
    m.SetTrans(p);
    m.ValidateFlags();
    // The parts go out beside the matrix, so a reader that takes p, q or s need not take the
    // matrix apart.
    CtrlValue v;
    v.m = m;
    v.p = p;
    v.q = q;
    v.s = s;
    return v;
}

// ---------------------------------------------------------------- XYZ

MSTR XYZControl::SubAnimName(int i)
{
    static const char16_t* const names[] = {u"X", u"Y", u"Z", u"W"};
    return i >= 0 && i < 4 ? names[i] : u"";
}

BOOL XYZControl::AssignController(Animatable* control, int subAnim)
{
    auto* c = dynamic_cast<Control*>(control);
    // An index at or past NumSubs is refused as well, so a three-part controller has no W to
    // assign.
    if (!c || subAnim < 0 || subAnim >= NumSubs())
        return 0;
    Changing();
    subs_[std::size_t(subAnim)] = c;
    return 1;
}

BOOL XYZControl::IsAnimated()
{
    for (int i = 0; i < count_; ++i)
        if (Control* c = subs_[i]; c && c->IsAnimated())
            return 1;
    return 0;
}

CtrlValue XYZControl::Evaluate(TimeValue t)
{
    // Components with no controller stay 0, as does W when count_ is 3.
    float f[4] = {0, 0, 0, 0};
    Interval valid;
    for (int i = 0; i < count_; ++i)
        if (subs_[i])
            subs_[i]->GetValue(t, &f[i], valid);
    CtrlValue v;
    // The same numbers go into each member because GetValue chooses by super class: X alone serves
    // as the float, and X, Y, Z as the position or the scale factors.
    v.p = Point3(f[0], f[1], f[2]);
    v.p4 = Point4(f[0], f[1], f[2], f[3]);
    v.f = f[0];
    v.s = ScaleValue(v.p);
    // Only a rotation controller treats the components as Euler angles; for others v.q keeps its
    // default.
    if (sid_ == CTRL_ROTATION_CLASS_ID)
        EulerToQuat(f, v.q);
    return v;
}

// ---------------------------------------------------------------- IParamBlock

namespace {

CtrlValue slotValue(ParamSlot& s, std::size_t tab, TimeValue t)
{
    // A controller overrides the stored value. An entry with neither reads as a default CtrlValue.
    Control* c = tab < s.controllers.size() ? s.controllers[tab] : nullptr;
    if (!c)
        return tab < s.values.size() ? s.values[tab] : CtrlValue();
    CtrlValue v;
    Interval valid;
    // Colours and points are fetched in both forms so that Point3 and Point4 readers each find
    // theirs. For a three-component controller, p4 gets a fourth component of 1.
    switch (s.type) {
    case TYPE_RGBA:
    case TYPE_COLOR:
    case TYPE_POINT3:
    case TYPE_FRGBA:
        c->GetValue(t, &v.p, valid);
        c->GetValue(t, &v.p4, valid);
        break;
    case TYPE_POINT4:
        c->GetValue(t, &v.p4, valid);
        break;
    default:
        c->GetValue(t, &v.f, valid);
        break;
    }
    return v;
}

// Ints are kept as floats in CtrlValue::f.
int asInt(const CtrlValue& v)
{
    // Rounds to the nearest int, halves away from zero, so a controller giving 2.9999 reads as 3
    // and not as 2.
    return int(std::lround(v.f));
}

// A legacy block's parameter (one value) as `read` takes it from the value.
template <typename T, typename Read>
BOOL firstValue(ParamSlot* s, TimeValue t, T& v, Interval& ivalid, Read read)
{
    // On failure v and ivalid are left untouched, which valueOr relies on for its default.
    if (!s)
        return 0;
    v = read(slotValue(*s, 0, t));
    ivalid = FOREVER;
    return 1;
}

// The Get* shorthands: the value, or T's default where the block has none.
template <typename T, typename Block, typename Id, typename... Tab>
T valueOr(Block& block, Id id, TimeValue t, Tab... tab)
{
    // T selects the GetValue overload, and the empty braces make numbers 0 and pointers null. The
    // return code is dropped, so callers cannot tell a missing parameter from one holding the
    // default.
    T v{};
    Interval iv;
    block.GetValue(id, t, v, iv, tab...);
    return v;
}

// Reference entry `tab` of a slot as T (null when it is another kind).
template <typename T>
BOOL refValue(ParamSlot* s, int tab, T*& v, Interval& ivalid)
{
    if (!s || tab < 0 || std::size_t(tab) >= s->refs.size())
        return 0;
    // An entry of another kind still returns 1 with a null pointer, so callers must test the
    // pointer as well as the result.
    v = dynamic_cast<T*>(s->refs[std::size_t(tab)]);
    ivalid = FOREVER;
    return 1;
}

BOOL anyAnimated(const std::vector<ParamSlot>& slots)
{
    for (auto& s : slots)
        for (Control* c : s.controllers)
            if (c && c->IsAnimated())
                return 1;
    return 0;
}

}  // namespace

BOOL IParamBlock::IsAnimated()
{
    return anyAnimated(slots_);
}

MSTR IParamBlock::SubAnimName(int i)
{
    ParamSlot* s = Slot(i);
    return s ? MSTR(s->internalName) : MSTR();
}

ParamSlot* IParamBlock::Slot(int i)
{
    return i >= 0 && i < NumParams() ? &slots_[std::size_t(i)] : nullptr;
}

int IParamBlock::AddParam(ParamType2 type, const CtrlValue& value, std::u16string name)
{
    ParamSlot s;
    // A parameter's id here is its index. Each slot gets one entry in values, controllers and
    // refs, which the other methods of this block read as entry 0.
    s.id = ParamID(slots_.size());
    s.type = type;
    s.internalName = std::move(name);
    s.values.push_back(value);
    s.controllers.push_back(nullptr);
    s.refs.push_back(nullptr);
    slots_.push_back(std::move(s));
    return NumParams() - 1;
}

ParamType IParamBlock::GetParameterType(int i)
{
    ParamSlot* s = Slot(i);
    return s ? s->type : TYPE_FLOAT;
}

Control* IParamBlock::GetController(int i)
{
    ParamSlot* s = Slot(i);
    return s && !s->controllers.empty() ? s->controllers[0] : nullptr;
}

void IParamBlock::SetController(int i, Control* c)
{
    if (ParamSlot* s = Slot(i))
        s->controllers.at(0) = c;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, float& v, Interval& ivalid)
{
    return firstValue(Slot(i), t, v, ivalid, [](const CtrlValue& c) { return c.f; });
}

BOOL IParamBlock::GetValue(int i, TimeValue t, int& v, Interval& ivalid)
{
    return firstValue(Slot(i), t, v, ivalid, [](const CtrlValue& c) { return asInt(c); });
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Point3& v, Interval& ivalid)
{
    return firstValue(Slot(i), t, v, ivalid, [](const CtrlValue& c) { return c.p; });
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Color& v, Interval& ivalid)
{
    Point3 p;
    BOOL ok = GetValue(i, t, p, ivalid);
    v = Color(p);
    return ok;
}

float IParamBlock::GetFloat(int i, TimeValue t)
{
    return valueOr<float>(*this, i, t);
}

int IParamBlock::GetInt(int i, TimeValue t)
{
    return valueOr<int>(*this, i, t);
}

Color IParamBlock::GetColor(int i, TimeValue t)
{
    return valueOr<Color>(*this, i, t);
}

Point3 IParamBlock::GetPoint3(int i, TimeValue t)
{
    return valueOr<Point3>(*this, i, t);
}

Texmap* IParamBlock::GetTexmap(int i, TimeValue)
{
    ParamSlot* s = Slot(i);
    return s && !s->refs.empty() ? dynamic_cast<Texmap*>(s->refs[0]) : nullptr;
}

// ---------------------------------------------------------------- IParamBlock2

ParamSlot& IParamBlock2::AddParam(ParamID id, ParamType2 type, std::u16string internalName)
{
    ParamSlot fresh;
    fresh.id = id;
    fresh.type = type;
    fresh.internalName = std::move(internalName);
    // A parameter added again starts afresh in its place.
    for (auto& s : slots_)
        if (s.id == id)
            return s = std::move(fresh);
    // Adding a new parameter may move the slots, so references returned earlier and pointers from
    // Slot hold only until then. Replacing one keeps its index.
    slots_.push_back(std::move(fresh));
    return slots_.back();
}

ParamSlot* IParamBlock2::Slot(ParamID id)
{
    for (auto& s : slots_)
        if (s.id == id)
            return &s;
    return nullptr;
}

int IParamBlock2::IDtoIndex(ParamID id)
{
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].id == id)
            return int(i);
    return -1;
}

ParamID IParamBlock2::IndextoID(int i)
{
    return i >= 0 && i < NumParams() ? slots_[std::size_t(i)].id : ParamID(-1);
}

ParamDef& IParamBlock2::GetParamDef(ParamID id)
{
    ParamSlot* s = Slot(id);
    // Every call refills the one def_ member, so the result must be used before the next call.
    // int_name points into the slot's own string.
    def_.ID = id;
    def_.int_name = s ? s->internalName.c_str() : u"";
    def_.type = s ? s->type : TYPE_FLOAT;
    return def_;
}

ParamType2 IParamBlock2::GetParameterType(ParamID id)
{
    ParamSlot* s = Slot(id);
    return s ? s->type : TYPE_FLOAT;
}

int IParamBlock2::Count(ParamID id)
{
    ParamSlot* s = Slot(id);
    if (!s)
        return 0;
    // A slot fills the list that suits its type, so the longest of the three gives the number of
    // entries.
    return int(std::max({s->values.size(), s->strings.size(), s->refs.size()}));
}

// Animation numbers count the animatable entries (numbers, colours, points)
// of the block in order.
int IParamBlock2::GetAnimNum(ParamID id, int tabIndex)
{
    // With a float, then a texture map, then a Point3 table of 3 entries, the float is number 0,
    // the map has none, and the points are 1 to 3.
    int n = 0;
    for (auto& s : slots_) {
        bool animatable = s.type == TYPE_FLOAT || s.type == TYPE_INT || s.type == TYPE_RGBA || s.type == TYPE_POINT3 ||
                          s.type == TYPE_BOOL || s.type == TYPE_ANGLE || s.type == TYPE_PCNT_FRAC ||
                          s.type == TYPE_WORLD || s.type == TYPE_POINT4 || s.type == TYPE_FRGBA ||
                          s.type == TYPE_COLOR;
        if (!animatable)
            continue;
        // n holds the entries of the animatable slots before this one, so adding the table index
        // gives the number. An index past the stored values gives -1.
        if (s.id == id)
            return tabIndex >= 0 && std::size_t(tabIndex) < s.values.size() ? n + tabIndex : -1;
        n += int(s.values.size());
    }
    return -1;
}

int IParamBlock2::NumSubs()
{
    int n = 0;
    // A slot counts when its first entry has a number, which leaves out both the other types and
    // empty tables.
    for (auto& s : slots_)
        if (GetAnimNum(s.id, 0) >= 0)
            n += int(s.values.size());
    return n;
}

MSTR IParamBlock2::SubAnimName(int i)
{
    for (auto& s : slots_)
        for (std::size_t k = 0; k < s.values.size(); ++k)
            if (GetAnimNum(s.id, int(k)) == i)
                return MSTR(s.internalName);
    return MSTR();
}

BOOL IParamBlock2::IsAnimated()
{
    return anyAnimated(slots_);
}

Control* IParamBlock2::GetControllerByAnimNum(int animNum)
{
    for (auto& s : slots_)
        for (std::size_t k = 0; k < s.values.size(); ++k)
            if (GetAnimNum(s.id, int(k)) == animNum)
                return k < s.controllers.size() ? s.controllers[k] : nullptr;
    return nullptr;
}

Control* IParamBlock2::GetController(ParamID id, int tabIndex)
{
    ParamSlot* s = Slot(id);
    if (!s || tabIndex < 0 || std::size_t(tabIndex) >= s->controllers.size())
        return nullptr;
    return s->controllers[std::size_t(tabIndex)];
}

void IParamBlock2::SetController(ParamID id, int tabIndex, Control* c)
{
    ParamSlot* s = Slot(id);
    if (!s || tabIndex < 0)
        return;
    // Grows only the controller list; valueAt still goes by the stored values to decide whether an
    // entry exists.
    if (s->controllers.size() <= std::size_t(tabIndex))
        s->controllers.resize(std::size_t(tabIndex) + 1, nullptr);
    s->controllers[std::size_t(tabIndex)] = c;
}

CtrlValue IParamBlock2::valueAt(ParamID id, TimeValue t, int tabIndex, bool& ok)
{
    ParamSlot* s = Slot(id);
    // ok is written on each path, so callers can leave it uninitialised and test it afterwards.
    ok = s && tabIndex >= 0 && std::size_t(tabIndex) < s->values.size();
    if (!ok)
        return CtrlValue();
    return slotValue(*s, std::size_t(tabIndex), t);
}

// Makes one GetValue per value type. expr picks the part of cv that suits T, and v is not written
// when the entry does not exist.
#define PB2_GET(T, expr)                                                                    \
    BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, T& v, Interval& ivalid, int tab) \
    {                                                                                       \
        bool ok;                                                                            \
        CtrlValue cv = valueAt(id, t, tab, ok);                                             \
        if (!ok)                                                                            \
            return 0;                                                                       \
        v = expr;                                                                           \
        ivalid = FOREVER;                                                                   \
        return 1;                                                                           \
    }
// Color is built from p, while AColor takes all four components from p4 and so carries the alpha.
PB2_GET(float, cv.f)
PB2_GET(int, asInt(cv))
PB2_GET(Point3, cv.p)
PB2_GET(Point4, cv.p4)
PB2_GET(Color, Color(cv.p))
PB2_GET(AColor, AColor(cv.p4.x, cv.p4.y, cv.p4.z, cv.p4.w))
#undef PB2_GET

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, const MCHAR*& v, Interval& ivalid, int tab)
{
    ParamSlot* s = Slot(id);
    if (!s || tab < 0 || std::size_t(tab) >= s->strings.size())
        return 0;
    // The pointer refers to the block's own string and lasts only while that string is unchanged.
    v = s->strings[std::size_t(tab)].c_str();
    ivalid = FOREVER;
    return 1;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, Texmap*& v, Interval& ivalid, int tab)
{
    return refValue(Slot(id), tab, v, ivalid);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, INode*& v, Interval& ivalid, int tab)
{
    return refValue(Slot(id), tab, v, ivalid);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue, PBBitmap*& v, Interval& ivalid, int)
{
    ParamSlot* s = Slot(id);
    // A slot has a single bitmap, so the table index is not used. The caller gets a pointer into
    // the slot.
    if (!s || s->type != TYPE_BITMAP)
        return 0;
    v = &s->bitmap;
    ivalid = FOREVER;
    return 1;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tab)
{
    return valueOr<float>(*this, id, t, tab);
}

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tab)
{
    return valueOr<int>(*this, id, t, tab);
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tab)
{
    return valueOr<Color>(*this, id, t, tab);
}

AColor IParamBlock2::GetAColor(ParamID id, TimeValue t, int tab)
{
    return valueOr<AColor>(*this, id, t, tab);
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tab)
{
    return valueOr<Point3>(*this, id, t, tab);
}

Point4 IParamBlock2::GetPoint4(ParamID id, TimeValue t, int tab)
{
    return valueOr<Point4>(*this, id, t, tab);
}

const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tab)
{
    return valueOr<const MCHAR*>(*this, id, t, tab);
}

Texmap* IParamBlock2::GetTexmap(ParamID id, TimeValue t, int tab)
{
    return valueOr<Texmap*>(*this, id, t, tab);
}

Mtl* IParamBlock2::GetMtl(ParamID id, TimeValue, int tab)
{
    Mtl* v = nullptr;
    Interval iv;
    // v is still null if the entry is missing, and is made null if the entry is not a Mtl.
    refValue(Slot(id), tab, v, iv);
    return v;
}

INode* IParamBlock2::GetINode(ParamID id, TimeValue t, int tab)
{
    return valueOr<INode*>(*this, id, t, tab);
}

PBBitmap* IParamBlock2::GetBitmap(ParamID id, TimeValue t, int tab)
{
    return valueOr<PBBitmap*>(*this, id, t, tab);
}

namespace {

bool setSlot(ParamSlot* s, int tab, const CtrlValue& v)
{
    if (!s || tab < 0)
        return false;
    // Writing past the end extends the table: setting entry 2 of an empty one creates entries 0
    // and 1 with default values.
    if (s->values.size() <= std::size_t(tab))
        s->values.resize(std::size_t(tab) + 1);
    // Controllers are extended to match the values and never cut back. One already on the entry
    // stays, and slotValue goes on reading it ahead of the value stored here.
    if (s->controllers.size() < s->values.size())
        s->controllers.resize(s->values.size(), nullptr);
    s->values[std::size_t(tab)] = v;
    return true;
}

}  // namespace

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, float v, int tab)
{
    CtrlValue cv;
    // Only f is filled, so reading this entry as a point or colour gives the default of those
    // members.
    cv.f = v;
    return setSlot(Slot(id), tab, cv) ? 1 : 0;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, int v, int tab)
{
    CtrlValue cv;
    // A float holds whole numbers exactly up to 16777216 in size, and larger ones may be rounded.
    cv.f = float(v);
    return setSlot(Slot(id), tab, cv) ? 1 : 0;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, const Color& v, int tab)
{
    CtrlValue cv;
    cv.p = Point3(v);
    // Both forms are stored, so a later read as AColor finds the same colour with an alpha of 1.
    cv.p4 = Point4(cv.p, 1.0f);
    return setSlot(Slot(id), tab, cv) ? 1 : 0;
}
