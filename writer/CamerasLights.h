// Cameras with their optics, and the four kinds of light.
#pragma once

#include <string>

#include "writer/Color.h"
#include "writer/LibraryBase.h"

namespace Wendric {

// The projection of a camera; each kind writes its own element.
class BaseOptic : public ElementWriter, public BaseExtraTechnique {
public:
    // An optic with only znear and zfar (0), nothing else set.
    explicit BaseOptic(StreamWriter& streamWriter) : ElementWriter(streamWriter) {}
    ~BaseOptic() override;

    // Writes the projection element inside technique_common.
    virtual void add() const = 0;

    // Each setter marks its value as set; sids are omitted when empty.
    void setXFov(float value, const std::string& sid = EMPTY_TEXT) {
        mXFov = value;
        mXFovSid = sid;
        mHasXFov = true;
    }
    void setYFov(float value, const std::string& sid = EMPTY_TEXT) {
        mYFov = value;
        mYFovSid = sid;
        mHasYFov = true;
    }
    void setXMag(float value, const std::string& sid = EMPTY_TEXT) {
        mXMag = value;
        mXMagSid = sid;
        mHasXMag = true;
    }
    // The orthographic ymag has no sid.
    void setYMag(float value) {
        mYMag = value;
        mHasYMag = true;
    }
    void setAspectRatio(float value) {
        mAspectRatio = value;
        mHasAspectRatio = true;
    }
    void setZNear(float value, const std::string& sid = EMPTY_TEXT) {
        mZNear = value;
        mZNearSid = sid;
    }
    void setZFar(float value, const std::string& sid = EMPTY_TEXT) {
        mZFar = value;
        mZFarSid = sid;
    }

protected:
    // One element holding a float, with an optional sid.
    void addFloatElement(const std::string& elementName, float value, const std::string& sid) const;

    bool mHasXFov = false;
    bool mHasYFov = false;
    bool mHasXMag = false;
    bool mHasYMag = false;
    bool mHasAspectRatio = false;
    float mAspectRatio = 0.0f;
    float mZNear = 0.0f;
    std::string mZNearSid;
    float mZFar = 0.0f;
    std::string mZFarSid;
    float mXFov = 0.0f;
    std::string mXFovSid;
    float mYFov = 0.0f;
    std::string mYFovSid;
    float mXMag = 0.0f;
    std::string mXMagSid;
    float mYMag = 0.0f;
};

// Perspective projection: xfov, yfov, aspect_ratio, znear, zfar.
class PerspectiveOptic : public BaseOptic {
public:
    // A perspective optic over the writer.
    explicit PerspectiveOptic(StreamWriter& streamWriter) : BaseOptic(streamWriter) {}
    void add() const override;
};

// Orthographic projection: xmag, ymag, aspect_ratio, znear, zfar.
class OrthographicOptic : public BaseOptic {
public:
    // An orthographic optic over the writer.
    explicit OrthographicOptic(StreamWriter& streamWriter) : BaseOptic(streamWriter) {}
    void add() const override;
};

// One camera element; the optic is not owned.
class Camera : public ElementWriter, public BaseExtraTechnique {
public:
    Camera(StreamWriter& streamWriter, const BaseOptic* optic, const std::string& id,
           const std::string& name = EMPTY_TEXT)
        : ElementWriter(streamWriter), mOptic(optic), mId(id), mName(name) {}
    ~Camera() override;

    // What the camera library writes.
    const BaseOptic* getOptic() const { return mOptic; }
    const std::string& getCameraId() const { return mId; }
    const std::string& getCameraName() const { return mName; }

private:
    const BaseOptic* mOptic;
    std::string mId;
    std::string mName;
};

// The camera library.
class LibraryCameras : public Library, public BaseExtraTechnique {
public:
    // The library over one stream writer; nothing is written until the first camera.
    explicit LibraryCameras(StreamWriter& streamWriter);
    ~LibraryCameras() override;

    // Writes a camera element (opening the library at the first camera).
    void addCamera(const Camera& camera);
};

// One light element; each kind writes its own technique content.
class Light : public ElementWriter, public BaseExtraTechnique {
public:
    Light(StreamWriter& streamWriter, const std::string& id, const std::string& name = EMPTY_TEXT)
        : ElementWriter(streamWriter), mId(id), mName(name) {}
    ~Light() override;

    // The kind's element inside technique_common.
    virtual void addTypeSpecificInfos() const = 0;

    // Copies the colour; its sid becomes "color" with useDefaultSid, otherwise `sid`.
    void setColor(const Color& color, bool useDefaultSid = false, const std::string& sid = EMPTY_TEXT);
    void setConstantAttenuation(float value, const std::string& sid = EMPTY_TEXT) {
        mConstantAttenuation = value;
        mConstantAttenuationSid = sid;
    }
    void setLinearAttenuation(float value, const std::string& sid = EMPTY_TEXT) {
        mLinearAttenuation = value;
        mLinearAttenuationSid = sid;
    }
    void setQuadraticAttenuation(float value, const std::string& sid = EMPTY_TEXT) {
        mQuadraticAttenuation = value;
        mQuadraticAttenuationSid = sid;
    }
    // Degrees.
    void setFallOffAngle(float value, const std::string& sid = EMPTY_TEXT) {
        mFallOffAngle = value;
        mFallOffAngleSid = sid;
    }
    void setFallOffExponent(float value, const std::string& sid = EMPTY_TEXT) {
        mFallOffExponent = value;
        mFallOffExponentSid = sid;
    }

    // What the light library writes.
    const std::string& getLightId() const { return mId; }
    const std::string& getLightName() const { return mName; }

protected:
    // The color element: red, green and blue; `withSid` writes the colour sid.
    void addColor(bool withSid) const;
    // The three attenuation elements.
    void addAttenuations() const;
    void addFloatElement(const std::string& elementName, float value, const std::string& sid) const;

    std::string mId;
    std::string mName;
    float mConstantAttenuation = 1.0f;
    std::string mConstantAttenuationSid;
    float mLinearAttenuation = 0.0f;
    std::string mLinearAttenuationSid;
    float mQuadraticAttenuation = 0.0f;
    std::string mQuadraticAttenuationSid;
    float mFallOffAngle = 180.0f;
    std::string mFallOffAngleSid;
    float mFallOffExponent = 0.0f;
    std::string mFallOffExponentSid;
    Color mColor;
    std::string mColorSid;
};

// The ambient light: a colour without sid.
class AmbientLight : public Light {
public:
    using Light::Light;
    void addTypeSpecificInfos() const override;
};

// A directional light: a colour.
class DirectionalLight : public Light {
public:
    using Light::Light;
    void addTypeSpecificInfos() const override;
};

// A point light: a colour and three attenuations.
class PointLight : public Light {
public:
    using Light::Light;
    void addTypeSpecificInfos() const override;
};

// A spot light: as a point light, plus falloff angle and exponent where they differ from the defaults.
class SpotLight : public Light {
public:
    using Light::Light;
    void addTypeSpecificInfos() const override;
};

// The light library.
class LibraryLights : public Library, public BaseExtraTechnique {
public:
    // The library over one stream writer; nothing is written until the first light.
    explicit LibraryLights(StreamWriter& streamWriter);
    ~LibraryLights() override;

    // Writes a light element (opening the library at the first light).
    void addLight(const Light& light);
};

}  // namespace Wendric
