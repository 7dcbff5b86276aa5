#include "importer/AnimationImporter.h"

#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Interface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tavrin {

namespace {

constexpr float MIN_LENGTH = 0.0001f;
constexpr float DEFAULT_LENGTH = 0.333f;

float convert(const ConversionFunctor* functor, float value)
{
    return functor ? (*functor)(value) : value;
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
    const ConversionFunctor* timeFunctor;
    const ConversionFunctor* valueFunctor;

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

    double time(uint64_t k) const { return input.at(k); }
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
            if (code == Curve::INTERPOLATION_BEZIER)
                return {tangents.at(2 * index), tangents.at(2 * index + 1)};
            // A Hermite tangent point is the tangent vector: a third of it from the key.
            return {t + sign * tangents.at(2 * index) / 3.0, v + sign * tangents.at(2 * index + 1) / 3.0};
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

private:
    const CurveView& c;
    const FloatOrDoubleValues& input;
    const FloatOrDoubleValues& output;
    const FloatOrDoubleValues& inTangents;
    const FloatOrDoubleValues& outTangents;
};

bool setBezierFloatKeys(IKeyControl* keys, const CurveView& c, const FloatOrDoubleValues& input,
                        const FloatOrDoubleValues& output, const FloatOrDoubleValues& inTangents,
                        const FloatOrDoubleValues& outTangents)
{
    const BezierForm form(c, input, output, inTangents, outTangents);
    for (uint64_t k = 0; k < c.keys; ++k) {
        const int32_t inCode = c.segmentInterpolation(k == 0 ? 0 : k - 1);
        const int32_t outCode = c.segmentInterpolation(k);
        const float t = input.at(k);
        const float v = convert(c.valueFunctor, float(form.value(k)));
        IBezFloatKey key;
        key.time = toTicks(convert(c.timeFunctor, t));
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
            const float x = out ? float(h.time) - t : t - float(h.time);
            tangent = slope(convert(c.valueFunctor, float(h.value)) - v, convert(c.timeFunctor, x));
            const bool end = out ? k + 1 == c.keys : k == 0;
            if (!end)
                length = tangentLength(x, keySpan(float(form.span(k, out))));
        };
        side(false, inCode, key.intan, key.inLength);
        side(true, outCode, key.outtan, key.outLength);
        keys->SetKey(int(k), &key);
    }
    return true;
}

bool setTransformKeys(Control* transform, uint64_t keys, const FloatOrDoubleValues& input,
                      const FloatOrDoubleValues& output, const ConversionFunctor* timeFunctor,
                      const ConversionFunctor* const (&valueFunctors)[16])
{
    SuspendAnimate();
    AnimateOn();
    for (uint64_t k = 0; k < keys; ++k) {
        const TimeValue time = toTicks(convert(timeFunctor, input.at(k)));
        Matrix3 m;
        for (int r = 0; r < 3; ++r) {
            float row[4];
            for (int c = 0; c < 4; ++c) {
                const int i = 4 * r + c;
                row[c] = convert(valueFunctors[i], output.at(16 * k + uint64_t(i)));
            }
            m.SetColumn(r, Point4(row[0], row[1], row[2], row[3]));
        }
        Matrix3 parent;
        parent.IdentityMatrix();
        SetXFormPacket packet(m, parent);
        transform->SetValue(time, &packet, 1, CTRL_ABSOLUTE);
    }
    ResumeAnimate();
    return true;
}

}  // namespace

int32_t toTicks(float time)
{
    if (std::isnan(time))
        return 0;
    if (time <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // 2^31 is the first float past the range.
    if (time >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    // The nearest tick: a key written in seconds keeps its frame.
    return static_cast<int32_t>(std::lround(time));
}

Control* AnimationCreator::cloneWithConversion(Control* controller, const ConversionFunctor* functor)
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
    if (classId == LININTERP_FLOAT_CLASS_ID) {
        for (int i = 0; i < keys->GetNumKeys(); ++i) {
            ILinFloatKey key;
            keys->GetKey(i, &key);
            key.val = (*functor)(key.val);
            keys->SetKey(i, &key);
        }
    } else if (classId == HYBRIDINTERP_FLOAT_CLASS_ID) {
        for (int i = 0; i < keys->GetNumKeys(); ++i) {
            IBezFloatKey key;
            keys->GetKey(i, &key);
            key.val = (*functor)(key.val);
            key.intan = (*functor)(key.intan);
            key.outtan = (*functor)(key.outtan);
            keys->SetKey(i, &key);
        }
    }
    return copy;
}

AnimationImporter::AnimationImporter(DocumentImporter* documentImporter, const Daskel::Animation& animation,
                                     const ConversionFunctors& conversions)
    : AnimationCreator(documentImporter), animation(animation), conversions(conversions)
{
}

const ConversionFunctor* AnimationImporter::functorOf(int32_t physicalDimension) const
{
    switch (physicalDimension) {
    case Daskel::AnimationCurve::PHYSICAL_DIMENSION_TIME: return conversions.timeConversion.get();
    case Daskel::AnimationCurve::PHYSICAL_DIMENSION_LENGTH: return conversions.unitConversion.get();
    case Daskel::AnimationCurve::PHYSICAL_DIMENSION_ANGLE: return conversions.angleConversion.get();
    default: return nullptr;
    }
}

bool AnimationImporter::import()
{
    if (animation.getAnimationType() != Daskel::Animation::ANIMATION_CURVE)
        return true;
    const auto& curve = static_cast<const Daskel::AnimationCurve&>(animation);
    widenAnimationRange(curve);
    const bool linear = curve.interpolationType == Daskel::AnimationCurve::INTERPOLATION_LINEAR;
    if (curve.outDimension == 16) {
        if (!linear)
            return true;
        auto* transform =
            static_cast<Control*>(documentImporter->createHostObject(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID));
        if (transform != nullptr) {
            fillTransformKeys(transform, curve);
            addAnimationController(curve.getUniqueId(), transform);
        }
        return true;
    }
    for (uint64_t d = 0; d < curve.outDimension; ++d)
        addAnimationController(curve.getUniqueId(), createFloatController(curve, d));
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
    for (uint64_t k = 0; k < input.size(); ++k) {
        const TimeValue time = toTicks(convert(conversions.timeConversion.get(), input.at(k)));
        start = std::min(start, time);
        end = std::max(end, time);
    }
    if (start != range.Start() || end != range.End())
        core->SetAnimRange(Interval(start, end));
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

bool AnimationImporter::fillFloatKeys(IKeyControl* keys, const Daskel::AnimationCurve& curve, uint64_t dimension,
                                      bool linear)
{
    const uint64_t n = curve.getKeyCount();
    keys->SetNumKeys(int(n));
    // The input is time whatever its param is called. Values stay in the document's units: what
    // they drive decides their conversion when they are assigned.
    const ConversionFunctor* timeFunctor = conversions.timeConversion.get();
    const ConversionFunctor* valueFunctor = nullptr;
    const uint64_t dimensions = curve.outDimension;
    const FloatOrDoubleValues input(curve.inputValues);
    const FloatOrDoubleValues output(curve.outputValues);
    // Keys need times and values; missing tangents read as 0.
    if (input.known() && output.known()) {
        if (linear) {
            for (uint64_t k = 0; k < n; ++k) {
                ILinFloatKey key;
                key.time = toTicks(convert(timeFunctor, input.at(k)));
                key.flags = 0;
                key.val = convert(valueFunctor, output.at(k * dimensions + dimension));
                keys->SetKey(int(k), &key);
            }
        } else {
            const CurveView view{n, dimensions, dimension, curve.interpolationType, curve.interpolationTypes,
                                 timeFunctor, valueFunctor};
            setBezierFloatKeys(keys, view, input, output, FloatOrDoubleValues(curve.inTangentValues),
                               FloatOrDoubleValues(curve.outTangentValues));
        }
    }
    keys->SortKeys();
    return true;
}

bool AnimationImporter::fillTransformKeys(Control* transform, const Daskel::AnimationCurve& curve)
{
    const ConversionFunctor* timeFunctor = conversions.timeConversion.get();
    // The translation column is a length whatever the params are called.
    const ConversionFunctor* valueFunctors[16] = {};
    valueFunctors[3] = valueFunctors[7] = valueFunctors[11] = functorOf(Daskel::AnimationCurve::PHYSICAL_DIMENSION_LENGTH);
    const FloatOrDoubleValues input(curve.inputValues);
    const FloatOrDoubleValues output(curve.outputValues);
    if (input.known() && output.known())
        setTransformKeys(transform, curve.getKeyCount(), input, output, timeFunctor, valueFunctors);
    return true;
}

}  // namespace Tavrin
