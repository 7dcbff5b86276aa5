#include "importer/MorphControllerCreator.h"

#include "exporter/ExportHelpers.h"
#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"
#include "plugin/Plugin.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Node.h"

#include <vector>

namespace Tavrin {

namespace {

constexpr PartID PART_ALL_MORPH = 0x800037FF;
constexpr int32_t ARRAY_ELEMENT_1D = 15;

}  // namespace

bool MorphControllerCreator::create()
{
    // A controller that several nodes instance, or that a skin also uses, is built once.
    auto build = [this](const Daskel::UniqueId& id) {
        auto morph = documentImporter->morphControllers.find(id);
        if (morph == documentImporter->morphControllers.end() || morph->second == nullptr || !built.insert(id).second)
            return true;
        return createMorph(*morph->second);
    };
    for (const auto& [id, node] : documentImporter->instancingNodes)
        if (!build(id))
            return false;
    for (const auto& [id, node] : documentImporter->skinSourceNodes)
        if (!build(id))
            return false;
    return true;
}

bool MorphControllerCreator::createMorph(const Daskel::MorphController& controller)
{
    auto source = documentImporter->maxObjects.find(controller.source);
    if (source == documentImporter->maxObjects.end() || source->second == nullptr)
        return true;
    morpher = static_cast<MorphR3*>(documentImporter->createHostObject(OSM_CLASS_ID, MORPHER_CLASS_ID));
    if (morpher == nullptr)
        return true;
    Object* object = source->second;
    derivedObject = isDerivedObject(object) ? static_cast<IDerivedObject*>(object) : CreateDerivedObject(object);
    derivedObject->AddModifier(morpher, nullptr, 0);
    morpher->MC_Local.MakeCache(object);

    const uint64_t targets = controller.morphTargets.getCount();
    const uint64_t channels = std::min<uint64_t>(targets, morpher->chanBank.size());
    auto animation = documentImporter->animationLists.find(controller.morphWeights.animationList);
    const Daskel::AnimationList* weightAnimation =
        animation == documentImporter->animationLists.end() ? nullptr : animation->second.get();
    // In percent; a weight the list does not hold reads as 0.
    const FloatOrDoubleValues weights(controller.morphWeights);
    for (uint64_t i = 0; i < channels; ++i) {
        const Daskel::UniqueId& targetId = controller.morphTargets[i];
        auto target = documentImporter->maxObjects.find(targetId);
        if (target == documentImporter->maxObjects.end() || target->second == nullptr)
            return true;
        morphChannel& channel = morpher->chanBank[i];
        std::vector<INode*> targetNodes;
        getInstancingNodes(targetId, targetNodes);
        if (!targetNodes.empty())
            channel.mConnection = targetNodes.front();
        else
            fillChannel(&channel, target->second);
        // Every channel keeps its written weight; an animated one gets its curve below. (Setting
        // weights only when none is animated lost the static weights beside an animated one.)
        if (channel.cblock != nullptr)
            channel.cblock->SetValue(0, 0, 100.0f * weights.at(i));
    }
    if (weightAnimation != nullptr) {
        static const ScaleConversionFunctor percent(100.0f);
        for (const Daskel::AnimationBinding& binding : weightAnimation->bindings) {
            if (binding.animationClass != ARRAY_ELEMENT_1D)
                continue;
            auto controllers = documentImporter->animationControllers.find(binding.animation);
            if (controllers == documentImporter->animationControllers.end() || controllers->second.empty())
                continue;
            // Unsigned: an index at or past 2^31 is past the channels, not negative.
            if (binding.firstIndex >= channels)
                continue;
            morphChannel& channel = morpher->chanBank[binding.firstIndex];
            if (channel.cblock != nullptr)
                channel.cblock->AssignController(cloneWithConversion(controllers->second.front(), &percent), 0);
        }
    }
    std::vector<INode*> nodes;
    getInstancingNodes(controller.getUniqueId(), nodes);
    for (INode* node : nodes)
        node->SetObjectRef(derivedObject);
    documentImporter->maxObjects[controller.getUniqueId()] = derivedObject;
    return true;
}

bool MorphControllerCreator::fillChannel(morphChannel* channel, Object* target)
{
    if (channel == nullptr || target == nullptr)
        return false;
    const Class_ID classId = target->ClassID();
    std::vector<Point3> points;
    if (isPolygonMeshClass(classId)) {
        auto* poly = dynamic_cast<PolyObject*>(target);
        if (poly == nullptr)
            return true;
        for (const MNVert& v : poly->GetMesh().v)
            points.push_back(v.p);
    } else if (isTriangleMeshClass(classId)) {
        auto* tri = dynamic_cast<TriObject*>(target);
        if (tri == nullptr)
            return true;
        points = tri->GetMesh().verts;
    } else {
        return true;
    }
    const std::vector<Point3>& base = morpher->MC_Local.oPoints;
    if (points.size() != base.size())
        return false;
    const int count = int(points.size());
    channel->mName = WStr(utf8ToWideString(getObjectName(target)).c_str());
    channel->mActive = true;
    channel->mActiveOverride = true;
    channel->mInvalid = false;
    channel->AllocBuffers(count, count);
    channel->mSel.SetSize(count);
    channel->mSel.ClearAll();
    channel->mNumPoints = count;
    for (int k = 0; k < count; ++k) {
        const std::size_t i = std::size_t(k);
        channel->mPoints[i] = points[i];
        channel->mDeltas[i] = (points[i] - base[i]) / 100.0f;
        channel->mWeights[i] = 1.0;
    }
    const Interval always(TIME_NegInfinity, TIME_PosInfinity);
    morpher->NotifyDependents(always, PART_ALL_MORPH, REFMSG_CHANGE, NOTIFY_ALL, 1);
    morpher->NotifyDependents(always, PART_ALL_MORPH, REFMSG_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL, 1);
    morpher->Update_channelFULL();
    morpher->Update_channelParams();
    return true;
}

}  // namespace Tavrin
