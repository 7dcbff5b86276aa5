#include "framework/Node.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Daskel {

namespace {

// A node's block of arrays, made when first asked for. Every array starts empty of itself:
// the block needs no clearing first.
template <typename Block>
Block& madeBlock(std::unique_ptr<Block>& block) {
    if (block == nullptr) {
        block.reset(new Block);
    }
    return *block;
}

// The block, or one shared empty block: empty arrays allocate nothing, so it is never written to.
template <typename Block>
const Block& readBlock(const std::unique_ptr<Block>& block) {
    static const Block empty;
    return block != nullptr ? *block : empty;
}

// A loaded tree's objects were made in document order and go in the reverse: the leaf that
// goes after this one, and what it holds, lie mostly in the kilobyte below this one. Fetched
// while this one goes, they do not each wait on memory in turn.
constexpr uintptr_t PREFETCHED_BELOW = 1024;
constexpr uintptr_t CACHE_LINE = 64;

void prefetchBelow(const Node* node) {
    const auto address = reinterpret_cast<uintptr_t>(node);
    for (uintptr_t offset = CACHE_LINE; offset <= PREFETCHED_BELOW && offset <= address; offset += CACHE_LINE) {
        __builtin_prefetch(reinterpret_cast<const void*>(address - offset));
    }
}

// The first element of an array goes in the slot its block of arrays keeps for it.
template <typename T>
void appendInSlot(PointerArray<T>& array, T*& slot, T* element) {
    if (array.getData() == nullptr) {
        array.useBlock(&slot, 1);
    }
    array.append(element);
}

}  // namespace

Node::Contents& Node::contents() { return madeBlock(mContents); }
const Node::Contents& Node::readContents() const { return readBlock(mContents); }
Node::OtherInstances& Node::otherInstances() { return madeBlock(mOtherInstances); }
const Node::OtherInstances& Node::readOtherInstances() const { return readBlock(mOtherInstances); }

// The node owns what it is given from the call on: what cannot be kept for want of memory
// goes with the failure.
void Node::appendTransformation(Transformation* transformation) {
    std::unique_ptr<Transformation> given(transformation);
    Contents& block = contents();
    appendInSlot(block.transformations, block.firstTransformation, given.get());
    given.release();
}

void Node::appendInstanceGeometry(InstanceGeometry* instance) {
    std::unique_ptr<InstanceGeometry> given(instance);
    Contents& block = contents();
    appendInSlot(block.instanceGeometries, block.firstInstanceGeometry, given.get());
    given.release();
}

Node::Node(const Node& other, WithoutChildren)
    : ObjectTemplate(other), originalId(other.originalId), name(other.name), type(other.type), sid(other.sid) {
    if (other.mContents != nullptr) {
        Contents& mine = contents();
        mine.transformations.cloneElements(other.mContents->transformations);
        mine.instanceGeometries.cloneElements(other.mContents->instanceGeometries);
    }
    if (other.mOtherInstances != nullptr) {
        OtherInstances& mine = otherInstances();
        const OtherInstances& theirs = *other.mOtherInstances;
        mine.instanceNodes.cloneElements(theirs.instanceNodes);
        mine.instanceCameras.cloneElements(theirs.instanceCameras);
        mine.instanceLights.cloneElements(theirs.instanceLights);
        mine.instanceControllers.cloneElements(theirs.instanceControllers);
    }
}

// Subtrees nest as deep as their document: they are copied and taken apart with lists
// of their own, not a call per level.
Node::Node(const Node& other) : Node(other, WithoutChildren{}) {
    std::vector<std::pair<const Node*, Node*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        const PointerArray<Node>& sourceChildren = source->childNodes();
        if (sourceChildren.getCount() == 0) {
            continue;
        }
        PointerArray<Node>& copyChildren = copy->childNodes();
        copyChildren.reserve(sourceChildren.getCount());
        for (const Node* child : sourceChildren) {
            // Owned by the copy as soon as it exists, so a throwing copy leaves nothing unowned.
            Node* childCopy = child != nullptr ? new Node(*child, WithoutChildren{}) : nullptr;
            copyChildren.append(childCopy);
            if (child != nullptr) {
                pending.emplace_back(child, childCopy);
            }
        }
    }
}

// Runs while an exception unwinds too (out of memory among them), so it takes nothing
// from the allocator. The way back up is kept in the nodes themselves: the slot a child
// leaves in its parent's block holds the parent's own parent until the parent is done.
// A node without its block of arrays has no children and needs no slot.
Node::~Node() {
    Node* parent = nullptr;
    Node* node = this;
    while (true) {
        if (node->mContents != nullptr && node->mContents->childNodes.getCount() != 0) {
            PointerArray<Node>& children = node->mContents->childNodes;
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
        const PointerArray<Node>& upChildren = up->mContents->childNodes;
        parent = upChildren.getData()[upChildren.getCount()];
        prefetchBelow(node);
        delete node;
        node = up;
    }
}

void Node::getTransformationMatrix(Orvane::Math::Matrix4& result) const {
    result = composeTransformations(transformations());
}

}  // namespace Daskel
