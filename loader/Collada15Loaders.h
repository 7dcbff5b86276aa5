// The COLLADA 1.5 side of the loader: the root loader that starts the part loaders of
// the classic libraries, and the adapters that turn the 1.5 parser's callbacks into the
// same part-loader operations a 1.4 document reaches.
#pragma once

#include "loader/Collada14Loaders.h"

#include "parser/collada15/Collada15Callbacks.h"

namespace Morrask {

// Takes the parameter type from the declaration of the callback itself. The overrides below thus
// follow the parser's signature, and an element name without a begin callback fails to compile.
#define MORRASK_ATTRIBUTES15(element) ::Morrask::CallbackArgument<decltype(&Collada15Callbacks::begin_##element)>::type

// Serves as the parser's callback object and as the adapter that offers it, until startPartLoader
// puts a part adapter in its place. It can therefore start one part loader after another within
// the same document.
class Collada15RootLoader : public Collada15Callbacks, public LoaderAdapter, public ILoaderComponent {
public:
    // The file loader is only referred to and has to outlive this object.
    explicit Collada15RootLoader(FileLoader& fileLoader) : mFileLoader(fileLoader) {}

    // The part adapters below return the same number, so the answer does not change when the
    // callbacks move from the root to a part.
    int32_t getColladaVersion() const override { return 2; }
    // The object is its own callback receiver; there is no separate one to keep in step.
    Collada15Callbacks* getCallbacks15() override { return this; }
    FileLoader* getFileLoader() override { return &mFileLoader; }
    const FileLoader* getFileLoader() const override { return &mFileLoader; }

    bool begin_asset(MORRASK_ATTRIBUTES15(asset) attributes) override;
    bool begin_technique____technique_type(MORRASK_ATTRIBUTES15(technique____technique_type) attributes) override;
    bool end_technique____technique_type() override;
    bool begin_library_animations(MORRASK_ATTRIBUTES15(library_animations) attributes) override;
    bool begin_library_cameras(MORRASK_ATTRIBUTES15(library_cameras) attributes) override;
    bool begin_library_controllers(MORRASK_ATTRIBUTES15(library_controllers) attributes) override;
    // Declared for the single element, as is visual_scene below, while the other libraries are
    // started by their library element.
    bool begin_geometry(MORRASK_ATTRIBUTES15(geometry) attributes) override;
    bool begin_library_effects(MORRASK_ATTRIBUTES15(library_effects) attributes) override;
    bool begin_library_images(MORRASK_ATTRIBUTES15(library_images) attributes) override;
    bool begin_library_lights(MORRASK_ATTRIBUTES15(library_lights) attributes) override;
    bool begin_library_materials(MORRASK_ATTRIBUTES15(library_materials) attributes) override;
    bool begin_library_nodes(MORRASK_ATTRIBUTES15(library_nodes) attributes) override;
    bool begin_visual_scene(MORRASK_ATTRIBUTES15(visual_scene) attributes) override;
    bool begin_library_formulas(MORRASK_ATTRIBUTES15(library_formulas) attributes) override;
    bool begin_library_joints(MORRASK_ATTRIBUTES15(library_joints) attributes) override;
    bool begin_library_kinematics_models(MORRASK_ATTRIBUTES15(library_kinematics_models) attributes) override;
    bool begin_library_articulated_systems(MORRASK_ATTRIBUTES15(library_articulated_systems) attributes) override;
    bool begin_library_kinematics_scenes(MORRASK_ATTRIBUTES15(library_kinematics_scenes) attributes) override;
    bool begin_scene(MORRASK_ATTRIBUTES15(scene) attributes) override;

private:
    // Replaces the file loader's part loader by a new Loader made from `args` (the old
    // one is gone first), hands it the parser and, for an element with an id, opens its
    // level in the SID tree.
    template <typename Adapter, typename Loader, typename... Args>
    Loader* startPartLoader(bool inSidTree, const char* id, Args... args);

    // Holds the current part loader, the active callbacks and the SID levels; this class adds no
    // state to it.
    FileLoader& mFileLoader;
};

// Base of the 1.5 part adapters: it joins the parser's interface to one part loader and handles
// the technique element for all of them. A callback that no derived class overrides keeps the
// behaviour of Collada15Callbacks, so handling a further element means overriding it in the right
// adapter.
class Collada15LoaderAdapter : public Collada15Callbacks, public LoaderAdapter {
public:
    using Callbacks = Collada15Callbacks;
    // The target is not owned. Derived classes usually keep a second reference to the same object
    // under its full type.
    explicit Collada15LoaderAdapter(IFilePartLoader& target) : mTarget(target) {}

    int32_t getColladaVersion() const override { return 2; }
    Collada15Callbacks* getCallbacks15() override { return this; }

    bool begin_technique____technique_type(MORRASK_ATTRIBUTES15(technique____technique_type) attributes) override;
    // Closes what begin_technique____technique_type opened on the same target, so the two have to
    // stay paired.
    bool end_technique____technique_type() override { return mTarget.endTechnique(); }

protected:
    // The part loader seen through its base, enough for techniques; calls that belong to one
    // element go through the derived class's own reference.
    IFilePartLoader& mTarget;
};

// author_email and author_website have no place in the asset and are dropped.
using Collada15AssetAdapter = AssetAdapter<Collada15LoaderAdapter>;

// The scene with the kinematics instance and its bindings, which only 1.5 documents have.
class Collada15SceneAdapter : public Collada15LoaderAdapter {
public:
    // The one loader is passed to the base for techniques and kept here under its own type for the
    // scene calls.
    explicit Collada15SceneAdapter(SceneLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    // The text comes with its length, which has to be passed along, as nothing here promises a
    // terminating zero.
    bool data_param____common_param_type(const char* text, uint64_t length) override {
        return mLoader.data_param(text, length);
    }
    bool end_scene() override { return mLoader.end_scene(); }
    bool begin_instance_visual_scene(MORRASK_ATTRIBUTES15(instance_visual_scene) attributes) override;
    bool begin_instance_kinematics_scene(MORRASK_ATTRIBUTES15(instance_kinematics_scene) attributes) override;
    bool end_instance_kinematics_scene() override { return mLoader.end_instance_kinematics_scene(); }
    bool end_bind_kinematics_model() override { return mLoader.end_bind_kinematics_model(); }
    // The axis and the value are children of bind_joint_axis, so end_axis and end_value reach the
    // loader between this call and end_bind_joint_axis. The loader can count on an open binding
    // when they come.
    bool begin_bind_joint_axis(MORRASK_ATTRIBUTES15(bind_joint_axis) attributes) override;
    bool end_bind_joint_axis() override { return mLoader.end_bind_joint_axis(); }
    bool end_axis____common_sidref_or_param_type() override { return mLoader.end_axis(); }
    bool end_value____common_float_or_param_type() override { return mLoader.end_value(); }

private:
    SceneLoader& mLoader;
};

// The matrix, the bind_material technique and instance_material of their 1.5 names.
class Collada15NodeTreeAdapter : public NodeTreeAdapter<Collada15LoaderAdapter> {
public:
    using NodeTreeAdapter::NodeTreeAdapter;

    // Begin, data and end of a matrix form one sequence: begin creates the transformation, data
    // fills it, end hands it over to the node loader as complete.
    bool begin_matrix____matrix_type(MORRASK_ATTRIBUTES15(matrix____matrix_type) attributes) override;
    bool end_matrix____matrix_type() override { return mNodes.endTransformation(); }
    // The numbers go to the transformation loader, since that is what created the matrix at the
    // begin, while begin and end belong to the node loader.
    bool data_matrix____matrix_type(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_matrix(values, count);
    }
    bool begin_instance_material____instance_material_type(
        MORRASK_ATTRIBUTES15(instance_material____instance_material_type) attributes) override;
    bool end_instance_material____instance_material_type() override { return mNodes.end_instance_material(); }
};

// Adds the end of the visual scene to the node handling it inherits; nodes, transformations and
// material bindings all run through the base class.
class Collada15VisualSceneAdapter : public Collada15NodeTreeAdapter {
public:
    // The loader fills two roles in the base: the part loader that takes the techniques and the
    // node loader that takes the content of the tree.
    explicit Collada15VisualSceneAdapter(VisualSceneLoader& loader)
        : Collada15NodeTreeAdapter(loader, loader), mLoader(loader) {}
    bool end_visual_scene() override { return mLoader.end_visual_scene(); }

private:
    VisualSceneLoader& mLoader;
};

// The same node handling as for a visual scene, but closed by the end of the library, so one
// loader collects the nodes of the whole element.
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
    // The attribute parameter has no name because the loader takes nothing from the mesh element
    // itself.
    bool begin_mesh(MORRASK_ATTRIBUTES15(mesh)) override { return mLoader.begin_mesh(); }

private:
    GeometryLoader& mLoader;
};

// Adds the 1.5 name of param to the shared source handling. The mesh, animation and controller
// adapters are all built on this class, so a change here reaches the sources of all three.
class Collada15SourceAdapter : public SourceAdapter<Collada15LoaderAdapter> {
public:
    using SourceAdapter::SourceAdapter;
    bool begin_param____param_type(MORRASK_ATTRIBUTES15(param____param_type) attributes) override;
};

// Splits the inputs of a mesh in two: those without an offset and those with one, each with its
// own callback and loader operation.
class Collada15MeshAdapter : public MeshAdapter<Collada15SourceAdapter> {
public:
    using MeshAdapter::MeshAdapter;

    bool begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) override;
    // Only the plain input reports its end here; an input with an offset is done with its begin.
    bool end_input____input_local_type() override { return mLoader.end_input(); }
    bool begin_input____input_local_offset_type(
        MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) override;
};

using Collada15MaterialsAdapter = MaterialsAdapter<Collada15LoaderAdapter>;
using Collada15CamerasAdapter = CamerasAdapter<Collada15LoaderAdapter>;

// The image's own embedded data goes to the image-data operations; the binary of a
// shader program, which is no image, does not.
class Collada15ImagesAdapter : public Collada15LoaderAdapter {
public:
    explicit Collada15ImagesAdapter(LibraryImagesLoader& loader) : Collada15LoaderAdapter(loader), mLoader(loader) {}

    bool end_library_images() override { return mLoader.end_library_images(); }
    bool begin_image____image_type(MORRASK_ATTRIBUTES15(image____image_type) attributes) override;
    bool end_image____image_type() override { return mLoader.end_image(); }
    // A 1.5 image names its file in a ref element. Sending it to the init_from operations lets the
    // loader treat it like the init_from of a 1.4 image.
    bool begin_ref____anyURI(MORRASK_ATTRIBUTES15(ref____anyURI)) override { return mLoader.begin_init_from(); }
    bool data_ref____anyURI(Orvane::URI value) override { return mLoader.data_init_from(Orvane::URI(value)); }
    // The callback name spells out the path from the library down to hex, which is how this data
    // is told from the hex of other elements.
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

// Only the color has a name of its own in 1.5; the other light elements are handled by the
// inherited template.
class Collada15LightsAdapter : public LightsAdapter<Collada15LoaderAdapter> {
public:
    using LightsAdapter::LightsAdapter;

    bool begin_color____targetable_float3_type(MORRASK_ATTRIBUTES15(color____targetable_float3_type) attributes) override;
    bool end_color____targetable_float3_type() override { return mLoader.end_color(); }
    bool data_color____targetable_float3_type(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
};

// Maps the 1.5 names of the effect elements to the operations of the effects loader. Two things
// are converted on the way, the wrap modes and the opaque mode of transparent; the rest is
// forwarded as records or plain values.
class Collada15EffectsAdapter : public EffectsAdapter<Collada15LoaderAdapter> {
public:
    using EffectsAdapter::EffectsAdapter;

    bool begin_newparam____fx_newparam_type(MORRASK_ATTRIBUTES15(newparam____fx_newparam_type) attributes) override;
    bool begin_instance_image(MORRASK_ATTRIBUTES15(instance_image) attributes) override;
    // The value is renumbered before the loader sees it, so the loader must not be given the raw
    // 1.5 number by another path.
    bool data_wrap_s____fx_sampler_wrap_enum(uint32_t value) override;
    bool data_wrap_t____fx_sampler_wrap_enum(uint32_t value) override;
    bool begin_sampler2D____fx_sampler2D_type(MORRASK_ATTRIBUTES15(sampler2D____fx_sampler2D_type)) override {
        return mLoader.begin_sampler2D();
    }
    bool end_sampler2D____fx_sampler2D_type() override { return mLoader.end_sampler2D(); }
    // Begin and end both use the common variants of the loader's newparam operations; mixing one
    // with the plain variant would break the pair.
    bool begin_newparam____fx_common_newparam_type(
        MORRASK_ATTRIBUTES15(newparam____fx_common_newparam_type) attributes) override;
    bool end_newparam____fx_common_newparam_type() override { return mLoader.end_newparam_common(); }
    bool begin_profile_common_type____technique(
        MORRASK_ATTRIBUTES15(profile_common_type____technique) attributes) override;
    bool end_profile_common_type____technique() override { return mLoader.end_profile_COMMON_technique(); }
    // The callback for ambient carries a type suffix in 1.5, so it is tied to the loader's AMBIENT
    // parameter here under that name.
    MORRASK_EFFECT_PARAMETER(ambient____fx_common_color_or_texture_type, Loader::AMBIENT)
    bool begin_transparent(MORRASK_ATTRIBUTES15(transparent) attributes) override;
    // The color inside a parameter such as ambient: begin brings the sid, data the numbers, end
    // closes it.
    bool begin_fx_common_color_or_texture_type____color(
        MORRASK_ATTRIBUTES15(fx_common_color_or_texture_type____color) attributes) override;
    bool end_fx_common_color_or_texture_type____color() override { return mLoader.end_color(); }
    bool data_fx_common_color_or_texture_type____color(const float* values, uint64_t count) override {
        return mLoader.data_color(values, count);
    }
    bool begin_fx_common_float_or_param_type____float(
        MORRASK_ATTRIBUTES15(fx_common_float_or_param_type____float) attributes) override;
    bool end_fx_common_float_or_param_type____float() override { return mLoader.end_float(); }
    // A float element holds one number, so it comes by value, unlike the color with its array and
    // count.
    bool data_fx_common_float_or_param_type____float(float value) override { return mLoader.data_float(value); }
    // The param of a sampler names its source, as the source element of 1.4 does.
    bool data_param____NCName(const char* text, uint64_t length) override { return mLoader.data_source(text, length); }
};

// Source elements come from the base; what is added is the input of a sampler under its 1.5 name.
class Collada15AnimationsAdapter : public AnimationsAdapter<Collada15SourceAdapter> {
public:
    using AnimationsAdapter::AnimationsAdapter;
    bool begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) override {
        // The namespace is written out because this header, unlike the source file, has no using
        // directive for records.
        return samplerInput(records::inputRecord(attributes));
    }
};

// Takes both kinds of input: those without an offset, as in joints, pass through the shared
// controllerInput, while those with one, as in vertex_weights, go straight to the loader.
class Collada15ControllersAdapter : public ControllersAdapter<Collada15SourceAdapter> {
public:
    using ControllersAdapter::ControllersAdapter;
    bool begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) override {
        return controllerInput(records::inputRecord(attributes));
    }
    bool begin_input____input_local_offset_type(
        MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) override {
        return mLoader.begin_offset_input(records::offsetInputRecord(attributes));
    }
};

}  // namespace Morrask
