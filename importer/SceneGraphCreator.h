// The node hierarchy: framework nodes recorded while the first load
// delivers them, and host nodes created from the chosen visual scene.
#pragma once

#include "framework/Matrix4.h"
#include "framework/Node.h"
#include "framework/Scenes.h"
#include "importer/ImporterBase.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <set>
#include <unordered_map>

class ImpNode;

namespace Tavrin {

// Records framework nodes by unique id.
class NodeImporter : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    // Each node and its children, depth first; true.
    bool importNodes(const Daskel::PointerArray<Daskel::Node>& nodes);
    bool importNode(const Daskel::Node* node);
};

class VisualSceneImporter : public NodeImporter {
public:
    using NodeImporter::NodeImporter;
};

// Creates the host nodes of one visual scene.
class SceneGraphCreator : public ImporterBase {
public:
    SceneGraphCreator(DocumentImporter* documentImporter, const Daskel::VisualScene* visualScene,
                      const Orvane::Math::Matrix4& upAxisMatrix);
    bool create();

    static bool isIdentity(const Orvane::Math::Matrix4& matrix);

    // The most host nodes one import creates. Each instance of a node (and each top
    // node) is taken whole or, past the bound, left out whole, before its nodes are
    // made; the log says how many were left out.
    static constexpr uint64_t MAX_CREATED_NODES = 50000;

private:
    void createNodes(const Daskel::PointerArray<Daskel::Node>& nodes, INode* parent);
    // A node "upaxis" under the parent that turns what it holds; none for the identity.
    ImpNode* createAxisNode(INode* parent, const Orvane::Math::Matrix4& turn);
    // The node that turns content of document `inner` under a node of document `outer` into
    // the outer document's axes; none when the two have one up axis.
    ImpNode* createDocumentAxisNode(INode* parent, uint32_t outer, uint32_t inner);
    // Turns the object of a node of document `outer` that shows a geometry, camera or light of
    // document `inner` into the outer document's axes, by the node's pivot: the node's children stay.
    void turnToDocumentAxes(INode* node, uint32_t outer, uint32_t inner);
    // True for the node that our export writes only to carry the scene's
    // ambient light: its colour is the ambient colour, and it makes no host node.
    bool isEnvironmentAmbientNode(const Daskel::Node& node) const;
    // The node, its children and the nodes it instantiates, attached to the parent. The
    // caller has taken the nodes of its tree; its instances of nodes are weighed as they come.
    ImpNode* createNode(const Daskel::Node& top, INode* topParent);
    // The host node of one framework node with its instances, not yet attached.
    ImpNode* beginNode(const Daskel::Node& node);
    // A name for a node that is still without one, after what holds it (null: the scene).
    void nameUnnamed(const Daskel::Node& node, INode* inode, INode* holder);
    // Records the finished node and attaches it.
    void finishNode(const Daskel::Node& node, INode* parent, INode* inode);
    bool cloneNode(ImpNode* parent, INode* source);
    // The geometries, controllers, cameras and lights the node instances.
    static uint64_t instanceCount(const Daskel::Node& node);
    // Host nodes that beginNode makes for the node: its own, and one per instance when it has several.
    static uint64_t ownNodeCount(const Daskel::Node& node);
    // Host nodes the node and its child nodes make, instances of nodes not counted.
    uint64_t treeNodeCount(const Daskel::Node& top);
    // Host nodes of a finished node's subtree, itself included: what a clone of it makes.
    uint64_t subtreeNodeCount(INode* top);
    // Takes `count` more nodes within the bound; false, and one more instance left out, past it.
    bool reserveNodes(uint64_t count);
    // Takes `count` nodes for content of document `inner` to go under `parent`, a node of
    // document `outer`, with the axis node that content then needs (null when none):
    // false, and nothing made, past the bound.
    bool takeNodes(uint64_t count, INode* parent, uint32_t outer, uint32_t inner, ImpNode*& axisNode);
    // The host nodes of skin joints that only a library of nodes holds.
    void createSkeletons(INode* parent);
    void setNameAndTransform(const Daskel::Node& node, ImpNode* impNode);
    // The object of an instance, or the dummy object.
    Object* instantiatedObject(const Daskel::UniqueId& id) const;
    // "Node \"name\"" (the id for a node without name), naming a node in warnings.
    static std::u16string nodeReferrer(const Daskel::Node& node);
    void recordMaterialBindings(const Daskel::MaterialBindingArray& bindings, INode* node);
    void recordControllerBindings(const Daskel::InstanceController& instance, INode* node);

    const Daskel::VisualScene* visualScene;
    // Top nodes named after the scene so far.
    int topNodes = 0;
    Orvane::Math::Matrix4 upAxisMatrix;
    // Nodes whose creation is under way: an instance_node that reaches one of them would
    // recreate it without end, so it is skipped as an unresolved reference is.
    std::set<Daskel::UniqueId> nodesBeingCreated;
    // Nodes created or promised to instances under way, and the instances left out.
    uint64_t nodesReserved = 0;
    uint64_t instancesLeftOut = 0;
    // treeNodeCount of the framework nodes asked so far.
    // One entry per node: it lives in the import's node tables' memory.
    std::pmr::unordered_map<const Daskel::Node*, uint64_t> treeNodeCounts;
    // subtreeNodeCount of the nodes cloned so far.
    std::unordered_map<INode*, uint64_t> subtreeNodeCounts;
};

}  // namespace Tavrin
