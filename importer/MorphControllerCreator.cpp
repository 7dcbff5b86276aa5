#include "importer/MorphControllerCreator.h"

#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Node.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tavrin {

namespace {

constexpr PartID PART_ALL_MORPH = 0x800037FF;

bool sameTurn(const Matrix3& a, const Matrix3& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[r][c] - b[r][c]) > 1e-6f * (1.0f + std::fabs(a[r][c])))
                return false;
    return true;
}

// Whether the turn or scale of the node, or of a node above it, changes with time; a transform
// controller without rotation and scale parts counts when anything of it is animated.
bool turnsOrScalesInTime(INode* node)
{
    for (INode* n = node; n != nullptr; n = n->GetParentNode()) {
        Control* transform = n->GetTMController();
        if (transform == nullptr)
            continue;
        Control* rotation = transform->GetRotationController();
        Control* scale = transform->GetScaleController();
        const bool animated = rotation != nullptr || scale != nullptr
                                  ? (rotation != nullptr && rotation->IsAnimated()) || (scale != nullptr && scale->IsAnimated())
                                  : transform->IsAnimated() != 0;
        if (animated)
            return true;
    }
    return false;
}

}  // namespace

bool MorphControllerCreator::create()
{
    // What the controllers name: a morph's stack that only the morph over it names is taken over, not copied.
    for (const auto& [id, morph] : documentImporter->morphControllers) {
        if (morph == nullptr)
            continue;
        ++uses[morph->source];
        for (uint64_t i = 0; i < morph->morphTargets.getCount(); ++i)
            ++uses[morph->morphTargets[i]];
    }
    for (const auto& [id, skin] : documentImporter->skinControllers)
        if (skin != nullptr)
            ++uses[skin->source];
    // In id order: the order the morphs are made in shows in the warnings.
    std::vector<Daskel::UniqueId> instanced;
    instanced.reserve(documentImporter->instancingNodes.size());
    for (const auto& entry : documentImporter->instancingNodes)
        instanced.push_back(entry.first);
    std::ranges::sort(instanced);
    for (const Daskel::UniqueId& id : instanced)
        if (!build(id))
            return false;
    for (const auto& [id, node] : documentImporter->skinSourceNodes)
        if (!build(id))
            return false;
    return true;
}

bool MorphControllerCreator::takesOverSource(const Daskel::MorphController& controller, Object* object) const
{
    // Only a morph's stack, made by this creator, that no node shows (an instance_node copy is
    // among the nodes) and that no other controller names as source or target.
    auto inner = documentImporter->morphControllers.find(controller.source);
    if (inner == documentImporter->morphControllers.end() || inner->second == nullptr ||
        controller.source == controller.getUniqueId())
        return false;
    auto stack = documentImporter->maxObjects.find(controller.source);
    if (stack == documentImporter->maxObjects.end() || stack->second != object || !isDerivedObject(object))
        return false;
    if (auto shown = documentImporter->instancingNodes.find(controller.source);
        shown != documentImporter->instancingNodes.end() && !shown->second.empty())
        return false;
    auto used = uses.find(controller.source);
    return used != uses.end() && used->second == 1;
}

bool MorphControllerCreator::build(const Daskel::UniqueId& id)
{
    // A morph over a morph needs the inner one built first, whether or not a node shows it:
    // the chain is followed down to its base and built from there up. Each controller is
    // built once, which also ends a chain that leads back to itself.
    // A skin in the chain is passed through to its source: a morph over a skin over a morph
    // needs the morph below the skin.
    std::vector<const Daskel::MorphController*> chain;
    std::set<Daskel::UniqueId> skinsPassed;
    for (Daskel::UniqueId next = id;;) {
        auto morph = documentImporter->morphControllers.find(next);
        if (morph == documentImporter->morphControllers.end() || morph->second == nullptr) {
            const Daskel::SkinController* skin = skinOfData(next);
            if (skin == nullptr || !skinsPassed.insert(next).second)
                break;
            next = skin->source;
            continue;
        }
        if (!built.insert(next).second)
            break;
        chain.push_back(morph->second.get());
        next = morph->second->source;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!createMorph(**it))
            return false;
    return true;
}

Object* MorphControllerCreator::sourceObject(const Daskel::MorphController& controller)
{
    auto source = documentImporter->maxObjects.find(controller.source);
    if (source != documentImporter->maxObjects.end() && standsOnMesh(source->second))
        return source->second;
    // A morph over a skin: the skin comes in the second load, after the morphs. The morph goes
    // on the skin's own source mesh, and the second load puts the Skin below the Morpher.
    if (const Daskel::SkinController* skin = skinBelow(controller)) {
        auto base = documentImporter->maxObjects.find(skin->source);
        if (base != documentImporter->maxObjects.end() && standsOnMesh(base->second))
            return base->second;
        // Nothing below the skin could be built: the skin goes with the morph, and the log says so.
        auto held = documentImporter->heldControllers.find(skin->skinControllerData);
        logImportWarning("Morph \"" + controller.name + "\": the skin below it, \"" +
                         (held != documentImporter->heldControllers.end() ? held->second : std::string()) +
                         "\", stands on no mesh or morph of the document that could be imported; the morph and the "
                         "skin are left out.");
        return nullptr;
    }
    logImportWarning("Morph \"" + controller.name +
                     "\": its source is no mesh or morph of the document that could be imported; the morph is left out.");
    return nullptr;
}

bool MorphControllerCreator::createMorph(const Daskel::MorphController& controller)
{
    Object* object = sourceObject(controller);
    if (object == nullptr)
        return true;
    std::vector<INode*> nodes;
    getInstancingNodes(controller.getUniqueId(), nodes);
    morpher = static_cast<MorphR3*>(documentImporter->createHostObject(OSM_CLASS_ID, MORPHER_CLASS_ID));
    if (morpher == nullptr) {
        // Without a Morpher the nodes still show the base mesh.
        logImportWarning("Morph \"" + controller.name + "\": no Morpher could be created; its nodes keep the base mesh.");
        for (INode* node : nodes)
            node->SetObjectRef(object);
        return true;
    }
    // The base points are what the source gives, before this Morpher goes on it.
    morpher->MC_Local.MakeCache(object);
    // A stack of its own: a morph over a morph copies the inner stack, whose nodes keep theirs.
    // An inner stack that nothing but this morph uses becomes this one's: a chain shown only
    // at its end is not copied link by link.
    if (takesOverSource(controller, object)) {
        derivedObject = static_cast<IDerivedObject*>(object);
        documentImporter->maxObjects.erase(controller.source);
    } else {
        derivedObject = derivedObjectCopy(object);
    }
    derivedObject->AddModifier(morpher, nullptr, 0);

    const uint64_t targets = controller.morphTargets.getCount();
    const uint64_t channels = std::min<uint64_t>(targets, morpher->chanBank.size());
    if (channels < targets)
        logImportWarning("Morph \"" + controller.name + "\": " + std::to_string(targets - channels) +
                         " target(s) past the Morpher's " + std::to_string(channels) + " channels are left out.");
    const bool relative = controller.morphMethod == Daskel::MorphController::RELATIVE;
    auto animation = documentImporter->animationLists.find(controller.morphWeights.animationList);
    const Daskel::AnimationList* weightAnimation =
        animation == documentImporter->animationLists.end() ? nullptr : animation->second.get();
    // In percent; a weight the list does not hold reads as 0.
    const FloatOrDoubleValues weights(controller.morphWeights);
    // Channels named by the morph itself; else after their target.
    auto names = documentImporter->morphChannelNames.find(controller.getUniqueId());
    const std::vector<std::string>* channelNames =
        names == documentImporter->morphChannelNames.end() ? nullptr : &names->second;
    uint64_t unsoundWeights = 0;
    std::string unsoundNames;
    for (uint64_t i = 0; i < channels; ++i) {
        const Daskel::UniqueId& targetId = controller.morphTargets[i];
        morphChannel& channel = morpher->chanBank[i];
        // A target that cannot be used leaves its channel empty; the channels keep their
        // target's number, which the weights and their animation go by.
        std::vector<Point3> points;
        std::string name;
        const bool found = targetPoints(targetId, points, name);
        if (channelNames != nullptr && i < channelNames->size())
            name = (*channelNames)[i];
        if (!found) {
            logImportWarning("Morph \"" + controller.name + "\": target " + std::to_string(i + 1) +
                             " has no mesh positions; its channel is left empty.");
        } else if (uint64_t unsound = 0; !fillChannel(&channel, points, name, relative, unsound)) {
            logImportWarning("Morph \"" + controller.name + "\": target " + std::to_string(i + 1) + " (\"" + name +
                             "\") has " + std::to_string(points.size()) + " vertices, the base mesh " +
                             std::to_string(morpher->MC_Local.oPoints.size()) + "; its channel is left empty.");
        } else {
            if (unsound > 0)
                logImportWarning("Morph \"" + controller.name + "\": target " + std::to_string(i + 1) + " (\"" +
                                 name + "\"): " + std::to_string(unsound) +
                                 " position(s) that are no finite numbers (NaN, infinite, or past the float range in "
                                 "host units) are left out; those vertices keep the base mesh's place in its channel.");
            // A node that shows the target stays linked to its channel. A RELATIVE target's
            // mesh holds offsets, not the shape the channel takes, so it is not linked.
            std::vector<INode*> targetNodes;
            if (!relative)
                getInstancingNodes(targetId, targetNodes);
            if (!targetNodes.empty())
                channel.mConnection = targetNodes.front();
        }
        // Every channel keeps its written weight; an animated one gets its curve below. (Setting
        // weights only when none is animated lost the static weights beside an animated one.)
        const float weight = 100.0f * weights.at(i);
        if (!std::isfinite(weight)) {
            if (++unsoundWeights <= 10)
                unsoundNames += (unsoundNames.empty() ? "" : ", ") + std::to_string(i + 1);
        } else if (channel.cblock != nullptr) {
            channel.cblock->SetValue(0, 0, weight);
        }
    }
    if (unsoundWeights > 0)
        logImportWarning("Morph \"" + controller.name + "\": the weight of target(s) " + unsoundNames +
                         (unsoundWeights > 10 ? " and " + std::to_string(unsoundWeights - 10) + " more" : std::string()) +
                         " is no finite number (NaN, infinite, or past the float range) and is left out; those "
                         "channels keep a weight of 0.");
    if (weightAnimation != nullptr) {
        static const ScaleConversionFunctor percent(100.0f);
        for (uint64_t b = 0; b < weightAnimation->bindings.getCount(); ++b) {
            const Daskel::AnimationBinding& binding = weightAnimation->bindings[b];
            if (binding.animationClass != Daskel::AnimationBinding::ARRAY_ELEMENT_1D)
                continue;
            auto controllers = documentImporter->animationControllers.find(binding.animation);
            if (controllers == documentImporter->animationControllers.end() || controllers->second.empty())
                continue;
            // Unsigned: an index at or past 2^31 is past the channels, not negative.
            if (binding.firstIndex >= channels) {
                loseBinding(weightAnimation->getUniqueId(), b, u" is not imported: the morph has no weight there.");
                continue;
            }
            morphChannel& channel = morpher->chanBank[binding.firstIndex];
            if (channel.cblock != nullptr)
                channel.cblock->AssignController(cloneWithConversion(controllers->second.front(), &percent), 0);
            settleBinding(weightAnimation->getUniqueId(), b);
        }
    }
    for (INode* node : nodes)
        node->SetObjectRef(derivedObject);
    documentImporter->maxObjects[controller.getUniqueId()] = derivedObject;
    if (const Daskel::SkinController* skin = skinBelow(controller); skin != nullptr && !nodes.empty())
        documentImporter->morphsAwaitingSkins[controller.getUniqueId()] = skin->skinControllerData;
    return true;
}

const Daskel::SkinController* MorphControllerCreator::skinBelow(const Daskel::MorphController& controller) const
{
    // Down a chain of morphs, each once, to what the innermost stands on. What each morph met is
    // kept, so the morphs of one chain walk it once between them, and a chain that meets itself
    // ends there: it stands on nothing.
    std::vector<Daskel::UniqueId> walked;
    std::set<Daskel::UniqueId> onWalk;
    std::optional<Daskel::UniqueId> below;
    for (Daskel::UniqueId next = controller.source;;) {
        if (auto known = chainEnds.find(next); known != chainEnds.end()) {
            below = known->second;
            break;
        }
        auto morph = documentImporter->morphControllers.find(next);
        if (morph == documentImporter->morphControllers.end() || morph->second == nullptr) {
            below = next;
            break;
        }
        if (!onWalk.insert(next).second)
            break;
        walked.push_back(next);
        next = morph->second->source;
    }
    for (const Daskel::UniqueId& id : walked)
        chainEnds.emplace(id, below);
    return below ? skinOfData(*below) : nullptr;
}

const Daskel::SkinController* MorphControllerCreator::skinOfData(const Daskel::UniqueId& id) const
{
    auto [first, last] = documentImporter->skinControllersByData.equal_range(id);
    for (auto it = first; it != last; ++it)
        if (it->second != nullptr && it->second->getControllerType() == Daskel::Controller::SKIN_CONTROLLER)
            return it->second;
    return nullptr;
}

void MorphControllerCreator::reportMissingSkins() const
{
    for (const auto& [id, skinData] : documentImporter->morphsAwaitingSkins) {
        logImportWarning("Morph \"" + morphName(id) +
                         "\": the skin below it could not be built; the morph stands on the skin's mesh without it.");
    }
}

void MorphControllerCreator::placeOffsetsOverSkins()
{
    // The Skin hands on its vertices in the node's frame, where a Morpher above it adds its
    // offsets; the document adds them in its own axes, where the skin puts the vertices. So the
    // offsets are turned from the document's axes into each node's frame, undoing the node's turn
    // and scale (at time 0) but not the up axis's. Nodes of one morph in other frames get stacks of
    // their own, and a Morpher that another stack already turned is copied for this one.
    std::map<MorphR3*, Matrix3> turned;
    struct Copy {
        MorphR3* original;
        Matrix3 turn;
        MorphR3* copy;
    };
    std::vector<Copy> copies;
    for (const MorphsOverSkin& entry : documentImporter->morphsOverSkins) {
        Matrix3 axes;
        convertMatrix(axes, upAxisMatrix(documentImporter->documentSettings(entry.morph.fileId).upAxis));
        axes.NoTrans();
        std::vector<std::pair<Matrix3, std::vector<INode*>>> frames;
        for (INode* node : entry.nodes) {
            Matrix3 toNode = node->GetObjectTM(0);
            toNode.NoTrans();
            if (std::fabs(toNode.Determinant()) < 1e-12f)
                continue;
            toNode.Invert();
            const Matrix3 turn = axes * toNode;
            auto frame = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return sameTurn(f.first, turn); });
            if (frame == frames.end())
                frames.push_back({turn, {node}});
            else
                frame->second.push_back(node);
        }
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const Matrix3& turn = frames[f].first;
            IDerivedObject* stack = entry.stack;
            if (f > 0) {
                stack = derivedObjectCopy(entry.stack);
                // The Skin holds the weights and bind shape of one node: a stack of its own gets a Skin of its own.
                if (!skinCopy(entry.skinAt, entry.nodes.front(), frames[f].second.front(), *stack))
                    logImportWarning("Morph \"" + morphName(entry.morph) + "\": no Skin could be created for node \"" +
                                     hostName(frames[f].second.front()->GetName()) +
                                     "\", of another frame; it shares the first node's Skin.");
                for (INode* node : frames[f].second)
                    node->SetObjectRef(stack);
            }
            for (int m = 0; m < entry.skinAt; ++m) {
                auto* morpher = dynamic_cast<MorphR3*>(stack->GetModifier(m));
                if (morpher == nullptr)
                    continue;
                auto was = turned.find(morpher);
                if (was == turned.end()) {
                    turnOffsets(*morpher, turn);
                    turned.emplace(morpher, turn);
                    continue;
                }
                if (sameTurn(was->second, turn))
                    continue;
                auto known = std::find_if(copies.begin(), copies.end(), [&](const Copy& c) {
                    return c.original == morpher && sameTurn(c.turn, turn);
                });
                MorphR3* copy = known != copies.end() ? known->copy : morpherCopy(*morpher);
                if (copy == nullptr) {
                    logImportWarning("Morph \"" + morphName(entry.morph) +
                                     "\": no Morpher could be created for a node of another frame; its offsets are "
                                     "turned as the first node's.");
                    continue;
                }
                if (known == copies.end()) {
                    Matrix3 back = was->second;
                    back.Invert();
                    turnOffsets(*copy, back * turn);
                    copies.push_back({morpher, turn, copy});
                    turned.emplace(copy, turn);
                }
                stack->DeleteModifier(m);
                stack->AddModifier(copy, nullptr, m);
            }
        }
        auto animated = std::find_if(entry.nodes.begin(), entry.nodes.end(), turnsOrScalesInTime);
        if (animated != entry.nodes.end())
            logImportWarning("Morph \"" + morphName(entry.morph) + "\": the turn or scale of node \"" +
                             hostName((*animated)->GetName()) +
                             "\" is animated; the morph's offsets follow it from time 0, where the document keeps them "
                             "in its own axes.");
    }
}

void MorphControllerCreator::turnOffsets(MorphR3& morpher, const Matrix3& turn)
{
    const std::vector<Point3>& base = morpher.MC_Local.oPoints;
    for (morphChannel& channel : morpher.chanBank) {
        if (!channel.mActive)
            continue;
        for (Point3& delta : channel.mDeltas)
            delta = turn.VectorTransform(delta);
        for (std::size_t k = 0; k < channel.mPoints.size() && k < base.size(); ++k)
            channel.mPoints[k] = base[k] + turn.VectorTransform(channel.mPoints[k] - base[k]);
    }
}

bool MorphControllerCreator::skinCopy(int at, INode* from, INode* to, IDerivedObject& stack)
{
    Modifier* original = stack.GetModifier(at);
    auto* skin = original != nullptr ? static_cast<ISkin*>(original->GetInterface(I_SKIN)) : nullptr;
    if (skin == nullptr)
        return false;
    ISkinContextData* weights = skin->GetContextInterface(from);
    Matrix3 base;
    auto* copy = weights != nullptr && skin->GetSkinInitTM(from, base, false) == SKIN_OK
                     ? static_cast<Modifier*>(documentImporter->createHostObject(OSM_CLASS_ID, SKIN_CLASSID))
                     : nullptr;
    auto* import = copy != nullptr ? static_cast<ISkinImportData*>(copy->GetInterface(I_SKINIMPORTDATA)) : nullptr;
    if (import == nullptr) {
        original->ReleaseInterface(I_SKIN, skin);
        return false;
    }
    // As a Skin is built: in the stack before the node takes it, then the base, bones and weights.
    stack.DeleteModifier(at);
    stack.AddModifier(copy, nullptr, at);
    to->SetObjectRef(&stack);
    to->EvalWorldState(0);
    import->SetSkinBaseTm(to, base, base);
    for (int b = 0; b < skin->GetNumBones(); ++b) {
        INode* bone = skin->GetBone(b);
        Matrix3 bind;
        if (bone != nullptr && import->AddBoneEx(bone, 1) && skin->GetBoneInitTM(bone, bind, false) == SKIN_OK)
            import->SetBoneTm(bone, bind, bind);
    }
    to->EvalWorldState(0);
    for (int v = 0; v < weights->GetNumPoints(); ++v) {
        Tab<INode*> bones;
        Tab<float> shares;
        for (int k = 0; k < weights->GetNumAssignedBones(v); ++k) {
            INode* bone = skin->GetBone(weights->GetAssignedBone(v, k));
            float share = weights->GetBoneWeight(v, k);
            if (bone == nullptr)
                continue;
            bones.Append(1, &bone);
            shares.Append(1, &share);
        }
        if (bones.Count() > 0)
            import->AddWeights(to, v, bones, shares);
    }
    original->ReleaseInterface(I_SKIN, skin);
    return true;
}

MorphR3* MorphControllerCreator::morpherCopy(const MorphR3& original)
{
    auto* copy = static_cast<MorphR3*>(documentImporter->createHostObject(OSM_CLASS_ID, MORPHER_CLASS_ID));
    if (copy == nullptr)
        return nullptr;
    copy->MC_Local = original.MC_Local;
    copy->enabled = original.enabled;
    copy->chanBank.resize(original.chanBank.size());
    for (std::size_t i = 0; i < original.chanBank.size(); ++i) {
        IParamBlock* block = copy->chanBank[i].cblock;
        copy->chanBank[i] = original.chanBank[i];
        copy->chanBank[i].cblock = block;
        IParamBlock* weight = original.chanBank[i].cblock;
        if (block == nullptr || weight == nullptr)
            continue;
        block->SetValue(0, 0, weight->GetFloat(0));
        if (Control* animation = weight->GetController(0))
            block->AssignController(cloneWithConversion(animation, nullptr), 0);
    }
    return copy;
}

std::string MorphControllerCreator::morphName(const Daskel::UniqueId& id) const
{
    auto morph = documentImporter->morphControllers.find(id);
    return morph != documentImporter->morphControllers.end() && morph->second != nullptr ? morph->second->name
                                                                                          : std::string();
}

bool MorphControllerCreator::targetPoints(const Daskel::UniqueId& targetId, std::vector<Point3>& points,
                                          std::string& name) const
{
    // The mesh holds a position that is no number at its origin: the channel is to know it as none.
    auto noNumbers = [&] {
        auto unsound = documentImporter->unsoundPositions.find(targetId);
        if (unsound != documentImporter->unsoundPositions.end())
            for (std::size_t i : unsound->second)
                if (i < points.size())
                    points[i] = Point3(NAN, NAN, NAN);
        return true;
    };
    auto target = documentImporter->maxObjects.find(targetId);
    if (target != documentImporter->maxObjects.end() && target->second != nullptr) {
        Object* object = target->second;
        const Class_ID classId = object->ClassID();
        if (isPolygonMeshClass(classId)) {
            if (auto* poly = dynamic_cast<PolyObject*>(object)) {
                for (const MNVert& v : poly->GetMesh().v)
                    points.push_back(v.p);
                name = getObjectName(object);
                return noNumbers();
            }
        } else if (isTriangleMeshClass(classId)) {
            if (auto* tri = dynamic_cast<TriObject*>(object)) {
                points = tri->GetMesh().verts;
                name = getObjectName(object);
                return noNumbers();
            }
        }
    }
    auto positions = documentImporter->pointGeometries.find(targetId);
    if (positions == documentImporter->pointGeometries.end())
        return false;
    points = positions->second.points;
    name = positions->second.name;
    return true;
}

bool MorphControllerCreator::fillChannel(morphChannel* channel, const std::vector<Point3>& points,
                                         const std::string& name, bool relative, uint64_t& unsound)
{
    const std::vector<Point3>& base = morpher->MC_Local.oPoints;
    if (points.size() != base.size() || points.size() > std::size_t(INT_MAX))
        return false;
    const int count = int(points.size());
    channel->mName = WStr(utf8ToWideString(name).c_str());
    channel->mActive = true;
    channel->mActiveOverride = true;
    channel->mInvalid = false;
    channel->AllocBuffers(count, count);
    channel->mSel.SetSize(count);
    channel->mSel.ClearAll();
    channel->mNumPoints = count;
    for (int k = 0; k < count; ++k) {
        const std::size_t i = std::size_t(k);
        // A RELATIVE target holds each vertex's offset from the base.
        channel->mPoints[i] = relative ? base[i] + points[i] : points[i];
        channel->mDeltas[i] = (channel->mPoints[i] - base[i]) / 100.0f;
        // A position that is no number, or whose offset passes the float range, leaves its vertex at the base.
        const Point3& p = channel->mPoints[i];
        const Point3& d = channel->mDeltas[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(d.x) ||
            !std::isfinite(d.y) || !std::isfinite(d.z)) {
            channel->mPoints[i] = base[i];
            channel->mDeltas[i] = Point3(0.0f, 0.0f, 0.0f);
            ++unsound;
        }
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
