/*
 * Builds a framework kinematics scene from the intermediate records, in three passes whose order
 * matters. The first turns model records into models, numbering links and joints, and notes which
 * model came from which record and which primitive copy from which original. The second builds
 * controllers, whose axes are translated to those primitive copies. The third ties scene nodes to
 * a model and a link by following each binding from its parameter name through a SID address to a
 * joint primitive. References that do not resolve are skipped or reported to the document
 * processor, and the build goes on.
 */
#include "loader/KinematicsSceneCreator.h"

#include "loader/DocumentProcessor.h"

#include <algorithm>
#include <vector>

namespace Morrask {

namespace {

// The framework object a SID node points to, or null.
const Daskel::Object* objectOf(const SidTreeNode* node) {
    if (node == nullptr || node->getTargetKind() != SID_TARGET_OBJECT) {
        return nullptr;
    }
    return static_cast<const Daskel::Object*>(node->getTarget());
}

// The intermediate record a SID node points to, when it has that type.
template <typename Record>
const Record* recordOf(const SidTreeNode* node, IntermediateTargetable::Type type) {
    if (node == nullptr || node->getTargetKind() != SID_TARGET_INTERMEDIATE || node->getTarget() == nullptr) {
        return nullptr;
    }
    const auto* record = static_cast<const IntermediateTargetable*>(node->getTarget());
    // The type is checked before the downcast, so a caller must pass the type value that the class
    // Record itself reports.
    return record->getType() == type ? static_cast<const Record*>(record) : nullptr;
}

// Placement transformations: copies in order, or the inverse of the sequence.
void copyTransformations(Daskel::PointerArray<Daskel::Transformation>& target,
                         const std::vector<std::unique_ptr<Daskel::Transformation>>& source, bool inverse) {
    target.reserve(source.size());
    if (!inverse) {
        for (const auto& transformation : source) {
            target.append(transformation ? transformation->clone() : nullptr);
        }
        return;
    }
    // Undoing a sequence means undoing its last step first. Translate (1, 2, 3) followed by a
    // rotation of 90 about z becomes a rotation of -90 about z followed by translate (-1, -2, -3).
    for (auto it = source.rbegin(); it != source.rend(); ++it) {
        const Daskel::Transformation* transformation = it->get();
        Daskel::Transformation* inverted = nullptr;
        if (transformation != nullptr && transformation->getTransformationType() == Daskel::Transformation::TRANSLATE) {
            const auto& t = static_cast<const Daskel::Translate&>(*transformation);
            inverted = new Daskel::Translate(-t.x, -t.y, -t.z);
        } else if (transformation != nullptr &&
                   transformation->getTransformationType() == Daskel::Transformation::ROTATE) {
            const auto& r = static_cast<const Daskel::Rotate&>(*transformation);
            inverted = new Daskel::Rotate(r.axis[0], r.axis[1], r.axis[2], -r.angle);
        }
        // A null source or a transformation of another type leaves a null entry, so the target
        // still gets one entry for each source entry.
        target.append(inverted);
    }
}

}  // namespace

template <typename T>
T* KinematicsSceneCreator::objectTarget(const SidAddress& address) const {
    const Daskel::Object* object = objectOf(mDocumentProcessor.resolveSid(address));
    // The class id must match exactly before the cast. The const_cast hands out the loader's own
    // object rather than a copy, so a change made through the result changes the original.
    return object != nullptr && object->getClassId() == T::ID ? static_cast<T*>(const_cast<Daskel::Object*>(object))
                                                              : nullptr;
}

// The models must come first: controllers read mPrimitiveCopies and instance scenes read
// mModelTable, and both are filled while the models are built.
std::unique_ptr<Daskel::KinematicsScene> KinematicsSceneCreator::createKinematicsScene() {
    mScene = std::make_unique<Daskel::KinematicsScene>();
    for (const auto& [url, record] : mIntermediateData.kinematicsModels) {
        if (!record) {
            continue;
        }
        std::unique_ptr<Daskel::KinematicsModel> model = createKinematicsModel(*record);
        // Keyed by the record's address, which resolveBindJointAxis looks up later. Releasing the
        // model below does not move it, so the stored pointer stays the right one.
        mModelTable[record.get()] = model.get();
        mScene->kinematicsModels.append(model.release());
        // Joint indices are positions in the joints of one model, so the next model has to count
        // from 0 with an empty index table.
        mNextJointIndex = 0;
        mJointIndices.clear();
    }
    for (const auto& [url, record] : mIntermediateData.kinematicsControllers) {
        if (record && record->getType() == IntermediateTargetable::ARTICULATED_SYSTEM) {
            mScene->kinematicsControllers.append(
                createKinematicsController(static_cast<const ArticulatedSystemData&>(*record)).release());
        }
    }
    for (const auto& record : mIntermediateData.instanceKinematicsScenes) {
        // A null entry is appended for a null record and also when the scene's URL is not found.
        mScene->instanceKinematicsScenes.append(record ? createInstanceKinematicsScene(*record).release() : nullptr);
    }
    // Returning a member needs the explicit move; mScene is empty afterwards.
    return std::move(mScene);
}

std::unique_ptr<Daskel::KinematicsModel> KinematicsSceneCreator::createKinematicsModel(
    const KinematicsModelData& record) {
    auto model = std::make_unique<Daskel::KinematicsModel>(
        mDocumentProcessor.getDocumentLoader()->getUniqueId(record.url, Daskel::ClassIds::KINEMATICS_MODEL));
    for (const auto& component : record.components) {
        if (!component || component->getType() != IntermediateTargetable::LINK) {
            continue;
        }
        // The same number goes into the base links and onto the stack, since
        // processLinkAttachments reads the top of the stack as the link it is working from. That
        // call leaves the stack as it found it, so the pop below removes this very number.
        model->baseLinks.append(mNextLinkNumber);
        mLinkStack.push_back(mNextLinkNumber++);
        processLinkAttachments(static_cast<const KinematicsLinkData&>(*component), *model);
        mLinkStack.pop_back();
    }
    return model;
}

// An attachment may address a joint directly or through an instance of one. Only an instance that
// leads to a joint writes imposedId; otherwise the caller's initial value stands.
const Daskel::Joint* KinematicsSceneCreator::findAttachedJoint(const SidAddress& address,
                                                               Daskel::UniqueId& imposedId) const {
    const SidTreeNode* node = mDocumentProcessor.resolveSid(address);
    if (node == nullptr) {
        return nullptr;
    }
    if (node->getTargetKind() == SID_TARGET_OBJECT) {
        const Daskel::Object* object = objectOf(node);
        return object != nullptr && object->getClassId() == Daskel::ClassIds::JOINT
                   ? static_cast<const Daskel::Joint*>(object)
                   : nullptr;
    }
    const auto* instance = recordOf<IntermediateInstance>(node, IntermediateTargetable::INSTANCE);
    if (instance == nullptr) {
        return nullptr;
    }
    // Only the fragment of the instance's URL is used to look up the joint; an empty fragment is
    // flagged by the last argument.
    const std::string& fragment = instance->url.getFragment();
    const SidAddress jointAddress(fragment, {}, SidAddress::MEMBER_SELECTION_NONE, std::string(), 0, 0,
                                  !fragment.empty());
    const auto* joint = objectTarget<Daskel::Joint>(jointAddress);
    if (joint != nullptr) {
        imposedId = instance->uniqueId;
    }
    return joint;
}

// Numbers are given on the way down. If the root is 0 and carries A and B, and A carries C, then
// A's link gets 1, C's 2 and B's 3. The placements follow as links 0 and 1 for A's joint, 1 and 2
// for C's, and 0 and 3 for B's.
void KinematicsSceneCreator::processLinkAttachments(const KinematicsLinkData& link, Daskel::KinematicsModel& model) {
    // Depth first with a list of its own: the links a model chains are as deep as its document.
    struct Frame {
        const KinematicsLinkData* link;
        std::size_t next;
    };
    std::vector<Frame> frames{Frame{&link, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next >= frame.link->attachments.size()) {
            frames.pop_back();
            // The root's number was pushed by createKinematicsModel, which also pops it, so only
            // links entered from here are popped.
            if (!frames.empty()) {
                // The link on a joint's other side is done.
                mLinkStack.pop_back();
            }
            continue;
        }
        // The position moves on before the push_back at the end of the loop, which may reallocate
        // the list and leave the frame reference dangling. Do not use frame after that push.
        const auto& attachment = frame.link->attachments[frame.next++];
        if (!attachment) {
            continue;
        }
        Daskel::UniqueId imposedId = Daskel::UniqueId::INVALID;
        const Daskel::Joint* joint = findAttachedJoint(attachment->joint, imposedId);
        // Without a joint the attached link gets no number either, and everything beyond it is
        // left out of the model.
        if (joint == nullptr) {
            continue;
        }
        uint64_t jointIndex = 0;
        const auto known = mJointIndices.find(joint);
        // A joint met again in the same model shares its first copy and index; an imposed id from
        // the later attachment has no effect.
        if (known != mJointIndices.end()) {
            jointIndex = known->second;
        } else {
            jointIndex = mNextJointIndex++;
            mJointIndices.emplace(joint, jointIndex);
            auto* copy = new Daskel::Joint(*joint);
            if (imposedId.isValid()) {
                copy->uniqueId = imposedId;
            }
            model.joints.append(copy);
            // Originals and copies are paired by position; the smaller count keeps the index
            // within both arrays.
            const uint64_t count = std::min(joint->jointPrimitives.getCount(), copy->jointPrimitives.getCount());
            for (uint64_t i = 0; i < count; ++i) {
                // Axis addresses resolve to the loader's primitives, while the finished scene
                // refers to the model's copies. This table leads from one to the other, and
                // emplace keeps the first copy if another model copies the same joint.
                mPrimitiveCopies.emplace(joint->jointPrimitives[i], copy->jointPrimitives[i]);
            }
        }
        // Each attachment yields two placements with the same joint index: this one on the link it
        // hangs from, with the attachment's transformations as they stand, and one on the attached
        // link with that link's transformations inverted.
        auto* placement = new Daskel::JointPlacement(mLinkStack.back(), jointIndex);
        model.jointPlacements.append(placement);
        copyTransformations(placement->transformations, attachment->transformations, false);
        // The attached link: a placement of its own, then its attachments.
        mLinkStack.push_back(mNextLinkNumber++);
        auto* linkPlacement = new Daskel::JointPlacement(mLinkStack.back(), jointIndex);
        model.jointPlacements.append(linkPlacement);
        copyTransformations(linkPlacement->transformations, attachment->link.transformations, true);
        frames.push_back(Frame{&attachment->link, 0});
    }
}

std::unique_ptr<Daskel::KinematicsController> KinematicsSceneCreator::createKinematicsController(
    const ArticulatedSystemData& record) {
    auto controller = std::make_unique<Daskel::KinematicsController>(
        mDocumentProcessor.getDocumentLoader()->getUniqueId(record.url, Daskel::ClassIds::KINEMATICS_CONTROLLER));
    // Gathered first, because the array below is sized once and models without a valid id are to
    // leave no gap in it.
    std::vector<Daskel::UniqueId> modelIds;
    for (const KinematicsInstanceData& instance : record.instances) {
        const Daskel::UniqueId modelId = findKinematicsModelId(instance);
        if (modelId.isValid()) {
            modelIds.push_back(modelId);
        }
    }
    controller->kinematicsModels.allocMemory(modelIds.size());
    controller->kinematicsModels.setCount(modelIds.size());
    for (uint64_t i = 0; i < modelIds.size(); ++i) {
        controller->kinematicsModels[i] = modelIds[i];
    }
    for (const AxisInfoData& axisInfo : record.axisInfos) {
        const auto* primitive = objectTarget<Daskel::JointPrimitive>(axisInfo.axis);
        // An axis that does not resolve to a joint primitive is dropped without an error.
        if (primitive == nullptr) {
            continue;
        }
        Daskel::ControllerAxis axis;
        const auto copy = mPrimitiveCopies.find(primitive);
        // Null when no model took over the joint of this primitive; the axis is still added with
        // its flags and index.
        axis.jointPrimitive = copy != mPrimitiveCopies.end() ? copy->second : nullptr;
        axis.active = axisInfo.active;
        axis.locked = axisInfo.locked;
        axis.index = axisInfo.index;
        controller->axisInfos.append(axis);
    }
    return controller;
}

Daskel::UniqueId KinematicsSceneCreator::findKinematicsModelId(const KinematicsInstanceData& instance) const {
    return mDocumentProcessor.getDocumentLoader()->findUniqueId(instance.url);
}

std::unique_ptr<Daskel::InstanceKinematicsScene> KinematicsSceneCreator::createInstanceKinematicsScene(
    const InstanceKinematicsSceneData& record) {
    auto instance = std::make_unique<Daskel::InstanceKinematicsScene>(
        mDocumentProcessor.createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_KINEMATICS_SCENE));
    const auto found = mIntermediateData.kinematicsScenes.find(record.url.getURIString());
    if (found == mIntermediateData.kinematicsScenes.end() || !found->second) {
        mDocumentProcessor.handleLoaderError(
            ERROR_UNRESOLVED_REFERENCE, "Kinematics scene \"" + record.url.getURIString() + "\" could not be found.", 0);
        return nullptr;
    }
    const KinematicsSceneData& scene = *found->second;
    for (const auto& bind : record.bindings) {
        if (!bind) {
            continue;
        }
        Orvane::URI nodeUri;
        // The node is sought in the scene's own document: the scene URL is kept up to its query
        // and the fragment is replaced. Scene URL robot.dae#scene1 with target id node3 gives
        // robot.dae#node3.
        nodeUri.set(Orvane::URI::assemble(record.url.getScheme(), record.url.getAuthority(), record.url.getPath(),
                                          record.url.getQuery(), bind->target.id));
        const Daskel::UniqueId nodeId = mDocumentProcessor.getDocumentLoader()->findUniqueId(nodeUri);
        if (!nodeId.isValid()) {
            mDocumentProcessor.handleLoaderError(ERROR_UNRESOLVED_REFERENCE,
                                                 "Node with id \"" + bind->target.id +
                                                     "\" referenced in <bind_joint_axis> in <bind_kinematics_model> "
                                                     "could not be found.",
                                                 0);
            continue;
        }
        const Daskel::KinematicsModel* model = nullptr;
        uint64_t linkNumber = NO_NUMBER;
        if (!resolveBindJointAxis(scene, *bind, model, linkNumber)) {
            continue;
        }
        // Models are matched by pointer, so the result is the position in the scene's model array,
        // which the first pass has already filled.
        uint64_t modelIndex = NO_NUMBER;
        for (uint64_t i = 0; i < mScene->kinematicsModels.getCount(); ++i) {
            if (mScene->kinematicsModels[i] == model) {
                modelIndex = i;
                break;
            }
        }
        mNodeLinkBindings.insert(Daskel::NodeLinkBinding{nodeId, modelIndex, linkNumber});
    }
    // The bindings were collected before this point because their number is known only after the
    // unresolved ones are left out.
    instance->nodeLinkBindings.allocMemory(mNodeLinkBindings.size());
    instance->nodeLinkBindings.setCount(mNodeLinkBindings.size());
    uint64_t next = 0;
    for (const Daskel::NodeLinkBinding& binding : mNodeLinkBindings) {
        instance->nodeLinkBindings[next++] = binding;
    }
    // The collection is a member, so it must be emptied or the next instance scene would inherit
    // these bindings. The early return above comes before the first insert and needs no clearing.
    mNodeLinkBindings.clear();
    return instance;
}

// Tries the scene's model instances in order and stops at the first one that yields a link. model
// and linkNumber are written only when it returns true.
bool KinematicsSceneCreator::resolveBindJointAxis(const KinematicsSceneData& scene, const BindJointAxisData& bind,
                                                  const Daskel::KinematicsModel*& model, uint64_t& linkNumber) {
    if (bind.axis.kind != BindAxisHolder::PARAMETER_NAME || bind.axis.parameterName == nullptr) {
        return false;
    }
    for (const KinematicsInstanceData& instance : scene.instances) {
        const auto modelRecord = mIntermediateData.kinematicsModels.find(instance.url.getURIString());
        if (modelRecord == mIntermediateData.kinematicsModels.end() || !modelRecord->second) {
            mDocumentProcessor.handleLoaderError(
                ERROR_UNRESOLVED_REFERENCE, "Kinematics Model \"" + instance.url.getURIString() + "\" could not be found.",
                0);
            continue;
        }
        const auto parameter = instance.parameters.find(*bind.axis.parameterName);
        // An instance that lacks the parameter, or holds it as something other than a SID address,
        // is passed over without an error; a later instance may still have it.
        if (parameter == instance.parameters.end() || !parameter->second ||
            parameter->second->kind != KinematicsParamValue::SID_ADDRESS || parameter->second->address == nullptr) {
            continue;
        }
        const SidAddress& address = *parameter->second->address;
        const SidTreeNode* node = mDocumentProcessor.resolveSid(address);
        if (node == nullptr || node->getTargetKind() != SID_TARGET_OBJECT) {
            continue;
        }
        const Daskel::Object* target = objectOf(node);
        // An address that leads to an object of the wrong class is reported, whereas one that
        // leads to no object at all was skipped quietly above.
        if (target == nullptr || target->getClassId() != Daskel::ClassIds::JOINT_PRIMITIVE) {
            mDocumentProcessor.handleLoaderError(ERROR_KINEMATICS_SCENE,
                                                 "Element with sid address \"" + address.toString() +
                                                     "\" referenced in kinematics model \"" +
                                                     modelRecord->second->url.getURIString() +
                                                     "\" is not a joint primitive.",
                                                 0);
            continue;
        }
        const auto built = mModelTable.find(modelRecord->second.get());
        if (built == mModelTable.end() || built->second == nullptr) {
            continue;
        }
        const uint64_t number =
            findLinkNumber(*built->second, static_cast<const Daskel::JointPrimitive&>(*target));
        if (number != NO_NUMBER) {
            model = built->second;
            linkNumber = number;
            return true;
        }
    }
    return false;
}

uint64_t KinematicsSceneCreator::findLinkNumber(const Daskel::KinematicsModel& model,
                                                const Daskel::JointPrimitive& primitive) {
    // First finds the joint that holds the primitive. Unique ids are compared and not pointers,
    // because the model holds copies while the caller passes the loader's primitive.
    uint64_t jointIndex = NO_NUMBER;
    for (uint64_t j = 0; j < model.joints.getCount() && jointIndex == NO_NUMBER; ++j) {
        const Daskel::Joint* joint = model.joints[j];
        for (uint64_t p = 0; joint != nullptr && p < joint->jointPrimitives.getCount(); ++p) {
            const Daskel::JointPrimitive* candidate = joint->jointPrimitives[p];
            if (candidate != nullptr && candidate->uniqueId == primitive.uniqueId) {
                jointIndex = j;
                break;
            }
        }
    }
    uint64_t linkNumber = NO_NUMBER;
    for (uint64_t i = 0; jointIndex != NO_NUMBER && i < model.jointPlacements.getCount(); ++i) {
        const Daskel::JointPlacement* placement = model.jointPlacements[i];
        if (placement != nullptr && placement->jointIndex == jointIndex) {
            // A joint sits on several links, and the lowest number wins: placements on links 1 and
            // 2 give 1, the link numbered before the one attached to it. Starting from NO_NUMBER
            // works only as long as it is larger than every real link number, and it is returned
            // unchanged when no placement matches.
            linkNumber = std::min(linkNumber, placement->linkNumber);
        }
    }
    return linkNumber;
}

}  // namespace Morrask
