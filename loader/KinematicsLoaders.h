// The part loaders of the COLLADA 1.5 kinematics libraries (joints, kinematics models,
// articulated systems, kinematics scenes) and their adapters. They build joints and
// transformations and file intermediate records; post-processing turns those into the
// kinematics scene of the load.
#pragma once

#include "loader/AdapterRecords.h"
#include "loader/Collada15Loaders.h"
#include "loader/FormulaLoaders.h"
#include "loader/KinematicsRecords.h"
#include "loader/PartLoaders.h"

#include <deque>
#include <memory>
#include <string>

namespace Morrask {

// Lets the joint builder work without the parser's own attribute types. A null member means that
// the attribute is missing. The strings are only borrowed and need to be valid during the
// begin_joint call.
struct JointAttributes {
    const char* id = nullptr;
    const char* name = nullptr;
    const char* sid = nullptr;
};

// Builds joints and their primitives; a member of the joints and kinematics-models loaders.
class JointDefinitionLoader {
public:
    // Only the reference is stored, so an owner may pass itself while it is still being
    // constructed. The owner must outlive this object, which holds for the loaders below because
    // they keep it as a member.
    explicit JointDefinitionLoader(PartLoaderBase& owner) : mOwner(owner) {}
    virtual ~JointDefinitionLoader() = default;

    Daskel::UniqueId getExtraDataUniqueId() const;
    bool begin_joint(const JointAttributes& attributes);
    bool end_joint();
    // Prismatic and revolute joints differ only in the type passed on; the sid, the axis and the
    // limits are handled alike for both.
    bool begin_prismatic(const SidAttributes& attributes) { return beginPrimitive(Daskel::JointPrimitive::PRISMATIC, attributes.sid); }
    bool end_prismatic() { return endPrimitive(); }
    bool begin_revolute(const SidAttributes& attributes) { return beginPrimitive(Daskel::JointPrimitive::REVOLUTE, attributes.sid); }
    bool end_revolute() { return endPrimitive(); }
    bool begin_axis(const SidAttributes& attributes);
    bool end_axis();
    bool data_axis(const float* values, uint64_t count);
    bool data_min(float value);
    bool data_max(float value);

private:
    bool beginPrimitive(Daskel::JointPrimitive::Type type, const char* sid);
    bool endPrimitive();

    PartLoaderBase& mOwner;
    // Owned by the intermediate data.
    Daskel::Joint* mCurrentJoint = nullptr;
    // The primitive that axis, min and max data go to; null outside a primitive, and the data
    // handlers then drop their values.
    Daskel::JointPrimitive* mCurrentPrimitive = nullptr;
    // Index of the next axis component to fill, from 0 to 3; at 3 the axis is full.
    uint64_t mAxisValueCount = 0;
};

// Ends a kinematics library: leaves its SID node and hands the parser back.
bool endLibrary(PartLoaderBase& loader);

// Has no reading state of its own. The joint builder does the work and calls back into this object
// for unique ids and the SID tree, and the joints are already in the store when the library ends.
class JointLibraryLoader : public PartLoaderBase {
public:
    explicit JointLibraryLoader(IFilePartLoader* caller) : PartLoaderBase(caller), mJoints(*this) {}

    Daskel::UniqueId getExtraDataUniqueId() const override { return mJoints.getExtraDataUniqueId(); }
    bool end_library_joints() { return endLibrary(*this); }
    // The adapter takes this reference once and then sends joint callbacks straight to the
    // builder, without passing through this class.
    JointDefinitionLoader& joints() { return mJoints; }

private:
    JointDefinitionLoader mJoints;
};

// Builds one parameter value per newparam of an instance_kinematics_model.
class KinematicsNewparamReader {
public:
    virtual ~KinematicsNewparamReader() = default;

    // The instance is borrowed, so the pointer must be replaced or set to null before the instance
    // goes away or is closed to new parameters. endNewparam leaves it in place, which lets several
    // newparams in a row reach the same instance.
    void setDestination(KinematicsInstanceData* destination) { mDestination = destination; }
    KinematicsInstanceData* getDestination() const { return mDestination; }
    // The calls come in the order beginNewparam, beginValue, data, endNewparam. For a SIDREF the
    // data step is any number of dataSidref calls followed by endSidref. Example: the sid speed
    // with a float of 2.5 leaves the destination one FLOAT value of 2.5 under the sid speed.
    void beginNewparam(const char* sid);
    void endNewparam();
    void beginValue(KinematicsParamValue::Kind kind);
    void dataFloat(float value);
    void dataInt(int64_t value);
    void dataBool(bool value);
    // Takes exactly length characters, so the text needs no terminating null. It collects even
    // without a current value; beginValue and endSidref empty the buffer, so such text does not
    // reach the next address.
    void dataSidref(const char* text, uint64_t length) { mSidrefText.append(text, length); }
    void endSidref();

private:
    KinematicsInstanceData* mDestination = nullptr;
    // Owned here from beginValue until endNewparam hands it to the destination or destroys it.
    // While it is null, the float, int and bool handlers do nothing.
    std::unique_ptr<KinematicsParamValue> mCurrentValue;
    // The sid belongs to the newparam element and arrives before the value object exists, so it
    // has to wait here.
    std::string mSid;
    std::string mSidrefText;
};

// What the values of float, int, bool and SIDREF elements are read for.
enum class ValueTarget : int32_t { NONE = 0, NEWPARAM = 1, ACTIVE = 2, LOCKED = 3, INDEX = 4 };

// The newparam handlers both instance-holding loaders share.
class KinematicsValueLoader : public PartLoaderBase {
public:
    using PartLoaderBase::PartLoaderBase;

    // begin_newparam and end_newparam bracket the value handlers below, which ignore their input
    // outside that pair.
    bool begin_newparam(const SidAttributes& attributes);
    bool end_newparam();
    bool begin_value(KinematicsParamValue::Kind kind);
    virtual bool data_float(float value);
    // Virtual because an int can have a second meaning: the articulated system loader takes the
    // one inside an index element and leaves the rest to this version. data_bool is divided the
    // same way for active and locked.
    virtual bool data_int(int64_t value);
    virtual bool data_bool(bool value);
    // Not virtual, as none of the derived loaders here reads a SIDREF for anything but a newparam.
    bool data_sidref(const char* text, uint64_t length);
    bool end_sidref();

protected:
    // Appends an instance of the url to `instances`; it receives the following newparams.
    bool beginInstance(std::list<KinematicsInstanceData>& instances, const InstanceAttributes& attributes);

    // A single value and not a stack: each end handler sets it back to NONE, whatever it was
    // before. Elements that set it must therefore not be nested, or the end of the inner one would
    // switch off the outer one.
    ValueTarget mValueTarget = ValueTarget::NONE;
    // Protected because the derived loaders have to clear its destination when the element that
    // holds the instances ends.
    KinematicsNewparamReader mNewparams;
};

// The formulas of a model's technique_common go to the formula base, into the same
// table as those of library_formulas.
class KinematicsModelLibraryLoader : public PartLoaderBase, public MathFormulaLoader {
public:
    // The same object serves three parts: it is the part loader, the owner of its formula base and
    // the owner of the joint builder. The builder only stores the reference at this point, so
    // passing *this this early is allowed.
    explicit KinematicsModelLibraryLoader(IFilePartLoader* caller) : PartLoaderBase(caller), mJoints(*this) {
        setOwner(this);
    }
    ~KinematicsModelLibraryLoader() override;

    // Neither the extras of the library nor those of its formulas belong to an object.
    Daskel::UniqueId getExtraDataUniqueId() const override { return Daskel::UniqueId::INVALID; }

    bool end_library_kinematics_models() { return endLibrary(*this); }
    bool begin_kinematics_model(const IdNameAttributes& attributes);
    bool end_kinematics_model();
    bool begin_instance_joint(const InstanceAttributes& attributes);
    bool end_instance_joint();
    // Links and attachments must end in the reverse order of their begins, because both end
    // handlers pop the last entry of mOpen without looking at its kind.
    bool begin_link(const SidAttributes& attributes);
    bool end_link();
    bool begin_attachment(KinematicsAttachmentData::Kind kind, const char* joint);
    bool end_attachment();
    // Takes no ownership. The pointer has to be the transformation that transformReader() has just
    // created, since end_transformation files whatever that reader releases and never compares it
    // with this argument.
    bool begin_transformation(Daskel::Transformation* transformation, const SidAttributes& attributes);
    bool end_transformation();

    JointDefinitionLoader& joints() { return mJoints; }
    // The adapter uses the reader twice: to create the transformation handed to
    // begin_transformation, and to fill in the numbers that arrive later.
    TransformationLoader& transformReader() { return mTransforms; }

private:
    JointDefinitionLoader mJoints;
    TransformationLoader mTransforms;
    // Without `mayAllocate` (in the destructor) only into room kept beforehand.
    void fileTransformation(bool mayAllocate = true);

    // An open link or attachment; both null for one placed where nothing records it.
    struct OpenElement {
        // At most one of the two pointers is set: begin_link pushes a link with a null attachment,
        // begin_attachment the reverse. Both are borrowed, so entries must not be used after the
        // model that owns the records is gone.
        KinematicsLinkData* link;
        KinematicsAttachmentData* attachment;
    };

    // Owns the tree of links and attachments that mOpen points into, which is why mOpen is emptied
    // whenever a model is started or filed.
    std::unique_ptr<KinematicsModelData> mCurrentModel;
    // Innermost last.
    std::deque<OpenElement> mOpen;
};

// Both strings are borrowed from the callback. A missing sid does not stop the axis info from
// being recorded, but a missing axis does, since the record would have nothing to refer to.
struct AxisInfoAttributes {
    const char* sid = nullptr;
    const char* axis = nullptr;
};

// Records the kinematics element of an articulated system. The order is begin_articulated_system,
// begin_kinematics, then instances and axis infos, end_kinematics, end_articulated_system. Values
// have two possible goals, a field of the current axis info or a newparam of the last instance, so
// the int and bool handlers are overridden to choose between them.
class ArticulatedSystemLibraryLoader : public KinematicsValueLoader {
public:
    using KinematicsValueLoader::KinematicsValueLoader;
    ~ArticulatedSystemLibraryLoader() override;

    bool end_library_articulated_systems() { return endLibrary(*this); }
    bool begin_articulated_system(const IdNameAttributes& attributes);
    bool end_articulated_system();
    bool begin_kinematics();
    bool end_kinematics();
    bool begin_instance_kinematics_model(const InstanceAttributes& attributes);
    bool end_instance_kinematics_model();
    bool begin_axis_info(const AxisInfoAttributes& attributes);
    bool end_axis_info();
    // Expects ACTIVE, LOCKED or INDEX. It only notes where the next value goes; the value itself
    // comes through data_bool or data_int before end_axis_value.
    bool begin_axis_value(ValueTarget target);
    bool end_axis_value();
    bool data_int(int64_t value) override;
    bool data_bool(bool value) override;

private:
    std::string mSystemId;
    std::string mSystemName;
    // Set only from begin_kinematics to end_kinematics, so it also tells the handlers whether an
    // instance or axis info is to be recorded.
    std::unique_ptr<ArticulatedSystemData> mCurrentSystem;
    // Points into the axisInfos of mCurrentSystem and is set only inside a recorded axis info.
    // end_axis_info clears it before another can be appended, so the pointer never has to survive
    // growth of that container.
    AxisInfoData* mCurrentAxisInfo = nullptr;
};

// Reads the model instances of a scene and their newparams. The scene element itself opens and
// closes the record, so id and name go straight into it and need no members to wait in, as they do
// for articulated systems.
class KinematicsSceneLibraryLoader : public KinematicsValueLoader {
public:
    using KinematicsValueLoader::KinematicsValueLoader;
    ~KinematicsSceneLibraryLoader() override;

    bool end_library_kinematics_scenes() { return endLibrary(*this); }
    bool begin_kinematics_scene(const IdNameAttributes& attributes);
    bool end_kinematics_scene();
    bool begin_instance_kinematics_model(const InstanceAttributes& attributes);
    bool end_instance_kinematics_model();

private:
    std::unique_ptr<KinematicsSceneData> mCurrentScene;
};

// ---- Adapters

#define MORRASK_JOINT_CALLBACKS15                                                                               \
    bool begin_joint(MORRASK_ATTRIBUTES15(joint) attributes) override;                                         \
    bool end_joint() override { return mJoints.end_joint(); }                                                   \
    bool begin_prismatic(MORRASK_ATTRIBUTES15(prismatic) attributes) override {                                \
        return mJoints.begin_prismatic(records::sidRecord(attributes));                                         \
    }                                                                                                           \
    bool end_prismatic() override { return mJoints.end_prismatic(); }                                           \
    bool begin_revolute(MORRASK_ATTRIBUTES15(revolute) attributes) override {                                  \
        return mJoints.begin_revolute(records::sidRecord(attributes));                                          \
    }                                                                                                           \
    bool end_revolute() override { return mJoints.end_revolute(); }                                             \
    bool begin_axis____axis_type(MORRASK_ATTRIBUTES15(axis____axis_type) attributes) override {                \
        return mJoints.begin_axis(records::sidRecord(attributes));                                              \
    }                                                                                                           \
    bool end_axis____axis_type() override { return mJoints.end_axis(); }                                       \
    bool data_axis____axis_type(const float* values, uint64_t count) override {                                \
        return mJoints.data_axis(values, count);                                                                \
    }                                                                                                           \
    bool data_min____minmax_type(float value) override { return mJoints.data_min(value); }                     \
    bool data_max____minmax_type(float value) override { return mJoints.data_max(value); }

// Translates parser callbacks into calls on the loader and its joint builder. It stores references
// to both, so the loader must outlive the adapter.
class Collada15JointsAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15JointsAdapter(JointLibraryLoader& loader)
        : Collada15LoaderAdapter(loader), mLoader(loader), mJoints(loader.joints()) {}

    bool end_library_joints() override { return mLoader.end_library_joints(); }
    // Needs a member called mJoints. The macro defines the joint callbacks inline except
    // begin_joint, which it only declares; the source file supplies the body.
    MORRASK_JOINT_CALLBACKS15

private:
    JointLibraryLoader& mLoader;
    JointDefinitionLoader& mJoints;
};

class Collada15KinematicsModelsAdapter : public Collada15MathAdapter {
public:
    // The loader is passed to the base twice because it fills two roles there, through its two
    // base classes: part loader and receiver of formulas.
    explicit Collada15KinematicsModelsAdapter(KinematicsModelLibraryLoader& loader)
        : Collada15MathAdapter(loader, loader), mLoader(loader), mJoints(loader.joints()) {}

    bool end_library_kinematics_models() override { return mLoader.end_library_kinematics_models(); }
    MORRASK_JOINT_CALLBACKS15
    bool begin_kinematics_model(MORRASK_ATTRIBUTES15(kinematics_model) attributes) override;
    bool end_kinematics_model() override { return mLoader.end_kinematics_model(); }
    bool begin_instance_joint(MORRASK_ATTRIBUTES15(instance_joint) attributes) override;
    bool end_instance_joint() override { return mLoader.end_instance_joint(); }
    bool begin_link(MORRASK_ATTRIBUTES15(link) attributes) override;
    bool end_link() override { return mLoader.end_link(); }
    bool begin_attachment_full(MORRASK_ATTRIBUTES15(attachment_full) attributes) override;
    // The three attachment kinds share one end handler, since the kind was already stored in the
    // record at the start.
    bool end_attachment_full() override { return mLoader.end_attachment(); }
    bool begin_attachment_start(MORRASK_ATTRIBUTES15(attachment_start) attributes) override;
    bool end_attachment_start() override { return mLoader.end_attachment(); }
    bool begin_attachment_end(MORRASK_ATTRIBUTES15(attachment_end) attributes) override;
    bool end_attachment_end() override { return mLoader.end_attachment(); }
    bool begin_translate(MORRASK_ATTRIBUTES15(translate) attributes) override;
    bool end_translate() override { return mLoader.end_transformation(); }
    // The numbers go directly to the reader that holds the transformation; the loader itself is
    // involved only at the begin and the end of the element.
    bool data_translate(const float* values, uint64_t count) override {
        return mLoader.transformReader().data_translate(values, count);
    }
    bool begin_rotate(MORRASK_ATTRIBUTES15(rotate) attributes) override;
    bool end_rotate() override { return mLoader.end_transformation(); }
    bool data_rotate(const float* values, uint64_t count) override {
        return mLoader.transformReader().data_rotate(values, count);
    }

private:
    KinematicsModelLibraryLoader& mLoader;
    JointDefinitionLoader& mJoints;
};

#undef MORRASK_JOINT_CALLBACKS15

// Expects a member mLoader whose class derives from KinematicsValueLoader and has the two instance
// handlers. Float, int and bool need no end callback because their single data call completes the
// value. A SIDREF does need one, as its text may come in pieces.
#define MORRASK_VALUE_CALLBACKS15                                                                               \
    bool begin_newparam____kinematics_newparam_type(MORRASK_ATTRIBUTES15(newparam____kinematics_newparam_type) \
                                                        attributes) override {                                  \
        return mLoader.begin_newparam(records::sidRecord(attributes));                                          \
    }                                                                                                           \
    bool end_newparam____kinematics_newparam_type() override { return mLoader.end_newparam(); }                \
    bool begin_float____float_type(MORRASK_ATTRIBUTES15(float____float_type)) override {                       \
        return mLoader.begin_value(KinematicsParamValue::FLOAT);                                                \
    }                                                                                                           \
    bool data_float____float_type(float value) override { return mLoader.data_float(value); }                  \
    bool begin_int____int_type(MORRASK_ATTRIBUTES15(int____int_type)) override {                               \
        return mLoader.begin_value(KinematicsParamValue::INT);                                                  \
    }                                                                                                           \
    bool data_int____int_type(int64_t value) override { return mLoader.data_int(value); }                      \
    bool begin_bool(MORRASK_ATTRIBUTES15(bool)) override { return mLoader.begin_value(KinematicsParamValue::BOOL); } \
    bool data_bool(bool value) override { return mLoader.data_bool(value); }                                   \
    bool begin_SIDREF(MORRASK_ATTRIBUTES15(SIDREF)) override {                                                 \
        return mLoader.begin_value(KinematicsParamValue::SID_ADDRESS);                                          \
    }                                                                                                           \
    bool end_SIDREF() override { return mLoader.end_sidref(); }                                                 \
    bool data_SIDREF(const char* text, uint64_t length) override { return mLoader.data_sidref(text, length); } \
    bool begin_instance_kinematics_model(MORRASK_ATTRIBUTES15(instance_kinematics_model) attributes) override { \
        return mLoader.begin_instance_kinematics_model(records::instanceRecord(attributes));                   \
    }                                                                                                           \
    bool end_instance_kinematics_model() override { return mLoader.end_instance_kinematics_model(); }

class Collada15ArticulatedSystemsAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15ArticulatedSystemsAdapter(ArticulatedSystemLibraryLoader& loader)
        : Collada15LoaderAdapter(loader), mLoader(loader) {}

    // Through the virtual handlers, the int and bool callbacks of this macro reach the overrides
    // in ArticulatedSystemLibraryLoader, which look for index, active and locked first.
    MORRASK_VALUE_CALLBACKS15
    bool end_library_articulated_systems() override { return mLoader.end_library_articulated_systems(); }
    bool begin_articulated_system(MORRASK_ATTRIBUTES15(articulated_system) attributes) override;
    bool end_articulated_system() override { return mLoader.end_articulated_system(); }
    // The element's attributes are not used, because the record takes its id and name from the
    // enclosing articulated_system.
    bool begin_kinematics(MORRASK_ATTRIBUTES15(kinematics)) override { return mLoader.begin_kinematics(); }
    bool end_kinematics() override { return mLoader.end_kinematics(); }
    bool begin_axis_info____kinematics_axis_info_type(
        MORRASK_ATTRIBUTES15(axis_info____kinematics_axis_info_type) attributes) override;
    bool end_axis_info____kinematics_axis_info_type() override { return mLoader.end_axis_info(); }
    // active, locked and index differ only in the target they set, so they can share one end
    // handler, which puts it back to NONE.
    bool begin_active(MORRASK_ATTRIBUTES15(active)) override { return mLoader.begin_axis_value(ValueTarget::ACTIVE); }
    bool end_active() override { return mLoader.end_axis_value(); }
    bool begin_locked(MORRASK_ATTRIBUTES15(locked)) override { return mLoader.begin_axis_value(ValueTarget::LOCKED); }
    bool end_locked() override { return mLoader.end_axis_value(); }
    bool begin_index(MORRASK_ATTRIBUTES15(index)) override { return mLoader.begin_axis_value(ValueTarget::INDEX); }
    bool end_index() override { return mLoader.end_axis_value(); }

private:
    ArticulatedSystemLibraryLoader& mLoader;
};

// Extras of this library are not offered to the extra-data handlers.
class Collada15KinematicsScenesAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15KinematicsScenesAdapter(KinematicsSceneLibraryLoader& loader)
        : Collada15LoaderAdapter(loader), mLoader(loader) {}

    // Both handlers accept the element without calling the base adapter. The pair has to stay
    // together, so that the base does not see an end whose begin it never got.
    bool begin_technique____technique_type(MORRASK_ATTRIBUTES15(technique____technique_type)) override { return true; }
    bool end_technique____technique_type() override { return true; }
    // mLoader is the scene loader here. The instance handlers are not virtual, so the type of this
    // reference decides that the scene's versions are called.
    MORRASK_VALUE_CALLBACKS15
    bool end_library_kinematics_scenes() override { return mLoader.end_library_kinematics_scenes(); }
    bool begin_kinematics_scene(MORRASK_ATTRIBUTES15(kinematics_scene) attributes) override;
    bool end_kinematics_scene() override { return mLoader.end_kinematics_scene(); }

private:
    KinematicsSceneLibraryLoader& mLoader;
};

#undef MORRASK_VALUE_CALLBACKS15

}  // namespace Morrask
