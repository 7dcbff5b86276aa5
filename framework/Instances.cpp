/*
 * Copies material bindings and kinematics scene instances, duplicating their arrays through
 * cloneArray, which is called on the source and takes the destination as its argument.
 */
#include "framework/Instances.h"

namespace Daskel {

MaterialBinding::MaterialBinding(const MaterialBinding& other)
    : materialId(other.materialId), material(other.material), name(other.name) {
    other.textureCoordinateBindings.cloneArray(textureCoordinateBindings);
}

MaterialBinding& MaterialBinding::operator=(const MaterialBinding& other) {
    // Assigning a binding to itself must skip the copy, or cloneArray would get one array as both
    // source and destination.
    if (this != &other) {
        materialId = other.materialId;
        material = other.material;
        name = other.name;
        other.textureCoordinateBindings.cloneArray(textureCoordinateBindings);
    }
    return *this;
}

InstanceKinematicsScene::InstanceKinematicsScene(const InstanceKinematicsScene& other)
    : InstanceBase(other), reserved(other.reserved) {
    other.boundNodes.cloneArray(boundNodes);
    other.nodeLinkBindings.cloneArray(nodeLinkBindings);
}

}  // namespace Daskel
