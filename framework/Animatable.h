// Values an animation channel can target, colours and effect scalars.
#pragma once

#include "base/ConstantInit.h"
#include "framework/Arrays.h"
#include "framework/UniqueId.h"

#include <string>

namespace Daskel {

// Base of animatable values: the id of the animation list that drives the value.
class Animatable {
public:
    constexpr Animatable() = default;
    constexpr Animatable(const Animatable&) = default;
    constexpr Animatable& operator=(const Animatable&) = default;
    constexpr virtual ~Animatable() {}

    // The animation list bound to the value; invalid while the value is not animated.
    UniqueId animationList;
};

// An animatable double (COLLADA floats are widened when stored).
class AnimatableFloat : public Animatable {
public:
    // Value 0.
    constexpr AnimatableFloat() = default;
    // The given value.
    explicit constexpr AnimatableFloat(double value) : value(value) {}
    constexpr ~AnimatableFloat() override {}

    // The value.
    double value = 0.0;
};

// An animatable RGBA colour; a default colour (all -1) says that no colour was given.
class Color : public Animatable {
public:
    // Every component -1.0: invalid.
    constexpr Color() = default;
    // A colour from its components and sid.
    constexpr Color(double red, double green, double blue, double alpha, const char* sid = "")
        : red(red), green(green), blue(blue), alpha(alpha), sid(sid) {}
    constexpr Color(const Color&) = default;
    constexpr Color& operator=(const Color&) = default;
    constexpr ~Color() override {}

    // White (1, 1, 1, 1).
    static const Color WHITE;
    // Black (0, 0, 0, 1).
    static const Color BLACK;
    // Grey (0.5, 0.5, 0.5, 1).
    static const Color GREY;

    // True when every component lies in [0, 1]; a NaN component makes the colour invalid.
    constexpr bool isValid() const {
        return inUnitRange(red) && inUnitRange(green) && inUnitRange(blue) && inUnitRange(alpha);
    }

    // Stores the four components and the sid.
    void set(double newRed, double newGreen, double newBlue, double newAlpha, const std::string& newSid) {
        red = newRed;
        green = newGreen;
        blue = newBlue;
        alpha = newAlpha;
        sid = newSid;
    }

    // Components.
    double red = -1.0;
    double green = -1.0;
    double blue = -1.0;
    double alpha = -1.0;
    // Sid of the colour element: the target name of animation channels.
    std::string sid;

private:
    static constexpr bool inUnitRange(double value) { return value >= 0.0 && value <= 1.0; }
};

inline ORVANE_STRING_CONSTINIT const Color Color::WHITE{1.0, 1.0, 1.0, 1.0};
inline ORVANE_STRING_CONSTINIT const Color Color::BLACK{0.0, 0.0, 0.0, 1.0};
inline ORVANE_STRING_CONSTINIT const Color Color::GREY{0.5, 0.5, 0.5, 1.0};

// A list of numbers in the precision the document gave; animatable (morph weights).
class FloatOrDoubleArray : public Animatable {
public:
    // Which of the two arrays holds the values.
    enum ValueType : int32_t {
        DATA_TYPE_FLOAT = 0,
        DATA_TYPE_DOUBLE = 1,
        // No values yet.
        DATA_TYPE_UNKNOWN = 2,
    };

    FloatOrDoubleArray() = default;
    // Copies the id and type and clones only the array of the current type.
    FloatOrDoubleArray(const FloatOrDoubleArray& other);
    // Deep assignment, as the copy.
    FloatOrDoubleArray& operator=(const FloatOrDoubleArray& other);
    ~FloatOrDoubleArray() override = default;

    // Current value type.
    ValueType getType() const { return mValueType; }
    // Sets the value type; the arrays are left as they are.
    void setType(ValueType type) { mValueType = type; }

    // The float array when the type is float, else null.
    ArrayPrimitiveType<float>* getFloatValues() { return mValueType == DATA_TYPE_FLOAT ? &mFloatValues : nullptr; }
    const ArrayPrimitiveType<float>* getFloatValues() const {
        return mValueType == DATA_TYPE_FLOAT ? &mFloatValues : nullptr;
    }
    // The double array when the type is double, else null.
    ArrayPrimitiveType<double>* getDoubleValues() { return mValueType == DATA_TYPE_DOUBLE ? &mDoubleValues : nullptr; }
    const ArrayPrimitiveType<double>* getDoubleValues() const {
        return mValueType == DATA_TYPE_DOUBLE ? &mDoubleValues : nullptr;
    }
    // Count of the current type's array; 0 while the type is unknown.
    uint64_t getValuesCount() const;

    // Sets the type to float and appends; false (nothing changed) when the list holds doubles.
    bool appendValues(const float* values, uint64_t count);
    // Sets the type to double and appends; false (nothing changed) when the list holds floats.
    bool appendValues(const double* values, uint64_t count);

    // Frees the current type's block when that array owns it and empties it.
    void releaseMemory();

private:
    ValueType mValueType = DATA_TYPE_UNKNOWN;
    ArrayPrimitiveType<float> mFloatValues;
    ArrayPrimitiveType<double> mDoubleValues;
};

// Parameter reference of an effect value; the loader leaves it at its defaults.
class Param {
public:
    Param() = default;
    Param(const Param&) = default;
    Param& operator=(const Param&) = default;
    virtual ~Param() = default;

    // Names of the referenced parameter.
    std::string name;
    std::string reference;
    // Value type of the parameter.
    int32_t valueType = 23;
    // Value text.
    std::string value;
};

// An effect scalar (shininess, reflectivity, transparency, ...); -1.0 when the document gave none.
class FloatOrParam : public Animatable {
public:
    // What applies.
    enum Type : int32_t {
        // The float value applies.
        FLOAT = 0,
        // The parameter reference applies.
        PARAM = 1,
    };

    FloatOrParam() = default;
    // A plain float value.
    explicit FloatOrParam(float value) : floatValue(value) {}
    FloatOrParam(const FloatOrParam&) = default;
    FloatOrParam& operator=(const FloatOrParam&) = default;
    ~FloatOrParam() override = default;

    // A new float value: kind float, parameter part cleared.
    FloatOrParam& operator=(float value) {
        floatValue = value;
        type = FLOAT;
        param = Param();
        return *this;
    }

    // The float value; -1.0 by default.
    float floatValue = -1.0f;
    // Kind: 0 float value.
    Type type = FLOAT;
    // Parameter reference, left at its defaults.
    Param param;
};

}  // namespace Daskel
