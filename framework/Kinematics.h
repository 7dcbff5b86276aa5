// Kinematics objects (joints, models, articulated systems, scenes) and the formula holders.
#pragma once

#include "framework/Arrays.h"
#include "framework/FormulaNode.h"
#include "framework/Instances.h"
#include "framework/Object.h"
#include "framework/Transformation.h"

#include <limits>
#include <string>

namespace Daskel {

// Four floats nothing sets yet; all NaN.
class KinematicsValues {
public:
    KinematicsValues() = default;
    KinematicsValues(const KinematicsValues&) = default;
    KinematicsValues& operator=(const KinematicsValues&) = default;
    virtual ~KinematicsValues() = default;

    float values[4] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
};

// One axis of a joint.
class JointPrimitive : public ObjectTemplate<ClassIds::JOINT_PRIMITIVE> {
public:
    // Kind of axis.
    enum Type : int32_t {
        PRISMATIC = 0,
        REVOLUTE = 1,
    };

    JointPrimitive(const UniqueId& uniqueId, Type type) : ObjectTemplate(uniqueId), mType(type) {}
    JointPrimitive(const JointPrimitive&) = default;
    JointPrimitive& operator=(const JointPrimitive&) = default;
    ~JointPrimitive() override = default;

    // Kind, fixed at construction.
    Type getType() const { return mType; }

private:
    // First of the fields.
    Type mType;

public:
    // The axis element.
    double axis[3] = {0.0, 0.0, 0.0};
    // Limits; NaN until set, so test them with a NaN test.
    float limitMin = std::numeric_limits<float>::quiet_NaN();
    float limitMax = std::numeric_limits<float>::quiet_NaN();
    // Never set by the loader.
    float otherLimits[2] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    KinematicsValues values;
};

// A kinematics joint and its axes.
class Joint : public ObjectTemplate<ClassIds::JOINT> {
public:
    explicit Joint(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    // Copies the id and texts and makes a new copy of each primitive.
    Joint(const Joint& other);
    Joint& operator=(const Joint&) = delete;
    ~Joint() override = default;

    // The joint's id attribute.
    std::string originalId;
    // The name attribute, else the id.
    std::string name;
    // In document order.
    PointerArray<JointPrimitive> jointPrimitives;
};

// Places a joint on a link of a kinematics model.
class JointPlacement {
public:
    JointPlacement() = default;
    JointPlacement(uint64_t linkNumber, uint64_t jointIndex) : linkNumber(linkNumber), jointIndex(jointIndex) {}
    JointPlacement(const JointPlacement&) = delete;
    JointPlacement& operator=(const JointPlacement&) = delete;
    virtual ~JointPlacement() = default;

    // Number of the link.
    uint64_t linkNumber = 0;
    // Position of the joint in the model's joint list.
    uint64_t jointIndex = 0;
    // Owned, in order.
    PointerArray<Transformation> transformations;
};

// A kinematics model: its joints and how they sit on its links.
class KinematicsModel : public ObjectTemplate<ClassIds::KINEMATICS_MODEL> {
public:
    // One link record.
    using LinkRecord = JointPlacement;

    explicit KinematicsModel(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    KinematicsModel(const KinematicsModel&) = delete;
    KinematicsModel& operator=(const KinematicsModel&) = delete;
    ~KinematicsModel() override = default;

    // Copies of the joints the model uses.
    PointerArray<Joint> joints;
    // One per link placement, owned with its transformations.
    PointerArray<JointPlacement> jointPlacements;
    // Numbers of the top-level links.
    ArrayPrimitiveType<uint64_t> baseLinks;
};

// One axis of an articulated system that resolved to a joint primitive.
struct ControllerAxis {
    // The joint primitive copy inside a model of the same scene; not owned, may be null.
    const JointPrimitive* jointPrimitive = nullptr;
    bool active = false;
    bool locked = false;
    int32_t index = 0;
};

// A kinematics controller (articulated system).
class KinematicsController : public ObjectTemplate<ClassIds::KINEMATICS_CONTROLLER> {
public:
    // One resolved axis_info.
    using AxisInfo = ControllerAxis;

    explicit KinematicsController(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    KinematicsController(const KinematicsController&) = delete;
    KinematicsController& operator=(const KinematicsController&) = delete;
    ~KinematicsController() override = default;

    // The models the articulated system instantiates; flags 3.
    UniqueIdArray kinematicsModels{ArrayFlags::DEFAULT};
    // One per resolved axis_info.
    ArrayPrimitiveType<ControllerAxis> axisInfos;
    // Never set by the loader.
    KinematicsValues firstValues;
    KinematicsValues secondValues;
};

// Everything kinematic of a load; owns all of it.
class KinematicsScene {
public:
    KinematicsScene() = default;
    KinematicsScene(const KinematicsScene&) = delete;
    KinematicsScene& operator=(const KinematicsScene&) = delete;
    virtual ~KinematicsScene() = default;

    PointerArray<KinematicsModel> kinematicsModels;
    PointerArray<KinematicsController> kinematicsControllers;
    PointerArray<InstanceKinematicsScene> instanceKinematicsScenes;
    // Stays empty.
    PointerArray<Object> reserved;
};

// The value of one newparam of a formula.
class FormulaParameter {
public:
    // Kind of value.
    enum ValueKind : int32_t {
        FLOAT = 1,
        INTEGER = 2,
        BOOLEAN = 3,
    };

    FormulaParameter(ValueKind kind, const std::string& sid) : kind(kind), sid(sid) {}
    FormulaParameter(const FormulaParameter&) = default;
    FormulaParameter& operator=(const FormulaParameter&) = default;
    virtual ~FormulaParameter() = default;

    ValueKind kind;
    // Float or integer, by kind.
    union {
        float floatValue;
        int32_t intValue = 0;
    };
    // The newparam's sid.
    std::string sid;
};

// A formula: its parameters and the root of each top-level expression.
class Formula : public ObjectTemplate<ClassIds::FORMULA> {
public:
    explicit Formula(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;
    ~Formula() override = default;

    // The newparams, in document order.
    PointerArray<FormulaParameter> parameters;
    // Owned expression roots, deleted through the node's virtual destructor.
    PointerArray<FormulaNode> expressions;
    // The formula's id attribute.
    std::string originalId;
    // The name attribute, else the id, else the sid.
    std::string name;
};

// Every formula of a load, handed over in one write.
class Formulas : public PointerArray<Formula> {
public:
    Formulas() = default;
};

}  // namespace Daskel
