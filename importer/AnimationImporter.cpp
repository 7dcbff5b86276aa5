#include "importer/AnimationImporter.h"

#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "host/sdk/ImportObjects.h"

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
};

bool setBezierFloatKeys(IKeyControl* keys, const CurveView& c, const FloatOrDoubleValues& input,
                        const FloatOrDoubleValues& output, const FloatOrDoubleValues& inTangents,
                        const FloatOrDoubleValues& outTangents)
{
    using Curve = Daskel::AnimationCurve;
    for (uint64_t k = 0; k < c.keys; ++k) {
        int32_t inCode = c.interpolation;
        int32_t outCode = c.interpolation;
        if (c.interpolation == Curve::INTERPOLATION_MIXED) {
            inCode = c.keyInterpolation(k == 0 ? 0 : k - 1);
            outCode = c.keyInterpolation(k);
        }
        const float t = input.at(k);
        const float v = convert(c.valueFunctor, output.at(k * c.dimensions + c.dimension));
        IBezFloatKey key;
        key.time = toTicks(convert(c.timeFunctor, t));
        key.val = v;
        key.flags = DWORD(tangentType(inCode)) << BEZKEY_INTYPESHIFT | DWORD(tangentType(outCode)) << BEZKEY_OUTTYPESHIFT;
        const uint64_t tangent = 2 * (k * c.dimensions + c.dimension);
        if (inCode == Curve::INTERPOLATION_BEZIER) {
            const float span = k == 0 ? MIN_LENGTH : keySpan(t - input.at(k - 1));
            const float x = t - inTangents.at(tangent);
            key.inLength = tangentLength(x, span);
            key.intan = slope(convert(c.valueFunctor, inTangents.at(tangent + 1)) - v, convert(c.timeFunctor, x));
        } else {
            key.intan = 0.0f;
            key.inLength = DEFAULT_LENGTH;
        }
        if (outCode == Curve::INTERPOLATION_BEZIER) {
            const float span = k + 1 == c.keys ? MIN_LENGTH : keySpan(input.at(k + 1) - t);
            const float x = outTangents.at(tangent) - t;
            key.outLength = tangentLength(x, span);
            key.outtan = slope(convert(c.valueFunctor, outTangents.at(tangent + 1)) - v, convert(c.timeFunctor, x));
        } else {
            key.outtan = 0.0f;
            key.outLength = DEFAULT_LENGTH;
        }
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
    return static_cast<int32_t>(time);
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
    const ConversionFunctor* timeFunctor = functorOf(curve.inPhysicalDimension);
    const ConversionFunctor* valueFunctor = dimension < curve.outPhysicalDimensions.getCount()
                                                ? functorOf(curve.outPhysicalDimensions[dimension])
                                                : nullptr;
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
    const ConversionFunctor* timeFunctor = functorOf(curve.inPhysicalDimension);
    const ConversionFunctor* valueFunctors[16] = {};
    for (uint64_t i = 0; i < 16 && i < curve.outPhysicalDimensions.getCount(); ++i)
        valueFunctors[i] = functorOf(curve.outPhysicalDimensions[i]);
    const FloatOrDoubleValues input(curve.inputValues);
    const FloatOrDoubleValues output(curve.outputValues);
    if (input.known() && output.known())
        setTransformKeys(transform, curve.getKeyCount(), input, output, timeFunctor, valueFunctors);
    return true;
}

}  // namespace Tavrin
