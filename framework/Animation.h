// Animation curves and lists, skin and morph controllers, skin data and their checks.
#pragma once

#include "framework/Animatable.h"
#include "framework/Arrays.h"
#include "framework/Matrix4.h"
#include "framework/Object.h"

#include <string>

namespace Daskel {

// Base of the animations written to the client.
class Animation : public ObjectTemplate<ClassIds::ANIMATION> {
public:
    // Kind of animation.
    enum AnimationType : int32_t {
        ANIMATION_CURVE = 0,
    };

    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    ~Animation() override = default;

    // Kind, fixed by the class.
    AnimationType getAnimationType() const { return mAnimationType; }

    // Id of the animation element holding the sampler, else "animation_" and a running number.
    std::string originalId;
    // That element's name attribute, else the same id.
    std::string name;

protected:
    Animation(const UniqueId& uniqueId, AnimationType type) : ObjectTemplate(uniqueId), mAnimationType(type) {}

private:
    AnimationType mAnimationType;
};

// One animation sampler: key times, values, interpolations and tangents.
class AnimationCurve : public Animation {
public:
    // What a value dimension measures.
    enum PhysicalDimension : int32_t {
        PHYSICAL_DIMENSION_UNKNOWN = 0,
        PHYSICAL_DIMENSION_TIME = 1,
        PHYSICAL_DIMENSION_LENGTH = 2,
        PHYSICAL_DIMENSION_ANGLE = 3,
        PHYSICAL_DIMENSION_COLOR = 4,
        PHYSICAL_DIMENSION_NUMBER = 5,
    };
    // Interpolation of the whole curve or of one key.
    enum InterpolationType : int32_t {
        INTERPOLATION_UNKNOWN = 0,
        INTERPOLATION_LINEAR = 1,
        INTERPOLATION_BEZIER = 2,
        INTERPOLATION_CARDINAL = 3,
        INTERPOLATION_HERMITE = 4,
        INTERPOLATION_BSPLINE = 5,
        INTERPOLATION_STEP = 6,
        // Different per key.
        INTERPOLATION_MIXED = 7,
    };

    explicit AnimationCurve(const UniqueId& uniqueId) : Animation(uniqueId, ANIMATION_CURVE) {}
    ~AnimationCurve() override = default;

    // Number of keys: the count of the input values.
    uint64_t getKeyCount() const { return inputValues.getValuesCount(); }

    // Time when the INPUT source's one parameter is TIME.
    PhysicalDimension inPhysicalDimension = PHYSICAL_DIMENSION_UNKNOWN;
    // One PhysicalDimension per output dimension.
    ArrayPrimitiveType<int32_t> outPhysicalDimensions;
    // Values per key.
    uint64_t outDimension = 0;
    InterpolationType interpolationType = INTERPOLATION_UNKNOWN;
    // Key times.
    FloatOrDoubleArray inputValues;
    // Key count × out dimension values, key-major.
    FloatOrDoubleArray outputValues;
    // One InterpolationType per key, only for MIXED curves.
    ArrayPrimitiveType<int32_t> interpolationTypes;
    // Key count × out dimension × 2 values (tangent points) or × 1 (one tangent value each) when tangents
    // are needed, else empty.
    FloatOrDoubleArray inTangentValues;
    FloatOrDoubleArray outTangentValues;
    // The first interpolation name of the sampler that names no known interpolation (its keys are
    // then read as linear); empty when every name is known.
    std::string unknownInterpolation;
};

// One channel binding of an animation list.
struct AnimationBinding {
    // What of its target a curve drives: its class. A curve's own params give one too: TIME for its
    // input, FLOAT for one value without a name.
    static constexpr int32_t TIME = 1;
    static constexpr int32_t XYZ = 2;
    static constexpr int32_t X = 3;
    static constexpr int32_t Y = 4;
    static constexpr int32_t Z = 5;
    static constexpr int32_t RGB = 6;
    static constexpr int32_t RGBA = 7;
    static constexpr int32_t R = 8;
    static constexpr int32_t G = 9;
    static constexpr int32_t B = 10;
    static constexpr int32_t A = 11;
    static constexpr int32_t AXIS_ANGLE = 12;
    static constexpr int32_t ANGLE = 13;
    static constexpr int32_t MATRIX4X4 = 14;
    // Selections of one array element by one or two indices.
    static constexpr int32_t ARRAY_ELEMENT_1D = 15;
    static constexpr int32_t ARRAY_ELEMENT_2D = 16;
    static constexpr int32_t FLOAT = 17;

    // The curve (class 395).
    UniqueId animation;
    // Which part of the target the curve drives.
    int32_t animationClass = 0;
    // Index for classes 15 and 16.
    uint64_t firstIndex = 0;
    // Second index for class 16.
    uint64_t secondIndex = 0;
};

// What became of one animation channel of a load: its target as written, and the binding it made,
// named by its list and its place there; no list when the target is no animatable value.
struct AnimationChannel {
    std::string target;
    UniqueId animationList;
    uint64_t binding = 0;
};

// The curves that drive one animatable value; its id is the value's animation-list id.
class AnimationList : public ObjectTemplate<ClassIds::ANIMATION_LIST> {
public:
    explicit AnimationList(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    // Copies the id and clones the bindings.
    AnimationList(const AnimationList& other);
    AnimationList& operator=(const AnimationList&) = delete;
    ~AnimationList() override = default;

    // One per channel that targets the value.
    ArrayPrimitiveType<AnimationBinding> bindings;
};

// Base of skin and morph controllers; both answer the controller class id.
class Controller : public ObjectTemplate<ClassIds::CONTROLLER> {
public:
    // Kind of controller.
    enum ControllerType : int32_t {
        SKIN_CONTROLLER = 0,
        MORPH_CONTROLLER = 1,
    };

    Controller& operator=(const Controller&) = delete;
    ~Controller() override = default;

    // Kind, fixed by the class.
    ControllerType getControllerType() const { return mControllerType; }

private:
    // Stored before the source.
    ControllerType mControllerType;

public:
    // The geometry (or controller) deformed; invalid until set.
    UniqueId source;

protected:
    Controller(const UniqueId& uniqueId, ControllerType type) : ObjectTemplate(uniqueId), mControllerType(type) {}
    Controller(const Controller&) = default;
};

// One use of a skin: its data and the joint nodes.
class SkinController : public Controller {
public:
    explicit SkinController(const UniqueId& uniqueId) : Controller(uniqueId, SKIN_CONTROLLER) {}
    // Copies the ids and the joint ids.
    SkinController(const SkinController& other);
    ~SkinController() override = default;

    // The skin data (class 1001).
    UniqueId skinControllerData;
    // Joint nodes in the order of the skin's joint names.
    UniqueIdArray joints;
};

// A morph: weights and target geometries.
class MorphController : public Controller {
public:
    // How the targets combine with the source: base * (1 - sum w) + sum w * target, or base + sum w * target.
    enum MorphMethod : int32_t {
        NORMALIZED = 0,
        RELATIVE = 1,
    };

    explicit MorphController(const UniqueId& uniqueId) : Controller(uniqueId, MORPH_CONTROLLER) {}
    // Copies the ids, weights, texts and targets.
    MorphController(const MorphController& other);
    ~MorphController() override = default;

    // One weight per target; animatable.
    FloatOrDoubleArray morphWeights;
    // The controller element's id.
    std::string originalId;
    // Its name attribute, else the id.
    std::string name;
    // Target geometry ids.
    UniqueIdArray morphTargets;
    // The morph element's method; NORMALIZED when it gives none.
    MorphMethod morphMethod = NORMALIZED;
};

// Inverse bind matrices of a skin.
using Matrix4Array = Array<Orvane::Math::Matrix4>;

// The data of one skin element.
class SkinControllerData : public ObjectTemplate<ClassIds::SKIN_CONTROLLER_DATA> {
public:
    explicit SkinControllerData(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    SkinControllerData(const SkinControllerData&) = delete;
    SkinControllerData& operator=(const SkinControllerData&) = delete;
    ~SkinControllerData() override = default;

    // The controller element's id.
    std::string originalId;
    // Its name attribute, else the id.
    std::string name;
    // Number of joints (the JOINT source's count).
    uint64_t jointsCount = 0;
    // Identity by default.
    Orvane::Math::Matrix4 bindShapeMatrix;
    // One per joint.
    Matrix4Array inverseBindMatrices;
    // The WEIGHT source values.
    FloatOrDoubleArray weights;
    // The vcount values: joint-weight pairs per vertex.
    ArrayPrimitiveType<uint32_t> jointsPerVertex;
    // Weight index of each pair.
    ArrayPrimitiveType<uint32_t> weightIndices;
    // Joint index of each pair.
    ArrayPrimitiveType<int32_t> jointIndices;
};

// Number of problems of a curve (1 for null); prints one line per problem when print is true.
// `firstProblem`, when given, receives the text of the first problem found (without the
// line's "ERROR: [name] " and its line end).
int32_t validateAnimationCurve(const AnimationCurve* curve, bool print, std::string* firstProblem = nullptr);

// Number of problems of skin data (1 for null); prints one line per problem when print is true.
// `firstProblem` as for curves.
int32_t validateSkinControllerData(const SkinControllerData* skinData, bool print,
                                   std::string* firstProblem = nullptr);

}  // namespace Daskel

using Daskel::validateAnimationCurve;
using Daskel::validateSkinControllerData;
