// What the kinematics loaders of COLLADA 1.5 documents and the scene loader keep for
// the kinematics step of post-processing: records addressed by URL and by SID.
#pragma once

#include "loader/SidTree.h"

#include "base/URI.h"
#include "framework/Kinematics.h"
#include "framework/UniqueId.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Morrask {

// What a SID tree node of target kind 3 points to.
class IntermediateTargetable {
public:
    enum Type : int32_t {
        INSTANCE = 1,
        ATTACHMENT = 2,
        LINK = 3,
        KINEMATICS_MODEL = 4,
        ARTICULATED_SYSTEM = 5,
        KINEMATICS_SCENE = 6
    };
    virtual ~IntermediateTargetable() = default;
    virtual int32_t getType() const = 0;
};

// An instance of a joint or of a kinematics model.
class IntermediateInstance : public IntermediateTargetable {
public:
    IntermediateInstance() = default;
    IntermediateInstance(Orvane::URI url, const Daskel::UniqueId& uniqueId) : url(std::move(url)), uniqueId(uniqueId) {}
    int32_t getType() const override { return INSTANCE; }

    Orvane::URI url;
    Daskel::UniqueId uniqueId;
};

// A parameter value of a kinematics instance.
class KinematicsParamValue {
public:
    enum Kind : int32_t { NONE = 0, FLOAT = 1, INT = 2, BOOL = 3, SID_ADDRESS = 4, PARAM_REFERENCE = 5 };

    KinematicsParamValue() = default;
    KinematicsParamValue(const KinematicsParamValue& other);
    KinematicsParamValue& operator=(const KinematicsParamValue&) = delete;
    ~KinematicsParamValue();

    Kind kind = NONE;
    double floatValue = 0.0;
    int64_t intValue = 0;
    bool boolValue = false;
    // Owned; kind 4.
    SidAddress* address = nullptr;
    // Owned; kind 5.
    std::string* reference = nullptr;
    std::string sid;
};

// Frees the value of kind 4 or 5; the value becomes none.
void destroyVariantValue(KinematicsParamValue& value);

// An instance_kinematics_model with its parameter values by sid.
class KinematicsInstanceData : public IntermediateInstance {
public:
    KinematicsInstanceData() : parameters(8) { parameters.max_load_factor(1.0f); }
    KinematicsInstanceData(const KinematicsInstanceData& other);
    KinematicsInstanceData& operator=(const KinematicsInstanceData&) = delete;

    std::unordered_map<std::string, std::unique_ptr<KinematicsParamValue>> parameters;
};

// Adds the value under its sid; a sid already present keeps its first value.
void addParamValue(KinematicsInstanceData& instance, std::unique_ptr<KinematicsParamValue> value);

class KinematicsAttachmentData;

// A link of a kinematics model: its attachments and its own placement.
class KinematicsLinkData : public IntermediateTargetable {
public:
    KinematicsLinkData() = default;
    KinematicsLinkData(const KinematicsLinkData&) = delete;
    KinematicsLinkData& operator=(const KinematicsLinkData&) = delete;
    // Frees the links attached beyond it without a call per level.
    ~KinematicsLinkData() override;
    int32_t getType() const override { return LINK; }

    std::vector<std::unique_ptr<KinematicsAttachmentData>> attachments;
    std::vector<std::unique_ptr<Daskel::Transformation>> transformations;
};

// Joins a link to a joint; an attachment_full carries the link on the joint's other side.
class KinematicsAttachmentData : public IntermediateTargetable {
public:
    enum Kind : int32_t { FULL = 0, START = 1, END = 2 };
    int32_t getType() const override { return ATTACHMENT; }

    KinematicsLinkData link;
    Kind kind = FULL;
    std::vector<std::unique_ptr<Daskel::Transformation>> transformations;
    SidAddress joint;
    // The attachment whose link holds this one, while the link it hangs from is taken apart.
    KinematicsAttachmentData* teardownUp = nullptr;
};

// Room for one more element, so that an add that must not fail (a destructor's, or one after
// another owner took the element) allocates nothing; the room doubles, so many adds cost what
// they hold.
template <typename T>
void keepRoomForOne(std::vector<T>& list) {
    if (list.size() == list.capacity()) {
        list.reserve(list.size() * 2 + 1);
    }
}

class KinematicsModelData : public IntermediateTargetable {
public:
    int32_t getType() const override { return KINEMATICS_MODEL; }

    // The root links (records of type 3), in document order.
    std::vector<std::unique_ptr<IntermediateTargetable>> components;
    Orvane::URI url;
    std::string name;
    SidTreeNode* sidTreeNode = nullptr;
};

class KinematicsSceneData : public IntermediateTargetable {
public:
    int32_t getType() const override { return KINEMATICS_SCENE; }

    Orvane::URI url;
    std::string name;
    // A list: SID nodes and the newparam reader point at its elements while it grows.
    std::list<KinematicsInstanceData> instances;
};

// One axis_info of an articulated system.
class AxisInfoData {
public:
    virtual ~AxisInfoData() = default;

    SidAddress axis;
    bool active = true;
    bool locked = false;
    int32_t index = 0;
};

// The kinematics of an articulated system.
class ArticulatedSystemData : public IntermediateTargetable {
public:
    int32_t getType() const override { return ARTICULATED_SYSTEM; }

    Orvane::URI url;
    std::string name;
    std::list<AxisInfoData> axisInfos;
    std::list<KinematicsInstanceData> instances;
};

// The value of a joint-axis binding, and its axis: none or a parameter name.
class BindValueHolder {
public:
    enum Kind : int32_t { NONE = 0, PARAMETER_NAME = 1 };
    BindValueHolder() = default;
    BindValueHolder(const BindValueHolder&) = delete;
    BindValueHolder& operator=(const BindValueHolder&) = delete;
    ~BindValueHolder();

    Kind kind = NONE;
    std::string* parameterName = nullptr;
    std::string text;
};

using BindAxisHolder = BindValueHolder;

void releaseBindValue(BindValueHolder& holder);
void setBindValueText(BindValueHolder& holder, const std::string& text);

struct BindJointAxisData {
    SidAddress target;
    BindAxisHolder axis;
    BindValueHolder value;
};

struct InstanceKinematicsSceneData {
    Orvane::URI url;
    std::vector<std::unique_ptr<BindJointAxisData>> bindings;
};

// One per document loader.
struct KinematicsIntermediateData {
    KinematicsIntermediateData() = default;
    KinematicsIntermediateData(const KinematicsIntermediateData&) = delete;
    KinematicsIntermediateData& operator=(const KinematicsIntermediateData&) = delete;

    std::vector<std::unique_ptr<Daskel::Joint>> joints;
    std::vector<std::unique_ptr<IntermediateInstance>> instanceJoints;
    // By the text of the model's URL.
    std::unordered_map<std::string, std::unique_ptr<KinematicsModelData>> kinematicsModels;
    // The records the kinematics controllers are built from, by URL text.
    std::unordered_map<std::string, std::unique_ptr<IntermediateTargetable>> kinematicsControllers;
    // By the text of the scene's URL.
    std::unordered_map<std::string, std::unique_ptr<KinematicsSceneData>> kinematicsScenes;
    // Records that lost to an earlier one under their URL. SID nodes of their pass still
    // point at them, so they live as long as the SID tree does.
    std::vector<std::unique_ptr<IntermediateTargetable>> discarded;
    std::vector<std::unique_ptr<InstanceKinematicsSceneData>> instanceKinematicsScenes;
};

}  // namespace Morrask
