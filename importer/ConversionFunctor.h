// Value conversions applied to imported numbers (lengths, angles, times,
// shininess, weights).
#pragma once

namespace Tavrin {

// Degrees to radians, in the single precision the host's angles have.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// Maps one float to another.
class ConversionFunctor {
public:
    virtual ~ConversionFunctor() = default;
    // A new functor of the same kind and state; the caller owns it.
    virtual ConversionFunctor* clone() const = 0;
    virtual float operator()(float value) const = 0;

protected:
    ConversionFunctor() = default;
    ConversionFunctor(const ConversionFunctor&) = default;
    ConversionFunctor& operator=(const ConversionFunctor&) = default;
};

// Multiplies by a stored factor, in single precision.
class ScaleConversionFunctor : public ConversionFunctor {
public:
    explicit ScaleConversionFunctor(float factor) : mFactor(factor) {}
    ScaleConversionFunctor* clone() const override { return new ScaleConversionFunctor(mFactor); }
    float operator()(float value) const override { return value * mFactor; }
    float factor() const { return mFactor; }

    // The shared 0.01 conversion (percent to fraction, shininess).
    static const ScaleConversionFunctor& hundredth()
    {
        static const ScaleConversionFunctor instance(0.01f);
        return instance;
    }

private:
    float mFactor;
};

}  // namespace Tavrin
