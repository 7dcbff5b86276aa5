// Float-to-float conversions: the export applies them to animated and extra values
// before it writes them, the import to the numbers it reads (lengths, angles,
// times, shininess, weights).
#pragma once

namespace Tavrin {

// A float-to-float conversion; users clone it into every record that keeps one.
class ConversionFunctor {
public:
    virtual ~ConversionFunctor();
    // A new copy owned by the caller.
    virtual ConversionFunctor* clone() const = 0;
    virtual float operator()(float value) const = 0;
};

// Multiplies by a factor, in single precision.
class ScaleConversionFunctor : public ConversionFunctor {
public:
    explicit ScaleConversionFunctor(float factor) : mFactor(factor) {}
    ConversionFunctor* clone() const override;
    float operator()(float value) const override { return value * mFactor; }
    float factor() const { return mFactor; }

private:
    float mFactor;
};

// The shared radians-to-degrees functor of rotations and camera angles.
const ScaleConversionFunctor& degreesFunctor();

// The shared 0.01 conversion (percent to fraction, shininess).
const ScaleConversionFunctor& hundredthFunctor();

}  // namespace Tavrin
