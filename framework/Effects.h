// Materials, effects with their common profiles, textures, samplers and images.
#pragma once

#include "framework/Animatable.h"
#include "framework/Arrays.h"
#include "framework/Object.h"

#include "base/URI.h"

#include <string>

namespace Daskel {

// A material: names the effect it instantiates.
class Material : public ObjectTemplate<ClassIds::MATERIAL> {
public:
    explicit Material(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    ~Material() override = default;

    // The material's id attribute.
    std::string originalId;
    // The effect the instance_effect URL names; invalid until set.
    UniqueId instantiatedEffect;
    // The name attribute, else the id.
    std::string name;
};

// A texture reference inside an effect colour slot.
class Texture : public ObjectTemplate<ClassIds::TEXTURE> {
public:
    // Uses the invalid id; the loader gives each texture it reads an id of its own.
    Texture() : ObjectTemplate(UniqueId::INVALID) {}
    explicit Texture(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
    ~Texture() override = default;

    // Index of the sampler in the enclosing profile's sampler list.
    uint64_t samplerId = 0;
    // Number of the texcoord semantic text; texture-coordinate bindings carry the same number.
    uint32_t textureMapId = 0;
    // The texcoord attribute.
    std::string texcoord;
};

// The value of an effect colour slot: a colour, a texture, or nothing.
class ColorOrTexture {
public:
    // What applies.
    enum Type : int32_t {
        UNSPECIFIED = 0,
        COLOR = 1,
        TEXTURE = 2,
    };

    ColorOrTexture() = default;
    ColorOrTexture(const ColorOrTexture&) = default;
    ColorOrTexture& operator=(const ColorOrTexture&) = default;
    ~ColorOrTexture() = default;

    // True when the colour applies.
    bool isColor() const { return type == COLOR; }
    // True when the texture applies.
    bool isTexture() const { return type == TEXTURE; }

    // Invalid by default.
    Color color;
    // Unspecified by default.
    Type type = UNSPECIFIED;
    Texture texture;
};

// A texture sampler of an effect.
class Sampler : public ObjectTemplate<ClassIds::SAMPLER> {
public:
    // Sampler kinds the loader sets.
    enum SamplerType : int32_t {
        SAMPLER_TYPE_UNSPECIFIED = 0,
        SAMPLER_TYPE_2D = 2,
    };
    // Wrap modes, in the loader's numbering.
    enum WrapMode : int32_t {
        WRAP_MODE_UNSPECIFIED = 0,
        WRAP_MODE_NONE = 1,
        WRAP_MODE_WRAP = 2,
        WRAP_MODE_MIRROR = 3,
        WRAP_MODE_CLAMP = 4,
        WRAP_MODE_BORDER = 5,
    };
    // Filters, in the loader's numbering.
    enum SamplerFilter : int32_t {
        SAMPLER_FILTER_UNSPECIFIED = 0,
        SAMPLER_FILTER_NONE = 1,
        SAMPLER_FILTER_NEAREST = 2,
        SAMPLER_FILTER_LINEAR = 3,
        SAMPLER_FILTER_NEAREST_MIPMAP_NEAREST = 4,
        SAMPLER_FILTER_LINEAR_MIPMAP_NEAREST = 5,
        SAMPLER_FILTER_NEAREST_MIPMAP_LINEAR = 6,
        SAMPLER_FILTER_LINEAR_MIPMAP_LINEAR = 7,
    };

    explicit Sampler(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Sampler(const Sampler&) = default;
    Sampler& operator=(const Sampler&) = default;
    ~Sampler() override = default;

    // 2 for every sampler2D the loader reads.
    int32_t samplerType = SAMPLER_TYPE_UNSPECIFIED;
    // The image named by the surface the sampler uses; invalid until set.
    UniqueId sourceImage;
    // Wrap modes; WRAP unless the document says otherwise.
    int32_t wrapS = WRAP_MODE_WRAP;
    int32_t wrapT = WRAP_MODE_WRAP;
    int32_t wrapP = WRAP_MODE_WRAP;
    // Filters; LINEAR unless the document says otherwise.
    int32_t minFilter = SAMPLER_FILTER_LINEAR;
    int32_t magFilter = SAMPLER_FILTER_LINEAR;
    int32_t mipFilter = SAMPLER_FILTER_LINEAR;
    // Invalid by default.
    Color borderColor;
    int32_t mipmapMaxLevel = 255;
    int32_t mipmapBias = 0;
};

// A sampler index and a texture-coordinate id, each -1 while unresolved.
class TextureSamplerAndCoordsId {
public:
    TextureSamplerAndCoordsId() = default;
    TextureSamplerAndCoordsId(const TextureSamplerAndCoordsId&) = default;
    TextureSamplerAndCoordsId& operator=(const TextureSamplerAndCoordsId&) = default;
    virtual ~TextureSamplerAndCoordsId() = default;

    // Index of the sampler in the profile's sampler list.
    int64_t samplerId = -1;
    // Texture map id of the texcoord text.
    int64_t textureMapId = -1;
};

// A texture record that an extra-data handler adds to an effect.
class TextureAttributes : public TextureSamplerAndCoordsId {
public:
    TextureAttributes() = default;
    TextureAttributes(const TextureAttributes&) = default;
    TextureAttributes& operator=(const TextureAttributes&) = default;
    ~TextureAttributes() override = default;

    // The "texture" attribute: a sampler sid.
    std::string textureSampler;
    // The "texcoord" attribute.
    std::string texCoord;
};

// One profile_COMMON description of an effect.
class EffectCommon {
public:
    // Shading model.
    enum ShaderType : int32_t {
        SHADER_UNKNOWN = 0,
        SHADER_BLINN = 1,
        SHADER_CONSTANT = 2,
        SHADER_PHONG = 3,
        SHADER_LAMBERT = 4,
    };

    EffectCommon() = default;
    // Copies every field; samplers by new copies.
    EffectCommon(const EffectCommon& other);
    EffectCommon& operator=(const EffectCommon&) = delete;
    virtual ~EffectCommon() = default;

    // The profile_COMMON element's id attribute.
    std::string profileId;
    ShaderType shaderType = SHADER_UNKNOWN;
    ColorOrTexture emission;
    ColorOrTexture ambient;
    ColorOrTexture diffuse;
    ColorOrTexture specular;
    FloatOrParam shininess;
    ColorOrTexture reflective;
    FloatOrParam reflectivity;
    ColorOrTexture transparent;
    FloatOrParam transparency;
    FloatOrParam indexOfRefraction;
    // The profile's samplers, addressed by the textures' sampler ids; entries may be null.
    PointerArray<Sampler> samplers;
};

// An effect: its common profiles and extra texture records.
class Effect : public ObjectTemplate<ClassIds::EFFECT> {
public:
    explicit Effect(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    // Copies the id, texts and colour and makes new copies of the profiles and records.
    Effect(const Effect& other);
    Effect& operator=(const Effect&) = delete;
    ~Effect() override = default;

    // A new record with both ids -1 and empty texts, appended to the extra texture attributes.
    TextureAttributes* createExtraTextureAttributes();

    // The effect's id attribute.
    std::string originalId;
    // The name attribute, else the id.
    std::string name;
    // One per profile_COMMON, in document order.
    PointerArray<EffectCommon> commonEffects;
    // Invalid by default.
    Color standardColor;
    // Records the extra-data handler adds.
    PointerArray<TextureAttributes> extraTextureAttributes;
};

// An image file named by URI.
class Image : public ObjectTemplate<ClassIds::IMAGE> {
public:
    // Where the image comes from.
    enum SourceKind : int32_t {
        SOURCE_KIND_URI = 0,
        SOURCE_KIND_NONE = 2,
    };

    explicit Image(const UniqueId& uniqueId) : ObjectTemplate(uniqueId) {}
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;
    ~Image() override = default;

    // The image's id attribute.
    std::string originalId;
    // 0 when an init_from element names the file.
    SourceKind sourceKind = SOURCE_KIND_NONE;
    // The name attribute, else the id.
    std::string name;
    // The format attribute.
    std::string format;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t depth = 0;
    // The init_from text resolved against the document.
    Orvane::URI imageURI;
};

}  // namespace Daskel
