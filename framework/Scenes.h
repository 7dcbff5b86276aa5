// Visual scenes, libraries of nodes and the document's scene element.
#pragma once

#include "framework/Instances.h"
#include "framework/Node.h"

#include <memory>
#include <string>

namespace Daskel {

// A visual scene and its root nodes.
class VisualScene : public ObjectTemplate<ClassIds::VISUAL_SCENE> {
public:
    explicit VisualScene(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    // Copies the id and name and makes a new copy of each root node.
    VisualScene(const VisualScene& other);
    VisualScene& operator=(const VisualScene&) = delete;
    ~VisualScene() override = default;

    // Left empty by the loader.
    std::string name;
    // Owned root nodes.
    PointerArray<Node> rootNodes;
};

// The nodes of one library_nodes element.
class LibraryNodes {
public:
    LibraryNodes() = default;
    // Makes a new copy of each node.
    LibraryNodes(const LibraryNodes& other);
    LibraryNodes& operator=(const LibraryNodes&) = delete;
    virtual ~LibraryNodes() = default;

    // Owned nodes.
    PointerArray<Node> nodes;
};

// The document's scene element.
class Scene : public ObjectTemplate<ClassIds::SCENE> {
public:
    explicit Scene(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override = default;

    // Null when the scene has no instance_visual_scene.
    std::unique_ptr<InstanceVisualScene> instanceVisualScene;
    // Null when the scene has no instance_kinematics_scene.
    std::unique_ptr<InstanceKinematicsScene> instanceKinematicsScene;
};

}  // namespace Daskel
