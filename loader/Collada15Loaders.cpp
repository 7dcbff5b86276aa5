/*
 * Receives the callbacks of a 1.5 document and hands them on as version-independent records. At
 * the top level the root loader holds the callbacks; when a library, geometry, visual scene, scene
 * or root asset begins, startPartLoader makes a part loader with its adapter and gives both to the
 * file loader. From then on the adapter's methods receive the element's content, turn the
 * attribute struct into a record and call the part loader. Nothing is remembered here between
 * calls: the part loader and the open SID levels belong to the file loader.
 */
#include "loader/Collada15Loaders.h"

#include "loader/AdapterRecords.h"
#include "loader/DocumentProcessor.h"
#include "loader/FormulaLoaders.h"
#include "loader/KinematicsLoaders.h"

#include <iterator>

namespace Morrask {

using namespace records;

// ---- Root loader

template <typename Adapter, typename Loader, typename... Args>
Loader* Collada15RootLoader::startPartLoader(bool inSidTree, const char* id, Args... args) {
    // With the slot emptied first, an exception while the new loader is being made leaves the file
    // loader with no part loader.
    mFileLoader.setPartLoader(nullptr);
    // Owned here until the file loader holds it, out of memory on the way included.
    auto owned = std::make_unique<Loader>(&mFileLoader, args...);
    Loader* loader = owned.get();
    // The adapter is built on a reference to the loader, so the loader must exist first and must
    // not go while the adapter still receives callbacks.
    auto* adapter = new Adapter(*loader);
    loader->setAdapter(adapter);
    mFileLoader.setPartLoader(owned.release());
    // The callbacks are switched last, when loader and adapter both stand complete; the content of
    // the element then reaches the adapter and no longer the root loader.
    mFileLoader.setCallbacks15(adapter);
    // The flag alone decides whether a level is opened; the id is passed on as it came and is not
    // tested here.
    if (inSidTree) {
        mFileLoader.addToSidTree(id, nullptr);
    }
    return loader;
}

// An asset nested in another element returns early, so the part loader that is at work there is
// not replaced.
bool Collada15RootLoader::begin_asset(MORRASK_ATTRIBUTES15(asset)) {
    // Only the document's own asset describes the document.
    if (!mFileLoader.isAtRootLevel()) {
        return true;
    }
    startPartLoader<Collada15AssetAdapter, AssetLoader>(false, nullptr);
    return true;
}

bool Collada15RootLoader::begin_technique____technique_type(
    MORRASK_ATTRIBUTES15(technique____technique_type) attributes) {
    return beginRootTechnique(*this, techniqueRecord(attributes));
}

// The counterpart of the technique begun above; it closes at the file loader itself, since no part
// loader was started for it.
bool Collada15RootLoader::end_technique____technique_type() {
    return mFileLoader.endTechnique();
}

// Defines the begin method of one library. For library_cameras it gives begin_library_cameras,
// which starts a LibraryCamerasLoader behind a Collada15CamerasAdapter and opens a SID level under
// the library's id. These loaders take no argument beyond the file loader. A library added here
// also needs its declaration in the class.
#define MORRASK_LIBRARY_BEGIN15(element, Loader, Adapter)                                   \
    bool Collada15RootLoader::begin_##element(MORRASK_ATTRIBUTES15(element) attributes) {     \
        startPartLoader<Adapter, Loader>(true, idOf(attributes));                             \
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
MORRASK_LIBRARY_BEGIN15(library_formulas, FormulaLibraryLoader, Collada15FormulasAdapter)
MORRASK_LIBRARY_BEGIN15(library_joints, JointLibraryLoader, Collada15JointsAdapter)
MORRASK_LIBRARY_BEGIN15(library_kinematics_models, KinematicsModelLibraryLoader, Collada15KinematicsModelsAdapter)
MORRASK_LIBRARY_BEGIN15(library_articulated_systems, ArticulatedSystemLibraryLoader,
                        Collada15ArticulatedSystemsAdapter)
MORRASK_LIBRARY_BEGIN15(library_kinematics_scenes, KinematicsSceneLibraryLoader, Collada15KinematicsScenesAdapter)
#undef MORRASK_LIBRARY_BEGIN15

bool Collada15RootLoader::begin_geometry(MORRASK_ATTRIBUTES15(geometry) attributes) {
    // The id is given twice: the first opens the SID level, the second goes with the name to the
    // constructor of GeometryLoader. A loader is started for each geometry, not for the library
    // around it.
    startPartLoader<Collada15GeometryAdapter, GeometryLoader>(true, idOf(attributes), idOf(attributes),
                                                              nameOf(attributes));
    return true;
}

bool Collada15RootLoader::begin_visual_scene(MORRASK_ATTRIBUTES15(visual_scene) attributes) {
    // As with geometry, each visual scene has a loader of its own, and its id serves both the SID
    // level and the constructor.
    startPartLoader<Collada15VisualSceneAdapter, VisualSceneLoader>(true, idOf(attributes), idOf(attributes));
    return true;
}

bool Collada15RootLoader::begin_scene(MORRASK_ATTRIBUTES15(scene)) {
    // The scene opens no SID level, hence the null id.
    startPartLoader<Collada15SceneAdapter, SceneLoader>(false, nullptr);
    return true;
}

// ---- Adapters

bool Collada15LoaderAdapter::begin_technique____technique_type(
    MORRASK_ATTRIBUTES15(technique____technique_type) attributes) {
    // mTarget is the part loader behind whichever adapter is active, so the derived adapters
    // handle techniques without code of their own.
    return mTarget.beginTechnique(techniqueRecord(attributes));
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

bool Collada15NodeTreeAdapter::begin_matrix____matrix_type(MORRASK_ATTRIBUTES15(matrix____matrix_type) attributes) {
    // The matrix is made here, before its numbers are known. They arrive through
    // data_matrix____matrix_type, and end_matrix____matrix_type closes the transformation.
    return mNodes.beginTransformation(mNodes.transformationLoader().createMatrix(), sidRecord(attributes));
}

bool Collada15NodeTreeAdapter::begin_instance_material____instance_material_type(
    MORRASK_ATTRIBUTES15(instance_material____instance_material_type) attributes) {
    return mNodes.begin_instance_material(instanceMaterialRecord(attributes));
}

bool Collada15SourceAdapter::begin_param____param_type(MORRASK_ATTRIBUTES15(param____param_type) attributes) {
    return mSources.begin_param(paramRecord(attributes));
}

bool Collada15MeshAdapter::begin_input____input_local_type(MORRASK_ATTRIBUTES15(input____input_local_type) attributes) {
    return mLoader.begin_input(inputRecord(attributes));
}

bool Collada15MeshAdapter::begin_input____input_local_offset_type(
    MORRASK_ATTRIBUTES15(input____input_local_offset_type) attributes) {
    // Inputs with an offset go to an operation of their own, since their record differs from that
    // of the plain inputs above.
    return mLoader.begin_offset_input(offsetInputRecord(attributes));
}

// ---- Material, effect, image, camera and light adapters

bool Collada15ImagesAdapter::begin_image____image_type(MORRASK_ATTRIBUTES15(image____image_type) attributes) {
    return mLoader.begin_image(imageRecord(attributes));
}

bool Collada15LightsAdapter::begin_color____targetable_float3_type(
    MORRASK_ATTRIBUTES15(color____targetable_float3_type) attributes) {
    return mLoader.begin_color(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_newparam____fx_newparam_type(
    MORRASK_ATTRIBUTES15(newparam____fx_newparam_type) attributes) {
    // The effect has two kinds of newparam, this one and the common one further down. Both carry
    // just a sid record but reach different loader operations, so they must not be exchanged.
    return mLoader.begin_newparam(sidRecord(attributes));
}

bool Collada15EffectsAdapter::begin_instance_image(MORRASK_ATTRIBUTES15(instance_image) attributes) {
    return mLoader.begin_instance_image(instanceRecord(attributes));
}

namespace {

// 1.5 wrap literals (WRAP, CLAMP, BORDER, MIRROR, MIRROR_ONCE, then count and absent) in
// the version-independent numbering; anything else passes as absent.
constexpr uint32_t wrapValue15(uint32_t value) {
    // The 1.5 value is the index: 1 (CLAMP) gives 4, 3 (MIRROR) gives 2, and 6 (absent) gives 7.
    constexpr uint32_t MAPPED[] = {1, 4, 5, 2, 3, 6, 7};
    // The bound is tested before the table is read, so 7 and anything larger gives 7 without
    // touching the table.
    return value < std::size(MAPPED) ? MAPPED[value] : 7;
}

// The 1.5 opaque modes are numbered as the loader numbers them.
template <typename P>
TransparentAttributes transparentRecord15(P a) {
    TransparentAttributes record;
    // For an attribute type without data the branch is not compiled at all, as there would be no
    // opaque member to read. Null attributes leave the record at its defaults.
    if constexpr (hasData<P>) {
        if (a != nullptr) {
            record.opaque = a->opaque;
        }
    }
    return record;
}

}  // namespace

bool Collada15EffectsAdapter::data_wrap_s____fx_sampler_wrap_enum(uint32_t value) {
    // Both directions share one table, so a change to the numbering reaches wrap_s and wrap_t
    // together.
    return mLoader.data_wrap_s(wrapValue15(value));
}

bool Collada15EffectsAdapter::data_wrap_t____fx_sampler_wrap_enum(uint32_t value) {
    return mLoader.data_wrap_t(wrapValue15(value));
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
    // Goes through the local conversion because the record has to carry the opaque mode.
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

}  // namespace Morrask
