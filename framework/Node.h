// Scene nodes: identity, transformations, instances and child nodes, all owned by the node.
#pragma once

#include "framework/Arrays.h"
#include "framework/Instances.h"
#include "framework/Matrix4.h"
#include "framework/Object.h"
#include "framework/Transformation.h"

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
    // In document order.
    PointerArray<Transformation> transformations;
    PointerArray<InstanceGeometry> instanceGeometries;
    PointerArray<InstanceNode> instanceNodes;
    PointerArray<InstanceCamera> instanceCameras;
    PointerArray<InstanceLight> instanceLights;
    PointerArray<InstanceController> instanceControllers;
    // In document order.
    PointerArray<Node> childNodes;

private:
    // Copies all but the children.
    struct WithoutChildren {};
    Node(const Node& other, WithoutChildren);
};

}  // namespace Daskel
