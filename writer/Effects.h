// The content of library_effects: effects, profiles, shading techniques, colours and textures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/URI.h"
#include "writer/Color.h"
#include "writer/LibraryBase.h"
#include "writer/Samplers.h"

namespace Wendric {

// The effect library.
class LibraryEffects : public Library {
public:
    // The library over one stream writer; nothing is written until the first effect.
    explicit LibraryEffects(StreamWriter& streamWriter);
    ~LibraryEffects() override;

    // Opens an effect element (opening the library first when needed).
    void openEffect(const std::string& id);
    void closeEffect();

protected:
    OpenElementHandle mCurrentEffectHandle;
};

// A reference to a texture: its key (as a rule the image id), sampler and texture coordinates.
class Texture : public BaseExtraTechnique {
public:
    // A texture without id, sampler or texture coordinates.
    Texture() = default;
    explicit Texture(const std::string& textureId, const std::string& texcoord = EMPTY_TEXT)
        : mTextureId(textureId), mTexcoord(texcoord) {}
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
    ~Texture() override;

    // Key, sampler, texcoord, and the extra profile and element of an extra texture channel.
    const std::string& getTextureId() const { return mTextureId; }
    void setTextureId(const std::string& textureId) { mTextureId = textureId; }
    const Sampler& getSampler() const { return mSampler; }
    void setSampler(const Sampler& sampler) { mSampler = sampler; }
    const std::string& getTexcoord() const { return mTexcoord; }
    void setTexcoord(const std::string& texcoord) { mTexcoord = texcoord; }
    const std::string& getProfileName() const { return mExtraProfileName; }
    void setProfileName(const std::string& profileName) { mExtraProfileName = profileName; }
    const std::string& getChildElementName() const { return mExtraElementName; }
    void setChildElementName(const std::string& elementName) { mExtraElementName = elementName; }

    // The sampler's own sid, or the texture id followed by "-sampler".
    std::string getSamplerSid() const;

private:
    std::string mTextureId;
    Sampler mSampler;
    std::string mTexcoord;
    std::string mExtraProfileName;
    std::string mExtraElementName;
};

// The value of one shading channel: nothing, a colour or a texture.
class ColorOrTexture {
public:
    enum Type : int32_t { UNSPECIFIED = 0, COLOR = 1, TEXTURE = 2 };

    // Nothing, a colour or a copy of a texture.
    ColorOrTexture() = default;
    explicit ColorOrTexture(const Color& color) : mColor(color), mType(COLOR) {}
    explicit ColorOrTexture(const Texture& texture) : mTexture(texture), mType(TEXTURE) {}

    // A colour whose four components lie in [0, 1].
    bool isColor() const;
    // A texture with an id and a sampler type.
    bool isTexture() const;
    // The stored values, whatever the kind.
    const Color& getColor() const { return mColor; }
    const Texture& getTexture() const { return mTexture; }
    Texture& getTexture() { return mTexture; }

private:
    Color mColor;
    Texture mTexture;
    int32_t mType = UNSPECIFIED;
};

// One profile of an effect and, for profile_COMMON, its shading technique.
class EffectProfile : public ElementWriter, public BaseExtraTechnique {
public:
    static const std::string& DEFAULT_TECHNIQUE_SID;

    enum ProfileType : int32_t { COMMON = 0, CG = 1, GLES = 2, GLSL = 3 };
    enum ShaderType : int32_t { SHADER_CONSTANT = 0, SHADER_LAMBERT = 1, SHADER_PHONG = 2, SHADER_BLINN = 3,
                                SHADER_UNSPECIFIED = 4 };
    enum Opaque : int32_t { UNSPECIFIED_OPAQUE = 0, A_ONE = 1, RGB_ZERO = 2, A_ZERO = 3, RGB_ONE = 4 };

    // (attribute name, attribute value) pairs of an extra texture channel.
    using AttributeList = std::vector<std::pair<std::string, std::string>>;

    EffectProfile(StreamWriter& streamWriter, const std::string& profileId = EMPTY_TEXT);
    ~EffectProfile() override;

    // The profile element, the shading element, the technique sid and the opaque mode of transparent.
    void setProfileType(int32_t profileType) { mProfileType = profileType; }
    int32_t getProfileType() const { return mProfileType; }
    void setShaderType(int32_t shaderType) { mShaderType = shaderType; }
    int32_t getShaderType() const { return mShaderType; }
    void setTechniqueSid(const std::string& sid) { mTechniqueSid = sid; }
    void setOpaque(int32_t opaque) { mOpaque = opaque; }
    void setIncludeSid(const std::string& sid) { mIncludeSid = sid; }
    void setIncludeURI(const Orvane::URI& uri) { mIncludeUri = uri; }
    const Orvane::URI& getIncludeURI() const { return mIncludeUri; }
    void setCode(const std::string& sid, const std::string& code) {
        mCodeSid = sid;
        mCode = code;
    }

    // The six colour-or-texture channels, each with the sid of its colour.
    void setEmission(const ColorOrTexture& value, const std::string& sid = EMPTY_TEXT) { set(mEmission, value, sid); }
    void setAmbient(const ColorOrTexture& value, const std::string& sid = EMPTY_TEXT) { set(mAmbient, value, sid); }
    void setDiffuse(const ColorOrTexture& value, const std::string& sid = EMPTY_TEXT) { set(mDiffuse, value, sid); }
    void setSpecular(const ColorOrTexture& value, const std::string& sid = EMPTY_TEXT) { set(mSpecular, value, sid); }
    void setTransparent(const ColorOrTexture& value, const std::string& sid = EMPTY_TEXT) {
        set(mTransparent, value, sid);
    }
    void setReflective(const ColorOrTexture& value, const std::string& sid = EMPTY_TEXT) {
        set(mReflective, value, sid);
    }
    const ColorOrTexture& getEmission() const { return mEmission.value; }
    const ColorOrTexture& getAmbient() const { return mAmbient.value; }
    const ColorOrTexture& getDiffuse() const { return mDiffuse.value; }
    const ColorOrTexture& getSpecular() const { return mSpecular.value; }
    const ColorOrTexture& getTransparent() const { return mTransparent.value; }
    const ColorOrTexture& getReflective() const { return mReflective.value; }
    const std::string& getAmbientSid() const { return mAmbient.sid; }
    const std::string& getDiffuseSid() const { return mDiffuse.sid; }
    const std::string& getSpecularSid() const { return mSpecular.sid; }

    // The four float channels; a negative value (the default -1) is not written.
    void setShininess(double value, const std::string& sid = EMPTY_TEXT) { set(mShininess, value, sid); }
    void setReflectivity(double value, const std::string& sid = EMPTY_TEXT) { set(mReflectivity, value, sid); }
    void setTransparency(double value, const std::string& sid = EMPTY_TEXT) { set(mTransparency, value, sid); }
    void setIndexOfRefraction(double value, const std::string& sid = EMPTY_TEXT) {
        set(mIndexOfRefraction, value, sid);
    }
    double getShininess() const { return mShininess.value; }
    double getReflectivity() const { return mReflectivity.value; }
    double getTransparency() const { return mTransparency.value; }
    double getIndexOfRefraction() const { return mIndexOfRefraction.value; }

    // Extras written at the end of the profile element.
    BaseExtraTechnique& getProfileExtra() { return mProfileExtra; }
    // Extras written at the end of the technique element.
    BaseExtraTechnique& getTechniqueExtra() { return mTechniqueExtra; }

    // Keeps a texture for the extra channels of its extra profile; anything but a texture is ignored.
    void addExtraColorOrTexture(const ColorOrTexture& channel, const AttributeList& attributes = {},
                                const std::string& sid = EMPTY_TEXT);

    // Opens the profile element of the profile type.
    void openProfile();
    // The content of the profile type: the shading technique, or code and include.
    void addProfileElements();
    // Writes the profile extras and closes the profile.
    void closeProfile();

    // Sampler parameters of every texture used, then the technique with its shading element.
    void addShadingTechnique();
    // The code and include elements of a shader profile.
    void writeCodeAndInclude();

private:
    struct Channel {
        ColorOrTexture value;
        std::string sid;
    };
    struct FloatChannel {
        double value = -1.0;
        std::string sid;
    };
    struct ExtraColorOrTexture {
        ColorOrTexture value;
        std::string sid;
        AttributeList attributes;
    };

    static void set(Channel& channel, const ColorOrTexture& value, const std::string& sid) {
        channel.value = value;
        channel.sid = sid;
    }
    static void set(FloatChannel& channel, double value, const std::string& sid) {
        channel.value = value;
        channel.sid = sid;
    }

    void addSamplers();
    void addSamplerOnce(const ColorOrTexture& channel);
    void addColorOrTexture(const std::string& elementName, const ColorOrTexture& channel,
                           const std::string& colorSid, const AttributeList& attributes, int32_t opaque);
    void addFloat(const std::string& elementName, const FloatChannel& channel);
    void writeExtraColorOrTextures();

    std::string mProfileId;
    std::string mIncludeSid;
    Orvane::URI mIncludeUri;
    std::string mCodeSid;
    std::string mCode;
    std::string mTechniqueSid;
    int32_t mProfileType = COMMON;
    OpenElementHandle mProfileHandle;
    int32_t mShaderType = SHADER_UNSPECIFIED;
    Channel mEmission;
    Channel mAmbient;
    Channel mDiffuse;
    Channel mSpecular;
    Channel mTransparent;
    Channel mReflective;
    std::map<std::string, std::vector<ExtraColorOrTexture>> mExtraColorOrTextures;
    std::vector<std::string> mWrittenTextureIds;
    FloatChannel mShininess;
    FloatChannel mReflectivity;
    FloatChannel mTransparency;
    FloatChannel mIndexOfRefraction;
    int32_t mOpaque = UNSPECIFIED_OPAQUE;
    BaseExtraTechnique mProfileExtra;
    BaseExtraTechnique mTechniqueExtra;
};

}  // namespace Wendric
