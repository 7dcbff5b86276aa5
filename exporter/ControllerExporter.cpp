/*
 * Turns the skin and morph modifiers of the exported nodes into COLLADA controllers. The tree walk
 * hands over one node at a time, and its controller list is worked from the lowest entry up, so
 * that the element a controller names as its source is already written. The session's record of
 * exported objects links the steps: it tells whether a shared object was written before, and under
 * which node's id. Geometry therefore has to be exported and recorded before this library. Skins
 * also mark their bones as joints and hand the skeleton roots to the node's controller list.
 */
#include "exporter/ControllerExporter.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "exporter/AnimationExporter.h"
#include "exporter/ControllerList.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "exporter/GeometriesExporter.h"
#include "exporter/SkinInterface.h"
#include "exporter/VisualSceneExporter.h"
#include "hostlink/ConversionFunctor.h"
#include "hostlink/HostText.h"
#include "hostlink/SharedNames.h"

namespace Tavrin {
namespace {

// A weight this close to 1 is written as the shared weight 1 (index 0).
bool nearOne(float weight)
{
    // The range is open at both ends: 0.99995 counts as 1, 0.9998 does not. The pass that collects
    // the weights and the pass that writes their indices both use this test; if they disagreed,
    // later indices would point at the wrong weights.
    float d = weight - 1.0f;
    return d > -0.0001f && d < 0.0001f;
}

// The morpher's weights are percentages.
constexpr float PERCENT = 0.01f;

void writeMatrix(Wendric::StreamWriter& w, const Matrix3& m)
{
    Wendric::Matrix4 matrix;
    toDocumentMatrix(m, matrix);
    w.appendValues(matrix);
}

// A source of one value per item.
template <typename Value>
void writeListSource(Wendric::StreamWriter& w, Wendric::ArraySource::Kind kind, const std::string& id,
                     const char* parameter, const std::vector<Value>& values)
{
    writeArraySource(w, kind, id, uint32_t(values.size()), 1, {parameter}, [&] {
        for (const Value& value : values)
            w.appendValues(value);
    });
}

}  // namespace

std::unique_ptr<ISkinInterface> createSkinInterface(const Controller& controller, INode* node)
{
    Modifier* modifier = controller.getModifier();
    if (!modifier)
        return nullptr;
    Class_ID id = modifier->ClassID();
    if (id == SKIN_CLASSID)
        return std::make_unique<SkinInterface>(modifier, node);
    if (id == PHYSIQUE_CLASS_ID)
        return std::make_unique<PhysiqueSkinInterface>(modifier, node);
    return nullptr;
}

ControllerExporter::ControllerExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree,
                                       ExportSession& session)
    : Wendric::LibraryControllers(streamWriter), mNodeTree(nodeTree), mSession(session)
{
}

ControllerExporter::~ControllerExporter()
{
    closeLibrary();
}

std::string ControllerExporter::getControllerId(const ExportNode& node, std::size_t number, int kind)
{
    // The number counts positions in the whole list, from 1 at the bottom, whatever the kind. A
    // morph under a skin thus gives "-morph1" and "-skin2".
    switch (kind) {
    case Controller::SKIN:
        return GeometriesExporter::getGeometryId(node) + "-skin" + std::to_string(number);
    case Controller::MORPH:
        return GeometriesExporter::getGeometryId(node) + "-morph" + std::to_string(number);
    default:
        return {};
    }
}

std::unique_ptr<ISkinInterface> ControllerExporter::getSkinInterface(const ExportNode& node,
                                                                     const Controller& controller)
{
    if (!node.hasFlag(ExportNode::FLAG_XREF_OBJECT))
        return createSkinInterface(controller, node.getINode());
    // An XRef object has no node in this scene: a temporary one carries it.
    Interface* core = mSession.getMaxInterface();
    INode* temporary = core->CreateObjectNode(controller.getDerivedObject());
    std::unique_ptr<ISkinInterface> skin = createSkinInterface(controller, temporary);
    core->DeleteNode(temporary, TRUE, FALSE);
    return skin;
}

void ControllerExporter::writeNodeTreeControllers(ExportNode& root)
{
    // Returning false keeps the walk out of the children as well, so a sub-tree under a node that
    // is not exported gets no controllers.
    walkDepthFirst(root, [this](ExportNode& node) {
        if (!node.isExported())
            return false;
        writeNodeControllers(node);
        return true;
    });
}

void ControllerExporter::writeNodeControllers(ExportNode& node)
{
    ControllerList* controllers = node.getControllerList();
    std::size_t n = controllers ? controllers->size() : 0;
    for (std::size_t q = 0; q < n; ++q) {
        // The list runs from the top of the stack down, while the controllers are written from the
        // bottom up, so t counts backwards. With n = 3, q = 0, 1, 2 gives t = 2, 1, 0, and the ids
        // end in 1, 2, 3.
        int t = int(n - 1 - q);
        Controller& controller = controllers->at(std::size_t(t));
        // The position t is part of the key because several modifiers can sit in one derived
        // object. On a hit the element is not repeated, but a skin still has to add its skeleton
        // roots to this node's own list.
        if (mSession.findExportedObjectNode(controller.getDerivedObject(), t)) {
            if (controller.getKind() == Controller::SKIN)
                markJoints(node, controller);
            continue;
        }
        std::string id = getControllerId(node, q + 1, controller.getKind());
        // The element this controller builds on; without one nothing is written.
        std::string source;
        // Above the lowest controller, the source is the one just below. Its number is q, as ids
        // run one ahead of q: at q = 1 this controller is 2 and builds on 1. The id is made from
        // the node that wrote it, which may be another node sharing the object.
        if (t < int(n) - 1) {
            const Controller& below = controllers->at(std::size_t(t + 1));
            ExportNode* written = mSession.findExportedObjectNode(below.getDerivedObject(), t + 1);
            if (!written)
                continue;
            source = getControllerId(*written, q, below.getKind());
        } else {
            ExportNode* written = mSession.findExportedObjectNode(node.getExportObject(), 0);
            if (!written)
                continue;
            source = GeometriesExporter::getGeometryId(*written);
        }
        bool wrote = controller.getKind() == Controller::SKIN ? writeSkinController(node, controller, id, source)
                                                               : writeMorphController(node, controller, id, source);
        closeController();
        // Only a written controller can be instanced or built on.
        if (wrote)
            mSession.recordExportedObject(controller.getDerivedObject(), t, &node);
    }
}

bool ControllerExporter::writeSkinController(ExportNode& node, const Controller& controller, const std::string& id,
                                             const std::string& source)
{
    std::unique_ptr<ISkinInterface> skin = getSkinInterface(node, controller);
    // Checked before an element is opened, so a modifier without a skin view leaves no
    // half-written controller.
    if (!skin)
        return false;
    Wendric::StreamWriter& w = *mSW;
    openController(id);
    openSkin(fragment(source));
    // The bind shape and the bind poses as the Skin holds them, whatever the
    // node's own transform: the import takes them back as they are written, so
    // a round trip neither moves the Skin's base nor the bones' bind poses.
    TimeValue start = mSession.getOptions().animationStart();
    Matrix3 bindShape(true);
    skin->getSkinInitTM(bindShape, true);
    Wendric::Matrix4 bindShapeMatrix;
    toDocumentMatrix(bindShape, bindShapeMatrix);
    addBindShapeMatrix(bindShapeMatrix);

    // Bones without an export node are left out; their influences with them.
    int32_t boneCount = skin->getNumBones();
    std::vector<INode*> joints;
    std::vector<std::string> jointNames;
    // Maps the skin's bone number to its place in the joints source; -1 marks a bone that is left
    // out. With three bones of which bone 1 has no export node, it holds 0, -1, 1, and influences
    // on bone 2 are written with index 1.
    std::vector<int32_t> jointIndex(std::size_t(std::max(boneCount, 0)), -1);
    for (int32_t i = 0; i < boneCount; ++i) {
        INode* bone = skin->getBone(i);
        ExportNode* exportNode = bone ? mNodeTree.findExportNode(bone) : nullptr;
        if (!exportNode)
            continue;
        if (exportNode->getSid().empty())
            exportNode->setSid(mNodeTree.nextJointSid());
        exportNode->setFlag(ExportNode::FLAG_JOINT);
        jointIndex[std::size_t(i)] = int32_t(joints.size());
        joints.push_back(bone);
        jointNames.push_back(exportNode->getSid());
    }
    // An influence is kept unless it names a bone that was left out.
    auto joint = [&](int32_t vertex, int32_t influence, bool& kept) {
        // A negative bone number is kept and passed through unchanged; in COLLADA's vertex
        // weights, -1 stands for the bind shape itself. A number at or past the bone count is
        // treated like a left-out bone, and is caught before the index table is read.
        int32_t bone = skin->getBoneIndex(vertex, influence);
        kept = bone < 0 || (bone < boneCount && jointIndex[std::size_t(bone)] >= 0);
        return bone < 0 || !kept ? bone : jointIndex[std::size_t(bone)];
    };

    std::string jointsId = id + SUFFIX_JOINTS;
    writeListSource(w, Wendric::ArraySource::NAME_SOURCE, jointsId, "JOINT", jointNames);
    markJoints(node, controller);

    std::string posesId = id + SUFFIX_BIND_POSES;
    writeArraySource(w, Wendric::ArraySource::MATRIX_SOURCE, posesId, uint32_t(joints.size()), 16, {"TRANSFORM"}, [&] {
        for (INode* bone : joints) {
            Matrix3 m(true);
            // A bone for which the skin holds no bind pose takes its node transform at the start
            // of the animation. The document wants inverse bind matrices, hence the inversion, and
            // they must follow the order of the joints source.
            if (!skin->getBoneInitTM(bone, m))
                m = bone->GetNodeTM(start);
            m.Invert();
            writeMatrix(w, m);
        }
    });

    // Clamped to zero because it is cast to an unsigned count below, where a negative value would
    // turn into a huge one.
    int32_t vertexCount = std::max(skin->getNumVertices(), 0);
    // The shared full weight, then the partial ones.
    std::vector<double> weights{1.0};
    for (int32_t v = 0; v < vertexCount; ++v) {
        for (int32_t k = 0; k < skin->getNumAssignedBones(v); ++k) {
            bool kept = false;
            // Left-out influences add no weight here, as the index pass further down skips them as
            // well. The remaining weights are not rescaled: a vertex with 0.6 on a kept bone and
            // 0.4 on a left-out one is written with 0.6 alone.
            joint(v, k, kept);
            float weight = skin->getBoneWeight(v, k);
            if (kept && !nearOne(weight))
                weights.push_back(double(weight));
        }
    }
    std::string weightsId = id + SUFFIX_WEIGHTS;
    writeListSource(w, Wendric::ArraySource::FLOAT_SOURCE, weightsId, "WEIGHT", weights);

    Wendric::JointsElement jointsElement(w);
    jointsElement.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::JOINT, fragment(jointsId)));
    jointsElement.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::INV_BIND_MATRIX, fragment(posesId)));
    jointsElement.add();

    Wendric::VertexWeightsElement vertexWeights(w);
    vertexWeights.setCount(uint32_t(vertexCount));
    vertexWeights.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::JOINT, fragment(jointsId), 0));
    vertexWeights.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::WEIGHT, fragment(weightsId), 1));
    vertexWeights.openPrimitive(false);
    w.openElement(Wendric::Pelto::PEL_ELEMENT_VCOUNT);
    // VCOUNT tells a reader how many pairs in V belong to a vertex, so this count has to use the
    // same keep test as the loop that writes V. A vertex without kept influences still gets its 0.
    for (int32_t v = 0; v < vertexCount; ++v) {
        int32_t kept = 0;
        for (int32_t k = 0; k < skin->getNumAssignedBones(v); ++k) {
            bool keep = false;
            joint(v, k, keep);
            kept += keep ? 1 : 0;
        }
        w.appendValues(kept);
    }
    w.closeElement();
    w.openElement(Wendric::Pelto::PEL_ELEMENT_V);
    // Starts at 1 because place 0 holds the shared full weight. It advances for partial weights
    // only, in the same vertex and influence order in which they were collected: weights 1, 0.7,
    // 0.3 get the indices 0, 1, 2.
    int32_t nextWeight = 1;
    for (int32_t v = 0; v < vertexCount; ++v) {
        for (int32_t k = 0; k < skin->getNumAssignedBones(v); ++k) {
            bool kept = false;
            int32_t index = joint(v, k, kept);
            if (!kept)
                continue;
            w.appendValues(index);
            w.appendValues(nearOne(skin->getBoneWeight(v, k)) ? int32_t(0) : nextWeight++);
        }
    }
    vertexWeights.closePrimitive();
    closeSkin();
    return true;
}

void ControllerExporter::markJoints(ExportNode& node, const Controller& controller)
{
    std::unique_ptr<ISkinInterface> skin = getSkinInterface(node, controller);
    if (!skin)
        return;
    // In bone order, each once, so the skeletons come in a fixed order.
    std::vector<ExportNode*> joints;
    std::unordered_set<const ExportNode*> isJoint;
    for (int32_t i = 0; i < skin->getNumBones(); ++i) {
        INode* bone = skin->getBone(i);
        ExportNode* exportNode = bone ? mNodeTree.findExportNode(bone) : nullptr;
        if (!exportNode)
            continue;
        exportNode->setFlag(ExportNode::FLAG_EXPORTED);
        if (isJoint.insert(exportNode).second)
            joints.push_back(exportNode);
    }
    ControllerList* controllers = node.getControllerList();
    if (!controllers)
        return;
    // A joint with a joint above it is inside that one's skeleton. Whether a node is a joint
    // or has one above is worked out once per node, so a chain of bones costs its length.
    std::unordered_map<const ExportNode*, bool> jointAtOrAbove;
    std::vector<const ExportNode*> unknown;
    for (ExportNode* joint : joints) {
        bool inside = false;
        const ExportNode* n = joint->getParent();
        for (; n; n = n->getParent()) {
            auto known = jointAtOrAbove.find(n);
            if (known != jointAtOrAbove.end()) {
                inside = known->second;
                break;
            }
            unknown.push_back(n);
        }
        // Answers are filled in from the highest gathered node down, so a node can build on its
        // parent's. In a chain A, B, C where A and C are joints, the climb from C records true for
        // A and then for B; C lies inside A's skeleton, and A becomes the root.
        for (auto it = unknown.rbegin(); it != unknown.rend(); ++it)
            jointAtOrAbove[*it] = inside = inside || isJoint.count(*it) != 0;
        unknown.clear();
        if (!inside)
            controllers->addSkeletonRoot(joint);
    }
}

std::vector<Point3> ControllerExporter::morphTargetPoints(const ExportNode* node, const Controller& controller,
                                                          const morphChannel& channel, TimeValue t)
{
    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(channel.mNumPoints, 0)), channel.mPoints.size());
    std::vector<Point3> points(channel.mPoints.begin(), channel.mPoints.begin() + std::ptrdiff_t(count));
    // The Skin below hands on its vertices in the node's frame, where the Morpher adds its offsets;
    // the document adds them in its own axes.
    const ControllerList* controllers = node != nullptr ? node->getControllerList() : nullptr;
    // The list runs from the top of the stack down.
    bool below = false;
    bool overSkin = false;
    for (std::size_t i = 0; controllers != nullptr && i < controllers->size(); ++i) {
        overSkin = overSkin || (below && controllers->at(i).getKind() == Controller::SKIN);
        // Updated after overSkin, so the morph itself is not counted and only a Skin further down
        // the stack sets that flag. The controller is found by address, so it has to be an element
        // of this node's list; a copy would never match.
        below = below || &controllers->at(i) == &controller;
    }
    INode* host = overSkin ? node->getINode() : nullptr;
    if (!overSkin || host == nullptr)
        return points;
    Matrix3 turn = host->GetObjectTM(t);
    // Offsets are directions, so the translation must not act on them; it would shift the target
    // as a whole.
    turn.NoTrans();
    // The base mesh the offsets are measured from: the object at the bottom of the stack.
    Object* object = controller.getDerivedObject();
    while (object != nullptr && object->SuperClassID() == GEN_DERIVOB_CLASS_ID)
        object = static_cast<IDerivedObject*>(object)->GetObjRef();
    std::vector<Point3> base;
    if (auto* tri = dynamic_cast<TriObject*>(object))
        base = tri->GetMesh().verts;
    else if (auto* poly = dynamic_cast<PolyObject*>(object))
        for (const MNVert& v : poly->GetMesh().v)
            base.push_back(v.p);
    // Without one base vertex per target point the offsets cannot be measured, and the points go
    // back as they came. A base that is neither a TriObject nor a PolyObject leaves the list empty
    // and usually ends here too.
    if (base.size() != points.size())
        return points;
    // With base (1, 0, 0), target (1, 2, 0) and an anticlockwise quarter turn about z, the offset
    // (0, 2, 0) becomes (-2, 0, 0) and the point is written at (-1, 0, 0).
    for (std::size_t k = 0; k < points.size(); ++k)
        points[k] = base[k] + turn.VectorTransform(points[k] - base[k]);
    return points;
}

bool ControllerExporter::writeMorphController(ExportNode& node, Controller& controller, const std::string& id,
                                              const std::string& source)
{
    auto* morpher = static_cast<MorphR3*>(controller.getModifier());
    if (!morpher)
        return false;
    TimeValue start = mSession.getOptions().animationStart();
    const ScaleConversionFunctor percent(PERCENT);
    std::vector<std::string> targets;
    std::vector<double> weights;
    std::vector<std::string> channelNames;
    for (std::size_t i = 0; i < morpher->chanBank.size(); ++i) {
        morphChannel& channel = morpher->chanBank[i];
        if (!channel.mActive || channel.mNumPoints == 0)
            continue;
        std::string target;
        if (channel.mConnection) {
            ExportNode* targetNode = mNodeTree.findExportNode(channel.mConnection);
            ExportNode* written =
                targetNode ? mSession.findExportedObjectNode(targetNode->getExportObject(), 0) : nullptr;
            if (!written)
                continue;
            target = GeometriesExporter::getGeometryId(*written);
        } else {
            // The geometry written from the channel's own points.
            if (!mSession.findExportedObjectNode(&channel, 0))
                continue;
            MorphTargetRecord record{&node, &controller, id, int(i), {}};
            target = mNodeTree.helperGeometryId(record);
        }
        float weight = channel.cblock ? channel.cblock->GetFloat(0, start) : 0.0f;
        // The animation addresses the weight by its place in the weights source,
        // which holds the written channels only.
        if (AnimationExporter* animations = mSession.getAnimationExporter(); animations && channel.cblock)
            animations->addAnimatedIndexedFloat(channel.cblock->GetController(0), id + SUFFIX_WEIGHTS, "",
                                                int(targets.size()), &percent);
        // Has to follow the registration above, where targets.size() is still the place this
        // channel is about to take. If channel 0 was skipped, channel 1 is addressed as weight 0.
        targets.push_back(target);
        weights.push_back(double(weight * PERCENT));
        channelNames.push_back(hostName(channel.mName.str()));
    }

    Wendric::StreamWriter& w = *mSW;
    openController(id);
    openMorph(fragment(source), METHOD_NORMALIZED);
    std::string targetsId = id + SUFFIX_TARGETS;
    writeListSource(w, Wendric::ArraySource::IDREF_SOURCE, targetsId, "MORPH_TARGET", targets);
    std::string weightsId = id + SUFFIX_WEIGHTS;
    writeListSource(w, Wendric::ArraySource::FLOAT_SOURCE, weightsId, "MORPH_WEIGHT", weights);
    Wendric::TargetsElement targetsElement(w);
    targetsElement.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::MORPH_TARGET, fragment(targetsId)));
    targetsElement.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::MORPH_WEIGHT, fragment(weightsId)));
    targetsElement.add();
    writeChannelNames(channelNames);
    closeMorph();
    return true;
}

void ControllerExporter::writeChannelNames(const std::vector<std::string>& names)
{
    // A target's geometry is named after its node, or is one of several
    // channels' helper: the channels' own names, in the order of the
    // targets, are only here.
    Wendric::StreamWriter& w = *mSW;
    // The handle stands for the extra element, so closing up to it at the end also closes the
    // technique opened inside it.
    const Wendric::OpenElementHandle extra = Wendric::writeExtraElement(w, "", "", "");
    w.openElement(Wendric::Pelto::PEL_ELEMENT_TECHNIQUE);
    w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_PROFILE, HOST_EXTRA_PROFILE);
    for (const std::string& name : names)
        w.appendTextElement(MORPH_CHANNEL_NAME, name);
    w.closeElements(extra);
}

}  // namespace Tavrin
