// Builds the kinematics scene of a load from the kinematics records of every document:
// models with their own joint copies and placements, controllers, and the scene's
// instances of kinematics scenes with their node-to-link bindings.
#pragma once

#include "loader/KinematicsRecords.h"

#include "framework/Instances.h"
#include "framework/Kinematics.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace Morrask {

class DocumentProcessor;

class KinematicsSceneCreator {
public:
    static constexpr uint64_t NO_NUMBER = ~uint64_t{0};

    KinematicsSceneCreator(DocumentProcessor& documentProcessor, const KinematicsIntermediateData& intermediateData)
        : mDocumentProcessor(documentProcessor), mIntermediateData(intermediateData) {}
    KinematicsSceneCreator(const KinematicsSceneCreator&) = delete;
    KinematicsSceneCreator& operator=(const KinematicsSceneCreator&) = delete;
    virtual ~KinematicsSceneCreator() = default;

    // Never null; the caller owns it.
    std::unique_ptr<Daskel::KinematicsScene> createKinematicsScene();

private:
    std::unique_ptr<Daskel::KinematicsModel> createKinematicsModel(const KinematicsModelData& record);
    void processLinkAttachments(const KinematicsLinkData& link, Daskel::KinematicsModel& model);
    // The joint an attachment names, and the unique id an instance_joint gives its copy.
    const Daskel::Joint* findAttachedJoint(const SidAddress& address, Daskel::UniqueId& imposedId) const;
    std::unique_ptr<Daskel::KinematicsController> createKinematicsController(const ArticulatedSystemData& record);
    Daskel::UniqueId findKinematicsModelId(const KinematicsInstanceData& instance) const;
    std::unique_ptr<Daskel::InstanceKinematicsScene> createInstanceKinematicsScene(
        const InstanceKinematicsSceneData& record);
    bool resolveBindJointAxis(const KinematicsSceneData& scene, const BindJointAxisData& bind,
                              const Daskel::KinematicsModel*& model, uint64_t& linkNumber);
    static uint64_t findLinkNumber(const Daskel::KinematicsModel& model, const Daskel::JointPrimitive& primitive);
    // The SID node's target when it is a framework object of that class, else null.
    template <typename T>
    T* objectTarget(const SidAddress& address) const;

    std::unique_ptr<Daskel::KinematicsScene> mScene;
    DocumentProcessor& mDocumentProcessor;
    const KinematicsIntermediateData& mIntermediateData;
    uint64_t mNextLinkNumber = 0;
    std::deque<uint64_t> mLinkStack;
    uint64_t mNextJointIndex = 0;
    std::map<const Daskel::Joint*, uint64_t> mJointIndices;
    std::map<const Daskel::JointPrimitive*, const Daskel::JointPrimitive*> mPrimitiveCopies;
    std::unordered_map<const KinematicsModelData*, const Daskel::KinematicsModel*> mModelTable;
    std::set<Daskel::NodeLinkBinding> mNodeLinkBindings;
};

}  // namespace Morrask
