/*
 * Turns the channel values stored in an effect profile into elements on the stream. Between
 * openEffect and closeEffect a caller runs openProfile, addProfileElements and closeProfile, and
 * the profile type selects either a shading technique or code and include. Channels are checked
 * when they are written, so an unset or out-of-range value leaves no element behind. Sampler
 * parameters go out ahead of the technique whose textures refer to them by sid.
 */
#include "writer/Effects.h"

#include <algorithm>

#include "base/StringUtils.h"

namespace Wendric {

LibraryEffects::LibraryEffects(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_EFFECTS) {}

LibraryEffects::~LibraryEffects() = default;

void LibraryEffects::openEffect(const std::string& id) {
    openLibrary();
    mCurrentEffectHandle = mSW->openElement(Pelto::PEL_ELEMENT_EFFECT);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
}

void LibraryEffects::closeEffect() { mSW->closeElements(mCurrentEffectHandle); }

Texture::~Texture() = default;

// Returned by value because the fallback is built on the spot: texture id "wood" with no sampler
// sid gives "wood-sampler".
std::string Texture::getSamplerSid() const {
    if (!mSampler.getSamplerSid().empty()) return mSampler.getSamplerSid();
    return mTextureId + Sampler::SUFFIX_SAMPLER;
}

namespace {

// Both bounds are included; the -1 of an unset colour fails, and so does a NaN.
bool inUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

const std::string& opaqueName(int32_t opaque) {
    switch (opaque) {
        case EffectProfile::A_ONE: return Pelto::PEL_OPAQUE_A_ONE;
        case EffectProfile::RGB_ZERO: return Pelto::PEL_OPAQUE_RGB_ZERO;
        case EffectProfile::A_ZERO: return Pelto::PEL_OPAQUE_A_ZERO;
        case EffectProfile::RGB_ONE: return Pelto::PEL_OPAQUE_RGB_ONE;
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

const std::string& profileElementName(int32_t profileType) {
    switch (profileType) {
        case EffectProfile::CG: return Pelto::PEL_ELEMENT_PROFILE_CG;
        case EffectProfile::GLES: return Pelto::PEL_ELEMENT_PROFILE_GLES;
        case EffectProfile::GLSL: return Pelto::PEL_ELEMENT_PROFILE_GLSL;
        default: return Pelto::PEL_ELEMENT_PROFILE_COMMON;
    }
}

// Returns a pointer so that nullptr can stand for no shading element, which is what the default
// SHADER_UNSPECIFIED gives.
const std::string* shadingElementName(int32_t shaderType) {
    switch (shaderType) {
        case EffectProfile::SHADER_CONSTANT: return &Pelto::PEL_ELEMENT_CONSTANT;
        case EffectProfile::SHADER_LAMBERT: return &Pelto::PEL_ELEMENT_LAMBERT;
        case EffectProfile::SHADER_PHONG: return &Pelto::PEL_ELEMENT_PHONG;
        case EffectProfile::SHADER_BLINN: return &Pelto::PEL_ELEMENT_BLINN;
        default: return nullptr;
    }
}

}  // namespace

// The type alone is not enough, since a default Color holds -1 everywhere. Values are rejected,
// not clamped: Color(1.2, 0, 0) makes this false and the whole channel is skipped.
bool ColorOrTexture::isColor() const {
    return mType == COLOR && inUnitRange(mColor.red) && inUnitRange(mColor.green) && inUnitRange(mColor.blue) &&
           inUnitRange(mColor.alpha);
}

bool ColorOrTexture::isTexture() const {
    return mType == TEXTURE && !mTexture.getTextureId().empty() &&
           mTexture.getSampler().getSamplerType() != Sampler::SAMPLER_TYPE_UNSPECIFIED;
}

// Copies the text of the default sid, so initWriterConstants must have run before a profile is
// constructed.
EffectProfile::EffectProfile(StreamWriter& streamWriter, const std::string& profileId)
    : ElementWriter(streamWriter), mProfileId(profileId), mTechniqueSid(DEFAULT_TECHNIQUE_SID) {}

EffectProfile::~EffectProfile() = default;

// Stores a copy under the extra profile name the texture has at this moment; later changes to the
// caller's texture have no effect on it.
void EffectProfile::addExtraColorOrTexture(const ColorOrTexture& channel, const AttributeList& attributes,
                                           const std::string& sid) {
    if (!channel.isTexture()) return;
    mExtraColorOrTextures[channel.getTexture().getProfileName()].push_back(
        ExtraColorOrTexture{channel, sid, attributes});
}

void EffectProfile::openProfile() {
    mProfileHandle = mSW->openElement(profileElementName(mProfileType));
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mProfileId);
}

// GLES and unknown types reach the default case and get no content here.
void EffectProfile::addProfileElements() {
    switch (mProfileType) {
        case COMMON: addShadingTechnique(); break;
        case CG:
        case GLSL: writeCodeAndInclude(); break;
        default: break;
    }
}

void EffectProfile::closeProfile() {
    // The extras must come before the close, while the profile element is still open to take them.
    mProfileExtra.addExtraTechniques(*mSW);
    mSW->closeElements(mProfileHandle);
}

void EffectProfile::writeCodeAndInclude() {
    if (!mCode.empty()) {
        mSW->openElement(Pelto::PEL_ELEMENT_CODE);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, mCodeSid);
        mSW->appendText(mCode);
        mSW->closeElement();
    }
    // The include depends on its sid alone: a URI set without a sid writes nothing. The code
    // element above is decided by its text instead.
    if (!mIncludeSid.empty()) {
        mSW->openElement(Pelto::PEL_ELEMENT_INCLUDE);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, mIncludeSid);
        mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, mIncludeUri);
        mSW->closeElement();
    }
}

void EffectProfile::addShadingTechnique() {
    addSamplers();
    // An empty technique sid stops here, after the sampler parameters are already written, so the
    // profile then has samplers but no technique, shading or technique extras.
    if (mTechniqueSid.empty()) return;

    const OpenElementHandle technique = mSW->openElement(Pelto::PEL_ELEMENT_TECHNIQUE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, mTechniqueSid);

    // Without a shading element the technique is still written and can carry the extra channels
    // and extras below. The calls inside follow the child order fixed by the COLLADA schema, so
    // keep shininess between specular and reflective.
    if (const std::string* shading = shadingElementName(mShaderType)) {
        mSW->openElement(*shading);
        const AttributeList none;
        addColorOrTexture(Pelto::PEL_ELEMENT_EMISSION, mEmission.value, mEmission.sid, none, UNSPECIFIED_OPAQUE);
        addColorOrTexture(Pelto::PEL_ELEMENT_AMBIENT, mAmbient.value, mAmbient.sid, none, UNSPECIFIED_OPAQUE);
        addColorOrTexture(Pelto::PEL_ELEMENT_DIFFUSE, mDiffuse.value, mDiffuse.sid, none, UNSPECIFIED_OPAQUE);
        addColorOrTexture(Pelto::PEL_ELEMENT_SPECULAR, mSpecular.value, mSpecular.sid, none, UNSPECIFIED_OPAQUE);
        addFloat(Pelto::PEL_ELEMENT_SHININESS, mShininess);
        addColorOrTexture(Pelto::PEL_ELEMENT_REFLECTIVE, mReflective.value, mReflective.sid, none,
                          UNSPECIFIED_OPAQUE);
        addFloat(Pelto::PEL_ELEMENT_REFLECTIVITY, mReflectivity);
        // Only transparent passes the opaque mode; the other channels use UNSPECIFIED_OPAQUE.
        addColorOrTexture(Pelto::PEL_ELEMENT_TRANSPARENT, mTransparent.value, mTransparent.sid, none, mOpaque);
        addFloat(Pelto::PEL_ELEMENT_TRANSPARENCY, mTransparency);
        addFloat(Pelto::PEL_ELEMENT_INDEX_OF_REFRACTION, mIndexOfRefraction);
        mSW->closeElement();
    }

    writeExtraColorOrTextures();
    mTechniqueExtra.addExtraTechniques(*mSW);
    mSW->closeElements(technique);
}

void EffectProfile::addSamplerOnce(const ColorOrTexture& channel) {
    if (!channel.isTexture()) return;
    const Texture& texture = channel.getTexture();
    const std::string& id = texture.getTextureId();
    // Textures are matched by id, so if diffuse and specular share "wood", only the sampler of
    // diffuse, visited first, is written. The list is not cleared, so a second addShadingTechnique
    // on the same profile repeats no sampler.
    if (std::find(mWrittenTextureIds.begin(), mWrittenTextureIds.end(), id) != mWrittenTextureIds.end()) return;
    mWrittenTextureIds.push_back(id);
    texture.getSampler().addNewParams(*mSW);
}

void EffectProfile::addSamplers() {
    addSamplerOnce(mEmission.value);
    addSamplerOnce(mAmbient.value);
    addSamplerOnce(mDiffuse.value);
    addSamplerOnce(mSpecular.value);
    addSamplerOnce(mReflective.value);
    addSamplerOnce(mTransparent.value);
    for (const auto& [profileName, records] : mExtraColorOrTextures) {
        for (const ExtraColorOrTexture& record : records) addSamplerOnce(record.value);
    }
}

void EffectProfile::addColorOrTexture(const std::string& elementName, const ColorOrTexture& channel,
                                      const std::string& colorSid, const AttributeList& attributes,
                                      int32_t opaque) {
    const bool isTexture = channel.isTexture();
    // Tested before anything is opened, so a skipped channel leaves no empty element. Past this
    // line a channel that is not a texture must be a valid colour, which the else branch relies
    // on.
    if (!isTexture && !channel.isColor()) return;

    mSW->openElement(elementName);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_OPAQUE, opaqueName(opaque));
    // Attributes belong to the start tag, so they are appended before the child element opens.
    for (const auto& [name, value] : attributes) mSW->appendAttribute(name, value);

    if (isTexture) {
        const Texture& texture = channel.getTexture();
        mSW->openElement(Pelto::PEL_ELEMENT_TEXTURE);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_TEXTURE, texture.getSamplerSid());
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_TEXCOORD, texture.getTexcoord());
        texture.addExtraTechniques(*mSW);
        mSW->closeElement();
    } else {
        const Color& color = channel.getColor();
        mSW->openElement(Pelto::PEL_ELEMENT_COLOR);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, colorSid);
        mSW->appendValues(color.red, color.green, color.blue, color.alpha);
        mSW->closeElement();
    }
    mSW->closeElement();
}

// Zero counts as set: 0.0 writes the element, -0.5 writes nothing.
void EffectProfile::addFloat(const std::string& elementName, const FloatChannel& channel) {
    // Unset channels hold -1; a NaN fails the test too.
    if (!(channel.value >= 0.0)) return;
    mSW->openElement(elementName);
    mSW->openElement(Pelto::PEL_ELEMENT_FLOAT);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, channel.sid);
    mSW->appendValues(channel.value);
    mSW->closeElement();
    mSW->closeElement();
}

void EffectProfile::writeExtraColorOrTextures() {
    if (mExtraColorOrTextures.empty()) return;
    const OpenElementHandle extra = mSW->openElement(Pelto::PEL_ELEMENT_EXTRA);
    // The map groups records by profile name in sorted order, and records within a name keep the
    // order they were added. Two textures for "A" and one for "B" give two techniques, the first
    // with two children.
    for (const auto& [profileName, records] : mExtraColorOrTextures) {
        const OpenElementHandle technique = mSW->openElement(Pelto::PEL_ELEMENT_TECHNIQUE);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_PROFILE, profileName);
        for (const ExtraColorOrTexture& record : records) {
            if (!record.value.isTexture()) continue;
            // The element name comes from the texture itself, unlike the fixed names of the
            // standard channels.
            addColorOrTexture(record.value.getTexture().getChildElementName(), record.value, record.sid,
                              record.attributes, UNSPECIFIED_OPAQUE);
        }
        mSW->closeElements(technique);
    }
    mSW->closeElements(extra);
}

}  // namespace Wendric
