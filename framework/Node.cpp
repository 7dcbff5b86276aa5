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

Node::~Node() {
    std::vector<Node*> pending;
    auto takeChildren = [&pending](Node& node) {
        for (Node* child : node.childNodes) {
            if (child != nullptr) {
                pending.push_back(child);
            }
        }
        node.childNodes.setCount(0);
    };
    takeChildren(*this);
    while (!pending.empty()) {
        Node* next = pending.back();
        pending.pop_back();
        takeChildren(*next);
        delete next;
    }
}

void Node::getTransformationMatrix(Orvane::Math::Matrix4& result) const {
    result = composeTransformations(transformations);
}

}  // namespace Daskel
