#include "importer/SceneGraphCreator.h"

#include "hostlink/HostText.h"
#include "hostlink/SharedNames.h"
#include "importer/DocumentImporter.h"

#include "host/sdk/ImportInterface.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {

namespace {

// Calls `visit` for the root and every node below it, parents before children, in document order.
template <typename F>
void forEachNode(const Daskel::Node* root, F visit)
{
    std::vector<const Daskel::Node*> pending{root};
    while (!pending.empty()) {
        const Daskel::Node* next = pending.back();
        pending.pop_back();
        if (next == nullptr)
            continue;
        visit(*next);
        for (uint64_t i = next->childNodes().getCount(); i-- > 0;)
            pending.push_back(next->childNodes()[i]);
    }
}

}  // namespace

bool NodeImporter::importNodes(const Daskel::PointerArray<Daskel::Node>& nodes)
{
    for (const Daskel::Node* node : nodes)
        importNode(node);
    return true;
}

bool NodeImporter::importNode(const Daskel::Node* node)
{
    // The last node of an id is the one that counts, as for host nodes.
    forEachNode(node, [this](const Daskel::Node& next) {
        if (!documentImporter->frameworkNodes.insert_or_assign(next.getUniqueId(), &next).second)
            documentImporter->noteRepeatedId(DocumentImporter::IdKind::NODE, next.getUniqueId());
    });
    return true;
}

SceneGraphCreator::SceneGraphCreator(DocumentImporter* documentImporter, const Daskel::VisualScene* visualScene,
                                     const Orvane::Math::Matrix4& upAxisMatrix)
    : ImporterBase(documentImporter), visualScene(visualScene), upAxisMatrix(upAxisMatrix),
      treeNodeCounts(&documentImporter->nodeTablesMemory)
{
}

bool SceneGraphCreator::isIdentity(const Orvane::Math::Matrix4& matrix)
{
    for (int i = 0; i < 16; ++i)
        if (matrix.values[i] != Orvane::Math::Matrix4::IDENTITY.values[i])
            return false;
    return true;
}

bool SceneGraphCreator::create()
{
    INode* top = documentImporter->maxInterface->GetRootNode();
    // About one host node per node of the document, and no more than the bound.
    const auto expected = static_cast<std::size_t>(std::min<uint64_t>(documentImporter->frameworkNodes.size(), MAX_CREATED_NODES));
    documentImporter->maxNodes.reserve(expected);
    documentImporter->instantiatedObjectIds.reserve(expected);
    treeNodeCounts.reserve(documentImporter->frameworkNodes.size());
    if (ImpNode* upAxisNode = createAxisNode(top, upAxisMatrix)) {
        // The first node of all, so within the bound.
        reserveNodes(1);
        top = upAxisNode->GetINode();
    }
    createNodes(visualScene->rootNodes, top);
    createSkeletons(top);
    if (instancesLeftOut > 0) {
        const char16_t* what = instancesLeftOut == 1 ? u" instance of a node was" : u" instances of nodes were";
        logWarning(u"An import creates at most " + toWideString(std::to_string(MAX_CREATED_NODES)) + u" nodes: " +
                   toWideString(std::to_string(instancesLeftOut)) + what + u" left out.");
    }
    return true;
}

uint64_t SceneGraphCreator::instanceCount(const Daskel::Node& node)
{
    return node.instanceGeometries().getCount() + node.instanceControllers().getCount() + node.instanceCameras().getCount() +
           node.instanceLights().getCount();
}

uint64_t SceneGraphCreator::ownNodeCount(const Daskel::Node& node)
{
    const uint64_t instances = instanceCount(node);
    return instances == 1 ? 1 : 1 + instances;
}

uint64_t SceneGraphCreator::treeNodeCount(const Daskel::Node& top)
{
    // Each node is counted after its children, with a list of its own; a count once made
    // is kept, since instances of a node and of those below it ask again.
    struct Pending {
        const Daskel::Node* node;
        bool childrenCounted;
    };
    std::vector<Pending> pending{{&top, false}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        if (treeNodeCounts.contains(next.node)) {
            pending.pop_back();
        } else if (!next.childrenCounted) {
            pending.back().childrenCounted = true;
            for (const Daskel::Node* child : next.node->childNodes())
                if (child != nullptr)
                    pending.push_back({child, false});
        } else {
            uint64_t count = ownNodeCount(*next.node);
            for (const Daskel::Node* child : next.node->childNodes())
                if (child != nullptr)
                    count += treeNodeCounts.at(child);
            treeNodeCounts.emplace(next.node, count);
            pending.pop_back();
        }
    }
    return treeNodeCounts.at(&top);
}

bool SceneGraphCreator::reserveNodes(uint64_t count)
{
    if (count > MAX_CREATED_NODES - nodesReserved) {
        ++instancesLeftOut;
        return false;
    }
    nodesReserved += count;
    return true;
}

bool SceneGraphCreator::takeNodes(uint64_t count, INode* parent, uint32_t outer, uint32_t inner, ImpNode*& axisNode)
{
    axisNode = nullptr;
    const uint64_t axis = outer != inner ? 1 : 0;
    if (!reserveNodes(count + axis))
        return false;
    axisNode = createDocumentAxisNode(parent, outer, inner);
    // Documents of one up axis need none between them.
    if (axis != 0 && axisNode == nullptr)
        --nodesReserved;
    return true;
}

ImpNode* SceneGraphCreator::createAxisNode(INode* parent, const Orvane::Math::Matrix4& turn)
{
    if (isIdentity(turn))
        return nullptr;
    ImpNode* axisNode = documentImporter->importInterface->CreateNode();
    axisNode->SetName(u"upaxis", 1);
    Matrix3 tm;
    tm.ClearIdentFlag(POS_IDENT | ROT_IDENT | SCL_IDENT);
    convertMatrix(tm, turn);
    axisNode->SetTransform(0, tm);
    axisNode->Reference(documentImporter->dummyObject);
    parent->AttachChild(axisNode->GetINode(), 0);
    return axisNode;
}

ImpNode* SceneGraphCreator::createDocumentAxisNode(INode* parent, uint32_t outer, uint32_t inner)
{
    if (outer == inner)
        return nullptr;
    return createAxisNode(parent, upAxisTurn(documentImporter->documentSettings(outer).upAxis,
                                             documentImporter->documentSettings(inner).upAxis));
}

void SceneGraphCreator::turnToDocumentAxes(INode* node, uint32_t outer, uint32_t inner)
{
    if (outer == inner)
        return;
    const Orvane::Math::Matrix4 turn = upAxisTurn(documentImporter->documentSettings(outer).upAxis,
                                                  documentImporter->documentSettings(inner).upAxis);
    if (isIdentity(turn))
        return;
    Matrix3 tm;
    tm.ClearIdentFlag(POS_IDENT | ROT_IDENT | SCL_IDENT);
    convertMatrix(tm, turn);
    node->SetObjOffsetRot(Quat(tm));
}

void SceneGraphCreator::createSkeletons(INode* parent)
{
    // A skin binds host nodes: a skeleton that stands only in a library of nodes (a skin's
    // skeleton may point there) is created once, whole, from its library root.
    std::map<Daskel::UniqueId, const Daskel::Node*> libraryRoots;
    for (const auto& library : documentImporter->libraryNodes) {
        for (const Daskel::Node* root : library->nodes)
            forEachNode(root, [&](const Daskel::Node& next) { libraryRoots.try_emplace(next.getUniqueId(), root); });
    }
    if (libraryRoots.empty())
        return;
    for (const auto& [id, controller] : documentImporter->skinControllers) {
        if (controller == nullptr || !documentImporter->instancingNodes.contains(id))
            continue;
        for (const Daskel::UniqueId& joint : controller->joints) {
            if (joint.classId == 0 || documentImporter->maxNodes.contains(joint))
                continue;
            auto root = libraryRoots.find(joint);
            if (root == libraryRoots.end() || documentImporter->maxNodes.contains(root->second->getUniqueId()))
                continue;
            ImpNode* axisNode = nullptr;
            if (takeNodes(treeNodeCount(*root->second), parent, visualScene->getUniqueId().fileId,
                          root->second->getUniqueId().fileId, axisNode))
                createNode(*root->second, axisNode != nullptr ? axisNode->GetINode() : parent);
        }
    }
}

void SceneGraphCreator::createNodes(const Daskel::PointerArray<Daskel::Node>& nodes, INode* parent)
{
    for (const Daskel::Node* node : nodes) {
        if (node == nullptr || isEnvironmentAmbientNode(*node))
            continue;
        // Once the bound is reached every node is left out: none is counted any more.
        if (nodesReserved >= MAX_CREATED_NODES) {
            ++instancesLeftOut;
            continue;
        }
        if (reserveNodes(treeNodeCount(*node)))
            createNode(*node, parent);
    }
}

bool SceneGraphCreator::isEnvironmentAmbientNode(const Daskel::Node& node) const
{
    // The form the exporter writes: a top node of that name without id,
    // transform or children, holding one instance of its ambient light.
    if (node.name != ENVIRONMENT_AMBIENT_LIGHT || !node.originalId.empty() || node.transformations().getCount() != 0 ||
        node.childNodes().getCount() != 0 || node.instanceNodes().getCount() != 0 ||
        node.instanceGeometries().getCount() != 0 || node.instanceControllers().getCount() != 0 ||
        node.instanceCameras().getCount() != 0 || node.instanceLights().getCount() != 1 || node.instanceLights()[0] == nullptr)
        return false;
    const Daskel::UniqueId& target = node.instanceLights()[0]->targetId;
    if (documentImporter->skyLightParameters.contains(target))
        return false;
    const auto place = documentImporter->lightPlaces.find(target);
    if (place == documentImporter->lightPlaces.end())
        return false;
    const Daskel::Light& light = documentImporter->lights[place->second];
    return light.lightType == Daskel::Light::AMBIENT_LIGHT && light.originalId == ENVIRONMENT_AMBIENT_LIGHT;
}

void SceneGraphCreator::setNameAndTransform(const Daskel::Node& node, ImpNode* impNode)
{
    if (!node.name.empty())
        impNode->SetName(utf8ToWideString(node.name).c_str(), 1);
    Orvane::Math::Matrix4 m;
    node.getTransformationMatrix(m);
    Matrix3 tm;
    tm.ClearIdentFlag(POS_IDENT | ROT_IDENT | SCL_IDENT);
    convertMatrix(tm, m);
    if (!isFinite(tm)) {
        warnOnce(nodeReferrer(node) +
                 u": its transform is no finite number (NaN, infinite, or past the float range in host units) and is "
                 u"left out: the node stands at its parent's origin.");
        tm.IdentityMatrix();
    }
    impNode->SetTransform(0, tm);
}

void SceneGraphCreator::nameUnnamed(const Daskel::Node& node, INode* inode, INode* holder)
{
    // A node that neither the document nor its object names is named as an instance's node
    // is: after what holds it (a scene's top node after "node"), with its number there.
    const MCHAR* given = inode->GetName();
    if (given != nullptr && *given != 0)
        return;
    std::u16string name = utf8ToWideString(node.sid);
    if (name.empty()) {
        const MCHAR* held = holder != nullptr ? holder->GetName() : nullptr;
        name = held != nullptr && *held != 0 ? std::u16string(held) : std::u16string(u"node");
        const int number = holder != nullptr ? holder->NumberOfChildren() + 1 : ++topNodes;
        name += utf8ToWideString(std::to_string(number));
    }
    inode->SetName(name.c_str());
}

std::u16string SceneGraphCreator::nodeReferrer(const Daskel::Node& node)
{
    return u"Node \"" + utf8ToWideString(node.name.empty() ? node.originalId : node.name) + u"\"";
}

Object* SceneGraphCreator::instantiatedObject(const Daskel::UniqueId& id) const
{
    auto it = documentImporter->maxObjects.find(id);
    return it != documentImporter->maxObjects.end() && it->second != nullptr ? it->second
                                                                              : documentImporter->dummyObject;
}

void SceneGraphCreator::recordMaterialBindings(const Daskel::MaterialBindingArray& bindings, INode* node)
{
    if (bindings.empty())
        return;
    std::vector<Daskel::MaterialBinding>& copies = addNodeMaterialBindings(node);
    for (const Daskel::MaterialBinding& binding : bindings)
        copies.push_back(binding);
}

void SceneGraphCreator::recordControllerBindings(const Daskel::InstanceController& instance, INode* node)
{
    recordMaterialBindings(instance.materialBindings, node);
    if (instance.skinController.isValid())
        documentImporter->nodeSkinControllers[node] = instance.skinController;
    auto skin = documentImporter->skinControllers.find(instance.targetId);
    if (skin != documentImporter->skinControllers.end() &&
        skin->second->source.classId == Daskel::ClassIds::CONTROLLER)
        documentImporter->skinSourceNodes[skin->second->source] = node;
}

ImpNode* SceneGraphCreator::beginNode(const Daskel::Node& node)
{
    // The node's transform is in its own document's unit.
    documentImporter->useDocument(node.getUniqueId().fileId);
    nodesBeingCreated.insert(node.getUniqueId());
    const bool single = instanceCount(node) == 1;
    ImpInterface* imp = documentImporter->importInterface;
    ImpNode* impNode = imp->CreateNode();
    setNameAndTransform(node, impNode);
    INode* inode = impNode->GetINode();
    if (!single) {
        imp->AddNodeToScene(impNode);
        impNode->Reference(documentImporter->dummyObject);
        if (node.type == Daskel::Node::JOINT)
            inode->ShowBone(1);
    }

    // The host node of one instance: the node itself, or a child named after what it
    // instances, else after the node with the instance's number.
    uint64_t number = 0;
    auto instance = [&](const Daskel::UniqueId& id, bool held, const char16_t* kind) {
        if (!held)
            warnBrokenReference(nodeReferrer(node), kind, id);
        ++number;
        std::string name = instancedObjectName(id);
        ImpNode* host = impNode;
        if (!single) {
            host = imp->CreateNode();
            if (name.empty())
                name = (node.name.empty() ? node.originalId : node.name) + std::to_string(number);
            host->SetName(utf8ToWideString(name).c_str(), 1);
        } else if (node.name.empty() && !name.empty()) {
            host->SetName(utf8ToWideString(name).c_str(), 1);
        }
        host->Reference(instantiatedObject(id));
        documentImporter->instantiatedObjectIds[host->GetINode()] = id;
        addInstancingNode(id, host->GetINode());
        if (!single)
            inode->AttachChild(host->GetINode(), 0);
        return host->GetINode();
    };
    // A mesh, camera or light of another document stands and looks along that document's axes,
    // as its nodes do.
    auto instanceInItsAxes = [&](const Daskel::UniqueId& id, bool held, const char16_t* kind) {
        INode* shown = instance(id, held, kind);
        if (shown->GetObjectRef() != documentImporter->dummyObject)
            turnToDocumentAxes(shown, node.getUniqueId().fileId, id.fileId);
        return shown;
    };
    for (const Daskel::InstanceGeometry* g : node.instanceGeometries())
        recordMaterialBindings(
            g->materialBindings,
            instanceInItsAxes(g->targetId, documentImporter->heldGeometries.contains(g->targetId), u"geometry"));
    for (const Daskel::InstanceController* c : node.instanceControllers())
        recordControllerBindings(
            *c, instance(c->targetId, documentImporter->heldControllers.contains(c->targetId), u"controller"));
    for (const Daskel::InstanceCamera* c : node.instanceCameras())
        instanceInItsAxes(c->targetId, documentImporter->maxObjects.contains(c->targetId), u"camera");
    for (const Daskel::InstanceLight* l : node.instanceLights())
        instanceInItsAxes(l->targetId, documentImporter->maxObjects.contains(l->targetId), u"light");
    return impNode;
}

void SceneGraphCreator::finishNode(const Daskel::Node& node, INode* parent, INode* inode)
{
    documentImporter->maxNodes[node.getUniqueId()] = inode;
    parent->AttachChild(inode, 0);
    nodesBeingCreated.erase(node.getUniqueId());
}

ImpNode* SceneGraphCreator::createNode(const Daskel::Node& top, INode* topParent)
{
    // Children and instantiated nodes nest as deep as a document chains them: the walk
    // keeps its own list of nodes under way instead of a call per level.
    struct Frame {
        const Daskel::Node* node;
        INode* parent;
        ImpNode* impNode;
        uint64_t child = 0;
        uint64_t instance = 0;
    };
    auto begin = [this](const Daskel::Node& node, INode* parent, bool first = false) {
        ImpNode* impNode = beginNode(node);
        nameUnnamed(node, impNode->GetINode(), first ? nullptr : parent);
        return Frame{&node, parent, impNode, 0, 0};
    };
    std::vector<Frame> frames;
    frames.push_back(begin(top, topParent, true));
    ImpNode* created = nullptr;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const Daskel::Node& node = *frame.node;
        ImpNode* impNode = frame.impNode;
        if (frame.child < node.childNodes().getCount()) {
            const Daskel::Node* child = node.childNodes()[frame.child++];
            if (child != nullptr)
                frames.push_back(begin(*child, impNode->GetINode()));
            continue;
        }
        if (frame.instance < node.instanceNodes().getCount()) {
            const Daskel::InstanceNode* instanceNode = node.instanceNodes()[frame.instance++];
            if (instanceNode == nullptr)
                continue;
            const Daskel::UniqueId& id = instanceNode->targetId;
            auto done = documentImporter->maxNodes.find(id);
            const bool created = done != documentImporter->maxNodes.end() && done->second != nullptr;
            auto described = documentImporter->frameworkNodes.find(id);
            if (!created && (described == documentImporter->frameworkNodes.end() || described->second == nullptr)) {
                warnBrokenReference(nodeReferrer(node), u"node", id);
                continue;
            }
            if (!created && nodesBeingCreated.contains(id)) {
                // The instanced node holds this one: its instance would repeat without end.
                const Daskel::Node& target = *described->second;
                warnOnce(nodeReferrer(node) + u" instances node \"" +
                         utf8ToWideString(target.name.empty() ? target.originalId : target.name) +
                         u"\", which holds it: the instance would repeat without end and is left out.");
                continue;
            }
            // Taken whole or left out whole: a clone makes the subtree it copies, a first
            // instance its tree of child nodes. A node of another document stands in that
            // document's axes.
            const uint64_t count = created ? subtreeNodeCount(done->second) : treeNodeCount(*described->second);
            ImpNode* axisNode = nullptr;
            if (!takeNodes(count, impNode->GetINode(), node.getUniqueId().fileId, id.fileId, axisNode))
                continue;
            ImpNode* under = axisNode != nullptr ? axisNode : impNode;
            if (created) {
                cloneNode(under, done->second);
                continue;
            }
            frames.push_back(begin(*described->second, under->GetINode()));
            continue;
        }
        finishNode(node, frame.parent, impNode->GetINode());
        created = impNode;
        frames.pop_back();
    }
    return created;
}

uint64_t SceneGraphCreator::subtreeNodeCount(INode* top)
{
    // A finished node's subtree takes no more nodes: what is made after it goes below nodes
    // still under way.
    auto [kept, added] = subtreeNodeCounts.try_emplace(top, 0);
    if (!added)
        return kept->second;
    std::vector<INode*> pending{top};
    uint64_t count = 0;
    while (!pending.empty()) {
        INode* next = pending.back();
        pending.pop_back();
        ++count;
        for (int i = next->NumberOfChildren(); i-- > 0;)
            pending.push_back(next->GetChildNode(i));
    }
    kept->second = count;
    return count;
}

bool SceneGraphCreator::cloneNode(ImpNode* parent, INode* source)
{
    // Depth first, each clone before its children, with a list of its own: the source
    // may be as deep as the instance chains that built it.
    std::vector<std::pair<ImpNode*, INode*>> pending{{parent, source}};
    while (!pending.empty()) {
        auto [cloneParent, original] = pending.back();
        pending.pop_back();
        ImpNode* clone = documentImporter->importInterface->CreateNode();
        documentImporter->importInterface->AddNodeToScene(clone);
        INode* cloneINode = clone->GetINode();
        clone->Reference(original->GetObjectRef());
        cloneINode->SetTMController(original->GetTMController());
        clone->SetName(original->GetName(), 1);
        // A pivot turns the object of a geometry of another document's axes.
        cloneINode->SetObjOffsetPos(original->GetObjOffsetPos());
        cloneINode->SetObjOffsetRot(original->GetObjOffsetRot());
        cloneINode->SetObjOffsetScale(original->GetObjOffsetScale());
        addClonedNode(cloneINode, original);
        // The controller is shared: keeping the clone's world transform would rewrite it,
        // and move the source with it. The clone sits under its parent as the source does.
        cloneParent->GetINode()->AttachChild(cloneINode, 0);
        const Daskel::UniqueId id = getInstantiatedObjectId(original);
        if (id.classId != 0) {
            addInstancingNode(id, cloneINode);
            documentImporter->instantiatedObjectIds[cloneINode] = id;
        }
        if (auto bound = documentImporter->nodeSkinControllers.find(original);
            bound != documentImporter->nodeSkinControllers.end()) {
            const Daskel::UniqueId skin = bound->second;
            documentImporter->nodeSkinControllers[cloneINode] = skin;
        }
        for (int i = original->NumberOfChildren(); i-- > 0;)
            pending.emplace_back(clone, original->GetChildNode(i));
    }
    return true;
}

}  // namespace Tavrin
