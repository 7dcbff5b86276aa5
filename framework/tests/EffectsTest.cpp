/*
 * Checks the starting values of effect, sampler, material, image, camera and light records, and
 * that copying an effect gives a fully separate object tree. The copy tests share buildEffect,
 * which fills one effect with a profile, samplers that include a null entry, and a texture
 * attribute record. They destroy the source before reading the copy, so a pointer shared between
 * the two would be left dangling. Objects appended with new belong to the array that receives
 * them.
 */
#include "framework/CameraLight.h"
#include "framework/Effects.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using Daskel::ColorOrTexture;
using Daskel::EffectCommon;
using Daskel::UniqueId;

TEST(EffectCommonTest, FreshProfileIsUnspecified) {
    const EffectCommon profile;
    EXPECT_EQ(profile.shaderType, EffectCommon::SHADER_UNKNOWN);
    for (const ColorOrTexture* slot : {&profile.emission, &profile.ambient, &profile.diffuse, &profile.specular,
                                       &profile.reflective, &profile.transparent}) {
        EXPECT_EQ(slot->type, ColorOrTexture::UNSPECIFIED);
        EXPECT_FALSE(slot->color.isValid());
        EXPECT_EQ(slot->texture.getUniqueId(), UniqueId::INVALID);
        // A sampler id of 0 is also a valid index, so it does not tell whether a texture is set.
        // The slot's type has to be checked for that.
        EXPECT_EQ(slot->texture.samplerId, 0u);
    }
    // Unset float parameters hold -1 and not 0, which keeps them apart from a parameter that was
    // really given as 0.
    EXPECT_EQ(profile.shininess.floatValue, -1.0f);
    EXPECT_EQ(profile.reflectivity.floatValue, -1.0f);
    EXPECT_EQ(profile.transparency.floatValue, -1.0f);
    EXPECT_EQ(profile.indexOfRefraction.floatValue, -1.0f);
    EXPECT_EQ(profile.samplers.getCount(), 0u);
}

TEST(SamplerTest, Defaults) {
    const Daskel::Sampler sampler(UniqueId(398, 0, 0));
    EXPECT_EQ(sampler.samplerType, 0);
    EXPECT_FALSE(sampler.sourceImage.isValid());
    EXPECT_EQ(sampler.wrapS, Daskel::Sampler::WRAP_MODE_WRAP);
    EXPECT_EQ(sampler.wrapT, Daskel::Sampler::WRAP_MODE_WRAP);
    EXPECT_EQ(sampler.wrapP, Daskel::Sampler::WRAP_MODE_WRAP);
    EXPECT_EQ(sampler.minFilter, Daskel::Sampler::SAMPLER_FILTER_LINEAR);
    EXPECT_EQ(sampler.magFilter, Daskel::Sampler::SAMPLER_FILTER_LINEAR);
    EXPECT_EQ(sampler.mipFilter, Daskel::Sampler::SAMPLER_FILTER_LINEAR);
    EXPECT_FALSE(sampler.borderColor.isValid());
    EXPECT_EQ(sampler.mipmapMaxLevel, 255);
    EXPECT_EQ(sampler.mipmapBias, 0);
}

// Builds the populated effect used by the copy tests. The profile, its samplers and the attribute
// record are handed to their arrays, so destroying the returned effect frees them all.
std::unique_ptr<Daskel::Effect> buildEffect() {
    auto effect = std::make_unique<Daskel::Effect>(UniqueId(469, 2, 0));
    effect->originalId = "fx";
    effect->name = "Effect";
    effect->standardColor.set(0.1, 0.2, 0.3, 1.0, "");
    auto* profile = new EffectCommon();
    profile->shaderType = EffectCommon::SHADER_PHONG;
    profile->diffuse.type = ColorOrTexture::TEXTURE;
    profile->diffuse.texture = Daskel::Texture(UniqueId(74, 0, 0));
    // Refers to the third sampler appended below. With a null in position 1, the index only
    // resolves if copying keeps empty positions.
    profile->diffuse.texture.samplerId = 2;
    profile->diffuse.texture.texcoord = "CHANNEL1";
    // A plain float is assigned to the parameter object and read back through floatValue.
    profile->shininess = 20.0f;
    profile->samplers.append(new Daskel::Sampler(UniqueId(398, 0, 0)));
    profile->samplers.append(nullptr);
    auto* third = new Daskel::Sampler(UniqueId(398, 1, 0));
    third->sourceImage = UniqueId(381, 4, 0);
    third->wrapS = Daskel::Sampler::WRAP_MODE_CLAMP;
    profile->samplers.append(third);
    effect->commonEffects.append(profile);
    // The effect creates the record and keeps it. The returned pointer is only for filling it in
    // and must not be deleted by the caller.
    Daskel::TextureAttributes* attributes = effect->createExtraTextureAttributes();
    attributes->textureSampler = "sampler";
    return effect;
}

TEST(EffectTest, CopyOwnsIndependentProfilesSamplersAndRecords) {
    auto source = buildEffect();
    const Daskel::Effect copy(*source);
    // From here on, everything read through the copy has to be its own.
    source.reset();
    EXPECT_EQ(copy.getUniqueId(), UniqueId(469, 2, 0));
    EXPECT_EQ(copy.originalId, "fx");
    EXPECT_EQ(copy.name, "Effect");
    EXPECT_TRUE(copy.standardColor.isValid());
    ASSERT_EQ(copy.commonEffects.getCount(), 1u);
    const EffectCommon& profile = *copy.commonEffects[0];
    EXPECT_EQ(profile.shaderType, EffectCommon::SHADER_PHONG);
    EXPECT_EQ(profile.shininess.floatValue, 20.0f);
    ASSERT_EQ(profile.samplers.getCount(), 3u);
    // The null keeps its place. Were it dropped, the list would have two entries and sampler id 2
    // would point past its end.
    EXPECT_EQ(profile.samplers[1], nullptr);
    // A texture's sampler id is an index into the same profile's samplers.
    const Daskel::Sampler* sampler = profile.samplers[profile.diffuse.texture.samplerId];
    ASSERT_NE(sampler, nullptr);
    // This image id was given only to the third sampler, so it proves that the index led to the
    // right one.
    EXPECT_EQ(sampler->sourceImage, UniqueId(381, 4, 0));
    EXPECT_EQ(sampler->wrapS, Daskel::Sampler::WRAP_MODE_CLAMP);
    EXPECT_EQ(profile.diffuse.texture.getUniqueId(), UniqueId(74, 0, 0));
    ASSERT_EQ(copy.extraTextureAttributes.getCount(), 1u);
    EXPECT_EQ(copy.extraTextureAttributes[0]->textureSampler, "sampler");
}

TEST(EffectTest, KeptByValueInTablesKeyedByUniqueId) {
    std::map<UniqueId, Daskel::Effect> effects;
    {
        auto effect = buildEffect();
        // The map copy-constructs its own Effect from the built one, which is destroyed at the end
        // of this block.
        effects.emplace(effect->getUniqueId(), *effect);
    }
    const Daskel::Effect& kept = effects.at(UniqueId(469, 2, 0));
    EXPECT_EQ(kept.commonEffects[0]->samplers.getCount(), 3u);
}

TEST(EffectTest, CreateExtraTextureAttributesAppendsInOrder) {
    Daskel::Effect effect(UniqueId(469, 0, 0));
    Daskel::TextureAttributes* created[3];
    // The loop variable is a reference to a pointer, so each assignment is stored in the created
    // array itself.
    for (auto*& attributes : created) {
        attributes = effect.createExtraTextureAttributes();
    }
    ASSERT_EQ(effect.extraTextureAttributes.getCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The returned pointer is the stored element, not a copy, so writing through it changes
        // the effect.
        EXPECT_EQ(effect.extraTextureAttributes[i], created[i]);
        // Here both ids start at -1, unlike a Texture's samplerId, which starts at 0.
        EXPECT_EQ(created[i]->samplerId, -1);
        EXPECT_EQ(created[i]->textureMapId, -1);
        EXPECT_TRUE(created[i]->textureSampler.empty());
        EXPECT_TRUE(created[i]->texCoord.empty());
    }
}

TEST(MaterialAndImageTest, DefaultsAndCopies) {
    Daskel::Material material(UniqueId(389, 0, 0));
    EXPECT_FALSE(material.instantiatedEffect.isValid());
    material.instantiatedEffect = UniqueId(469, 1, 0);
    // Copies into a temporary, so the changed effect reference has to come from the copy
    // constructor and not from the defaults.
    EXPECT_EQ(Daskel::Material(material).instantiatedEffect, UniqueId(469, 1, 0));

    Daskel::Image image(UniqueId(381, 0, 0));
    EXPECT_EQ(image.sourceKind, Daskel::Image::SOURCE_KIND_NONE);
    EXPECT_EQ(image.height, 0u);
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.depth, 0u);
    EXPECT_TRUE(image.imageURI.getURIString().empty());
    image.imageURI = Orvane::URI("file:///C:/maps/wood.png");
    // The source kind is set by hand alongside the URI, and the copy has to carry both.
    image.sourceKind = Daskel::Image::SOURCE_KIND_URI;
    const Daskel::Image copy(image);
    EXPECT_EQ(copy.imageURI.getURIString(), "file:///C:/maps/wood.png");
    EXPECT_EQ(copy.sourceKind, Daskel::Image::SOURCE_KIND_URI);
}

TEST(CameraLightTest, Defaults) {
    const Daskel::Camera camera(UniqueId(390, 0, 0));
    EXPECT_EQ(camera.cameraType, Daskel::Camera::UNDEFINED_CAMERATYPE);
    EXPECT_EQ(camera.descriptionType, Daskel::Camera::UNDEFINED);
    for (const Daskel::AnimatableFloat* value :
         {&camera.x, &camera.y, &camera.aspectRatio, &camera.nearClippingPlane, &camera.farClippingPlane}) {
        EXPECT_EQ(value->value, 0.0);
        // An animatable value pairs a number with the id of an animation list; an invalid id means
        // that no list is attached.
        EXPECT_FALSE(value->animationList.isValid());
    }
    const Daskel::Light light(UniqueId(384, 0, 0));
    EXPECT_EQ(light.lightType, Daskel::Light::UNDEFINED);
    EXPECT_FALSE(light.color.isValid());
    // With a constant term of 1 and both distance terms 0, the usual attenuation 1 / (c + l * d +
    // q * d * d) is 1 at any distance, so a default light does not fade.
    EXPECT_EQ(light.constantAttenuation.value, 1.0);
    EXPECT_EQ(light.linearAttenuation.value, 0.0);
    EXPECT_EQ(light.quadraticAttenuation.value, 0.0);
    EXPECT_EQ(light.fallOffAngle.value, 180.0);
    EXPECT_EQ(light.fallOffExponent.value, 0.0);
    Daskel::Light colored(light);
    colored.color.set(0.5, 1.0, 0.0, 1.0, "color");
    EXPECT_TRUE(colored.color.isValid());
}

}  // namespace
