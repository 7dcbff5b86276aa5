#include "importer/SceneGraphCreator.h"

#include "importer/DocumentImporter.h"
#include "plugin/Plugin.h"

#include "host/sdk/ImportInterface.h"

namespace Tavrin {

bool NodeImporter::importNodes(const Daskel::PointerArray<Daskel::Node>& nodes)
{
    for (const Daskel::Node* node : nodes)
        importNode(node);
    return true;
}

bool NodeImporter::importNode(const Daskel::Node* node)
{
    if (node == nullptr)
        return true;
    documentImporter->frameworkNodes[node->getUniqueId()] = node;
    for (const Daskel::Node* child : node->childNodes)
        importNode(child);
    return true;
}

LibraryNodesImporter::LibraryNodesImporter(DocumentImporter* documentImporter, const Daskel::LibraryNodes& libraryNodes)
    : NodeImporter(documentImporter)
{
    documentImporter->libraryNodes.push_back(std::make_unique<Daskel::LibraryNodes>(libraryNodes));
    libraryNodesCopy = documentImporter->libraryNodes.back().get();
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
    if (!isIdentity(upAxisMatrix)) {
        ImpNode* upAxisNode = documentImporter->importInterface->CreateNode();
        upAxisNode->SetName(u"upaxis", 1);
        Matrix3 tm;
        tm.ClearIdentFlag(POS_IDENT | ROT_IDENT | SCL_IDENT);
        convertMatrix(tm, upAxisMatrix);
        upAxisNode->SetTransform(0, tm);
        upAxisNode->Reference(documentImporter->dummyObject);
        top->AttachChild(upAxisNode->GetINode(), 0);
        top = upAxisNode->GetINode();
    }
    createNodes(visualScene->rootNodes, top);
    return true;
}

void SceneGraphCreator::createNodes(const Daskel::PointerArray<Daskel::Node>& nodes, INode* parent)
{
    for (const Daskel::Node* node : nodes)
        if (node != nullptr)
            createNode(*node, parent);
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
    impNode->SetTransform(0, tm);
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
    auto skin = documentImporter->skinControllers.find(instance.targetId);
    if (skin != documentImporter->skinControllers.end() &&
        skin->second->source.classId == Daskel::ClassIds::CONTROLLER)
        documentImporter->skinSourceNodes[skin->second->source] = node;
}

ImpNode* SceneGraphCreator::createNode(const Daskel::Node& node, INode* parent)
{
    nodesBeingCreated.insert(node.getUniqueId());
    const uint64_t instanceCount = node.instanceGeometries.getCount() + node.instanceControllers.getCount() +
                                   node.instanceCameras.getCount() + node.instanceLights.getCount();
    ImpInterface* imp = documentImporter->importInterface;
    ImpNode* impNode = imp->CreateNode();
    setNameAndTransform(node, impNode);
    INode* inode = impNode->GetINode();

    // Records one instance on the host node that stands for it.
    auto instance = [&](const Daskel::UniqueId& id, ImpNode* on, bool nameFromObject) {
        Object* object = instantiatedObject(id);
        on->Reference(object);
        if (nameFromObject && object != documentImporter->dummyObject && node.name.empty()) {
            const std::string objectName = getObjectName(object);
            if (!objectName.empty())
                on->SetName(utf8ToWideString(objectName).c_str(), 1);
        }
        documentImporter->instantiatedObjectIds[on->GetINode()] = id;
        addInstancingNode(id, on->GetINode());
    };
    auto eachInstance = [&](ImpNode* on, bool single) {
        for (const Daskel::InstanceGeometry* g : node.instanceGeometries) {
            ImpNode* target = single ? on : imp->CreateNode();
            instance(g->targetId, target, single);
            recordMaterialBindings(g->materialBindings, target->GetINode());
            if (!single)
                inode->AttachChild(target->GetINode(), 0);
        }
        for (const Daskel::InstanceController* c : node.instanceControllers) {
            ImpNode* target = single ? on : imp->CreateNode();
            instance(c->targetId, target, single);
            recordControllerBindings(*c, target->GetINode());
            if (!single)
                inode->AttachChild(target->GetINode(), 0);
        }
        for (const Daskel::InstanceCamera* c : node.instanceCameras) {
            ImpNode* target = single ? on : imp->CreateNode();
            instance(c->targetId, target, single);
            if (!single)
                inode->AttachChild(target->GetINode(), 0);
        }
        for (const Daskel::InstanceLight* l : node.instanceLights) {
            ImpNode* target = single ? on : imp->CreateNode();
            instance(l->targetId, target, single);
            if (!single)
                inode->AttachChild(target->GetINode(), 0);
        }
    };

    if (instanceCount == 1) {
        eachInstance(impNode, true);
    } else {
        imp->AddNodeToScene(impNode);
        impNode->Reference(documentImporter->dummyObject);
        if (node.type == Daskel::Node::JOINT)
            inode->ShowBone(1);
        eachInstance(impNode, false);
    }
    createNodes(node.childNodes, inode);
    createInstanceNodes(node.instanceNodes, impNode);
    documentImporter->maxNodes[node.getUniqueId()] = inode;
    parent->AttachChild(inode, 0);
    nodesBeingCreated.erase(node.getUniqueId());
    return impNode;
}

bool SceneGraphCreator::createInstanceNodes(const Daskel::PointerArray<Daskel::InstanceNode>& instances,
                                            ImpNode* impNode)
{
    for (const Daskel::InstanceNode* instanceNode : instances) {
        if (instanceNode == nullptr)
            continue;
        const Daskel::UniqueId& id = instanceNode->targetId;
        auto created = documentImporter->maxNodes.find(id);
        if (created != documentImporter->maxNodes.end() && created->second != nullptr) {
            cloneNode(impNode, created->second);
            continue;
        }
        auto described = documentImporter->frameworkNodes.find(id);
        if (described != documentImporter->frameworkNodes.end() && described->second != nullptr &&
            !nodesBeingCreated.contains(id))
            createNode(*described->second, impNode->GetINode());
    }
    return true;
}

bool SceneGraphCreator::cloneNode(ImpNode* parent, INode* source)
{
    ImpNode* clone = documentImporter->importInterface->CreateNode();
    documentImporter->importInterface->AddNodeToScene(clone);
    INode* cloneINode = clone->GetINode();
    clone->Reference(source->GetObjectRef());
    cloneINode->SetTMController(source->GetTMController());
    clone->SetName(source->GetName(), 1);
    addClonedNode(cloneINode, source);
    // The controller is shared: keeping the clone's world transform would rewrite it,
    // and move the source with it. The clone sits under its parent as the source does.
    parent->GetINode()->AttachChild(cloneINode, 0);
    const Daskel::UniqueId id = getInstantiatedObjectId(source);
    if (id.classId != 0) {
        addInstancingNode(id, cloneINode);
        documentImporter->instantiatedObjectIds[cloneINode] = id;
    }
    for (int i = 0; i < source->NumberOfChildren(); ++i)
        cloneNode(clone, source->GetChildNode(i));
    return true;
}

}  // namespace Tavrin
