// Class ids of the framework objects: part of the interface between loader, writer and importer.
#pragma once

#include <cstdint>

namespace Daskel {

// Kind of a framework object, stored first in every unique id; 0 means no object.
using ClassId = int32_t;

namespace ClassIds {

// Texture reference inside an effect colour slot.
inline constexpr ClassId TEXTURE = 74;
// The document's scene element.
inline constexpr ClassId SCENE = 351;
// Geometry: meshes and splines answer this id.
inline constexpr ClassId GEOMETRY = 359;
// Image.
inline constexpr ClassId IMAGE = 381;
// Light.
inline constexpr ClassId LIGHT = 384;
// Material.
inline constexpr ClassId MATERIAL = 389;
// Camera.
inline constexpr ClassId CAMERA = 390;
// Animation curve (one sampler of an animation).
inline constexpr ClassId ANIMATION = 395;
// Texture sampler of an effect.
inline constexpr ClassId SAMPLER = 398;
// Controller: skin and morph controllers answer this id.
inline constexpr ClassId CONTROLLER = 399;
// Scene node.
inline constexpr ClassId NODE = 424;
// Visual scene.
inline constexpr ClassId VISUAL_SCENE = 425;
// Instance of a camera.
inline constexpr ClassId INSTANCE_CAMERA = 430;
// Instance of a controller.
inline constexpr ClassId INSTANCE_CONTROLLER = 431;
// Instance of a geometry.
inline constexpr ClassId INSTANCE_GEOMETRY = 437;
// Instance of a light.
inline constexpr ClassId INSTANCE_LIGHT = 438;
// Instance of a node.
inline constexpr ClassId INSTANCE_NODE = 442;
// Effect.
inline constexpr ClassId EFFECT = 469;
// One primitive list of a mesh: every primitive variant answers this id.
inline constexpr ClassId MESH_PRIMITIVE = 520;
// The scene's instance of a visual scene.
inline constexpr ClassId INSTANCE_VISUAL_SCENE = 521;
// Animation bindings of one animatable value.
inline constexpr ClassId ANIMATION_LIST = 1000;
// Data of a skin controller.
inline constexpr ClassId SKIN_CONTROLLER_DATA = 1001;
// Formula.
inline constexpr ClassId FORMULA = 1002;
// Kinematics joint.
inline constexpr ClassId JOINT = 1004;
// One axis of a joint.
inline constexpr ClassId JOINT_PRIMITIVE = 1005;
// Kinematics model.
inline constexpr ClassId KINEMATICS_MODEL = 1006;
// Kinematics controller (articulated system).
inline constexpr ClassId KINEMATICS_CONTROLLER = 1007;
// The scene's instance of a kinematics scene.
inline constexpr ClassId INSTANCE_KINEMATICS_SCENE = 1008;

}  // namespace ClassIds

}  // namespace Daskel
