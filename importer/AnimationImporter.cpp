#include "importer/AnimationImporter.h"

#include "hostlink/HostText.h"
#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Interface.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tavrin {

namespace {

constexpr float MIN_LENGTH = 0.0001f;
constexpr float DEFAULT_LENGTH = 0.333f;

float convert(const ConversionFunctor* functor, float value)
{
    return functor ? (*functor)(value) : value;
}

// Times go to ticks in double: a float cannot tell frames apart on a long timeline.
double convertTime(const ScaleConversionFunctor* functor, double time)
{
    return functor ? time * double(functor->factor()) : time;
}

int tangentType(int32_t interpolation)
{
    switch (interpolation) {
    case Daskel::AnimationCurve::INTERPOLATION_LINEAR: return BEZKEY_LINEAR;
    case Daskel::AnimationCurve::INTERPOLATION_STEP: return BEZKEY_STEP;
    default: return BEZKEY_USER;
    }
}

// A fraction of the key interval, kept away from zero with its sign.
float tangentLength(float x, float span)
{
    const float length = x / span;
    if (length > -MIN_LENGTH && length < MIN_LENGTH)
        return length < 0.0f ? -MIN_LENGTH : MIN_LENGTH;
    return length;
}

// A key interval; a zero or non-finite one counts as the shortest.
float keySpan(float span)
{
    return span == 0.0f || !std::isfinite(span) ? MIN_LENGTH : span;
}

// The shortest text without exponent that reads back as the number.
std::u16string numberText(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return toWideString(std::string(text, end));
}

// Rise over run; a tangent at its key's own time is flat.
float slope(float rise, float run)
{
    return run == 0.0f || !std::isfinite(run) ? 0.0f : rise / run;
}

struct CurveView {
    uint64_t keys;
    uint64_t dimensions;
    uint64_t dimension;
    int32_t interpolation;
    const Daskel::ArrayPrimitiveType<int32_t>& keyInterpolations;
    const ScaleConversionFunctor* timeFunctor;

    int32_t keyInterpolation(uint64_t k) const
    {
        return k < keyInterpolations.getCount() ? keyInterpolations[k] : Daskel::AnimationCurve::INTERPOLATION_UNKNOWN;
    }
    // The interpolation of the segment that starts at key k.
    int32_t segmentInterpolation(uint64_t k) const
    {
        return interpolation == Daskel::AnimationCurve::INTERPOLATION_MIXED ? keyInterpolation(k) : interpolation;
    }
};

// A handle point of one side of a key, in the document's time and value.
struct Handle {
    double time;
    double value;
};

// The curve of one dimension with each segment's handles as a cubic Bezier: tangent points as
// written, tangents of one value per key (and Hermite tangents) by P0 + T0 / 3 and P1 - T1 / 3 at
// a third of the segment, cardinal segments with Catmull-Rom tangents, and uniform B-spline
// segments by their Bezier control points.
class BezierForm {
public:
    BezierForm(const CurveView& c, const FloatOrDoubleValues& input, const FloatOrDoubleValues& output,
               const FloatOrDoubleValues& inTangents, const FloatOrDoubleValues& outTangents)
        : c(c), input(input), output(output), inTangents(inTangents), outTangents(outTangents)
    {
    }

    double time(uint64_t k) const { return input.exact(k); }
    double point(int64_t k) const
    {
        const int64_t last = int64_t(c.keys) - 1;
        return output.at(uint64_t(std::clamp<int64_t>(k, 0, last)) * c.dimensions + c.dimension);
    }
    // The key's value on the curve: a B-spline passes near its control points, not through them.
    double value(uint64_t k) const
    {
        if (c.interpolation != Daskel::AnimationCurve::INTERPOLATION_BSPLINE)
            return point(int64_t(k));
        const auto i = int64_t(k);
        return (point(i - 1) + 4.0 * point(i) + point(i + 1)) / 6.0;
    }
    // The segment's length beside key k (the neighbouring one at the ends); 0 for one key.
    double span(uint64_t k, bool out) const
    {
        if (c.keys < 2)
            return 0.0;
        const bool after = out ? k + 1 < c.keys : k == 0;
        return after ? time(k + 1) - time(k) : time(k) - time(k - 1);
    }
    // The handle of key k on its out side (or its in side) for the segment's interpolation.
    Handle handle(uint64_t k, bool out, int32_t code) const
    {
        using Curve = Daskel::AnimationCurve;
        const double t = time(k);
        const double v = value(k);
        const double third = span(k, out) / 3.0;
        const double sign = out ? 1.0 : -1.0;
        const auto i = int64_t(k);
        switch (code) {
        case Curve::INTERPOLATION_BEZIER:
        case Curve::INTERPOLATION_HERMITE: {
            const FloatOrDoubleValues& tangents = out ? outTangents : inTangents;
            const uint64_t index = k * c.dimensions + c.dimension;
            if (tangents.size() == c.keys * c.dimensions)
                return {t + sign * third, v + sign * tangents.at(index) / 3.0};
            // A tangent point's time in the precision the document gave, as key times are.
            if (code == Curve::INTERPOLATION_BEZIER)
                return {tangents.exact(2 * index), tangents.at(2 * index + 1)};
            // A Hermite tangent point is the tangent vector: a third of it from the key.
            return {t + sign * tangents.exact(2 * index) / 3.0, v + sign * tangents.at(2 * index + 1) / 3.0};
        }
        case Curve::INTERPOLATION_CARDINAL:
            return {t + sign * third, v + sign * (point(i + 1) - point(i - 1)) / 6.0};
        case Curve::INTERPOLATION_BSPLINE:
            if (c.keys < 2 || (out && k + 1 == c.keys) || (!out && k == 0))
                return {t + sign * third, v};
            return {t + sign * third, out ? (2.0 * point(i) + point(i + 1)) / 3.0 : (point(i - 1) + 2.0 * point(i)) / 3.0};
        default: return {t, v};
        }
    }

    // The curve's value at document time t; it holds its end values outside its keys.
    double at(double t) const
    {
        using Curve = Daskel::AnimationCurve;
        if (c.keys == 0)
            return 0.0;
        if (t <= time(0))
            return value(0);
        if (t >= time(c.keys - 1))
            return value(c.keys - 1);
        // The segment by bisection: the last key at or before t.
        uint64_t k = 0, after = c.keys - 1;
        while (after - k > 1) {
            const uint64_t mid = k + (after - k) / 2;
            (time(mid) <= t ? k : after) = mid;
        }
        const int32_t code = c.segmentInterpolation(k);
        const double t0 = time(k), t1 = time(k + 1), v0 = value(k), v1 = value(k + 1);
        if (code == Curve::INTERPOLATION_STEP)
            return v0;
        if (tangentType(code) != BEZKEY_USER || t1 <= t0)
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        const Handle out = handle(k, true, code);
        const Handle in = handle(k + 1, false, code);
        auto cubic = [](double p0, double p1, double p2, double p3, double u) {
            const double r = 1 - u;
            return r * r * r * p0 + 3 * r * r * u * p1 + 3 * r * u * u * p2 + u * u * u * p3;
        };
        double low = 0, high = 1;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (low + high);
            (cubic(t0, out.time, in.time, t1, mid) < t ? low : high) = mid;
        }
        return cubic(v0, out.value, in.value, v1, 0.5 * (low + high));
    }

private:
    const CurveView& c;
    const FloatOrDoubleValues& input;
    const FloatOrDoubleValues& output;
    const FloatOrDoubleValues& inTangents;
    const FloatOrDoubleValues& outTangents;
};

bool finite(float value)
{
    return std::isfinite(value);
}

// Whether a key's time is a finite number of ticks.
bool soundTime(const ScaleConversionFunctor* timeFunctor, double time)
{
    return std::isfinite(convertTime(timeFunctor, time));
}

bool soundKey(const ILinFloatKey& key)
{
    return finite(key.val);
}

bool soundKey(const IBezFloatKey& key)
{
    return finite(key.val) && finite(key.intan) && finite(key.outtan) && finite(key.inLength) && finite(key.outLength);
}

// Gives the controller the keys whose values are finite numbers; answers how many are left out.
template <typename Key>
uint64_t setSoundKeys(IKeyControl* keys, const std::vector<Key>& all)
{
    std::vector<const Key*> kept;
    for (const Key& key : all)
        if (soundKey(key))
            kept.push_back(&key);
    keys->SetNumKeys(int(kept.size()));
    for (std::size_t k = 0; k < kept.size(); ++k)
        keys->SetKey(int(k), const_cast<Key*>(kept[k]));
    return all.size() - kept.size();
}

// The curve's keys a document without the others would hold: the values, tangents and
// interpolations of the keys kept, in their order.
std::unique_ptr<Daskel::AnimationCurve> keptKeys(const Daskel::AnimationCurve& curve, const std::vector<bool>& kept)
{
    auto copy = std::make_unique<Daskel::AnimationCurve>(curve.getUniqueId());
    copy->originalId = curve.originalId;
    copy->name = curve.name;
    copy->inPhysicalDimension = curve.inPhysicalDimension;
    copy->outPhysicalDimensions.appendValues(curve.outPhysicalDimensions.getData(),
                                             curve.outPhysicalDimensions.getCount());
    copy->outDimension = curve.outDimension;
    copy->interpolationType = curve.interpolationType;
    copy->unknownInterpolation = curve.unknownInterpolation;
    const uint64_t n = curve.getKeyCount();
    // Each array holds the same number of values for every key.
    auto keep = [&](const Daskel::FloatOrDoubleArray& from, Daskel::FloatOrDoubleArray& to) {
        to.setType(from.getType());
        const FloatOrDoubleValues values(from);
        const uint64_t width = n == 0 ? 0 : values.size() / n;
        for (uint64_t k = 0; k < n; ++k)
            if (kept[k]) {
                if (const auto* floats = from.getFloatValues())
                    to.appendValues(floats->getData() + k * width, width);
                else if (const auto* doubles = from.getDoubleValues())
                    to.appendValues(doubles->getData() + k * width, width);
            }
    };
    keep(curve.inputValues, copy->inputValues);
    keep(curve.outputValues, copy->outputValues);
    keep(curve.inTangentValues, copy->inTangentValues);
    keep(curve.outTangentValues, copy->outTangentValues);
    for (uint64_t k = 0; k < n && k < curve.interpolationTypes.getCount(); ++k)
        if (kept[k])
            copy->interpolationTypes.append(curve.interpolationTypes[k]);
    return copy;
}

// The keys' places on the host's timeline, one key a tick (none: left out), from the ticks their
// times convert to (none: a time that is no number). Of keys that fall on one tick the first keeps
// it and the last takes the next tick, so a jump stays a jump, one tick long; the keys between them,
// which the curve holds for no time, and a last key whose next tick another key holds, are left out:
// each lies within a tick of a key that stays. At the last tick a time can hold the jump takes the
// tick before, when that tick is free.
struct KeyTicks {
    std::vector<std::optional<TimeValue>> ticks;
    // Keys left out for want of a tick.
    uint64_t crowded = 0;
};

KeyTicks placeKeys(const std::vector<std::optional<TimeValue>>& natural)
{
    KeyTicks placed;
    placed.ticks.resize(natural.size());
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < natural.size(); ++k)
        if (natural[k])
            order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return *natural[a] < *natural[b]; });
    const int64_t lastTick = std::numeric_limits<TimeValue>::max();
    std::optional<int64_t> latest;
    for (std::size_t i = 0; i < order.size();) {
        const int64_t t = *natural[order[i]];
        std::size_t j = i;
        while (j < order.size() && *natural[order[j]] == t)
            ++j;
        const std::size_t first = order[i], last = order[j - 1];
        uint64_t kept = 1;
        if (j - i == 1) {
            placed.ticks[first] = TimeValue(t);
        } else if (t < lastTick) {
            placed.ticks[first] = TimeValue(t);
            if (!(j < order.size() && *natural[order[j]] == t + 1)) {
                placed.ticks[last] = TimeValue(t + 1);
                ++kept;
            }
        } else {
            placed.ticks[last] = TimeValue(t);
            if (!(latest && *latest >= t - 1)) {
                placed.ticks[first] = TimeValue(t - 1);
                ++kept;
            }
        }
        placed.crowded += (j - i) - kept;
        latest = placed.ticks[last] ? int64_t(*placed.ticks[last]) : t;
        i = j;
    }
    return placed;
}

// The ticks of the curve's keys as the host holds them.
KeyTicks keyTicks(const FloatOrDoubleValues& input, const ScaleConversionFunctor* timeFunctor)
{
    std::vector<std::optional<TimeValue>> natural;
    for (uint64_t k = 0; k < input.size(); ++k) {
        const double ticks = convertTime(timeFunctor, input.exact(k));
        natural.push_back(std::isfinite(ticks) ? std::optional<TimeValue>(toTicks(ticks)) : std::nullopt);
    }
    return placeKeys(natural);
}

std::vector<IBezFloatKey> bezierFloatKeys(const CurveView& c, const FloatOrDoubleValues& input,
                                          const FloatOrDoubleValues& output, const FloatOrDoubleValues& inTangents,
                                          const FloatOrDoubleValues& outTangents)
{
    std::vector<IBezFloatKey> keys;
    const BezierForm form(c, input, output, inTangents, outTangents);
    for (uint64_t k = 0; k < c.keys; ++k) {
        const int32_t inCode = c.segmentInterpolation(k == 0 ? 0 : k - 1);
        const int32_t outCode = c.segmentInterpolation(k);
        const double t = input.exact(k);
        const float v = float(form.value(k));
        IBezFloatKey key;
        key.time = toTicks(convertTime(c.timeFunctor, t));
        key.val = v;
        key.flags = DWORD(tangentType(inCode)) << BEZKEY_INTYPESHIFT | DWORD(tangentType(outCode)) << BEZKEY_OUTTYPESHIFT;
        // A side of a user tangent: its slope from the handle, its length a fraction of its segment; an
        // end handle, which no segment evaluates, keeps the default third.
        auto side = [&](bool out, int32_t code, float& tangent, float& length) {
            tangent = 0.0f;
            length = DEFAULT_LENGTH;
            if (tangentType(code) != BEZKEY_USER)
                return;
            const Handle h = form.handle(k, out, code);
            const double x = out ? h.time - t : t - h.time;
            tangent = slope(float(h.value) - v, float(convertTime(c.timeFunctor, x)));
            const bool end = out ? k + 1 == c.keys : k == 0;
            if (!end)
                length = tangentLength(float(x), keySpan(float(form.span(k, out))));
        };
        side(false, inCode, key.intan, key.inLength);
        side(true, outCode, key.outtan, key.outLength);
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

int32_t toTicks(double time)
{
    if (std::isnan(time))
        return 0;
    if (time <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (time >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    // The nearest tick: a key written in seconds keeps its frame.
    return static_cast<int32_t>(std::lround(time));
}

int64_t frameStride(double frames, double limit)
{
    return frames > limit ? int64_t(std::ceil(frames / limit)) : 1;
}

std::vector<TimeValue> framesBetween(TimeValue start, TimeValue end, int64_t stride)
{
    const int64_t ticksPerFrame = GetTicksPerFrame();
    const int64_t every = ticksPerFrame * std::max<int64_t>(stride, 1);
    // The first multiple of `every` above the start.
    const int64_t from = start >= 0 ? start / every : -((every - 1 - int64_t(start)) / every);
    std::vector<TimeValue> ticks;
    for (int64_t t = (from + 1) * every; t < int64_t(end); t += every)
        ticks.push_back(TimeValue(t));
    return ticks;
}

void AnimationCreator::settleBinding(const Daskel::UniqueId& list, uint64_t index)
{
    documentImporter->bindingFates.try_emplace({list, index});
}

void AnimationCreator::loseBinding(const Daskel::UniqueId& list, uint64_t index, const std::u16string& rest)
{
    documentImporter->bindingFates[{list, index}] = rest;
}

Control* AnimationCreator::cloneWithConversion(Control* controller, const ConversionFunctor* functor,
                                               const std::u16string& what)
{
    if (controller == nullptr)
        return nullptr;
    DefaultRemapDir remap(0);
    Control* copy = controller->Clone(remap);
    if (copy == nullptr || controller->SuperClassID() != CTRL_FLOAT_CLASS_ID || functor == nullptr)
        return copy;
    const Class_ID classId = copy->ClassID();
    IKeyControl* keys = GetKeyControlInterface(copy);
    if (keys == nullptr)
        return copy;
    // A value the conversion takes past the float range is left out with its key, and so is a slope the
    // key gives; the host works the others out from the keys' values, so one that is no number holds
    // nothing.
    uint64_t pastRange = 0, slopesPastRange = 0;
    if (classId == LININTERP_FLOAT_CLASS_ID) {
        std::vector<ILinFloatKey> all(std::size_t(std::max(keys->GetNumKeys(), 0)));
        for (std::size_t i = 0; i < all.size(); ++i) {
            keys->GetKey(int(i), &all[i]);
            all[i].val = (*functor)(all[i].val);
        }
        pastRange = setSoundKeys(keys, all);
    } else if (classId == HYBRIDINTERP_FLOAT_CLASS_ID) {
        std::vector<IBezFloatKey> all, kept;
        for (int i = 0; i < keys->GetNumKeys(); ++i) {
            IBezFloatKey key;
            keys->GetKey(i, &key);
            key.val = (*functor)(key.val);
            const bool userIn = GetInTanType(key.flags) == BEZKEY_USER;
            const bool userOut = GetOutTanType(key.flags) == BEZKEY_USER;
            key.intan = (*functor)(key.intan);
            key.outtan = (*functor)(key.outtan);
            if (!userIn && !finite(key.intan))
                key.intan = 0.0f;
            if (!userOut && !finite(key.outtan))
                key.outtan = 0.0f;
            if (!finite(key.val))
                ++pastRange;
            else if (!finite(key.intan) || !finite(key.outtan))
                ++slopesPastRange;
            else
                kept.push_back(key);
        }
        setSoundKeys(keys, kept);
    }
    const auto tell = [&](uint64_t count, const char16_t* cause) {
        if (count > 0)
            warnOnce((what.empty() ? u"An animation" : what) + u": " + toWideString(std::to_string(count)) +
                     (count == 1 ? u" key is" : u" keys are") + u" left out, as the conversion to host units takes " +
                     cause + u" past the float range.");
    };
    tell(pastRange, u"its value");
    tell(slopesPastRange, u"the slope of its tangent");
    return copy;
}

void AnimationCreator::setTransformSamples(Control* transform, const std::vector<TransformSample>& samples)
{
    // Position, Euler angles (each turned the short way from the previous sample) and scale of each sample.
    std::vector<std::array<float, 9>> parts;
    std::vector<Quat> stretch;
    bool alongAxes = true;
    for (const TransformSample& sample : samples) {
        AffineParts affine;
        decomp_affine(sample.matrix, &affine);
        stretch.push_back(affine.u);
        alongAxes = alongAxes && std::abs(affine.u.w) > 0.99999f;
        float angles[3];
        QuatToEuler(affine.q, angles);
        std::array<float, 9> p = {affine.t.x, affine.t.y, affine.t.z, angles[0], angles[1], angles[2],
                                  affine.k.x * affine.f, affine.k.y * affine.f, affine.k.z * affine.f};
        if (!parts.empty())
            for (std::size_t i = 3; i < 6; ++i) {
                const float turn = 6.2831853f;
                p[i] += turn * std::round((parts.back()[i] - p[i]) / turn);
            }
        parts.push_back(p);
    }
    Control* position =
        static_cast<Control*>(documentImporter->createHostObject(CTRL_POSITION_CLASS_ID, IPOS_CONTROL_CLASS_ID));
    Control* rotation = transform->GetRotationController();
    // A scale along other axes than the node's keeps its axes in scale keys of their own.
    Control* scale = nullptr;
    if (alongAxes) {
        scale = static_cast<Control*>(documentImporter->createHostObject(CTRL_SCALE_CLASS_ID, SCALE_XYZ_CLASS_ID));
    } else if (auto* keyed = static_cast<Control*>(
                   documentImporter->createHostObject(CTRL_SCALE_CLASS_ID, HYBRIDINTERP_SCALE_CLASS_ID))) {
        if (IKeyControl* keys = GetKeyControlInterface(keyed)) {
            keys->SetNumKeys(int(samples.size()));
            for (std::size_t k = 0; k < samples.size(); ++k) {
                IBezScaleKey key;
                key.time = samples[k].time;
                key.val = ScaleValue(Point3(parts[k][6], parts[k][7], parts[k][8]), stretch[k]);
                key.flags = DWORD(samples[k].in) << BEZKEY_INTYPESHIFT | DWORD(samples[k].out) << BEZKEY_OUTTYPESHIFT;
                keys->SetKey(int(k), &key);
            }
            keys->SortKeys();
            transform->SetScaleController(keyed);
        }
    }
    Control* owners[3] = {position, rotation, scale};
    for (std::size_t i = 0; i < 9; ++i) {
        Control* owner = owners[i / 3];
        auto* component =
            static_cast<Control*>(documentImporter->createHostObject(CTRL_FLOAT_CLASS_ID, HYBRIDINTERP_FLOAT_CLASS_ID));
        IKeyControl* keys = component ? GetKeyControlInterface(component) : nullptr;
        if (owner == nullptr || keys == nullptr)
            continue;
        keys->SetNumKeys(int(samples.size()));
        for (std::size_t k = 0; k < samples.size(); ++k) {
            IBezFloatKey key;
            key.time = samples[k].time;
            key.val = parts[k][i];
            key.flags = DWORD(samples[k].in) << BEZKEY_INTYPESHIFT | DWORD(samples[k].out) << BEZKEY_OUTTYPESHIFT;
            keys->SetKey(int(k), &key);
        }
        keys->SortKeys();
        owner->AssignController(component, int(i % 3));
    }
    if (position != nullptr)
        transform->SetPositionController(position);
    if (scale != nullptr)
        transform->SetScaleController(scale);
}

AnimationImporter::AnimationImporter(DocumentImporter* documentImporter, const Daskel::Animation& animation,
                                     const ConversionFunctors& conversions)
    : AnimationCreator(documentImporter), animation(animation), conversions(conversions)
{
}

bool AnimationImporter::import()
{
    if (animation.getAnimationType() != Daskel::Animation::ANIMATION_CURVE)
        return true;
    const auto& curve = static_cast<const Daskel::AnimationCurve&>(animation);
    if (!curve.unknownInterpolation.empty())
        warnOnce(u"Animation \"" + utf8ToWideString(curve.name) + u"\": the interpolation \"" +
                 utf8ToWideString(curve.unknownInterpolation) + u"\" is not known; its keys are read as linear.");
    reportKeysPastTimeRange(curve);
    reportCrowdedKeys(curve);
    widenAnimationRange(curve);
    if (curve.outDimension == 16) {
        auto* transform =
            static_cast<Control*>(documentImporter->createHostObject(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID));
        if (transform != nullptr) {
            fillTransformKeys(transform, curve);
            addAnimationController(curve.getUniqueId(), transform);
        }
    } else {
        for (uint64_t d = 0; d < curve.outDimension; ++d)
            addAnimationController(curve.getUniqueId(), createFloatController(curve, d));
    }
    if (unsoundKeys > 0)
        warnOnce(u"Animation \"" + utf8ToWideString(curve.name) + u"\": " + toWideString(std::to_string(unsoundKeys)) +
                 (unsoundKeys == 1 ? u" key" : u" keys") +
                 u" whose time or value is no finite number (NaN, infinite, or past the float range in host units) " +
                 (unsoundKeys == 1 ? u"is" : u"are") + u" left out.");
    return true;
}

void AnimationImporter::widenAnimationRange(const Daskel::AnimationCurve& curve) const
{
    const FloatOrDoubleValues input(curve.inputValues);
    if (input.size() == 0)
        return;
    Interface* core = documentImporter->maxInterface ? documentImporter->maxInterface : GetCOREInterface();
    Interval range = core->GetAnimRange();
    TimeValue start = range.Start();
    TimeValue end = range.End();
    // Where the keys lie: the later key of a jump a tick after its time.
    for (const std::optional<TimeValue>& time : keyTicks(input, conversions.timeConversion.get()).ticks)
        if (time) {
            start = std::min(start, *time);
            end = std::max(end, *time);
        }
    if (start != range.Start() || end != range.End())
        core->SetAnimRange(Interval(start, end));
}

void AnimationImporter::reportCrowdedKeys(const Daskel::AnimationCurve& curve) const
{
    const uint64_t crowded = keyTicks(FloatOrDoubleValues(curve.inputValues), conversions.timeConversion.get()).crowded;
    if (crowded > 0)
        warnOnce(u"Animation \"" + utf8ToWideString(curve.name) + u"\": " + toWideString(std::to_string(crowded)) +
                 (crowded == 1 ? u" key is" : u" keys are") +
                 u" left out, as the host holds one key a tick: of the keys that fall on one tick the first "
                 u"keeps it and the last takes the next tick, when no other key holds that one.");
}

void AnimationImporter::reportKeysPastTimeRange(const Daskel::AnimationCurve& curve) const
{
    // As toTicks reads them: the keys it clamps.
    const FloatOrDoubleValues input(curve.inputValues);
    struct Side {
        uint64_t keys = 0;
        double first = 0.0;
    } after, before;
    for (uint64_t k = 0; k < input.size(); ++k) {
        const double ticks = convertTime(conversions.timeConversion.get(), input.exact(k));
        if (!std::isfinite(ticks))
            continue;
        Side* side = ticks >= 2147483647.5 ? &after : ticks < -2147483648.5 ? &before : nullptr;
        if (side != nullptr && side->keys++ == 0)
            side->first = input.exact(k);
    }
    const auto part = [](const Side& side, const char16_t* where, const char16_t* end, int32_t tick) {
        return toWideString(std::to_string(side.keys)) + (side.keys == 1 ? u" key " : u" keys ") + where +
               u" the host's time range (the first at " + numberText(side.first) + u" s) " +
               (side.keys == 1 ? u"is" : u"are") + u" moved to its " + end + u", tick " +
               toWideString(std::to_string(tick));
    };
    std::u16string text;
    if (after.keys > 0)
        text = part(after, u"after", u"end", std::numeric_limits<int32_t>::max());
    if (before.keys > 0)
        text += (text.empty() ? u"" : u"; ") + part(before, u"before", u"start", std::numeric_limits<int32_t>::min());
    if (!text.empty())
        warnOnce(u"Animation \"" + utf8ToWideString(curve.name) + u"\": " + text + u".");
}

Control* AnimationImporter::createFloatController(const Daskel::AnimationCurve& curve, uint64_t dimension)
{
    const bool linear = curve.interpolationType == Daskel::AnimationCurve::INTERPOLATION_LINEAR;
    auto* controller = static_cast<Control*>(documentImporter->createHostObject(
        CTRL_FLOAT_CLASS_ID, linear ? LININTERP_FLOAT_CLASS_ID : HYBRIDINTERP_FLOAT_CLASS_ID));
    if (controller != nullptr)
        if (IKeyControl* keys = GetKeyControlInterface(controller))
            fillFloatKeys(keys, curve, dimension, linear);
    return controller;
}

namespace {

// Sets the curve's keys where the host holds them; answers how many are left out for their values.
template <typename Key>
uint64_t setPlacedKeys(IKeyControl* keys, std::vector<Key> all, const KeyTicks& placed)
{
    std::vector<Key> kept;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (placed.ticks[k]) {
            all[k].time = *placed.ticks[k];
            kept.push_back(all[k]);
        }
    return setSoundKeys(keys, kept);
}

}  // namespace

bool AnimationImporter::fillFloatKeys(IKeyControl* keys, const Daskel::AnimationCurve& curve, uint64_t dimension,
                                      bool linear)
{
    keys->SetNumKeys(0);
    // The input is time whatever its param is called. Values stay in the document's units: what
    // they drive decides their conversion when they are assigned.
    const ScaleConversionFunctor* timeFunctor = conversions.timeConversion.get();
    const uint64_t dimensions = curve.outDimension;
    // Keys need times and values; missing tangents read as 0.
    if (!FloatOrDoubleValues(curve.inputValues).known() || !FloatOrDoubleValues(curve.outputValues).known()) {
        keys->SortKeys();
        return true;
    }
    // A key whose time or values are no finite number is left out, and the curve is formed again from
    // the keys that remain, as a document without it would be.
    std::unique_ptr<Daskel::AnimationCurve> remaining;
    const Daskel::AnimationCurve* at = &curve;
    for (;;) {
        const uint64_t n = at->getKeyCount();
        const FloatOrDoubleValues input(at->inputValues);
        const FloatOrDoubleValues output(at->outputValues);
        std::vector<ILinFloatKey> linearKeys;
        std::vector<IBezFloatKey> bezierKeys;
        if (linear) {
            for (uint64_t k = 0; k < n; ++k) {
                ILinFloatKey key;
                key.time = toTicks(convertTime(timeFunctor, input.exact(k)));
                key.flags = 0;
                key.val = output.at(k * dimensions + dimension);
                linearKeys.push_back(key);
            }
        } else {
            const CurveView view{n, dimensions, dimension, at->interpolationType, at->interpolationTypes, timeFunctor};
            bezierKeys = bezierFloatKeys(view, input, output, FloatOrDoubleValues(at->inTangentValues),
                                         FloatOrDoubleValues(at->outTangentValues));
        }
        std::vector<bool> sound;
        uint64_t unsound = 0;
        for (uint64_t k = 0; k < n; ++k) {
            sound.push_back(soundTime(timeFunctor, input.exact(k)) &&
                            (linear ? soundKey(linearKeys[k]) : soundKey(bezierKeys[k])));
            unsound += sound.back() ? 0 : 1;
        }
        if (unsound > 0) {
            unsoundKeys += unsound;
            remaining = keptKeys(*at, sound);
            at = remaining.get();
            continue;
        }
        const KeyTicks placed = keyTicks(input, timeFunctor);
        if (linear)
            setPlacedKeys(keys, std::move(linearKeys), placed);
        else
            setPlacedKeys(keys, std::move(bezierKeys), placed);
        break;
    }
    keys->SortKeys();
    return true;
}

bool AnimationImporter::fillTransformKeys(Control* transform, const Daskel::AnimationCurve& curve)
{
    if (!FloatOrDoubleValues(curve.inputValues).known() || !FloatOrDoubleValues(curve.outputValues).known() ||
        curve.getKeyCount() == 0)
        return true;
    // A key whose time, values or tangents are no number is left out and counted, and the curve is
    // formed again from the keys that remain, as a float curve is.
    std::unique_ptr<Daskel::AnimationCurve> remaining;
    const Daskel::AnimationCurve* at = &curve;
    for (;;) {
        const std::vector<bool> sound = soundTransformKeys(*at);
        const auto unsound = uint64_t(std::count(sound.begin(), sound.end(), false));
        if (unsound == 0)
            break;
        unsoundKeys += unsound;
        remaining = keptKeys(*at, sound);
        at = remaining.get();
    }
    if (at->getKeyCount() > 0)
        setTransformSamples(transform, transformSamples(*at));
    return true;
}

namespace {

// The sixteen value curves of a matrix curve.
struct MatrixForms {
    explicit MatrixForms(const Daskel::AnimationCurve& curve)
        : input(curve.inputValues), output(curve.outputValues), inTangents(curve.inTangentValues),
          outTangents(curve.outTangentValues)
    {
        const uint64_t n = curve.getKeyCount();
        for (uint64_t d = 0; d < 16; ++d)
            views.push_back({n, 16, d, curve.interpolationType, curve.interpolationTypes, nullptr});
        for (const CurveView& view : views)
            forms.emplace_back(view, input, output, inTangents, outTangents);
    }
    MatrixForms(const MatrixForms&) = delete;
    MatrixForms& operator=(const MatrixForms&) = delete;

    // The matrix in host units of key k, or of the curve at document time t (key < 0); false when a
    // value is no finite number.
    bool matrix(int64_t key, double t, const ConversionFunctor* unit, Matrix3& m) const
    {
        bool sound = true;
        for (int r = 0; r < 3; ++r) {
            float row[4];
            for (int c = 0; c < 4; ++c) {
                const BezierForm& form = forms[std::size_t(4 * r + c)];
                row[c] = float(key >= 0 ? form.value(uint64_t(key)) : form.at(t));
            }
            row[3] = convert(unit, row[3]);
            sound = sound && finite(row[0]) && finite(row[1]) && finite(row[2]) && finite(row[3]);
            m.SetColumn(r, Point4(row[0], row[1], row[2], row[3]));
        }
        return sound;
    }

    const FloatOrDoubleValues input;
    const FloatOrDoubleValues output;
    const FloatOrDoubleValues inTangents;
    const FloatOrDoubleValues outTangents;
    std::vector<CurveView> views;
    std::vector<BezierForm> forms;
};

}  // namespace

std::vector<bool> AnimationImporter::soundTransformKeys(const Daskel::AnimationCurve& curve) const
{
    using Curve = Daskel::AnimationCurve;
    const MatrixForms m(curve);
    std::vector<bool> sound;
    for (uint64_t k = 0; k < curve.getKeyCount(); ++k) {
        bool good = soundTime(conversions.timeConversion.get(), m.input.exact(k));
        for (const bool out : {false, true}) {
            const int32_t code = m.views[0].segmentInterpolation(out || k == 0 ? k : k - 1);
            if (code != Curve::INTERPOLATION_BEZIER && code != Curve::INTERPOLATION_HERMITE)
                continue;
            for (std::size_t d = 0; d < 12 && good; ++d) {
                const Handle h = m.forms[d].handle(k, out, code);
                good = std::isfinite(h.time) && std::isfinite(h.value);
            }
        }
        Matrix3 matrix;
        sound.push_back(good && m.matrix(int64_t(k), 0.0, conversions.unitConversion.get(), matrix));
    }
    return sound;
}

std::vector<TransformSample> AnimationImporter::transformSamples(const Daskel::AnimationCurve& curve) const
{
    using Curve = Daskel::AnimationCurve;
    const ScaleConversionFunctor* timeFunctor = conversions.timeConversion.get();
    const MatrixForms m(curve);
    const uint64_t n = curve.getKeyCount();
    const KeyTicks placed = keyTicks(m.input, timeFunctor);

    // The keys, and in every curved segment one sample a frame (at most 100,000 samples in all, every
    // so many frames when there would be more): linear and step segments stay linear and step, curved
    // ones become linear between their samples, which lie on the frames.
    // A key's sample takes that key's own values, not the curve's at its time, which would read
    // the next key's values too: of two keys at one time (a jump) the first ends the segment
    // before and the second, a tick later, starts the one after. The frames' samples read the curve.
    struct Sample {
        double time;
        TimeValue tick;
        int in;
        int out;
        int64_t key;
    };
    const auto curved = [&](uint64_t k) {
        return tangentType(m.views[0].segmentInterpolation(k)) == BEZKEY_USER && placed.ticks[k] &&
               placed.ticks[k + 1] && *placed.ticks[k + 1] > *placed.ticks[k];
    };
    double curvedFrames = 0.0;
    for (uint64_t k = 0; k + 1 < n; ++k)
        if (curved(k))
            curvedFrames += (double(*placed.ticks[k + 1]) - double(*placed.ticks[k])) / GetTicksPerFrame();
    const int64_t stride = frameStride(curvedFrames, 100000.0);
    const double secondsPerTick = 1.0 / (double(GetFrameRate()) * GetTicksPerFrame());
    std::vector<Sample> samples;
    for (uint64_t k = 0; k < n; ++k) {
        if (!placed.ticks[k])
            continue;
        const int32_t outCode = m.views[0].segmentInterpolation(k);
        const int32_t inCode = m.views[0].segmentInterpolation(k == 0 ? 0 : k - 1);
        const auto type = [](int32_t code) { return code == Curve::INTERPOLATION_STEP ? BEZKEY_STEP : BEZKEY_LINEAR; };
        samples.push_back({m.input.exact(k), *placed.ticks[k], type(inCode), type(outCode), int64_t(k)});
        if (k + 1 == n || !curved(k))
            continue;
        for (TimeValue tick : framesBetween(*placed.ticks[k], *placed.ticks[k + 1], stride))
            samples.push_back({double(tick) * secondsPerTick, tick, BEZKEY_LINEAR, BEZKEY_LINEAR, -1});
    }

    std::vector<TransformSample> transformSamples;
    for (const Sample& sample : samples) {
        Matrix3 matrix;
        // A frame whose curve passes the float range in host units is left out.
        if (m.matrix(sample.key, sample.time, conversions.unitConversion.get(), matrix))
            transformSamples.push_back({sample.tick, matrix, sample.in, sample.out});
    }
    return transformSamples;
}

}  // namespace Tavrin
