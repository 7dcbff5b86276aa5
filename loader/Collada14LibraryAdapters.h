// The 1.4 adapters of the material, effect, image, camera and light libraries.
#pragma once

#include "loader/Collada14Loaders.h"
#include "loader/AnimationLoaders.h"
#include "loader/LibraryLoaders.h"

namespace Morrask {

class Collada14MaterialsAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14MaterialsAdapter(LibraryMaterialsLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_materials() override { return mLoader.end_library_materials(); }
    bool begin_material(MORRASK_ATTRIBUTES14(material) attributes) override;
    bool end_material() override { return mLoader.end_material(); }
    bool begin_instance_effect(MORRASK_ATTRIBUTES14(instance_effect) attributes) override;

private:
    LibraryMaterialsLoader& mLoader;
};

class Collada14ImagesAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14ImagesAdapter(LibraryImagesLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_images() override { return mLoader.end_library_images(); }
    bool begin_image(MORRASK_ATTRIBUTES14(image) attributes) override;
    bool end_image() override { return mLoader.end_image(); }
    bool begin_init_from____anyURI(MORRASK_ATTRIBUTES14(init_from____anyURI)) override {
        return mLoader.begin_init_from();
    }
    bool data_init_from____anyURI(Orvane::URI value) override { return mLoader.data_init_from(Orvane::URI(value)); }

private:
    LibraryImagesLoader& mLoader;
};

#define MORRASK_CAMERA_VALUE14(element, value)                                              \
    bool begin_##element(MORRASK_ATTRIBUTES14(element) attributes) override;               \
    bool end_##element() override { return mLoader.endValue(); }                           \
    bool data_##element(float number) override { return mLoader.dataValue(value, number); }

class Collada14CamerasAdapter : public Collada14LoaderAdapter {
public:
    using Loader = LibraryCamerasLoader;
    explicit Collada14CamerasAdapter(LibraryCamerasLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_cameras() override { return mLoader.end_library_cameras(); }
    bool begin_camera(MORRASK_ATTRIBUTES14(camera) attributes) override;
    bool end_camera() override { return mLoader.end_camera(); }
    bool begin_perspective(MORRASK_ATTRIBUTES14(perspective)) override { return mLoader.begin_perspective(); }
    bool begin_orthographic(MORRASK_ATTRIBUTES14(orthographic)) override { return mLoader.begin_orthographic(); }
    MORRASK_CAMERA_VALUE14(xfov, Loader::XFOV)
    MORRASK_CAMERA_VALUE14(yfov, Loader::YFOV)
    MORRASK_CAMERA_VALUE14(xmag, Loader::XMAG)
    MORRASK_CAMERA_VALUE14(ymag, Loader::YMAG)
    MORRASK_CAMERA_VALUE14(aspect_ratio, Loader::ASPECT_RATIO)
    MORRASK_CAMERA_VALUE14(znear, Loader::ZNEAR)
    MORRASK_CAMERA_VALUE14(zfar, Loader::ZFAR)

private:
    LibraryCamerasLoader& mLoader;
};

class Collada14LightsAdapter : public Collada14LoaderAdapter {
public:
    using Loader = LibraryLightsLoader;
    explicit Collada14LightsAdapter(LibraryLightsLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_lights() override { return mLoader.end_library_lights(); }
    bool begin_light(MORRASK_ATTRIBUTES14(light) attributes) override;
    bool end_light() override { return mLoader.end_light(); }
    bool begin_light__technique_common__ambient(MORRASK_ATTRIBUTES14(light__technique_common__ambient)) override {
        return mLoader.beginLightType(Daskel::Light::AMBIENT_LIGHT);
    }
    bool begin_directional(MORRASK_ATTRIBUTES14(directional)) override {
        return mLoader.beginLightType(Daskel::Light::DIRECTIONAL_LIGHT);
    }
    bool begin_point(MORRASK_ATTRIBUTES14(point)) override { return mLoader.beginLightType(Daskel::Light::POINT_LIGHT); }
    bool begin_spot(MORRASK_ATTRIBUTES14(spot)) override { return mLoader.beginLightType(Daskel::Light::SPOT_LIGHT); }
    bool begin_color____TargetableFloat3(MORRASK_ATTRIBUTES14(color____TargetableFloat3) attributes) override;
    bool end_color____TargetableFloat3() override { return mLoader.end_color(); }
    bool data_color____TargetableFloat3(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
    MORRASK_CAMERA_VALUE14(constant_attenuation, Loader::CONSTANT_ATTENUATION)
    MORRASK_CAMERA_VALUE14(linear_attenuation, Loader::LINEAR_ATTENUATION)
    MORRASK_CAMERA_VALUE14(quadratic_attenuation, Loader::QUADRATIC_ATTENUATION)
    MORRASK_CAMERA_VALUE14(falloff_angle, Loader::FALLOFF_ANGLE)
    MORRASK_CAMERA_VALUE14(falloff_exponent, Loader::FALLOFF_EXPONENT)

private:
    LibraryLightsLoader& mLoader;
};

#undef MORRASK_CAMERA_VALUE14

#define MORRASK_EFFECT_PARAMETER14(element, parameter)                                                         \
    bool begin_##element(MORRASK_ATTRIBUTES14(element)) override { return mLoader.beginParameter(parameter); } \
    bool end_##element() override { return mLoader.endParameter(); }

#define MORRASK_EFFECT_SHADER14(element, shader)                                                            \
    bool begin_##element(MORRASK_ATTRIBUTES14(element)) override { return mLoader.beginShader(shader); }

class Collada14EffectsAdapter : public Collada14LoaderAdapter {
public:
    using Loader = LibraryEffectsLoader;
    using Common = Daskel::EffectCommon;
    explicit Collada14EffectsAdapter(LibraryEffectsLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_effects() override { return mLoader.end_library_effects(); }
    bool begin_effect(MORRASK_ATTRIBUTES14(effect) attributes) override;
    bool end_effect() override { return mLoader.end_effect(); }
    bool begin_newparam____fx_newparam_common(MORRASK_ATTRIBUTES14(newparam____fx_newparam_common) attributes) override;
    bool begin_newparam____cg_newparam(MORRASK_ATTRIBUTES14(newparam____cg_newparam) attributes) override;
    bool end_newparam____cg_newparam() override { return mLoader.end_newparam_cg(); }
    bool begin_profile_COMMON(MORRASK_ATTRIBUTES14(profile_COMMON) attributes) override;
    bool end_profile_COMMON() override { return mLoader.end_profile_COMMON(); }
    bool begin_newparam____common_newparam_type(MORRASK_ATTRIBUTES14(newparam____common_newparam_type) attributes) override;
    bool end_newparam____common_newparam_type() override { return mLoader.end_newparam_common(); }
    bool begin_surface____fx_surface_common(MORRASK_ATTRIBUTES14(surface____fx_surface_common) attributes) override;
    bool end_surface____fx_surface_common() override { return mLoader.end_surface(); }
    bool end_init_from____fx_surface_init_from_common() override { return mLoader.end_init_from(); }
    bool data_init_from____fx_surface_init_from_common(const char* text, uint64_t length) override {
        return mLoader.data_init_from(text, length);
    }
    bool begin_sampler2D____fx_sampler2D_common(MORRASK_ATTRIBUTES14(sampler2D____fx_sampler2D_common)) override {
        return mLoader.begin_sampler2D();
    }
    bool end_sampler2D____fx_sampler2D_common() override { return mLoader.end_sampler2D(); }
    bool data_source____NCName(const char* text, uint64_t length) override { return mLoader.data_source(text, length); }
    bool data_wrap_s____fx_sampler_wrap_common(uint32_t value) override;
    bool data_wrap_t____fx_sampler_wrap_common(uint32_t value) override;
    // The filter never stops the parse.
    bool data_minfilter(uint32_t value) override {
        mLoader.data_minfilter(value);
        return true;
    }
    bool begin_profile_COMMON__technique(MORRASK_ATTRIBUTES14(profile_COMMON__technique) attributes) override;
    bool end_profile_COMMON__technique() override { return mLoader.end_profile_COMMON_technique(); }
    MORRASK_EFFECT_SHADER14(profile_COMMON__technique__constant, Common::SHADER_CONSTANT)
    MORRASK_EFFECT_SHADER14(lambert, Common::SHADER_LAMBERT)
    MORRASK_EFFECT_SHADER14(phong, Common::SHADER_PHONG)
    MORRASK_EFFECT_SHADER14(blinn, Common::SHADER_BLINN)
    MORRASK_EFFECT_PARAMETER14(emission, Loader::EMISSION)
    MORRASK_EFFECT_PARAMETER14(ambient____common_color_or_texture_type, Loader::AMBIENT)
    MORRASK_EFFECT_PARAMETER14(diffuse, Loader::DIFFUSE)
    MORRASK_EFFECT_PARAMETER14(specular, Loader::SPECULAR)
    MORRASK_EFFECT_PARAMETER14(shininess, Loader::SHININESS)
    MORRASK_EFFECT_PARAMETER14(reflective, Loader::REFLECTIVE)
    MORRASK_EFFECT_PARAMETER14(reflectivity, Loader::REFLECTIVITY)
    MORRASK_EFFECT_PARAMETER14(transparency, Loader::TRANSPARENCY)
    MORRASK_EFFECT_PARAMETER14(index_of_refraction, Loader::INDEX_OF_REFRACTION)
    bool begin_transparent(MORRASK_ATTRIBUTES14(transparent) attributes) override;
    bool end_transparent() override { return mLoader.endParameter(); }
    bool begin_common_color_or_texture_type____color(
        MORRASK_ATTRIBUTES14(common_color_or_texture_type____color) attributes) override;
    bool end_common_color_or_texture_type____color() override { return mLoader.end_color(); }
    bool data_common_color_or_texture_type____color(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
    bool begin_common_float_or_param_type____float(
        MORRASK_ATTRIBUTES14(common_float_or_param_type____float) attributes) override;
    bool end_common_float_or_param_type____float() override { return mLoader.end_float(); }
    bool data_common_float_or_param_type____float(float value) override { return mLoader.data_float(value); }
    bool begin_texture(MORRASK_ATTRIBUTES14(texture) attributes) override;

private:
    LibraryEffectsLoader& mLoader;
};

#undef MORRASK_EFFECT_PARAMETER14
#undef MORRASK_EFFECT_SHADER14

class Collada14AnimationsAdapter : public Collada14SourceAdapter {
public:
    explicit Collada14AnimationsAdapter(LibraryAnimationsLoader& loader)
        : Collada14SourceAdapter(loader), mLoader(loader) {}

    bool end_library_animations() override { return mLoader.end_library_animations(); }
    bool begin_animation(MORRASK_ATTRIBUTES14(animation) attributes) override;
    bool end_animation() override { return mLoader.end_animation(); }
    bool begin_Name_array(MORRASK_ATTRIBUTES14(Name_array) attributes) override;
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }
    bool begin_sampler(MORRASK_ATTRIBUTES14(sampler) attributes) override;
    bool end_sampler() override { return mLoader.end_sampler(); }
    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override;
    bool begin_channel(MORRASK_ATTRIBUTES14(channel) attributes) override;

private:
    LibraryAnimationsLoader& mLoader;
};

class Collada14ControllersAdapter : public Collada14SourceAdapter {
public:
    explicit Collada14ControllersAdapter(LibraryControllersLoader& loader)
        : Collada14SourceAdapter(loader), mLoader(loader) {}

    bool end_library_controllers() override { return mLoader.end_library_controllers(); }
    bool begin_controller(MORRASK_ATTRIBUTES14(controller) attributes) override;
    bool end_controller() override { return mLoader.end_controller(); }
    bool begin_skin(MORRASK_ATTRIBUTES14(skin) attributes) override;
    bool end_skin() override { return mLoader.end_skin(); }
    bool begin_morph(MORRASK_ATTRIBUTES14(morph) attributes) override;
    bool end_morph() override { return mLoader.end_morph(); }
    bool end_bind_shape_matrix() override { return mLoader.end_bind_shape_matrix(); }
    bool data_bind_shape_matrix(const float* values, uint64_t count) override {
        return mLoader.data_bind_shape_matrix(values, count);
    }
    bool end_vertex_weights() override { return mLoader.end_vertex_weights(); }
    bool begin_input____InputLocalOffset(MORRASK_ATTRIBUTES14(input____InputLocalOffset) attributes) override;
    bool data_vcount(const uint64_t* values, uint64_t count) override { return mLoader.data_vcount(values, count); }
    bool data_v(const int64_t* values, uint64_t count) override { return mLoader.data_v(values, count); }
    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override;
    bool begin_Name_array(MORRASK_ATTRIBUTES14(Name_array) attributes) override;
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }
    bool begin_IDREF_array(MORRASK_ATTRIBUTES14(IDREF_array) attributes) override;
    bool data_IDREF_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_idref_array(values, count);
    }

private:
    LibraryControllersLoader& mLoader;
};

}  // namespace Morrask
