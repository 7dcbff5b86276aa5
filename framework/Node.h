// Scene nodes: identity, transformations, instances and child nodes, all owned by the node.
#pragma once

#include "framework/Arrays.h"
#include "framework/Instances.h"
#include "framework/Matrix4.h"
#include "framework/Object.h"
#include "framework/Transformation.h"

#include <memory>
#include <string>

namespace Daskel {

// A COLLADA node; destroying it destroys the whole subtree.
class Node : public ObjectTemplate<ClassIds::NODE> {
public:
    // Kind of node.
    enum NodeType : int32_t {
        NODE = 0,
        JOINT = 1,
    };

    // Empty texts, kind node, empty arrays.
    explicit Node(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    // Deep copy: transformations and instances cloned, the children's subtrees copied.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    ~Node() override;

    // The product of the transformations in document order (lookat and skew skipped).
    void getTransformationMatrix(Orvane::Math::Matrix4& result) const;

    // The element's id attribute; empty when it has none.
    std::string originalId;
    // The name attribute, else the id.
    std::string name;
    // Node or joint.
    NodeType type = NODE;
    // A joint's sid attribute, else its id; empty for other nodes.
    std::string sid;
    // The arrays below live in two blocks, each made the first time a non-const getter of one
    // of its arrays is called: the transformations, geometry instances and children most nodes
    // have, and the other instances. A node that has none of them costs two pointers. Const
    // getters of a node without the block see shared empty arrays.
    // In document order.
    PointerArray<Transformation>& transformations() { return contents().transformations; }
    const PointerArray<Transformation>& transformations() const { return readContents().transformations; }
    PointerArray<InstanceGeometry>& instanceGeometries() { return contents().instanceGeometries; }
    const PointerArray<InstanceGeometry>& instanceGeometries() const { return readContents().instanceGeometries; }
    PointerArray<InstanceNode>& instanceNodes() { return otherInstances().instanceNodes; }
    const PointerArray<InstanceNode>& instanceNodes() const { return readOtherInstances().instanceNodes; }
    PointerArray<InstanceCamera>& instanceCameras() { return otherInstances().instanceCameras; }
    const PointerArray<InstanceCamera>& instanceCameras() const { return readOtherInstances().instanceCameras; }
    PointerArray<InstanceLight>& instanceLights() { return otherInstances().instanceLights; }
    const PointerArray<InstanceLight>& instanceLights() const { return readOtherInstances().instanceLights; }
    PointerArray<InstanceController>& instanceControllers() { return otherInstances().instanceControllers; }
    const PointerArray<InstanceController>& instanceControllers() const {
        return readOtherInstances().instanceControllers;
    }
    // Append to the transformations and the geometry instances. The first of each lies in
    // the block of arrays itself (its array's flag bit 0 is clear until a second one comes):
    // most nodes hold at most one of each, and so take no block for it.
    void appendTransformation(Transformation* transformation);
    void appendInstanceGeometry(InstanceGeometry* instance);
    // In document order.
    PointerArray<Node>& childNodes() { return contents().childNodes; }
    const PointerArray<Node>& childNodes() const { return readContents().childNodes; }
    // Whether a block of arrays exists (a node without one has no transformations, instances or children).
    bool hasContents() const { return mContents != nullptr || mOtherInstances != nullptr; }

private:
    struct Contents {
        Contents() = default;
        Contents(const Contents&) = delete;
        Contents& operator=(const Contents&) = delete;
        // First slots of the two arrays below, before them so that they outlast them.
        Transformation* firstTransformation = nullptr;
        InstanceGeometry* firstInstanceGeometry = nullptr;
        PointerArray<Transformation> transformations;
        PointerArray<InstanceGeometry> instanceGeometries;
        PointerArray<Node> childNodes;
    };
    struct OtherInstances {
        PointerArray<InstanceNode> instanceNodes;
        PointerArray<InstanceCamera> instanceCameras;
        PointerArray<InstanceLight> instanceLights;
        PointerArray<InstanceController> instanceControllers;
    };

    Contents& contents();
    const Contents& readContents() const;
    OtherInstances& otherInstances();
    const OtherInstances& readOtherInstances() const;

    std::unique_ptr<Contents> mContents;
    std::unique_ptr<OtherInstances> mOtherInstances;

    // Copies all but the children.
    struct WithoutChildren {};
    Node(const Node& other, WithoutChildren);
};

}  // namespace Daskel
