#include "loader/Collada15Loaders.h"

#include "loader/AdapterRecords.h"
#include "loader/DocumentProcessor.h"
#include "loader/KinematicsLoaders.h"

#include <iterator>

namespace Morrask {

using namespace records;

// ---- Root loader

template <typename Adapter, typename Loader>
Loader* Collada15RootLoader::startPartLoader(Loader* loader, bool inSidTree, const char* id) {
    auto* adapter = new Adapter(*loader);
    loader->setAdapter(adapter);
    mFileLoader.setPartLoader(loader);
    mFileLoader.setCallbacks15(adapter);
    if (inSidTree) {
        mFileLoader.addToSidTree(id, nullptr);
    }
    return loader;
}

bool Collada15RootLoader::begin_asset(MORRASK_ATTRIBUTES15(asset)) {
    // Only the document's own asset describes the document.
    if (!mFileLoader.isAtRootLevel()) {
        return true;
    }
    mFileLoader.setPartLoader(nullptr);
    startPartLoader<Collada15AssetAdapter>(new AssetLoader(&mFileLoader), false, nullptr);
    return true;
}

bool Collada15RootLoader::begin_technique____technique_type(
    MORRASK_ATTRIBUTES15(technique____technique_type) attributes) {
    return beginRootTechnique(*this, techniqueRecord(attributes));
}

bool Collada15RootLoader::end_technique____technique_type() {
    return mFileLoader.endTechnique();
}

#define MORRASK_LIBRARY_BEGIN15(element, Loader, Adapter)                                   \
    bool Collada15RootLoader::begin_##element(MORRASK_ATTRIBUTES15(element) attributes) {     \
        mFileLoader.setPartLoader(nullptr);                                                   \
        startPartLoader<Adapter>(new Loader(&mFileLoader), true, idOf(attributes));           \
        return true;                                                                          \
    }
MORRASK_LIBRARY_BEGIN15(library_animations, LibraryAnimationsLoader, Collada15AnimationsAdapter)
MORRASK_LIBRARY_BEGIN15(library_cameras, LibraryCamerasLoader, Collada15CamerasAdapter)
MORRASK_LIBRARY_BEGIN15(library_controllers, LibraryControllersLoader, Collada15ControllersAdapter)
MORRASK_LIBRARY_BEGIN15(library_effects, LibraryEffectsLoader, Collada15EffectsAdapter)
MORRASK_LIBRARY_BEGIN15(library_images, LibraryImagesLoader, Collada15ImagesAdapter)
MORRASK_LIBRARY_BEGIN15(library_lights, LibraryLightsLoader, Collada15LightsAdapter)
MORRASK_LIBRARY_BEGIN15(library_materials, LibraryMaterialsLoader, Collada15MaterialsAdapter)
MORRASK_LIBRARY_BEGIN15(library_nodes, LibraryNodesLoader, Collada15LibraryNodesAdapter)
MORRASK_LIBRARY_BEGIN15(library_joints, JointLibraryLoader, Collada15JointsAdapter)
MORRASK_LIBRARY_BEGIN15(library_kinematics_models, KinematicsModelLibraryLoader, Collada15KinematicsModelsAdapter)
MORRASK_LIBRARY_BEGIN15(library_articulated_systems, ArticulatedSystemLibraryLoader,
                        Collada15ArticulatedSystemsAdapter)
MORRASK_LIBRARY_BEGIN15(library_kinematics_scenes, KinematicsSceneLibraryLoader, Collada15KinematicsScenesAdapter)
#undef MORRASK_LIBRARY_BEGIN15

bool Collada15RootLoader::begin_geometry(MORRASK_ATTRIBUTES15(geometry) attributes) {
    mFileLoader.setPartLoader(nullptr);
    startPartLoader<Collada15GeometryAdapter>(new GeometryLoader(&mFileLoader, idOf(attributes), nameOf(attributes)),
                                              true, idOf(attributes));
    return true;
}

bool Collada15RootLoader::begin_visual_scene(MORRASK_ATTRIBUTES15(visual_scene) attributes) {
    mFileLoader.setPartLoader(nullptr);
    startPartLoader<Collada15VisualSceneAdapter>(new VisualSceneLoader(&mFileLoader, idOf(attributes)), true,
                                                 idOf(attributes));
    return true;
}

bool Collada15RootLoader::begin_scene(MORRASK_ATTRIBUTES15(scene)) {
    mFileLoader.setPartLoader(nullptr);
    startPartLoader<Collada15SceneAdapter>(new SceneLoader(&mFileLoader), false, nullptr);
    return true;
}

// ---- Adapters

bool Collada15LoaderAdapter::begin_technique____technique_type(
    MORRASK_ATTRIBUTES15(technique____technique_type) attributes) {
    return mTarget.beginTechnique(techniqueRecord(attributes));
}

bool Collada15AssetAdapter::begin_unit(MORRASK_ATTRIBUTES15(unit) attributes) {
    return mLoader.begin_unit(unitRecord(attributes));
}

bool Collada15SceneAdapter::begin_instance_visual_scene(MORRASK_ATTRIBUTES15(instance_visual_scene) attributes) {
    return mLoader.begin_instance_visual_scene(instanceRecord(attributes));
}

bool Collada15SceneAdapter::begin_instance_kinematics_scene(
    MORRASK_ATTRIBUTES15(instance_kinematics_scene) attributes) {
    return mLoader.begin_instance_kinematics_scene(instanceRecord(attributes));
}

bool Collada15SceneAdapter::begin_bind_joint_axis(MORRASK_ATTRIBUTES15(bind_joint_axis) attributes) {
    return mLoader.begin_bind_joint_axis(bindJointAxisRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_node(MORRASK_ATTRIBUTES15(node) attributes) {
    return mNodes.begin_node(nodeRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_lookat(MORRASK_ATTRIBUTES15(lookat) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createLookat(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_matrix____matrix_type(MORRASK_ATTRIBUTES15(matrix____matrix_type) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createMatrix(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_rotate(MORRASK_ATTRIBUTES15(rotate) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createRotate(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_scale(MORRASK_ATTRIBUTES15(scale) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createScale(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_skew(MORRASK_ATTRIBUTES15(skew) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createSkew(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_translate(MORRASK_ATTRIBUTES15(translate) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createTranslate(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_camera(MORRASK_ATTRIBUTES15(instance_camera) attributes) {
    return mNodes.begin_instance_camera(instanceRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_controller(MORRASK_ATTRIBUTES15(instance_controller) attributes) {
    return mNodes.begin_instance_controller(instanceRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_material____instance_material_type(
    MORRASK_ATTRIBUTES15(instance_material____instance_material_type) attributes) {
    return mNodes.begin_instance_material(instanceMaterialRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_bind_vertex_input(MORRASK_ATTRIBUTES15(bind_vertex_input) attributes) {
    return mNodes.begin_bind_vertex_input(bindVertexInputRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_geometry(MORRASK_ATTRIBUTES15(instance_geometry) attributes) {
    return mNodes.begin_instance_geometry(instanceRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_light(MORRASK_ATTRIBUTES15(instance_light) attributes) {
    return mNodes.begin_instance_light(instanceRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_node(MORRASK_ATTRIBUTES15(instance_node) attributes) {
    return mNodes.begin_instance_node(instanceNodeRecord(attributes));
}

bool Collada15SourceAdapter::begin_float_array(MORRASK_ATTRIBUTES15(float_array) attributes) {
    return mSources.begin_float_array(floatArrayRecord(attributes));
}

bool Collada15SourceAdapter::begin_accessor(MORRASK_ATTRIBUTES15(accessor) attributes) {
    return mSources.begin_accessor(accessorRecord(attributes));
}

bool Collada15SourceAdapter::begin_param____param_type(MORRASK_ATTRIBUTES15(param____param_type) attributes) {
    return mSources.begin_param(paramRecord(attributes));
}

bool Collada15SourceAdapter::begin_source(MORRASK_ATTRIBUTES15(source) attributes) {
    // A source without id keeps the current id.
    if (const char* id = idOf(attributes); id != nullptr) {
        mSources.setCurrentSourceId(id);
    }
    return true;
}

bool Collada15MeshAdapter::begin_source(MORRASK_ATTRIBUTES15(source) attributes) {
    return mLoader.begin_source(sourceRecord(attributes));
}

bool Collada15MeshAdapter::begin_vertices(MORRASK_ATTRIBUTES15(vertices) attributes) {
    return mLoader.begin_vertices(VerticesAttributes{idOf(attributes), nameOf(attributes)});
}

bool Collada15MeshAdapter::begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) {
    return mLoader.begin_input(inputRecord(attributes));
}

bool Collada15MeshAdapter::begin_input____input_local_offset_type(
    MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) {
    return mLoader.begin_offset_input(offsetInputRecord(attributes));
}

#define MORRASK_PRIMITIVE_BEGIN15(element, kind)                                                   \
    bool Collada15MeshAdapter::begin_##element(MORRASK_ATTRIBUTES15(element) attributes) {         \
        return mLoader.begin_primitive(MeshGeometryLoader::kind, primitiveRecord(attributes));    \
    }
MORRASK_PRIMITIVE_BEGIN15(lines, KIND_LINES)
MORRASK_PRIMITIVE_BEGIN15(linestrips, KIND_LINESTRIPS)
MORRASK_PRIMITIVE_BEGIN15(polygons, KIND_POLYGONS)
MORRASK_PRIMITIVE_BEGIN15(polylist, KIND_POLYLIST)
MORRASK_PRIMITIVE_BEGIN15(triangles, KIND_TRIANGLES)
MORRASK_PRIMITIVE_BEGIN15(trifans, KIND_TRIFANS)
MORRASK_PRIMITIVE_BEGIN15(tristrips, KIND_TRISTRIPS)
#undef MORRASK_PRIMITIVE_BEGIN15

// ---- Material, effect, image, camera and light adapters

bool Collada15MaterialsAdapter::begin_material(MORRASK_ATTRIBUTES15(material) attributes) {
    return mLoader.begin_material(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15MaterialsAdapter::begin_instance_effect(MORRASK_ATTRIBUTES15(instance_effect) attributes) {
    return mLoader.begin_instance_effect(instanceRecord(attributes));
}

bool Collada15ImagesAdapter::begin_image____image_type(MORRASK_ATTRIBUTES15(image____image_type) attributes) {
    return mLoader.begin_image(imageRecord(attributes));
}

bool Collada15CamerasAdapter::begin_camera(MORRASK_ATTRIBUTES15(camera) attributes) {
    return mLoader.begin_camera(idNameRecord(idOf(attributes), nameOf(attributes)));
}

#define MORRASK_VALUE_BEGIN15(Adapter, element, value)                                  \
    bool Adapter::begin_##element(MORRASK_ATTRIBUTES15(element) attributes) {           \
        return mLoader.beginValue(value, sidRecord(attributes));                        \
    }
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, xfov, Loader::XFOV)
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, yfov, Loader::YFOV)
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, xmag, Loader::XMAG)
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, ymag, Loader::YMAG)
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, aspect_ratio, Loader::ASPECT_RATIO)
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, znear, Loader::ZNEAR)
MORRASK_VALUE_BEGIN15(Collada15CamerasAdapter, zfar, Loader::ZFAR)
MORRASK_VALUE_BEGIN15(Collada15LightsAdapter, constant_attenuation, Loader::CONSTANT_ATTENUATION)
MORRASK_VALUE_BEGIN15(Collada15LightsAdapter, linear_attenuation, Loader::LINEAR_ATTENUATION)
MORRASK_VALUE_BEGIN15(Collada15LightsAdapter, quadratic_attenuation, Loader::QUADRATIC_ATTENUATION)
MORRASK_VALUE_BEGIN15(Collada15LightsAdapter, falloff_angle, Loader::FALLOFF_ANGLE)
MORRASK_VALUE_BEGIN15(Collada15LightsAdapter, falloff_exponent, Loader::FALLOFF_EXPONENT)
#undef MORRASK_VALUE_BEGIN15

bool Collada15LightsAdapter::begin_light(MORRASK_ATTRIBUTES15(light) attributes) {
    return mLoader.begin_light(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15LightsAdapter::begin_color____targetable_float3_type(
    MORRASK_ATTRIBUTES15(color____targetable_float3_type) attributes) {
    return mLoader.begin_color(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_effect(MORRASK_ATTRIBUTES15(effect) attributes) {
    return mLoader.begin_effect(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15EffectsAdapter::begin_newparam____fx_newparam_type(
    MORRASK_ATTRIBUTES15(newparam____fx_newparam_type) attributes) {
    return mLoader.begin_newparam(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_instance_image(MORRASK_ATTRIBUTES15(instance_image) attributes) {
    return mLoader.begin_instance_image(instanceRecord(attributes));
}

namespace {

// 1.5 wrap literals (WRAP, CLAMP, BORDER, MIRROR, MIRROR_ONCE, then count and absent) in
// the version-independent numbering; anything else passes as absent.
constexpr uint32_t wrapValue15(uint32_t value) {
    constexpr uint32_t MAPPED[] = {1, 4, 5, 2, 3, 6, 7};
    return value < std::size(MAPPED) ? MAPPED[value] : 7;
}

// The 1.5 opaque modes are numbered as the loader numbers them.
template <typename P>
TransparentAttributes transparentRecord15(P a) {
    TransparentAttributes record;
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.opaque = a->opaque;
        }
    }
    return record;
}

}  // namespace

bool Collada15EffectsAdapter::data_wrap_s____fx_sampler_wrap_enum(uint32_t value) {
    return mLoader.data_wrap_s(wrapValue15(value));
}

bool Collada15EffectsAdapter::data_wrap_t____fx_sampler_wrap_enum(uint32_t value) {
    return mLoader.data_wrap_t(wrapValue15(value));
}

bool Collada15EffectsAdapter::begin_profile_COMMON(MORRASK_ATTRIBUTES15(profile_COMMON) attributes) {
    return mLoader.begin_profile_COMMON(ProfileCommonAttributes{idOf(attributes)});
}

bool Collada15EffectsAdapter::begin_newparam____fx_common_newparam_type(
    MORRASK_ATTRIBUTES15(newparam____fx_common_newparam_type) attributes) {
    return mLoader.begin_newparam_common(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_profile_common_type____technique(
    MORRASK_ATTRIBUTES15(profile_common_type____technique) attributes) {
    return mLoader.begin_profile_COMMON_technique(effectTechniqueRecord(attributes));
}

bool Collada15EffectsAdapter::begin_transparent(MORRASK_ATTRIBUTES15(transparent) attributes) {
    return mLoader.begin_transparent(transparentRecord15(attributes));
}

bool Collada15EffectsAdapter::begin_fx_common_color_or_texture_type____color(
    MORRASK_ATTRIBUTES15(fx_common_color_or_texture_type____color) attributes) {
    return mLoader.begin_color(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_fx_common_float_or_param_type____float(
    MORRASK_ATTRIBUTES15(fx_common_float_or_param_type____float) attributes) {
    return mLoader.begin_float(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_texture(MORRASK_ATTRIBUTES15(texture) attributes) {
    return mLoader.begin_texture(textureRecord(attributes));
}

// ---- Animation and controller adapters

bool Collada15AnimationsAdapter::begin_animation(MORRASK_ATTRIBUTES15(animation) attributes) {
    return mLoader.begin_animation(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15AnimationsAdapter::begin_Name_array(MORRASK_ATTRIBUTES15(Name_array) attributes) {
    return mLoader.begin_name_array(nameArrayRecord(attributes));
}

bool Collada15AnimationsAdapter::begin_sampler(MORRASK_ATTRIBUTES15(sampler) attributes) {
    return mLoader.begin_sampler(samplerRecord(attributes));
}

bool Collada15AnimationsAdapter::begin_input____input_local_type(
    MORRASK_ATTRIBUTES15(input____input_local_type) attributes) {
    const InputAttributes record = inputRecord(attributes);
    return record.semantic != nullptr ? mLoader.begin_sampler_input(record) : true;
}

bool Collada15AnimationsAdapter::begin_channel(MORRASK_ATTRIBUTES15(channel) attributes) {
    return mLoader.begin_channel(channelRecord(attributes));
}

bool Collada15ControllersAdapter::begin_IDREF_array(MORRASK_ATTRIBUTES15(IDREF_array) attributes) {
    return mLoader.begin_idref_array(nameArrayRecord(attributes));
}

bool Collada15ControllersAdapter::begin_Name_array(MORRASK_ATTRIBUTES15(Name_array) attributes) {
    return mLoader.begin_name_array(nameArrayRecord(attributes));
}

bool Collada15ControllersAdapter::begin_input____input_local_type(
    MORRASK_ATTRIBUTES15(input____input_local_type) attributes) {
    const InputAttributes record = inputRecord(attributes);
    return record.semantic != nullptr ? mLoader.begin_input(record) : true;
}

bool Collada15ControllersAdapter::begin_controller(MORRASK_ATTRIBUTES15(controller) attributes) {
    return mLoader.begin_controller(idNameRecord(idOf(attributes), nameOf(attributes)));
}

bool Collada15ControllersAdapter::begin_skin(MORRASK_ATTRIBUTES15(skin) attributes) {
    return mLoader.begin_skin(skinRecord(attributes));
}

bool Collada15ControllersAdapter::begin_input____input_local_offset_type(
    MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) {
    return mLoader.begin_offset_input(offsetInputRecord(attributes));
}

bool Collada15ControllersAdapter::begin_morph(MORRASK_ATTRIBUTES15(morph) attributes) {
    return mLoader.begin_morph(morphRecord(attributes));
}

}  // namespace Morrask
