// The part loaders of the material, effect, camera, light and image libraries.
#pragma once

#include "loader/PartLoaders.h"

#include "framework/CameraLight.h"
#include "framework/Effects.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Morrask {

// Clears the targets of a SID tree node and of everything below it, so that a value
// that is discarded cannot be reached through the tree.

class LibraryCamerasLoader : public PartLoaderBase {
public:
    // The animatable values of a camera's optics.
    enum Value : int32_t { XFOV, YFOV, XMAG, YMAG, ASPECT_RATIO, ZNEAR, ZFAR };

    using PartLoaderBase::PartLoaderBase;
    // A camera still open (the parse stopped inside it) leaves nothing addressable.
    ~LibraryCamerasLoader() override { clearSidTargets(mCamera ? mCameraNode : nullptr); }

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool end_library_cameras();
    bool begin_camera(const CameraAttributes& attributes);
    bool end_camera();
    bool begin_perspective();
    bool begin_orthographic();
    bool beginValue(Value value, const SidAttributes& attributes);
    bool endValue();
    bool dataValue(Value value, float number);

private:
    Daskel::AnimatableFloat* field(Value value) const;

    std::unique_ptr<Daskel::Camera> mCamera;
    SidTreeNode* mCameraNode = nullptr;
    bool mXGiven = false;
    bool mYGiven = false;
    bool mAspectRatioGiven = false;
};

class LibraryLightsLoader : public PartLoaderBase {
public:
    enum Value : int32_t { CONSTANT_ATTENUATION, LINEAR_ATTENUATION, QUADRATIC_ATTENUATION, FALLOFF_ANGLE, FALLOFF_EXPONENT };

    using PartLoaderBase::PartLoaderBase;
    ~LibraryLightsLoader() override { clearSidTargets(mLight ? mLightNode : nullptr); }

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool end_library_lights();
    bool begin_light(const LightAttributes& attributes);
    bool end_light();
    // ambient, directional, point and spot.
    bool beginLightType(Daskel::Light::LightType type);
    bool begin_color(const SidAttributes& attributes);
    bool end_color();
    bool data_color(const float* values, uint64_t count);
    bool beginValue(Value value, const SidAttributes& attributes);
    bool endValue();
    bool dataValue(Value value, float number);

private:
    Daskel::AnimatableFloat* field(Value value) const;

    std::unique_ptr<Daskel::Light> mLight;
    SidTreeNode* mLightNode = nullptr;
    uint64_t mColorComponents = 0;
};

class LibraryImagesLoader : public PartLoaderBase {
public:
    using PartLoaderBase::PartLoaderBase;

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool end_library_images();
    bool begin_image(const ImageAttributes& attributes);
    bool end_image();
    bool begin_init_from();
    bool data_init_from(Orvane::URI value);
    // Embedded image data is not loaded.
    bool begin_image_data() { return true; }
    bool end_image_data() { return true; }
    bool data_image_data(const uint8_t*, uint64_t) { return true; }

private:
    std::unique_ptr<Daskel::Image> mImage;
};

class LibraryMaterialsLoader : public PartLoaderBase {
public:
    using PartLoaderBase::PartLoaderBase;

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool begin_material(const MaterialAttributes& attributes);
    bool end_material();
    bool begin_instance_effect(const InstanceAttributes& attributes);
    bool end_library_materials();

private:
    std::unique_ptr<Daskel::Material> mMaterial;
};

class LibraryEffectsLoader : public PartLoaderBase {
public:
    // The parameters of a profile_COMMON shader, in this numbering.
    enum Parameter : int32_t {
        EMISSION = 0,
        AMBIENT = 1,
        DIFFUSE = 2,
        SPECULAR = 3,
        SHININESS = 4,
        REFLECTIVE = 5,
        REFLECTIVITY = 6,
        TRANSPARENT = 7,
        TRANSPARENCY = 8,
        INDEX_OF_REFRACTION = 9,
        NO_PARAMETER = 10,
    };
    // Opaque modes as the loader keeps them.
    enum OpaqueMode : int32_t { OPAQUE_UNSPECIFIED = 0, OPAQUE_A_ONE = 1, OPAQUE_RGB_ZERO = 2, OPAQUE_A_ZERO = 3, OPAQUE_RGB_ONE = 4 };

    explicit LibraryEffectsLoader(IFilePartLoader* caller);
    ~LibraryEffectsLoader() override;

    Daskel::UniqueId getExtraDataUniqueId() const override;
    Daskel::Object* getExtraDataObject() const override;

    bool begin_effect(const EffectAttributes& attributes);
    bool end_effect();
    bool begin_newparam(const SidAttributes& attributes);
    bool begin_newparam_cg(const SidAttributes& attributes);
    bool end_newparam_cg();
    bool begin_profile_COMMON(const ProfileCommonAttributes& attributes);
    bool end_profile_COMMON();
    bool begin_newparam_common(const SidAttributes& attributes);
    bool end_newparam_common();
    bool begin_surface(const SurfaceAttributes& attributes);
    bool end_surface();
    bool end_init_from();
    bool data_init_from(const char* text, uint64_t length);
    // init_planar, init_cube or init_volume naming one image for all of the surface.
    bool begin_surface_init_all(const char* ref);
    bool begin_sampler2D();
    bool end_sampler2D();
    bool data_minfilter(uint32_t value);
    bool data_source(const char* text, uint64_t length);
    bool data_wrap_s(uint32_t value);
    bool data_wrap_t(uint32_t value);
    bool begin_profile_COMMON_technique(const EffectTechniqueAttributes& attributes);
    bool end_profile_COMMON_technique();
    bool beginShader(Daskel::EffectCommon::ShaderType type);
    bool beginParameter(Parameter parameter);
    bool begin_transparent(const TransparentAttributes& attributes);
    bool endParameter();
    bool begin_color(const SidAttributes& attributes);
    bool end_color();
    bool data_color(const float* values, uint64_t count);
    bool begin_float(const SidAttributes& attributes);
    bool end_float();
    bool data_float(float value);
    bool begin_texture(const EffectTextureAttributes& attributes);
    bool begin_instance_image(const InstanceAttributes& attributes);
    bool end_library_effects();

    // Images declared inside an effect or its profile are read as library images are.
    LibraryImagesLoader& images() { return *mImages; }

private:
    struct SurfaceRecord {
        uint32_t type = 0;
        Daskel::UniqueId image;
    };
    struct SamplerRecord {
        std::unique_ptr<Daskel::Sampler> sampler;
        std::string source;
    };

    Daskel::ColorOrTexture* currentColorOrTexture() const;
    const SamplerRecord* findSampler(const std::string& sid) const;
    // The sampler of that sid; else, as other tools write a texture naming an image
    // directly, a default sampler of the image of that id. Null for an empty sid.
    const SamplerRecord* samplerOrImage(const std::string& sid);
    const SurfaceRecord* findSurface(const std::string& sid) const;
    uint64_t samplerIndex(const std::string& sid);
    // Reports a texture sid that names no sampler; true when the handler asks to stop.
    bool reportUnresolvedTexture(const std::string& sid);
    void resolveTransparency();
    void clearTransparencyInputs();

    std::unique_ptr<LibraryImagesLoader> mImages;
    std::unique_ptr<Daskel::Effect> mEffect;
    SidTreeNode* mEffectNode = nullptr;
    Daskel::EffectCommon* mCommon = nullptr;
    Parameter mParameter = NO_PARAMETER;
    uint64_t mColorComponents = 0;
    std::string mNewparamSid;
    uint32_t mSurfaceType = 0;
    Daskel::UniqueId mSurfaceImage;
    std::string mInitFromText;
    std::unique_ptr<Daskel::Sampler> mSampler;
    std::string mSamplerSource;
    int32_t mWrapS = Daskel::Sampler::WRAP_MODE_WRAP;
    int32_t mWrapT = Daskel::Sampler::WRAP_MODE_WRAP;
    std::map<std::string, SurfaceRecord> mEffectSurfaces;
    std::map<std::string, SurfaceRecord> mProfileSurfaces;
    std::map<std::string, SamplerRecord> mEffectSamplers;
    std::map<std::string, SamplerRecord> mProfileSamplers;
    std::map<std::string, SamplerRecord> mImageSamplers;
    std::map<std::string, uint64_t> mTextureTable;
    uint64_t mTextureCounter = 0;
    // What transparent and transparency gave; the profile's transparent is computed from them at its end.
    Daskel::Color mTransparentRead;
    bool mTransparentColorRead = false;
    float mTransparency = 1.0f;
    OpaqueMode mOpaque = OPAQUE_UNSPECIFIED;
};

}  // namespace Morrask
