/*
 * Turns parser callbacks for the COLLADA 1.5 kinematics libraries into joints and intermediate
 * records held in the document loader's KinematicsIntermediateData. Adapters copy the attributes
 * into plain structs and forward them to loaders, which hold the model, system or scene being read
 * in a pointer until an end callback files it by URL. Begin and end callbacks must pair up,
 * because many begins enter a SID tree node that the matching end leaves. Those nodes hold raw
 * pointers, so an unfinished or duplicate record moves to a discarded list instead of being
 * destroyed. Parameter values are routed by mValueTarget to KinematicsNewparamReader, which adds
 * them to the instance begun last.
 */
#include "loader/KinematicsLoaders.h"

#include "loader/AdapterRecords.h"
#include "loader/DocumentProcessor.h"

#include <limits>

namespace Morrask {

using namespace records;

namespace {

// The document loader pointer is dereferenced unchecked, so a part loader must still be attached
// to its document loader whenever a handler or one of the destructors below runs.
KinematicsIntermediateData& kinematicsOf(PartLoaderBase& loader) {
    return loader.getDocumentLoader()->kinematicsData();
}

// A null node is accepted, so callers can pass on the result of addToSidTree untested. Callers
// cast the object to the base class that belongs to the kind before it becomes a void*: with
// several base classes the addresses can differ, and the node receives nothing but this address
// and the kind.
void setSidTarget(SidTreeNode* node, void* target, SidTargetKind kind) {
    if (node != nullptr) {
        node->setTarget(target, kind);
    }
}

// The file's URI with the element's id as fragment; the file's URI itself without id.
Orvane::URI urlOfId(const Orvane::URI& fileUri, const char* id) {
    // Missing and empty ids count as the same. Two models without an id in one file therefore get
    // the same URL, and fileByUrl puts only the first into the table.
    if (id == nullptr || *id == '\0') {
        return fileUri;
    }
    Orvane::URI url;
    // The fragment of the file's own URI is not among the parts passed on, so the id takes its
    // place instead of being added to it.
    url.set(Orvane::URI::assemble(fileUri.getScheme(), fileUri.getAuthority(), fileUri.getPath(), fileUri.getQuery(),
                                  id));
    return url;
}

// Only a null name falls back to the id. A missing name with the id m1 gives m1, while a name that
// is present but empty stays empty. With neither attribute the result is empty.
std::string nameOrId(const IdNameAttributes& attributes) {
    if (attributes.name != nullptr) {
        return attributes.name;
    }
    return attributes.id != nullptr ? attributes.id : "";
}

// Files a record under its URL. The first record of a URL stays; a later one is kept
// aside, since SID nodes of its pass point at it.
template <typename Record, typename Filed>
void fileByUrl(KinematicsIntermediateData& data, std::unordered_map<std::string, std::unique_ptr<Filed>>& table,
               std::unique_ptr<Record> record) {
    // The key is copied before the record moves away. The table is searched first because emplace
    // may take over the pointer and destroy the record when the key exists already. Example: two
    // models with the id arm in one file have the same key; the first stays in the table, the
    // second goes to the discarded list.
    const std::string key = record->url.getURIString();
    if (table.find(key) == table.end()) {
        table.emplace(key, std::move(record));
    } else {
        data.discarded.push_back(std::move(record));
    }
}

// The member access stands in an if constexpr branch that depends on P, so it is not instantiated
// for an attribute type that hasData rejects. Such a type gives null, as does a null pointer, and
// begin_attachment accepts null.
template <typename P>
const char* jointOf(P a) {
    if constexpr (hasData<P>) {
        return a != nullptr ? a->joint : nullptr;
    }
    return nullptr;
}

}  // namespace

// Shared by the four library loaders. The element handlers leave the nodes they entered
// themselves, so the one left here is the library's. Handing the parser back comes last, when this
// loader has nothing more to do.
bool endLibrary(PartLoaderBase& loader) {
    loader.moveUpInSidTree();
    loader.returnParserToCaller();
    return true;
}

// ---- Joints

Daskel::UniqueId JointDefinitionLoader::getExtraDataUniqueId() const {
    // The pointer is null before the first joint and after each end_joint, so extra data met
    // outside a joint is given INVALID and not the id of the joint before it.
    return mCurrentJoint != nullptr ? mCurrentJoint->uniqueId : Daskel::UniqueId::INVALID;
}

bool JointDefinitionLoader::begin_joint(const JointAttributes& attributes) {
    // Owned by the intermediate data from the start, so its SID node never outlives it.
    auto& joints = kinematicsOf(mOwner).joints;
    joints.push_back(std::make_unique<Daskel::Joint>(mOwner.getUniqueIdById(attributes.id, Daskel::ClassIds::JOINT)));
    // The store holds the joint through a unique_ptr, so this address and the one given to the SID
    // node stay valid when further joints are added.
    mCurrentJoint = joints.back().get();
    mCurrentPrimitive = nullptr;
    // The id stands in for a missing name, while originalId comes from the id alone: name hinge
    // with id j1 gives the name hinge and the originalId j1. With neither attribute both fields
    // keep what the constructor gave them.
    if (attributes.name != nullptr) {
        mCurrentJoint->name = attributes.name;
    } else if (attributes.id != nullptr) {
        mCurrentJoint->name = attributes.id;
    }
    if (attributes.id != nullptr) {
        mCurrentJoint->originalId = attributes.id;
    }
    setSidTarget(mOwner.addToSidTree(attributes.id, attributes.sid), static_cast<Daskel::Object*>(mCurrentJoint),
                 SID_TARGET_OBJECT);
    return true;
}

// Nothing is filed here, since begin_joint has already handed the joint over. Forgetting the
// pointers keeps later data away from the finished joint.
bool JointDefinitionLoader::end_joint() {
    mCurrentJoint = nullptr;
    mCurrentPrimitive = nullptr;
    mOwner.moveUpInSidTree();
    return true;
}

// Without a current joint no primitive is created, but a node is still entered, with a null
// target, because endPrimitive moves up in the tree without asking.
bool JointDefinitionLoader::beginPrimitive(Daskel::JointPrimitive::Type type, const char* sid) {
    mCurrentPrimitive = nullptr;
    if (mCurrentJoint != nullptr) {
        auto* primitive =
            new Daskel::JointPrimitive(mOwner.createUniqueIdOfClass(Daskel::ClassIds::JOINT_PRIMITIVE), type);
        mCurrentJoint->jointPrimitives.append(primitive);
        mCurrentPrimitive = primitive;
    }
    setSidTarget(mOwner.addToSidTree(nullptr, sid), static_cast<Daskel::Object*>(mCurrentPrimitive), SID_TARGET_OBJECT);
    return true;
}

// With the pointer cleared, axis, min and max data that come before the next primitive are dropped
// instead of changing the finished one.
bool JointDefinitionLoader::endPrimitive() {
    mCurrentPrimitive = nullptr;
    mOwner.moveUpInSidTree();
    return true;
}

// The axis gets a level of its own below the primitive, without a target. Counting starts again at
// zero, so a second axis element overwrites the components of the first.
bool JointDefinitionLoader::begin_axis(const SidAttributes& attributes) {
    mOwner.addToSidTree(nullptr, attributes.sid);
    mAxisValueCount = 0;
    return true;
}

bool JointDefinitionLoader::end_axis() {
    mOwner.moveUpInSidTree();
    mAxisValueCount = 0;
    return true;
}

// The values may come in several calls, and the count carries over between them. Chunks of two and
// two values fill axis[0] and axis[1], then axis[2], and the fourth value is dropped. With fewer
// than three values the other components stay as they were.
bool JointDefinitionLoader::data_axis(const float* values, uint64_t count) {
    // Values past the third have no component to go to.
    for (uint64_t i = 0; mCurrentPrimitive != nullptr && i < count && mAxisValueCount < 3; ++i) {
        mCurrentPrimitive->axis[mAxisValueCount++] = values[i];
    }
    return true;
}

// A limit element that never comes leaves the value the primitive was constructed with; the same
// holds for data_max.
bool JointDefinitionLoader::data_min(float value) {
    if (mCurrentPrimitive != nullptr) {
        mCurrentPrimitive->limitMin = value;
    }
    return true;
}

bool JointDefinitionLoader::data_max(float value) {
    if (mCurrentPrimitive != nullptr) {
        mCurrentPrimitive->limitMax = value;
    }
    return true;
}

// ---- Parameter values

void KinematicsNewparamReader::beginNewparam(const char* sid) {
    // Without a sid nothing is assigned. endNewparam has emptied mSid by then, so the new value
    // does not inherit the sid of the previous newparam.
    if (sid != nullptr) {
        mSid = sid;
    }
}

void KinematicsNewparamReader::beginValue(KinematicsParamValue::Kind kind) {
    // A second value element in the same newparam replaces the first, as the assignment destroys
    // the value held so far; only the last one reaches endNewparam. The sid is copied in here
    // because mSid is emptied when the newparam ends.
    mCurrentValue = std::make_unique<KinematicsParamValue>();
    mCurrentValue->kind = kind;
    mCurrentValue->boolValue = true;
    mCurrentValue->sid = mSid;
    mSidrefText.clear();
}

void KinematicsNewparamReader::dataFloat(float value) {
    if (mCurrentValue) {
        // The old content is released before kind and the number change, so that
        // destroyVariantValue sees the value as it was. dataInt and dataBool keep the same order.
        destroyVariantValue(*mCurrentValue);
        mCurrentValue->kind = KinematicsParamValue::FLOAT;
        mCurrentValue->floatValue = value;
    }
}

void KinematicsNewparamReader::dataInt(int64_t value) {
    if (mCurrentValue) {
        destroyVariantValue(*mCurrentValue);
        mCurrentValue->kind = KinematicsParamValue::INT;
        mCurrentValue->intValue = lowInt32(value);
    }
}

void KinematicsNewparamReader::dataBool(bool value) {
    if (mCurrentValue) {
        destroyVariantValue(*mCurrentValue);
        mCurrentValue->kind = KinematicsParamValue::BOOL;
        mCurrentValue->boolValue = value;
    }
}

// The address is built only at the end of the element because its text may come in pieces: arm/
// and joint1 have to be joined to arm/joint1 first. The buffer is emptied even when there was no
// value to take the address.
void KinematicsNewparamReader::endSidref() {
    if (mCurrentValue) {
        destroyVariantValue(*mCurrentValue);
        mCurrentValue->address = new SidAddress(mSidrefText);
        mCurrentValue->kind = KinematicsParamValue::SID_ADDRESS;
    }
    mSidrefText.clear();
}

void KinematicsNewparamReader::endNewparam() {
    // A newparam is kept only if it had a value element and an instance is there to receive it.
    // Otherwise the reset below destroys whatever was read.
    if (mDestination != nullptr && mCurrentValue) {
        addParamValue(*mDestination, std::move(mCurrentValue));
    }
    mCurrentValue.reset();
    mSid.clear();
    mSidrefText.clear();
}

// The target holds for the length of the element. The float, int, bool and SIDREF handlers test
// it, so the same elements elsewhere, for instance in an axis info, do not become parameters.
bool KinematicsValueLoader::begin_newparam(const SidAttributes& attributes) {
    mValueTarget = ValueTarget::NEWPARAM;
    mNewparams.beginNewparam(attributes.sid);
    return true;
}

bool KinematicsValueLoader::end_newparam() {
    mValueTarget = ValueTarget::NONE;
    mNewparams.endNewparam();
    return true;
}

// The kind given here is a starting point; the data handler that follows sets it again to the type
// that arrived. A value outside a newparam is ignored, yet the answer is still true.
bool KinematicsValueLoader::begin_value(KinematicsParamValue::Kind kind) {
    if (mValueTarget == ValueTarget::NEWPARAM) {
        mNewparams.beginValue(kind);
    }
    return true;
}

bool KinematicsValueLoader::data_float(float value) {
    if (mValueTarget == ValueTarget::NEWPARAM) {
        mNewparams.dataFloat(value);
    }
    return true;
}

bool KinematicsValueLoader::data_int(int64_t value) {
    if (mValueTarget == ValueTarget::NEWPARAM) {
        mNewparams.dataInt(value);
    }
    return true;
}

bool KinematicsValueLoader::data_bool(bool value) {
    if (mValueTarget == ValueTarget::NEWPARAM) {
        mNewparams.dataBool(value);
    }
    return true;
}

bool KinematicsValueLoader::data_sidref(const char* text, uint64_t length) {
    if (mValueTarget == ValueTarget::NEWPARAM) {
        mNewparams.dataSidref(text, length);
    }
    return true;
}

bool KinematicsValueLoader::end_sidref() {
    if (mValueTarget == ValueTarget::NEWPARAM) {
        mNewparams.endSidref();
    }
    return true;
}

bool KinematicsValueLoader::beginInstance(std::list<KinematicsInstanceData>& instances,
                                          const InstanceAttributes& attributes) {
    // The instance is created in the list first and filled in place, because its address goes to
    // the SID node and to mNewparams. A std::list never moves its elements, so both pointers
    // outlast further instances; a vector would break them when it grows.
    KinematicsInstanceData& instance = instances.emplace_back();
    instance.url = Orvane::URI(getFileUri(), attributes.url.getURIString());
    setSidTarget(addToSidTree(nullptr, attributes.sid), static_cast<IntermediateTargetable*>(&instance),
                 SID_TARGET_INTERMEDIATE);
    // The instance remains the destination after its own element ends, until the next instance
    // begins or the enclosing kinematics or scene element ends. Newparams that follow the instance
    // therefore still reach it.
    mNewparams.setDestination(&instance);
    return true;
}

// ---- Kinematics models

KinematicsModelLibraryLoader::~KinematicsModelLibraryLoader() {
    // A parse stopped inside a model: SID nodes point at what was read, so it is kept.
    fileTransformation(false);
    // This comes after fileTransformation, which writes into the model through mOpen. Moving the
    // unique_ptr changes the owner but not the address, so the pointers in the SID nodes stay
    // valid.
    if (mCurrentModel) {
        kinematicsOf(*this).discarded.push_back(std::move(mCurrentModel));
    }
}

bool KinematicsModelLibraryLoader::begin_kinematics_model(const IdNameAttributes& attributes) {
    // The destructor keeps a model whose end never came, and may not allocate.
    keepRoomForOne(kinematicsOf(*this).discarded);
    mCurrentModel = std::make_unique<KinematicsModelData>();
    mCurrentModel->url = urlOfId(getFileUri(), attributes.id);
    mCurrentModel->name = nameOrId(attributes);
    mOpen.clear();
    SidTreeNode* node = addToSidTree(attributes.id, nullptr);
    // The model is the target of its node and also remembers that node, unlike systems and scenes,
    // whose nodes get no target in their begin handlers. The stored node is null if addToSidTree
    // returned null.
    setSidTarget(node, static_cast<IntermediateTargetable*>(mCurrentModel.get()), SID_TARGET_INTERMEDIATE);
    mCurrentModel->sidTreeNode = node;
    return true;
}

bool KinematicsModelLibraryLoader::end_kinematics_model() {
    // The move leaves mCurrentModel null, so the destructor does not keep the same model a second
    // time.
    if (mCurrentModel) {
        KinematicsIntermediateData& data = kinematicsOf(*this);
        fileByUrl(data, data.kinematicsModels, std::move(mCurrentModel));
    }
    mOpen.clear();
    moveUpInSidTree();
    return true;
}

// The instance is filed with the document rather than in the model, so it does not depend on
// mCurrentModel. Its heap address is unchanged by the move into the store, which keeps the SID
// target set before it valid.
bool KinematicsModelLibraryLoader::begin_instance_joint(const InstanceAttributes& attributes) {
    auto instance = std::make_unique<IntermediateInstance>(attributes.url,
                                                           createUniqueIdOfClass(Daskel::ClassIds::JOINT));
    setSidTarget(addToSidTree(nullptr, attributes.sid), static_cast<IntermediateTargetable*>(instance.get()),
                 SID_TARGET_INTERMEDIATE);
    kinematicsOf(*this).instanceJoints.push_back(std::move(instance));
    return true;
}

bool KinematicsModelLibraryLoader::end_instance_joint() {
    moveUpInSidTree();
    return true;
}

bool KinematicsModelLibraryLoader::begin_link(const SidAttributes& attributes) {
    // A link outside any other starts a tree in the model; a link directly inside an attachment
    // fills the link embedded in it; elsewhere the pointer stays null. For link a, a full
    // attachment and link b, mOpen becomes {a, null}, {null, attachment}, {b, null}, where b is
    // the attachment's own link.
    KinematicsLinkData* link = nullptr;
    if (mOpen.empty()) {
        if (mCurrentModel) {
            auto root = std::make_unique<KinematicsLinkData>();
            link = root.get();
            mCurrentModel->components.push_back(std::move(root));
        }
    } else if (mOpen.back().attachment != nullptr) {
        link = &mOpen.back().attachment->link;
    }
    setSidTarget(addToSidTree(nullptr, attributes.sid), static_cast<IntermediateTargetable*>(link),
                 SID_TARGET_INTERMEDIATE);
    // Pushed even when the link is null, so that end_link removes the entry of its own element and
    // not that of the enclosing one.
    mOpen.push_back({link, nullptr});
    return true;
}

bool KinematicsModelLibraryLoader::end_link() {
    moveUpInSidTree();
    if (!mOpen.empty()) {
        mOpen.pop_back();
    }
    return true;
}

bool KinematicsModelLibraryLoader::begin_attachment(KinematicsAttachmentData::Kind kind, const char* joint) {
    KinematicsAttachmentData* attachment = nullptr;
    // An attachment is recorded only directly inside a recorded link. It enters no SID node, which
    // is why end_attachment pops its entry without moving up.
    if (!mOpen.empty() && mOpen.back().link != nullptr) {
        auto record = std::make_unique<KinematicsAttachmentData>();
        record->kind = kind;
        record->joint = SidAddress(joint != nullptr ? joint : "");
        attachment = record.get();
        mOpen.back().link->attachments.push_back(std::move(record));
    }
    mOpen.push_back({nullptr, attachment});
    return true;
}

bool KinematicsModelLibraryLoader::end_attachment() {
    if (!mOpen.empty()) {
        mOpen.pop_back();
    }
    return true;
}

bool KinematicsModelLibraryLoader::begin_transformation(Daskel::Transformation* transformation,
                                                        const SidAttributes& attributes) {
    // Filed at the end, or by the destructor, which may not allocate.
    if (!mOpen.empty()) {
        if (mOpen.back().attachment != nullptr) {
            keepRoomForOne(mOpen.back().attachment->transformations);
        } else if (mOpen.back().link != nullptr) {
            keepRoomForOne(mOpen.back().link->transformations);
        }
    }
    setSidTarget(addToSidTree(nullptr, attributes.sid), static_cast<Daskel::Animatable*>(transformation),
                 SID_TARGET_ANIMATABLE);
    return true;
}

bool KinematicsModelLibraryLoader::end_transformation() {
    fileTransformation();
    moveUpInSidTree();
    return true;
}

void KinematicsModelLibraryLoader::fileTransformation(bool mayAllocate) {
    std::unique_ptr<Daskel::Transformation> transformation(mTransforms.releaseTransformation());
    // After a completed model mOpen is empty, so the call from the destructor ends here unless
    // parsing stopped inside a link or attachment.
    if (!transformation || mOpen.empty()) {
        return;
    }
    // The element that encloses the transformation most closely keeps it.
    std::vector<std::unique_ptr<Daskel::Transformation>>* keeper = nullptr;
    if (mOpen.back().attachment != nullptr) {
        keeper = &mOpen.back().attachment->transformations;
    } else if (mOpen.back().link != nullptr) {
        keeper = &mOpen.back().link->transformations;
    }
    // Without room (its start ran out of memory) no SID node points at it yet: it goes.
    if (keeper != nullptr && (mayAllocate || keeper->size() < keeper->capacity())) {
        // In the destructor this is reached only with spare capacity, so push_back neither
        // reallocates nor throws. With size 3 and capacity 4 the transformation is filed.
        keeper->push_back(std::move(transformation));
    }
}

// ---- Articulated systems

ArticulatedSystemLibraryLoader::~ArticulatedSystemLibraryLoader() {
    if (mCurrentSystem) {
        kinematicsOf(*this).discarded.push_back(std::move(mCurrentSystem));
    }
}

bool ArticulatedSystemLibraryLoader::begin_articulated_system(const IdNameAttributes& attributes) {
    // Id and name wait here because the record is not created before begin_kinematics. A system
    // without a kinematics element leaves a SID node but no record.
    mSystemId = attributes.id != nullptr ? attributes.id : "";
    mSystemName = nameOrId(attributes);
    addToSidTree(attributes.id, nullptr);
    return true;
}

bool ArticulatedSystemLibraryLoader::end_articulated_system() {
    mSystemId.clear();
    mSystemName.clear();
    moveUpInSidTree();
    return true;
}

bool ArticulatedSystemLibraryLoader::begin_kinematics() {
    keepRoomForOne(kinematicsOf(*this).discarded);
    mCurrentSystem = std::make_unique<ArticulatedSystemData>();
    const Orvane::URI& fileUri = getFileUri();
    // The attribute strings belong to an earlier callback, so the id comes from the copy in
    // mSystemId. A second kinematics element in one system gets the same URL, and fileByUrl then
    // sets its record aside.
    mCurrentSystem->url.set(Orvane::URI::assemble(fileUri.getScheme(), fileUri.getAuthority(), fileUri.getPath(),
                                                  fileUri.getQuery(), mSystemId));
    mCurrentSystem->name = mSystemName;
    mCurrentAxisInfo = nullptr;
    return true;
}

bool ArticulatedSystemLibraryLoader::end_kinematics() {
    // Later newparams of the library have no instance of this system to go to.
    mNewparams.setDestination(nullptr);
    mCurrentAxisInfo = nullptr;
    // Filing the system leaves mCurrentSystem null, so instances and axis infos that follow
    // outside a kinematics element are not recorded.
    if (mCurrentSystem) {
        KinematicsIntermediateData& data = kinematicsOf(*this);
        fileByUrl(data, data.kinematicsControllers, std::move(mCurrentSystem));
    }
    return true;
}

bool ArticulatedSystemLibraryLoader::begin_instance_kinematics_model(const InstanceAttributes& attributes) {
    if (!mCurrentSystem) {
        // Inside a motion element: nothing is recorded, but the SID tree stays balanced.
        addToSidTree(nullptr, attributes.sid);
        return true;
    }
    return beginInstance(mCurrentSystem->instances, attributes);
}

bool ArticulatedSystemLibraryLoader::end_instance_kinematics_model() {
    moveUpInSidTree();
    return true;
}

bool ArticulatedSystemLibraryLoader::begin_axis_info(const AxisInfoAttributes& attributes) {
    mCurrentAxisInfo = nullptr;
    // An axis info that is not recorded enters no SID node either, and mCurrentAxisInfo stays
    // null. end_axis_info takes that null as the sign that there is no node to leave, so the two
    // always balance.
    if (attributes.axis == nullptr || !mCurrentSystem) {
        return true;
    }
    AxisInfoData& axisInfo = mCurrentSystem->axisInfos.emplace_back();
    axisInfo.axis = SidAddress(attributes.axis);
    mCurrentAxisInfo = &axisInfo;
    addToSidTree(nullptr, attributes.sid);
    return true;
}

bool ArticulatedSystemLibraryLoader::end_axis_info() {
    if (mCurrentAxisInfo != nullptr) {
        moveUpInSidTree();
    }
    mCurrentAxisInfo = nullptr;
    return true;
}

bool ArticulatedSystemLibraryLoader::begin_axis_value(ValueTarget target) {
    // Without a recorded axis info the target is left alone, so the value inside an active, locked
    // or index element finds no field to go to.
    if (mCurrentAxisInfo != nullptr) {
        mValueTarget = target;
    }
    return true;
}

bool ArticulatedSystemLibraryLoader::end_axis_value() {
    mValueTarget = ValueTarget::NONE;
    return true;
}

bool ArticulatedSystemLibraryLoader::data_int(int64_t value) {
    // Only an int inside index belongs to the axis info; the others go to the base version, which
    // keeps those of newparams. A float or SIDREF inside index is dropped there, since the target
    // is not NEWPARAM.
    if (mValueTarget == ValueTarget::INDEX && mCurrentAxisInfo != nullptr) {
        mCurrentAxisInfo->index = lowInt32(value);
        return true;
    }
    return KinematicsValueLoader::data_int(value);
}

bool ArticulatedSystemLibraryLoader::data_bool(bool value) {
    // active and locked both deliver a plain bool, so the target set by begin_axis_value is all
    // that tells them apart.
    if (mCurrentAxisInfo != nullptr && mValueTarget == ValueTarget::ACTIVE) {
        mCurrentAxisInfo->active = value;
        return true;
    }
    if (mCurrentAxisInfo != nullptr && mValueTarget == ValueTarget::LOCKED) {
        mCurrentAxisInfo->locked = value;
        return true;
    }
    return KinematicsValueLoader::data_bool(value);
}

// ---- Kinematics scenes

KinematicsSceneLibraryLoader::~KinematicsSceneLibraryLoader() {
    if (mCurrentScene) {
        kinematicsOf(*this).discarded.push_back(std::move(mCurrentScene));
    }
}

bool KinematicsSceneLibraryLoader::begin_kinematics_scene(const IdNameAttributes& attributes) {
    keepRoomForOne(kinematicsOf(*this).discarded);
    mCurrentScene = std::make_unique<KinematicsSceneData>();
    mCurrentScene->url = urlOfId(getFileUri(), attributes.id);
    mCurrentScene->name = nameOrId(attributes);
    addToSidTree(attributes.id, nullptr);
    return true;
}

bool KinematicsSceneLibraryLoader::end_kinematics_scene() {
    // Cleared before the scene is given away, so that a later newparam cannot add to a scene
    // already filed.
    mNewparams.setDestination(nullptr);
    if (mCurrentScene) {
        KinematicsIntermediateData& data = kinematicsOf(*this);
        fileByUrl(data, data.kinematicsScenes, std::move(mCurrentScene));
    }
    moveUpInSidTree();
    return true;
}

bool KinematicsSceneLibraryLoader::begin_instance_kinematics_model(const InstanceAttributes& attributes) {
    if (!mCurrentScene) {
        addToSidTree(nullptr, attributes.sid);
        return true;
    }
    return beginInstance(mCurrentScene->instances, attributes);
}

bool KinematicsSceneLibraryLoader::end_instance_kinematics_model() {
    moveUpInSidTree();
    return true;
}

// ---- Adapters

#define MORRASK_JOINT_ADAPTER15(Adapter)                                                    \
    bool Adapter::begin_joint(MORRASK_ATTRIBUTES15(joint) attributes) {                     \
        JointAttributes record;                                                             \
        record.id = idOf(attributes);                                                       \
        record.name = nameOf(attributes);                                                   \
        record.sid = sidRecord(attributes).sid;                                             \
        return mJoints.begin_joint(record);                                                 \
    }
// Joints occur in library_joints and inside kinematics models, so both adapters need the same
// begin_joint. Each copy forwards to the mJoints of its own adapter.
MORRASK_JOINT_ADAPTER15(Collada15JointsAdapter)
MORRASK_JOINT_ADAPTER15(Collada15KinematicsModelsAdapter)
#undef MORRASK_JOINT_ADAPTER15

bool Collada15KinematicsModelsAdapter::begin_kinematics_model(MORRASK_ATTRIBUTES15(kinematics_model) attributes) {
    return mLoader.begin_kinematics_model(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15KinematicsModelsAdapter::begin_instance_joint(MORRASK_ATTRIBUTES15(instance_joint) attributes) {
    return mLoader.begin_instance_joint(instanceRecord(attributes));
}

bool Collada15KinematicsModelsAdapter::begin_link(MORRASK_ATTRIBUTES15(link) attributes) {
    return mLoader.begin_link(sidRecord(attributes));
}

bool Collada15KinematicsModelsAdapter::begin_attachment_full(MORRASK_ATTRIBUTES15(attachment_full) attributes) {
    return mLoader.begin_attachment(KinematicsAttachmentData::FULL, jointOf(attributes));
}

bool Collada15KinematicsModelsAdapter::begin_attachment_start(MORRASK_ATTRIBUTES15(attachment_start) attributes) {
    return mLoader.begin_attachment(KinematicsAttachmentData::START, jointOf(attributes));
}

bool Collada15KinematicsModelsAdapter::begin_attachment_end(MORRASK_ATTRIBUTES15(attachment_end) attributes) {
    return mLoader.begin_attachment(KinematicsAttachmentData::END, jointOf(attributes));
}

bool Collada15KinematicsModelsAdapter::begin_translate(MORRASK_ATTRIBUTES15(translate) attributes) {
    // The transformation is created empty and registered in the SID tree first; its numbers follow
    // through data_translate and reach the same object. begin_rotate works alike.
    return mLoader.begin_transformation(mLoader.transformReader().createTranslate(), sidRecord(attributes));
}

bool Collada15KinematicsModelsAdapter::begin_rotate(MORRASK_ATTRIBUTES15(rotate) attributes) {
    return mLoader.begin_transformation(mLoader.transformReader().createRotate(), sidRecord(attributes));
}

bool Collada15ArticulatedSystemsAdapter::begin_articulated_system(
    MORRASK_ATTRIBUTES15(articulated_system) attributes) {
    return mLoader.begin_articulated_system(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15ArticulatedSystemsAdapter::begin_axis_info____kinematics_axis_info_type(
    MORRASK_ATTRIBUTES15(axis_info____kinematics_axis_info_type) attributes) {
    AxisInfoAttributes record;
    record.sid = sidRecord(attributes).sid;
    // An attribute type without data has no axis member to read, so the test is made at compile
    // time. The axis then stays null, and begin_axis_info records nothing.
    if constexpr (hasData<decltype(attributes)>) {
        record.axis = attributes != nullptr ? attributes->axis : nullptr;
    }
    return mLoader.begin_axis_info(record);
}

bool Collada15KinematicsScenesAdapter::begin_kinematics_scene(MORRASK_ATTRIBUTES15(kinematics_scene) attributes) {
    return mLoader.begin_kinematics_scene(idNameRecord(idOf(attributes), nameOf(attributes)));
}

}  // namespace Morrask
