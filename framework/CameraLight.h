// Cameras and lights; their numeric values are animatable.
#pragma once

#include "framework/Animatable.h"
#include "framework/Object.h"

#include <string>

namespace Daskel {

// A camera with its optics.
class Camera : public ObjectTemplate<ClassIds::CAMERA> {
public:
    // Projection.
    enum CameraType : int32_t {
        UNDEFINED_CAMERATYPE = 0,
        ORTHOGRAPHIC = 1,
        PERSPECTIVE = 2,
    };
    // Which of x, y and aspect ratio the document gave.
    enum DescriptionType : int32_t {
        // Also any combination not listed.
        UNDEFINED = 0,
        SINGLE_X = 1,
        SINGLE_Y = 2,
        X_AND_Y = 3,
        ASPECTRATIO_AND_X = 4,
        ASPECTRATIO_AND_Y = 5,
    };

    explicit Camera(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;
    ~Camera() override = default;

    // The camera's id attribute.
    std::string originalId;
    // The name attribute, else the id.
    std::string name;
    CameraType cameraType = UNDEFINED_CAMERATYPE;
    DescriptionType descriptionType = UNDEFINED;
    // xfov (degrees) of a perspective camera, xmag of an orthographic one.
    AnimatableFloat x;
    // yfov or ymag.
    AnimatableFloat y;
    AnimatableFloat aspectRatio;
    // znear.
    AnimatableFloat nearClippingPlane;
    // zfar.
    AnimatableFloat farClippingPlane;
};

// A light.
class Light : public ObjectTemplate<ClassIds::LIGHT> {
public:
    // Kind of light.
    enum LightType : int32_t {
        UNDEFINED = 0,
        AMBIENT_LIGHT = 1,
        DIRECTIONAL_LIGHT = 2,
        POINT_LIGHT = 3,
        SPOT_LIGHT = 4,
    };

    explicit Light(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Light(const Light&) = default;
    Light& operator=(const Light&) = default;
    ~Light() override = default;

    // The light's id attribute.
    std::string originalId;
    // The name attribute, else the id.
    std::string name;
    LightType lightType = UNDEFINED;
    // Invalid until the document gives one.
    Color color;
    AnimatableFloat constantAttenuation{1.0};
    AnimatableFloat linearAttenuation{0.0};
    AnimatableFloat quadraticAttenuation{0.0};
    // Degrees.
    AnimatableFloat fallOffAngle{180.0};
    AnimatableFloat fallOffExponent{0.0};
};

}  // namespace Daskel
