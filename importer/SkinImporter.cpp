#include "importer/SkinImporter.h"

#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Node.h"
#include "hostlink/HostText.h"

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
    if (!bindDataSound(data)) {
        for (INode* node : nodes)
            node->SetObjectRef(source->second);
        return true;
    }
    if (!buildSkin(controller, data, nodes, [&] {
            IDerivedObject* stack = derivedObjectCopy(source->second);
            return std::pair(stack, 0);
        }))
        logImportWarning("Skin \"" + data.name + "\": no Skin could be created; the skin is left out.");
    return true;
}

void SkinControllerDataImporter::skinMorphs(const Daskel::SkinController& firstSkin,
                                            const Daskel::SkinControllerData& data)
{
    // A morph over this skin stands on the skin's mesh: the Skin goes below its Morphers, on
    // the nodes that show the morph. Each node binds the joints its own instance's skeleton
    // resolved: nodes of other joints get a stack and a Skin of their own.
    const auto controllers = documentImporter->skinControllersByData.equal_range(data.getUniqueId());
    auto controllerOf = [&](INode* node) -> const Daskel::SkinController& {
        auto bound = documentImporter->nodeSkinControllers.find(node);
        if (bound != documentImporter->nodeSkinControllers.end())
            for (auto it = controllers.first; it != controllers.second; ++it)
                if (it->second != nullptr && it->second->getUniqueId() == bound->second)
                    return *it->second;
        return firstSkin;
    };
    auto& awaiting = documentImporter->morphsAwaitingSkins;
    for (auto it = awaiting.begin(); it != awaiting.end();) {
        auto morphed = documentImporter->maxObjects.find(it->first);
        std::vector<INode*> nodes;
        getInstancingNodes(it->first, nodes);
        if (it->second != data.getUniqueId() || morphed == documentImporter->maxObjects.end() ||
            !isDerivedObject(morphed->second) || nodes.empty() || !bindDataSound(data)) {
            ++it;
            continue;
        }
        std::vector<std::pair<const Daskel::SkinController*, std::vector<INode*>>> groups;
        for (INode* node : nodes) {
            const Daskel::SkinController* controller = &controllerOf(node);
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == controller; });
            if (group == groups.end())
                groups.push_back({controller, {node}});
            else
                group->second.push_back(node);
        }
        // The copies are taken before the first group's Skin goes into the morph's own stack.
        auto* morphStack = static_cast<IDerivedObject*>(morphed->second);
        std::vector<IDerivedObject*> stacks{morphStack};
        for (std::size_t g = 1; g < groups.size(); ++g)
            stacks.push_back(derivedObjectCopy(morphStack));
        // The Skin goes right above what it skins: a morph below it keeps its Morphers under it.
        auto source = documentImporter->maxObjects.find(firstSkin.source);
        const int below = source != documentImporter->maxObjects.end() && isDerivedObject(source->second)
                              ? static_cast<IDerivedObject*>(source->second)->NumModifiers()
                              : 0;
        bool built = false;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const int skinAt = std::max(stacks[g]->NumModifiers() - below, 0);
            if (!buildSkin(*groups[g].first, data, groups[g].second, [&] { return std::pair(stacks[g], skinAt); }))
                continue;
            // The offsets go into the nodes' frames once the nodes have their animation.
            documentImporter->morphsOverSkins.push_back({it->first, derivedObject, skinAt, groups[g].second});
            built = true;
        }
        it = built ? awaiting.erase(it) : std::next(it);
    }
}

bool SkinControllerDataImporter::bindDataSound(const Daskel::SkinControllerData& data) const
{
    // Each inverse bind matrix is checked, not only those of joints with nodes: none may reach a bone.
    std::string unsound;
    Matrix3 m;
    convertMatrix(m, data.bindShapeMatrix);
    if (!isFinite(m))
        unsound = "its bind shape matrix";
    uint64_t joints = 0;
    uint64_t first = 0;
    for (uint64_t i = 0; i < data.inverseBindMatrices.getCount(); ++i) {
        convertMatrix(m, data.inverseBindMatrices[i]);
        if (!isFinite(m) && joints++ == 0)
            first = i + 1;
    }
    if (joints > 0)
        unsound += (unsound.empty() ? "" : " and ") +
                   (joints == 1 ? "the inverse bind matrix of joint " + std::to_string(first)
                                : "the inverse bind matrices of " + std::to_string(joints) + " joints, the first joint " +
                                      std::to_string(first));
    if (unsound.empty())
        return true;
    warnOnce(utf8ToWideString("Skin \"" + data.name + "\": " + unsound +
                              " is no finite number (NaN, infinite, or past the float range in host units); the skin "
                              "is left out, and its nodes show its mesh without it."));
    return false;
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

bool SkinControllerDataImporter::invertible(const Matrix3& m)
{
    // In double: a float determinant underflows for small scales whose inverse still fits.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = m[r][c];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (det == 0.0 || !std::isfinite(det))
        return false;
    Matrix3 inverse = m;
    inverse.Invert();
    return isFinite(inverse);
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
            if (invertible(bone)) {
                bone.Invert();
            } else {
                // No bind pose to be had: the bone is bound where its node stands, so that the
                // vertices it moves stay where the bind shape puts them in the scene's pose; once
                // the node has its animation, where that puts it at time 0.
                bone = StandingBones(documentImporter).poseAtTimeZero(host->second);
                documentImporter->bonesBoundAtTimeZero.emplace_back(&import, host->second);
                if (++losses.singularCount <= 10)
                    losses.singular += (losses.singular.empty() ? "" : ", ") + std::to_string(i + 1);
            }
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
        bool unsound = false;
        for (uint64_t k = 0; k < n; ++k, ++pair) {
            const int32_t joint = data.jointIndices[pair];
            const uint64_t weightIndex = data.weightIndices[pair];
            if (weightIndex >= weightValues.size())
                continue;
            float weight = weightValues.at(weightIndex);
            if (!std::isfinite(weight)) {
                unsound = true;
                continue;
            }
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
                const double scale = (double(others) + double(bindShape)) / double(others);
                for (int k = 0; k < weights.Count(); ++k)
                    weights[k] = float(double(weights[k]) * scale);
                ++losses.bindShapeShares;
            } else {
                ++losses.onlyBindShape;
            }
        }
        // A share that takes a weight past the float range leaves that weight out too.
        Tab<INode*> soundBones;
        Tab<float> soundWeights;
        for (int k = 0; k < weights.Count(); ++k) {
            if (!std::isfinite(weights[k])) {
                unsound = true;
                continue;
            }
            soundBones.Append(1, &bones[k]);
            soundWeights.Append(1, &weights[k]);
        }
        losses.unsoundWeights += unsound ? 1 : 0;
        if (soundBones.Count() > 0)
            import.AddWeights(node, int(v), soundBones, soundWeights);
    }
}

Matrix3 StandingBones::poseAtTimeZero(INode* bone) const
{
    Matrix3 axes;
    axes.ClearIdentFlag(POS_IDENT | ROT_IDENT | SCL_IDENT);
    convertMatrix(axes, upAxisMatrix(documentImporter->sceneUpAxis));
    axes.NoTrans();
    return bone->GetNodeTM(0) * Inverse(axes);
}

void StandingBones::bindAtTimeZero() const
{
    for (const auto& [skin, bone] : documentImporter->bonesBoundAtTimeZero) {
        const Matrix3 pose = poseAtTimeZero(bone);
        skin->SetBoneTm(bone, pose, pose);
    }
}

void SkinsLeftOut::showTheirMeshes() const
{
    for (const auto& [id, controller] : documentImporter->skinControllers) {
        if (controller == nullptr)
            continue;
        auto source = documentImporter->maxObjects.find(controller->source);
        if (source == documentImporter->maxObjects.end() || !standsOnMesh(source->second))
            continue;
        std::vector<INode*> nodes;
        getInstancingNodes(id, nodes);
        for (INode* node : nodes)
            if (node->GetObjectRef() == documentImporter->dummyObject)
                node->SetObjectRef(source->second);
    }
}

void SkinControllerDataImporter::reportLosses(const Daskel::SkinControllerData& data, const Losses& losses) const
{
    // Each once: the Skins of one skin for nodes of other skeletons lose alike.
    auto warn = [this](const std::string& text) { warnOnce(utf8ToWideString(text)); };
    const std::string skinName = "Skin \"" + data.name + "\": ";
    if (!losses.unbound.empty())
        warn(skinName + "joint(s) " + losses.unbound +
             (losses.unboundCount > 10 ? " and " + std::to_string(losses.unboundCount - 10) + " more"
                                       : std::string()) +
             " name no node of the scene and bind no bone; " + std::to_string(losses.lostToUnbound) +
             " vertices lose their weights on them.");
    if (!losses.singular.empty())
        warn(skinName + "the inverse bind matrix of joint(s) " + losses.singular +
             (losses.singularCount > 10 ? " and " + std::to_string(losses.singularCount - 10) + " more"
                                        : std::string()) +
             " cannot be inverted; their bones are bound where their nodes stand at time 0.");
    if (losses.unsoundWeights > 0)
        warn(skinName + std::to_string(losses.unsoundWeights) +
             " vertices have weights that are no finite numbers (NaN, infinite, or past the float "
             "range); those weights are left out of their influences.");
    if (losses.bindShapeShares > 0)
        warn(skinName + std::to_string(losses.bindShapeShares) +
             " vertices give part of their weight to the bind shape, which the Skin cannot hold; "
             "their other weights take that share.");
    if (losses.onlyBindShape > 0)
        warn(skinName + std::to_string(losses.onlyBindShape) +
             " vertices follow only the bind shape, which the Skin cannot hold; they get no weights.");
}

}  // namespace Tavrin
