#include "importer/SkinImporter.h"

#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Node.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace Tavrin {

SkinControllerDataImporter::SkinControllerDataImporter(DocumentImporter* documentImporter,
                                                       const Daskel::SkinControllerData& skinControllerData)
    : ImporterBase(documentImporter), skinControllerData(skinControllerData)
{
}

bool SkinControllerDataImporter::import()
{
    const Daskel::SkinController* firstSkin = nullptr;
    auto [first, last] = documentImporter->skinControllersByData.equal_range(skinControllerData.getUniqueId());
    for (auto it = first; it != last; ++it) {
        if (it->second == nullptr || it->second->getControllerType() != Daskel::Controller::SKIN_CONTROLLER)
            continue;
        if (firstSkin == nullptr)
            firstSkin = it->second;
        if (!createSkin(*it->second, skinControllerData))
            return false;
    }
    if (firstSkin != nullptr)
        skinMorphs(*firstSkin, skinControllerData);
    return true;
}

bool SkinControllerDataImporter::createSkin(const Daskel::SkinController& controller,
                                            const Daskel::SkinControllerData& data)
{
    // A skin no node shows loses nothing the scene would show.
    std::vector<INode*> nodes;
    getInstancingNodes(controller.getUniqueId(), nodes);
    if (nodes.empty())
        return true;
    auto source = documentImporter->maxObjects.find(controller.source);
    if (source == documentImporter->maxObjects.end() || !standsOnMesh(source->second)) {
        logImportWarning("Skin \"" + data.name +
                         "\": its source is no mesh or morph of the document that could be imported; the skin is left "
                         "out.");
        return true;
    }
    if (!buildSkin(controller, data, nodes, [&] {
            IDerivedObject* stack = derivedObjectCopy(source->second);
            return std::pair(stack, 0);
        }))
        logImportWarning("Skin \"" + data.name + "\": no Skin could be created; the skin is left out.");
    return true;
}

void SkinControllerDataImporter::skinMorphs(const Daskel::SkinController& controller,
                                            const Daskel::SkinControllerData& data)
{
    // A morph over this skin stands on the skin's mesh: the Skin goes below its Morphers, on
    // the nodes that show the morph.
    auto& awaiting = documentImporter->morphsAwaitingSkins;
    for (auto it = awaiting.begin(); it != awaiting.end();) {
        auto morphed = documentImporter->maxObjects.find(it->first);
        std::vector<INode*> nodes;
        getInstancingNodes(it->first, nodes);
        int skinAt = 0;
        const bool built = it->second == data.getUniqueId() && morphed != documentImporter->maxObjects.end() &&
                           isDerivedObject(morphed->second) && !nodes.empty() &&
                           buildSkin(controller, data, nodes, [&] {
                               auto* stack = static_cast<IDerivedObject*>(morphed->second);
                               skinAt = stack->NumModifiers();
                               return std::pair(stack, skinAt);
                           });
        // The offsets go into the nodes' frames once the nodes have their animation.
        if (built)
            documentImporter->morphsOverSkins.push_back({it->first, derivedObject, skinAt, nodes});
        it = built ? awaiting.erase(it) : std::next(it);
    }
}

bool SkinControllerDataImporter::buildSkin(const Daskel::SkinController& controller,
                                           const Daskel::SkinControllerData& data, const std::vector<INode*>& nodes,
                                           const std::function<std::pair<IDerivedObject*, int>()>& stack)
{
    Matrix3 bindShape;
    convertMatrix(bindShape, data.bindShapeMatrix);
    std::vector<Matrix3> saved;
    for (INode* node : nodes) {
        saved.push_back(node->GetNodeTM(0));
        node->SetNodeTM(0, bindShape);
    }
    auto restore = [&] {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->SetNodeTM(0, saved[i]);
    };
    auto* skin = static_cast<Modifier*>(documentImporter->createHostObject(OSM_CLASS_ID, SKIN_CLASSID));
    if (skin == nullptr) {
        restore();
        return false;
    }
    // The stack only takes a Skin that can be given its bones and weights.
    auto* import = static_cast<ISkinImportData*>(skin->GetInterface(I_SKINIMPORTDATA));
    if (import == nullptr) {
        restore();
        return false;
    }
    const auto [target, position] = stack();
    derivedObject = target;
    derivedObject->AddModifier(skin, nullptr, position);
    INode* first = nodes.front();
    first->SetObjectRef(derivedObject);
    first->EvalWorldState(0);
    import->SetSkinBaseTm(first, bindShape, bindShape);
    Losses losses;
    const std::vector<INode*> jointNodes = bindJoints(controller, data, *import, losses);
    first->EvalWorldState(0);
    addVertexWeights(data, jointNodes, *import, first, losses);
    reportLosses(data, losses);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->SetObjectRef(derivedObject);
        nodes[i]->SetNodeTM(0, saved[i]);
    }
    return true;
}

std::vector<INode*> SkinControllerDataImporter::bindJoints(const Daskel::SkinController& controller,
                                                           const Daskel::SkinControllerData& data,
                                                           ISkinImportData& import, Losses& losses) const
{
    // Only joints that have an id, an inverse bind matrix and a host node become bones. A joint
    // without a node keeps its empty entry: the joint indices go by the document's joint list.
    const uint64_t jointCount = std::min<uint64_t>(data.jointsCount, controller.joints.getCount());
    std::vector<INode*> jointNodes(jointCount, nullptr);
    for (uint64_t i = 0; i < jointCount; ++i) {
        const Daskel::UniqueId& jointId = controller.joints[i];
        auto host = jointId.classId == 0 ? documentImporter->maxNodes.end() : documentImporter->maxNodes.find(jointId);
        if (host == documentImporter->maxNodes.end() || host->second == nullptr) {
            // Named up to ten; a longer list is only counted.
            if (++losses.unboundCount <= 10)
                losses.unbound += (losses.unbound.empty() ? "" : ", ") + std::to_string(i + 1);
            continue;
        }
        jointNodes[i] = host->second;
        if (import.AddBoneEx(host->second, 1) && i < data.inverseBindMatrices.getCount()) {
            Matrix3 bone;
            convertMatrix(bone, data.inverseBindMatrices[i]);
            bone.Invert();
            import.SetBoneTm(host->second, bone, bone);
        }
    }
    return jointNodes;
}

void SkinControllerDataImporter::addVertexWeights(const Daskel::SkinControllerData& data,
                                                  const std::vector<INode*>& jointNodes, ISkinImportData& import,
                                                  INode* node, Losses& losses) const
{
    // Pairs run over all vertices; a count past the pairs left is cut to them, and a
    // pair whose joint or weight index lies outside its list is left out.
    const uint64_t pairCount = std::min(data.jointIndices.getCount(), data.weightIndices.getCount());
    uint64_t pair = 0;
    const FloatOrDoubleValues weightValues(data.weights);
    const uint64_t vertexCount = data.jointsPerVertex.getCount();
    for (uint64_t v = 0; v < vertexCount && v <= uint64_t(INT32_MAX); ++v) {
        const uint64_t n = std::min<uint64_t>(data.jointsPerVertex[v], pairCount - pair);
        if (n == 0)
            continue;
        Tab<INode*> bones;
        Tab<float> weights;
        // Joint -1 is the bind shape: the share of the vertex that stays where the bind shape puts it.
        float bindShape = 0.0f;
        float others = 0.0f;
        bool lost = false;
        for (uint64_t k = 0; k < n; ++k, ++pair) {
            const int32_t joint = data.jointIndices[pair];
            const uint64_t weightIndex = data.weightIndices[pair];
            if (weightIndex >= weightValues.size())
                continue;
            float weight = weightValues.at(weightIndex);
            if (joint == -1) {
                bindShape += weight;
                continue;
            }
            if (joint < 0 || uint64_t(joint) >= jointNodes.size())
                continue;
            if (jointNodes[uint64_t(joint)] == nullptr) {
                lost = lost || weight != 0.0f;
                continue;
            }
            INode* bone = jointNodes[uint64_t(joint)];
            others += weight;
            weights.Append(1, &weight);
            bones.Append(1, &bone);
        }
        losses.lostToUnbound += lost ? 1 : 0;
        if (bindShape != 0.0f) {
            // The host's Skin holds no share at the bind pose: the vertex's other weights take it.
            if (others != 0.0f) {
                const float scale = (others + bindShape) / others;
                for (int k = 0; k < weights.Count(); ++k)
                    weights[k] *= scale;
                ++losses.bindShapeShares;
            } else {
                ++losses.onlyBindShape;
            }
        }
        if (bones.Count() > 0)
            import.AddWeights(node, int(v), bones, weights);
    }
}

void SkinControllerDataImporter::reportLosses(const Daskel::SkinControllerData& data, const Losses& losses) const
{
    const std::string skinName = "Skin \"" + data.name + "\": ";
    if (!losses.unbound.empty())
        logImportWarning(skinName + "joint(s) " + losses.unbound +
                         (losses.unboundCount > 10 ? " and " + std::to_string(losses.unboundCount - 10) + " more"
                                                   : std::string()) +
                         " name no node of the scene and bind no bone; " + std::to_string(losses.lostToUnbound) +
                         " vertices lose their weights on them.");
    if (losses.bindShapeShares > 0)
        logImportWarning(skinName + std::to_string(losses.bindShapeShares) +
                         " vertices give part of their weight to the bind shape, which the Skin cannot hold; "
                         "their other weights take that share.");
    if (losses.onlyBindShape > 0)
        logImportWarning(skinName + std::to_string(losses.onlyBindShape) +
                         " vertices follow only the bind shape, which the Skin cannot hold; they get no weights.");
}

}  // namespace Tavrin
