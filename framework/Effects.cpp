/*
 * Copies effects and their profiles so that no sampler, profile or texture record is shared with
 * the source, and adds new texture records to an effect.
 */
#include "framework/Effects.h"

#include <memory>

namespace Daskel {

EffectCommon::EffectCommon(const EffectCommon& other)
    : profileId(other.profileId),
      shaderType(other.shaderType),
      emission(other.emission),
      ambient(other.ambient),
      diffuse(other.diffuse),
      specular(other.specular),
      shininess(other.shininess),
      reflective(other.reflective),
      reflectivity(other.reflectivity),
      transparent(other.transparent),
      transparency(other.transparency),
      indexOfRefraction(other.indexOfRefraction) {
    samplers.cloneElements(other.samplers);
}

Effect::Effect(const Effect& other)
    : ObjectTemplate(other), originalId(other.originalId), name(other.name), standardColor(other.standardColor) {
    commonEffects.cloneElements(other.commonEffects);
    extraTextureAttributes.cloneElements(other.extraTextureAttributes);
}

TextureAttributes* Effect::createExtraTextureAttributes() {
    auto attributes = std::make_unique<TextureAttributes>();
    // The unique_ptr keeps the record until append returns, so an exception there cannot leak it.
    // After release the caller gets the same object the array holds, to fill in place.
    extraTextureAttributes.append(attributes.get());
    return attributes.release();
}

}  // namespace Daskel
