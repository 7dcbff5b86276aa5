// Instances of geometries, controllers, cameras, lights, nodes and scenes, with their material bindings.
#pragma once

#include "framework/Arrays.h"
#include "framework/Object.h"

#include <compare>
#include <string>

namespace Daskel {

// Binds a texture's texcoord semantic to a texture-coordinate input set.
class TextureCoordinateBinding {
public:
    TextureCoordinateBinding() = default;
    TextureCoordinateBinding(const TextureCoordinateBinding&) = default;
    TextureCoordinateBinding& operator=(const TextureCoordinateBinding&) = default;
    virtual ~TextureCoordinateBinding() = default;

    // Number the loader gave the semantic text; textures carry the same number.
    uint32_t textureMapId = 0;
    // The input_set attribute.
    uint64_t setIndex = 0;
    // The semantic attribute.
    std::string semantic;
};

// Maps one material symbol of a geometry to a material and texture-coordinate sets.
class MaterialBinding {
public:
    // Material id 0, invalid material, empty name and bindings.
    MaterialBinding() = default;
    // Copies the fields and clones the texture-coordinate bindings.
    MaterialBinding(const MaterialBinding& other);
    // Deep assignment, as the copy.
    MaterialBinding& operator=(const MaterialBinding& other);
    ~MaterialBinding() = default;

    // Number the loader gave the symbol; mesh primitives with that symbol carry it too.
    uint32_t materialId = 0;
    // The material the target attribute names.
    UniqueId material;
    // The symbol text.
    std::string name;
    // One per bind_vertex_input.
    Array<TextureCoordinateBinding> textureCoordinateBindings;
};

// The material bindings of an instance.
using MaterialBindingArray = Array<MaterialBinding>;

// An object that refers to another object by unique id.
template <ClassId CLASS_ID>
class InstanceBase : public ObjectTemplate<CLASS_ID> {
public:
    // Own id, name and the id of the instantiated object.
    explicit InstanceBase(const UniqueId& uniqueId, const std::string& name = std::string(),
                          const UniqueId& targetId = UniqueId::INVALID)
        : ObjectTemplate<CLASS_ID>(uniqueId), name(name), targetId(targetId) {}
    InstanceBase(const InstanceBase&) = default;
    InstanceBase& operator=(const InstanceBase&) = default;
    ~InstanceBase() override = default;

    // A new instance of the same class, copied field by field.
    virtual InstanceBase* clone() const { return new InstanceBase(*this); }

    // Instance name (per instance class).
    std::string name;
    // The object the instance refers to.
    UniqueId targetId;
};

// An instance that also carries material bindings.
template <ClassId CLASS_ID>
class InstanceBindingBase : public InstanceBase<CLASS_ID> {
public:
    // Own id, name and target; no bindings.
    explicit InstanceBindingBase(const UniqueId& uniqueId, const std::string& name = std::string(),
                                 const UniqueId& targetId = UniqueId::INVALID)
        : InstanceBase<CLASS_ID>(uniqueId, name, targetId) {}
    // Copies the fields and clones the bindings.
    InstanceBindingBase(const InstanceBindingBase& other) : InstanceBase<CLASS_ID>(other) {
        other.materialBindings.cloneArray(materialBindings);
    }
    InstanceBindingBase& operator=(const InstanceBindingBase&) = delete;
    ~InstanceBindingBase() override = default;

    // A new instance with its own copy of the bindings.
    InstanceBindingBase* clone() const override { return new InstanceBindingBase(*this); }

    // Owns nothing until bindings are allocated.
    MaterialBindingArray materialBindings;
};

// Instance of a camera (target class 390).
using InstanceCamera = InstanceBase<ClassIds::INSTANCE_CAMERA>;
// Instance of a light (target class 384).
using InstanceLight = InstanceBase<ClassIds::INSTANCE_LIGHT>;
// Instance of a node (target class 424); named by the element's name attribute.
using InstanceNode = InstanceBase<ClassIds::INSTANCE_NODE>;
// Instance of a visual scene (target class 425).
using InstanceVisualScene = InstanceBase<ClassIds::INSTANCE_VISUAL_SCENE>;
// Instance of a geometry (target class 359); named after the node that holds it.
using InstanceGeometry = InstanceBindingBase<ClassIds::INSTANCE_GEOMETRY>;
// Instance of a controller: its skin data (1001) while loading, the skin controller (399) after.
class InstanceController : public InstanceBindingBase<ClassIds::INSTANCE_CONTROLLER> {
public:
    using InstanceBindingBase::InstanceBindingBase;
    InstanceController* clone() const override { return new InstanceController(*this); }

    // Of a morph over a skin: the skin controller that this instance's skeleton binds, which
    // other instances of the morph may bind to other joints; invalid otherwise.
    UniqueId skinController;
};

// Which kinematics model and link a bound node follows.
struct NodeLinkBinding {
    // Ordered by node, then model index, then link number.
    friend constexpr std::strong_ordering operator<=>(const NodeLinkBinding&, const NodeLinkBinding&) = default;
    friend constexpr bool operator==(const NodeLinkBinding&, const NodeLinkBinding&) = default;

    // The bound node.
    UniqueId nodeUniqueId;
    // Position of the model in the kinematics scene's model list; all bits set when it is not there.
    uint64_t kinematicsModelIndex = 0;
    // A link number of that model.
    uint64_t linkNumber = 0;
};

// The scene's instance of a kinematics scene.
class InstanceKinematicsScene : public InstanceBase<ClassIds::INSTANCE_KINEMATICS_SCENE> {
public:
    // Record of one resolved joint-axis binding.
    using NodeAxisBinding = NodeLinkBinding;

    // Empty name, invalid target, empty arrays.
    explicit InstanceKinematicsScene(const UniqueId& uniqueId, const std::string& name = std::string(),
                                     const UniqueId& targetId = UniqueId::INVALID)
        : InstanceBase(uniqueId, name, targetId) {}
    // Copies everything.
    InstanceKinematicsScene(const InstanceKinematicsScene& other);
    InstanceKinematicsScene& operator=(const InstanceKinematicsScene&) = delete;
    ~InstanceKinematicsScene() override = default;

    // A new copy.
    InstanceKinematicsScene* clone() const override { return new InstanceKinematicsScene(*this); }

    // Nodes the kinematics scene binds, in the loader's order.
    UniqueIdArray boundNodes;
    // One per resolved joint-axis binding.
    Array<NodeLinkBinding> nodeLinkBindings;
    // Left at 0 by the loader.
    uint64_t reserved = 0;
};

}  // namespace Daskel
