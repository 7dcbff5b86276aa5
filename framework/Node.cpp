#include "framework/Node.h"

namespace Daskel {

Node::Node(const Node& other)
    : ObjectTemplate(other), originalId(other.originalId), name(other.name), type(other.type), sid(other.sid) {
    transformations.cloneElements(other.transformations);
    instanceGeometries.cloneElements(other.instanceGeometries);
    instanceNodes.cloneElements(other.instanceNodes);
    instanceCameras.cloneElements(other.instanceCameras);
    instanceLights.cloneElements(other.instanceLights);
    instanceControllers.cloneElements(other.instanceControllers);
    childNodes.cloneElements(other.childNodes);
}

void Node::getTransformationMatrix(Orvane::Math::Matrix4& result) const {
    result = composeTransformations(transformations);
}

}  // namespace Daskel
