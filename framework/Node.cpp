#include "framework/Node.h"

#include <utility>
#include <vector>

namespace Daskel {

Node::Node(const Node& other, WithoutChildren)
    : ObjectTemplate(other), originalId(other.originalId), name(other.name), type(other.type), sid(other.sid) {
    transformations.cloneElements(other.transformations);
    instanceGeometries.cloneElements(other.instanceGeometries);
    instanceNodes.cloneElements(other.instanceNodes);
    instanceCameras.cloneElements(other.instanceCameras);
    instanceLights.cloneElements(other.instanceLights);
    instanceControllers.cloneElements(other.instanceControllers);
}

// Subtrees nest as deep as their document: they are copied and taken apart with lists
// of their own, not a call per level.
Node::Node(const Node& other) : Node(other, WithoutChildren{}) {
    std::vector<std::pair<const Node*, Node*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        copy->childNodes.reserve(source->childNodes.getCount());
        for (const Node* child : source->childNodes) {
            // Owned by the copy as soon as it exists, so a throwing copy leaves nothing unowned.
            Node* childCopy = child != nullptr ? new Node(*child, WithoutChildren{}) : nullptr;
            copy->childNodes.append(childCopy);
            if (child != nullptr) {
                pending.emplace_back(child, childCopy);
            }
        }
    }
}

// Runs while an exception unwinds too (out of memory among them), so it takes nothing
// from the allocator. The way back up is kept in the nodes themselves: the slot a child
// leaves in its parent's block holds the parent's own parent until the parent is done.
Node::~Node() {
    Node* parent = nullptr;
    Node* node = this;
    while (true) {
        PointerArray<Node>& children = node->childNodes;
        if (children.getCount() != 0) {
            const uint64_t last = children.getCount() - 1;
            Node* child = children[last];
            children[last] = parent;
            children.setCount(last);
            if (child != nullptr) {
                parent = node;
                node = child;
            }
            continue;
        }
        if (node == this) {
            break;
        }
        // A leaf: its own destructor finds no children.
        Node* up = parent;
        parent = up->childNodes.getData()[up->childNodes.getCount()];
        delete node;
        node = up;
    }
}

void Node::getTransformationMatrix(Orvane::Math::Matrix4& result) const {
    result = composeTransformations(transformations);
}

}  // namespace Daskel
