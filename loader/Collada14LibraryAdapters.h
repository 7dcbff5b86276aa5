// The 1.4 adapters of the material, effect, image, camera, light, animation and controller libraries.
#pragma once

#include "loader/Collada14Loaders.h"
#include "loader/AnimationLoaders.h"
#include "loader/LibraryLoaders.h"

namespace Morrask {

using Collada14MaterialsAdapter = MaterialsAdapter<Collada14LoaderAdapter>;
using Collada14CamerasAdapter = CamerasAdapter<Collada14LoaderAdapter>;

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

class Collada14LightsAdapter : public LightsAdapter<Collada14LoaderAdapter> {
public:
    using LightsAdapter::LightsAdapter;

    bool begin_color____TargetableFloat3(MORRASK_ATTRIBUTES14(color____TargetableFloat3) attributes) override;
    bool end_color____TargetableFloat3() override { return mLoader.end_color(); }
    bool data_color____TargetableFloat3(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
};

class Collada14EffectsAdapter : public EffectsAdapter<Collada14LoaderAdapter> {
public:
    using EffectsAdapter::EffectsAdapter;

    bool begin_newparam____fx_newparam_common(MORRASK_ATTRIBUTES14(newparam____fx_newparam_common) attributes) override;
    bool begin_newparam____cg_newparam(MORRASK_ATTRIBUTES14(newparam____cg_newparam) attributes) override;
    bool end_newparam____cg_newparam() override { return mLoader.end_newparam_cg(); }
    bool begin_newparam____common_newparam_type(MORRASK_ATTRIBUTES14(newparam____common_newparam_type) attributes) override;
    bool end_newparam____common_newparam_type() override { return mLoader.end_newparam_common(); }
    bool begin_surface____fx_surface_common(MORRASK_ATTRIBUTES14(surface____fx_surface_common) attributes) override;
    bool end_surface____fx_surface_common() override { return mLoader.end_surface(); }
    bool begin_image(MORRASK_ATTRIBUTES14(image) attributes) override;
    bool end_image() override { return mLoader.images().end_image(); }
    bool begin_init_from____anyURI(MORRASK_ATTRIBUTES14(init_from____anyURI)) override {
        return mLoader.images().begin_init_from();
    }
    bool data_init_from____anyURI(Orvane::URI value) override {
        return mLoader.images().data_init_from(Orvane::URI(value));
    }
    bool begin_fx_surface_init_planar_common____all(
        MORRASK_ATTRIBUTES14(fx_surface_init_planar_common____all) attributes) override;
    bool begin_fx_surface_init_cube_common____all(
        MORRASK_ATTRIBUTES14(fx_surface_init_cube_common____all) attributes) override;
    bool begin_fx_surface_init_volume_common____all(
        MORRASK_ATTRIBUTES14(fx_surface_init_volume_common____all) attributes) override;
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
    MORRASK_EFFECT_PARAMETER(ambient____common_color_or_texture_type, Loader::AMBIENT)
    bool begin_transparent(MORRASK_ATTRIBUTES14(transparent) attributes) override;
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
};

class Collada14AnimationsAdapter : public AnimationsAdapter<Collada14SourceAdapter> {
public:
    using AnimationsAdapter::AnimationsAdapter;
    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override {
        return samplerInput(records::inputRecord(attributes));
    }
};

class Collada14ControllersAdapter : public ControllersAdapter<Collada14SourceAdapter> {
public:
    using ControllersAdapter::ControllersAdapter;
    bool begin_input____InputLocalOffset(MORRASK_ATTRIBUTES14(input____InputLocalOffset) attributes) override {
        return mLoader.begin_offset_input(records::offsetInputRecord(attributes));
    }
    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override {
        return controllerInput(records::inputRecord(attributes));
    }
};

}  // namespace Morrask
