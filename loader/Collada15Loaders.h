// The COLLADA 1.5 side of the loader: the root loader that starts the part loaders of
// the classic libraries, and the adapters that turn the 1.5 parser's callbacks into the
// same part-loader operations a 1.4 document reaches.
#pragma once

#include "loader/AnimationLoaders.h"
#include "loader/Collada14Loaders.h"
#include "loader/LibraryLoaders.h"

#include "parser/collada15/Collada15Callbacks.h"

namespace Morrask {

#define MORRASK_ATTRIBUTES15(element) ::Morrask::CallbackArgument<decltype(&Collada15Callbacks::begin_##element)>::type

class Collada15RootLoader : public Collada15Callbacks, public LoaderAdapter, public ILoaderComponent {
public:
    explicit Collada15RootLoader(FileLoader& fileLoader) : mFileLoader(fileLoader) {}

    int32_t getColladaVersion() const override { return 2; }
    Collada15Callbacks* getCallbacks15() override { return this; }
    FileLoader* getFileLoader() override { return &mFileLoader; }
    const FileLoader* getFileLoader() const override { return &mFileLoader; }

    bool begin_asset(MORRASK_ATTRIBUTES15(asset) attributes) override;
    bool begin_technique____technique_type(MORRASK_ATTRIBUTES15(technique____technique_type) attributes) override;
    bool end_technique____technique_type() override;
    bool begin_library_animations(MORRASK_ATTRIBUTES15(library_animations) attributes) override;
    bool begin_library_cameras(MORRASK_ATTRIBUTES15(library_cameras) attributes) override;
    bool begin_library_controllers(MORRASK_ATTRIBUTES15(library_controllers) attributes) override;
    bool begin_geometry(MORRASK_ATTRIBUTES15(geometry) attributes) override;
    bool begin_library_effects(MORRASK_ATTRIBUTES15(library_effects) attributes) override;
    bool begin_library_images(MORRASK_ATTRIBUTES15(library_images) attributes) override;
    bool begin_library_lights(MORRASK_ATTRIBUTES15(library_lights) attributes) override;
    bool begin_library_materials(MORRASK_ATTRIBUTES15(library_materials) attributes) override;
    bool begin_library_nodes(MORRASK_ATTRIBUTES15(library_nodes) attributes) override;
    bool begin_visual_scene(MORRASK_ATTRIBUTES15(visual_scene) attributes) override;
    bool begin_library_joints(MORRASK_ATTRIBUTES15(library_joints) attributes) override;
    bool begin_library_kinematics_models(MORRASK_ATTRIBUTES15(library_kinematics_models) attributes) override;
    bool begin_library_articulated_systems(MORRASK_ATTRIBUTES15(library_articulated_systems) attributes) override;
    bool begin_library_kinematics_scenes(MORRASK_ATTRIBUTES15(library_kinematics_scenes) attributes) override;
    bool begin_scene(MORRASK_ATTRIBUTES15(scene) attributes) override;

private:
    // Replaces the file loader's part loader, hands it the parser and, for an element
    // with an id, opens its level in the SID tree.
    template <typename Adapter, typename Loader>
    Loader* startPartLoader(Loader* loader, bool inSidTree, const char* id);

    FileLoader& mFileLoader;
};

class Collada15LoaderAdapter : public Collada15Callbacks, public LoaderAdapter {
public:
    explicit Collada15LoaderAdapter(IFilePartLoader& target) : mTarget(target) {}

    int32_t getColladaVersion() const override { return 2; }
    Collada15Callbacks* getCallbacks15() override { return this; }

    bool begin_technique____technique_type(MORRASK_ATTRIBUTES15(technique____technique_type) attributes) override;
    bool end_technique____technique_type() override { return mTarget.endTechnique(); }

protected:
    IFilePartLoader& mTarget;
};

// author_email and author_website have no place in the asset and are dropped.
class Collada15AssetAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15AssetAdapter(AssetLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_asset() override { return mLoader.end_asset(); }
    bool data_author(const char* text, uint64_t length) override { return mLoader.data_text("author", text, length); }
    bool data_authoring_tool(const char* text, uint64_t length) override {
        return mLoader.data_text("authoring_tool", text, length);
    }
    bool data_comments(const char* text, uint64_t length) override {
        return mLoader.data_text("comments", text, length);
    }
    bool data_copyright(const char* text, uint64_t length) override {
        return mLoader.data_text("copyright", text, length);
    }
    bool data_source_data(Orvane::URI value) override { return mLoader.data_source_data(Orvane::URI(value)); }
    bool data_created(const char* text, uint64_t length) override { return mLoader.data_text("created", text, length); }
    bool data_keywords(const char* text, uint64_t length) override {
        return mLoader.data_text("keywords", text, length);
    }
    bool data_modified(const char* text, uint64_t length) override {
        return mLoader.data_text("modified", text, length);
    }
    bool data_revision(const char* text, uint64_t length) override {
        return mLoader.data_text("revision", text, length);
    }
    bool data_subject(const char* text, uint64_t length) override { return mLoader.data_text("subject", text, length); }
    bool data_title(const char* text, uint64_t length) override { return mLoader.data_text("title", text, length); }
    bool begin_unit(MORRASK_ATTRIBUTES15(unit) attributes) override;
    // The 1.5 up-axis ordinals are the loader's.
    bool data_up_axis(uint32_t value) override { return mLoader.data_up_axis(value); }

private:
    AssetLoader& mLoader;
};

// The scene with the kinematics instance and its bindings, which only 1.5 documents have.
class Collada15SceneAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15SceneAdapter(SceneLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool data_param____common_param_type(const char* text, uint64_t length) override {
        return mLoader.data_param(text, length);
    }
    bool end_scene() override { return mLoader.end_scene(); }
    bool begin_instance_visual_scene(MORRASK_ATTRIBUTES15(instance_visual_scene) attributes) override;
    bool begin_instance_kinematics_scene(MORRASK_ATTRIBUTES15(instance_kinematics_scene) attributes) override;
    bool end_instance_kinematics_scene() override { return mLoader.end_instance_kinematics_scene(); }
    bool end_bind_kinematics_model() override { return mLoader.end_bind_kinematics_model(); }
    bool begin_bind_joint_axis(MORRASK_ATTRIBUTES15(bind_joint_axis) attributes) override;
    bool end_bind_joint_axis() override { return mLoader.end_bind_joint_axis(); }
    bool end_axis____common_sidref_or_param_type() override { return mLoader.end_axis(); }
    bool end_value____common_float_or_param_type() override { return mLoader.end_value(); }

private:
    SceneLoader& mLoader;
};

// Nodes, transformations, instances and bindings, for the visual scene and library nodes tables.
class Collada15NodeTreeAdapter : public Collada15LoaderAdapter {
public:
    Collada15NodeTreeAdapter(IFilePartLoader& loader, NodeTreeLoader& nodes)
        : Collada15LoaderAdapter(loader), mNodes(nodes) {}

    bool begin_node(MORRASK_ATTRIBUTES15(node) attributes) override;
    bool end_node() override { return mNodes.end_node(); }
    bool begin_lookat(MORRASK_ATTRIBUTES15(lookat) attributes) override;
    bool end_lookat() override { return mNodes.endTransformation(); }
    bool data_lookat(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_lookat(values, count);
    }
    bool begin_matrix____matrix_type(MORRASK_ATTRIBUTES15(matrix____matrix_type) attributes) override;
    bool end_matrix____matrix_type() override { return mNodes.endTransformation(); }
    bool data_matrix____matrix_type(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_matrix(values, count);
    }
    bool begin_rotate(MORRASK_ATTRIBUTES15(rotate) attributes) override;
    bool end_rotate() override { return mNodes.endTransformation(); }
    bool data_rotate(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_rotate(values, count);
    }
    bool begin_scale(MORRASK_ATTRIBUTES15(scale) attributes) override;
    bool end_scale() override { return mNodes.endTransformation(); }
    bool data_scale(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_scale(values, count);
    }
    bool begin_skew(MORRASK_ATTRIBUTES15(skew) attributes) override;
    bool end_skew() override { return mNodes.endTransformation(); }
    bool data_skew(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_skew(values, count);
    }
    bool begin_translate(MORRASK_ATTRIBUTES15(translate) attributes) override;
    bool end_translate() override { return mNodes.endTransformation(); }
    bool data_translate(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_translate(values, count);
    }
    bool begin_instance_camera(MORRASK_ATTRIBUTES15(instance_camera) attributes) override;
    bool begin_instance_controller(MORRASK_ATTRIBUTES15(instance_controller) attributes) override;
    bool end_instance_controller() override { return mNodes.end_instance_controller(); }
    bool data_skeleton(Orvane::URI value) override { return mNodes.data_skeleton(Orvane::URI(value)); }
    bool begin_instance_material____instance_material_type(
        MORRASK_ATTRIBUTES15(instance_material____instance_material_type) attributes) override;
    bool end_instance_material____instance_material_type() override { return mNodes.end_instance_material(); }
    bool begin_bind_vertex_input(MORRASK_ATTRIBUTES15(bind_vertex_input) attributes) override;
    bool begin_instance_geometry(MORRASK_ATTRIBUTES15(instance_geometry) attributes) override;
    bool end_instance_geometry() override { return mNodes.end_instance_geometry(); }
    bool begin_instance_light(MORRASK_ATTRIBUTES15(instance_light) attributes) override;
    bool begin_instance_node(MORRASK_ATTRIBUTES15(instance_node) attributes) override;

private:
    NodeTreeLoader& mNodes;
};

class Collada15VisualSceneAdapter : public Collada15NodeTreeAdapter {
public:
    explicit Collada15VisualSceneAdapter(VisualSceneLoader& loader)
        : Collada15NodeTreeAdapter(loader, loader), mLoader(loader) {}
    bool end_visual_scene() override { return mLoader.end_visual_scene(); }

private:
    VisualSceneLoader& mLoader;
};

class Collada15LibraryNodesAdapter : public Collada15NodeTreeAdapter {
public:
    explicit Collada15LibraryNodesAdapter(LibraryNodesLoader& loader)
        : Collada15NodeTreeAdapter(loader, loader), mLoader(loader) {}
    bool end_library_nodes() override { return mLoader.end_library_nodes(); }

private:
    LibraryNodesLoader& mLoader;
};

// Only meshes: a 1.5 spline is parsed and dropped.
class Collada15GeometryAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15GeometryAdapter(GeometryLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}
    bool end_geometry() override { return mLoader.end_geometry(); }
    bool begin_mesh(MORRASK_ATTRIBUTES15(mesh)) override { return mLoader.begin_mesh(); }

private:
    GeometryLoader& mLoader;
};

// Sources with float arrays, accessors and params, for the mesh, animation and controller tables.
class Collada15SourceAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15SourceAdapter(DataSourceLoader& loader) : Collada15LoaderAdapter(loader), mSources(loader) {}

    bool begin_float_array(MORRASK_ATTRIBUTES15(float_array) attributes) override;
    bool data_float_array(const float* values, uint64_t count) override {
        return mSources.data_float_array(values, count);
    }
    bool begin_accessor(MORRASK_ATTRIBUTES15(accessor) attributes) override;
    bool begin_param____param_type(MORRASK_ATTRIBUTES15(param____param_type) attributes) override;
    // The source element's id names the arrays read inside it.
    bool begin_source(MORRASK_ATTRIBUTES15(source) attributes) override;
    bool end_source() override {
        mSources.closeCurrentSource();
        return true;
    }

private:
    DataSourceLoader& mSources;
};

class Collada15MeshAdapter : public Collada15SourceAdapter {
public:
    explicit Collada15MeshAdapter(MeshGeometryLoader& loader) : Collada15SourceAdapter(loader), mLoader(loader) {}

    bool end_mesh() override { return mLoader.end_mesh(); }
    bool begin_source(MORRASK_ATTRIBUTES15(source) attributes) override;
    bool end_source() override { return mLoader.end_source(); }
    bool begin_vertices(MORRASK_ATTRIBUTES15(vertices) attributes) override;
    bool begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) override;
    bool end_input____input_local_type() override { return mLoader.end_input(); }
    bool begin_input____input_local_offset_type(
        MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) override;
    bool begin_lines(MORRASK_ATTRIBUTES15(lines) attributes) override;
    bool end_lines() override { return mLoader.end_primitive(); }
    bool begin_linestrips(MORRASK_ATTRIBUTES15(linestrips) attributes) override;
    bool end_linestrips() override { return mLoader.end_primitive(); }
    bool begin_polygons(MORRASK_ATTRIBUTES15(polygons) attributes) override;
    bool end_polygons() override { return mLoader.end_primitive(); }
    bool begin_polylist(MORRASK_ATTRIBUTES15(polylist) attributes) override;
    bool end_polylist() override { return mLoader.end_primitive(); }
    bool begin_triangles(MORRASK_ATTRIBUTES15(triangles) attributes) override;
    bool end_triangles() override { return mLoader.end_primitive(); }
    bool begin_trifans(MORRASK_ATTRIBUTES15(trifans) attributes) override;
    bool end_trifans() override { return mLoader.end_primitive(); }
    bool begin_tristrips(MORRASK_ATTRIBUTES15(tristrips) attributes) override;
    bool end_tristrips() override { return mLoader.end_primitive(); }
    bool begin_p(MORRASK_ATTRIBUTES15(p)) override { return mLoader.begin_p(); }
    bool end_p() override { return mLoader.end_p(); }
    bool data_p(const uint64_t* values, uint64_t count) override { return mLoader.data_p(values, count); }
    bool data_vcount(const uint64_t* values, uint64_t count) override { return mLoader.data_vcount(values, count); }
    bool begin_ph(MORRASK_ATTRIBUTES15(ph)) override { return mLoader.begin_ph(); }
    bool end_ph() override { return mLoader.end_ph(); }
    bool end_h() override { return mLoader.end_h(); }
    bool data_h(const uint64_t* values, uint64_t count) override { return mLoader.data_h(values, count); }

private:
    MeshGeometryLoader& mLoader;
};

class Collada15MaterialsAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15MaterialsAdapter(LibraryMaterialsLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_materials() override { return mLoader.end_library_materials(); }
    bool begin_material(MORRASK_ATTRIBUTES15(material) attributes) override;
    bool end_material() override { return mLoader.end_material(); }
    bool begin_instance_effect(MORRASK_ATTRIBUTES15(instance_effect) attributes) override;

private:
    LibraryMaterialsLoader& mLoader;
};

// The image's own embedded data goes to the image-data operations; the binary of a
// shader program, which is no image, does not.
class Collada15ImagesAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15ImagesAdapter(LibraryImagesLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_images() override { return mLoader.end_library_images(); }
    bool begin_image____image_type(MORRASK_ATTRIBUTES15(image____image_type) attributes) override;
    bool end_image____image_type() override { return mLoader.end_image(); }
    bool begin_ref____anyURI(MORRASK_ATTRIBUTES15(ref____anyURI)) override { return mLoader.begin_init_from(); }
    bool data_ref____anyURI(Orvane::URI value) override { return mLoader.data_init_from(Orvane::URI(value)); }
    bool begin_library_images__image__init_from__hex(
        MORRASK_ATTRIBUTES15(library_images__image__init_from__hex)) override {
        return mLoader.begin_image_data();
    }
    bool end_library_images__image__init_from__hex() override { return mLoader.end_image_data(); }
    bool data_library_images__image__init_from__hex(const uint8_t* values, uint64_t count) override {
        return mLoader.data_image_data(values, count);
    }

private:
    LibraryImagesLoader& mLoader;
};

#define MORRASK_VALUE15(element, value)                                                    \
    bool begin_##element(MORRASK_ATTRIBUTES15(element) attributes) override;               \
    bool end_##element() override { return mLoader.endValue(); }                           \
    bool data_##element(float number) override { return mLoader.dataValue(value, number); }

class Collada15CamerasAdapter : public Collada15LoaderAdapter {
public:
    using Loader = LibraryCamerasLoader;
    explicit Collada15CamerasAdapter(LibraryCamerasLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_cameras() override { return mLoader.end_library_cameras(); }
    bool begin_camera(MORRASK_ATTRIBUTES15(camera) attributes) override;
    bool end_camera() override { return mLoader.end_camera(); }
    bool begin_perspective(MORRASK_ATTRIBUTES15(perspective)) override { return mLoader.begin_perspective(); }
    bool begin_orthographic(MORRASK_ATTRIBUTES15(orthographic)) override { return mLoader.begin_orthographic(); }
    MORRASK_VALUE15(xfov, Loader::XFOV)
    MORRASK_VALUE15(yfov, Loader::YFOV)
    MORRASK_VALUE15(xmag, Loader::XMAG)
    MORRASK_VALUE15(ymag, Loader::YMAG)
    MORRASK_VALUE15(aspect_ratio, Loader::ASPECT_RATIO)
    MORRASK_VALUE15(znear, Loader::ZNEAR)
    MORRASK_VALUE15(zfar, Loader::ZFAR)

private:
    LibraryCamerasLoader& mLoader;
};

class Collada15LightsAdapter : public Collada15LoaderAdapter {
public:
    using Loader = LibraryLightsLoader;
    explicit Collada15LightsAdapter(LibraryLightsLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_lights() override { return mLoader.end_library_lights(); }
    bool begin_light(MORRASK_ATTRIBUTES15(light) attributes) override;
    bool end_light() override { return mLoader.end_light(); }
    bool begin_light__technique_common__ambient(MORRASK_ATTRIBUTES15(light__technique_common__ambient)) override {
        return mLoader.beginLightType(Daskel::Light::AMBIENT_LIGHT);
    }
    bool begin_directional(MORRASK_ATTRIBUTES15(directional)) override {
        return mLoader.beginLightType(Daskel::Light::DIRECTIONAL_LIGHT);
    }
    bool begin_point(MORRASK_ATTRIBUTES15(point)) override { return mLoader.beginLightType(Daskel::Light::POINT_LIGHT); }
    bool begin_spot(MORRASK_ATTRIBUTES15(spot)) override { return mLoader.beginLightType(Daskel::Light::SPOT_LIGHT); }
    bool begin_color____targetable_float3_type(MORRASK_ATTRIBUTES15(color____targetable_float3_type) attributes) override;
    bool end_color____targetable_float3_type() override { return mLoader.end_color(); }
    bool data_color____targetable_float3_type(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
    MORRASK_VALUE15(constant_attenuation, Loader::CONSTANT_ATTENUATION)
    MORRASK_VALUE15(linear_attenuation, Loader::LINEAR_ATTENUATION)
    MORRASK_VALUE15(quadratic_attenuation, Loader::QUADRATIC_ATTENUATION)
    MORRASK_VALUE15(falloff_angle, Loader::FALLOFF_ANGLE)
    MORRASK_VALUE15(falloff_exponent, Loader::FALLOFF_EXPONENT)

private:
    LibraryLightsLoader& mLoader;
};

#undef MORRASK_VALUE15

#define MORRASK_EFFECT_PARAMETER15(element, parameter)                                                         \
    bool begin_##element(MORRASK_ATTRIBUTES15(element)) override { return mLoader.beginParameter(parameter); } \
    bool end_##element() override { return mLoader.endParameter(); }

#define MORRASK_EFFECT_SHADER15(element, shader)                                                            \
    bool begin_##element(MORRASK_ATTRIBUTES15(element)) override { return mLoader.beginShader(shader); }

class Collada15EffectsAdapter : public Collada15LoaderAdapter {
public:
    using Loader = LibraryEffectsLoader;
    using Common = Daskel::EffectCommon;
    explicit Collada15EffectsAdapter(LibraryEffectsLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_effects() override { return mLoader.end_library_effects(); }
    bool begin_effect(MORRASK_ATTRIBUTES15(effect) attributes) override;
    bool end_effect() override { return mLoader.end_effect(); }
    bool begin_newparam____fx_newparam_type(MORRASK_ATTRIBUTES15(newparam____fx_newparam_type) attributes) override;
    bool begin_instance_image(MORRASK_ATTRIBUTES15(instance_image) attributes) override;
    bool data_wrap_s____fx_sampler_wrap_enum(uint32_t value) override;
    bool data_wrap_t____fx_sampler_wrap_enum(uint32_t value) override;
    bool begin_sampler2D____fx_sampler2D_type(MORRASK_ATTRIBUTES15(sampler2D____fx_sampler2D_type)) override {
        return mLoader.begin_sampler2D();
    }
    bool end_sampler2D____fx_sampler2D_type() override { return mLoader.end_sampler2D(); }
    bool begin_profile_COMMON(MORRASK_ATTRIBUTES15(profile_COMMON) attributes) override;
    bool end_profile_COMMON() override { return mLoader.end_profile_COMMON(); }
    bool begin_newparam____fx_common_newparam_type(
        MORRASK_ATTRIBUTES15(newparam____fx_common_newparam_type) attributes) override;
    bool end_newparam____fx_common_newparam_type() override { return mLoader.end_newparam_common(); }
    bool begin_profile_common_type____technique(
        MORRASK_ATTRIBUTES15(profile_common_type____technique) attributes) override;
    bool end_profile_common_type____technique() override { return mLoader.end_profile_COMMON_technique(); }
    MORRASK_EFFECT_SHADER15(profile_COMMON__technique__constant, Common::SHADER_CONSTANT)
    MORRASK_EFFECT_SHADER15(lambert, Common::SHADER_LAMBERT)
    MORRASK_EFFECT_SHADER15(phong, Common::SHADER_PHONG)
    MORRASK_EFFECT_SHADER15(blinn, Common::SHADER_BLINN)
    MORRASK_EFFECT_PARAMETER15(emission, Loader::EMISSION)
    MORRASK_EFFECT_PARAMETER15(ambient____fx_common_color_or_texture_type, Loader::AMBIENT)
    MORRASK_EFFECT_PARAMETER15(diffuse, Loader::DIFFUSE)
    MORRASK_EFFECT_PARAMETER15(specular, Loader::SPECULAR)
    MORRASK_EFFECT_PARAMETER15(shininess, Loader::SHININESS)
    MORRASK_EFFECT_PARAMETER15(reflective, Loader::REFLECTIVE)
    MORRASK_EFFECT_PARAMETER15(reflectivity, Loader::REFLECTIVITY)
    MORRASK_EFFECT_PARAMETER15(transparency, Loader::TRANSPARENCY)
    MORRASK_EFFECT_PARAMETER15(index_of_refraction, Loader::INDEX_OF_REFRACTION)
    bool begin_transparent(MORRASK_ATTRIBUTES15(transparent) attributes) override;
    bool end_transparent() override { return mLoader.endParameter(); }
    bool begin_fx_common_color_or_texture_type____color(
        MORRASK_ATTRIBUTES15(fx_common_color_or_texture_type____color) attributes) override;
    bool end_fx_common_color_or_texture_type____color() override { return mLoader.end_color(); }
    bool data_fx_common_color_or_texture_type____color(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
    bool begin_fx_common_float_or_param_type____float(
        MORRASK_ATTRIBUTES15(fx_common_float_or_param_type____float) attributes) override;
    bool end_fx_common_float_or_param_type____float() override { return mLoader.end_float(); }
    bool data_fx_common_float_or_param_type____float(float value) override { return mLoader.data_float(value); }
    bool begin_texture(MORRASK_ATTRIBUTES15(texture) attributes) override;
    // The param of a sampler names its source, as the source element of 1.4 does.
    bool data_param____NCName(const char* text, uint64_t length) override { return mLoader.data_source(text, length); }

private:
    LibraryEffectsLoader& mLoader;
};

#undef MORRASK_EFFECT_PARAMETER15
#undef MORRASK_EFFECT_SHADER15

class Collada15AnimationsAdapter : public Collada15SourceAdapter {
public:
    explicit Collada15AnimationsAdapter(LibraryAnimationsLoader& loader)
        : Collada15SourceAdapter(loader), mLoader(loader) {}

    bool end_library_animations() override { return mLoader.end_library_animations(); }
    bool begin_animation(MORRASK_ATTRIBUTES15(animation) attributes) override;
    bool end_animation() override { return mLoader.end_animation(); }
    bool begin_Name_array(MORRASK_ATTRIBUTES15(Name_array) attributes) override;
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }
    bool begin_sampler(MORRASK_ATTRIBUTES15(sampler) attributes) override;
    bool end_sampler() override { return mLoader.end_sampler(); }
    bool begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) override;
    bool begin_channel(MORRASK_ATTRIBUTES15(channel) attributes) override;

private:
    LibraryAnimationsLoader& mLoader;
};

class Collada15ControllersAdapter : public Collada15SourceAdapter {
public:
    explicit Collada15ControllersAdapter(LibraryControllersLoader& loader)
        : Collada15SourceAdapter(loader), mLoader(loader) {}

    bool begin_IDREF_array(MORRASK_ATTRIBUTES15(IDREF_array) attributes) override;
    bool data_IDREF_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_idref_array(values, count);
    }
    bool begin_Name_array(MORRASK_ATTRIBUTES15(Name_array) attributes) override;
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }
    bool begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) override;
    bool end_library_controllers() override { return mLoader.end_library_controllers(); }
    bool begin_controller(MORRASK_ATTRIBUTES15(controller) attributes) override;
    bool end_controller() override { return mLoader.end_controller(); }
    bool begin_skin(MORRASK_ATTRIBUTES15(skin) attributes) override;
    bool end_skin() override { return mLoader.end_skin(); }
    bool end_bind_shape_matrix() override { return mLoader.end_bind_shape_matrix(); }
    bool data_bind_shape_matrix(const float* values, uint64_t count) override {
        return mLoader.data_bind_shape_matrix(values, count);
    }
    bool end_vertex_weights() override { return mLoader.end_vertex_weights(); }
    bool begin_input____input_local_offset_type(
        MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) override;
    bool data_vcount(const uint64_t* values, uint64_t count) override { return mLoader.data_vcount(values, count); }
    bool data_v(const int64_t* values, uint64_t count) override { return mLoader.data_v(values, count); }
    bool begin_morph(MORRASK_ATTRIBUTES15(morph) attributes) override;
    bool end_morph() override { return mLoader.end_morph(); }

private:
    LibraryControllersLoader& mLoader;
};

}  // namespace Morrask
